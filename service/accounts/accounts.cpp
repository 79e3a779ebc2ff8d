/*
 * Answers the account requests: guest creation, sign-in, password reset and registration under an
 * e-mail address. Forms and mail links arrive through add_routes, messages of connected clients
 * through install; both end in storage calls and result codes. Guest creation and password reset
 * take two steps, a picture and then its answer, tied together by a holder string in challenges_.
 * A mail link carries a token, of which storage is given the hash. Registration is answered in
 * parts, because run_signup hashes and mails on the worker and reaches the hub through with_hub.
 */
#include "service/accounts/accounts.h"

#include <openssl/crypto.h>

#include <filesystem>
#include <stdexcept>

#include "net/base64.h"
#include "service/accounts/account_forms.h"
#include "service/accounts/account_pages.h"
#include "service/accounts/challenge_image.h"
#include "service/accounts/email_address.h"
#include "service/accounts/token.h"
#include "service/secure_random.h"
#include "service/wire/hub.h"

namespace service {
namespace {

// Length of a random answer; a configured challenge_text replaces the random one.
constexpr std::size_t kChallengeLength = 5;
constexpr std::size_t kTrackedKeys = 20'000;  // per counter: addresses and e-mail addresses followed
// The queue size under a local name, so that the limit report gives the same number the worker was
// built with.
constexpr std::size_t kSignupQueue = Accounts::kQueuedJobs;
constexpr std::int64_t kMinuteMs = 60'000;

// Challenges are bound to who asked: a device for a new guest, a sid for a password reset.
std::string device_holder(const std::string& device) { return "d:" + device; }
// The prefixes keep the two kinds apart in one store: device "x" is held as "d:x", sid "x" as
// "s:x".
std::string sid_holder(const std::string& sid) { return "s:" + sid; }

// The registration states as the client's result codes. Both the first check and the worker use
// it, so a state has the same code whenever it is found.
int signup_code(SignupCheck::State s) {
    using State = SignupCheck::State;
    switch (s) {
        case State::open: return 1;
        case State::already_member: return 8;
        case State::pending_self: return 6;
        case State::email_member: return 10;
        case State::email_pending: return 7;
        case State::unknown_user: return 9;
    }
    // Reached only by a value outside the enumerators; it then counts as a failure.
    return 9;
}

// `cc` is the request's own counter, sent back so that the client can match an answer that comes
// later.
net::OrderedJson signup_answer(int res, std::int64_t cc, const std::string& email) {
    return net::OrderedJson{{"part", "signup"}, {"res", res}, {"signup_cc", cc}, {"email", email}};
}

// Rounds down, so a mail does not promise more time than the link has: 90 minutes read "1 hour".
// Below a minute the maximum steps in, and 30 seconds read "1 minute" instead of "0 minutes".
std::string hours(std::int64_t ms) {
    const std::int64_t h = ms / 3'600'000;
    if (h >= 1) return std::to_string(h) + (h == 1 ? " hour" : " hours");
    const std::int64_t m = std::max<std::int64_t>(1, ms / 60'000);
    return std::to_string(m) + (m == 1 ? " minute" : " minutes");
}

// The lifetime has to be the one storage was given for the token, or the text and the link
// disagree.
Mail confirmation_mail(const std::string& to, const std::string& url, std::int64_t ttl_ms) {
    return {to, "Confirm your e-mail address for Kestrelo",
            "Hello,\n\n"
            "This address was given to register a Kestrelo account. To confirm it,\n"
            "open this link within " + hours(ttl_ms) + ":\n\n" + url +
                "\n\n"
                "Your level, score and chips stay with the account. If you did not ask\n"
                "for this, ignore this message and nothing will change.\n\n"
                "Kestrelo\n",
            "confirm"};
}

Mail reset_mail(const std::string& to, const std::string& url, std::int64_t ttl_ms) {
    return {to, "Reset your Kestrelo password",
            "Hello,\n\n"
            "A new password was asked for the Kestrelo account of this address. To\n"
            "choose one, open this link within " + hours(ttl_ms) + ":\n\n" + url +
                "\n\n"
                "If you did not ask for this, ignore this message; your password stays\n"
                "as it is.\n\n"
                "Kestrelo\n",
            "reset"};
}

// Runs a form handler so that a standard exception becomes a 500 reply. The details go to the log,
// and the client reads just "server error".
template <class F>
HttpReply guarded(const LogFn& log, const char* what, F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        log(std::string(what) + " failed: " + e.what());
        return result_reply(1, 500, "server error");
    }
}

// The same guard for the pages a person opens in a browser, with a readable page in place of a
// result code.
template <class F>
PageReply guarded_page(const LogFn& log, const char* what, F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        log(std::string(what) + " failed: " + e.what());
        return {500, message_page("Kestrelo", "Something went wrong on our side. Please try again later.")};
    }
}

// Shown when storage does not accept a well-formed token. The visitor is not told whether it was
// unknown, used or too old.
PageReply gone() {
    return {410, message_page("Kestrelo", "This link has expired or has been used already.")};
}

// For a token that is missing or misshapen, found before storage is asked.
PageReply broken_link() {
    return {400, message_page("Kestrelo", "This link is not complete. Open it exactly as it is in the message.")};
}

}  // namespace

