/*
 * Declares the sign-in form. A click leads from the field checks to the signin() coroutine, which
 * posts the request and, on success, uses welcome_ to take down the entry panels. init() has to
 * come first, and Pnl_New_User::init() calls it with itself as the welcome panel.
 */
#pragma once

#include "account_form.h"
#include "client_keys.h"

namespace kestrelo {

class Pnl_New_User;
class Forgot_password;

// E-mail and password sign-in. Opened with an address by the server's "sign in again" answer: the
// address is then fixed and the panel cannot be left except by signing in.
class Signin : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(SigninPanel)
    QML_UNCREATABLE("owned by the accounts subsystem")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* input_email READ email CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* input_password READ password CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_error READ error CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_signin READ signin_button CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_forgot_my_password READ forgot CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_back READ back CONSTANT)
public:
    explicit Signin(QObject* parent = nullptr);
    void init(mysocket* manager, Pnl_New_User* welcome, Forgot_password* forgot_password);

    // An empty address means an ordinary opening, which keeps whatever address the field already
    // holds and makes it editable again.
    void show(const QString& email = {});
    void set_rtl();
    Q_INVOKABLE void btn_signin_onclick();
    Q_INVOKABLE void btn_forgot_my_password_onclick();
    // Does nothing while the back button is inactive, which is the case throughout a forced
    // sign-in.
    Q_INVOKABLE void btn_back_onclick();

    ui::Text* title() { return &txt_title_; }
    ui::InputField* email() { return &input_email_; }
    ui::InputField* password() { return &input_password_; }
    ui::Text* error() { return &txt_error_; }
    ui::Button* signin_button() { return &btn_signin_; }
    ui::Button* forgot() { return &btn_forgot_my_password_; }
    ui::Button* back() { return &btn_back_; }

private:
    // Loops until the reply settles the attempt; expects an address and password that have already
    // been checked.
    engine::Routine signin(QString email, QString pass);
    void focus_email() { focus(&input_email_, {&input_email_, &input_password_}); }

    // Both pointers are null until init().
    Pnl_New_User* welcome_ = nullptr;
    Forgot_password* forgot_password_ = nullptr;
    ui::Text txt_title_;
    ui::InputField input_email_, input_password_;
    ui::Text txt_error_;
    ui::Button btn_signin_, btn_forgot_my_password_, btn_back_;
};

}  // namespace kestrelo
