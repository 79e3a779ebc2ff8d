/*
 * Shows a panel with one description and two buttons, and hides it again whichever button is
 * pressed. The constructor wires the buttons to their handlers, init() supplies the form that the
 * sign-up button opens, and show() refreshes the texts before the panel appears.
 */
#include "signup_alarm.h"

#include "core/layout.h"
#include "core/mysocket.h"
#include "signup.h"

namespace kestrelo {

Signup_Alarm::Signup_Alarm(QObject* parent)
    : AccountForm("pnl_signup_alarm", QUrl("qrc:/Kestrelo/Accounts/SignupAlarmView.qml"), parent) {
    connect(&btn_signup_, &ui::Button::clicked, this, &Signup_Alarm::btn_signup_onclick);
    connect(&btn_later_, &ui::Button::clicked, this, &Signup_Alarm::btn_later_onclick);
}

void Signup_Alarm::init(mysocket* m, signUp* signup) {
    init_form(m);
    signup_ = signup;
}

void Signup_Alarm::set_rtl() {
    const App_Language lang = manager->app_language;
    txt_desc_.set_text(messages::signup_alarm_desc[lang]);
    txt_desc_.set_rtl(manager->App_RightToLeft);
    txt_desc_.set_align(ui::Align::center);
    btn_signup_.caption()->set_text(messages::signup[lang]);
    btn_later_.caption()->set_text(messages::later[lang]);
    rtl_tmp_set_offset({btn_signup_.caption(), btn_later_.caption()}, lang);
    // Records the language these texts were set in.
    app_language = lang;
}

void Signup_Alarm::show() {
    if (language_changed()) set_rtl();
    Panel::show();
}

void Signup_Alarm::btn_signup_onclick() {
    hide();
    // Dereferences signup_, so init() must have run with a real form first.
    signup_->show();
}

void Signup_Alarm::btn_later_onclick() { hide(); }

}  // namespace kestrelo
