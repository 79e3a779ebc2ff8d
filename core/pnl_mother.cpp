/*
 * Turns a back key press into at most one action. The press only sets a flag; a hook in the loop's
 * panels phase takes it on the next frame and runs the first rule, by ascending place, whose
 * condition holds. init() has to come first, since it stores the manager that handle_back_key()
 * reads and keeps the hook in frame_.
 */
#include "pnl_mother.h"

#include <algorithm>

#include "game_mother.h"
#include "message_box.h"
#include "mysocket.h"
#include "net_check.h"
#include "spinner.h"

namespace kestrelo {

Pnl_Mother::Pnl_Mother(QObject* parent) : Panel("pnl_mother", QUrl("qrc:/Kestrelo/Core/MainPanelView.qml"), parent) {}

void Pnl_Mother::init(mysocket* manager) {
    manager_ = manager;
    add_back_rule(message_box, [m = manager] { return m->message->shown(); }, [m = manager] { m->message->esc_press(); });
    add_back_rule(network_check, [m = manager] { return m->net_check->shown(); }, [m = manager] { m->quit(true); });
    // At a table its own panels close first; with nothing open the key asks to leave, never to quit.
    add_back_rule(table_panels, [m = manager] { return m->game_current_class && m->game_current_class->back_key_panel_open(); },
                  [m = manager] { m->game_current_class->back_key_close_panel(); });
    add_back_rule(leave_table, [m = manager] { return m->game_current_class != nullptr; },
                  [m = manager] { m->game_current_class->back_key_leave(); });
    // Applies unconditionally, so the search ends here at the latest and a rule with a higher
    // place would not be reached.
    add_back_rule(quit_question, [] { return true; }, [m = manager] { m->btn_quit_onclick(); });
    frame_ = manager->loop().on_frame(engine::Loop::Phase::panels, [this](double) { handle_back_key(); });
}

void Pnl_Mother::add_back_rule(int place, std::function<bool()> applies, std::function<void()> act) {
    BackRule r{place, std::move(applies), std::move(act)};
    // Keeps rules_ sorted by place. upper_bound goes past equal places, so ties keep the order of
    // registration: with 10, 45 and 120 held, another 45 lands just before 120.
    auto pos = std::upper_bound(rules_.begin(), rules_.end(), place, [](int p, const BackRule& x) { return p < x.place; });
    rules_.insert(pos, std::move(r));
}

void Pnl_Mother::handle_back_key() {
    if (!back_pressed_) return;
    back_pressed_ = false;
    // The flag is already cleared, so a press made while the spinner shows is dropped, not
    // replayed once it hides.
    if (manager_->spinner_full_screen->shown()) return;
    for (const auto& r : rules_) {
        if (r.applies()) {
            r.act();
            return;
        }
    }
}

}  // namespace kestrelo
