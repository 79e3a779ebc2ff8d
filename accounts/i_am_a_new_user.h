/*
 * Declares the guest-creation form, whose widgets are plain members handed to the view through
 * constant properties, so those pointers stay valid as long as the form does. init() comes first:
 * Pnl_New_User::init() calls it and passes itself as the welcome panel. After that the form opens
 * either through show() or with a captcha supplied by the caller.
 */
#pragma once

#include "account_form.h"
#include "client_keys.h"

namespace kestrelo {

class Pnl_New_User;

// Guest creation: a captcha picture, one input, one button. The server makes the account.
class I_am_a_new_user : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(GuestPanel)
    QML_UNCREATABLE("owned by the accounts subsystem")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Image* img_captcha READ captcha_image CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* input_captcha READ captcha CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_error READ error CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_i_am_new_user READ submit_button CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_back READ back CONSTANT)
public:
    explicit I_am_a_new_user(QObject* parent = nullptr);
    void init(mysocket* manager, Pnl_New_User* welcome);

    void show();
    // The form with a captcha already in hand, without asking the server (the demo screen).
    void show_with_captcha(const QString& base64);
    void set_rtl();
    Q_INVOKABLE void btn_i_am_new_user_onclick();
    Q_INVOKABLE void btn_back_onclick();

    ui::Text* title() { return &txt_title_; }
    ui::Image* captcha_image() { return &img_captcha_; }
    ui::InputField* captcha() { return &input_captcha_; }
    ui::Text* error() { return &txt_error_; }
    ui::Button* submit_button() { return &btn_i_am_new_user_; }
    ui::Button* back() { return &btn_back_; }

private:
    // Takes the text by value because a coroutine can outlive the call that started it, and a
    // reference could then dangle.
    engine::Routine submit(QString cap);
    void new_captcha(const std::string& cap);

    // Null until a welcome panel has been passed to init().
    Pnl_New_User* welcome_ = nullptr;
    ui::Text txt_title_;
    ui::Image img_captcha_;
    ui::InputField input_captcha_;
    ui::Text txt_error_;
    ui::Button btn_i_am_new_user_, btn_back_;
};

}  // namespace kestrelo
