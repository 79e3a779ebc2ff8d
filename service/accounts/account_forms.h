#pragma once

#include <optional>
#include <string>

#include "net/bytes.h"
#include "net/record.h"
#include "service/wire/form_fields.h"

namespace service {

// The account forms as the client posts them, checked for shape only; what the values mean (a
// known address, the right password) is the accounts' business. Each parser returns nullopt with
// `error` naming the first bad field. E-mail addresses come back in lower case.

// "IamANewUser": d, _v.
struct ChallengeForm {
    std::string device;
    int version = 0;
};
std::optional<ChallengeForm> parse_challenge_form(const FormFields& form, std::string& error);

// "IamANewUser2": sid, key, key2, _v, cap, d, dm.
struct GuestForm {
    std::string sid;
    net::Bytes key;
    std::string key2;
    int version = 0;
    std::string answer;
    std::string device;
    std::string model;
};
std::optional<GuestForm> parse_guest_form(const FormFields& form, std::string& error);

// "signin": sid, email, pass, key, key2, _v, d.
struct SigninForm {
    std::string sid;
    std::string email;
    std::string password;
    net::Bytes key;
    std::string key2;
    int version = 0;
    std::string device;
};
std::optional<SigninForm> parse_signin_form(const FormFields& form, std::string& error);

// "forgotpassword": sid, _v. The reset flow's sid is the base64 of 33 to 51 random bytes.
struct ResetChallengeForm {
    std::string sid;
    int version = 0;
};
std::optional<ResetChallengeForm> parse_reset_challenge_form(const FormFields& form, std::string& error);

// "forgotPassword": sid, email, cap, _v.
struct ResetForm {
    std::string sid;
    std::string email;
    std::string answer;
    int version = 0;
};
std::optional<ResetForm> parse_reset_form(const FormFields& form, std::string& error);

// The links in the service's mail: t (and on the reset page's POST, pass and pass2).
std::optional<std::string> parse_link_token(const FormFields& form, std::string& error);
struct NewPasswordForm {
    std::string token;
    std::string password;
    std::string confirmation;
};
std::optional<NewPasswordForm> parse_new_password_form(const FormFields& form, std::string& error);

// The "signup" request's strings; a missing or non-string value reads as empty.
struct SignupFields {
    std::string email;
    std::string password;
};
SignupFields read_signup_fields(const net::Json& body);

inline constexpr std::size_t kMaxFormText = 256;  // device, model, typed answer, e-mail, password

}  // namespace service
