/*
 * Runs the start-up exchange end to end: the core posts its form to a local HTTPS server, and a
 * scripted datagram peer answers the time and sync requests. Each test scripts the server's reply,
 * lets frames run until a visible state is reached, and then checks dialogs, stored keys and the
 * forms received. Whatever the core should find in its stores has to be written before bootstrap()
 * or start().
 */
#include <gtest/gtest.h>

#include "message_box.h"
#include "new_version_released.h"
#include "net_check.h"
#include "pnl_games.h"
#include "preference_keys.h"
#include "session_fixture.h"
#include "spinner.h"

using namespace kestrelo;
using namespace kestrelo::testing;

TEST(Bootstrap, FirstStartSendsNoOldKeysThenAcceptsAndHandshakes) {
    SessionFixture s;
    ASSERT_TRUE(s.bootstrap());
    auto form = s.server.forms().at(0);
    // A fresh device has nothing stored, so the fields must be left out, not sent empty.
    for (const char* absent : {"u_id", "key_old", "key2_old"}) EXPECT_EQ(form.count(absent), 0u) << absent;
    EXPECT_EQ(form.at("sid").size(), 24u);
    EXPECT_EQ(form.at("sid"), s.core().sid.toStdString());
    // Checked after decoding: 32 bytes is the length of an AES-256 key.
    EXPECT_EQ(net::base64_decode(form.at("key"))->size(), 32u);
    const auto key2 = net::base64_decode(form.at("key2"));
    // An assertion, not an expectation, because the lines below dereference the result.
    ASSERT_TRUE(key2);
    EXPECT_GE(key2->size(), 201u);
    EXPECT_LE(key2->size(), 257u);
    EXPECT_EQ(form.at("_v"), "20");
    EXPECT_FALSE(form.at("d").empty());

    // Result 0: the keys are stored in the secret store, the id in the preferences.
    EXPECT_EQ(s.f->secrets->get(pref::key).toStdString(), form.at("key"));
    EXPECT_EQ(s.f->secrets->get(pref::key2).toStdString(), form.at("key2"));
    EXPECT_EQ(s.f->prefs.get_string(pref::u_id), "u1");
    // The key may be in the secret store only; a copy in the preference file would fail here.
    EXPECT_FALSE(s.f->prefs.has_key(pref::key));
    EXPECT_EQ(s.core().input, input_enum::time);

    // Answers the time request still waiting in the socket. Calling received() before this would
    // drain it and the handshake would return false.
    ASSERT_TRUE(s.handshake());
    EXPECT_TRUE(s.core().connected);
    EXPECT_TRUE(s.core().pnl_games->shown());
    EXPECT_FALSE(s.core().message->shown());
    EXPECT_FALSE(s.core().spinner_full_screen->shown());
    EXPECT_EQ(s.core().my_name, "Guest 1");
    EXPECT_EQ(s.core().hokm_level_int, 3);
    EXPECT_EQ(s.core().coin, 1000);
    EXPECT_EQ(s.core().order->counter_dic.at("0"), 1);
}

TEST(Bootstrap, ReturningDeviceSendsItsOldKeys) {
    SessionFixture s;
    s.f->prefs.set_string(pref::u_id, "u9");
    // A valid key of 32 bytes, stored as base64, which is also the form in which it must come back
    // as key_old.
    s.f->secrets->set(pref::key, QByteArray(32, 'a').toBase64());
    s.f->secrets->set(pref::key2, "c2Vjb25k");
    ASSERT_TRUE(s.bootstrap());
    auto form = s.server.forms().at(0);
    EXPECT_EQ(form.at("u_id"), "u9");
    EXPECT_EQ(form.at("key_old"), QByteArray(32, 'a').toBase64().toStdString());
    EXPECT_EQ(form.at("key2_old"), "c2Vjb25k");
    // Result 0 without an id keeps the stored one.
    EXPECT_EQ(s.core().my_id, "u1");
}