// What the worker needs once the request itself is over. It is held by a shared pointer, and the
// password is wiped when the last holder lets go.
struct Accounts::SignupJob {
    std::string sid;
    std::int64_t cc = 0;
    UserId user = 0;
    std::string email;
    std::string password;
    // OPENSSL_cleanse is used because a plain memset just before the memory is freed may be
    // optimised away.
    ~SignupJob() { OPENSSL_cleanse(password.data(), password.size()); }
};

// `ctx` is moved into ctx_ first, so the other initialisers read the settings from ctx_. The
// failure counters share one time window but differ in their limits for an e-mail address and a
// remote address.
Accounts::Accounts(AccountsContext ctx)
    : ctx_(std::move(ctx)),
      hasher_(ctx_.config.accounts.password_cost),
      challenges_(ctx_.config.accounts.max_challenges, ctx_.config.accounts.challenge_ttl_ms),
      challenge_rate_(ctx_.config.accounts.challenges_per_address, kMinuteMs, kTrackedKeys),
      failures_by_email_(ctx_.config.accounts.signin_failures_per_email, ctx_.config.accounts.signin_window_ms,
                         kTrackedKeys),
      failures_by_address_(ctx_.config.accounts.signin_failures_per_address, ctx_.config.accounts.signin_window_ms,
                           kTrackedKeys),
      password_failures_(ctx_.config.accounts.signin_failures_per_email, ctx_.config.accounts.signin_window_ms,
                         kTrackedKeys),
      worker_(kSignupQueue) {
    const AccountSettings& a = ctx_.config.accounts;
    // Without an SMTP address mail goes to the "outbox" folder under the data directory, so the
    // flows work without a mail server.
    if (a.smtp_url.empty())
        mail_ = make_outbox_sender((std::filesystem::path(ctx_.config.data_dir) / "outbox").string(), a.mail_from,
                                   ctx_.clock, ctx_.log);
    else
        mail_ = make_smtp_sender({a.smtp_url, a.smtp_user, a.smtp_password, a.mail_from}, ctx_.clock, ctx_.log);
}

// The worker is stopped before the members are destroyed, because its jobs use the hasher, the
// mail sender and the context.
Accounts::~Accounts() { stop(); }

void Accounts::stop() { worker_.stop(); }

// Has to come before requests are served: entries use its adopt call and UDP address, and links
// fall back on its base.
void Accounts::set_endpoints(AccountsEndpoints endpoints) { endpoints_ = std::move(endpoints); }

