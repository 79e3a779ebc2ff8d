/*
 * Runs one client against an in-process service, frame by frame in virtual time, from stored
 * credentials to a live session. provision() must come before core().start(), because it puts the
 * same user id and second secret on both sides. One test then holds the session through idle time
 * and a forced reconnect; the other breaks the match between the secrets and expects no session.
 */
#include <gtest/gtest.h>

#include "core/message_box.h"
#include "core/pnl_games.h"
#include "core/preference_keys.h"
#include "e2e_fixture.h"
#include "net/aes256gcm.h"

using namespace e2e;
using kestrelo::input_enum;

namespace {
struct Provisioned {
    service::UserId user;
    // Generated per instance, so initialising with the user alone still yields a fresh key.
    std::string key2 = net::Aes256gcm::NewKey(210);
};

Provisioned provision(ServiceUnderTest& s, Client& c) {
    Provisioned p{s.svc->provision_user({.name = "Ava"})};
    s.svc->provision_device(p.user, p.key2);
    c.prefs.set_string(kestrelo::pref::u_id, QString::number(p.user));
    c.prefs.set_int(kestrelo::pref::guest, 0);
    c.secrets->set(kestrelo::pref::key2, QString::fromStdString(p.key2));
    return p;
}
}  // namespace

TEST(EndToEnd, AProvisionedUserBootstrapsHandshakesAndKeepsTheSession) {
    ServiceUnderTest s;
    Client c(s.started);
    provision(s, c);
    c.core().start();
    ASSERT_TRUE(run_until(c, s, [&] { return c.core().input == input_enum::data; }));
    EXPECT_TRUE(c.core().connected);
    EXPECT_EQ(c.core().my_name, "Ava");
    // provision() sets no chips, so this is the amount the service gives by default.
    EXPECT_EQ(c.core().coin, 1000);
    EXPECT_TRUE(c.core().pnl_games->shown());
    // The second secret was replaced by the new one.
    const QString key2 = c.secrets->get(kestrelo::pref::key2);

    // Five virtual minutes of keep-alive: every request acknowledged, nothing abandoned.
    const auto before = s.svc->stats().processed;
    // The predicate never holds, so all 9000 frames run: 300 seconds at 30 a second.
    run_until(c, s, [] { return false; }, 30 * 300);
    EXPECT_TRUE(c.core().connected);
    EXPECT_EQ(c.core().input, input_enum::data);
    EXPECT_GE(s.svc->stats().processed - before, 6u);
    // One request may still be in flight when the frames run out.
    EXPECT_TRUE(c.core().transport->requestList.size() <= 1);

    // A forced abandon reconnects: new time request, new sync, back to normal traffic.
    const std::string text = R"({"cc":1,"part":"tables","t":0})";
    net::msg fake(0, "0", std::int64_t{1}, net::Bytes(text.begin(), text.end()), 0, text);
    c.core().routines().start(c.core().req_time_lose_handel(fake));
    // Wait for the drop first: the old session would satisfy the next condition at once.
    ASSERT_TRUE(run_until(c, s, [&] { return !c.core().connected; }));
    ASSERT_TRUE(run_until(c, s, [&] { return c.core().input == input_enum::data && c.core().connected; }));
    EXPECT_FALSE(c.core().message->shown());
    EXPECT_EQ(c.secrets->get(kestrelo::pref::key2), key2);
}

TEST(EndToEnd, AWrongSecondSecretIsRefused) {
    ServiceUnderTest s;
    Client c(s.started);
    provision(s, c);
    // Replaces only the client's copy; the service keeps the key from provision().
    c.secrets->set(kestrelo::pref::key2, QString::fromStdString(net::Aes256gcm::NewKey(210)));
    QString new_user = "not asked";
    c.core().hooks.new_user_call = [&](const QString& email) { new_user = email; };
    c.core().start();
    ASSERT_TRUE(run_until(c, s, [&] { return new_user != "not asked"; }));
    EXPECT_NE(c.core().input, input_enum::data);
    EXPECT_TRUE(c.core().my_id.isEmpty());
    EXPECT_EQ(s.svc->stats().processed, 0u);
}
