/*
 * Declares the form's widgets, their read-only properties for the QML view, and the calls that
 * drive it. Property names and accessor names differ, as with input_password and password(), and
 * the view binds to the former. Each accessor returns a pointer to a member, so the form keeps
 * ownership and the pointer lives as long as the form.
 */
#pragma once

#include "account_form.h"

namespace kestrelo {

// The password change of a member: current password, new password and its confirmation, masked.
class change_Pass : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChangePassPanel)
    QML_UNCREATABLE("owned by the accounts subsystem")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* input_password READ password CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* input_new_password READ new_password CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* input_confirm READ confirm CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_error READ error CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ ok CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ cancel CONSTANT)
public:
    explicit change_Pass(QObject* parent = nullptr);
    // Must come before the first show(), because set_rtl() and btn_ok_onclick() work through the
    // manager.
    void init(mysocket* manager) { init_form(manager); }

    void show();
    void hide();  // the "change_pass" answer, and Cancel
    void uncorrect_password();  // the "change_pass_3" answer
    Q_INVOKABLE void btn_ok_onclick();
    Q_INVOKABLE void btn_cancel_onclick() { hide(); }

    ui::Text* title() { return &txt_title_; }
    ui::InputField* password() { return &input_password_; }
    ui::InputField* new_password() { return &input_new_password_; }
    ui::InputField* confirm() { return &input_confirm_; }
    ui::Text* error() { return &txt_error_; }
    ui::Button* ok() { return &btn_ok_; }
    ui::Button* cancel() { return &btn_cancel_; }

private:
    void set_rtl();
    // Passes the whole group of inputs along with the chosen one; an input added to the form must
    // join this list.
    void focus_on(ui::InputField* f) { focus(f, {&input_password_, &input_new_password_, &input_confirm_}); }
    ui::Text txt_title_, txt_error_;
    ui::InputField input_password_, input_new_password_, input_confirm_;
    ui::Button btn_ok_, btn_cancel_;
};

}  // namespace kestrelo
