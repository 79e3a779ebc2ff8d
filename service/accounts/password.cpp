/*
 * Judges new passwords by their length in characters, and hashes and verifies passwords with
 * Argon2id. password_ok rests on utf8_length, while hash and verify work on raw bytes and leave
 * the rules for new passwords to the caller. The constructor hashes random bytes into `decoy_`,
 * which verify_nothing later checks against at the hasher's own cost.
 */
#include "service/accounts/password.h"

#include <argon2.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace service {
namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// Passwords are at most 20 characters (80 bytes); a sign-in may send more, which is hashed no
// further than this so the cost stays fixed.
constexpr std::size_t kMaxHashedBytes = 256;

}  // namespace

// The lead byte gives the length and the first bits, and each following byte adds six more. For D8
// B1, 0x18 shifted by six is 0x600, and 0x31 makes it U+0631: two bytes, one character.
long utf8_length(std::string_view s) {
    long n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return -1;
        }
        // Must come before the inner loop, which would otherwise read past the end of a sequence
        // cut short.
        if (i + len > s.size()) return -1;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr std::uint32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
        // Indexed by sequence length. C0 AF decodes to 0x2F, below the 0x80 that two bytes must
        // reach, so it is refused as overlong.
        if (cp < kMinForLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
        i += len;
        ++n;
    }
    return n;
}

bool password_ok(std::string_view password) {
    const long n = utf8_length(password);
    // Invalid UTF-8 gives -1, which fails the lower bound and needs no test of its own.
    return n >= static_cast<long>(kMinPasswordChars) && n <= static_cast<long>(kMaxPasswordChars);
}

PasswordHasher::PasswordHasher(PasswordCost cost) : cost_(cost) {
    std::array<unsigned char, 24> random{};
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) throw std::runtime_error("no random bytes");
    decoy_ = hash(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()));
}

std::string PasswordHasher::hash(std::string_view password) const {
    std::array<unsigned char, kSaltBytes> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) throw std::runtime_error("no random bytes");
    // verify must cut at the same length, or a longer password would not match its own hash.
    const std::size_t n = std::min(password.size(), kMaxHashedBytes);
    std::vector<char> encoded(argon2_encodedlen(cost_.passes, cost_.memory_kib, cost_.lanes, kSaltBytes, kHashBytes,
                                                Argon2_id));
    const int rc = argon2id_hash_encoded(cost_.passes, cost_.memory_kib, cost_.lanes, password.data(), n, salt.data(),
                                         salt.size(), kHashBytes, encoded.data(), encoded.size());
    if (rc != ARGON2_OK) throw std::runtime_error(std::string("password hashing failed: ") + argon2_error_message(rc));
    // Built from the pointer, so the string ends at the NUL and leaves out the rest of the buffer.
    return std::string(encoded.data());
}

bool PasswordHasher::verify(std::string_view encoded, std::string_view password) const {
    if (encoded.rfind("$argon2id$", 0) != 0) return false;
    const std::string e(encoded);  // libargon2 wants it NUL-terminated
    const std::size_t n = std::min(password.size(), kMaxHashedBytes);
    // Cost and salt are read from the encoded string, so hashes made at another cost still verify.
    return argon2id_verify(e.c_str(), password.data(), n) == ARGON2_OK;
}

void PasswordHasher::verify_nothing(std::string_view password) const { (void)verify(decoy_, password); }

}  // namespace service
