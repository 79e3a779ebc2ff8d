#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace net {

using Bytes = std::vector<unsigned char>;
using ByteView = std::span<const unsigned char>;

// Datagram texts are ASCII, so their bytes are the characters.
inline ByteView as_bytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

inline std::string_view as_text(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace net
