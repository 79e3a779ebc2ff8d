/*
 * Checks a member's password change locally and sends it over the game connection as a
 * "change_pass" request. The OK button leads to btn_ok_onclick(), which stops at the first rule
 * broken and otherwise turns the spinner on and sends. The answer comes back through the public
 * methods: hide() closes the form, while uncorrect_password() keeps it open for another try.
 */
#include "change_pass.h"

#include "core/layout.h"
#include "core/message_box.h"
#include "core/mysocket.h"
#include "net/request.h"

namespace kestrelo {

change_Pass::change_Pass(QObject* parent)
    : AccountForm("pnl_change_pass", QUrl("qrc:/Kestrelo/Accounts/ChangePassView.qml"), parent) {
    for (auto* f : {&input_password_, &input_new_password_, &input_confirm_}) f->set_password(true);
    connect(&btn_ok_, &ui::Button::clicked, this, &change_Pass::btn_ok_onclick);
    connect(&btn_cancel_, &ui::Button::clicked, this, &change_Pass::btn_cancel_onclick);
}

// Writes every caption in the manager's current language, then records that language in
// app_language. show() repeats this work only when language_changed() says so, so a caption added
// to the form belongs here too.
void change_Pass::set_rtl() {
    const App_Language lang = manager->app_language;
    txt_title_.set_text(messages::change_password[lang]);
    txt_title_.set_rtl(manager->App_RightToLeft);
    txt_title_.set_align(ui::Align::center);
    input_password_.placeholder()->set_text(messages::enter_password[lang]);
    input_new_password_.placeholder()->set_text(messages::enter_new_password[lang]);
    input_confirm_.placeholder()->set_text(messages::enter_confirm_new_password[lang]);
    btn_ok_.caption()->set_text(messages::bezan_bere[lang]);
    btn_cancel_.caption()->set_text(messages::bikhial[lang]);
    rtl_tmp_set_offset({btn_ok_.caption(), btn_cancel_.caption()}, lang);
    lay_out_error_line(txt_error_);
    app_language = lang;
}

void change_Pass::show() {
    if (language_changed()) set_rtl();
    Panel::show();
    txt_error_.set_text({});
    for (auto* f : {&input_password_, &input_new_password_, &input_confirm_}) {
        f->set_text({});
        f->set_align(ui::Align::left);
    }
}

void change_Pass::hide() {
    // No password stays behind in the form once it is closed.
    txt_error_.set_text({});
    for (auto* f : {&input_password_, &input_new_password_, &input_confirm_}) f->set_text({});
    Panel::hide();
}

// The rules run in a fixed order and the first failure returns, so one message shows at a time.
// With a current password of 8 characters and a new one of 7, the first check passes and the
// second refuses; nothing is sent. The current password has a lower limit only.
void change_Pass::btn_ok_onclick() {
    const QString now = input_password_.text(), next = input_new_password_.text();
    if (accounts::char_count(now) < 8) {
        refuse(txt_error_, messages::minimum_pass_length, &input_password_, {&input_password_, &input_new_password_, &input_confirm_});
        return;
    }
    if (accounts::char_count(next) < 8) {
        refuse(txt_error_, messages::minimum_new_pass_length, &input_new_password_,
               {&input_password_, &input_new_password_, &input_confirm_});
        return;
    }
    // The service takes 8 to 20: a longer one would come back as a wrong current password.
    if (accounts::char_count(next) > 20) {
        refuse(txt_error_, messages::min_pass_2, &input_new_password_, {&input_password_, &input_new_password_, &input_confirm_});
        return;
    }
    // Compared after the length rules, so a mismatch is reported only for a new password of 8 to
    // 20 characters.
    if (next != input_confirm_.text()) {
        refuse(txt_error_, messages::https_8, &input_confirm_, {&input_password_, &input_new_password_, &input_confirm_});
        return;
    }
    txt_error_.set_text({});
    spinner(true);
    const std::int64_t cc = manager->get_cc();
    manager->send_message(net::Request()
                              .str("part", "change_pass")
                              .num("cc", cc)
                              .str("pass", now.toStdString())
                              .str("pass_new", next.toStdString())
                              .open(),
                          cc);
}

// Ends the wait that btn_ok_onclick() began with spinner(true). The inputs are not cleared here,
// unlike in hide(), so the new password need not be typed again.
void change_Pass::uncorrect_password() {
    spinner(false);
    txt_error_.set_text(manager->tr_(messages::https_9));
    focus_on(&input_password_);
}

}  // namespace kestrelo
