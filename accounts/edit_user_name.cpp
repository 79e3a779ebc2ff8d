/*
 * Lets a player change the shown name: show() fills the input with the current one, and
 * btn_ok_onclick() checks the new one and sends an "edit_username" request. The name sent is kept
 * in requested, where other code can read it after the answer.
 */
#include "edit_user_name.h"

#include "core/formats.h"
#include "core/layout.h"
#include "core/mysocket.h"
#include "net/request.h"

namespace kestrelo {

Edit_user_name::Edit_user_name(QObject* parent)
    : AccountForm("pnl_edit_user_name", QUrl("qrc:/Kestrelo/Accounts/EditUserNameView.qml"), parent) {
    connect(&btn_ok_, &ui::Button::clicked, this, &Edit_user_name::btn_ok_onclick);
    connect(&btn_cancel_, &ui::Button::clicked, this, &Edit_user_name::btn_cancel_onclick);
}

void Edit_user_name::set_rtl() {
    const App_Language lang = manager->app_language;
    txt_title_.set_text(messages::edit_name[lang]);
    txt_title_.set_rtl(manager->App_RightToLeft);
    txt_title_.set_align(ui::Align::center);
    input_name_.placeholder()->set_text(messages::enter_your_name[lang]);
    btn_ok_.caption()->set_text(messages::bezan_bere[lang]);
    btn_cancel_.caption()->set_text(messages::bikhial[lang]);
    rtl_tmp_set_offset({btn_ok_.caption(), btn_cancel_.caption()}, lang);
    lay_out_error_line(txt_error_);
    app_language = lang;
}

void Edit_user_name::show(const QString& current_name) {
    if (language_changed()) set_rtl();
    // Kept for btn_ok_onclick(), which compares the input with it.
    current_ = current_name;
    input_name_.set_text(current_name);
    input_name_.set_align(ui::Align::left);
    txt_error_.set_text({});
    Panel::show();
    focus(&input_name_, {&input_name_});
}

void Edit_user_name::btn_ok_onclick() {
    const QString name = input_name_.text();
    // An unchanged name closes the form without a request, even one that the rules below would
    // refuse. The comparison is case-sensitive, so a change of case alone counts as a new name.
    if (name == current_) {
        hide();
        return;
    }
    if (accounts::char_count(name) < 3) {
        refuse(txt_error_, messages::username_length, &input_name_, {&input_name_});
        return;
    }
    if (!IsUsername(name)) {
        refuse(txt_error_, messages::invalid_usrename, &input_name_, {&input_name_});
        return;
    }
    spinner(true);
    txt_error_.set_text({});
    // Set only once the checks have passed, so a refused name never replaces the last one sent.
    requested = name;
    const std::int64_t cc = manager->get_cc();
    manager->send_message(net::Request().num("cc", cc).str("name", name.toStdString()).str("part", "edit_username").open(),
                          cc);
}

}  // namespace kestrelo
