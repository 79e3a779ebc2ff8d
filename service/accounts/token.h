#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "service/storage/secret_hash.h"

namespace service {

// Single-use link tokens: 32 random bytes as unpadded base64url (43 characters), so they sit in a
// URL as they are. Only their SHA-256 is stored.
inline constexpr std::size_t kTokenLength = 43;
std::string new_token();
bool token_shape_ok(std::string_view token);

}  // namespace service