// The configured public address wins over the endpoints' base. A missing slash is added, so a base
// ending in "/app" with page "reset" and token T gives "/app/reset?t=T".
std::string Accounts::link(const std::string& page, const std::string& token) const {
    std::string base = ctx_.config.accounts.public_url.empty() ? endpoints_.link_base : ctx_.config.accounts.public_url;
    if (base.empty() || base.back() != '/') base += '/';
    return base + page + "?t=" + token;
}

void Accounts::add_routes(HttpsRoutes& routes) {
    // Wraps a member function as a route handler. The pointer is captured by value because `form`
    // is gone once add_routes returns; `this` has to outlive the routes.
    auto form = [this](HttpReply (Accounts::*f)(const FormFields&, const std::string&)) {
        return [this, f](const FormFields& fields, const std::string& remote) { return (this->*f)(fields, remote); };
    };
    routes.forms.emplace_back("IamANewUser", form(&Accounts::new_user_challenge));
    routes.forms.emplace_back("IamANewUser2", form(&Accounts::new_user));
    routes.forms.emplace_back("signin", form(&Accounts::signin));
    // This name and the next differ only in the case of one letter, so routes must be matched
    // case-sensitively: the first fetches the picture, the second sends the answer.
    routes.forms.emplace_back("forgotpassword", form(&Accounts::reset_challenge));
    routes.forms.emplace_back("forgotPassword", form(&Accounts::reset_request));
    routes.get_pages.emplace_back("confirm", [this](const FormFields& q) { return confirm_page(q); });
    routes.get_pages.emplace_back("reset", [this](const FormFields& q) { return reset_page(q); });
    routes.post_pages.emplace_back("reset", [this](const FormFields& f) { return reset_submit(f); });
}

// A form without a version counts as version 0, so it lands here as soon as the minimum is 1 or
// more.
HttpReply Accounts::too_old() const {
    HttpReply r = result_reply(10);
    r.body.server_msg = 2;
    return r;
}

// Makes a picture for `holder` and returns it as base64 PNG, or nothing when the rate limit or the
// drawing stops it. The rate is tested first, so a refused caller costs no drawing.
std::optional<std::string> Accounts::issue_challenge(const std::string& holder, const std::string& remote) {
    const std::int64_t now = ctx_.clock.now_ms();
    if (!challenge_rate_.take(remote, now)) {
        ctx_.limits.hit(Limit::challenge_rate, ctx_.config.accounts.challenges_per_address);
        return std::nullopt;
    }
    std::string answer = ctx_.config.accounts.challenge_text ? ctx_.config.accounts.challenge_text()
                                                             : random_text(kChallengeAlphabet, kChallengeLength);
    std::string png;
    try {
        png = render_challenge_png(answer, random_u64());
    } catch (const std::exception& e) {
        // The answer has not been stored yet, so a failed drawing leaves no challenge that nobody
        // could see.
        ctx_.log(std::string("picture challenge failed: ") + e.what());
        return std::nullopt;
    }
    if (challenges_.put(holder, answer, now)) ctx_.limits.hit(Limit::challenges, ctx_.config.accounts.max_challenges);
    // Wiped only after the drawing and the store have had it; nothing below may use the answer.
    OPENSSL_cleanse(answer.data(), answer.size());
    return net::base64_encode(net::as_bytes(png));
}

// `res` reaches the client only together with a picture. If none can be made the result is 1, so a
// wrong answer that would give 3 gives 1 once the rate limit is reached.
HttpReply Accounts::with_new_challenge(int res, const std::string& holder, const std::string& remote) {
    auto cap = issue_challenge(holder, remote);
    if (!cap) return result_reply(1);
    HttpReply r = result_reply(res);
    r.body.cap = std::move(*cap);
    return r;
}

