#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "net/bytes.h"

namespace net::gcm {

// AES-256-GCM with the protocol's parameters: 32-byte key, 16-byte nonce, 16-byte tag, no AAD.
inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kNonceSize = 16;
inline constexpr std::size_t kTagSize = 16;

struct Sealed {
    Bytes ciphertext;
    Bytes tag;
};

// nullopt when the key or nonce has the wrong length or OpenSSL fails.
std::optional<Sealed> seal(ByteView key, ByteView nonce, ByteView plaintext);

// nullopt when the tag does not verify (or the key, nonce or tag has the wrong length).
std::optional<std::string> open(ByteView key, ByteView nonce, ByteView ciphertext, ByteView tag);

}  // namespace net::gcm
