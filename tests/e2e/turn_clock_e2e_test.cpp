// The turn clock end to end: the real client's table with its real choreography against the real
// service, on one virtual clock. Every turn of the person starts on his clock with the time the
// service really gives him, and no turn opens at the service while the client still animates.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "core/preference_keys.h"
#include "e2e_fixture.h"
#include "hokm/choreography_times.h"
#include "net/aes256gcm.h"
#include "service/game/quick_play.h"
#include "table/autoplay.h"
#include "table/game_flow.h"
#include "table/hokm_main.h"
#include "table/hud_timer.h"

using namespace e2e;
using kestrelo::input_enum;

namespace {

// One start of the client's clock for a move the service waits for.
struct ClockStart {
    int game = 0;
    int hand = 0;
    std::string what;     // "cut", "trump", "lead" (the hand's first), "card"
    bool person = false;  // the person's own move
    double shown = 0;     // seconds on the client's clock as it starts
    double given = 0;     // seconds the service gives from that moment (its grace not counted)
    double late = 0;      // seconds the client was still animating after the service opened the move
    std::string ace;      // the ace deal's cards and exchange
};

}  // namespace

TEST(TurnClockEndToEnd, EveryTurnShowsWhatTheServiceGives) {
    ServiceUnderTest s([](service::Config& c) {
        c.game.qplay_hands = 2;  // a hand's end and the next cut too
        c.game.table_seed = [n = std::uint64_t{0}]() mutable { return 20261226 + n++; };
        c.game.qplay_bot_wait_ms = 0;
        c.game.qplay_bot_step_ms = 0;
    });
    Client c(s.started);
    kestrelo::Lobby* lobby = c.install_game();
    const service::UserId me = s.svc->provision_user({.name = "Player", .chips = 100'000});
    const std::string key2 = net::Aes256gcm::NewKey(210);
    s.svc->provision_device(me, key2);
    c.prefs.set_string(kestrelo::pref::u_id, QString::number(me));
    c.secrets->set(kestrelo::pref::key2, QString::fromStdString(key2));
    c.core().start();
    ASSERT_TRUE(run_until(c, s, [&] { return c.core().input == input_enum::data && c.core().connected; }));

    kestrelo::autoplay_session player(
        c.core(), [&] { return lobby->pnl_qplay.shown(); }, [&] { lobby->pnl_qplay.btn_qplay_OnClick(); }, 11);
    std::vector<ClockStart> starts;
    std::map<std::string, bool> seen;  // game, hand, move: recorded
    bool was_counting = false;
    int games = 0;
    const auto watch = [&] {
        if (player.frame(1.0 / 30)) ++games;
        kestrelo::hokm__main* t = player.table();
        const kestrelo::timer_Img* timer = t ? t->flow().hud().timer() : nullptr;
        const bool counting = timer && timer->work;
        if (counting && !was_counting) {
            s.svc->with_quick_play([&](service::QuickPlay& q) {
                const service::GameTable* g = q.table_of(me);
                if (!g || g->ended_ms != 0) return 0;
                const hokm::GameEngine& e = g->engine();
                const int mover = e.whose_move();
                if (mover < 0) return 0;
                ClockStart cs;
                cs.game = games + 1;
                cs.hand = static_cast<int>(g->trick_winners.size() / 13) + 1;
                cs.what = e.phase() == hokm::Phase::cut     ? "cut"
                          : e.phase() == hokm::Phase::trump ? "trump"
                          : e.card_counter() == 1           ? "lead"
                                                            : "card";
                const std::string key = std::to_string(cs.game) + "/" + std::to_string(cs.hand) + "/" + cs.what + "/" +
                                        std::to_string(e.card_counter());
                if (seen[key]) return 0;
                seen[key] = true;
                cs.person = !g->at(mover).bot;
                const std::int64_t now = s.clock->now_ms();
                const std::int64_t turn_ms = static_cast<std::int64_t>(hokm::turn_seconds(g->rules())) * 1000;
                cs.shown = timer->current_value;
                cs.given = static_cast<double>(g->opens_ms + turn_ms - now) / 1000;
                cs.late = static_cast<double>(now - g->opens_ms) / 1000;
                cs.ace = std::to_string(e.ace().cards.size()) + " cards" + (e.ace().exchange ? ", exchange" : "");
                starts.push_back(cs);
                return 0;
            });
        }
        was_counting = counting;
    };
    constexpr int kGames = 6;
    EXPECT_TRUE(run_until(
        c, s,
        [&] {
            watch();
            return games >= kGames;
        },
        30 * 60 * 90));

    int person_cut = 0, person_trump = 0, person_lead = 0, later_cuts = 0;
    for (const ClockStart& cs : starts) {
        SCOPED_TRACE("game " + std::to_string(cs.game) + " hand " + std::to_string(cs.hand) + " " + cs.what +
                     (cs.person ? " (person)" : " (bot)") + ", ace deal " + cs.ace);
        if (std::getenv("KESTRELO_E2E_DEBUG"))
            std::printf("game %d hand %d %-5s %-6s shown %6.2f given %6.2f late %5.2f ace deal %s\n", cs.game, cs.hand,
                        cs.what.c_str(), cs.person ? "person" : "bot", cs.shown, cs.given, cs.late, cs.ace.c_str());
        EXPECT_LE(cs.late, 0.5) << "the service opened the move while the client still animated";
        later_cuts += cs.what == "cut" && cs.hand > 1;
        if (!cs.person) continue;
        EXPECT_NEAR(cs.shown, cs.given, 0.5);
        person_cut += cs.what == "cut";
        person_trump += cs.what == "trump";
        person_lead += cs.what == "lead";
    }
    // The seeds give the person every kind of move, his first lead as hakem among them, and the
    // games cuts after a hand's end.
    EXPECT_GT(person_cut, 0);
    EXPECT_GT(person_trump, 0);
    EXPECT_GT(person_lead, 0);
    EXPECT_GT(later_cuts, 0);
}
