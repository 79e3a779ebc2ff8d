// Whole datagrams through the hub of a service with one live session. An input whose first byte
// is odd is sealed with the session's key first, so the fuzzer also reaches the handlers, the
// replay window, "lost" answers and the streams; otherwise it arrives as it is. The clock moves with
// the input so that rate limits and housekeeping run too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/aes256gcm.h"
#include "service/storage/secret_hash.h"
#include "service/tests/temp_dir.h"
#include "service/wire/hub.h"

namespace {

using namespace service;

class NullSink final : public DatagramSink {
public:
    void send(const Endpoint&, std::string_view) override {}
};

struct World {
    testing::TempDir dir;
    ManualClock clock;
    Config config;
    std::unique_ptr<Storage> storage;
    LimitLog limits{nullptr};
    NullSink sink;
    std::unique_ptr<Hub> hub;
    std::string sid = "AAAAAAAAAAAAAAAAAAAAAAAA";
    net::Bytes key = net::Bytes(32, 7);
    std::string table;

    World() {
        config.data_dir = dir.path();
        config.limits.chunk_datagram_bytes = 256;
        config.limits.history_messages = 64;
        config.limits.session_ttl_ms = std::int64_t{1} << 60;  // the clock runs far in a long run
        storage = Storage::open(dir.path());
        hub = std::make_unique<Hub>(config, clock, *storage, limits, [](std::string_view) {}, sink);
        add_core_handlers(*hub);
        hub->handle("echo", [](RequestContext& ctx) { ctx.reply({{"part", "echo"}, {"body", ctx.request.body}}); });
        const UserId u = storage->create_user({.name = "fuzz"}, 1);
        storage->add_device(u, hash_secret("s"), "", "", 1, 16);
        BootstrapRequest r{u, hash_secret("s"), hash_secret("t"), sid, key, "", "", 20, 1};
        auto b = storage->bootstrap(r);
        hub->adopt(b.session, b.replaced);
        table = hub->create_table()->id;
        hub->add_member(table, sid);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World w;
    if (size < 2) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);
    w.clock.advance(data[1] * 4);
    const Endpoint from = Endpoint::v4(0x7f000001 + (data[1] & 3), 40000);
    if (data[0] & 1) {
        w.hub->on_datagram(net::Aes256gcm::encrypt(body, w.key, net::Aes256gcm::NewIv(), w.sid), from);
    } else {
        w.hub->on_datagram(body, from);
    }
    if (data[0] & 2) w.hub->broadcast(w.table, {{"part", "tick"}});
    if (data[0] & 4) w.hub->push(w.sid, {{"part", "note"}, {"n", size}});
    if (data[0] & 8) w.hub->housekeeping();
    // Whatever came in, the caps hold.
    Session* s = w.hub->session(w.sid);
    if (!s || s->history.size() > w.config.limits.history_messages || s->replies.bytes() > w.config.limits.reply_bytes)
        __builtin_trap();
    return 0;
}
