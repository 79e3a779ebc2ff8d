#include <gtest/gtest.h>

#include "accounts/accounts.h"
#include "core/message_box.h"
#include "core/pnl_games.h"
#include "core/preference_keys.h"
#include "e2e_fixture.h"
#include "service/password.h"

using namespace e2e;
using kestrelo::input_enum;

namespace {
// The service with its picture answers fixed, and the client with the account panels installed.
struct AccountsRun {
    ServiceUnderTest s{[](service::Config& c) { c.accounts.challenge_text = [] { return std::string("K7WXP"); }; }};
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
