#include "net/stream_order.h"

#include <algorithm>
#include <charconv>

#include "net/core_replies.h"
#include "net/request.h"
#include "net/request_counter.h"
#include "net/transport.h"

namespace net {
namespace {

constexpr std::string_view kPersonal = "0";

std::string piece_key(std::int64_t counter, int index) {
    std::string key = std::to_string(counter);
    key += '/';
    key += std::to_string(index);
    return key;
}

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace

StreamOrder::StreamOrder(Transport& transport) : transport_(transport) { dictionary_add(kPersonal, 1); }

void StreamOrder::dictionary_add(std::string_view key, std::int64_t value) {
    counter_dic.insert_or_assign(std::string(key), value);
    reqLose_dic.insert_or_assign(std::string(key), value);
    // A re-based personal stream is numbered afresh: pieces held under the old numbers are void.
    if (key == kPersonal) chunk_dic.clear();
}

void StreamOrder::rebase_personal(std::int64_t handshake_cc) {
    dictionary_add(kPersonal, handshake_cc);
    personal_base_cc_ = handshake_cc;
}

bool StreamOrder::stale_reply(std::int64_t cc) const {
    return cc != 0 && personal_base_cc_ != 0 && cc_before(cc, personal_base_cc_);
}

void StreamOrder::dictionary_dell(std::optional<std::string_view> t_id) {
    if (!t_id) return;
    if (auto it = counter_dic.find(*t_id); it != counter_dic.end()) counter_dic.erase(it);
    if (auto it = reqLose_dic.find(*t_id); it != reqLose_dic.end()) reqLose_dic.erase(it);
    // They can never be delivered now; do not let them hold buffer space.
    std::erase_if(zarfZakhireh, [&](const receive_Base& m) { return m.id == *t_id; });
}

bool StreamOrder::zarfzakhireh_Add(receive_Base message) {
    if (buffered(message.id, message.counter)) return false;
    zarfZakhireh.push_back(std::move(message));
    return true;
}

std::optional<std::int64_t> StreamOrder::expected(std::string_view stream) const {
    const auto it = counter_dic.find(stream);
    if (it == counter_dic.end()) return std::nullopt;
    return it->second;
}

bool StreamOrder::buffered(std::string_view stream, std::int64_t counter) const {
    return std::any_of(zarfZakhireh.begin(), zarfZakhireh.end(),
                       [&](const receive_Base& m) { return m.counter == counter && m.id == stream; });
}

bool StreamOrder::piece_arrived(std::string_view chunk_info) const {
    const auto slash = chunk_info.find('/');
    if (slash == std::string_view::npos) return false;
    std::int64_t counter = 0;
    int index = 0;
    const auto c = std::from_chars(chunk_info.data(), chunk_info.data() + slash, counter);
    const auto i = std::from_chars(chunk_info.data() + slash + 1, chunk_info.data() + chunk_info.size(), index);
    if (c.ec != std::errc{} || i.ec != std::errc{}) return false;
    // A piece is asked for only while its message is partly here: once that message is whole,
    // handled, dropped, or void because the stream was renumbered (a sync), nothing will answer.
    const auto it = chunk_dic.find(counter);
    return it == chunk_dic.end() || it->second.pieces.contains(index);
}

std::size_t StreamOrder::chunk_bytes() const {
    std::size_t total = 0;
    for (const auto& [counter, partial] : chunk_dic) total += partial.bytes;
    return total;
}

void StreamOrder::request_messages(const std::string& stream, std::int64_t from, std::int64_t to,
                                   std::int64_t time) {
    const bool personal = stream == kPersonal;
    for (std::int64_t n = from; n <= to; ++n) {
        Request r;
        r.num("counter", n);
        if (!personal) r.str("id", stream);
        std::string text = r.str("part", "lost").complete();
        transport_.requestList.emplace_back(transport_.game(), personal ? std::string(kLostPersonalMessage) : stream,
                                            n, to_bytes(transport_.seal(text)), time, std::move(text));
    }
}

void StreamOrder::request_piece(std::int64_t counter, int index, std::int64_t time) {
    std::string info = piece_key(counter, index);
    // The same text Request().str("counter", info).str("part", "lost") gives; info is digits and "/".
    std::string text;
    text.reserve(32 + info.size());
    text.append(R"({"counter":")").append(info).append(R"(","part":"lost"})");
    // Sealed only when first due: nearly every piece arrives before then, and sealing here was the
    // larger part of a pieced message's cost.
    transport_.requestList.emplace_back(transport_.game(), std::string(kOrdinaryRequest), std::move(info), Bytes{},
                                        time, std::move(text));
}

std::optional<std::string> StreamOrder::reassemble(const ChunkPiece& piece, Stream stream) {
    if (stream != Stream::personal) return std::nullopt;  // the server splits only personal messages
    const auto e = counter_dic.find(kPersonal);
    if (e == counter_dic.end()) return std::nullopt;
    const std::int64_t E = e->second;
    const std::int64_t C = piece.counter;

    chunk_dic.erase(chunk_dic.begin(), chunk_dic.lower_bound(E));  // partials of messages already handled
    if (C < E) return std::nullopt;
    if (piece.cc && stale_reply(*piece.cc)) {
        transport_.log("personal stream: a piece of the reply to request " + std::to_string(*piece.cc) +
                       ", sent before the stream was renumbered, dropped");
        return std::nullopt;
    }
    transport_.requestListDell_Add(piece.cc ? std::to_string(*piece.cc) : piece_key(C, piece.index));

    auto it = chunk_dic.find(C);
    const bool first = it == chunk_dic.end();
    if (first && C > E + kWindow) return std::nullopt;
    if (!first && it->second.count != piece.count) return std::nullopt;  // disagrees with its first piece
    std::size_t old_size = 0;  // a repeated piece replaces its earlier copy
    if (!first)
        if (auto p = it->second.pieces.find(piece.index); p != it->second.pieces.end()) old_size = p->second.size();
    if (chunk_bytes() - old_size + piece.payload.size() > kMaxChunkBytes) {
        transport_.log("chunk buffer full, piece " + piece_key(C, piece.index) + " dropped");
        return std::nullopt;
    }

    if (first) it = chunk_dic.emplace(C, PartialMessage{piece.count, {}, 0}).first;
    PartialMessage& partial = it->second;
    partial.bytes = partial.bytes - old_size + piece.payload.size();
    // The piece that completes its message goes straight into the whole text, never into the map.
    const bool completes = !partial.pieces.contains(piece.index) &&
                           partial.pieces.size() + 1 == static_cast<std::size_t>(partial.count);
    if (!completes) partial.pieces.insert_or_assign(piece.index, std::string(piece.payload));

    if (first) {
        const std::int64_t now = transport_.now();
        auto& L = reqLose_dic[std::string(kPersonal)];
        if (C > E) {
            request_messages(std::string(kPersonal), std::max(L, E), C - 1, now);
            L = std::max(L, C + 1);
        }
        // Every other piece, the first one included: any of them may be the one lost.
        for (int k = 1; k <= piece.count; ++k)
            if (k != piece.index) request_piece(C, k, now);
    }

    if (!completes) return std::nullopt;
    std::string whole;
    whole.reserve(partial.bytes);
    bool placed = false;
    for (auto& [index, text] : partial.pieces) {
        if (!placed && index > piece.index) {
            whole += piece.payload;
            placed = true;
        }
        whole += text;
    }
    if (!placed) whole += piece.payload;
    // The pieces' own keys have done their work: with the partial gone, the message's lost-piece
    // records count as answered through the ordering state, and nothing else would match these keys.
    const std::string prefix = std::to_string(C) + "/";
    std::erase_if(transport_.requestListDel, [&](const std::string& ack) { return ack.starts_with(prefix); });
    chunk_dic.erase(it);
    return whole;
}

void StreamOrder::acknowledge(const receive_Base& m, Who who) {
    if ((!m.sender || *m.sender == who.my_id) && m.cc != 0) transport_.requestListDell_Add(std::to_string(m.cc));
}

void StreamOrder::order(receive_Base message, std::string&& text, Arrival arrival, Who who,
                        const Handler& handle) {
    if (arrival.stream == Stream::table) message.id = std::string(who.table_id);
    const auto e = counter_dic.find(message.id);
    if (e == counter_dic.end()) return;
    if (message.cc == 0 && message.sender == who.my_id) return;  // our own action echoed to the table
    if (message.id == kPersonal && stale_reply(message.cc)) {
        transport_.log("personal stream: the reply to request " + std::to_string(message.cc) +
                       ", sent before the stream was renumbered, dropped");
        return;
    }
    message.data = std::move(text);

    const std::int64_t E = e->second;
    const std::int64_t c = message.counter;
    if (c == E) {
        if (!arrival.pieced) acknowledge(message, who);
        deliver_run(std::move(message), handle);
        return;
    }
    if (c < E) return;  // already handled

    if (c > E + kWindow || zarfZakhireh.size() >= kMaxBuffered) {
        transport_.log("stream " + message.id + ": message " + std::to_string(c) + " too far ahead of " +
                       std::to_string(E) + ", dropped");
        return;
    }
    acknowledge(message, who);
    const std::string stream = message.id;
    zarfzakhireh_Add(std::move(message));
    if (arrival.pieced) return;  // reassembly asked for the gap already
    auto& L = reqLose_dic[stream];
    request_messages(stream, std::max(L, E), c - 1, transport_.now() - transport_.udp_resend_time);
    L = std::max(L, c + 1);
}

void StreamOrder::deliver_run(receive_Base m, const Handler& handle) {
    const std::string stream = m.id;
    for (;;) {
        // The handler may add, re-base or drop streams, so look everything up afresh.
        const auto e = counter_dic.find(stream);
        if (e == counter_dic.end()) return;
        if (auto l = reqLose_dic.find(stream); l != reqLose_dic.end() && l->second <= e->second)
            l->second = e->second + 1;
        ++e->second;
        handle(m);

        const auto next = expected(stream);
        if (!next) return;
        const auto it = std::find_if(zarfZakhireh.begin(), zarfZakhireh.end(),
                                     [&](const receive_Base& b) { return b.counter == *next && b.id == stream; });
        if (it == zarfZakhireh.end()) return;
        m = std::move(*it);
        zarfZakhireh.erase(it);
    }
}

bool StreamOrder::my_table_counter_req(std::string_view table_id) {
    const auto E = expected(table_id);
    if (!E || table_id.empty()) return false;
    const std::int64_t cc = transport_.get_cc();
    transport_.send_message(
        Request().num("cc", cc).num("counter", *E).str("t_id", table_id).str("part", "my_t_c").open(), cc);
    return true;
}

void StreamOrder::my_table_counter_res(std::string_view data) {
    const auto reply = parse_record<my_t_c>(data);
    if (!reply) return;
    const auto l = reqLose_dic.find(reply->t_id);
    const auto E = expected(reply->t_id);
    if (l == reqLose_dic.end() || !E || reply->l_c < l->second) return;
    // Only as far as we would buffer; the next check asks for the rest.
    const std::int64_t last = std::min(reply->l_c, *E + kWindow);
    const std::int64_t time = transport_.now() + 1000;
    for (std::int64_t n = std::max(l->second, *E); n <= last; ++n)
        if (!buffered(reply->t_id, n)) request_messages(reply->t_id, n, n, time);
    l->second = std::max(l->second, last + 1);
}

}  // namespace net
