#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/bytes.h"

namespace net {

// Standard alphabet with "=" padding, no line breaks.
std::string base64_encode(ByteView data);

// Strict: rejects a length that is not a multiple of 4, characters outside the alphabet, misplaced
// padding and non-zero unused bits, so every value has exactly one accepted text.
std::optional<Bytes> base64_decode(std::string_view text);

}  // namespace net
