// The league and profile requests of a connected member through the hub of a service whose clock
// moves with the input, so lists are rebuilt, days, weeks and months end and prizes come and go.
// Wins are written as the game's end writes them. Byte 0: what else happens (bit 0 housekeeping,
// bit 1 a win, bit 3 the win is another player's, bit 2 fetch the published lists, bit 4 minutes
// rather than seconds); byte 1: how far the clock moves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "net/aes256gcm.h"
#include "service/accounts/profile.h"
#include "service/leagues/leagues.h"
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
    ManualClock clock{1'766'462'400'000};
    Config config;
    std::unique_ptr<Storage> storage;
    LimitLog limits{nullptr};
    NullSink sink;
    std::unique_ptr<Hub> hub;
    std::unique_ptr<Leagues> leagues;
    std::unique_ptr<Profiles> profiles;
    HttpsRoutes routes;
    std::string sid = "AAAAAAAAAAAAAAAAAAAAAAAA";
    net::Bytes key = net::Bytes(32, 7);
    UserId user = 0, other = 0;
    std::int64_t paid = 0;  // chips the prizes may have added
    const Endpoint from = Endpoint::v4(0x7f000001, 40000);

    World() {
        config.data_dir = dir.path();
        config.limits.session_ttl_ms = std::int64_t{1} << 60;
        config.limits.datagrams_per_second = 1u << 30;
        config.leagues.prizes_day = "100,50";
        config.leagues.prizes_week = "1000";
        config.leagues.prizes_month = "10000";
        storage = Storage::open(dir.path());
        hub = std::make_unique<Hub>(config, clock, *storage, limits, [](std::string_view) {}, sink);
        add_core_handlers(*hub);
        leagues = std::make_unique<Leagues>(*storage, config.leagues, clock, [](std::string_view) {});
        leagues->install(*hub);
        profiles = std::make_unique<Profiles>(Profiles::Context{
            *storage, config.accounts, [](std::string_view) {}, [this](UserId u) { return leagues->profile_ranks(u); }});
        profiles->install(*hub);
        leagues->add_routes(routes);
        user = *storage->create_member({"fuzz@example.com", "fuzz", "h", false}, NewUser{.chips = 1000}, 1);
        other = storage->create_user({.name = "other", .chips = 1000}, 1);
        storage->add_device(user, hash_secret("s"), "", "", 1, 16);
        BootstrapRequest r{user, hash_secret("s"), hash_secret("t"), sid, key, "", "", 20, 1};
        auto b = storage->bootstrap(r);
        hub->adopt(b.session, b.replaced);
    }
    void send(const std::string& body) {
        hub->on_datagram(net::Aes256gcm::encrypt(body, key, net::Aes256gcm::NewIv(), sid), from);
    }
    void win(UserId who, std::int64_t score) {
        const GameStart g = storage->start_game({"t", 1, {who}, {}, 0, 0, clock.now_ms()});
        storage->finish_game(g.game_id, {{who, score, 0, 1, true, 0, 0}}, "{}", clock.now_ms());
    }
};

}  // namespace

// The database syncs every commit to disk; in memory-backed storage, where there is one, the fuzzer
// spends its time on the requests rather than on the disk. Each input runs a slice of a service:
// entropic scheduling's bookkeeping per feature would cost more than the input, so it is off.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 0);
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
    const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    w.clock.advance(static_cast<std::int64_t>(data[1]) * (data[0] & 16 ? 60'000 : 1000));
    if (data[0] & 2) w.win(data[0] & 8 ? w.other : w.user, data[1] % 50);
    const std::int64_t before = w.storage->find_user(w.user)->chips;
    w.send(body);
    if (data[0] & 1) w.hub->housekeeping();
    if (data[0] & 4) {
        for (const auto& [name, handler] : w.routes.numbered) {
            const RecordReply r = handler(static_cast<std::int64_t>(data[1]) - 8);
            if (r.json.empty()) __builtin_trap();
        }
    }
    // A prize is the only way the chips grow here, and renames only take what they cost.
    const auto u = w.storage->find_user(w.user);
    if (!u || u->chips < 0 || u->chips > before + 10'000) __builtin_trap();
    return 0;
}
