/*
 * Builds a P-256 key and a certificate signed with it in memory through OpenSSL, then returns both
 * as PEM text with a pin computed from the same key. The certificate is filled in field by field
 * and signed last, since the signature covers everything set before it. A separate helper puts
 * text into a randomly named folder, for callers that need a path instead of a string.
 */
#include "self_signed.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

namespace testsupport {

namespace {
// The memory BIO keeps ownership of its buffer, which has no terminating NUL, so the text is
// copied by length.
std::string bio_text(BIO* bio) {
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(n));
}
}  // namespace

SelfSigned make_self_signed(const std::vector<std::string>& dns_names, const std::vector<std::string>& ip_addresses) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key) throw std::runtime_error("key generation failed");
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    // Version numbers count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(std::random_device{}() & 0x7fffffff));
    // Starting an hour back tolerates a peer whose clock runs slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 30);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    // With both lists empty, at(0) throws std::out_of_range.
    const std::string cn = dns_names.empty() ? ip_addresses.at(0) : dns_names[0];
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);

    std::string san;
    for (const auto& d : dns_names) san += (san.empty() ? "" : ",") + std::string("DNS:") + d;
    for (const auto& ip : ip_addresses) san += (san.empty() ? "" : ",") + std::string("IP:") + ip;
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, san}, std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
        // X509_add_ext stores a copy, so ext is still freed here.
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(cert.get(), key.get(), EVP_sha256());

    SelfSigned out;
    std::unique_ptr<BIO, decltype(&BIO_free)> cb(BIO_new(BIO_s_mem()), BIO_free), kb(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(cb.get(), cert.get());
    PEM_write_bio_PrivateKey(kb.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    out.cert_pem = bio_text(cb.get());
    out.key_pem = bio_text(kb.get());

    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PUBKEY allocates the buffer itself, hence the OPENSSL_free below.
    int der_len = i2d_PUBKEY(key.get(), &der);
    unsigned char digest[32];
    EVP_Digest(der, static_cast<std::size_t>(der_len), digest, nullptr, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    unsigned char b64[64];
    // 32 bytes encode to 44 characters plus a NUL, within the 64 available.
    int n = EVP_EncodeBlock(b64, digest, 32);
    out.pin = "sha256//" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n));
    return out;
}

std::string write_temp_file(const std::string& name, const std::string& text) {
    static std::mt19937_64 rng{std::random_device{}()};
    auto dir = std::filesystem::temp_directory_path() / ("kestrelo-test-" + std::to_string(rng()));
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(path) << text;
    return path.string();
}

}  // namespace testsupport
