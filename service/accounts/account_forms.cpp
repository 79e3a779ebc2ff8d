/*
 * Turns posted account forms and link queries into typed records, or into the first complaint
 * about their shape. Each form parser makes a Reader over the fields and the caller's error
 * string, reads field by field, and ends in done, which drops the record if an error was noted.
 * Reading goes on after a bad field, since the parsers leave the verdict to that shared string. It
 * has to be empty on entry, or a good form is refused.
 */
#include "service/accounts/account_forms.h"

#include "net/base64.h"
#include "service/accounts/email_address.h"
#include "service/accounts/token.h"

namespace service {
namespace {

// Bounds for key2 in decoded bytes, not in base64 characters.
constexpr std::size_t kMinSecretBytes = 16;
constexpr std::size_t kMaxSecretBytes = 1024;

// Reads the fields a form may have, each at most once.
class Reader {
public:
    Reader(const FormFields& form, std::string& error) : form_(form), error_(error) {}

    // A repeated field still yields a value, but the noted error makes done refuse the form.
    std::optional<std::string> get(std::string_view name) {
        bool dup = false;
        auto v = form_field(form_, name, dup);
        if (dup) fail("repeated " + std::string(name));
        return v;
    }
    // Keeps the first message, so later failures don't hide the cause; returns false so that a
    // check can fail and return in one statement.
    bool fail(std::string what) {
        if (error_.empty()) error_ = std::move(what);
        return false;
    }
    bool ok() const { return error_.empty(); }

    // An absent optional field leaves `out` at its default. The limit counts bytes: 256 pass, 257
    // are refused.
    bool text(std::string_view name, std::string& out, bool required, std::size_t max = kMaxFormText) {
        auto v = get(name);
        if (!v) return required ? fail(std::string(name) + " missing") : true;
        if (v->size() > max) return fail(std::string(name) + " too long");
        out = std::move(*v);
        return true;
    }
    // An absent version passes and stays 0, which the caller's minimum version then judges.
    bool version(int& out) {
        auto v = get("_v");
        if (v && !whole_number(*v, out)) return fail("_v");
        return true;
    }
    // 18 bytes fill exactly 24 base64 characters (18 / 3 * 4), so this sid has no padding.
    bool session_sid(std::string& out) {
        auto v = get("sid");
        if (!v) return fail("sid missing");
        out = base64_field(*v);
        if (out.size() != 24 || !base64_of_size(out, 18, 18)) return fail("sid");
        return true;
    }
    // Hands on the 32 raw bytes, while second_secret checks its value the same way but keeps the
    // base64 text.
    bool key(net::Bytes& out) {
        auto v = get("key");
        if (!v) return fail("key missing");
        auto b = net::base64_decode(base64_field(*v));
        if (!b || b->size() != 32) return fail("key");
        out = std::move(*b);
        return true;
    }
    bool second_secret(std::string& out) {
        auto v = get("key2");
        if (!v) return fail("key2 missing");
        out = base64_field(*v);
        if (!base64_of_size(out, kMinSecretBytes, kMaxSecretBytes)) return fail("key2");
        return true;
    }
    // The length limit applies to the address as typed, before it is normalised; whether it is a
    // proper address is left to the caller.
    bool email(std::string& out) {
        if (!text("email", out, true)) return false;
        out = normalise_email(out);
        return true;
    }

private:
    const FormFields& form_;
    std::string& error_;
};

template <class T>
std::optional<T> done(Reader& r, T value) {
    if (!r.ok()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<ChallengeForm> parse_challenge_form(const FormFields& form, std::string& error) {
    Reader r(form, error);
    ChallengeForm f;
    r.text("d", f.device, true);
    r.version(f.version);
    // text lets an empty value through, so the device needs its own test: the picture is bound to
    // it, and all empty devices would share one.
    if (r.ok() && f.device.empty()) r.fail("d empty");
    return done(r, std::move(f));
}

std::optional<GuestForm> parse_guest_form(const FormFields& form, std::string& error) {
    Reader r(form, error);
    GuestForm f;
    r.session_sid(f.sid);
    r.key(f.key);
    r.second_secret(f.key2);
    r.version(f.version);
    r.text("cap", f.answer, true);
    r.text("d", f.device, true);
    r.text("dm", f.model, false);
    if (r.ok() && f.device.empty()) r.fail("d empty");
    return done(r, std::move(f));
}

std::optional<SigninForm> parse_signin_form(const FormFields& form, std::string& error) {
    Reader r(form, error);
    SigninForm f;
    r.session_sid(f.sid);
    r.email(f.email);
    r.text("pass", f.password, true);
    r.key(f.key);
    r.second_secret(f.key2);
    r.version(f.version);
    // The device may be absent at sign-in, unlike in the guest forms.
    r.text("d", f.device, false);
    return done(r, std::move(f));
}

std::optional<ResetChallengeForm> parse_reset_challenge_form(const FormFields& form, std::string& error) {
    Reader r(form, error);
    ResetChallengeForm f;
    if (auto v = r.get("sid")) {
        // 33 to 51 bytes are 44 to 68 base64 characters, so a 24-character session sid does not
        // pass here.
        f.sid = base64_field(*v);
        if (!base64_of_size(f.sid, 33, 51)) r.fail("sid");
    } else {
        r.fail("sid missing");
    }
    r.version(f.version);
    return done(r, std::move(f));
}

std::optional<ResetForm> parse_reset_form(const FormFields& form, std::string& error) {
    Reader r(form, error);
    ResetForm f;
    if (auto v = r.get("sid")) {
        f.sid = base64_field(*v);
        if (!base64_of_size(f.sid, 33, 51)) r.fail("sid");
    } else {
        r.fail("sid missing");
    }
    r.email(f.email);
    r.text("cap", f.answer, true);
    r.version(f.version);
    return done(r, std::move(f));
}

std::optional<std::string> parse_link_token(const FormFields& form, std::string& error) {
    Reader r(form, error);
    std::string t;
    r.text("t", t, true);
    // A token of the wrong shape is turned away before anyone has to look it up.
    if (r.ok() && !token_shape_ok(t)) r.fail("t");
    return done(r, std::move(t));
}

// Whether the two passwords agree is left to the caller, which can then tell the visitor what was
// wrong.
std::optional<NewPasswordForm> parse_new_password_form(const FormFields& form, std::string& error) {
    Reader r(form, error);
    NewPasswordForm f;
    r.text("t", f.token, true);
    if (r.ok() && !token_shape_ok(f.token)) r.fail("t");
    r.text("pass", f.password, true);
    r.text("pass2", f.confirmation, true);
    return done(r, std::move(f));
}

// There is no error path here, and lengths are not limited either, so the caller has to check both
// values.
SignupFields read_signup_fields(const net::Json& body) {
    SignupFields f;
    net::field(body, "email", f.email);
    net::field(body, "pass", f.password);
    f.email = normalise_email(f.email);
    return f;
}

}  // namespace service
