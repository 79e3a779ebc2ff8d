/*
 * Plays the local user's moves without a person and keeps games coming. Each frame the session
 * looks for a table. With one, it passes the frame on, and step() works out what the table waits
 * for, lets the pause run and makes the move. Without one, it counts ready time and asks for quick
 * play. A game's result is stored as the end panel is confirmed and returned by that same frame.
 */
#include "autoplay.h"

#include "core/message_box.h"
#include "core/mysocket.h"
#include "engine/log.h"
#include "game_flow.h"
#include "hokm/bot_policy.h"
#include "hokm_main.h"

namespace kestrelo {

QString autoplay_result::line() const {
    return QStringLiteral("game end: %1 hands %2-%3 chips %4 score %5")
        .arg(won ? "won" : "lost")
        .arg(hands_own)
        .arg(hands_other)
        .arg(chips)
        .arg(score);
}

// The order of the checks is the priority: the end panel is answered even when the user is not
// playing, and the trump goes before a cut or a card.
table_autoplay::Wanted table_autoplay::wanted(hokm__main& t) const {
    mysocket* m = t.manager();
    if (!m) return Wanted::none;
    table_hud& hud = t.flow().hud();
    if (hud.end_game()->active()) return Wanted::end_ok;
    if (!t.me_playing() || !m->time) return Wanted::none;
    if (hud.suits()->active()) return Wanted::trump;
    if (!t.cope_zadam)
        for (drag* k : t.card)
            if (k->state == card_Status::cope) return Wanted::cut;
    if (t.userTurn == 0 && !m->uniq_touch)
        for (const auto& list : t.dast_Man)
            for (int object : list)
                if (t.card[static_cast<std::size_t>(object)]->state == card_Status::play) return Wanted::card;
    return Wanted::none;
}

void table_autoplay::act(hokm__main& t, Wanted w) {
    switch (w) {
        case Wanted::none: return;
        case Wanted::cut: t.user0_cope_touch(hokm::bot_cut(rng_)); return;
        case Wanted::trump: {
            const std::vector<int> five = t.hand().cards();
            t.user0_Suit_Clicked(hokm::bot_trump(five, t.rules.sna));
            return;
        }
        case Wanted::card: {
            // The policy answers with a card code, while the table throws by object number, so the
            // loop below looks the code up among the playable cards.
            const int code = hokm::bot_play(t.flow().seat_view(), hokm::Strength::normal, rng_);
            for (const auto& list : t.dast_Man)
                for (int object : list) {
                    drag& k = *t.card[static_cast<std::size_t>(object)];
                    if (k.natural_code() != code || k.state != card_Status::play) continue;
                    t.throw_own_card(object, card_Drag_State::botton);
                    t.card_Remove_User0_Partab(object, k.suit, k.rank, t.card_counter);
                    return;
                }
            engine::log_line("autoplay: the chosen card is not in the hand");
            return;
        }
        case Wanted::end_ok: {
            end_Game& panel = *t.flow().hud().end_game();
            // Copied before the click, which may change the table and panel it is read from.
            result_ = autoplay_result{t.dast_02 > t.dast_13, t.dast_02, t.dast_13, panel.chip, panel.score};
            panel.btn_ok_onclick();
            return;
        }
    }
}

std::optional<autoplay_result> table_autoplay::step(hokm__main& t, double dt) {
    const Wanted w = wanted(t);
    if (w != waiting_for_) {
        waiting_for_ = w;
        waited_ = 0;
    }
    if (w != Wanted::none) {
        waited_ += dt;
        // With a pause of 0.6 and frames of 0.25, the third frame acts, at 0.75.
        if (waited_ >= pause_) {
            act(t, w);
            // Forgetting the want makes a repeated one of the same kind wait a full pause too.
            waiting_for_ = Wanted::none;
            waited_ = 0;
        }
    }
    return std::exchange(result_, std::nullopt);
}

hokm__main* autoplay_session::table() const { return dynamic_cast<hokm__main*>(core_.game_current_class); }

std::optional<autoplay_result> autoplay_session::frame(double dt) {
    if (hokm__main* t = table()) {
        idle_ = 0;
        return table_.step(*t, dt);
    }
    const bool ready = core_.connected && core_.input == input_enum::data && !core_.my_id.isEmpty() &&
                       !core_.message->shown() && !searching_();
    // One frame that is not ready drops the count to 0, also from the negative start after a
    // request.
    idle_ = ready ? idle_ + dt : 0;
    if (idle_ >= 1.0) {
        idle_ = -3.0;  // a refused request (chips, switched off) is asked again a little later
        engine::log_line("autoplay: asking for quick play");
        ask_();
    }
    return std::nullopt;
}

}  // namespace kestrelo
