#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/bytes.h"

namespace net {

// The datagram cipher: AES-256-GCM with a 16-byte nonce and tag, no AAD.
// Datagram text = stream tag (24) + base64 nonce (24) + base64 tag (24) + base64 ciphertext.
class Aes256gcm {
public:
    static constexpr int NonceBitSize = 128;
    static constexpr int MacBitSize = 128;
    static constexpr int KeyBitSize = 256;

    // Secure random (OpenSSL RAND_bytes); throws std::runtime_error if the generator fails.
    static std::string NewKey(std::size_t len);  // base64 of len random bytes
    static Bytes NewKey_(std::size_t len);
    static Bytes NewKey1();  // 32 bytes
    static Bytes NewIv();    // 16 bytes

    // The whole datagram text; "" on error (key not 32 bytes, nonce not 16, tag not 24 characters).
    static std::string encrypt(std::string_view PlainText, ByteView key, ByteView iv, std::string_view sid_base64);

    // From tag (24 base64 characters) + base64 ciphertext to ciphertext bytes + tag bytes.
    static std::optional<Bytes> conver(std::string_view EncryptedText);

    // EncryptedText is the datagram from offset 48. nullopt on bad base64 or a tag that does not
    // verify. Trailing NUL characters are removed.
    static std::optional<std::string> decrypt(std::string_view EncryptedText, ByteView key, ByteView iv);

    static std::optional<Bytes> HexToByte(std::string_view hexStr);  // nullopt on odd length or non-hex
    static std::string toHex(ByteView data);                        // upper-case, two digits per byte
    static std::string toHex(std::string_view asciiString);         // lower-case, two or more per code point
};

// Removes the NUL padding some senders leave after the JSON text.
void strip_trailing_nuls(std::string& text);

}  // namespace net
