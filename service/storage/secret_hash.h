#pragma once

#include <array>
#include <string_view>

namespace service {

// Second secrets are long random values, so a plain SHA-256 is a sound way to store them.
using SecretHash = std::array<unsigned char, 32>;

SecretHash hash_secret(std::string_view secret);

// Constant time in the contents.
bool hashes_equal(const SecretHash& a, const SecretHash& b);

}  // namespace service
