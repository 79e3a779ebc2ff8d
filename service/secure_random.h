#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace service {

// Uniformly random characters of `alphabet` (secure random).
std::string random_text(std::string_view alphabet, std::size_t length);

// A secure random 64-bit number (seeds of decks and pictures, picks among bots).
std::uint64_t random_u64();

}  // namespace service
