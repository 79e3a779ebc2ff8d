#include "demo_hud.h"

#include "core/mysocket.h"
#include "demo_table.h"
#include "game_flow.h"
#include "hokm/cards.h"
#include "hokm/rules_info.h"
#include "hokm_main.h"

namespace kestrelo::demo_table {

namespace {

// The stake table of the demonstration: what a game at each level costs and brings.
void stakes(mysocket& core) {
    if (core.hz.rows().empty())
        core.hz.set("Beginners,Nokhostin,Mobtadi,40,15,250,100,Masters,Ostad,Ostad,80,30,600,250");
}

// The next hand has been cut and the first five are with the user, who is hakem: he names trump.
void trump_choice(mysocket& core, hokm__main& t) {
    t.routines().stop_all();
    const std::vector<int> five = {29, 26, 14, 44, 51};
    for (int i = 0; i < 52; ++i) {
        drag& c = *t.card[static_cast<std::size_t>(i)];
        c.Animation_state_set(card_Animation_State::none);
        c.hold_still();
        c.set_collider(false);
        c.set_layer(engine::Layer::cards);
        c.set_active(false);
    }
    for (auto& list : t.dast_Man) list.clear();
    t.hokm = -1;
    t.khkh = false;
    t.set_hakem(0);
    t.hamal = 3;
    t.card_Texture_Suit_Rank_Set(five, 0);
    for (int i = 0; i < 5; ++i) {
        drag& c = *t.card[static_cast<std::size_t>(i)];
        c.set_layer(engine::Layer::hand);
        c.set_active(true);
        t.dast_Man[static_cast<std::size_t>(c.suit)].push_back(i);
    }
    t.dast_Man_Tafkik_Sort2();
    t.chidan_Dast_Man_Moratab(true);
    t.trick_0 = t.trick_1 = 0;
    t.canvas().hokm_suit()->set_active(false);
    t.crown_show(0);
    t.turn_show(0);
    t.rules.sna = true;
    t.hooks.timer_set(hokm::turn_seconds(t.rules), core.time_get() - 3000);
    t.timer_start();
    t.flow().hud().suits()->set_active(true, t.rules.sna);
}

// The last trick of the game went to the user's side: a kot, the game won.
void game_end(hokm__main& t) {
    t.routines().stop_all();
    t.dast_02_set(2);
    card_game_j last;
    last.levels = "u_sara,7,u_me,6,u_reza,9,u_nima,11";
    // Server team 0 is Sara and Reza; the user's side is server team 1.
    last.team_0_kot = 0;
    last.team_1_kot = 1;
    last.team_0_h_kot = 0;
    last.team_1_h_kot = 1;
    last.players_02 = "u_sara,u_reza";
    t.flow().game_end(false, last, true, true);
}

engine::Routine stage(mysocket* core, QString what) {
    co_await engine::until([core] { return core->game_current_class != nullptr; });
    auto* t = dynamic_cast<hokm__main*>(core->game_current_class);
    if (!t) co_return;
    stakes(*core);
    // The snapshot's trick is replayed first.
    co_await engine::until([core] { return !core->game_play_in_use; });
    co_await engine::wait(0.5);
    if (what == "trump")
        trump_choice(*core, *t);
    else
        game_end(*t);
}

}  // namespace

bool is_hud_demo(const QString& what) { return what == "trump" || what == "end"; }

void show_hud(mysocket& core, const QString& what) {
    core.coin = 1200;
    enter(core, "Ava", 5, "sync_tbl_p", snapshot(core.time_get()));
    core.routines().start(stage(&core, what));
}

}  // namespace kestrelo::demo_table
