#include "net/gcm.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace net::gcm {
namespace {

// Fetched once: an implicit fetch on every init costs more than sealing a datagram.
const EVP_CIPHER* cipher() {
    static EVP_CIPHER* const c = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return c;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

bool lengths_ok(ByteView key, ByteView nonce, std::size_t data) {
    return key.size() == kKeySize && nonce.size() == kNonceSize && data <= static_cast<std::size_t>(INT_MAX);
}

Ctx init(bool encrypting, ByteView key, ByteView nonce) {
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || !cipher()) return nullptr;
    if (EVP_CipherInit_ex(ctx.get(), cipher(), nullptr, nullptr, nullptr, encrypting ? 1 : 0) != 1) return nullptr;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1)
        return nullptr;
    if (EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data(), encrypting ? 1 : 0) != 1)
        return nullptr;
    return ctx;
}

}  // namespace

std::optional<Sealed> seal(ByteView key, ByteView nonce, ByteView plaintext) {
    if (!lengths_ok(key, nonce, plaintext.size())) return std::nullopt;
    Ctx ctx = init(true, key, nonce);
    if (!ctx) return std::nullopt;
    Sealed out{Bytes(plaintext.size()), Bytes(kTagSize)};
    int len = 0;
    if (!plaintext.empty() && EVP_EncryptUpdate(ctx.get(), out.ciphertext.data(), &len, plaintext.data(),
                                                static_cast<int>(plaintext.size())) != 1)
        return std::nullopt;
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), out.ciphertext.data() + len, &tail) != 1) return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), out.tag.data()) != 1)
        return std::nullopt;
    return out;
}

std::optional<std::string> open(ByteView key, ByteView nonce, ByteView ciphertext, ByteView tag) {
    if (!lengths_ok(key, nonce, ciphertext.size()) || tag.size() != kTagSize) return std::nullopt;
    Ctx ctx = init(false, key, nonce);
    if (!ctx) return std::nullopt;
    std::string out(ciphertext.size(), '\0');
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    int len = 0;
    if (!ciphertext.empty() &&
        EVP_DecryptUpdate(ctx.get(), dst, &len, ciphertext.data(), static_cast<int>(ciphertext.size())) != 1)
        return std::nullopt;
    // OpenSSL only reads the tag here, the const_cast is its API's.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                            const_cast<unsigned char*>(tag.data())) != 1)
        return std::nullopt;
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), dst + len, &tail) != 1) return std::nullopt;
    return out;
}

}  // namespace net::gcm
