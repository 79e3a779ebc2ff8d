/*
 * Draws random text and 64-bit numbers from OpenSSL's generator, throwing when it fails instead of
 * returning weak values.
 */
#include "service/secure_random.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace service {

std::string random_text(std::string_view alphabet, std::size_t length) {
    if (alphabet.empty() || alphabet.size() > 256) throw std::invalid_argument("alphabet of 1 to 256 characters");
    // Rejection sampling keeps every character equally likely.
    const unsigned limit = 256 - 256 % static_cast<unsigned>(alphabet.size());
    std::string out;
    while (out.size() < length) {
        std::array<unsigned char, 32> raw{};
        if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) throw std::runtime_error("no random bytes");
        for (unsigned char b : raw) {
            // With 62 characters the limit is 248: bytes 248 to 255 are dropped, as they would
            // favour the first eight characters. With 64 the limit is 256 and no byte is dropped
            // for its value.
            if (b >= limit || out.size() == length) continue;
            out += alphabet[b % alphabet.size()];
        }
    }
    return out;
}

std::uint64_t random_u64() {
    std::uint64_t x = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&x), sizeof x) != 1) throw std::runtime_error("no random bytes");
    return x;
}

}  // namespace service
