/*
 * Drives the welcome, guest, sign-in, password-reset, registration and reminder panels through a
 * fixture that pairs the client with a scripted HTTP server and a simulated clock. A test usually
 * scripts the replies for a path, brings the core up with start() or ready(), opens a panel,
 * types, presses a button, waits for the answer, then examines panels, message box, posted form
 * and stored state. Replies have to be scripted before the action that requests them. Tables of
 * rows cover validation and server result codes, and the hand-over tests follow an accepted reply
 * into the preferences, the secret store and the first datagram.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "accounts_fixture.h"
#include "core/net_check.h"
#include "core/new_version_released.h"
#include "core/preference_keys.h"
#include "engine/log.h"
#include "net/base64.h"

using namespace kestrelo;
using namespace kestrelo::testing;
using L = App_Language;

namespace {

// A successful reply shared by the guest and sign-in tests. Two values are chosen to show
// differences: admin is 1, yet a guest must still end with admin 0, and _v is 21 while the client
// posts 20, which goes with the new-version panel being shown.
const std::string accepted = R"({"res":0,"id":"u42","port":4000,"ip":"127.0.0.1","admin":1,"_v":21,"hokm_table_level":"0,1,2"})";

// Goes through edit(), the path that a read-only field ignores, so a test typing into a locked
// field leaves its text as it was.
void type(ui::InputField* f, const QString& text) { f->edit(text); }

// A message box on screen with no buttons that closes by itself after `seconds`.
void expect_notice(AccountsFixture& t, const Text& text, double seconds, const char* row) {
    // The box must already be on screen when this runs, because the time is measured from here.
    // The row name is added to each failure so that a table test tells which row broke.
    EXPECT_EQ(t.message(), t.tr(text)) << row;
    EXPECT_FALSE(t.core().message->button_row()->active()) << row;
    // Brackets the closing time by 0.3 s on both sides. For a notice of 4 seconds the box must
    // still be up at 3.7 and gone at 4.3, so a timer that is clearly too short or too long fails.
    t.f.loop.run_for(seconds - 0.3);
    EXPECT_TRUE(t.core().message->shown()) << row;
    t.f.loop.run_for(0.6);
    EXPECT_FALSE(t.core().message->shown()) << row;
}

// An OK box over a locked screen that closes after `seconds` (0: stays).
void expect_locked_ok(AccountsFixture& t, const QString& text, double seconds, const char* row) {
    EXPECT_EQ(t.message(), text) << row;
    EXPECT_TRUE(t.core().message->ok_center()->active()) << row;
    EXPECT_TRUE(t.core().message->lock_screen()->active()) << row;
    // With 30 the loop runs 30.3 seconds and the box must have closed. With 0 it runs two minutes
    // and the box must still be there, which is how a box without a timer is told from one with a
    // long timer.
    t.f.loop.run_for(seconds > 0 ? seconds + 0.3 : 120);
    // One comparison serves both cases: shown() has to be true exactly when seconds is 0.
    EXPECT_EQ(t.core().message->shown(), seconds == 0) << row;
}

}  // namespace

// Read-only stops typing but not focus: focus() is called while the field is still not
// interactable, and it must both set the focused state and emit one request for the view to act
// on.
TEST(InputField, TypingIsIgnoredWhileReadOnlyAndFocusIsAskedOfTheView) {
    ui::InputField f;
    QSignalSpy asked(&f, &ui::InputField::focusRequested);
    f.edit("typed");
    f.set_interactable(false);
    f.edit("ignored");
    EXPECT_EQ(f.text(), "typed");
    f.focus();
    EXPECT_TRUE(f.focused());
    EXPECT_EQ(asked.count(), 1);
    f.set_align(ui::Align::right);
    EXPECT_EQ(f.placeholder()->align(), ui::Align::right);
}

TEST(Welcome, ANewDeviceGetsTheWelcomePanelAndChoosesItsLanguageThere) {
    AccountsFixture t;
    // Result 3 from appup is the reply that leads a device to the welcome panel; the other tests
    // that start from that panel script the same one.
    t.server.script("appup", {R"({"res":3})"});
    t.core().start();
    // Waiting for the spinner to go as well as for the panel matters, since the checks and presses
    // that follow assume that the start-up request is finished.
    ASSERT_TRUE(t.until([&] { return t.a.pnl_new_user.shown() && !t.spinner(); }));
    auto& w = t.a.pnl_new_user;
    EXPECT_EQ(w.language_list()->options(), QStringList({"English", "پارسی", "فارسی"}));
    // The value is a position in the list above, counted from 0, so 2 is the third entry, and the
    // captions are expected in Farsi before anything has been chosen.
    EXPECT_EQ(w.language_list()->value(), 2);
    EXPECT_EQ(w.new_user()->caption()->text(), messages::i_am_new_user[L::Farsi]);
    EXPECT_EQ(w.sign_in_desc()->align(), ui::Align::right);

    // Choosing an entry must take effect on the open panel at once: captions are retranslated and
    // the alignment flips from right to left, without the panel being reopened.
    w.language_list()->choose(0);
    EXPECT_EQ(t.core().app_language, L::English);
    EXPECT_FALSE(t.core().App_RightToLeft);
    EXPECT_EQ(w.new_user()->caption()->text(), "I am a new user");
    EXPECT_EQ(w.sign_in_desc()->text(), "If you have already joined");
    EXPECT_EQ(w.sign_in_desc()->align(), ui::Align::left);
    EXPECT_EQ(w.language_list()->value(), 0);
    EXPECT_FALSE(t.f.prefs.has_key(pref::language));  // stored only with an account

    // The forms opened from here are laid out in the chosen language.
    w.btn_signin_onclick();
    EXPECT_EQ(t.a.pnl_signin.email()->placeholder()->text(), "Enter email address");
    // The first back key closes only the sign-in form; it takes a second one, reaching the welcome
    // panel, to raise the quit question.
    t.back_key();
    EXPECT_FALSE(t.a.pnl_signin.shown());
    t.back_key();  // the welcome panel itself: the quit question
    EXPECT_EQ(t.message(), "Quit?");
}

TEST(Validation, EachFormRefusesInOrderAndSendsWhatWasTyped) {
    // A row either names a refusal and the field that must receive focus, or leaves refusal null
    // and supplies sent to inspect the posted form. The unused function stays empty, and calling
    // an empty std::function throws, so the loop picks the branch by refusal before it touches
    // either one.
    struct Case {
        const char* name;
        std::function<void(AccountsFixture&)> act;  // open, type, press
        const Text* refusal;                        // nullptr: sent
        std::function<ui::InputField*(Accounts&)> focused;
        std::string path;
        std::function<void(const AccountsServer::Post&)> sent;
    };
    // Returns the action rather than performing it, because the fixture for the row does not exist
    // until the loop runs. The text is captured by copy since the returned lambda outlives this
    // call. ASSERT_TRUE returns from the inner lambda only, not from the test.
    auto guest = [](QString cap) {
        return [cap](AccountsFixture& t) {
            ASSERT_TRUE(t.guest_panel());
            type(t.a.pnl_i_am_a_new_user.captcha(), cap);
            t.a.pnl_i_am_a_new_user.btn_i_am_new_user_onclick();
        };
    };
    // Enters through the welcome panel's button, and fills both fields before pressing, so a row
    // can hold two faults and show which one is reported first.
    auto signin = [](QString email, QString pass) {
        return [email, pass](AccountsFixture& t) {
            t.a.pnl_new_user.btn_signin_onclick();
            type(t.a.pnl_signin.email(), email);
            type(t.a.pnl_signin.password(), pass);
            t.a.pnl_signin.btn_signin_onclick();
        };
    };
    // The reset form needs its captcha before it can be submitted, hence the fixture helper that
    // opens it and reports whether that worked.
    auto forgot = [](QString email, QString cap) {
        return [email, cap](AccountsFixture& t) {
            ASSERT_TRUE(t.forgot_panel());
            type(t.a.pnl_forgot_pass.email(), email);
            type(t.a.pnl_forgot_pass.captcha(), cap);
            t.a.pnl_forgot_pass.btn_forgot_my_password_onclick();
        };
    };
    // These return the live field of a given fixture's panels. The loop compares the pointers to
    // find out which form a field belongs to, so they must keep yielding the same object for the
    // same fixture.
    auto guest_input = [](Accounts& a) { return a.pnl_i_am_a_new_user.captcha(); };
    auto signin_email = [](Accounts& a) { return a.pnl_signin.email(); };
    auto signin_pass = [](Accounts& a) { return a.pnl_signin.password(); };
    auto forgot_email = [](Accounts& a) { return a.pnl_forgot_pass.email(); };
    auto forgot_cap = [](Accounts& a) { return a.pnl_forgot_pass.captcha(); };
    using Names = std::vector<std::string>;

    // Rows sit on both sides of the limits: three captcha characters are refused and four are
    // sent, and a seven-character password is refused. Where two fields are bad, the expected
    // message and focus belong to the one checked first.
    const Case cases[] = {
        {"captcha of 3", guest("abc"), &messages::enter_captcha_star, guest_input, "IamANewUser2", {}},
        {"captcha of 4", guest("a7Kq"), nullptr, {}, "IamANewUser2",
         [](const AccountsServer::Post& p) {
             // Comparing whole vectors makes the check strict: a form field added, dropped or
             // moved in the list breaks it, not just a wrong value.
             EXPECT_EQ(p.names(), (Names{"sid", "key", "key2", "_v", "cap", "d", "dm"}));
             EXPECT_EQ(p.at("cap"), "a7Kq");
             EXPECT_EQ(p.at("_v"), "20");
         }},
        {"sign-in without e-mail", signin("", "password1"), &messages::enter_email_address_star, signin_email, "signin", {}},
        {"sign-in with a bad e-mail", signin("player@", "password1"), &messages::invalid_email_address, signin_email,
         "signin", {}},
        // The address is checked before the password, whatever the password.
        {"bad e-mail and short password", signin("player", "short"), &messages::invalid_email_address, signin_email,
         "signin", {}},
        {"password of 7", signin("player@example.com", "1234567"), &messages::minimum_pass_length, signin_pass, "signin",
         {}},
        {"password of 8 with quotes, sent as typed, e-mail in lower case",
         signin("Player.One@Example.COM", R"(a"b\c'd x)"), nullptr, {}, "signin",
         [](const AccountsServer::Post& p) {
             EXPECT_EQ(p.names(), (Names{"sid", "email", "pass", "key", "key2", "_v", "d"}));
             // The address is lowered before it is posted, while the password below must arrive
             // unchanged, including quotes, backslash and space.
             EXPECT_EQ(p.at("email"), "player.one@example.com");
             EXPECT_EQ(p.at("pass"), R"(a"b\c'd x)");
         }},
        {"a character outside the basic plane counts once", signin("p@example.com", "😀😀😀😀1234"), nullptr, {},
         "signin", [](const AccountsServer::Post& p) { EXPECT_EQ(p.at("pass"), "😀😀😀😀1234"); }},
        {"reset without e-mail", forgot("", "abcd"), &messages::enter_email_address_star, forgot_email, "forgotPassword",
         {}},
        {"reset with a bad e-mail", forgot("a@b", "abcd"), &messages::invalid_email_address, forgot_email,
         "forgotPassword", {}},
        {"reset with a captcha of 3", forgot("a@example.com", "abc"), &messages::enter_captcha_star, forgot_cap,
         "forgotPassword", {}},
        {"reset accepted", forgot("Me@Example.com", "wxyz"), nullptr, {}, "forgotPassword",
         [](const AccountsServer::Post& p) {
             EXPECT_EQ(p.names(), (Names{"sid", "email", "cap", "_v"}));
             EXPECT_EQ(p.at("email"), "me@example.com");
             EXPECT_EQ(p.at("cap"), "wxyz");
         }},
    };
    for (const auto& c : cases) {
        // A new fixture for each row keeps typed text, focus and request counts of one row from
        // reaching the next.
        AccountsFixture t;
        // A refused row should leave this reply unused. For a sent row the result code does not
        // matter, as only the request is examined.
        t.server.script(c.path, {R"({"res":1})"});
        t.ready();
        c.act(t);
        if (c.refusal) {
            // Ten ticks of 1/30 s give the client about a third of a second of simulated time, so
            // a request that was wrongly queued has a chance to reach the server before the count
            // is checked.
            for (int i = 0; i < 10; ++i) t.f.loop.tick(1.0 / 30);
            EXPECT_EQ(t.server.count(c.path), 0u) << c.name;
            EXPECT_FALSE(t.spinner()) << c.name;
            ui::InputField* want = c.focused(t.a);
            EXPECT_TRUE(want->focused()) << c.name;
            // Each form shows its refusal in its own error label, so the label is chosen from the
            // focused field: the guest captcha, then either sign-in field, and otherwise the reset
            // form.
            const QString error = want == guest_input(t.a)   ? t.a.pnl_i_am_a_new_user.error()->text()
                                  : want == signin_email(t.a) || want == signin_pass(t.a) ? t.a.pnl_signin.error()->text()
                                                                                           : t.a.pnl_forgot_pass.error()->text();
            EXPECT_EQ(error, t.tr(*c.refusal)) << c.name;
        } else {
            // Checked before waiting, since the spinner belongs to the time between the press and
            // the answer and may be gone afterwards.
            EXPECT_TRUE(t.spinner()) << c.name;
            // Has to be an ASSERT: without a recorded post, the at(0) on the next line would
            // throw.
            ASSERT_TRUE(t.answered(c.path)) << c.name;
            c.sent(t.server.posts(c.path).at(0));
        }
    }
}

TEST(Failures, EveryRowOfTheFailureTablesEndsInItsOutcome) {
    // The path decides which action the loop performs, and bodies are the replies in the order
    // they are given out. A row with two bodies expects the client to send a second request by
    // itself, and its check has to wait for that one.
    struct Row {
        const char* name;
        std::string path;
        std::deque<std::string> bodies;
        std::function<void(AccountsFixture&, const char*)> check;
    };
    // Notices last 4 seconds in the guest rows and 5 in the sign-in and reset rows. The unreadable
    // replies differ on purpose in shape: HTML, a cut-off object, a bare word, and an array that
    // is valid JSON but not an object; all must end in the network error.
    const Row rows[] = {
        // Guest creation, captcha fetch.
        {"fetch 1", "IamANewUser", {R"({"res":1})"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_FALSE(t.a.pnl_i_am_a_new_user.shown()) << n;
             EXPECT_FALSE(t.spinner()) << n;
             expect_notice(t, messages::server_error_try_later, 4, n);
         }},
        {"fetch 10", "IamANewUser", {R"({"res":10,"server_msg":2})"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_FALSE(t.a.pnl_i_am_a_new_user.shown()) << n;
             // server_msg selects the text, and not by a fixed offset: 2 gives manager_26 here,
             // while 0 gives manager_25 in the guest submit row and 3 gives manager_27 in the
             // sign-in row.
             EXPECT_EQ(t.message(), t.tr(messages::manager_26)) << n;
         }},
        {"fetch bad json", "IamANewUser", {"<html>"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_FALSE(t.a.pnl_i_am_a_new_user.shown()) << n;
             EXPECT_FALSE(t.spinner()) << n;
             expect_notice(t, messages::network_error_try_again, 4, n);
         }},
        {"fetch unlisted", "IamANewUser", {R"({"res":2})"},
         [](AccountsFixture& t, const char* n) {
             // A result code with no entry of its own leaves the panel open without a captcha
             // picture and raises no message.
             EXPECT_TRUE(t.a.pnl_i_am_a_new_user.shown()) << n;
             EXPECT_FALSE(t.a.pnl_i_am_a_new_user.captcha_image()->active()) << n;
             EXPECT_FALSE(t.core().message->shown()) << n;
         }},
        // Guest creation, submit.
        {"guest 1", "IamANewUser2", {R"({"res":1})"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_FALSE(t.spinner()) << n;
             // Unlike a failed captcha fetch, which closes the panel, a failed submit keeps it
             // open.
             EXPECT_TRUE(t.a.pnl_i_am_a_new_user.shown()) << n;
             expect_notice(t, messages::server_error_try_later, 4, n);
         }},
        {"guest 3", "IamANewUser2", {with_captcha(R"("res":3)")},
         [](AccountsFixture& t, const char* n) {
             auto& g = t.a.pnl_i_am_a_new_user;
             EXPECT_FALSE(t.spinner()) << n;
             EXPECT_TRUE(g.captcha()->text().isEmpty()) << n;
             EXPECT_TRUE(g.captcha()->focused()) << n;
             // The refusal carries a new captcha. Comparing with the picture saved before the
             // press proves that it replaced the old one, which a check for any picture at all
             // would not.
             EXPECT_NE(g.captcha_image()->source(), t.captcha_before) << n;
             expect_notice(t, messages::invalid_captcha, 4, n);
         }},
        {"guest 4, then 0", "IamANewUser2", {R"({"res":4})", accepted},
         [](AccountsFixture& t, const char* n) {
             // The loop has waited for the first answer only. Result 4 makes the client submit
             // again without a press, so the second answer has to be awaited here before both
             // posts are read.
             ASSERT_TRUE(t.answered("IamANewUser2", 2)) << n;
             const auto posts = t.server.posts("IamANewUser2");
             // The repeat must not reuse anything from the refused attempt: session id and both
             // keys are all drawn again.
             for (const char* k : {"sid", "key", "key2"}) EXPECT_NE(posts[0].at(k), posts[1].at(k)) << n << " " << k;
             EXPECT_EQ(t.core().my_id, "u42") << n;
         }},
        {"guest 10", "IamANewUser2", {R"({"res":10,"server_msg":0})"},
         [](AccountsFixture& t, const char* n) { EXPECT_EQ(t.message(), t.tr(messages::manager_25)) << n; }},
        {"guest bad json", "IamANewUser2", {"{"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_FALSE(t.spinner()) << n;
             expect_notice(t, messages::network_error_try_again, 4, n);
         }},
        // Sign-in.
        {"sign-in 1", "signin", {R"({"res":1})"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_FALSE(t.spinner()) << n;
             expect_notice(t, messages::server_error_try_later, 5, n);
         }},
        {"sign-in 3", "signin", {R"({"res":3})"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_TRUE(t.a.pnl_signin.email()->focused()) << n;
             expect_notice(t, messages::https_5, 5, n);
         }},
        {"sign-in 4, then 1", "signin", {R"({"res":4})", R"({"res":1})"},
         [](AccountsFixture& t, const char* n) {
             ASSERT_TRUE(t.answered("signin", 2)) << n;
             const auto posts = t.server.posts("signin");
             for (const char* k : {"sid", "key", "key2"}) EXPECT_NE(posts[0].at(k), posts[1].at(k)) << n << " " << k;
             // Only the session values change on a repeat; the password typed once is sent again
             // as it was.
             EXPECT_EQ(posts[0].at("pass"), posts[1].at("pass")) << n;
         }},
        {"sign-in 5", "signin", {R"({"res":5})"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_TRUE(t.a.pnl_signin.email()->focused()) << n;
             expect_notice(t, messages::invalid_email_address_2, 5, n);
         }},
        {"sign-in 6, open-ended", "signin", {R"({"res":6,"ttl":-1})"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_EQ(t.message(), t.tr(messages::account_ban)) << n;
             // With an open-ended ban the centre button is labelled as quitting, and pressing it
             // must ask the application to quit rather than just close the box.
             EXPECT_EQ(t.core().message->ok_center()->caption()->text(), t.tr(messages::quit)) << n;
             EXPECT_TRUE(t.core().message->lock_screen()->active()) << n;
             QSignalSpy quit(&t.core(), &mysocket::quitRequested);
             // Two simulated minutes show that this box has no timer, so the player cannot wait it
             // out.
             t.f.loop.run_for(120);
             EXPECT_TRUE(t.core().message->shown()) << n;
             t.core().message->btn_ok_onclick();
             EXPECT_EQ(quit.count(), 1) << n;
         }},
        {"sign-in 6, until a date", "signin", {R"({"res":6,"ttl":0})"},
         [](AccountsFixture& t, const char* n) {
             // Only the first ten characters are compared, because the finished text differs from
             // the template once the date is put in.
             EXPECT_TRUE(t.message().startsWith(t.tr(messages::ban_to).left(10))) << n;
             // A ttl of 0 read as Unix time is 1 January 1970, which falls in the year 1348 of the
             // Solar Hijri calendar; the year is expected in Persian digits.
             EXPECT_TRUE(t.message().contains(QString::fromUtf8("۱۳۴۸"))) << n;
             QSignalSpy quit(&t.core(), &mysocket::quitRequested);
             t.back_key();  // the back key acts as the centre button
             EXPECT_EQ(quit.count(), 1) << n;
         }},
        {"sign-in 7", "signin", {R"({"res":7})"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_TRUE(t.a.pnl_signin.email()->focused()) << n;
             // This box has an OK button and no timer but leaves the screen unlocked, so
             // expect_locked_ok, which demands the lock, does not fit.
             EXPECT_FALSE(t.core().message->lock_screen()->active()) << n;
             EXPECT_EQ(t.message(), t.tr(messages::dnv)) << n;
             EXPECT_TRUE(t.core().message->ok_center()->active()) << n;
             t.f.loop.run_for(120);
             EXPECT_TRUE(t.core().message->shown()) << n;
         }},
        {"sign-in 10", "signin", {R"({"res":10,"server_msg":3})"},
         [](AccountsFixture& t, const char* n) { EXPECT_EQ(t.message(), t.tr(messages::manager_27)) << n; }},
        {"sign-in bad json", "signin", {"[1,2]"},
         [](AccountsFixture& t, const char* n) { expect_notice(t, messages::network_error_try_again, 5, n); }},
        {"sign-in unlisted", "signin", {R"({"res":2})"},
         [](AccountsFixture& t, const char* n) {
             // The spinner has to go even for a code nobody handles; otherwise the form would stay
             // blocked with no message to explain it.
             EXPECT_FALSE(t.spinner()) << n;
             EXPECT_FALSE(t.core().message->shown()) << n;
             EXPECT_TRUE(t.a.pnl_signin.shown()) << n;
         }},
        // Password reset, captcha fetch.
        {"reset fetch 1", "forgotpassword", {R"({"res":1})"},
         [](AccountsFixture& t, const char* n) {
             // When the captcha cannot be fetched the reset form closes, since it cannot be
             // submitted without one.
             EXPECT_FALSE(t.a.pnl_forgot_pass.shown()) << n;
             EXPECT_FALSE(t.spinner()) << n;
             expect_notice(t, messages::server_error_try_later, 5, n);
         }},
        {"reset fetch 10", "forgotpassword", {R"({"res":10,"server_msg":2})"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_FALSE(t.a.pnl_forgot_pass.shown()) << n;
             EXPECT_EQ(t.message(), t.tr(messages::manager_26)) << n;
         }},
        {"reset fetch bad json", "forgotpassword", {"nope"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_FALSE(t.a.pnl_forgot_pass.shown()) << n;
             expect_notice(t, messages::network_error_try_again, 5, n);
         }},
        // Password reset, submit.
        {"reset 0", "forgotPassword", {R"({"res":0})"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_FALSE(t.a.pnl_forgot_pass.shown()) << n;
             EXPECT_FALSE(t.spinner()) << n;
             expect_locked_ok(t, t.tr(messages::forgot_pass_1), 30, n);
         }},
        {"reset 1", "forgotPassword", {R"({"res":1})"},
         [](AccountsFixture& t, const char* n) { expect_notice(t, messages::server_error_try_later, 5, n); }},
        {"reset 8", "forgotPassword", {R"({"res":8})"},
         [](AccountsFixture& t, const char* n) { expect_notice(t, messages::server_error_try_later, 5, n); }},
        {"reset 3", "forgotPassword", {with_captcha(R"("res":3)")},
         [](AccountsFixture& t, const char* n) {
             EXPECT_TRUE(t.a.pnl_forgot_pass.captcha()->text().isEmpty()) << n;
             // Focus goes to the address, the field that was refused, although the captcha has
             // been cleared and replaced too. Result 6 below, a wrong captcha, sends focus to the
             // captcha instead.
             EXPECT_TRUE(t.a.pnl_forgot_pass.email()->focused()) << n;
             EXPECT_NE(t.a.pnl_forgot_pass.captcha_image()->source(), t.captcha_before) << n;
             expect_notice(t, messages::invalid_email_address_2, 5, n);
         }},
        {"reset 4", "forgotPassword", {with_captcha(R"("res":4)")},
         [](AccountsFixture& t, const char* n) {
             EXPECT_TRUE(t.a.pnl_forgot_pass.captcha()->text().isEmpty()) << n;
             EXPECT_TRUE(t.a.pnl_forgot_pass.email()->focused()) << n;
             // Result 4 keeps the form open behind the locked box with a fresh captcha, whereas
             // results 0 and 5 close the form before showing theirs.
             EXPECT_TRUE(t.a.pnl_forgot_pass.shown()) << n;
             EXPECT_NE(t.a.pnl_forgot_pass.captcha_image()->source(), t.captcha_before) << n;
             expect_locked_ok(t, t.tr(messages::forgot_pass_2), 30, n);
         }},
        {"reset 5", "forgotPassword", {R"({"res":5})"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_FALSE(t.a.pnl_forgot_pass.shown()) << n;
             expect_locked_ok(t, t.tr(messages::forgot_pass_4), 30, n);
         }},
        {"reset 6", "forgotPassword", {with_captcha(R"("res":6)")},
         [](AccountsFixture& t, const char* n) {
             EXPECT_TRUE(t.a.pnl_forgot_pass.captcha()->text().isEmpty()) << n;
             EXPECT_TRUE(t.a.pnl_forgot_pass.captcha()->focused()) << n;
             EXPECT_NE(t.a.pnl_forgot_pass.captcha_image()->source(), t.captcha_before) << n;
             expect_notice(t, messages::invalid_captcha, 5, n);
         }},
        {"reset 7", "forgotPassword", {R"({"res":7})"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_TRUE(t.a.pnl_forgot_pass.captcha()->text().isEmpty()) << n;
             // The first fetch came from opening the form, so a count of 2 means that result 7
             // made the form ask for another captcha by itself. The new session id shows it is a
             // fresh request and not a repeat.
             ASSERT_TRUE(t.answered("forgotpassword", 2)) << n;
             const auto fetches = t.server.posts("forgotpassword");
             EXPECT_NE(fetches[0].at("sid"), fetches[1].at("sid")) << n;
             EXPECT_FALSE(t.spinner()) << n;
             EXPECT_FALSE(t.core().message->shown()) << n;
         }},
        {"reset 10", "forgotPassword", {R"({"res":10,"server_msg":2})"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_FALSE(t.a.pnl_forgot_pass.shown()) << n;
             EXPECT_EQ(t.message(), t.tr(messages::manager_26)) << n;
         }},
        {"reset bad json", "forgotPassword", {R"({"res":)"},
         [](AccountsFixture& t, const char* n) {
             EXPECT_TRUE(t.a.pnl_forgot_pass.shown()) << n;
             // An unreadable answer leaves the typed captcha in place, in contrast to the refusals
             // that bring a new picture and clear the text.
             EXPECT_EQ(t.a.pnl_forgot_pass.captcha()->text(), "abcd") << n;
             expect_notice(t, messages::network_error_try_again, 5, n);
         }},
    };
    for (const auto& r : rows) {
        AccountsFixture t;
        // Scripted before ready() and before any panel opens, so the reply is waiting whichever
        // step sends the request.
        t.server.script(r.path, r.bodies);
        t.ready();
        if (r.path == "IamANewUser") {
            // For this path opening the panel is itself the request under test, so there is
            // nothing to type or press.
            t.a.pnl_new_user.call_i_am_new_user();
        } else if (r.path == "IamANewUser2") {
            ASSERT_TRUE(t.guest_panel()) << r.name;
            type(t.a.pnl_i_am_a_new_user.captcha(), "abcd");
            // Must be read before the press: the reply may replace the picture, and the check
            // needs the old one to compare with.
            t.captcha_before = t.a.pnl_i_am_a_new_user.captcha_image()->source();
            t.a.pnl_i_am_a_new_user.btn_i_am_new_user_onclick();
        } else if (r.path == "signin") {
            t.a.pnl_signin.show();
            type(t.a.pnl_signin.email(), "player@example.com");
            type(t.a.pnl_signin.password(), "password1");
            t.a.pnl_signin.btn_signin_onclick();
        } else if (r.path == "forgotpassword") {
            // Showing the form sends the captcha fetch. This path and the submit path in the last
            // branch differ only in the case of one letter, so the spelling in a row decides which
            // step it tests.
            t.a.pnl_forgot_pass.show();
        } else {
            ASSERT_TRUE(t.forgot_panel()) << r.name;
            type(t.a.pnl_forgot_pass.email(), "player@example.com");
            type(t.a.pnl_forgot_pass.captcha(), "abcd");
            t.captcha_before = t.a.pnl_forgot_pass.captcha_image()->source();
            t.a.pnl_forgot_pass.btn_forgot_my_password_onclick();
        }
        // Waits for one answer only; rows that expect a second one wait for it in their own check.
        ASSERT_TRUE(t.answered(r.path)) << r.name;
        r.check(t, r.name);
    }
}

TEST(Failures, EmptyAnswersRepeatAtOnceAndANetworkFailureRepeatsTheRequestAfterTheNetworkCheck) {
    AccountsFixture t;
    t.ready();
    // The empty body must cause a repeat without a press and without a message; the second reply
    // then ends the exchange in the ordinary server error.
    t.server.script("signin", {"", R"({"res":1})"});
    t.a.pnl_signin.show();
    type(t.a.pnl_signin.email(), "player@example.com");
    type(t.a.pnl_signin.password(), "password1");
    t.a.pnl_signin.btn_signin_onclick();
    ASSERT_TRUE(t.answered("signin", 2));
    EXPECT_EQ(t.message(), t.tr(messages::server_error_try_later));

    // No answer at all: the network check, which sends the same reset request again once the
    // network answers.
    t.core().message->hide();
    ASSERT_TRUE(t.forgot_panel());
    type(t.a.pnl_forgot_pass.email(), "player@example.com");
    type(t.a.pnl_forgot_pass.captcha(), "abcd");
    // The working address is kept so that the network can be made to fail and then recover within
    // one test.
    const QString service = t.core().https_server_address;
    // Points the client at a loopback port where no server is expected, so the request fails with
    // no answer at all, a different case from the empty answer above.
    t.core().https_server_address = "https://127.0.0.1:1/";
    t.server.script("forgotPassword", {R"({"res":5})"});
    t.a.pnl_forgot_pass.btn_forgot_my_password_onclick();
    ASSERT_TRUE(t.until([&] { return t.core().net_check->shown(); }));
    // Confirms that the scripted server has seen nothing yet, so the post found later can only
    // come from the repeat.
    EXPECT_EQ(t.server.count("forgotPassword"), 0u);
    // Restoring the address is the only step taken here; the button is not pressed again, so the
    // post that follows is sent by the network check.
    t.core().https_server_address = service;
    ASSERT_TRUE(t.answered("forgotPassword"));
    EXPECT_FALSE(t.core().net_check->shown());
    const auto post = t.server.posts("forgotPassword").at(0);
    // The session id still matches the one held by the form and the captcha is the one typed,
    // which is what makes this the same request and not a newly built one.
    EXPECT_EQ(post.at("sid"), t.a.pnl_forgot_pass.sid.toStdString());
    EXPECT_EQ(post.at("cap"), "abcd");
    EXPECT_EQ(t.message(), t.tr(messages::forgot_pass_4));
}

TEST(HandOver, AGuestIsCreatedStoredAndConnected) {
    AccountsFixture t;
    t.server.script("appup", {R"({"res":3})"});
    t.server.script("IamANewUser2", {accepted});
    std::string stake_table;
    t.core().start();
    // The existing handler is copied before being replaced and is called from the new one.
    // Dropping that call would cut off whatever the hook already does on acceptance, and the rest
    // of the test depends on the hand-over running.
    auto chained = t.core().hooks.bootstrap_accepted;
    t.core().hooks.bootstrap_accepted = [&, chained](const net::http_res& r) {
        stake_table = r.hokm_table_level;
        chained(r);
    };
    ASSERT_TRUE(t.until([&] { return t.a.pnl_new_user.shown() && !t.spinner(); }));
    t.a.pnl_new_user.language_list()->choose(0);
    t.a.pnl_new_user.btn_i_am_new_user_onclick();
    EXPECT_TRUE(t.spinner());
    // The captcha picture becoming active marks the end of the fetch; typing and pressing before
    // that would not be a valid submit.
    ASSERT_TRUE(t.until([&] { return t.a.pnl_i_am_a_new_user.captcha_image()->active(); }));
    EXPECT_FALSE(t.spinner());
    type(t.a.pnl_i_am_a_new_user.captcha(), "abcd");
    t.a.pnl_i_am_a_new_user.btn_i_am_new_user_onclick();
    ASSERT_TRUE(t.answered("IamANewUser2"));
    // The keys and session id are made by the client, so the posted form is the reference against
    // which the stored values and the datagrams are compared.
    const auto form = t.server.posts("IamANewUser2").at(0);

    // Keys in the secret store only; identity, guest state and language in the preferences.
    EXPECT_EQ(t.f.secrets->get(pref::key).toStdString(), form.at("key"));
    EXPECT_EQ(t.f.secrets->get(pref::key2).toStdString(), form.at("key2"));
    // The key travels as base64 text, and it is the decoded form that must be 32 bytes long.
    EXPECT_EQ(net::base64_decode(form.at("key"))->size(), 32u);
    EXPECT_EQ(form.at("sid").size(), 24u);
    EXPECT_EQ(t.f.prefs.get_string(pref::u_id), "u42");
    // The fallback of -5 is a value that is not stored here, so a missing entry cannot pass for a
    // real guest state of 0 or 1.
    EXPECT_EQ(t.f.prefs.get_int(pref::guest, -5), 1);
    // The stored number is not the list position: English was chosen at position 0 and is saved as
    // 1.
    EXPECT_EQ(t.f.prefs.get_int(pref::language), 1);
    // The two keys belong in the secret store, and adkey and g_count are written for members only;
    // the sign-in test expects 1 and -1 for them.
    for (const char* absent : {pref::key, pref::key2, pref::adkey, pref::g_count}) EXPECT_FALSE(t.f.prefs.has_key(absent)) << absent;
    QFile stored(t.f.prefs.path());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));  // saved at once
    const QByteArray on_disk = stored.readAll();
    EXPECT_TRUE(on_disk.contains("u42"));
    // Looks through the raw file and not just the named entries, so the key would be found even if
    // it were saved under another name.
    EXPECT_FALSE(on_disk.contains(QByteArray::fromStdString(form.at("key"))));
    EXPECT_EQ(t.core().my_id, "u42");
    EXPECT_EQ(t.core().i_am_guest, 1);
    // The reply says admin 1, but a guest does not receive it; the same reply gives admin 1 after
    // a sign-in.
    EXPECT_EQ(t.core().admin, 0);
    EXPECT_EQ(stake_table, "0,1,2");
    auto* banner = qobject_cast<New_Version_Released*>(t.core().panels().find("new_version_released"));
    EXPECT_TRUE(banner->shown());

    // The datagram connection starts with a time request under the new keys.
    ScriptedPeer peer{*t.f.peer, *net::base64_decode(form.at("key")), form.at("sid")};
    // The peer was built with the posted key and session id, so reading a packet also shows that
    // the client switched to those values.
    const auto sent = peer.received();
    // Guards the front() below, which is undefined on an empty list.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().value("part", ""), "time");
    EXPECT_EQ(t.core().input, input_enum::time);

    // The welcome panels are gone for the rest of the run; the registration form stays for a guest.
    for (const char* gone : {"pnl_new_user", "pnl_i_am_a_new_user", "pnl_signin", "pnl_forgot_pass"})
        EXPECT_EQ(t.core().panels().find(gone), nullptr) << gone;
    // A guest can still register, so this form has to outlive the others.
    EXPECT_NE(t.core().panels().find("pnl_signup"), nullptr);
    // A late call to the welcome hook must have no effect once the panel is removed. The panel
    // object itself still exists in the fixture, which is why its state can be read.
    t.core().hooks.new_user_call({});
    EXPECT_FALSE(t.a.pnl_new_user.shown());
}

TEST(HandOver, ASignInStoresAMemberAndMarksTheTutorialSeen) {
    AccountsFixture t;
    t.server.script("signin", {accepted});
    // Sets the language that is later expected in the preferences, where Persian is stored as 2.
    t.ready(L::Persian);
    t.a.pnl_new_user.show();
    t.a.pnl_new_user.btn_signin_onclick();
    type(t.a.pnl_signin.email(), "Member@Example.com");
    type(t.a.pnl_signin.password(), "correct horse");
    t.a.pnl_signin.btn_signin_onclick();
    ASSERT_TRUE(t.answered("signin"));
    const auto form = t.server.posts("signin").at(0);
    EXPECT_EQ(t.f.secrets->get(pref::key).toStdString(), form.at("key"));
    EXPECT_EQ(t.f.secrets->get(pref::key2).toStdString(), form.at("key2"));
    EXPECT_EQ(t.f.prefs.get_string(pref::u_id), "u42");
    // Here the expected state is 0, so a fallback other than 0 is essential: with 0 a missing
    // entry would pass.
    EXPECT_EQ(t.f.prefs.get_int(pref::guest, -5), 0);
    EXPECT_EQ(t.f.prefs.get_int(pref::adkey), 1);
    EXPECT_EQ(t.f.prefs.get_int(pref::g_count), -1);
    EXPECT_EQ(t.f.prefs.get_int(pref::language), 2);
    // A member is taken to have seen the tutorial, so each flag in the list is set. The loop uses
    // the list from the accounts code, so a flag added there is covered too.
    for (const char* flag : accounts::tutorial_flags) EXPECT_EQ(t.f.prefs.get_int(flag), 1) << flag;
    EXPECT_FALSE(t.f.prefs.has_key(pref::key));
    EXPECT_EQ(t.core().i_am_guest, 0);
    EXPECT_EQ(t.core().admin, 1);
    // The session id that was posted becomes the one the core goes on using for the connection.
    EXPECT_EQ(t.core().sid.toStdString(), form.at("sid"));
    ScriptedPeer peer{*t.f.peer, *net::base64_decode(form.at("key")), form.at("sid")};
    const auto sent = peer.received();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().value("part", ""), "time");
    // A member has no registration form.
    for (const char* gone : {"pnl_new_user", "pnl_i_am_a_new_user", "pnl_signin", "pnl_forgot_pass", "pnl_signup"})
        EXPECT_EQ(t.core().panels().find(gone), nullptr) << gone;
    // Calling show() on a removed panel must do nothing, so code that still holds the panel cannot
    // bring the form back for a member.
    t.a.pnl_signup.show();
    EXPECT_FALSE(t.a.pnl_signup.shown());
}

TEST(HandOver, AResumedSessionRemovesTheWelcomePanelsAndAMembersRegistrationForm) {
    for (int guest : {1, 0}) {
        AccountsFixture t;
        t.server.script("appup", {R"({"res":0,"port":1,"ip":"127.0.0.1","_v":20})"});
        // Set before start(), because the stored state is all that tells a guest from a member
        // here; the appup reply is the same for both.
        t.f.prefs.set_int(pref::guest, guest);
        t.core().start();
        // Reaching the time request means the session was resumed and the connection begun, so the
        // removal of the panels can be checked.
        ASSERT_TRUE(t.until([&] { return t.core().input == input_enum::time; }));
        EXPECT_TRUE(t.a.pnl_new_user.destroyed);
        EXPECT_TRUE(t.a.pnl_signin.destroyed);
        // The welcome and sign-in panels go in both rounds; the registration form goes only when
        // the stored state is 0.
        EXPECT_EQ(t.a.pnl_signup.destroyed, guest == 0);
    }
}

TEST(ForcedSignIn, TheServersAddressIsFixedAndTheFormCannotBeLeft) {
    AccountsFixture t;
    t.server.script("appup", {R"({"res":7,"email":"Known@Example.com"})"});
    t.core().start();
    ASSERT_TRUE(t.until([&] { return t.a.pnl_signin.shown() && !t.spinner(); }));
    auto& s = t.a.pnl_signin;
    EXPECT_FALSE(t.a.pnl_new_user.shown());
    // The address is shown exactly as the server wrote it, capitals included, and cannot be
    // edited.
    EXPECT_EQ(s.email()->text(), "Known@Example.com");
    EXPECT_FALSE(s.email()->interactable());
    EXPECT_FALSE(s.back()->active());
    EXPECT_EQ(s.email()->align(), ui::Align::left);
    s.email()->edit("other@example.com");
    EXPECT_EQ(s.email()->text(), "Known@Example.com");
    // Both ways out are tried, the back key and the handler called directly, since an inactive
    // button alone would not stop either of them.
    t.back_key();
    s.btn_back_onclick();
    EXPECT_TRUE(s.shown());

    // The reset form opened from here carries the same fixed address.
    s.btn_forgot_my_password_onclick();
    EXPECT_TRUE(t.spinner());
    ASSERT_TRUE(t.until([&] { return t.a.pnl_forgot_pass.captcha_image()->active() && !t.spinner(); }));
    EXPECT_EQ(t.a.pnl_forgot_pass.email()->text(), "Known@Example.com");
    EXPECT_FALSE(t.a.pnl_forgot_pass.email()->interactable());
    // The back key leaves the reset form but stops at the forced sign-in beneath it.
    t.back_key();
    EXPECT_FALSE(t.a.pnl_forgot_pass.shown());
    EXPECT_TRUE(s.shown());

    // Opened from the welcome panel instead, the reset form's address is free.
    s.hide();
    // A plain show() brings back the ordinary form: the fixed address applies to the forced
    // opening only and must not leak into a later one, nor into the reset form opened from it.
    s.show();
    EXPECT_TRUE(s.email()->interactable());
    EXPECT_TRUE(s.back()->active());
    s.btn_forgot_my_password_onclick();
    EXPECT_TRUE(t.a.pnl_forgot_pass.email()->text().isEmpty());
    EXPECT_TRUE(t.a.pnl_forgot_pass.email()->interactable());
}

TEST(BackKey, EachAccountPanelClosesAndNothingHappensUnderTheSpinner) {
    // open returns a pointer, and null on failure, because the fatal gtest assertions cannot be
    // used in a function that returns a value; the loop asserts on the result instead.
    struct Case {
        const char* name;
        std::function<Panel*(AccountsFixture&)> open;
    };
    const Case cases[] = {
        {"guest", [](AccountsFixture& t) -> Panel* { return t.guest_panel() ? &t.a.pnl_i_am_a_new_user : nullptr; }},
        {"sign-in", [](AccountsFixture& t) -> Panel* { t.a.pnl_signin.show(); return &t.a.pnl_signin; }},
        {"reset", [](AccountsFixture& t) -> Panel* { return t.forgot_panel() ? &t.a.pnl_forgot_pass : nullptr; }},
        {"registration", [](AccountsFixture& t) -> Panel* { t.a.pnl_signup.show(); return &t.a.pnl_signup; }},
        {"reminder", [](AccountsFixture& t) -> Panel* { t.core().hooks.signup_reminder_show(); return &t.a.pnl_signup_alarm; }},
    };
    for (const auto& c : cases) {
        AccountsFixture t;
        t.ready();
        Panel* p = c.open(t);
        ASSERT_NE(p, nullptr) << c.name;
        ASSERT_TRUE(p->shown()) << c.name;
        // The same key press is made twice, under the spinner and without it, so the panel's
        // staying open the first time is known to be due to the spinner.
        t.core().spinner_full_screen->show();
        t.back_key();
        EXPECT_TRUE(p->shown()) << c.name;
        t.core().spinner_full_screen->hide();
        t.back_key();
        EXPECT_FALSE(p->shown()) << c.name;
        EXPECT_FALSE(t.core().message->shown()) << c.name;  // not the quit question
    }
}

TEST(Reminder, SignupOpensTheRegistrationFormAndLaterOnlyCloses) {
    AccountsFixture t;
    t.ready(L::English);
    t.core().hooks.signup_reminder_show();
    auto& r = t.a.pnl_signup_alarm;
    EXPECT_TRUE(r.shown());
    EXPECT_EQ(r.desc()->text(), "Register to save your progress and not lose and be able to enter your name");
    EXPECT_EQ(r.later()->caption()->text(), "Later");
    r.btn_later_onclick();
    EXPECT_FALSE(r.shown());
    // Later must not lead to the form; only the signup button does.
    EXPECT_FALSE(t.a.pnl_signup.shown());
    t.core().hooks.signup_reminder_show();
    r.btn_signup_onclick();
    EXPECT_FALSE(r.shown());
    EXPECT_TRUE(t.a.pnl_signup.shown());
    // "Hide every panel" closes both.
    t.core().hooks.signup_reminder_show();
    t.core().all_pnls_hide();
    EXPECT_FALSE(r.shown());
    EXPECT_FALSE(t.a.pnl_signup.shown());
}

TEST(Automation, SignInWhenAskedUsesTheFormAndNeverLogsThePassword) {
    AccountsFixture t;
    std::vector<std::string> log;
    // Capture starts before the credentials are handed over, so lines written at any later step,
    // including start-up, are examined.
    engine::log_capture([&](const std::string& line) { log.push_back(line); });
    // Given before start(), so that when the server asks for a sign-in the form is filled and
    // submitted without a press and the welcome panel stays hidden.
    t.a.sign_in_when_asked("Bot@Example.com", "s3cret-Pa55");
    t.server.script("appup", {R"({"res":3})"});
    // The first attempt is refused so that its message reaches the log, and the second is accepted
    // so that keys which are really put to use are covered as well.
    t.server.script("signin", {R"({"res":3})", accepted});
    t.core().start();
    ASSERT_TRUE(t.answered("signin"));
    EXPECT_EQ(t.server.posts("signin").at(0).at("email"), "bot@example.com");
    EXPECT_EQ(t.server.posts("signin").at(0).at("pass"), "s3cret-Pa55");
    EXPECT_FALSE(t.a.pnl_new_user.shown());
    t.core().message->hide();
    // Nothing is typed again: the form still holds the address and password from the first
    // attempt, and pressing the button is enough.
    t.a.pnl_signin.btn_signin_onclick();
    ASSERT_TRUE(t.answered("signin", 2));
    EXPECT_EQ(t.core().my_id, "u42");
    // Ends the capture before the log is walked, because a line added during the loop could
    // invalidate its iterators, and the callback refers to a local vector.
    engine::log_capture({});
    // Taken from the second post, the one that was accepted.
    const std::string key = t.server.posts("signin").at(1).at("key");
    bool refusal_logged = false;
    for (const auto& line : log) {
        EXPECT_EQ(line.find("s3cret-Pa55"), std::string::npos) << line;
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        if (line.find(t.tr(messages::https_5).toStdString()) != std::string::npos) refusal_logged = true;
    }
    // Shows that the capture really worked. With an empty log the two searches above would pass
    // without proving anything.
    EXPECT_TRUE(refusal_logged);
}
