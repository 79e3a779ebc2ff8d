// Chunk headers of any shape: never out of bounds, and every accepted piece is in range.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/chunk_header.h"

// Aborting is how a broken rule reaches the fuzzer, which treats the crash as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto r = net::parse_chunk_header(text);
    switch (r.kind) {
        case net::ChunkParse::Kind::piece: {
            const auto& p = r.piece;
            if (p.count < 1 || p.count > net::kMaxChunkCount || p.index < 1 || p.index > p.count) std::abort();
            // The payload must end exactly where the text ends; for "#1,1,1#" it is empty and
            // starts there too.
            if (p.payload.data() < text.data() || p.payload.data() + p.payload.size() != text.data() + text.size())
                std::abort();
            break;
        }
        case net::ChunkParse::Kind::error:
            // The longest message is 31 characters plus a quoted item of at most 1 + 32 + 4, so
            // 68.
            if (r.message.empty() || r.message.size() > 128) std::abort();
            break;
        case net::ChunkParse::Kind::invalid: break;
    }
    return 0;
}
