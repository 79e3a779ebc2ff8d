/*
 * Makes link tokens and checks their shape; the check does not tell whether a token was ever
 * issued.
 */
#include "service/accounts/token.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "net/base64.h"

namespace service {

std::string new_token() {
    std::array<unsigned char, 32> raw{};
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) throw std::runtime_error("no random bytes");
    // 32 bytes encode to 44 characters, the last one "="; without it 43 remain, which is
    // kTokenLength.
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

}  // namespace service
