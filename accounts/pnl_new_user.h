/*
 * Declares the welcome panel, the hub of the entry forms: it holds pointers to the sign-in, guest
 * and forgot-password panels, opens the first two and tears down all four together. init() must
 * come before the panel is shown or clicked, because those paths use the pointers it stores.
 */
#pragma once

#include "account_form.h"

namespace kestrelo {

class I_am_a_new_user;
class Signin;
class Forgot_password;

// The welcome panel of a device without an account: the interface language, "I am a new user"
// (guest creation) and "Signin".
class Pnl_New_User : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(WelcomePanel)
    QML_UNCREATABLE("owned by the accounts subsystem")
    Q_PROPERTY(kestrelo::ui::Image* img_logo READ logo CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_welcome READ welcome CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_language READ language CONSTANT)
    Q_PROPERTY(kestrelo::ui::Dropdown* drp_language READ language_list CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_i_am_new_user_desc READ new_user_desc CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_i_am_new_user READ new_user CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_sign_in_desc READ sign_in_desc CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_signin READ signin_button CONSTANT)
public:
    explicit Pnl_New_User(QObject* parent = nullptr);
    // Initialises the sign-in and guest forms as well, so callers need not do it. The
    // forgot-password panel is only stored and passed on to Signin; its own setup is not done
    // here.
    void init(mysocket* manager, Signin* signin, I_am_a_new_user* i_am_a_new_user, Forgot_password* forgot_password);

    // With an address: the forced sign-in. Without: the welcome panel.
    void show(const QString& email = {});
    // Shows the welcome panel first and the guest form after it, with the spinner already up.
    void call_i_am_new_user();
    // Destroys this panel along with the sign-in, forgot-password and guest panels. While it stays
    // destroyed, show() does nothing, even with an address.
    void destroy_4_pnl();
    void set_rtl();

    Q_INVOKABLE void btn_signin_onclick();
    Q_INVOKABLE void btn_i_am_new_user_onclick();
    void drp_language_onchange(int index);

    ui::Image* logo() { return &img_logo_; }
    ui::Text* welcome() { return &txt_welcome_; }
    ui::Text* language() { return &txt_language_; }
    ui::Dropdown* language_list() { return &drp_language_; }
    ui::Text* new_user_desc() { return &txt_i_am_new_user_desc_; }
    ui::Button* new_user() { return &btn_i_am_new_user_; }
    ui::Text* sign_in_desc() { return &txt_sign_in_desc_; }
    ui::Button* signin_button() { return &btn_signin_; }

private:
    // These three are null until init().
    Signin* signin_ = nullptr;
    I_am_a_new_user* i_am_a_new_user_ = nullptr;
    Forgot_password* forgot_password_ = nullptr;
    bool drp_guard = false;  // the panel's own re-selection is not a choice
    ui::Image img_logo_;
    ui::Text txt_welcome_, txt_language_;
    ui::Dropdown drp_language_;
    ui::Text txt_i_am_new_user_desc_;
    ui::Button btn_i_am_new_user_;
    ui::Text txt_sign_in_desc_;
    ui::Button btn_signin_;
};

}  // namespace kestrelo
