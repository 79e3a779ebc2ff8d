/*
 * Runs the client core and the service in one process and lets the test move each datagram between
 * them by hand. The client first signs in straight to the service, then is pointed at the relay,
 * and from there `frame_step` carries traffic up, lets the service work, carries traffic down and
 * moves both clocks. `frames_until` repeats that step until a condition holds. After each game
 * `service_game` reads the service's own record, which is compared with what was copied from the
 * client's table while it was up.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <cstdlib>
#include <deque>
#include <map>

#include "core/preference_keys.h"
#include "e2e_fixture.h"
#include "engine/log.h"
#include "lossy_relay.h"
#include "net/aes256gcm.h"
#include "net/json_helper.h"
#include "service/game/quick_play.h"
#include "table/autoplay.h"
#include "table/game_flow.h"
#include "table/hokm_main.h"

using namespace e2e;
using kestrelo::input_enum;

namespace {

// The defaults double as the answer for a table the service does not know: no trick winners, not
// won, zero hands.
struct ServiceGame {
    std::vector<QString> trick_winners;  // user ids
    bool won = false;                    // the person's side
    int time_outs = 0;                   // moves the service made for the person
    int hands_own = 0, hands_other = 0;
};

// What the service decided of the game at `table_id`, as the person at `me` saw it.
ServiceGame service_game(service::Service& svc, const std::string& table_id, service::UserId me) {
    // Everything is copied out by value inside the callback, so the result holds no pointer to the
    // service's table.
    ServiceGame g;
    svc.with_quick_play([&](service::QuickPlay& q) {
        const service::GameTable* t = q.runner().table(table_id);
        // The empty trick list left by this exit is what the caller's ASSERT_FALSE catches.
        if (!t) return 0;
        // The service records positions at the table; they become user ids as text so that the
        // list compares directly with the client's `trick_winners()`.
        for (int p : t->trick_winners) g.trick_winners.push_back(QString::number(t->at(p).user));
        g.time_outs = t->person_time_outs;
        // A result that does not parse becomes an empty object, whose "winner" then reads as -1
        // and matches neither side.
        const auto result = net::parse_object(t->result).value_or(net::Json::object());
        const int team = hokm::team_of(t->position_of(me));
        g.won = result.value("winner", -1) == team;
        // `hands` is indexed by team: for team 1 the own count is hands[1] and the other is
        // hands[0]. Without exactly two entries both counts stay 0.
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
        c.game.bot_strength = hokm::Strength::strong;  // the searching bots, whose play the client must mirror too
        // Port 0 lets the system pick a free one, so the real number has to be read from
        // `s.started`.
        c.udp_port = 0;
    });
    const auto service_port = static_cast<std::uint16_t>(s.started.udp_port);
    // KESTRELO_E2E_DROP and KESTRELO_E2E_SEED vary the link, KESTRELO_E2E_LOG_LINES the log shown on
    // a failure, when a fault is looked into.
    const auto env_number = [](const char* name, double fallback) {
        const char* v = std::getenv(name);
        // Unset or empty gives the fallback, but text that is not a number gives 0, as atof does.
        return v && *v ? std::atof(v) : fallback;
    };
    // The relay draws for the drop first, then the reorder, then the duplicate. With the defaults,
    // of 1000 datagrams about 200 are dropped, 80 of the other 800 are held back, and 72 of the
    // remaining 720 go out twice.
    LossyRelay::Faults faults;
    faults.drop = env_number("KESTRELO_E2E_DROP", faults.drop);
    const auto log_lines = static_cast<std::size_t>(env_number("KESTRELO_E2E_LOG_LINES", 40));
    // The seed passes through a double, so whole numbers above 2^53 may be rounded to a neighbour.
    LossyRelay relay(net::Endpoint{"127.0.0.1", service_port}, faults,
                     static_cast<std::uint64_t>(env_number("KESTRELO_E2E_SEED", 20261223)));

    // Not owned: the client holds the socket, and this pointer is set when the client calls the
    // factory.
    CountingSocket* sock = nullptr;
    // With a factory of the test's own, `c.counted` stays null, so `await_arrivals` returns at
    // once during `run_until`. The waits in `frame_step` take over that job later.
    Client c(s.started, [&] {
        auto made = std::make_unique<CountingSocket>();
        sock = made.get();
        return made;
    });
    kestrelo::Lobby* lobby = c.install_game();
    std::vector<std::string> abandoned;
    std::string abandoned_context;
    std::deque<std::string> recent;  // the client's last log lines, shown when a game does not end
    engine::log_capture([&](const std::string& line) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (line.rfind("request abandoned", 0) == 0) {
            // What led to it: the lines before the first one.
            if (abandoned.empty())
                for (const auto& l : recent) abandoned_context += l + "\n";
            abandoned.push_back(line + " (at table " + c.core().table_id.toStdString() + ")");
        }
        if (std::getenv("KESTRELO_E2E_DEBUG")) std::fprintf(stderr, "%s\n", line.c_str());
        recent.push_back(line.substr(0, 300));
        // Trimming after the push keeps at most `log_lines` entries; with 0 the line just added
        // goes out again.
        if (recent.size() > log_lines) recent.pop_front();
    });
    // The same id and key go to the service and into the client's stores before `start()`, so both
    // ends agree on the device from the first request.
    const service::UserId me = s.svc->provision_user({.name = "Player", .chips = 100'000});
    const std::string key2 = net::Aes256gcm::NewKey(210);
    s.svc->provision_device(me, key2);
    c.prefs.set_string(kestrelo::pref::u_id, QString::number(me));
    c.secrets->set(kestrelo::pref::key2, QString::fromStdString(key2));
    c.core().start();
    ASSERT_NE(sock, nullptr);
    // This stage talks to the service directly. Datagrams counted here stay in the socket's
    // totals, which is why `frame_step` still adds the direct traffic later.
    ASSERT_TRUE(run_until(c, s, [&] { return c.core().input == input_enum::time; }));
    c.core().Set_Server_UDP_Address(relay.port(), "127.0.0.1");

    // One for each hop, since each keeps its own tally of datagrams given up as lost on loopback.
    Arrivals at_service, at_client;
    constexpr double kFrame = 1.0 / 30;
    double client_ms = 0;
    std::int64_t service_ms = 0;
    // The session sees the lobby only through these two calls: whether the quick-play panel is
    // shown, and a press of its button. The 7 is its seed.
    kestrelo::autoplay_session player(
        c.core(), [&] { return lobby->pnl_qplay.shown(); }, [&] { lobby->pnl_qplay.btn_qplay_OnClick(); }, 7);
    std::optional<kestrelo::autoplay_result> finished;
    int no_time_turns = 0;
    int person_time_outs = 0;  // the service moved for the person: his clock and the service's disagreed
    bool was_own_turn = false;
    // Streamed into assertions, so it is built only when one fails.
    const auto last_lines = [&] {
        kestrelo::mysocket& k = c.core();
        std::string out = "client: table " + std::to_string(player.table() != nullptr) + " searching " +
                          std::to_string(lobby->pnl_qplay.shown()) + " connected " + std::to_string(k.connected) +
                          " input " + std::to_string(static_cast<int>(k.input)) + " message " +
                          std::to_string(k.message->shown()) + " playing " + std::to_string(k.is_playing) +
                          " queue " + std::to_string(k.list_game_play.size()) + " in use " +
                          std::to_string(k.game_play_in_use) + " time " + std::to_string(k.time);
        if (kestrelo::hokm__main* t = player.table())
            out += " turn " + std::to_string(t->userTurn) + " card " + std::to_string(t->card_counter) + " hokm " +
                   std::to_string(t->hokm) + " cut " + std::to_string(t->cope_zadam) + " timer " +
                   std::to_string(t->flow().hud().timer()->current_value) + " running " +
                   std::to_string(t->flow().hud().timer()->work) + " expected " +
                   std::to_string(k.order->counter_dic[k.table_id.toStdString()]) + " service sent " +
                   std::to_string(s.svc->with_hub([&](service::Hub& h) {
                       return h.table_last_counter(k.table_id.toStdString());
                   })) + " own turns without time " + std::to_string(no_time_turns);
        if (kestrelo::hokm__main* t = player.table()) {
            out += "\ntable: hakem " + std::to_string(t->hakem()) + " hamal " + std::to_string(t->hamal) +
                   " cardTurn " + std::to_string(t->cardTurn) + " cardParent " + std::to_string(t->cardParent) +
                   " next " + std::to_string(static_cast<int>(k.next_animation)) + " me_state " +
                   std::to_string(static_cast<int>(k.me_state)) + " hand " + std::to_string(t->hand().cards().size()) +
                   " queued";
            for (std::size_t i = 0; i < std::min<std::size_t>(k.list_game_play.size(), 6); ++i)
                out += " " + k.list_game_play[i].part.value_or("?");
            // Printed as state, "x", count: " 0x50 3x2" means fifty cards in state 0 and two in
            // state 3, not hexadecimal.
            std::map<int, int> states;
            for (const kestrelo::drag* d : t->card) ++states[static_cast<int>(d->animation_State)];
            out += "; card motion states";
            for (const auto& [state, n] : states) out += " " + std::to_string(state) + "x" + std::to_string(n);
        }
        s.svc->with_quick_play([&](service::QuickPlay& q) {
            if (const service::GameTable* t = q.table_of(me))
                out += "\nservice: phase " + std::to_string(static_cast<int>(t->engine().phase())) + " mover " +
                       std::to_string(t->engine().whose_move()) + " me " + std::to_string(t->position_of(me)) +
                       " ended " + std::to_string(t->ended_ms);
            return 0;
        });
        out += "\n";
        for (const auto& l : recent) out += l + "\n";
        return out;
    };
    // The order matters: each hop waits for the running total that the hop before it has sent, so
    // a datagram crosses the whole path before either clock moves.
    auto frame_step = [&] {
        relay.pump_up(sock->sent_to(relay.port()));
        // The target is all that was ever sent to the service: 3 sent directly and 10 passed on by
        // the relay make 13. Dropped datagrams are absent from `up_out`, so they are not waited
        // for.
        at_service.wait([&] { return static_cast<std::size_t>(s.svc->stats().received); },
                        sock->sent_to(service_port) + relay.up_out,
                        [&](std::chrono::milliseconds w) { s.svc->poll_for(w); });
        // When the total is already met the wait returns without calling `poll_for`; this call
        // gives the service its turn in every frame.
        s.svc->poll();
        // The service's `sent` also covers datagrams that went straight to the client before the
        // switch, so those are counted beside the relay's own arrivals.
        relay.pump_down(static_cast<std::size_t>(s.svc->stats().sent), [&] { return sock->received_from(service_port); },
                        [&] { sock->collect(std::chrono::milliseconds(0)); });
        at_client.wait([&] { return sock->received_from(relay.port()); }, relay.down_out,
                       [&](std::chrono::milliseconds w) { sock->collect(w); });
        // One virtual clock: the service's milliseconds follow the client's frames without drifting.
        c.loop.tick(kFrame);
        client_ms += kFrame * 1000;
        // A frame is 33.33 ms: the first two steps are 33 each, and the carried fraction later
        // makes one of 34. Cutting each frame to 33 alone would lose 10 ms every virtual second.
        const auto step_ms = static_cast<std::int64_t>(client_ms) - service_ms;
        service_ms += step_ms;
        s.clock->advance(step_ms);
        s.svc->tick();
        if (auto r = player.frame(kFrame)) finished = r;
        if (kestrelo::hokm__main* t = player.table()) {
            const bool own_turn = t->userTurn == 0 && t->me_playing() && !c.core().game_play_in_use && t->hokm >= 0 &&
                                  c.core().is_playing;
            // Counted only on the frame where the turn becomes his, so one long turn without time
            // adds one.
            if (own_turn && !was_own_turn && !c.core().time) {
                ++no_time_turns;
                if (std::getenv("KESTRELO_E2E_DEBUG"))
                    engine::log_line("DEBUG no time: cv " + std::to_string(t->flow().hud().timer()->current_value) +
                                     " work " + std::to_string(t->flow().hud().timer()->work) + " skew " +
                                     std::to_string(c.core().time_get() - s.clock->now_ms()) + " card " +
                                     std::to_string(t->card_counter) + " queue " +
                                     std::to_string(c.core().list_game_play.size()));
            }
            was_own_turn = own_turn;
        }
    };
    auto frames_until = [&](auto done, int max) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            frame_step();
        }
        // Checked once more, so a condition met by the last allowed frame still counts.
        return done();
    };
    ASSERT_TRUE(frames_until([&] { return c.core().input == input_enum::data; }, 30 * 120));

    constexpr int kGames = 20;
    for (int game = 0; game < kGames; ++game) {
        SCOPED_TRACE("game " + std::to_string(game + 1));
        // Otherwise the previous game's result would end the next wait at once.
        finished.reset();
        if (std::getenv("KESTRELO_E2E_DEBUG"))
            engine::log_line("DEBUG game " + std::to_string(game + 1) + " skew " +
                             std::to_string(c.core().time_get() - s.clock->now_ms()));
        std::vector<QString> client_winners;
        std::string table_id;
        ASSERT_TRUE(frames_until(
            [&] {
                // Copied on every check while the table exists, so the last state seen outlives
                // the table.
                if (kestrelo::hokm__main* t = player.table()) {
                    client_winners = t->flow().trick_winners();
                    table_id = c.core().table_id.toStdString();
                }
                return finished.has_value();
            },
            30 * 600))
            << "relay dropped " << relay.dropped << "; abandoned " << abandoned.size() << "; last lines:\n"
            << last_lines();
        const ServiceGame g = service_game(*s.svc, table_id, me);
        // Two empty lists would compare equal and prove nothing.
        ASSERT_FALSE(g.trick_winners.empty());
        EXPECT_EQ(client_winners, g.trick_winners) << last_lines();
        EXPECT_EQ(finished->won, g.won);
        EXPECT_EQ(finished->hands_own, g.hands_own);
        EXPECT_EQ(finished->hands_other, g.hands_other);
        person_time_outs += g.time_outs;
        // Once the end panel is confirmed the client's chips and score are the service's.
        ASSERT_TRUE(frames_until([&] { return c.core().game_current_class == nullptr; }, 30 * 30));
        const auto u = s.svc->storage().find_user(me);
        EXPECT_EQ(c.core().coin, u->chips);
        EXPECT_EQ(c.core().hokm_score, u->score);
        EXPECT_EQ(c.core().hokm_level_int, u->level);
    }
    engine::log_capture({});
    std::printf("person time-outs %d, own turns without time %d\n", person_time_outs, no_time_turns);
    // About 260 turns of his: only a turn whose last message and its copies were all lost, and
    // whose asking again came too late, may still be played for him.
    EXPECT_LT(person_time_outs, 10);
    // `front()` is evaluated only when the expectation fails, and then the list has an entry.
    EXPECT_TRUE(abandoned.empty()) << abandoned.front() << "\nafter:\n" << abandoned_context;
    // The drop rate can be set to 0 from the environment, and then no losses are expected.
    if (faults.drop > 0) {
        EXPECT_GT(relay.dropped, 100u);
    }
    EXPECT_GT(relay.duplicated, 10u);
    EXPECT_GT(relay.reordered, 10u);
}
