/*
 * Declares the reset form, which works over HTTPS with a session id of its own and needs no game
 * connection for its request. Callers use init() once and show() for each opening; the private
 * routines carry the exchange from there. Widgets belong to the form and reach QML as constant
 * pointers.
 */
#pragma once

#include "account_form.h"

namespace kestrelo {

// A password-reset request: the server mails a reset link to a registered address, behind a captcha.
class Forgot_password : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(ForgotPasswordPanel)
    QML_UNCREATABLE("owned by the accounts subsystem")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* input_email READ email CONSTANT)
    Q_PROPERTY(kestrelo::ui::Image* img_captcha READ captcha_image CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* input_captcha READ captcha CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_error READ error CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_forgot_my_password READ submit_button CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_back READ back CONSTANT)
public:
    explicit Forgot_password(QObject* parent = nullptr);
    void init(mysocket* manager) { init_form(manager); }

    // With no argument the player types the address; a non-empty one is filled in and cannot be
    // edited.
    void show(const QString& email = {});
    void set_rtl();
    Q_INVOKABLE void btn_forgot_my_password_onclick();
    Q_INVOKABLE void btn_back_onclick();

    // This flow's own session id (never the datagram session's).
    QString sid;

    ui::Text* title() { return &txt_title_; }
    ui::InputField* email() { return &input_email_; }
    ui::Image* captcha_image() { return &img_captcha_; }
    ui::InputField* captcha() { return &input_captcha_; }
    ui::Text* error() { return &txt_error_; }
    ui::Button* submit_button() { return &btn_forgot_my_password_; }
    ui::Button* back() { return &btn_back_; }

private:
    // Takes its strings by value: the routine is suspended while the post is out, and references
    // to the caller's locals would dangle by then.
    engine::Routine submit(QString email, QString cap);
    void start_fetch();
    void new_captcha(const std::string& cap);
    void focus_on(ui::InputField* f) { focus(f, {&input_email_, &input_captcha_}); }

    ui::Text txt_title_;
    ui::InputField input_email_, input_captcha_;
    ui::Image img_captcha_;
    ui::Text txt_error_;
    ui::Button btn_forgot_my_password_, btn_back_;
};

}  // namespace kestrelo
