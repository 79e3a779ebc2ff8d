#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// A piece of a message the server split: "#" counter "," index "," count ["," "cc" value] "#" payload.
struct ChunkPiece {
    std::int64_t counter = 0;         // personal-stream counter of the whole message
    int index = 0;                    // 1..count
    int count = 0;                    // 1..kMaxChunkCount
    std::optional<std::int64_t> cc;   // the request this message answers
    std::string_view payload;         // points into the parsed text
};

// A header may announce any count; more pieces than this is no message we would wait for.
inline constexpr int kMaxChunkCount = 256;

struct ChunkParse {
    enum class Kind {
        piece,    // header read
        invalid,  // wrong shape or out-of-range numbers: drop silently
        error,    // numbers that do not parse or no closing "#": drop and log `message`
    };
    Kind kind = Kind::invalid;
    ChunkPiece piece;
    std::string message;
};

inline bool has_chunk_header(std::string_view text) { return !text.empty() && text.front() == '#'; }

// The caller keeps `text` alive while it uses piece.payload.
ChunkParse parse_chunk_header(std::string_view text);

// Logged before the error's message when a header cannot be read.
inline constexpr std::string_view kChunkErrorLine = "....................... error ......................";

}  // namespace net
