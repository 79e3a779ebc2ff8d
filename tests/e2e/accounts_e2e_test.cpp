/*
 * Drives the service and the client's account panels together through three journeys: a new player
 * becoming a guest, a member signing in, and a guest registering by mail. Each test builds its own
 * AccountsRun, starts the core, calls the panels' button handlers and runs frames until a
 * condition holds. Later steps build on earlier ones, so a failed wait ends the test through
 * ASSERT_TRUE.
 */
#include <gtest/gtest.h>

#include "accounts/accounts.h"
#include "core/message_box.h"
#include "core/pnl_games.h"
#include "core/preference_keys.h"
#include "e2e_fixture.h"
#include "net/request.h"
#include "service/accounts/password.h"

#include <QDir>
#include <QFile>
#include <httplib.h>

using namespace e2e;
using kestrelo::input_enum;

namespace {
// The service with its picture answers fixed, and the client with the account panels installed.
struct AccountsRun {
    ServiceUnderTest s{[](service::Config& c) {
        // With the challenge text fixed, the tests can type the right answer without reading the
        // picture.
        c.accounts.challenge_text = [] { return std::string("K7WXP"); };
        c.accounts.password_cost = {1, 1024, 1};  // hashing in real time must not outlast virtual resends
    }};
    // Built from the service's start result, so it must stay declared after s; destruction runs in
    // reverse, so the client goes first.
    Client c{s.started};
    kestrelo::Accounts* accounts = kestrelo::install_accounts(*c.scene);
    bool run(std::function<bool()> done, int frames = 3000) { return run_until(c, s, std::move(done), frames); }
};
}  // namespace

TEST(AccountsEndToEnd, ANewPlayerBecomesAGuestAfterOneWrongAnswer) {
    AccountsRun r;
    auto& welcome = r.accounts->pnl_new_user;
    auto& guest = r.accounts->pnl_i_am_a_new_user;
    r.c.core().start();
    ASSERT_TRUE(r.run([&] { return welcome.shown(); }));
    welcome.btn_i_am_new_user_onclick();
    // Waiting for the source matters: were first_picture empty, the first picture's arrival would
    // pass for a replacement and end the next wait too early.
    ASSERT_TRUE(r.run([&] { return guest.shown() && !guest.captcha_image()->source().isEmpty(); }));

    const QString first_picture = guest.captcha_image()->source();
    guest.captcha()->set_text("WRONG");
    guest.btn_i_am_new_user_onclick();
    ASSERT_TRUE(r.run([&] { return guest.captcha_image()->source() != first_picture; }));  // a new picture comes back
    EXPECT_NE(r.c.core().input, input_enum::data);

    guest.captcha()->set_text("k7wxp");  // answers are compared ignoring case
    guest.btn_i_am_new_user_onclick();
    ASSERT_TRUE(r.run([&] { return r.c.core().input == input_enum::data; }));
    EXPECT_EQ(r.c.core().i_am_guest, 1);
    EXPECT_FALSE(r.c.core().my_id.isEmpty());
    EXPECT_TRUE(r.c.core().pnl_games->shown());
    EXPECT_FALSE(welcome.shown());
    EXPECT_FALSE(r.c.secrets->get(kestrelo::pref::key2).isEmpty());
    EXPECT_FALSE(r.c.prefs.has_key(kestrelo::pref::key2));
}

TEST(AccountsEndToEnd, AMemberSignsInAfterAWrongPassword) {
    AccountsRun r;
    service::PasswordHasher hasher({1, 1024, 1});
    const auto id = r.s.svc->storage().create_member({"ava@example.com", "Ava", hasher.hash("right-pass-1"), false}, {}, 0);
    ASSERT_TRUE(id.has_value());
    auto& welcome = r.accounts->pnl_new_user;
    auto& signin = r.accounts->pnl_signin;
    r.c.core().start();
    ASSERT_TRUE(r.run([&] { return welcome.shown(); }));
    welcome.btn_signin_onclick();
    ASSERT_TRUE(signin.shown());

    signin.email()->set_text("Ava@Example.com");
    signin.password()->set_text("wrong-pass-1");
    signin.btn_signin_onclick();
    // The refusal may show in the message box or as the panel's own error, so either ends the
    // wait.
    ASSERT_TRUE(r.run([&] { return r.c.core().message->shown() || !signin.error()->text().isEmpty(); }));
    EXPECT_NE(r.c.core().input, input_enum::data);

    r.c.core().message->hide();
    signin.password()->set_text("right-pass-1");
    signin.btn_signin_onclick();
    ASSERT_TRUE(r.run([&] { return r.c.core().input == input_enum::data; }));
    EXPECT_EQ(r.c.core().i_am_guest, 0);
    EXPECT_EQ(r.c.core().my_id, QString::number(*id));
    EXPECT_EQ(r.c.core().my_name, "Ava");
}

