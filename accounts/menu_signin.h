#pragma once

#include "account_form.h"

namespace kestrelo {

class Account;
class Edit_user_name;
class change_Pass;
class Signin;
class Forgot_password;

// The account menu of the level bar's menu button: the account panel, the name and password
// changes (a guest's sign-up instead), signing in with another account, the rankings, the settings
// and sound panels, the free chips, the walkthrough, the administrators' tools (each once its feature
// is there), about and quit. At a table it holds what a player
// may do there: the account panel, the rankings, the sound, about and quit.
class menu_signIn : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(AccountMenu)
    QML_UNCREATABLE("owned by the accounts subsystem")
    Q_PROPERTY(kestrelo::ui::Button* btn_account READ account CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_edit_name READ edit_name CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_change_password READ change_password CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_signup READ signup CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_signin READ signin CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ranking READ ranking CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_settings READ settings CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_sound READ sound CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_free_coin READ free_coin CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_help READ help CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_admin READ admin CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_table_names READ table_names CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_about READ about CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_quit READ quit CONSTANT)
    Q_PROPERTY(bool atTable READ at_table NOTIFY sceneChanged)
    Q_PROPERTY(bool rightToLeft READ right_to_left NOTIFY laidOut)
public:
    explicit menu_signIn(QObject* parent = nullptr);
    void init(mysocket* manager, Account* account, change_Pass* pass, Signin* signin, Forgot_password* forgot);

    void show();
    Q_INVOKABLE void background_onclick() { hide(); }

    ui::Button* account() { return &btn_account_; }
    ui::Button* edit_name() { return &btn_edit_name_; }
    ui::Button* change_password() { return &btn_change_password_; }
    ui::Button* signup() { return &btn_signup_; }
    ui::Button* signin() { return &btn_signin_; }
    ui::Button* ranking() { return &btn_ranking_; }
    ui::Button* settings() { return &btn_settings_; }
    ui::Button* sound() { return &btn_sound_; }
    ui::Button* free_coin() { return &btn_free_coin_; }
    ui::Button* help() { return &btn_help_; }
    ui::Button* admin() { return &btn_admin_; }
    ui::Button* table_names() { return &btn_table_names_; }
    ui::Button* about() { return &btn_about_; }
    ui::Button* quit() { return &btn_quit_; }
    bool at_table() const { return scene() == SceneId::table; }
    bool right_to_left() const;

signals:
    void laidOut();

private:
    void set_rtl();
    void prepare();  // texts and the entries for where the user is, on every opening
    void own_profile();
    void entry(ui::Button& b, std::function<void()> act);

    Account* account_ = nullptr;
    change_Pass* pass_ = nullptr;
    Signin* signin_ = nullptr;
    Forgot_password* forgot_ = nullptr;
    ui::Button btn_account_, btn_edit_name_, btn_change_password_, btn_signup_, btn_signin_, btn_ranking_, btn_settings_,
        btn_sound_, btn_free_coin_, btn_help_, btn_admin_, btn_table_names_, btn_about_, btn_quit_;
};

}  // namespace kestrelo
