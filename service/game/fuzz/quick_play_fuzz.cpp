// Requests of quick play and of the game, sealed with a seated player's key, through the hub of a
// service whose quick play seats him at once with three bots. "$T" in the input stands for the
// table's id, so the fuzzer reaches the game's checks and not only the table lookup. The clock
// moves with the input, so bots move, turns time out, games end and tables close and open again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/aes256gcm.h"
#include "service/game/quick_play.h"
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
    std::unique_ptr<QuickPlay> quick;
    std::string sid = "AAAAAAAAAAAAAAAAAAAAAAAA";
    net::Bytes key = net::Bytes(32, 7);
    UserId user = 0;
    std::int64_t cc = 0;
    const Endpoint from = Endpoint::v4(0x7f000001, 40000);

    World() {
        config.data_dir = dir.path();
        config.limits.session_ttl_ms = std::int64_t{1} << 60;  // the clock runs far in a long run
        config.limits.datagrams_per_second = 1u << 30;
        config.game.qplay_bot_wait_ms = 0;
        config.game.qplay_bot_step_ms = 0;
        storage = Storage::open(dir.path());
        hub = std::make_unique<Hub>(config, clock, *storage, limits, [](std::string_view) {}, sink);
        add_core_handlers(*hub);
        quick = std::make_unique<QuickPlay>(*hub, *storage, config.game, [](std::string_view) {});
        quick->install();
        // What the rooms hand to the runner for quick-play tables.
        hub->handle("left_t", [this](RequestContext& ctx) { quick->runner().leave(ctx); });
        hub->handle("req_end_g", [this](RequestContext& ctx) { quick->runner().end_request(ctx); });
        user = storage->create_user({.name = "fuzz", .chips = std::int64_t{1} << 50}, 1);
        storage->add_device(user, hash_secret("s"), "", "", 1, 16);
        BootstrapRequest r{user, hash_secret("s"), hash_secret("t"), sid, key, "", "", 20, 1};
        auto b = storage->bootstrap(r);
        hub->adopt(b.session, b.replaced);
        seat();
    }

    void send(const std::string& body) {
        hub->on_datagram(net::Aes256gcm::encrypt(body, key, net::Aes256gcm::NewIv(), sid), from);
    }
    // Back at a table whenever the last one has closed.
    void seat() {
        if (quick->table_of(user)) return;
        cc = cc % 99000 + 1;
        send("{\"cc\":" + std::to_string(cc) + ",\"game\":\"hokm\",\"part\":\"qplay\",\"t\":1}");
        hub->housekeeping();
    }
};

}  // namespace

// Each input runs a slice of a whole service, which touches many features: entropic scheduling's
// bookkeeping per feature then costs several times the input itself, so it is off by default.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static std::string flag = "-entropic=0";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, flag.data());
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World w;
    if (size < 2) return 0;
    std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    const GameTable* t = w.quick->table_of(w.user);
    const std::string table = t ? t->id() : std::string();
    for (std::size_t at = body.find("$T"); at != std::string::npos; at = body.find("$T", at + table.size()))
        body.replace(at, 2, table);
    w.clock.advance(static_cast<std::int64_t>(data[1]) * (data[0] & 16 ? 1000 : 20));
    w.send(body);
    if (data[0] & 1) w.hub->housekeeping();
    if (data[0] & 2) w.seat();
    // Whatever came in, the caps hold (and, now and then, chips stay whole).
    Session* s = w.hub->session(w.sid);
    if (!s || s->replies.bytes() > w.config.limits.reply_bytes || w.hub->table_count() > w.config.limits.max_tables)
        __builtin_trap();
    if (data[0] & 32) {
        const auto u = w.storage->find_user(w.user);
        if (!u || u->chips < 0) __builtin_trap();
    }
    return 0;
}