// First step for a guest: the picture is bound to the device, so new_user must be sent the same
// device value.
HttpReply Accounts::new_user_challenge(const FormFields& fields, const std::string& remote) {
    return guarded(ctx_.log, "new guest picture", [&] {
        std::string error;
        const auto f = parse_challenge_form(fields, error);
        if (!f) return bad_request(error);
        if (f->version < ctx_.config.game.app_min_version) return too_old();
        return with_new_challenge(0, device_holder(f->device), remote);
    });
}

// Second step for a guest: checks version, sid and answer in that order, then has storage create
// the user with the start values and its session together.
HttpReply Accounts::new_user(const FormFields& fields, const std::string& remote) {
    return guarded(ctx_.log, "guest creation", [&] {
        std::string error;
        const auto f = parse_guest_form(fields, error);
        if (!f) return bad_request(error);
        if (f->version < ctx_.config.game.app_min_version) return too_old();
        // A taken sid is told before the answer is used up: the client retries with new keys
        // and the same answer.
        if (ctx_.storage.find_session(f->sid)) return result_reply(4);
        const std::int64_t now = ctx_.clock.now_ms();
        const std::string holder = device_holder(f->device);
        // A wrong answer and a missing challenge are treated alike: either way the client gets 3
        // and a new picture to try.
        if (challenges_.take(holder, f->answer, now) != ChallengeStore::Verdict::right)
            return with_new_challenge(3, holder, remote);

        const GameSettings& g = ctx_.config.game;
        // The fields are filled by position, so their order must follow EntryRequest. key2 goes in
        // as a hash, while key is kept as it is.
        EntryRequest req{hash_secret(f->key2), f->sid,   f->key, f->device, f->model,
                         f->version,           now,      ctx_.config.limits.max_devices_per_user};
        NewUser guest;
        guest.level = g.start_level;
        guest.chips = g.start_chips;
        guest.theme = g.default_theme;
        const EntryResult e = ctx_.storage.create_guest(guest, req);
        // The earlier lookup does not reserve the sid, so another request may have taken it since;
        // that also comes back as 4.
        if (e.outcome != EntryResult::Outcome::accepted) return result_reply(4);
        // The new session and whatever it replaced are passed on before the reply is built, so the
        // client hears of its entry only afterwards.
        endpoints_.adopt(e.session, e.replaced);
        ctx_.log("new guest " + std::to_string(e.user.id));
        return handover_reply(e.user, g, endpoints_.udp_host, endpoints_.udp_port);
    });
}

