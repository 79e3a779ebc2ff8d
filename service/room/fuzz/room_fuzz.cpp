// Requests of the table rooms (the menu's, the ready list's, the chat's and its moderation, join
// requests and bans) and the lobby from five members' sessions, sealed with their keys, through the
// hub of a service with quick play, the rooms, the lobby and the themes installed. The first byte
// picks the sender and what runs after (housekeeping, a new table when none is left); "$T" in the
// input stands for the sender's table, "$U" for another member's id, so the fuzzer reaches the rooms'
// checks and not only the table lookup. The clock moves with the input, so games started by the
// fuzzer run, time out and end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/aes256gcm.h"
#include "service/game/quick_play.h"
#include "service/lobby/lobby_tables.h"
#include "service/room/room.h"
#include "service/storage/secret_hash.h"
#include "service/tests/temp_dir.h"
#include "service/themes/theme_text.h"
#include "service/themes/themes.h"
#include "service/wire/hub.h"

namespace {

using namespace service;

class NullSink final : public DatagramSink {
public:
    void send(const Endpoint&, std::string_view) override {}
};

constexpr int kPeople = 5;

struct World {
    testing::TempDir dir;
    ManualClock clock;
    Config config;
    std::unique_ptr<Storage> storage;
    LimitLog limits{nullptr};
    NullSink sink;
    std::unique_ptr<Hub> hub;
    std::unique_ptr<QuickPlay> quick;
    std::unique_ptr<Rooms> rooms;
    std::unique_ptr<LobbyTables> lobby;
    std::unique_ptr<Themes> themes;
    std::vector<std::string> sids;
    std::vector<UserId> users;
    net::Bytes key = net::Bytes(32, 7);
    std::int64_t cc = 0;

    World() {
        config.data_dir = dir.path();
        config.limits.session_ttl_ms = std::int64_t{1} << 60;  // the clock runs far in a long run
        config.limits.datagrams_per_second = 1u << 30;
        storage = Storage::open(dir.path());
        hub = std::make_unique<Hub>(config, clock, *storage, limits, [](std::string_view) {}, sink);
        add_core_handlers(*hub);
        quick = std::make_unique<QuickPlay>(*hub, *storage, config.game, [](std::string_view) {});
        quick->install();
        rooms = std::make_unique<Rooms>(*hub, *storage, config.game, [](std::string_view) {}, quick->runner());
        rooms->install();
        lobby = std::make_unique<LobbyTables>(*hub, *storage, *rooms, config.game, [](std::string_view) {});
        lobby->install();
        themes = std::make_unique<Themes>(*hub, *storage, *rooms, [](std::string_view) {});
        themes->install();
        for (int i = 0; i < kPeople; ++i) {
            const std::string name = "p" + std::to_string(i);
            const UserId u = storage->create_user(
                {.name = name, .email = name + "@example.com", .level = 2 + 2 * i, .chips = 200 + 700 * i}, 1);
            storage->add_device(u, hash_secret("s"), "d" + name, "", 1, 16);
            std::string sid(24, static_cast<char>('A' + i));
            BootstrapRequest r{u, hash_secret("s"), hash_secret("t"), sid, key, "d" + name, "", 20, 1};
            auto b = storage->bootstrap(r);
            hub->adopt(b.session, b.replaced);
            users.push_back(u);
            sids.push_back(sid);
        }
        seat();
    }

