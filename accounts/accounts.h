#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QObject>
#include <QString>

#include "account.h"
#include "btn_profile.h"
#include "change_pass.h"
#include "edit_user_name.h"
#include "forgot_password.h"
#include "menu_signin.h"
#include "i_am_a_new_user.h"
#include "pnl_new_user.h"
#include "signin.h"
#include "signup.h"
#include "signup_alarm.h"

namespace kestrelo {

class MainScene;
class mysocket;

// The account panels of a run, owned by the main scene.
class Accounts : public QObject {
    Q_OBJECT
public:
    explicit Accounts(QObject* parent = nullptr) : QObject(parent) {}

    Pnl_New_User pnl_new_user;
    I_am_a_new_user pnl_i_am_a_new_user;
    Signin pnl_signin;
    Forgot_password pnl_forgot_pass;
    signUp pnl_signup;
    Signup_Alarm pnl_signup_alarm;
    Account pnl_account;
    Edit_user_name pnl_edit_user_name;
    change_Pass pnl_change_pass;
    menu_signIn pnl_menu;
    Btn_Profile btn_profile;

    // Automation: when the welcome panel would open, sign in with these instead, through the same
    // sign-in form, writing the outcome to the log (never the password).
    void sign_in_when_asked(const QString& email, const QString& password);
    // The same with credentials made only when the welcome panel would open (none: stay there).
    using Credentials = std::optional<std::pair<QString, QString>>;
    void sign_in_when_asked(std::function<Credentials()> credentials);

    // The welcome panel with the guest form open on a sample captcha, without a service.
    void demo_guest();
    // The own account panel of a guest with a sample profile, without a service.
    void demo_account();

    static Accounts* of(MainScene& scene);

private:
    bool auto_sign_in_started_ = false;
};

// Makes the account panels, registers them with their back-key rules and shared moves, and takes
// the core's calls for the welcome panels, the sign-up reminder and the "signup" answers.
Accounts* install_accounts(MainScene& scene);
// The account panel, the name and password changes, the profile button and the account menu.
void install_account_panels(Accounts& a, mysocket& m);

}  // namespace kestrelo