// The order of the checks decides what a caller can learn: form, version and address shape first,
// then the failure limits, then the password, and only after a right password the bans.
HttpReply Accounts::signin(const FormFields& fields, const std::string& remote) {
    return guarded(ctx_.log, "sign-in", [&] {
        std::string error;
        const auto f = parse_signin_form(fields, error);
        if (!f) return bad_request(error);
        if (f->version < ctx_.config.game.app_min_version) return too_old();
        if (!email_ok(f->email)) return result_reply(5);
        const std::int64_t now = ctx_.clock.now_ms();

        // Refused attempts cost the same time and say the same as a wrong password.
        if (failures_by_email_.full(f->email, now) || failures_by_address_.full(remote, now)) {
            hasher_.verify_nothing(f->password);
            ctx_.limits.hit(Limit::signin_failures, ctx_.config.accounts.signin_failures_per_email);
            return result_reply(3);
        }
        // An unknown address, an account without a password hash and a password of impossible
        // length all take the verify_nothing path, so the time taken does not show whether the
        // address is registered.
        const auto member = ctx_.storage.find_member(f->email);
        bool right = false;
        if (member && !member->password_hash.empty() && password_ok(f->password))
            right = hasher_.verify(member->password_hash, f->password);
        else
            hasher_.verify_nothing(f->password);
        if (!right) {
            // Counted under both keys: one slows guessing at a single account from many places,
            // the other guessing at many accounts from one place.
            failures_by_email_.add(f->email, now);
            failures_by_address_.add(remote, now);
            return result_reply(3);
        }
        // Only the e-mail counter is cleared. The remote address keeps its failures, so signing in
        // to one account does not buy new guesses at others.
        failures_by_email_.clear(f->email);

        const User& u = member->user;
        // -1 bans whatever the time is; otherwise the ban ends at the given moment: at now = 1000,
        // 1001 is still banned and 1000 is not. `ttl` carries that moment, not the time left.
        if (u.banned_until == -1 || u.banned_until > now) {
            HttpReply r = result_reply(6);
            r.body.ttl = u.banned_until;
            return r;
        }
        // The empty braces stand for the model, which the sign-in form does not have.
        EntryRequest req{hash_secret(f->key2), f->sid, f->key, f->device, {},
                         f->version,           now,    ctx_.config.limits.max_devices_per_user};
        const EntryResult e = ctx_.storage.enter_member(u.id, req);
        using Outcome = EntryResult::Outcome;
        switch (e.outcome) {
            case Outcome::accepted: break;
            case Outcome::device_banned: return result_reply(7);
            case Outcome::sid_taken: return result_reply(4);
            // The account was found a moment ago, so it went in between; the client is told the
            // same as for a wrong password.
            case Outcome::unknown_user: return result_reply(3);
        }
        endpoints_.adopt(e.session, e.replaced);
        ctx_.log("user " + std::to_string(u.id) + " signed in");
        // Uses the user that storage returned with the entry, not the copy read before the
        // password check.
        return handover_reply(e.user, ctx_.config.game, endpoints_.udp_host, endpoints_.udp_port);
    });
}

// First step of a reset: the picture is bound to the sid, which the client has to send again with
// its answer.
HttpReply Accounts::reset_challenge(const FormFields& fields, const std::string& remote) {
    return guarded(ctx_.log, "reset picture", [&] {
        std::string error;
        const auto f = parse_reset_challenge_form(fields, error);
        if (!f) return bad_request(error);
        if (f->version < ctx_.config.game.app_min_version) return too_old();
        return with_new_challenge(0, sid_holder(f->sid), remote);
    });
}

// Second step of a reset: takes the answer, looks up the member, stores the token's hash, then
// mails the link. Storing comes before mailing, so the link works as soon as it arrives.
HttpReply Accounts::reset_request(const FormFields& fields, const std::string& remote) {
    return guarded(ctx_.log, "password reset", [&] {
        std::string error;
        const auto f = parse_reset_form(fields, error);
        if (!f) return bad_request(error);
        if (f->version < ctx_.config.game.app_min_version) return too_old();
        const std::int64_t now = ctx_.clock.now_ms();
        const std::string holder = sid_holder(f->sid);
        // A missing challenge gives 7 without a picture, so the client starts again with
        // reset_challenge; a wrong answer gives 6 with a new one.
        switch (challenges_.take(holder, f->answer, now)) {
            case ChallengeStore::Verdict::missing: return result_reply(7);
            case ChallengeStore::Verdict::wrong: return with_new_challenge(6, holder, remote);
            case ChallengeStore::Verdict::right: break;
        }
        // The right answer has been used up by now, so this refusal and the next bring a new
        // picture with them.
        if (!email_ok(f->email)) return with_new_challenge(3, holder, remote);
        const auto member = ctx_.storage.find_member(f->email);
        if (!member) return with_new_challenge(4, holder, remote);

        const AccountSettings& a = ctx_.config.accounts;
        // The token itself goes only into the mail; storage gets its hash, so stored data alone
        // does not yield a working link.
        const std::string token = new_token();
        const SecretHash token_hash = hash_secret(token);
        // Storage may turn the request down, given the resend interval; the client then gets 5 and
        // no mail is sent.
        if (!ctx_.storage.begin_reset(member->user.id, token_hash, now, now + a.reset_ttl_ms, a.reset_resend_ms))
            return result_reply(5);
        if (!mail_->send(reset_mail(f->email, link("reset", token), a.reset_ttl_ms), {})) {
            // Nobody received this token, so its entry is withdrawn before the failure is
            // reported.
            ctx_.storage.cancel_reset(token_hash);
            return result_reply(8);
        }
        ctx_.log("password reset mail for user " + std::to_string(member->user.id));
        return result_reply(0);
    });
}

