// The inbound path for a 1 KB message against its floor (base64 decoding and the GCM decryption
// alone): envelope, key choice, chunk reassembly, record parse and stream ordering on top.
// Run the release build: net_inbound_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "net/aes256gcm.h"
#include "net/base64.h"
#include "net/chunk_header.h"
#include "net/envelope.h"
#include "net/gcm.h"
#include "net/inbound.h"
#include "net/memory_socket.h"
#include "net/receive_base.h"
#include "net/request.h"
#include "net/stream_order.h"
#include "net/transport.h"

namespace {

using namespace net;

constexpr int kMessages = 64;  // counters 1..64, then the stream is re-based

// Seals all messages before the timing starts, so the loops measure only the receiving side. Each
// inner vector holds the datagrams of one message.
struct Setup {
    Bytes key = Aes256gcm::NewKey1();
    std::string sid = Aes256gcm::NewKey(18);
    std::vector<std::vector<std::string>> datagrams;  // per message: one whole, or its pieces

    explicit Setup(int pieces) {
        for (int counter = 1; counter <= kMessages; ++counter) {
            // The filler brings the text towards the 1 KB that the throughput figures assume.
            const std::string body(820, 'x');
            const std::string text = Request()
                                         .str("part", "chat")
                                         .num("counter", counter)
                                         .num("cc", 1000 + counter)
                                         .str("table_id", "TTTTTTTTTTTTTTTTTTTTTTTT")
                                         .str("game", "hokm")
                                         .str("data", R"({"Items":[{"msg":")" + body + R"(","val":3}]})")
                                         .complete();
            std::vector<std::string> out;
            if (pieces == 1) {
                out.push_back(Aes256gcm::encrypt(text, key, Aes256gcm::NewIv(), sid));
            } else {
                // Rounded up so that the pieces cover the whole text: 1001 characters in 2 pieces
                // give a step of 501, then 501 and 500.
                const std::size_t step = (text.size() + pieces - 1) / pieces;
                for (int i = 0; i < pieces; ++i) {
                    std::string piece = "#";
                    // The chunk header counts pieces from 1. The first of two pieces of message 1
                    // starts with "#1,1,2,cc1001#".
                    piece.append(std::to_string(counter)).append(",").append(std::to_string(i + 1));
                    piece.append(",").append(std::to_string(pieces)).append(",cc").append(std::to_string(1000 + counter));
                    piece.append("#").append(text.substr(i * step, step));
                    out.push_back(Aes256gcm::encrypt(piece, key, Aes256gcm::NewIv(), sid));
                }
            }
            datagrams.push_back(std::move(out));
        }
    }
};

void Floor(benchmark::State& state) {
    // The benchmark argument is the number of pieces per message.
    Setup setup(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        // One iteration handles a whole message with all its pieces, so runs with different piece
        // counts stay comparable.
        for (const std::string& d : setup.datagrams[i++ % kMessages]) {
            const std::string_view v(d);
            // Skips the 24-character stream tag; nonce and tag follow in fields of 24, and the
            // ciphertext starts at 72.
            auto nonce = base64_decode(v.substr(24, 24));
            auto tag = base64_decode(v.substr(48, 24));
            auto body = base64_decode(v.substr(72));
            // The results are used without a check because Setup sealed these datagrams with the
            // same key.
            auto text = gcm::open(setup.key, *nonce, *body, *tag);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}

void InboundPath(benchmark::State& state) {
    Setup setup(static_cast<int>(state.range(0)));
    auto [client, server] = memory_socket_pair();
    // A constant clock keeps the time source out of the measurement.
    Transport transport(*client, {.server_time = [] { return std::int64_t{1}; }});
    transport.key = setup.key;
    transport.sid = setup.sid;
    StreamOrder order(transport);
    const InboundKeys keys{setup.sid, setup.key, "TTTTTTTTTTTTTTTTTTTTTTTT", setup.key};
    std::int64_t handled = 0;
    // Summing the counters gives the handler a visible effect and lets the end of the run tell
    // whether messages got through.
    const StreamOrder::Handler handle = [&](receive_Base& m) { handled += m.counter; };

    std::size_t i = 0;
    for (auto _ : state) {
        // The counters start again at 1 after 64 messages, so the stream order is set back before
        // the first of them is replayed. This also runs at i = 0, which sets up the first pass.
        // The pause keeps the reset out of the figures.
        if (i % kMessages == 0) {  // what the checker and the next sync would do
            state.PauseTiming();
            order.dictionary_add("0", 1);
            transport.requestList.clear();
            transport.requestListDel.clear();
            state.ResumeTiming();
        }
        for (const std::string& d : setup.datagrams[i % kMessages]) {
            auto r = read_frame(d, keys, order, nullptr);
            // A piece that does not yet complete its message ends here; with two pieces, only one
            // of the two reads goes on to ordering.
            if (r.kind != FrameResult::Kind::message) continue;
            order.order(std::move(r.frame->message), std::move(r.frame->text), r.frame->arrival, {"u1", keys.table_id}, handle);
        }
        ++i;
    }
    // Dropping every message would look very fast, so a run that handled none is reported as an
    // error.
    if (handled == 0) state.SkipWithError("nothing was handled");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}

// For reading the figures: what nlohmann alone needs to check the same 1 KB text.
void JsonAcceptOnly(benchmark::State& state) {
    Setup setup(1);
    // Opened once outside the loop, so decryption does not count towards the JSON figure.
    const auto opened = open_with_key(setup.datagrams[0][0], setup.key);
    for (auto _ : state) benchmark::DoNotOptimize(Json::accept(opened.opened->text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}

// Takes the same piece counts as InboundPath, so each of its results has a matching floor.
BENCHMARK(Floor)->Arg(1)->Arg(2)->ArgName("pieces");
BENCHMARK(JsonAcceptOnly);
BENCHMARK(InboundPath)->Arg(1)->Arg(2)->ArgName("pieces");

}  // namespace

BENCHMARK_MAIN();
