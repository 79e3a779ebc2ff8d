/*
 * Drives the welcome panel and, through it, the ways into an account. init() also initialises the
 * sign-in and guest forms and gives them a pointer back here; Signin uses it to call
 * destroy_4_pnl() once the server has accepted the user. Texts are laid out when the panel is
 * shown in a changed language, or at once when the user picks one.
 */
#include "pnl_new_user.h"

#include <QStringList>

#include "core/layout.h"
#include "core/mysocket.h"
#include "forgot_password.h"
#include "i_am_a_new_user.h"
#include "signin.h"

namespace kestrelo {

Pnl_New_User::Pnl_New_User(QObject* parent)
    : AccountForm("pnl_new_user", QUrl("qrc:/Kestrelo/Accounts/WelcomeView.qml"), parent) {
    connect(&btn_signin_, &ui::Button::clicked, this, &Pnl_New_User::btn_signin_onclick);
    connect(&btn_i_am_new_user_, &ui::Button::clicked, this, &Pnl_New_User::btn_i_am_new_user_onclick);
    connect(&drp_language_, &ui::Dropdown::chosen, this, &Pnl_New_User::drp_language_onchange);
}

void Pnl_New_User::init(mysocket* m, Signin* signin, I_am_a_new_user* i_am_a_new_user, Forgot_password* forgot_password) {
    init_form(m);
    signin_ = signin;
    i_am_a_new_user_ = i_am_a_new_user;
    forgot_password_ = forgot_password;
    img_logo_.set_source(mysocket::sprite_load_("hokm"));
    signin_->init(m, this, forgot_password);
    i_am_a_new_user_->init(m, this);
}

void Pnl_New_User::set_rtl() {
    const App_Language lang = manager->app_language;
    const bool rtl = manager->App_RightToLeft;
    txt_welcome_.set_text(messages::welcom_2_kest[lang]);
    txt_language_.set_text(messages::language[lang]);
    txt_i_am_new_user_desc_.set_text(messages::i_am_new_user_desc[lang]);
    txt_sign_in_desc_.set_text(messages::sign_in_desc[lang]);
    for (auto* t : {&txt_welcome_, &txt_language_, &txt_i_am_new_user_desc_, &txt_sign_in_desc_}) t->set_rtl(rtl);
    txt_welcome_.set_align(ui::Align::center);
    rtl_set({&txt_language_, &txt_i_am_new_user_desc_, &txt_sign_in_desc_}, rtl);
    btn_i_am_new_user_.caption()->set_text(messages::i_am_new_user[lang]);
    btn_signin_.caption()->set_text(messages::signin[lang]);
    rtl_tmp_set_offset({btn_i_am_new_user_.caption(), btn_signin_.caption()}, lang);
    QStringList names;
    for (const QString& n : mysocket::laguage_string) names << n;
    drp_guard = true;
    // The list has no row for the value 0, so rows are one lower than languages: language 2
    // selects row 1, and drp_language_onchange() turns row 1 back into 2. The guard keeps this
    // selection from re-entering set_rtl() through that handler.
    drpdown_rtl_set(&drp_language_, names, lang, static_cast<int>(lang) - 1);
    drp_guard = false;
    app_language = lang;
}

void Pnl_New_User::show(const QString& email) {
    if (destroyed) return;
    // A forced sign-in skips the welcome panel altogether.
    if (!email.isEmpty()) {
        signin_->show(email);
        return;
    }
    if (language_changed()) set_rtl();
    Panel::show();
}

void Pnl_New_User::call_i_am_new_user() {
    spinner(true);
    show();
    i_am_a_new_user_->show();
}

void Pnl_New_User::destroy_4_pnl() {
    signin_->destroy();
    forgot_password_->destroy();
    destroy();
    i_am_a_new_user_->destroy();
}

void Pnl_New_User::drp_language_onchange(int index) {
    // Rows 0 to 2 are the valid choices; anything else, such as -1 for no selection, is ignored.
    // The language is set before set_rtl(), which reads it from the manager.
    if (drp_guard || index < 0 || index > 2) return;
    manager->set_App_Language(static_cast<App_Language>(index + 1));
    set_rtl();
}

void Pnl_New_User::btn_signin_onclick() { signin_->show(); }

void Pnl_New_User::btn_i_am_new_user_onclick() { call_i_am_new_user(); }

}  // namespace kestrelo
