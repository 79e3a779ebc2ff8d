/*
 * Turns the header of a split message's datagram into a ChunkPiece, or decides between a silent
 * drop and a logged one. The text between the first two '#' is cut at its commas, then its shape
 * is checked, then the numbers are parsed, and last their ranges are compared. That order settles
 * the verdict: "#1x,1#" is invalid for having two items, before 1x is ever read as a number.
 */
#include "net/chunk_header.h"

#include <array>
#include <charconv>

namespace net {
namespace {

template <class T>
bool parse_number(std::string_view s, T& out) {
    const auto* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // Stopping short of the end fails, so "1x" is no number, and a value too large for T fails
    // through ec. A leading minus is accepted.
    return ec == std::errc{} && p == end && !s.empty();
}

// Quotes a header item for the log, cut short: the header is outside input.
std::string shown(std::string_view item) {
    constexpr std::size_t kMax = 32;
    std::string out = "'";
    out.append(item.substr(0, kMax));
    out += item.size() > kMax ? "...'" : "'";
    return out;
}

ChunkParse error(std::string message) { return {ChunkParse::Kind::error, {}, std::move(message)}; }
ChunkParse invalid() { return {ChunkParse::Kind::invalid, {}, {}}; }

}  // namespace

ChunkParse parse_chunk_header(std::string_view text) {
    if (!has_chunk_header(text)) return invalid();
    // Starts at 1 to skip the opening '#'. Later ones belong to the payload.
    const auto close = text.find('#', 1);
    if (close == std::string_view::npos) return error("chunk header has no closing '#'");
    const std::string_view header = text.substr(1, close - 1);

    std::array<std::string_view, 4> items;
    std::size_t n = 0;
    for (std::size_t start = 0;;) {
        const auto comma = header.find(',', start);
        // Tested before the store, so a fifth item cannot write past the array.
        if (n == items.size()) return invalid();  // five or more items
        items[n++] = header.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (n < 3) return invalid();
    if (n == 4 && !items[3].starts_with("cc")) return invalid();

    ChunkPiece piece;
    if (!parse_number(items[0], piece.counter)) return error("chunk counter is not a number: " + shown(items[0]));
    if (!parse_number(items[1], piece.index)) return error("chunk index is not a number: " + shown(items[1]));
    if (!parse_number(items[2], piece.count)) return error("chunk count is not a number: " + shown(items[2]));
    if (n == 4) {
        std::int64_t cc = 0;
        // A bare "cc" leaves an empty string, which parse_number refuses.
        if (!parse_number(items[3].substr(2), cc)) return error("chunk cc is not a number: " + shown(items[3]));
        piece.cc = cc;
    }
    if (piece.count < 1 || piece.count > kMaxChunkCount || piece.index < 1 || piece.index > piece.count)
        return invalid();
    piece.payload = text.substr(close + 1);
    return {ChunkParse::Kind::piece, piece, {}};
}

}  // namespace net
