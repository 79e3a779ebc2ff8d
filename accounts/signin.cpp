/*
 * Signs a user in with e-mail and password and hands the accepted session to the manager. The
 * button handler checks the fields locally and starts the signin() coroutine, which posts the
 * credentials with newly made keys and acts on the reply. An empty reply, or a server request for
 * other keys, sends it round its loop again, while a network failure goes through the manager's
 * network check, which can start it anew. Success ends with the welcome panel destroying the whole
 * group of entry panels, this one included.
 */
#include "signin.h"

#include "core/formats.h"
#include "core/layout.h"
#include "core/message_box.h"
#include "core/mysocket.h"
#include "core/net_check.h"
#include "forgot_password.h"
#include "pnl_new_user.h"

namespace kestrelo {

using accounts::PostReply;

Signin::Signin(QObject* parent) : AccountForm("pnl_signin", QUrl("qrc:/Kestrelo/Accounts/SigninView.qml"), parent) {
    input_password_.set_password(true);
    connect(&btn_signin_, &ui::Button::clicked, this, &Signin::btn_signin_onclick);
    connect(&btn_forgot_my_password_, &ui::Button::clicked, this, &Signin::btn_forgot_my_password_onclick);
    connect(&btn_back_, &ui::Button::clicked, this, &Signin::btn_back_onclick);
    // Submitting either field clicks the button, so both routes share the same checks.
    for (ui::InputField* f : {&input_email_, &input_password_})
        connect(f, &ui::InputField::submitted, &btn_signin_, &ui::Button::click);
}

void Signin::init(mysocket* m, Pnl_New_User* welcome, Forgot_password* forgot_password) {
    init_form(m);
    welcome_ = welcome;
    forgot_password_ = forgot_password;
}

void Signin::set_rtl() {
    const App_Language lang = manager->app_language;
    txt_title_.set_text(messages::signin[lang]);
    txt_title_.set_rtl(manager->App_RightToLeft);
    txt_title_.set_align(ui::Align::center);
    input_email_.placeholder()->set_text(messages::enter_email_address[lang]);
    input_password_.placeholder()->set_text(messages::enter_password[lang]);
    // The fields take left-to-right text; their hints read in the interface's direction.
    for (ui::InputField* field : {&input_email_, &input_password_})
        field->placeholder()->set_rtl(get_rtl_of_language(lang));
    btn_signin_.caption()->set_text(messages::signin[lang]);
    btn_forgot_my_password_.caption()->set_text(messages::forgot_my_password[lang]);
    btn_back_.caption()->set_text(messages::back[lang]);
    rtl_tmp_set_offset({btn_signin_.caption(), btn_forgot_my_password_.caption(), btn_back_.caption()}, lang);
    lay_out_error_line(txt_error_);
    app_language = lang;
}

void Signin::show(const QString& email) {
    if (destroyed) return;
    if (language_changed()) set_rtl();
    Panel::show();
    txt_error_.set_text({});
    const bool forced = !email.isEmpty();
    if (forced) input_email_.set_text(email);
    // Set on every opening, so an ordinary one undoes the lock of a forced one. The field's state
    // also serves as the mark of forced mode, which btn_forgot_my_password_onclick() reads.
    input_email_.set_interactable(!forced);
    btn_back_.set_active(!forced);
    input_email_.set_align(ui::Align::left);
    input_password_.set_align(ui::Align::left);
}

void Signin::btn_signin_onclick() {
    const QString email = input_email_.text(), pass = input_password_.text();
    // A null result means the address is acceptable. The address is checked before the password,
    // so only the first problem is reported.
    if (const Text* refusal = accounts::email_refusal(email)) {
        refuse(txt_error_, *refusal, &input_email_, {&input_email_, &input_password_});
        return;
    }
    // Counts characters: 7 are refused, 8 go through.
    if (accounts::char_count(pass) < 8) {
        refuse(txt_error_, messages::minimum_pass_length, &input_password_, {&input_email_, &input_password_});
        return;
    }
    txt_error_.set_text({});
    spinner(true);
    routines_.start(signin(email.toLower(), pass));
}

// Both strings are taken by value because the coroutine continues after the click handler, and its
// locals, are gone.
engine::Routine Signin::signin(QString email, QString pass) {
    for (;;) {
        // Every pass through the loop asks for a new set of keys, so a retry does not resend the
        // previous ones.
        const accounts::ClientKeys keys = accounts::new_client_keys();
        // A session already running (another account, signing in from the menu) keeps its keys
        // until the new ones are accepted.
        if (!manager->connected) accounts::adopt_keys(*manager, keys);
        const engine::FormFields form{{"sid", keys.sid.toStdString()},
                                      {"email", email.toStdString()},
                                      {"pass", pass.toStdString()},
                                      {"key", keys.key_base64().toStdString()},
                                      {"key2", keys.key2.toStdString()},
                                      {"_v", accounts::version_field(*manager)},
                                      {"d", manager->get_d().toStdString()}};
        const PostReply r = accounts::read_reply(co_await post("signin", form), "signin");
        switch (r.kind) {
            case PostReply::Kind::network_error:
                // The callback copies the credentials, since this coroutine ends right after
                // registering it. A retry is a new routine that starts from the top; the spinner
                // is left up meanwhile.
                manager->net_check->check([this, email, pass](bool) { return routines_.start(signin(email, pass)); });
                co_return;
            // Here continue applies to the for loop, not the switch: the request is posted again
            // without telling the user.
            case PostReply::Kind::empty: continue;
            case PostReply::Kind::bad_json:
                spinner(false);
                notice(messages::network_error_try_again, 5);
                co_return;
            // Only a parsed record gets past this switch, to the one on the server's result code.
            case PostReply::Kind::record: break;
        }
        switch (r.res.res) {
            case 0:
                hide();
                // The keys are passed on here because, with a session already connected, they were
                // not adopted before the post.
                accounts::hand_over(*manager, keys, r.res, accounts::Entry::member);
                // Comes last, as it destroys this panel too; only the co_return follows.
                welcome_->destroy_4_pnl();
                break;
            case 1:
                spinner(false);
                notice(messages::server_error_try_later, 5);
                break;
            case 3:
                spinner(false);
                notice(messages::https_5, 5);
                focus_email();
                break;
            case 4: continue;  // the server wants other keys
            case 5:
                spinner(false);
                notice(messages::invalid_email_address_2, 5);
                focus_email();
                break;
            case 6: {
                spinner(false);
                QString text = manager->tr_(messages::account_ban);
                // A ttl of -1 keeps the general ban text. Any other value is turned into a date
                // that replaces {0} in the text for a ban with an end.
                if (r.res.ttl != -1)
                    text = manager->tr_(messages::ban_to)
                               .replace("{0}", utc_to_date(r.res.ttl, App_Language::none, manager->app_language));
                // The callback captures the manager and not this panel, so quitting does not
                // depend on the panel still existing when the button is pressed.
                mysocket* m = manager;
                manager->message->show(text, message_box_buttons::quit, true, false, 0,
                                       message_Box::Callback([m](bool) { return m->quit(true); }));
                break;
            }
            case 7:
                spinner(false);
                manager->message->show(manager->tr_(messages::dnv), message_box_buttons::ok, false, false, 0,
                                       message_Box::Callback{});
                focus_email();
                break;
            case 10: manager->server_message(r.res.server_msg); break;
            default: spinner(false); break;
        }
        co_return;
    }
}

void Signin::btn_forgot_my_password_onclick() {
    spinner(true);
    // Only a locked address is passed along; in an ordinary sign-in the other panel opens without
    // one, whatever was typed here.
    forgot_password_->show(input_email_.interactable() ? QString() : input_email_.text());
}

void Signin::btn_back_onclick() {
    // The view can call this method directly, so the check is what holds a forced sign-in open
    // when the button is hidden.
    if (btn_back_.active()) hide();
}

}  // namespace kestrelo
