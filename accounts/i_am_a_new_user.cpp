/*
 * Creates a guest account: a captcha is fetched when the form opens, and its text is posted with
 * newly made keys. btn_i_am_new_user_onclick() checks the length and starts submit(), which runs
 * until the server accepts, refuses or cannot be reached. On acceptance the keys and the reply go
 * to hand_over(), which stores them and opens the game connection, and the welcome panel is told
 * to clear up. Each attempt makes its own keys, so only the set that was accepted may be handed
 * over.
 */
#include "i_am_a_new_user.h"

#include "core/layout.h"
#include "core/mysocket.h"
#include "core/net_check.h"
#include "engine/log.h"
#include "pnl_new_user.h"

namespace kestrelo {

using accounts::PostReply;

I_am_a_new_user::I_am_a_new_user(QObject* parent)
    : AccountForm("pnl_i_am_a_new_user", QUrl("qrc:/Kestrelo/Accounts/GuestView.qml"), parent) {
    connect(&btn_i_am_new_user_, &ui::Button::clicked, this, &I_am_a_new_user::btn_i_am_new_user_onclick);
    connect(&btn_back_, &ui::Button::clicked, this, &I_am_a_new_user::btn_back_onclick);
    connect(&input_captcha_, &ui::InputField::submitted, &btn_i_am_new_user_, &ui::Button::click);
}

// Both pointers are only borrowed. welcome_ is used without a null check once a guest is accepted,
// so it must be set and outlive the form.
void I_am_a_new_user::init(mysocket* m, Pnl_New_User* welcome) {
    init_form(m);
    welcome_ = welcome;
}

void I_am_a_new_user::set_rtl() {
    const App_Language lang = manager->app_language;
    txt_title_.set_text(messages::i_am_new_user[lang]);
    txt_title_.set_rtl(manager->App_RightToLeft);
    txt_title_.set_align(ui::Align::center);
    input_captcha_.placeholder()->set_text(messages::enter_captcha[lang]);
    // The fields take left-to-right text; their hints read in the interface's direction.
    for (ui::InputField* field : {&input_captcha_})
        field->placeholder()->set_rtl(get_rtl_of_language(lang));
    btn_i_am_new_user_.caption()->set_text(messages::i_am_new_user[lang]);
    btn_back_.caption()->set_text(messages::back[lang]);
    rtl_tmp_set_offset({btn_i_am_new_user_.caption(), btn_back_.caption()}, lang);
    lay_out_error_line(txt_error_);
    app_language = lang;
}

void I_am_a_new_user::show() {
    if (destroyed) return;
    input_captcha_.set_text({});
    txt_error_.set_text({});
    if (language_changed()) set_rtl();
    Panel::show();
    img_captcha_.set_active(false);
    input_captcha_.set_align(ui::Align::left);  // captcha text reads left to right in every language
    // The form fields come from a callable, so they are read from the manager when the request is
    // built, not fixed here.
    fetch_captcha(
        "IamANewUser",
        [this] {
            return engine::FormFields{{"d", manager->get_d().toStdString()}, {"_v", accounts::version_field(*manager)}};
        },
        &img_captcha_, 4);
}

// For a caller that already holds a captcha. The order matters: show() hides the picture and
// starts a fetch, so that fetch is stopped before the given captcha goes in; otherwise its result
// could replace it.
void I_am_a_new_user::show_with_captcha(const QString& base64) {
    show();
    stop_captcha_fetch();
    new_captcha(base64.toStdString());
}

void I_am_a_new_user::new_captcha(const std::string& cap) { show_captcha(img_captcha_, cap); }

// A captcha text under 4 characters is refused here without a request: "abc" stops, "abcd" is
// posted.
void I_am_a_new_user::btn_i_am_new_user_onclick() {
    const QString cap = input_captcha_.text();
    if (accounts::char_count(cap) < 4) {
        refuse(txt_error_, messages::enter_captcha_star, &input_captcha_, {&input_captcha_});
        return;
    }
    txt_error_.set_text({});
    spinner(true);
    routines_.start(submit(cap));
}

engine::Routine I_am_a_new_user::submit(QString cap) {
    for (;;) {
        // Made inside the loop, so a repeat after an empty reply or code 4 registers a new set,
        // not the one already posted.
        const accounts::ClientKeys keys = accounts::new_client_keys();
        // In force before the post, so the log already hides the secrets while they are sent.
        // Nothing is stored yet; that waits for hand_over().
        accounts::adopt_keys(*manager, keys);
        const engine::FormFields form{{"sid", keys.sid.toStdString()},
                                      {"key", keys.key_base64().toStdString()},
                                      {"key2", keys.key2.toStdString()},
                                      {"_v", accounts::version_field(*manager)},
                                      {"cap", cap.toStdString()},
                                      {"d", manager->get_d().toStdString()},
                                      {"dm", manager->get_d_m().toStdString()}};
        const PostReply r = accounts::read_reply(co_await post("IamANewUser2", form), "IamANewUser2");
        switch (r.kind) {
            case PostReply::Kind::network_error:
                // The retry is a new routine holding its own copy of the captcha text; it draws
                // new keys as well. The spinner stays on until that attempt settles.
                manager->net_check->check([this, cap](bool) { return routines_.start(submit(cap)); });
                co_return;
            case PostReply::Kind::empty: continue;
            case PostReply::Kind::bad_json:
                spinner(false);
                notice(messages::network_error_try_again, 4);
                co_return;
            case PostReply::Kind::record: break;
        }
        switch (r.res.res) {
            // hand_over() gets the very keys this attempt posted. destroy_4_pnl() comes last, and
            // the routine touches nothing of the form after it.
            case 0:
                hide();
                accounts::hand_over(*manager, keys, r.res, accounts::Entry::guest);
                welcome_->destroy_4_pnl();
                break;
            case 1:
                spinner(false);
                notice(messages::server_error_try_later, 4);
                break;
            // The reply carries the next captcha, so the old text is dropped and the input focused
            // for another try without a fetch.
            case 3:
                new_captcha(r.res.cap);
                input_captcha_.set_text({});
                focus(&input_captcha_, {&input_captcha_});
                notice(messages::invalid_captcha, 4);
                spinner(false);
                break;
            case 4: continue;  // the server wants other keys
            // The form is neither hidden nor taken out of its waiting state here; the server's
            // message takes over.
            case 10: manager->server_message(r.res.server_msg); break;
            default: spinner(false); break;
        }
        co_return;
    }
}

// Stops a captcha fetch that may still be running, so it does not go on behind a closed form.
void I_am_a_new_user::btn_back_onclick() {
    stop_captcha_fetch();
    hide();
}

}  // namespace kestrelo
