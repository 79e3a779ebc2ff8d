#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/secret_hash.h"

namespace service {

// Single-use link tokens: 32 random bytes as unpadded base64url (43 characters), so they sit in a
// URL as they are. Only their SHA-256 is stored.
inline constexpr std::size_t kTokenLength = 43;
std::string new_token();
bool token_shape_ok(std::string_view token);

// Uniformly random characters of `alphabet` (secure random).
std::string random_text(std::string_view alphabet, std::size_t length);

// A secure random 64-bit number (seeds of decks and pictures, picks among bots).
std::uint64_t random_u64();

}  // namespace service
