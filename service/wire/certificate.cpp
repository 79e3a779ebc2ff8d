#include "service/wire/certificate.h"

#include <arpa/inet.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "net/base64.h"
#include "service/file_util.h"

namespace service {
namespace {

constexpr long kValidDays = 3650;

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

std::string bio_text(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
}

bool is_ip(const std::string& name) {
    unsigned char buf[16];
    return inet_pton(AF_INET, name.c_str(), buf) == 1 || inet_pton(AF_INET6, name.c_str(), buf) == 1;
}

bool is_wildcard(const std::string& name) { return name == "0.0.0.0" || name == "::" || name.empty(); }

std::vector<std::string> wanted_names(const std::vector<std::string>& extra) {
    std::vector<std::string> names = {"localhost", "127.0.0.1", "::1"};
    for (const auto& n : extra)
        if (!is_wildcard(n) && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    return names;
}

bool covers(X509* cert, const std::vector<std::string>& names) {
    for (const auto& n : names) {
        const int ok = is_ip(n) ? X509_check_ip_asc(cert, n.c_str(), 0) : X509_check_host(cert, n.c_str(), n.size(), 0, nullptr);
        if (ok != 1) return false;
    }
    return true;
}

void add_ext(X509* cert, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext || X509_add_ext(cert, ext, -1) != 1) {
        X509_EXTENSION_free(ext);
        throw std::runtime_error("cannot add certificate extension");
    }
    X509_EXTENSION_free(ext);
}

Identity create(const std::vector<std::string>& names) {
    Identity id;
    id.key.reset(EVP_EC_gen("P-256"));
    if (!id.key) throw std::runtime_error("key generation failed");
    id.cert.reset(X509_new());
    X509* cert = id.cert.get();
    X509_set_version(cert, 2);
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) throw std::runtime_error("secure random generator failed");
    serial[0] &= 0x7f;  // positive
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * kValidDays);
    X509_set_pubkey(cert, id.key.get());
    X509_NAME* subject = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("kestrelo-service"), -1,
                               -1, 0);
    X509_set_issuer_name(cert, subject);
    std::string san;
    for (const auto& n : names) {
        if (!san.empty()) san += ',';
        san += is_ip(n) ? "IP:" : "DNS:";
        san += n;
    }
    add_ext(cert, NID_subject_alt_name, san);
    add_ext(cert, NID_basic_constraints, "critical,CA:TRUE");
    add_ext(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    add_ext(cert, NID_ext_key_usage, "serverAuth");
    if (X509_sign(cert, id.key.get(), EVP_sha256()) <= 0) throw std::runtime_error("certificate signing failed");
    id.created = true;
    return id;
}

}  // namespace

std::string public_key_pin(X509* cert) {
    EVP_PKEY* pub = X509_get0_pubkey(cert);
    if (!pub) throw std::runtime_error("certificate has no public key");
    unsigned char* der = nullptr;
    const int der_len = i2d_PUBKEY(pub, &der);
    if (der_len <= 0) throw std::runtime_error("cannot encode public key");
    unsigned char digest[32];
    EVP_Digest(der, static_cast<std::size_t>(der_len), digest, nullptr, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    return "sha256//" + net::base64_encode(net::ByteView(digest, sizeof digest));
}

Identity load_or_create_identity(const std::string& data_dir, const std::vector<std::string>& extra_names) {
    ensure_private_dir(data_dir);
    const auto dir = std::filesystem::path(data_dir);
    const std::string cert_path = (dir / "cert.pem").string();
    const std::string key_path = (dir / "key.pem").string();
    const std::string pin_path = (dir / "pin.txt").string();
    const auto names = wanted_names(extra_names);

    Identity id;
    const auto key_pem = read_file(key_path);
    const auto cert_pem = read_file(cert_path);
    if (key_pem && cert_pem) {
        BioPtr kb(BIO_new_mem_buf(key_pem->data(), static_cast<int>(key_pem->size())));
        BioPtr cb(BIO_new_mem_buf(cert_pem->data(), static_cast<int>(cert_pem->size())));
        id.key.reset(PEM_read_bio_PrivateKey(kb.get(), nullptr, nullptr, nullptr));
        id.cert.reset(PEM_read_bio_X509(cb.get(), nullptr, nullptr, nullptr));
        const bool usable = id.key && id.cert && X509_check_private_key(id.cert.get(), id.key.get()) == 1 &&
                            X509_cmp_current_time(X509_get0_notAfter(id.cert.get())) > 0 && covers(id.cert.get(), names);
        if (!usable) {
            id.key.reset();
            id.cert.reset();
        }
    }
    if (!id.cert) {
        id = create(names);
        BioPtr kb(BIO_new(BIO_s_mem())), cb(BIO_new(BIO_s_mem()));
        PEM_write_bio_PrivateKey(kb.get(), id.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        PEM_write_bio_X509(cb.get(), id.cert.get());
        // The key first: a certificate on disk always has its key beside it.
        write_file_atomic(key_path, bio_text(kb.get()), 0600);
        write_file_atomic(cert_path, bio_text(cb.get()), 0644);
    }
    id.cert_path = cert_path;
    id.pin = public_key_pin(id.cert.get());
    std::string pin_line = id.pin;
    pin_line += '\n';
    if (read_file(pin_path) != pin_line) write_file_atomic(pin_path, pin_line, 0644);
    return id;
}

}  // namespace service
