/*
 * Runs the account menu: every button is wired through entry(), which closes the menu and then
 * runs the button's action. Which entries are visible is worked out afresh in prepare() whenever
 * the panel becomes active, from the scene, the guest state, the admin flag and the hooks
 * installed at that moment. init() has to run before an entry is clicked, because the actions use
 * the session object and panels it stores.
 */
#include "menu_signin.h"

#include "account.h"
#include "change_pass.h"
#include "core/layout.h"
#include "core/mysocket.h"
#include "core/pnl_about.h"
#include "core/spinner.h"
#include "forgot_password.h"
#include "net/request.h"
#include "signin.h"

namespace kestrelo {

menu_signIn::menu_signIn(QObject* parent) : AccountForm("pnl_menu", QUrl("qrc:/Kestrelo/Accounts/MenuView.qml"), parent) {
    entry(btn_account_, [this] { own_profile(); });
    entry(btn_edit_name_, [this] {
        // The price of a change comes with the own profile: it opens first.
        account_->edit_name_when_shown();
        own_profile();
    });
    entry(btn_change_password_, [this] { pass_->show(); });
    entry(btn_signup_, [this] { account_->signup_or_why_not(); });
    // A completed sign-in destroys both of these panels through destroy_4_pnl(), and
    // Signin::show() returns at once while its panel is destroyed. They are therefore revived
    // before opening; the forgot-password panel is included because the sign-in panel leads to it.
    entry(btn_signin_, [this] {
        signin_->revive();
        forgot_->revive();
        signin_->show();
    });
    entry(btn_ranking_, [this] { manager->ranking_call(); });
    entry(btn_settings_, [this] {
        if (manager->hooks.settings_open) manager->hooks.settings_open();
    });
    entry(btn_sound_, [this] {
        if (manager->hooks.sound_open) manager->hooks.sound_open();
    });
    // Builds an action from a pointer to a hook member, not from the hook itself. The hook is
    // looked up at the click, since the constructor runs before init() supplies the manager, and
    // an empty std::function would throw if called.
    const auto hook = [this](std::function<void()> mysocket::Hooks::*h) {
        return [this, h] {
            if (manager->hooks.*h) (manager->hooks.*h)();
        };
    };
    entry(btn_free_coin_, hook(&mysocket::Hooks::free_coin_open));
    entry(btn_help_, [this] { manager->help_show(); });
    entry(btn_admin_, hook(&mysocket::Hooks::admin_open));
    entry(btn_table_names_, hook(&mysocket::Hooks::table_names_open));
    entry(btn_about_, [this] {
        if (manager->pnl_about_T) manager->pnl_about_T->show();
    });
    entry(btn_quit_, [this] { manager->btn_quit_onclick(); });
    // Opened by the level bar's button too, which knows it only as a panel.
    connect(this, &ui::Node::activeChanged, this, [this] {
        // The signal also fires on closing, and could fire before init(), so both conditions are
        // needed.
        if (active() && manager) prepare();
    });
}

// The action is moved into the connection and lives as long as it does. The menu hides before the
// action runs, so a panel the action opens appears with the menu already closed.
void menu_signIn::entry(ui::Button& b, std::function<void()> act) {
    connect(&b, &ui::Button::clicked, this, [this, act = std::move(act)] {
        hide();
        act();
    });
}

void menu_signIn::init(mysocket* m, Account* account, change_Pass* pass, Signin* signin, Forgot_password* forgot) {
    init_form(m);
    account_ = account;
    pass_ = pass;
    signin_ = signin;
    forgot_ = forgot;
}

// Reads as left-to-right until there is a manager, because the view can evaluate the property
// before init().
bool menu_signIn::right_to_left() const { return manager && manager->App_RightToLeft; }

void menu_signIn::set_rtl() {
    const App_Language lang = manager->app_language;
    btn_account_.caption()->set_text(messages::account[lang]);
    btn_edit_name_.caption()->set_text(messages::edit_name[lang]);
    btn_change_password_.caption()->set_text(messages::change_password[lang]);
    btn_signup_.caption()->set_text(messages::signup[lang]);
    btn_signin_.caption()->set_text(messages::signin[lang]);
    btn_ranking_.caption()->set_text(messages::ranking[lang]);
    btn_settings_.caption()->set_text(messages::language[lang]);
    btn_sound_.caption()->set_text(messages::sound[lang]);
    btn_free_coin_.caption()->set_text(messages::free_coin[lang]);
    btn_help_.caption()->set_text(messages::help[lang]);
    btn_admin_.caption()->set_text(messages::users_count[lang]);
    btn_table_names_.caption()->set_text(messages::table_name[lang]);
    btn_about_.caption()->set_text(messages::about[lang]);
    btn_quit_.caption()->set_text(messages::quit[lang]);
    rtl_tmp_set_offset({btn_account_.caption(), btn_edit_name_.caption(), btn_change_password_.caption(),
                        btn_signup_.caption(), btn_signin_.caption(), btn_ranking_.caption(), btn_settings_.caption(),
                        btn_sound_.caption(), btn_free_coin_.caption(), btn_help_.caption(), btn_admin_.caption(),
                        btn_table_names_.caption(), btn_about_.caption(), btn_quit_.caption()},
                       lang);
    // Records which language the captions now show, so that prepare() lays them out again only
    // after a change. The signal then makes the view read rightToLeft again.
    app_language = lang;
    emit laidOut();
}

void menu_signIn::show() { Panel::show(); }

void menu_signIn::prepare() {
    if (language_changed()) set_rtl();
    const bool table = at_table();
    // Only 0 means a member. A guest whose sign-up was accepted has 2 and so still gets the
    // sign-up entry in the lobby, not the password change.
    const bool member = manager->i_am_guest == 0;
    // At a table the account's own settings wait for the lobby, as on the account panel.
    btn_edit_name_.set_active(!table);
    btn_change_password_.set_active(!table && member);
    btn_signup_.set_active(!table && !member);
    btn_signin_.set_active(!table);
    // The settings panel stays with the lobby; the sound panel goes to a table too.
    btn_settings_.set_active(!table && manager->hooks.settings_open);
    // std::function converts to bool only explicitly, hence the cast here; inside the &&
    // expressions the conversion happens without one.
    btn_sound_.set_active(static_cast<bool>(manager->hooks.sound_open));
    // The free chips, the walkthrough and the administrators' tools belong to the lobby.
    btn_free_coin_.set_active(!table && manager->hooks.free_coin_open);
    btn_help_.set_active(!table && manager->hooks.help_walkthrough);
    const bool admin = !table && manager->admin == 1;
    btn_admin_.set_active(admin && manager->hooks.admin_open);
    btn_table_names_.set_active(admin && manager->hooks.table_names_open);
}

// Only sends the request and leaves the spinner up, as the answer arrives later. The number is
// drawn once because the same value must go into the message and to send_message().
void menu_signIn::own_profile() {
    manager->spinner_full_screen->show();
    const std::int64_t cc = manager->get_cc();
    manager->send_message(
        net::Request().num("cc", cc).str("part", "profile").str("user_id", manager->my_id.toStdString()).open(), cc);
}

}  // namespace kestrelo
