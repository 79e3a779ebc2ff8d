#pragma once

#include <functional>
#include <vector>

#include "engine/loop.h"
#include "panel.h"

namespace kestrelo {

class mysocket;

// The main panel: the lobby's root. It routes the back key, once per frame, to the first open panel
// that claims it. Features register their rule with its place in the order; lower places go first.
class Pnl_Mother : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(MainPanel)
    QML_UNCREATABLE("owned by the core")
public:
    struct BackRule {
        int place;
        std::function<bool()> applies;
        std::function<void()> act;
    };
    // Places of the rules, in the order the back key tries them.
    enum Place {
        message_box = 10, signup_reminder = 20, account_menu = 30, coin_panel = 40, table_panels = 45,
        stake_help = 50, ranking = 60, table_creation = 70, quick_play = 80, table_list = 90,
        account_forms = 100, settings = 110, network_check = 120, about = 130, account_panel = 140,
        leave_table = 145, quit_question = 150
    };

    explicit Pnl_Mother(QObject* parent = nullptr);
    void init(mysocket* manager);
    void add_back_rule(int place, std::function<bool()> applies, std::function<void()> act);

    // The platform's back key (Escape on a desktop); acted on in the next frame.
    Q_INVOKABLE void back_key() { back_pressed_ = true; }
    void handle_back_key();

private:
    mysocket* manager_ = nullptr;
    std::vector<BackRule> rules_;
    bool back_pressed_ = false;
    engine::Loop::Hook frame_;
};

}  // namespace kestrelo
