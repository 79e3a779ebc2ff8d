#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/envelope.h"
#include "net/log.h"
#include "net/receive_base.h"
#include "net/stream_order.h"

namespace net {

// One received datagram taken as far as the dispatcher's gate: opened, reassembled when it is a
// piece, parsed as the envelope record.
//
//   auto r = net::read_frame(datagram.text, {sid, key, table_id, key_table}, order, log);
//   if (r.kind != net::FrameResult::Kind::message) return;         // dropped, or more pieces to come
//   if (!gate_allows(r.frame->message.part)) return;
//   order.order(std::move(r.frame->message), std::move(r.frame->text), r.frame->arrival, {my_id, table_id}, route);
struct Frame {
    receive_Base message;
    std::string text;  // the whole decrypted JSON
    Arrival arrival;
};

struct FrameResult {
    enum class Kind {
        message,     // frame is set
        incomplete,  // a piece was stored (or a stale one ignored); nothing to dispatch yet
        dropped,     // envelope or chunk header refused (already logged when worth a line)
        bad_json,    // text holds what did not parse, for the debug log of test builds
    };
    Kind kind = Kind::dropped;
    std::optional<Frame> frame;
    std::string text;
};

FrameResult read_frame(std::string_view datagram, const InboundKeys& keys, StreamOrder& order, const LogFn& log);

}  // namespace net
