/*
 * Declares the name form: one input with its error line and two buttons, shown to QML through
 * constant properties. init() comes first, then show() with the present name for each opening; the
 * form does not look the name up itself.
 */
#pragma once

#include "account_form.h"

namespace kestrelo {

// The name change: one input for the new name, checked against the user-name rule before it goes.
class Edit_user_name : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(EditUserNamePanel)
    QML_UNCREATABLE("owned by the accounts subsystem")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* input_name READ input CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_error READ error CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ ok CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ cancel CONSTANT)
public:
    explicit Edit_user_name(QObject* parent = nullptr);
    void init(mysocket* manager) { init_form(manager); }

    void show(const QString& current_name);
    Q_INVOKABLE void btn_ok_onclick();
    // Closing leaves requested as it was, so it still holds the last name sent, not the text
    // abandoned here.
    Q_INVOKABLE void btn_cancel_onclick() { hide(); }
    QString requested;  // the name last sent

    ui::Text* title() { return &txt_title_; }
    ui::InputField* input() { return &input_name_; }
    ui::Text* error() { return &txt_error_; }
    ui::Button* ok() { return &btn_ok_; }
    ui::Button* cancel() { return &btn_cancel_; }

private:
    void set_rtl();
    // The name passed to show(), against which the input is compared on OK.
    QString current_;
    ui::Text txt_title_, txt_error_;
    ui::InputField input_name_;
    ui::Button btn_ok_, btn_cancel_;
};

}  // namespace kestrelo
