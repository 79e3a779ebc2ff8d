#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "service/config.h"

namespace service {

// What a password may be: 8 to 20 characters (Unicode code points) of valid UTF-8.
inline constexpr std::size_t kMinPasswordChars = 8;
inline constexpr std::size_t kMaxPasswordChars = 20;
bool password_ok(std::string_view password);

// Code points of valid UTF-8 (no overlongs, surrogates or values past U+10FFFF); -1 otherwise.
long utf8_length(std::string_view text);

// Argon2id with a fresh 16-byte salt per password, kept in libargon2's encoded form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), which carries its own parameters.
class PasswordHasher {
public:
    explicit PasswordHasher(PasswordCost cost);

    std::string hash(std::string_view password) const;  // throws std::runtime_error
    // Constant time in the hash's contents; false for anything that is not an Argon2id hash.
    bool verify(std::string_view encoded, std::string_view password) const;
    // The same work as verify() against a hash nobody holds, so an unknown account or a refused
    // attempt takes as long as a wrong password.
    void verify_nothing(std::string_view password) const;

private:
    PasswordCost cost_;
    std::string decoy_;
};

}  // namespace service
