#include "net/inbound.h"

#include "net/chunk_header.h"

namespace net {

FrameResult read_frame(std::string_view datagram, const InboundKeys& keys, StreamOrder& order, const LogFn& log) {
    using Kind = FrameResult::Kind;
    auto opened = open_inbound(datagram, keys);
    if (!opened) {
        // Short texts and other streams (a table just left) are routine; a broken one is worth a line.
        const bool routine = opened.drop == Drop::too_short || opened.drop == Drop::unknown_stream;
        if (log && !routine) log(describe(opened.drop));
        return {Kind::dropped, std::nullopt, {}};
    }
    Arrival arrival{opened.opened->stream, false};
    std::string text = std::move(opened.opened->text);

    if (has_chunk_header(text)) {
        const auto parsed = parse_chunk_header(text);
        if (parsed.kind == ChunkParse::Kind::error && log) {
            log(kChunkErrorLine);
            log(parsed.message);
        }
        if (parsed.kind != ChunkParse::Kind::piece) return {Kind::dropped, std::nullopt, {}};
        auto whole = order.reassemble(parsed.piece, arrival.stream);
        if (!whole) return {Kind::incomplete, std::nullopt, {}};
        text = std::move(*whole);
        arrival.pieced = true;
    }

    // Its data is the whole text: the ordering step sets it, so the value is never copied out here.
    auto message = parse_record<receive_Base>(text, "data");
    if (!message) return {Kind::bad_json, std::nullopt, std::move(text)};
    return {Kind::message, Frame{std::move(*message), std::move(text), arrival}, {}};
}

}  // namespace net