// Each case gets a fresh fixture with an id, a language and both keys already stored, so that "new
// device" can show them removed. The run counts as finished when the full-screen spinner hides,
// and only then are the dialog and the stores checked.
TEST(Bootstrap, ResultCodesEndInTheirDialogs) {
    struct Case {
        const char* name;
        std::string body;
        std::function<void(SessionFixture&)> check;
    };
    const Case cases[] = {
        {"server error", R"({"res":1})",
         [](SessionFixture& s) {
             EXPECT_EQ(s.core().message->text()->text(), messages::server_error_try_later[App_Language::Farsi]);
             EXPECT_TRUE(s.core().message->ok()->active());  // Retry / Quit
         }},
        {"new device", R"({"res":3})",
         [](SessionFixture& s) {
             EXPECT_TRUE(s.core().my_id.isEmpty());
             EXPECT_FALSE(s.f->prefs.has_key(pref::language));
             // Each secret is looked up by name, so a failure tells which one was left behind.
             for (const QString& secret : {pref::key, pref::key2, pref::device_id})
                 EXPECT_TRUE(s.f->secrets->get(secret).isEmpty()) << secret.toStdString();
             EXPECT_TRUE(s.core().key.isEmpty());
             EXPECT_TRUE(s.core().key2.isEmpty());
         }},
        {"suspended without end", R"({"res":5,"ttl":-1})",
         [](SessionFixture& s) { EXPECT_EQ(s.core().message->text()->text(), messages::account_ban[App_Language::Farsi]); }},
        {"suspended until", R"({"res":5,"ttl":0})",
         [](SessionFixture& s) {
             EXPECT_TRUE(s.core().message->text()->text().startsWith(messages::ban_to[App_Language::Farsi].left(10)));
             // A ttl of 0 is the start of 1970, which falls in the Persian year 1348, written here
             // in Persian digits.
             EXPECT_TRUE(s.core().message->text()->text().contains(QString::fromUtf8("۱۳۴۸")));
             EXPECT_TRUE(s.core().message->ok_center()->active());
         }},
        {"banned", R"({"res":6})",
         [](SessionFixture& s) { EXPECT_EQ(s.core().message->text()->text(), messages::account_ban[App_Language::Farsi]); }},
        {"server message", R"({"res":10,"server_msg":2})",
         [](SessionFixture& s) { EXPECT_EQ(s.core().message->text()->text(), messages::manager_26[App_Language::Farsi]); }},
    };
    for (const auto& c : cases) {
        SessionFixture s([&](const BootstrapServer::Form&) { return c.body; });
        s.f->prefs.set_int(pref::language, 3);
        s.f->prefs.set_string(pref::u_id, "u9");
        s.f->secrets->set(pref::key, QByteArray(32, 'a').toBase64());
        s.f->secrets->set(pref::key2, "c2Vjb25k");
        // A marker instead of an empty string, because the hook may be called with an empty
        // address and that must still count as a call.
        QString new_user = "not called";
        s.core().hooks.new_user_call = [&](const QString& email) { new_user = email; };
        s.core().start();
        ASSERT_TRUE(s.f->frames_until([&] { return !s.core().spinner_full_screen->shown(); })) << c.name;
        c.check(s);
        // Both sides are true when the hook stayed silent and the case is not "new device", and
        // both false when it ran for that case; a mismatch fails either way.
        EXPECT_EQ(new_user == "not called", std::string(c.name) != "new device") << c.name;
    }
    // Result 7 opens the welcome panels with the address to sign in with.
    SessionFixture s([](const BootstrapServer::Form&) { return std::string(R"({"res":7,"email":"a@b.co"})"); });
    QString email;
    s.core().hooks.new_user_call = [&](const QString& e) { email = e; };
    s.core().start();
    // Waits for the hook itself, since this result ends in a call and not in a dialog.
    ASSERT_TRUE(s.f->frames_until([&] { return !email.isEmpty(); }));
    EXPECT_EQ(email, "a@b.co");
}

TEST(Bootstrap, EmptyAndUnreadableRepliesRetryAndAnUntrustedServerEndsInTheNetworkCheck) {
    int calls = 0;
    SessionFixture s([&](const BootstrapServer::Form&) {
        ++calls;
        // The first reply is empty, the second is not JSON and the third is accepted, so
        // bootstrap() succeeds only if the core asks again after both failures.
        return calls == 1 ? std::string() : calls == 2 ? std::string("<html>") : std::string(R"({"res":0,"port":1,"ip":"127.0.0.1"})");
    });
    ASSERT_TRUE(s.bootstrap());
    EXPECT_EQ(calls, 3);

    // A second server with its own certificate, while the client below is given only the first
    // server's.
    BootstrapServer other;
    CoreFixture untrusted(other.url(), engine::HttpClient::Options{s.server.cert_file(), {}});  // trusts the wrong certificate
    untrusted.core().start();
    EXPECT_TRUE(untrusted.frames_until([&] { return untrusted.core().net_check->shown(); }));
    // The connection must fail before the form is posted, so no key reaches a server that could
    // not be verified.
    EXPECT_TRUE(other.forms().empty());

    // The certificate file is the right one this time and only the pin belongs to the other
    // server, so the pin alone has to refuse the connection.
    CoreFixture pinned(s.server.url(), engine::HttpClient::Options{s.server.cert_file(), other.identity().pin});
    pinned.core().start();
    EXPECT_TRUE(pinned.frames_until([&] { return pinned.core().net_check->shown(); }));
}

TEST(Bootstrap, TheNewVersionBannerShowsOnlyForANewerClient) {
    // 20 is the number the client itself sends as _v, so an equal reply must remove the banner and
    // 21 must show it.
    for (int v : {20, 21}) {
        SessionFixture s([v](const BootstrapServer::Form&) {
            return R"({"res":0,"port":1,"ip":"127.0.0.1","_v":)" + std::to_string(v) + "}";
        });
        ASSERT_TRUE(s.bootstrap());
        auto* banner = qobject_cast<New_Version_Released*>(s.core().panels().find("new_version_released"));
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->shown(), v == 21);
        EXPECT_EQ(banner->destroyed, v == 20);
    }
}
