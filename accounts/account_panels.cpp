// The account panel, its name and password changes, the table's profile button and the account
// menu: registered with their shared moves and back-key rules, and given their answers.
#include "accounts.h"
#include "core/message_box.h"
#include "core/mysocket.h"
#include "core/pnl_mother.h"
#include "core/main_scene.h"
#include "core/spinner.h"

namespace kestrelo {

void install_account_panels(Accounts& a, mysocket& m) {
    // All go with the user to a table; back in the lobby the drawing order is account (3),
    // password (5), name (6), sign-up (7), menu (8). The account panel was registered first, so
    // the forms it opens draw above it.
    struct Entry {
        Panel* panel;
        int rank;
    };
    for (const Entry& e : {Entry{&a.pnl_account, 3}, Entry{&a.pnl_change_pass, 5}, Entry{&a.pnl_edit_user_name, 6},
                           Entry{&a.pnl_menu, 8}}) {
        if (e.panel != &a.pnl_account) m.panels().add(e.panel);
        e.panel->travels_with_table = true;
        e.panel->front_rank = e.rank;
    }
    a.pnl_account.close_for_all = [p = &a.pnl_account] { p->hide(); };
    a.pnl_change_pass.close_for_all = [p = &a.pnl_change_pass] { p->hide(); };
    a.pnl_edit_user_name.close_for_all = [p = &a.pnl_edit_user_name] { p->hide(); };
    a.pnl_menu.close_for_all = [p = &a.pnl_menu] { p->hide(); };
    // The profile button's mark goes with the user to a table, above the account panels, and turns
    // until its answer comes whatever else is closed.
    m.panels().add(&a.btn_profile);
    a.btn_profile.travels_with_table = true;
    a.btn_profile.front_rank = 9;

    a.pnl_account.init(&m, &a.pnl_edit_user_name, &a.pnl_change_pass, &a.pnl_signup);
    a.pnl_signup.txt_your_account_info_pre_signup = [p = &a.pnl_account] { p->txt_your_account_info_pre_signup(); };
    a.btn_profile.init(&m, &a.pnl_account);
    a.pnl_menu.init(&m, &a.pnl_account, &a.pnl_change_pass, &a.pnl_signin, &a.pnl_forgot_pass);

    Account* account = &a.pnl_account;
    Btn_Profile* button = &a.btn_profile;
    // At no table the panel shows the profile; at a table it goes through the table's controller.
    m.on_part("profile", [account, &m](const net::receive_Base& r) {
        if (m.table_id.isEmpty() || !m.game_current_class)
            account->show(r.data.value_or(""));
        else
            m.game_current_class->profile(r.data.value_or(""));
    });
    m.hooks.table_profile = [button](const std::string& data) { button->receive_data(data); };
    m.hooks.table_profile_open = [button](const QString& user_id) { button->OnClick(user_id); };
    // A profile given up (the connection is made again, under its own busy mark): nothing waits for it.
    m.on_request_lost("profile", [button](int, std::int64_t, std::int64_t) { button->req_lose(); });
    m.on_part("edit_username", [account](const net::receive_Base& r) { account->pnl_edit_username_data(r); });
    change_Pass* pass = &a.pnl_change_pass;
    m.on_part("change_pass", [pass, &m](const net::receive_Base&) {
        pass->hide();
        m.spinner_full_screen->hide();
        m.message->show(m.tr_(messages::changed_password), message_box_buttons::none, false, false, 5,
                        message_Box::Callback{});
    });
    m.on_part("change_pass_3", [pass](const net::receive_Base&) { pass->uncorrect_password(); });

    Pnl_Mother& mother = *m.pnl_mother_GO;
    mother.add_back_rule(Pnl_Mother::account_menu, [&a] { return a.pnl_menu.shown(); }, [&a] { a.pnl_menu.hide(); });
    mother.add_back_rule(Pnl_Mother::account_forms, [&a] { return a.pnl_edit_user_name.shown(); },
                         [&a] { a.pnl_edit_user_name.btn_cancel_onclick(); });
    mother.add_back_rule(Pnl_Mother::account_forms, [&a] { return a.pnl_change_pass.shown(); },
                         [&a] { a.pnl_change_pass.btn_cancel_onclick(); });
    mother.add_back_rule(Pnl_Mother::account_panel, [&a] { return a.pnl_account.shown(); },
                         [&a] { a.pnl_account.btn_ok_onclick(); });
}

}  // namespace kestrelo

namespace kestrelo {

void Accounts::demo_account() {
    auto* scene = parent() ? qobject_cast<MainScene*>(parent()) : nullptr;
    if (!scene) return;
    mysocket& m = scene->core();
    m.my_name = QStringLiteral("guest4127");
    m.i_am_guest = 1;
    m.coin = 1250;
    emit m.standingChanged();
    // Twelfth today and ninth this week, a daily silver cup.
    pnl_account.show(R"({"main":"1250,640,4,23,2,1",)"
                     R"("rank":"2,120,-1,-1,-1,-1,11,228,8,1012,-1,-1,36,4,-1,-1,0,1,0,0,0,0,0,0,0","rename_price":0})");
}

}  // namespace kestrelo
