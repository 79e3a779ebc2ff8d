#include <gtest/gtest.h>

#include <QStringList>
#include <map>

#include "core/preference_keys.h"
#include "e2e_fixture.h"
#include "lossy_relay.h"
#include "net/aes256gcm.h"
#include "net/json_helper.h"
#include "service/quick_play.h"
#include "table/autoplay.h"
#include "table/game_flow.h"
#include "table/hokm_main.h"

using namespace e2e;
using kestrelo::input_enum;

namespace {

struct ServiceGame {
    std::vector<QString> trick_winners;  // user ids
    bool won = false;                    // the person's side
    int hands_own = 0, hands_other = 0;
};

// What the service decided of the game at `table_id`, as the person at `me` saw it.
ServiceGame service_game(service::Service& svc, const std::string& table_id, service::UserId me) {
    ServiceGame g;
    svc.with_quick_play([&](service::QuickPlay& q) {
        const service::GameTable* t = q.runner().table(table_id);
        if (!t) return 0;
        for (int p : t->trick_winners) g.trick_winners.push_back(QString::number(t->at(p).user));
        const auto result = net::parse_object(t->result).value_or(net::Json::object());
        const int team = hokm::team_of(t->position_of(me));
        g.won = result.value("winner", -1) == team;
        if (result.contains("hands") && result["hands"].size() == 2) {
            g.hands_own = result["hands"][static_cast<std::size_t>(team)];
            g.hands_other = result["hands"][static_cast<std::size_t>(1 - team)];
        }
        return 0;
    });
    return g;
}

}  // namespace

// A person and three bots play twenty one-hand games from quick play to the end panel, with a
// fifth of the datagrams lost, some doubled and some reordered both ways. The client's table
// mirrors every trick the service decides and ends each game with the service's standing.
TEST(GameEndToEnd, TwentyGamesOverALossyLinkAgreeTrickForTrick) {
    ServiceUnderTest s([](service::Config& c) {
        c.game.udp_client_send_rate = 2;
        c.game.send_copies = 2;
        c.game.qplay_hands = 1;
        c.game.qplay_bot_wait_ms = 0;
        c.game.qplay_bot_step_ms = 0;
        c.udp_port = 0;
    });
    const auto service_port = static_cast<std::uint16_t>(s.started.udp_port);
    LossyRelay relay(net::Endpoint{"127.0.0.1", service_port}, LossyRelay::Faults{}, 20261223);

    CountingSocket* sock = nullptr;
    Client c(s.started, [&] {
        auto made = std::make_unique<CountingSocket>();
        sock = made.get();
        return made;
    });
    kestrelo::Lobby* lobby = c.install_game();
    std::vector<std::string> abandoned;
    engine::log_capture([&](const std::string& line) {
        if (line.rfind("request abandoned", 0) == 0) abandoned.push_back(line);
    });
    const service::UserId me = s.svc->provision_user({.name = "Player", .chips = 100'000});
    const std::string key2 = net::Aes256gcm::NewKey(210);
    s.svc->provision_device(me, key2);
    c.prefs.set_string(kestrelo::pref::u_id, QString::number(me));
    c.secrets->set(kestrelo::pref::key2, QString::fromStdString(key2));
    c.core().start();
    ASSERT_NE(sock, nullptr);
    ASSERT_TRUE(run_until(c, s, [&] { return c.core().input == input_enum::time; }));
    c.core().Set_Server_UDP_Address(relay.port(), "127.0.0.1");

    Arrivals at_service, at_client;
    constexpr double kFrame = 1.0 / 30;
    kestrelo::table_autoplay player(7);
    std::optional<kestrelo::autoplay_result> finished;
    double idle = 0;
    auto frame_step = [&] {
        relay.pump_up(sock->sent_to(relay.port()));
        at_service.wait([&] { return static_cast<std::size_t>(s.svc->stats().received); },
                        sock->sent_to(service_port) + relay.up_out,
                        [&](std::chrono::milliseconds w) { s.svc->poll_for(w); });
        s.svc->poll();
        relay.pump_down(static_cast<std::size_t>(s.svc->stats().sent), [&] { return sock->received_from(service_port); },
                        [&] { sock->collect(std::chrono::milliseconds(0)); });
        at_client.wait([&] { return sock->received_from(relay.port()); }, relay.down_out,
                       [&](std::chrono::milliseconds w) { sock->collect(w); });
        c.loop.tick(kFrame);
        s.clock->advance(33);
        s.svc->tick();
        kestrelo::mysocket& core = c.core();
        if (auto* table = dynamic_cast<kestrelo::hokm__main*>(core.game_current_class)) {
            if (auto r = player.step(*table, kFrame)) finished = r;
            return;
        }
        const bool ready = core.connected && core.input == input_enum::data && !core.message->shown() &&
                           !lobby->pnl_qplay.shown();
        idle = ready ? idle + kFrame : 0;
        if (idle > 1) {
            idle = -3;
            lobby->pnl_qplay.btn_qplay_OnClick();
        }
    };
    auto frames_until = [&](auto done, int max) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            frame_step();
        }
        return done();
    };
    ASSERT_TRUE(frames_until([&] { return c.core().input == input_enum::data; }, 30 * 120));

    constexpr int kGames = 20;
    for (int game = 0; game < kGames; ++game) {
        SCOPED_TRACE("game " + std::to_string(game + 1));
        finished.reset();
        std::vector<QString> client_winners;
        std::string table_id;
        ASSERT_TRUE(frames_until(
            [&] {
                if (auto* t = dynamic_cast<kestrelo::hokm__main*>(c.core().game_current_class)) {
                    client_winners = t->flow().trick_winners();
                    table_id = c.core().table_id.toStdString();
                }
                return finished.has_value();
            },
            30 * 600))
            << "relay dropped " << relay.dropped << "; abandoned " << abandoned.size();
        const ServiceGame g = service_game(*s.svc, table_id, me);
        ASSERT_FALSE(g.trick_winners.empty());
        EXPECT_EQ(client_winners, g.trick_winners);
        EXPECT_EQ(finished->won, g.won);
        EXPECT_EQ(finished->hands_own, g.hands_own);
        EXPECT_EQ(finished->hands_other, g.hands_other);
        // Once the end panel is confirmed the client's chips and score are the service's.
        ASSERT_TRUE(frames_until([&] { return c.core().game_current_class == nullptr; }, 30 * 30));
        const auto u = s.svc->storage().find_user(me);
        EXPECT_EQ(c.core().coin, u->chips);
        EXPECT_EQ(c.core().hokm_score, u->score);
        EXPECT_EQ(c.core().hokm_level_int, u->level);
    }
    engine::log_capture({});
    EXPECT_TRUE(abandoned.empty()) << abandoned.front();
    EXPECT_GT(relay.dropped, 100u);
    EXPECT_GT(relay.duplicated, 10u);
    EXPECT_GT(relay.reordered, 10u);
}
