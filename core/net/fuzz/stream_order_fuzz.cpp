// The ordering state fed an arbitrary sequence of messages, pieces, table-counter replies, stream
// changes and checker passes. Invariants: the early buffer stays bounded and free of duplicates,
// each stream hands over strictly increasing counters (until it is re-based), held pieces stay
// bounded, and nothing grows without end.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "net/chunk_header.h"
#include "net/memory_socket.h"
#include "net/request.h"
#include "net/stream_order.h"
#include "net/transport.h"

namespace {

using namespace net;

const std::string kTable = "PaMOpQ6uztuC/qh/OdSyS5qS";
const std::string kStreams[] = {"0", kTable, "S2"};

struct Input {
    const std::uint8_t* p;
    std::size_t n;
    bool empty() const { return n == 0; }
    std::uint8_t byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

struct Harness {
    std::int64_t now = 1000000;
    std::pair<std::unique_ptr<MemorySocket>, std::unique_ptr<MemorySocket>> pair = memory_socket_pair();
    Transport transport{*pair.first, {.server_time = [this] { return now; }}};
    StreamOrder order{transport};
    std::map<std::string, std::int64_t> last;  // last counter handed over per stream

    Harness() {
        transport.key = Bytes(32, 0x44);
        transport.sid = "FwyjHoG+dnpLApSYfARG6+Hl";
        transport.Set_Server_UDP_Address(7000, "127.0.0.1");
    }

    void rebase(const std::string& stream, std::int64_t value) {
        // The personal stream is re-based by a handshake request of that counter; replies to older
        // requests are then of the old stream.
        if (stream == "0")
            order.rebase_personal(value);
        else
            order.dictionary_add(stream, value);
        last.erase(stream);
    }

    void handled(receive_Base& m) {
        auto [it, fresh] = last.try_emplace(m.id, m.counter);
        if (!fresh) {
            if (m.counter <= it->second) std::abort();
            it->second = m.counter;
        }
        if (m.part == "sync") {  // the session sync reply restarts the personal stream at 1
            order.dictionary_add("0", 1);
            last.erase("0");
        }
    }

    std::string message(std::int64_t counter, std::uint8_t flags, const std::string& id) {
        Request r;
        r.num("counter", counter).str("id", id).str("part", flags & 1 ? "sync" : "x");
        if (flags & 2) r.num("cc", flags);
        if (flags & 4) r.str("sender", flags & 8 ? "me" : "other");
        return r.complete();
    }

    void deliver(const std::string& text, Stream stream, bool pieced) {
        auto rb = parse_record<receive_Base>(text);
        if (!rb) {
            if (!pieced) std::abort();  // whole messages are built valid; pieces of different ones may not fit
            return;
        }
        order.order(std::move(*rb), text, {stream, pieced}, {"me", kTable}, [&](receive_Base& m) { handled(m); });
    }

    std::int64_t near(const std::string& stream, std::uint8_t b) {
        return order.expected(stream).value_or(1) + static_cast<std::int8_t>(b) / 2;
    }

    void check() const {
        if (order.zarfZakhireh.size() > StreamOrder::kMaxBuffered) std::abort();
        std::set<std::pair<std::string, std::int64_t>> held;
        for (const auto& m : order.zarfZakhireh)
            if (!held.emplace(m.id, m.counter).second) std::abort();
        std::size_t bytes = 0;
        const std::int64_t e = order.expected("0").value_or(1);
        for (const auto& [c, partial] : order.chunk_dic) {
            bytes += partial.bytes;
            if (c > e + StreamOrder::kWindow) std::abort();
            if (partial.pieces.size() >= static_cast<std::size_t>(partial.count)) std::abort();
        }
        if (bytes > StreamOrder::kMaxChunkBytes) std::abort();
        if (transport.requestListDel.size() > Transport::kMaxAcks) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness h;
    Input in{data, size};
    std::size_t steps = 0;
    while (!in.empty() && ++steps < 256) {
        const std::size_t requests_before = h.transport.requestList.size();
        const std::uint8_t op = in.byte();
        const std::string& stream = kStreams[in.byte() % 3];
        switch (op % 8) {
            case 0:
            case 1: {  // a whole message, tagged for its stream
                const std::uint8_t flags = in.byte();
                const bool table = stream == kTable;
                h.deliver(h.message(h.near(stream, in.byte()), flags, table ? "0" : stream),
                          table ? Stream::table : Stream::personal, false);
                break;
            }
            case 2: {  // one piece of a personal message split into up to 5 pieces
                const std::int64_t counter = h.near("0", in.byte());
                const int count = in.byte() % 5 + 1;
                const int index = in.byte() % count + 1;
                const std::string whole = h.message(counter, in.byte(), "0");
                const std::size_t step = (whole.size() + count - 1) / count;
                const std::string text = "#" + std::to_string(counter) + "," + std::to_string(index) + "," +
                                         std::to_string(count) + "#" + whole.substr((index - 1) * step, step);
                const auto parsed = parse_chunk_header(text);
                if (parsed.kind != ChunkParse::Kind::piece) break;
                if (auto done = h.order.reassemble(parsed.piece, Stream::personal)) h.deliver(*done, Stream::personal, true);
                break;
            }
            case 3: {  // how far the table's stream got, possibly absurdly far
                const std::uint8_t b = in.byte();
                const std::int64_t l_c = b == 255 ? 1'000'000'000'000LL : h.near(kTable, b) + b;
                h.order.my_table_counter_res(Request().num("l_c", l_c).str("t_id", kTable).complete());
                break;
            }
            case 4: h.rebase(stream, in.byte() % 16 + 1); break;
            case 5:
                h.order.dictionary_dell(stream == "0" ? kTable : stream);
                h.last.erase(stream == "0" ? kTable : stream);
                break;
            case 6:  // a checker pass a while later; an abandon drops everything, as a reconnect would
                h.now += 1000 * (in.byte() % 8 + 1);
                if (h.transport.timerRequestCheck(h.order)) {
                    (void)h.transport.drop_pending();
                    h.order.zarfZakhireh.clear();
                }
                break;
            case 7: (void)h.order.my_table_counter_req(kTable); break;
        }
        h.check();
        // One arrival asks for at most a window of messages, plus the other pieces of its message.
        if (h.transport.requestList.size() > requests_before + StreamOrder::kWindow + 1 + 4) std::abort();
    }
    return 0;
}