namespace {
// The link a confirmation or reset message in the service's outbox carries.
std::string link_in_outbox(const QString& data_dir, const std::string& path) {
    // Goes through the messages newest first and returns path and query without the host: for
    // /confirm, a body holding host/confirm?t=abc and a line break gives /confirm?t=abc.
    // Unreadable files and those without the link are skipped; no match gives an empty string.
    QDir outbox(data_dir + "/outbox");
    for (const QString& name : outbox.entryList({"*.eml"}, QDir::Files, QDir::Time)) {
        QFile f(outbox.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const std::string text = f.readAll().toStdString();
        const auto at = text.find(path + "?t=");
        if (at == std::string::npos) continue;
        // If the link ends the text, end is npos; npos minus at still covers the rest, and substr
        // stops at the end.
        auto end = text.find_first_of(" \r\n\"<>", at);
        return text.substr(at, end - at);
    }
    return {};
}
}  // namespace

// Progress shows in i_am_guest: 2 once registered but unconfirmed, then 0 after the link is opened
// and the client asks again. The id must stay the guest's throughout.
TEST(AccountsEndToEnd, AGuestRegistersAndConfirmsThroughTheMailedLink) {
    AccountsRun r;
    auto& welcome = r.accounts->pnl_new_user;
    auto& guest = r.accounts->pnl_i_am_a_new_user;
    r.c.core().start();
    ASSERT_TRUE(r.run([&] { return welcome.shown(); }));
    welcome.btn_i_am_new_user_onclick();
    ASSERT_TRUE(r.run([&] { return !guest.captcha_image()->source().isEmpty(); }));
    guest.captcha()->set_text("K7WXP");
    guest.btn_i_am_new_user_onclick();
    ASSERT_TRUE(r.run([&] { return r.c.core().input == input_enum::data; }));
    const QString guest_id = r.c.core().my_id;

    auto& signup = r.accounts->pnl_signup;
    signup.show();
    signup.email()->set_text("new.player@example.com");
    signup.password()->set_text("pa\"ss\\word1");  // quotes and backslashes still make a valid request
    signup.confirm()->set_text("pa\"ss\\word1");
    std::string trace;
    engine::log_capture([&](const std::string& l) {
        if (l.find("signup") != std::string::npos || l.find("abandon") != std::string::npos) trace += l + "\n";
    });
    signup.btn_signup_onclick();
    // The service hashes and mails on a worker thread in real time: give it real time between frames.
    const bool registered = r.run([&] {
        r.s.svc->poll_for(std::chrono::milliseconds(2));
        return r.c.core().i_am_guest == 2;
    });
    // The capture refers to the local trace, so it is replaced before the assertion, which returns
    // from the test on failure.
    engine::log_capture({});
    ASSERT_TRUE(registered) << trace
        << "box: " << r.c.core().message->text()->text().toStdString() << " shown " << r.c.core().message->shown()
        << " signup shown " << signup.shown();

    const std::string link = link_in_outbox(r.s.dir.path(), "/confirm");
    ASSERT_FALSE(link.empty());
    // The link has no host, so the client supplies it, and the service's own certificate file
    // serves as the CA for verification.
    httplib::SSLClient https("127.0.0.1", r.s.started.https_port);
    https.set_ca_cert_path(r.s.started.cert_path.c_str());
    https.enable_server_certificate_verification(true);
    auto page = https.Get(link.c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);

    // The reminder's check asks the service; a confirmed address is a member with the same id.
    const std::int64_t cc = r.c.core().get_cc();
    r.c.core().send_message(net::Request().num("cc", cc).str("part", "am_i_a_member").open(), cc);
    ASSERT_TRUE(r.run([&] { return r.c.core().i_am_guest == 0; }));
    EXPECT_EQ(r.c.core().my_id, guest_id);
    EXPECT_EQ(r.c.core().message->text()->text(), kestrelo::messages::member1[r.c.core().app_language]);
}
