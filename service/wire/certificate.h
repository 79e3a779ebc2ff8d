#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

namespace service {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

// The HTTPS identity kept in the data directory: "cert.pem", "key.pem" (owner-only) and "pin.txt".
struct Identity {
    std::unique_ptr<X509, X509Free> cert;
    std::unique_ptr<EVP_PKEY, PkeyFree> key;
    std::string cert_path;
    std::string pin;  // "sha256//" + base64 of the SHA-256 of the public key
    bool created = false;
};

// Loads the identity, or makes one (ECDSA P-256, ten years, names for localhost, 127.0.0.1, ::1 and
// `extra_names`) when the files are missing or unreadable. Files are replaced atomically, so a kill
// during the first start leaves either no identity or a whole one. Throws std::runtime_error.
Identity load_or_create_identity(const std::string& data_dir, const std::vector<std::string>& extra_names);

// The pin of a certificate's public key.
std::string public_key_pin(X509* cert);

}  // namespace service