// Opening the link is the confirmation itself; there is no further button. The address in the
// texts is escaped by message_page.
PageReply Accounts::confirm_page(const FormFields& query) {
    return guarded_page(ctx_.log, "confirmation", [&]() -> PageReply {
        std::string error;
        const auto token = parse_link_token(query, error);
        if (!token) return broken_link();
        const Confirmation c = ctx_.storage.confirm_signup(hash_secret(*token), ctx_.clock.now_ms());
        switch (c.outcome) {
            case Confirmation::Outcome::unknown: return gone();
            // The address can become another account's between the mail and the click, so storage
            // decides again here.
            case Confirmation::Outcome::email_taken:
                return {409, message_page("Kestrelo", "The address " + c.email +
                                                          " belongs to another account by now, so it cannot be "
                                                          "confirmed for this one.")};
            case Confirmation::Outcome::confirmed: break;
        }
        ctx_.log("user " + std::to_string(c.user) + " confirmed an address");
        return {200, message_page("Address confirmed", "The address " + c.email +
                                                           " is confirmed. Open Kestrelo to finish your "
                                                           "registration; your level, score and chips stay yours.")};
    });
}

// Only looks the token up and shows the form, so opening the link, or a mail program fetching it
// in advance, does not use it up.
PageReply Accounts::reset_page(const FormFields& query) {
    return guarded_page(ctx_.log, "reset page", [&]() -> PageReply {
        std::string error;
        const auto token = parse_link_token(query, error);
        if (!token) return broken_link();
        if (!ctx_.storage.reset_user(hash_secret(*token), ctx_.clock.now_ms())) return gone();
        return {200, reset_form_page(*token, {})};
    });
}

// Tests the token before the passwords, so a dead link is reported as such. Each password error
// shows the form again with the same token, which is used up only by finish_reset.
PageReply Accounts::reset_submit(const FormFields& fields) {
    return guarded_page(ctx_.log, "new password", [&]() -> PageReply {
        std::string error;
        const auto token = parse_link_token(fields, error);
        if (!token) return broken_link();
        const SecretHash token_hash = hash_secret(*token);
        if (!ctx_.storage.reset_user(token_hash, ctx_.clock.now_ms())) return gone();
        const auto f = parse_new_password_form(fields, error);
        // The parser's own message names form fields, so the visitor gets this sentence instead.
        if (!f) return {400, reset_form_page(*token, "Fill in both fields.")};
        if (f->password != f->confirmation) return {400, reset_form_page(*token, "The two passwords are not the same.")};
        if (!password_ok(f->password)) return {400, reset_form_page(*token, "The password must be 8 to 20 characters.")};
        const auto user = ctx_.storage.finish_reset(token_hash, hasher_.hash(f->password), ctx_.clock.now_ms());
        // The earlier lookup does not claim the token. Of two submissions at once the second can
        // pass it and still be refused here.
        if (!user) return gone();
        ctx_.log("user " + std::to_string(*user) + " chose a new password");
        return {200, message_page("Password changed", "Your password has been changed. Sign in with it in Kestrelo.")};
    });
}

