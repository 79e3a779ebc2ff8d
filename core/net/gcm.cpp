#include "net/gcm.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>

namespace net::gcm {
namespace {

// Fetched once: an implicit fetch on every init costs more than sealing a datagram.
const EVP_CIPHER* cipher() {
    static EVP_CIPHER* const c = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return c;
}

bool lengths_ok(ByteView key, ByteView nonce, std::size_t data) {
    return key.size() == kKeySize && nonce.size() == kNonceSize && data <= static_cast<std::size_t>(INT_MAX);
}

// One context per thread, kept between messages: a new one per message (and its key schedule)
// costs more than sealing a short datagram. Both directions share it, so a reply sealed right
// after its request was opened with the same key sets only the nonce.
class Reused {
public:
    ~Reused() {
        OPENSSL_cleanse(key_, sizeof key_);
        EVP_CIPHER_CTX_free(ctx_);
    }

    EVP_CIPHER_CTX* init(bool encrypting, ByteView key, ByteView nonce) {
        if (!ready_) {
            if (!ctx_) ctx_ = EVP_CIPHER_CTX_new();
            if (!ctx_ || !cipher()) return nullptr;
            if (EVP_CipherInit_ex(ctx_, cipher(), nullptr, nullptr, nullptr, encrypting ? 1 : 0) != 1 ||
                EVP_CIPHER_CTX_ctrl(ctx_, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1)
                return fail();
            ready_ = true;
            has_key_ = false;
        }
        const bool same_key = has_key_ && CRYPTO_memcmp(key_, key.data(), kKeySize) == 0;
        if (EVP_CipherInit_ex(ctx_, nullptr, nullptr, same_key ? nullptr : key.data(), nonce.data(),
                              encrypting ? 1 : 0) != 1)
            return fail();
        if (!same_key) {
            std::memcpy(key_, key.data(), kKeySize);
            has_key_ = true;
        }
        return ctx_;
    }

    // After an error nothing of the context's state is trusted: the next message starts afresh.
    EVP_CIPHER_CTX* fail() {
        ready_ = has_key_ = false;
        if (ctx_) EVP_CIPHER_CTX_reset(ctx_);
        return nullptr;
    }

private:
    EVP_CIPHER_CTX* ctx_ = nullptr;
    bool ready_ = false, has_key_ = false;
    unsigned char key_[kKeySize]{};
};

Reused& reused() {
    thread_local Reused r;
    return r;
}

}  // namespace

std::optional<Sealed> seal(ByteView key, ByteView nonce, ByteView plaintext) {
    if (!lengths_ok(key, nonce, plaintext.size())) return std::nullopt;
    Reused& r = reused();
    EVP_CIPHER_CTX* ctx = r.init(true, key, nonce);
    if (!ctx) return std::nullopt;
    Sealed out{Bytes(plaintext.size()), Bytes(kTagSize)};
    int len = 0;
    if (!plaintext.empty() && EVP_EncryptUpdate(ctx, out.ciphertext.data(), &len, plaintext.data(),
                                                static_cast<int>(plaintext.size())) != 1)
        return r.fail(), std::nullopt;
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx, out.ciphertext.data() + len, &tail) != 1) return r.fail(), std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), out.tag.data()) != 1)
        return r.fail(), std::nullopt;
    return out;
}

std::optional<std::string> open(ByteView key, ByteView nonce, ByteView ciphertext, ByteView tag) {
    if (!lengths_ok(key, nonce, ciphertext.size()) || tag.size() != kTagSize) return std::nullopt;
    Reused& r = reused();
    EVP_CIPHER_CTX* ctx = r.init(false, key, nonce);
    if (!ctx) return std::nullopt;
    std::string out(ciphertext.size(), '\0');
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    int len = 0;
    if (!ciphertext.empty() &&
        EVP_DecryptUpdate(ctx, dst, &len, ciphertext.data(), static_cast<int>(ciphertext.size())) != 1)
        return r.fail(), std::nullopt;
    // OpenSSL only reads the tag here, the const_cast is its API's.
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                            const_cast<unsigned char*>(tag.data())) != 1)
        return r.fail(), std::nullopt;
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx, dst + len, &tail) != 1) return r.fail(), std::nullopt;
    return out;
}

}  // namespace net::gcm
