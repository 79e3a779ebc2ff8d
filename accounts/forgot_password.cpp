/*
 * Asks the server over HTTPS for a password reset, guarded by a captcha. show() resets the form
 * and calls start_fetch(), which draws a new session id and fetches a captcha under it; the button
 * then checks both inputs and starts the submit() routine. The reply code decides whether the form
 * closes, stays open with a new captcha, or starts over with a new session id. The sid member ties
 * the steps together: captcha and reset request must carry the same one.
 */
#include "forgot_password.h"

#include "client_keys.h"
#include "core/layout.h"
#include "core/mysocket.h"
#include "core/net_check.h"

namespace kestrelo {

using accounts::PostReply;

Forgot_password::Forgot_password(QObject* parent)
    : AccountForm("pnl_forgot_pass", QUrl("qrc:/Kestrelo/Accounts/ForgotPasswordView.qml"), parent) {
    connect(&btn_forgot_my_password_, &ui::Button::clicked, this, &Forgot_password::btn_forgot_my_password_onclick);
    connect(&btn_back_, &ui::Button::clicked, this, &Forgot_password::btn_back_onclick);
    // Submitting from either field clicks the button, so keyboard and pointer take the same path
    // through the checks.
    for (ui::InputField* f : {&input_email_, &input_captcha_})
        connect(f, &ui::InputField::submitted, &btn_forgot_my_password_, &ui::Button::click);
}

void Forgot_password::set_rtl() {
    const App_Language lang = manager->app_language;
    txt_title_.set_text(messages::forgot_my_password[lang]);
    txt_title_.set_rtl(manager->App_RightToLeft);
    txt_title_.set_align(ui::Align::center);
    input_email_.placeholder()->set_text(messages::enter_email_address[lang]);
    input_captcha_.placeholder()->set_text(messages::enter_captcha[lang]);
    // The fields take left-to-right text; their hints read in the interface's direction.
    for (ui::InputField* field : {&input_email_, &input_captcha_})
        field->placeholder()->set_rtl(get_rtl_of_language(lang));
    btn_forgot_my_password_.caption()->set_text(messages::forgot_my_password[lang]);
    btn_back_.caption()->set_text(messages::back[lang]);
    rtl_tmp_set_offset({btn_forgot_my_password_.caption(), btn_back_.caption()}, lang);
    lay_out_error_line(txt_error_);
    app_language = lang;
}

void Forgot_password::show(const QString& email) {
    if (destroyed) return;
    input_captcha_.set_text({});
    txt_error_.set_text({});
    input_email_.set_text(email);
    // An address handed in by the caller is locked; with an empty one the field is open for
    // typing.
    input_email_.set_interactable(email.isEmpty());
    if (language_changed()) set_rtl();
    Panel::show();
    img_captcha_.set_active(false);
    input_email_.set_align(ui::Align::left);
    input_captcha_.set_align(ui::Align::left);
    start_fetch();
}

void Forgot_password::start_fetch() {
    // Drawn before the fetch, since the form built below reads the member. Changing sid without
    // fetching a new captcha would part the picture on screen from the id that submit() posts.
    sid = accounts::new_reset_sid();
    fetch_captcha(
        "forgotpassword",
        [this] {
            return engine::FormFields{{"sid", sid.toStdString()}, {"_v", accounts::version_field(*manager)}};
        },
        &img_captcha_, 5);
}

void Forgot_password::new_captcha(const std::string& cap) { show_captcha(img_captcha_, cap); }

void Forgot_password::btn_forgot_my_password_onclick() {
    const QString email = input_email_.text(), cap = input_captcha_.text();
    // A null pointer means the address passed; otherwise it points at the message to show.
    if (const Text* refusal = accounts::email_refusal(email)) {
        refuse(txt_error_, *refusal, &input_email_, {&input_email_, &input_captcha_});
        return;
    }
    if (accounts::char_count(cap) < 4) {
        refuse(txt_error_, messages::enter_captcha_star, &input_captcha_, {&input_email_, &input_captcha_});
        return;
    }
    txt_error_.set_text({});
    spinner(true);
    // Only the request carries the lower-case address; the input keeps what was typed.
    routines_.start(submit(email.toLower(), cap));
}

// Each pass of the loop is one attempt. Inside the switches "continue" goes back to the loop and
// posts again, while "break" leaves only the switch.
engine::Routine Forgot_password::submit(QString email, QString cap) {
    for (;;) {
        const engine::FormFields form{{"sid", sid.toStdString()},
                                      {"email", email.toStdString()},
                                      {"cap", cap.toStdString()},
                                      {"_v", accounts::version_field(*manager)}};
        const PostReply r = accounts::read_reply(co_await post("forgotPassword", form), "forgotPassword");
        switch (r.kind) {
            case PostReply::Kind::network_error:
                // This routine ends here and the check's callback starts a new one. Address and
                // captcha text are captured by value because this routine's own copies go away
                // with it. The spinner is left on, as the attempt is still under way.
                manager->net_check->check([this, email, cap](bool) { return routines_.start(submit(email, cap)); });
                co_return;
            case PostReply::Kind::empty: continue;
            case PostReply::Kind::bad_json:
                spinner(false);
                notice(messages::network_error_try_again, 5);
                co_return;
            case PostReply::Kind::record: break;
        }
        const int res = r.res.res;
        // Codes 7 and 10 skip this: 7 goes on to another captcha fetch and 10 closes the form. For
        // 0, 3 or 6 the wait ends here.
        if (res != 7 && res != 10) spinner(false);
        switch (res) {
            case 0:
                locked_ok(manager->tr_(messages::forgot_pass_1), 30);
                hide();
                break;
            case 1:
            case 8: notice(messages::server_error_try_later, 5); break;
            // Codes 3, 4 and 6 bring the next captcha in the reply itself, so no fetch is needed,
            // and the text typed for the old picture is cleared. 3 and 4 send the player back to
            // the address, 6 to the captcha.
            case 3:
                new_captcha(r.res.cap);
                notice(messages::invalid_email_address_2, 5);
                input_captcha_.set_text({});
                focus_on(&input_email_);
                break;
            case 4:
                new_captcha(r.res.cap);
                locked_ok(manager->tr_(messages::forgot_pass_2), 30);
                input_captcha_.set_text({});
                focus_on(&input_email_);
                break;
            case 5:
                locked_ok(manager->tr_(messages::forgot_pass_4), 30);
                hide();
                break;
            case 6:
                new_captcha(r.res.cap);
                input_captcha_.set_text({});
                focus_on(&input_captcha_);
                notice(messages::invalid_captcha, 5);
                break;
            // Starts over without a message: start_fetch() replaces the session id along with the
            // captcha, and the address stays in its input.
            case 7:
                input_captcha_.set_text({});
                start_fetch();
                break;
            case 10:
                hide();
                manager->server_message(r.res.server_msg);
                break;
            default: break;
        }
        co_return;
    }
}

// The fetch begun by show() may still be running, so it is stopped before the panel goes away.
void Forgot_password::btn_back_onclick() {
    stop_captcha_fetch();
    hide();
}

}  // namespace kestrelo