    void send(int who, const std::string& body) {
        const Endpoint from = Endpoint::v4(0x7f000001, static_cast<std::uint16_t>(40000 + who));
        hub->on_datagram(net::Aes256gcm::encrypt(body, key, net::Aes256gcm::NewIv(), sids[static_cast<std::size_t>(who)]),
                         from);
    }
    std::string next_cc() {
        cc = cc % 99000 + 1;
        return std::to_string(cc);
    }
    // A table whenever none is left: the first one free creates it, the others join.
    void seat() {
        if (rooms->table_count() > 0) return;
        int host = -1;
        for (int i = 0; i < kPeople && host < 0; ++i)
            if (!rooms->table_of(users[static_cast<std::size_t>(i)])) host = i;
        if (host < 0) return;
        send(host, "{\"cc\":" + next_cc() +
                       ",\"level\":0,\"dast_count\":1,\"time\":10,\"title\":\"t\",\"desc\":\"\",\"min_l\":1,"
                       "\"join_s\":0,\"sna\":0,\"koot_d6\":0,\"_6655\":0,\"game\":\"hokm\",\"r\":1,"
                       "\"part\":\"table_get\",\"t\":1}");
        RoomTable* t = rooms->table_of(users[static_cast<std::size_t>(host)]);
        if (!t) return;
        const std::string id = t->id();
        for (int i = 0; i < kPeople; ++i)
            if (i != host)
                send(i, "{\"cc\":" + next_cc() + ",\"table_id\":\"" + id + "\",\"part\":\"table_join\",\"t\":1}");
    }
    // Whatever came in, every table's state holds together.
    void check() {
        std::set<UserId> seen;
        for (UserId u : users) {
            RoomTable* t = rooms->table_of(u);
            if (!t) continue;
            if (!t->is_member(u)) __builtin_trap();
            if (t->host != 0 && !t->is_member(t->host)) __builtin_trap();
            for (UserId r : t->ready)
                if (!t->is_member(r)) __builtin_trap();
            if (std::set<UserId>(t->ready.begin(), t->ready.end()).size() != t->ready.size()) __builtin_trap();
            if (t->members.empty() || t->host == 0) __builtin_trap();
            for (const auto& m : t->members)
                if (t->is_banned(m.user)) __builtin_trap();
            if (t->events().size() > RoomTable::kMaxEvents) __builtin_trap();
            if (!well_formed_theme(t->theme)) __builtin_trap();
        }
        for (UserId u : users) {
            const auto user = storage->find_user(u);
            if (!user || user->chips < 0) __builtin_trap();
            if (!user->theme.empty() && !well_formed_theme(user->theme)) __builtin_trap();
        }
        if (hub->table_count() > config.limits.max_tables) __builtin_trap();
        // Rules only ever as a table can have them: every edit that got through was in range.
        for (const auto& [id, t] : rooms->tables()) {
            if (!hokm::in_range(t->rules, static_cast<int>(config.game.stake_table.size()))) __builtin_trap();
            if (t->rules.title.size() > LobbyTables::kMaxTitleBytes || t->rules.desc.size() > LobbyTables::kMaxDescBytes)
                __builtin_trap();
        }
    }
};

}  // namespace

// Each input runs a slice of a whole service: entropic scheduling's bookkeeping per feature would
// cost several times the input itself, so it is off by default.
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
    const int who = data[0] % kPeople;
    std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    const RoomTable* t = w.rooms->table_of(w.users[static_cast<std::size_t>(who)]);
    const std::string table = t ? t->id() : std::string();
    const std::string other = std::to_string(w.users[static_cast<std::size_t>((who + 1 + (data[1] & 3)) % kPeople)]);
    for (std::size_t at = body.find("$T"); at != std::string::npos; at = body.find("$T", at + table.size()))
        body.replace(at, 2, table);
    for (std::size_t at = body.find("$U"); at != std::string::npos; at = body.find("$U", at + other.size()))
        body.replace(at, 2, other);
    w.clock.advance(static_cast<std::int64_t>(data[1]) * (data[0] & 64 ? 1000 : 20));
    w.send(who, body);
    // Someone asks the sender's table to let him in, so the host's answers have requests to answer.
    if (data[0] & 32)
        if (RoomTable* at = w.rooms->table_of(w.users[static_cast<std::size_t>(who)]))
            if (const auto asker = w.storage->find_user(w.users[static_cast<std::size_t>((who + 1 + (data[1] & 3)) % kPeople)]))
                w.rooms->ask_host(*at, *asker, w.clock.now_ms());
    if (data[0] & 8) w.hub->housekeeping();
    if (data[0] & 16) w.seat();
    w.check();
    return 0;
}