// Registers the messages of connected clients. Registration first does the quick checks and
// answers at once if one fails; otherwise it hands a job to the worker.
void Accounts::install(Hub& hub) {
    install_password_change(hub);
    hub.handle("am_i_a_member", [this](RequestContext& ctx) {
        ctx.reply(net::OrderedJson{{"part", "am_i_a_member"}, {"member", ctx_.storage.is_member(ctx.session.user) ? 1 : 0}});
    });
    hub.handle("signup", [this](RequestContext& ctx) {
        const std::int64_t cc = ctx.request.cc;
        SignupFields f = read_signup_fields(ctx.request.body);
        // An over-long address is not sent back; the answer then carries an empty one.
        const std::string email = f.email.size() > kMaxEmailLength ? std::string() : f.email;
        auto answer = [&](int res, const std::string& shown) { ctx.reply(signup_answer(res, cc, shown)); };
        if (!ctx_.config.accounts.signup_open) return answer(3, email);
        if (!email_ok(f.email)) return answer(4, email);
        if (!password_ok(f.password)) return answer(5, email);
        // A first look that spares the worker hopeless requests. It reserves nothing, so
        // begin_signup checks again. The answer shows the address storage reports, which need not
        // be the one just typed.
        const SignupCheck c = ctx_.storage.check_signup(ctx.session.user, f.email, ctx.now_ms);
        if (c.state != SignupCheck::State::open) return answer(signup_code(c.state), c.email);

        // Hashing and mail take long: they run on the worker, and the answer follows.
        auto job = std::make_shared<SignupJob>();
        // The job keeps the sid instead of the context, which belongs to this request and may be
        // gone when the worker answers.
        job->sid = ctx.session.sid;
        job->cc = cc;
        job->user = ctx.session.user;
        job->email = f.email;
        job->password = std::move(f.password);
        // A full queue refuses the job; the client gets 9 at once instead of waiting for an answer
        // that would not come.
        if (!worker_.post([this, job] { run_signup(*job); })) {
            ctx_.limits.hit(Limit::account_queue, kSignupQueue);
            return answer(9, email);
        }
        // The request stays open: 11 only says that work is under way, and run_signup gives the
        // final answer under the same cc.
        ctx.defer();
        ctx.hub.push(ctx.session.sid, signup_answer(11, cc, email));
    });
}

// Runs on the worker. `res` starts as 9, so an exception or a failed mail needs no code of its
// own.
void Accounts::run_signup(SignupJob& job) {
    int res = 9;
    std::string email = job.email;
    try {
        const std::string password_hash = hasher_.hash(job.password);
        const std::string token = new_token();
        const SecretHash token_hash = hash_secret(token);
        const std::int64_t now = ctx_.clock.now_ms();
        const AccountSettings& a = ctx_.config.accounts;
        // Time has passed in the queue and in hashing, so storage decides again, and with an open
        // state records the request. Only then is there a token worth mailing.
        const SignupCheck c =
            ctx_.storage.begin_signup(job.user, job.email, password_hash, token_hash, now, now + a.confirm_ttl_ms);
        if (c.state != SignupCheck::State::open) {
            res = signup_code(c.state);
            email = c.email;
        } else {
            // The client's resend timer starts again with every 11, so a slow mail server does
            // not make it give the request up.
            auto waiting = [this, &job] {
                ctx_.with_hub([&](Hub& hub) { hub.push(job.sid, signup_answer(11, job.cc, job.email)); });
            };
            if (mail_->send(confirmation_mail(job.email, link("confirm", token), a.confirm_ttl_ms), waiting)) {
                res = 1;
                ctx_.log("registration of user " + std::to_string(job.user) + " waits for its confirmation");
            } else {
                // The token hash goes along with the user, so that the entry withdrawn is the one
                // made for this mail.
                ctx_.storage.cancel_signup(job.user, token_hash);
            }
        }
    } catch (const std::exception& e) {
        // The exception stops here, so the client still gets its final answer.
        ctx_.log(std::string("registration failed: ") + e.what());
    }
    // All outcomes meet here, outside the try block, so the deferred request gets one final reply
    // whether the job succeeded, was refused or threw.
    ctx_.with_hub([&](Hub& hub) { hub.reply_later(job.sid, job.cc, signup_answer(res, job.cc, email)); });
}

}  // namespace service
