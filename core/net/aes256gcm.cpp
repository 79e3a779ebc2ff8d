/*
 * Seals text into the datagram format, opens it again, and supplies the random keys and nonces for
 * it. encrypt() writes the stream tag, nonce, GCM tag and ciphertext as one string; decrypt()
 * takes what follows the nonce, so the caller cuts off the first 48 characters and decodes the
 * nonce itself. Nonces come from a pool per thread, keys from a fresh draw. Bad input gives an
 * empty result, a failing generator throws.
 */
#include "net/aes256gcm.h"

#include <openssl/rand.h>

#include <pthread.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <cstdio>
#include <stdexcept>

#include "net/base64.h"
#include "net/gcm.h"

namespace net {
namespace {

// 16 bytes make 6 groups of 4 characters, so nonce and tag have a fixed width and can be cut out
// by offset.
constexpr std::size_t kB64Block = 24;  // base64 of 16 bytes

// Decodes one UTF-8 sequence at text[i]; malformed input yields the single byte.
char32_t next_code_point(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length. A continuation byte in lead position gets 0 and is returned
    // as a single byte.
    std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xe ? 3 : (b0 >> 3) == 0x1e ? 4 : 0;
    if (len <= 1 || i + len > text.size()) {
        ++i;
        return b0;
    }
    // The mask keeps the payload bits of the lead byte. For D8 B3, len is 2 and the mask 0x1f:
    // 0x18 shifted by 6, plus 0x33, is 0x633.
    char32_t cp = b0 & (0x7f >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xc0) != 0x80) {
            // Only the lead byte is consumed, so the bytes after a broken sequence are read again
            // on their own.
            ++i;
            return b0;
        }
        cp = (cp << 6) | (b & 0x3f);
    }
    i += len;
    return cp;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Nonces are drawn from the generator a few hundred at a time: a call per message costs more than
// sealing it. Nonces are public, so holding future ones is harmless; a child after fork() must not
// repeat its parent's, so a fork empties every pool.
std::atomic<unsigned> g_fork_generation{0};

// Has no lock, so one instance must stay with one thread. Bytes before used_ are spent; used_
// starts at the end, which makes the first take() fill the pool.
class NoncePool {
public:
    NoncePool() {
        static std::once_flag once;
        // Registered once per process, since every thread builds a pool. The handler sits in the
        // child slot, so the parent keeps its pool and its generation.
        std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, [] { ++g_fork_generation; }); });
    }

    Bytes take(std::size_t len) {
        // Compared before any byte is handed out, so a forked child drops the copied pool and
        // draws its own.
        const unsigned generation = g_fork_generation.load(std::memory_order_relaxed);
        if (generation != generation_) {
            used_ = sizeof pool_;
            generation_ = generation;
        }
        if (len > sizeof pool_) return fresh(len);
        // A remainder too short for the request is discarded. With 16-byte nonces one fill serves
        // 1024 / 16 = 64 calls.
        if (sizeof pool_ - used_ < len) {
            if (RAND_bytes(pool_, static_cast<int>(sizeof pool_)) != 1)
                throw std::runtime_error("secure random generator failed");
            // Moved back only after a successful draw, so a failed refill cannot expose stale
            // bytes as new ones.
            used_ = 0;
        }
        Bytes out(pool_ + used_, pool_ + used_ + len);
        std::memset(pool_ + used_, 0, len);  // each nonce once
        used_ += len;
        return out;
    }

    static Bytes fresh(std::size_t len) {
        Bytes out(len);
        // RAND_bytes takes an int, so the length is checked before the cast; length zero returns
        // an empty result without a call.
        if (len > static_cast<std::size_t>(INT_MAX) || (len > 0 && RAND_bytes(out.data(), static_cast<int>(len)) != 1))
            throw std::runtime_error("secure random generator failed");
        return out;
    }

private:
    unsigned char pool_[1024];
    std::size_t used_ = sizeof pool_;
    unsigned generation_ = 0;
};

}  // namespace

void strip_trailing_nuls(std::string& text) {
    while (!text.empty() && text.back() == '\0') text.pop_back();
}

Bytes Aes256gcm::NewKey_(std::size_t len) { return NoncePool::fresh(len); }

std::string Aes256gcm::NewKey(std::size_t len) { return base64_encode(NewKey_(len)); }
Bytes Aes256gcm::NewKey1() { return NewKey_(KeyBitSize / 8); }
Bytes Aes256gcm::NewIv() {
    thread_local NoncePool pool;
    return pool.take(NonceBitSize / 8);
}

std::string Aes256gcm::encrypt(std::string_view PlainText, ByteView key, ByteView iv, std::string_view sid_base64) {
    if (sid_base64.size() != kB64Block) return {};
    // Key and nonce lengths are not checked here; an empty result from seal() covers them.
    auto sealed = gcm::seal(key, iv, as_bytes(PlainText));
    if (!sealed) return {};
    std::string out;
    // The exact final size: 10 bytes of text need 72 + 16 = 88 characters.
    out.reserve(3 * kB64Block + (PlainText.size() + 2) / 3 * 4);
    out += sid_base64;
    out += base64_encode(iv);
    out += base64_encode(sealed->tag);
    out += base64_encode(sealed->ciphertext);
    return out;
}

std::optional<Bytes> Aes256gcm::conver(std::string_view EncryptedText) {
    if (EncryptedText.size() < kB64Block) return std::nullopt;
    auto tag = base64_decode(EncryptedText.substr(0, kB64Block));
    auto body = base64_decode(EncryptedText.substr(kB64Block));
    // 24 characters without full padding can decode to 17 or 18 bytes, so the size is checked too.
    // decrypt() relies on it when it splits off the last 16 bytes.
    if (!tag || tag->size() != gcm::kTagSize || !body) return std::nullopt;
    body->insert(body->end(), tag->begin(), tag->end());
    return body;
}

std::optional<std::string> Aes256gcm::decrypt(std::string_view EncryptedText, ByteView key, ByteView iv) {
    auto joined = conver(EncryptedText);
    if (!joined) return std::nullopt;
    const ByteView all(*joined);
    auto text = gcm::open(key, iv, all.first(all.size() - gcm::kTagSize), all.last(gcm::kTagSize));
    // Done only after the tag has verified. Text that itself ended in NULs therefore comes back
    // shorter than it was sealed.
    if (text) strip_trailing_nuls(*text);
    return text;
}

std::optional<Bytes> Aes256gcm::HexToByte(std::string_view hexStr) {
    if (hexStr.size() % 2 != 0) return std::nullopt;
    Bytes out;
    out.reserve(hexStr.size() / 2);
    for (std::size_t i = 0; i < hexStr.size(); i += 2) {
        const int hi = hex_value(hexStr[i]);
        const int lo = hex_value(hexStr[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return out;
}

std::string Aes256gcm::toHex(ByteView data) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() * 2);
    for (unsigned char b : data) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xf];
    }
    return out;
}

std::string Aes256gcm::toHex(std::string_view asciiString) {
    std::string out;
    out.reserve(asciiString.size() * 2);
    char buf[16];
    for (std::size_t i = 0; i < asciiString.size();) {
        const char32_t cp = next_code_point(asciiString, i);
        // Two digits are a minimum, not a fixed width: U+0633 gives "633", so this output cannot
        // in general be read back by HexToByte().
        const int n = std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(cp));
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace net
