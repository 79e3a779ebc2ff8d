/*
 * Declares a panel that QML can read but not create: the view reaches the text and buttons through
 * constant properties and calls the two invokable handlers.
 */
#pragma once

#include "account_form.h"

namespace kestrelo {

class signUp;

// The reminder that invites a guest to register.
class Signup_Alarm : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(SignupAlarmPanel)
    QML_UNCREATABLE("owned by the accounts subsystem")
    Q_PROPERTY(kestrelo::ui::Text* txt_desc READ desc CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_signup READ signup_button CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_later READ later CONSTANT)
public:
    // Leaves signup_ null; init() fills it in.
    explicit Signup_Alarm(QObject* parent = nullptr);
    void init(mysocket* manager, signUp* signup);

    void show();
    void set_rtl();
    Q_INVOKABLE void btn_signup_onclick();
    Q_INVOKABLE void btn_later_onclick();

    ui::Text* desc() { return &txt_desc_; }
    ui::Button* signup_button() { return &btn_signup_; }
    ui::Button* later() { return &btn_later_; }

private:
    // Borrowed, not owned: this class never deletes it.
    signUp* signup_ = nullptr;
    // Held by value, so the pointers handed to QML last as long as this panel.
    ui::Text txt_desc_;
    ui::Button btn_signup_, btn_later_;
};

}  // namespace kestrelo
