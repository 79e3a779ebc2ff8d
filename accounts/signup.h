#pragma once

#include <functional>

#include "account_form.h"
#include "net/receive_base.h"
#include "net/record.h"

namespace kestrelo {

// The answer to a "signup" request.
struct signup_res_json {
    int res = 0;
    std::int64_t signup_cc = 0;
    std::string email;
};
NET_RECORD(signup_res_json, res, signup_cc, email)

// Registration of a guest (e-mail, password, confirmation), sent over the datagram session. It
// exists only while the user is a guest.
class signUp : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(SignupPanel)
    QML_UNCREATABLE("owned by the accounts subsystem")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* input_email READ email CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* input_password READ password CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* input_confirm_password READ confirm CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_error READ error CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_signup READ signup_button CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ cancel CONSTANT)
public:
    explicit signUp(QObject* parent = nullptr);
    void init(mysocket* manager) { init_form(manager); }

    void show();
    void set_rtl();
    Q_INVOKABLE void btn_signup_onclick();
    Q_INVOKABLE void btn_cancel_onclick();
    void data_res(const net::receive_Base& fields);

    // The account panel's info line after an accepted sign-up (set by the account panel).
    std::function<void()> txt_your_account_info_pre_signup;

    ui::Text* title() { return &txt_title_; }
    ui::InputField* email() { return &input_email_; }
    ui::InputField* password() { return &input_password_; }
    ui::InputField* confirm() { return &input_confirm_password_; }
    ui::Text* error() { return &txt_error_; }
    ui::Button* signup_button() { return &btn_signup_; }
    ui::Button* cancel() { return &btn_cancel_; }

private:
    void focus_on(ui::InputField* f) { focus(f, {&input_email_, &input_password_, &input_confirm_password_}); }
    void closing_notice(const QString& text, double seconds);

    ui::Text txt_title_;
    ui::InputField input_email_, input_password_, input_confirm_password_;
    ui::Text txt_error_;
    ui::Button btn_signup_, btn_cancel_;
};

}  // namespace kestrelo
