/*
 * Registers a guest in two separate halves. The button handler checks the fields, sends the
 * request over the session and returns with the spinner up; data_res() later receives the answer,
 * takes the spinner down and acts on the result code. The halves share no state except the panel
 * itself, and the user's standing is kept in the manager's i_am_guest, which show() consults and
 * an accepted sign-up changes.
 */
#include "signup.h"

#include "core/layout.h"
#include "core/message_box.h"
#include "core/mysocket.h"
#include "core/preference_keys.h"
#include "net/request.h"

namespace kestrelo {

signUp::signUp(QObject* parent) : AccountForm("pnl_signup", QUrl("qrc:/Kestrelo/Accounts/SignupView.qml"), parent) {
    input_password_.set_password(true);
    input_confirm_password_.set_password(true);
    connect(&btn_signup_, &ui::Button::clicked, this, &signUp::btn_signup_onclick);
    connect(&btn_cancel_, &ui::Button::clicked, this, &signUp::btn_cancel_onclick);
    // Submitting any of the three fields clicks the button, so the checks there cannot be bypassed
    // from the keyboard.
    for (ui::InputField* f : {&input_email_, &input_password_, &input_confirm_password_})
        connect(f, &ui::InputField::submitted, &btn_signup_, &ui::Button::click);
}

void signUp::set_rtl() {
    const App_Language lang = manager->app_language;
    txt_title_.set_text(messages::signup[lang]);
    txt_title_.set_rtl(manager->App_RightToLeft);
    txt_title_.set_align(ui::Align::center);
    input_email_.placeholder()->set_text(messages::enter_email_address[lang]);
    input_password_.placeholder()->set_text(messages::enter_password[lang]);
    input_confirm_password_.placeholder()->set_text(messages::enter_confirm_password[lang]);
    // The fields take left-to-right text; their hints read in the interface's direction.
    for (ui::InputField* field : {&input_email_, &input_password_, &input_confirm_password_})
        field->placeholder()->set_rtl(get_rtl_of_language(lang));
    btn_signup_.caption()->set_text(messages::signup[lang]);
    btn_cancel_.caption()->set_text(messages::bikhial[lang]);
    rtl_tmp_set_offset({btn_signup_.caption(), btn_cancel_.caption()}, lang);
    lay_out_error_line(txt_error_);
    app_language = lang;
}

void signUp::show() {
    if (destroyed) return;
    if (manager->i_am_guest == 0) {  // a member never registers again
        destroy();
        return;
    }
    if (language_changed()) set_rtl();
    Panel::show();
    // Every opening starts with blank fields, so neither a password nor an address is carried over
    // from an earlier attempt.
    for (auto* f : {&input_email_, &input_password_, &input_confirm_password_}) {
        f->set_text({});
        f->set_align(ui::Align::left);
    }
    txt_error_.set_text({});
}

void signUp::btn_cancel_onclick() { hide(); }

// The checks run in field order and stop at the first failure, putting the focus on the field
// concerned. Nothing is sent until all of them pass.
void signUp::btn_signup_onclick() {
    const QString email = input_email_.text(), pass = input_password_.text();
    if (const Text* refusal = accounts::email_refusal(email)) {
        txt_error_.set_text(manager->tr_(*refusal));
        focus_on(&input_email_);
        return;
    }
    if (accounts::char_count(pass) < 8) {
        txt_error_.set_text(manager->tr_(messages::minimum_pass_length));
        focus_on(&input_password_);
        return;
    }
    // Compared after the length check, so a password of 5 characters is reported as too short even
    // when the confirmation differs as well.
    if (pass != input_confirm_password_.text()) {
        txt_error_.set_text(manager->tr_(messages::https_11));
        focus_on(&input_confirm_password_);
        return;
    }
    txt_error_.set_text({});
    spinner(true);
    // Drawn once, because the message body and send_message() must carry the same number.
    const std::int64_t cc = manager->get_cc();
    manager->send_message(net::Request()
                              .str("part", "signup")
                              .num("cc", cc)
                              .str("pass", pass.toStdString())
                              .str("email", email.toLower().toStdString())
                              .open(),
                          cc);
}

// For answers that editing the fields would not settle: the notice is shown and the panel closes.
// Codes 4, 5 and 10 instead keep the panel open and focus a field to correct.
void signUp::closing_notice(const QString& text, double seconds) {
    locked_ok(text, seconds);
    hide();
}

void signUp::data_res(const net::receive_Base& fields) {
    // Missing or unreadable data becomes a default record with res 0. That matches no case, so the
    // spinner goes away and nothing else happens.
    const signup_res_json r = net::parse_record<signup_res_json>(fields.data.value_or("")).value_or(signup_res_json{});
    spinner(false);
    switch (r.res) {
        case 1:
            // The value 2 marks a sign-up that still awaits confirmation. It is not 0, so show()
            // would still open this panel and the account menu still treats the user as a guest.
            // It is stored in the preferences as well as in memory.
            manager->i_am_guest = 2;
            manager->prefs().set_int(pref::guest, 2);
            // The confirmation window counts from the sign-up itself.
            manager->prefs().set_string(pref::signup_date, QString::number(manager->time_get()));
            // Flushed after both values are set, so the guest state and the sign-up date are
            // written out together.
            manager->prefs().flush();
            // The account panel may not have set this callback, and calling an empty std::function
            // throws.
            if (txt_your_account_info_pre_signup) txt_your_account_info_pre_signup();
            manager->message->show(manager->tr_(messages::signup_verify), message_box_buttons::ok, true, false, 0,
                                   message_Box::Callback{});
            hide();
            break;
        case 3: closing_notice(manager->tr_(messages::signup_deactive), 30); break;
        case 4:
            txt_error_.set_text(manager->tr_(messages::invalid_email_address));
            focus_on(&input_email_);
            break;
        case 5:
            txt_error_.set_text(manager->tr_(messages::pass_renge));
            focus_on(&input_password_);
            break;
        case 6:
            // The address put in place of {0} comes from the server's answer, not from the input
            // field.
            closing_notice(manager->tr_(messages::you_pre_signup).replace("{0}", QString::fromStdString(r.email)), 30);
            break;
        case 7: closing_notice(manager->tr_(messages::email_reserv), 30); break;
        case 8: closing_notice(manager->tr_(messages::you_already_signup), 30); break;
        case 9: closing_notice(manager->tr_(messages::server_error_try_later), 30); break;
        case 10:
            // Unlike the codes handled by closing_notice(), this one leaves the panel open so that
            // another address can be entered.
            locked_ok(manager->tr_(messages::https_17), 30);
            focus_on(&input_email_);
            break;
        default: break;
    }
}

}  // namespace kestrelo
