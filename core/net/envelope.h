#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/bytes.h"

namespace net {

inline constexpr std::size_t kStreamTagSize = 24;
// Tag + nonce + GCM tag; a datagram this short (or shorter) carries no ciphertext.
inline constexpr std::size_t kEnvelopeHeaderSize = 72;

enum class Stream {
    personal,  // tagged with sid, opened with the session key
    table,     // tagged with the current table id, opened with the table key
};

// Why an inbound datagram was dropped; describe() gives the text for the one log line.
enum class Drop {
    too_short,
    unknown_stream,
    no_key,  // the stream's key is not set (or not 32 bytes)
    bad_nonce,
    bad_body,
    bad_tag,
};
std::string_view describe(Drop why);

struct Opened {
    Stream stream = Stream::personal;
    std::string text;  // decrypted, trailing NULs removed
};

struct OpenResult {
    std::optional<Opened> opened;
    Drop drop = Drop::too_short;  // meaningful only when !opened

    explicit operator bool() const { return opened.has_value(); }
};

// What the receiver knows when a datagram arrives.
struct InboundKeys {
    std::string_view sid;
    ByteView key;
    std::string_view table_id;  // empty when at no table
    ByteView key_table;
};

// Chooses the key by the stream tag and decrypts. Safe on any input.
OpenResult open_inbound(std::string_view datagram, const InboundKeys& keys);

// Decrypts with a known key, ignoring the stream tag (tools, the service side).
OpenResult open_with_key(std::string_view datagram, ByteView key, Stream stream = Stream::personal);

}  // namespace net
