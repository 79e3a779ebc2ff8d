// The table room's five-client scenario in real time over real loopback: the service in this
// process on the system clock with its own I/O thread, advertising a relay process
// (scripts/lossy-relay) as its UDP address, so every datagram of the five clients goes through it.
//
//   kestrelo_room_soak --udp-port U --relay-port R [--rounds N] [--theme]   (scripts/soak --room runs it)
//
// With --theme it plays the themes' three-client scenario instead.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <thread>

#include "core/preference_keys.h"
#include "engine/log.h"
#include "net/aes256gcm.h"
#include "room_scenario.h"
#include "tables_scenario.h"
#include "theme_scenario.h"

using namespace e2e;
using namespace e2e::room;
using kestrelo::input_enum;

namespace {

int g_udp_port = 0, g_relay_port = 0, g_rounds = 1;
bool g_theme = false;

class RealTimeNetwork {
public:
    RealTimeNetwork() {
        service::Config c;
        c.data_dir = dir_.path().toStdString();
        c.udp_port = g_udp_port;
        c.advertise = "127.0.0.1:" + std::to_string(g_relay_port);
        c.log = [](std::string_view) {};
        // What a service on a lossy link runs with: requests and messages twice (KESTRELO_SOAK_COPIES
        // sets how many).
        const char* copies = std::getenv("KESTRELO_SOAK_COPIES");
        const int n = copies && *copies ? std::max(1, std::atoi(copies)) : 2;
        c.game.udp_client_send_rate = n;
        c.game.send_copies = n;
        c.game.tables_page_rows = 2;  // the lobby's scenario pages through a short list
        svc_ = std::make_unique<service::Service>(c);
        started_ = svc_->start();
        engine::log_capture([this](const std::string& line) {
            if (line.rfind("request abandoned", 0) == 0) abandoned.push_back(line);
        });
        last_ = std::chrono::steady_clock::now();
    }
    ~RealTimeNetwork() {
        engine::log_capture({});
        people_.clear();
        svc_->stop();
    }

    Person& add(const std::string& name) {
        auto p = std::make_unique<Person>();
        p->name = name;
        p->user = svc_->provision_user({.name = name, .email = name + "@example.com", .level = 5, .chips = 10'000});
        const std::string key2 = net::Aes256gcm::NewKey(210);
        svc_->provision_device(p->user, key2);
        Person* raw = p.get();
        p->client = std::make_unique<Client>(started_, [raw] {
            auto made = std::make_unique<CountingSocket>();
            raw->sock = made.get();
            return made;
        });
        Client& c = *p->client;
        c.prefs.set_string(kestrelo::pref::u_id, QString::number(p->user));
        c.prefs.set_int(kestrelo::pref::guest, 0);
        c.secrets->set(kestrelo::pref::key2, QString::fromStdString(key2));
        c.install_game();
        c.core().start();
        people_.push_back(std::move(p));
        Person& added = *people_.back();
        EXPECT_TRUE(until([&] { return added.core().input == input_enum::data && added.core().connected; }, 30 * 60))
            << name;
        return added;
    }

    // One frame of every client at 30 frames a second of real time.
    void step() {
        for (auto& p : people_) {
            p->client->http.wait_io(0);
            p->client->http.poll();
        }
        const auto now = std::chrono::steady_clock::now();
        const double dt = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        for (auto& p : people_) p->client->loop.tick(dt);
        std::this_thread::sleep_until(now + std::chrono::milliseconds(33));
    }
    template <class Pred>
    bool until(Pred done, int max_frames = 30 * 90) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    void settle(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 30); ++i) step();
    }

    Room room(const std::string& table_id) { return room_at(*svc_, table_id); }
    std::vector<std::string> seated(const std::string& table_id) { return seated_at(*svc_, table_id); }
    service::Storage& storage() { return svc_->storage(); }
    service::HubStats stats() { return svc_->stats(); }
    service::Service& svc() { return *svc_; }

    std::vector<std::string> abandoned;

private:
    QTemporaryDir dir_;
    std::unique_ptr<service::Service> svc_;
    service::Started started_;
    std::vector<std::unique_ptr<Person>> people_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

namespace {
void soak(const char* what, void (*play)(RealTimeNetwork&)) {
    ASSERT_GT(g_relay_port, 0) << "--relay-port is required";
    for (int round = 1; round <= g_rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto start = std::chrono::steady_clock::now();
        RealTimeNetwork net;
        play(net);
        const service::HubStats st = net.stats();
        const auto n = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
        std::printf("%s soak round %d: %.1f s, service received %llu, processed %llu, resent replies %llu, "
                    "lost answered %llu, lost beyond history %llu, dropped as replays %llu, sent %llu; abandoned %zu\n",
                    what, round, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                    n(st.received), n(st.processed), n(st.resent_replies), n(st.lost_answered), n(st.lost_resync),
                    n(st.dropped_replay), n(st.sent), net.abandoned.size());
        // What was given up, by kind (a lost table message names its table).
        std::map<std::string, int> kinds;
        for (const std::string& line : net.abandoned) ++kinds[line.substr(0, line.find(" cc "))];
        for (const auto& [kind, count] : kinds) std::printf("  %dx %s\n", count, kind.c_str());
        for (const std::string& line : net.abandoned) std::printf("    %s\n", line.c_str());
        std::fflush(stdout);
        if (::testing::Test::HasFailure()) break;
    }
}
}  // namespace

// scripts/soak --room runs this one (with --theme, the themes' scenario).
TEST(RoomSoak, FiveClientsThroughTheRelayInRealTime) {
    soak("room", [](RealTimeNetwork& n) {
        if (g_theme)
            e2e::theme::scenario(n);
        else
            scenario(n);
    });
}

// scripts/soak --room runs this one too (not with --theme): six clients chat, delete, ban, answer
// join requests and reconnect.
TEST(RoomSoak, SixClientsChatThroughTheRelayInRealTime) {
    if (g_theme) GTEST_SKIP() << "--theme plays the themes' scenario alone";
    soak("chat", [](RealTimeNetwork& n) { chat_scenario(n); });
}

// scripts/soak --tables runs this one.
TEST(TablesSoak, CreatePageAskJoinAndChangeRulesThroughTheRelayInRealTime) {
    soak("tables", [](RealTimeNetwork& n) { lobby_scenario(n); });
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--theme") g_theme = true;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--udp-port") g_udp_port = std::atoi(argv[i + 1]);
        if (a == "--relay-port") g_relay_port = std::atoi(argv[i + 1]);
        if (a == "--rounds") g_rounds = std::atoi(argv[i + 1]);
    }
    return RUN_ALL_TESTS();
}
