#include "service/token.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "net/base64.h"

namespace service {

std::string new_token() {
    std::array<unsigned char, 32> raw{};
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) throw std::runtime_error("no random bytes");
    std::string t = net::base64_encode(net::ByteView(raw.data(), raw.size()));
    while (!t.empty() && t.back() == '=') t.pop_back();
    for (char& c : t) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return t;
}

bool token_shape_ok(std::string_view t) {
    if (t.size() != kTokenLength) return false;
    for (char c : t) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string random_text(std::string_view alphabet, std::size_t length) {
    if (alphabet.empty() || alphabet.size() > 256) throw std::invalid_argument("alphabet of 1 to 256 characters");
    // Rejection sampling keeps every character equally likely.
    const unsigned limit = 256 - 256 % static_cast<unsigned>(alphabet.size());
    std::string out;
    while (out.size() < length) {
        std::array<unsigned char, 32> raw{};
        if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) throw std::runtime_error("no random bytes");
        for (unsigned char b : raw) {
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
