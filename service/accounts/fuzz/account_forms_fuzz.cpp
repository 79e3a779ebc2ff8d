// The account forms and the checks behind them on any input. The first byte picks the parser;
// the rest is "name=value" pairs separated by "&" (already URL-decoded, as the HTTPS server hands
// them over).
#include <cstddef>
#include <cstdint>
#include <string>

#include "service/accounts/account_forms.h"
#include "service/accounts/account_pages.h"
#include "service/accounts/challenge_store.h"
#include "service/accounts/email_address.h"
#include "service/accounts/password.h"
#include "service/accounts/token.h"

namespace {

using namespace service;

// A trap ends the process, so the fuzzer keeps the input that caused it. The first block holds
// only for addresses that email_ok() accepts; the lower-case check holds for any text.
void check_email(const std::string& e) {
    if (email_ok(e)) {
        if (e.size() > kMaxEmailLength || e.find('@') == std::string::npos || e.find('@') != e.rfind('@'))
            __builtin_trap();
        for (char c : e)
            if (c == '<' || c == '>' || c == '"' || c == '\r' || c == '\n' || c == ' ') __builtin_trap();
    }
    for (char c : normalise_email(e))
        if (c >= 'A' && c <= 'Z') __builtin_trap();
}

void check_text(const std::string& t) {
    const std::string h = html_escape(t);
    if (h.find_first_of("<>\"'") != std::string::npos) __builtin_trap();
    const long n = utf8_length(t);
    // Checks one direction only: an accepted password has 8 to 20 characters as utf8_length()
    // counts them, but a refusal within that range is no error.
    if (password_ok(t) && (n < 8 || n > 20)) __builtin_trap();
    const std::string a = normalise_answer(t);
    if (!a.empty() && (a.front() == ' ' || a.back() == ' ')) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int which = data[0] % 8;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    FormFields form;
    // The "<=" makes the text after a last "&" count as a pair too, so "a=1&" gives ("a", "1") and
    // ("", ""), and an empty text gives one empty pair. The loop ends because start becomes size +
    // 1.
    for (std::size_t start = 0; start <= text.size();) {
        auto amp = text.find('&', start);
        if (amp == std::string::npos) amp = text.size();
        const std::string pair = text.substr(start, amp - start);
        const auto eq = pair.find('=');
        // Only the first "=" splits: "a=b=c" has the value "b=c". Without one, the whole pair is
        // the name and the value is empty.
        form.emplace_back(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
        start = amp + 1;
    }
    // Runs before the parsers, so these checks also see the values of forms that are then refused.
    for (const auto& [k, v] : form) {
        check_email(v);
        check_text(v);
    }

    std::string error;
    bool ok = false;
    switch (which) {
        case 0:
            if (auto f = parse_challenge_form(form, error)) {
                ok = true;
                if (f->device.empty() || f->device.size() > kMaxFormText) __builtin_trap();
            }
            break;
        case 1:
            if (auto f = parse_guest_form(form, error)) {
                ok = true;
                if (f->sid.size() != 24 || f->key.size() != 32 || f->device.empty()) __builtin_trap();
            }
            break;
        case 2:
            if (auto f = parse_signin_form(form, error)) {
                ok = true;
                if (f->sid.size() != 24 || f->key.size() != 32 || f->password.size() > kMaxFormText) __builtin_trap();
                check_email(f->email);
            }
            break;
        case 3:
            if (auto f = parse_reset_challenge_form(form, error)) {
                ok = true;
                if (f->sid.size() < 44 || f->sid.size() > 68) __builtin_trap();
            }
            break;
        case 4:
            if (auto f = parse_reset_form(form, error)) {
                ok = true;
                check_email(f->email);
            }
            break;
        case 5:
            if (auto t = parse_link_token(form, error)) {
                ok = true;
                if (!token_shape_ok(*t)) __builtin_trap();
            }
            break;
        case 6:
            if (auto f = parse_new_password_form(form, error)) {
                ok = true;
                if (!token_shape_ok(f->token)) __builtin_trap();
                // The password comes from the input, so this checks that markup in it does not
                // open a script element in the page.
                if (reset_form_page(f->token, f->password).find("<script") != std::string::npos) __builtin_trap();
            }
            break;
        default: {
            // The "signup" request's body is JSON.
            auto json = net::Json::parse(text, nullptr, false);
            // Parsing with exceptions off turns bad text into a discarded value, so
            // read_signup_fields() has to cope with that as well.
            const SignupFields s = read_signup_fields(json);
            check_email(s.email);
            // Leaves before the final check, which would trap here: ok is still false and error
            // still empty.
            return 0;
        }
    }
    // A parser must either succeed and leave error empty or fail and fill it; both other
    // combinations trap.
    if (ok != error.empty()) __builtin_trap();
    return 0;
}
