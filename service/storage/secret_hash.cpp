/*
 * Turns secrets into SHA-256 digests and compares digests, which is how Storage::bootstrap checks
 * a device's proof.
 */
#include "service/storage/secret_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace service {

SecretHash hash_secret(std::string_view secret) {
    SecretHash out{};
    unsigned int len = 0;
    // A digest that does not fill all 32 bytes counts as failure.
    if (EVP_Digest(secret.data(), secret.size(), out.data(), &len, EVP_sha256(), nullptr) != 1 || len != out.size())
        throw std::runtime_error("SHA-256 failed");
    return out;
}

bool hashes_equal(const SecretHash& a, const SecretHash& b) {
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace service
