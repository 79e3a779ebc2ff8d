// Profiles, name changes and password changes of connected users, over real UDP.
#include <gtest/gtest.h>

#include "member_session.h"

namespace service {
namespace {

using testing::Connected;

// Fixture whose helpers each send one request as a connected user and hand back the JSON reply.
// The request builders take their cc from ask, so a test handles that number itself only when it
// wants to send the same request again.
class ProfileTest : public testing::MemberSession {
protected:
    void SetUp() override {
        // The tests count on these limits: three changes at no cost, 50 chips for each later one,
        // and three failed passwords before a refusal. Changing one means reworking the balances
        // and loops below.
        start([](Config& c) {
            c.accounts.free_renames = 3;
            c.accounts.rename_price = 50;
            c.accounts.signin_failures_per_email = 3;
        });
    }
    static net::Json profile(Connected& c, UserId of) {
        return c.ask([&](std::int64_t cc) {
            return net::Request().num("cc", cc).str("part", "profile").str("user_id", std::to_string(of));
        });
    }
    // A caller that passes cc gets back the number the request went out with, which it needs to
    // repeat that request exactly.
    static net::Json rename(Connected& c, const std::string& name, std::int64_t* cc = nullptr) {
        return c.ask([&](std::int64_t n) { return net::Request().num("cc", n).str("name", name).str("part", "edit_username"); },
                     cc);
    }
    // The outcome is read from the reply's part, not from a res field: change_pass when accepted,
    // change_pass_3 when refused.
    static net::Json change_pass(Connected& c, const std::string& now, const std::string& next) {
        return c.ask([&](std::int64_t n) {
            return net::Request().str("part", "change_pass").num("cc", n).str("pass", now).str("pass_new", next);
        });
    }
};

TEST_F(ProfileTest, OwnProfileHasAddressAndPriceAndNobodyElseSeesThem) {
    const UserId ava = member("ava@example.com", "Ava", 700), bo = member("bo@example.com", "Bo", 300);
    const UserId g = guest(50);
    Connected a = connect(ava), b = connect(bo), gc = connect(g);

    const net::Json own = profile(a, ava);
    EXPECT_EQ(own.value("part", ""), "profile");
    // The first number is the chip balance, here the 700 given to member() above.
    EXPECT_EQ(own.value("main", ""), "700,0,1,0,0,0");
    EXPECT_EQ(own.value("email", ""), "ava@example.com");
    // The price is 0 while free changes remain. The default of -1 keeps a missing field from
    // passing as a free change.
    EXPECT_EQ(own.value("rename_price", -1), 0);
    EXPECT_FALSE(own.contains("name"));
    EXPECT_EQ(own.value("rank", ""), "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,0,0,0,0,0,0,0,0");

    // Another member's profile, seen by a member and by a guest.
    for (Connected* viewer : {&b, &gc}) {
        const net::Json other = profile(*viewer, ava);
        EXPECT_EQ(other.value("name", ""), "Ava");
        EXPECT_EQ(other.value("main", ""), "700,0,1,0,0,0");
        EXPECT_FALSE(other.contains("email")) << "another user's address is never sent";
        EXPECT_FALSE(other.contains("rename_price"));
    }
    const net::Json guest_own = profile(gc, g);
    EXPECT_FALSE(guest_own.contains("email"));
    // An id that belongs to nobody gets res 3 and no main field.
    EXPECT_EQ(profile(a, 424242).value("res", 0), 3);
    EXPECT_FALSE(profile(a, 424242).contains("main"));
}

TEST_F(ProfileTest, ThreeRenamesAreFreeTheFourthIsChargedAndResendsChargeNothing) {
    const UserId ava = member("ava@example.com", "Ava", 120);
    // This name differs only in case from the taken_name tried later, so that refusal shows names
    // are compared without regard to case.
    member("taken@example.com", "Taken_Name", 0);
    Connected a = connect(ava);

    for (int i = 1; i <= 3; ++i) {
        const net::Json r = rename(a, "Ava_" + std::to_string(i));
        EXPECT_EQ(r.value("res", 0), 1) << i;
        EXPECT_EQ(r.value("coin", 0), 120) << i;
        EXPECT_EQ(r.value("rename_price", -1), i < 3 ? 0 : 50) << "the next change's price, after change " << i;
    }
    // A resend of the fourth change gets the same answer, and the chips go once.
    std::int64_t cc = 0;
    // The free changes are used up, so this one costs 50 and leaves 120 - 50 = 70. Its cc is kept
    // for the resend.
    const net::Json fourth = rename(a, "Ava.four", &cc);
    EXPECT_EQ(fourth.value("res", 0), 1);
    EXPECT_EQ(fourth.value("coin", 0), 70);
    // Built by hand with the saved cc, since ask would supply a number of its own and the message
    // would count as a new request.
    const std::string resent = net::Request().num("cc", cc).str("name", "Ava.four").str("part", "edit_username").open();
    const std::uint64_t resent_before = svc->stats().resent_replies;
    a.client->transport().send_message(resent, cc);
    svc->poll_for(std::chrono::milliseconds(500));
    EXPECT_EQ(svc->stats().resent_replies, resent_before + 1) << "answered from the stored reply";
    // A second charge would have left 20.
    EXPECT_EQ(svc->storage().find_user(ava)->chips, 70);
    EXPECT_EQ(profile(a, ava).value("main", "").substr(0, 3), "70,");

    struct Case {
        std::string name;
        int res;
    };
    // The cases run in order on one balance. Malformed and taken names are refused while 70 chips
    // are there, Ava.five then pays 50 and leaves 20, and Ava.six gets 6 because 20 does not cover
    // the price.
    for (const Case& c : {Case{"taken_name", 3}, Case{"ab", 5}, Case{"has space", 5}, Case{"hy-phen", 5},
                          Case{std::string(31, 'a'), 5}, Case{"Ava.five", 1}, Case{"Ava.six", 6}})
        EXPECT_EQ(rename(a, c.name).value("res", 0), c.res) << c.name;
    EXPECT_EQ(svc->storage().find_user(ava)->name, "Ava.five");
    EXPECT_EQ(svc->storage().find_user(ava)->chips, 20) << "refusals take nothing";

    // The guest has plenty of chips, so the 4 comes from being a guest and not from the price.
    Connected g = connect(guest(1000));
    EXPECT_EQ(rename(g, "Guesty").value("res", 0), 4);
    // Answer 6 rather than 5 means the name passed the length check, where 31 characters failed,
    // and was stopped only by the balance of 20.
    EXPECT_EQ(rename(a, std::string(30, 'z')).value("res", 0), 6) << "a 30-character name is a name";
}

TEST_F(ProfileTest, PasswordChangeVerifiesTheCurrentOneAndStopsGuessing) {
    const UserId ava = member("ava@example.com", "Ava", 0, "old-password");
    Connected a = connect(ava);
    EXPECT_EQ(change_pass(a, "wrong-password", "new-password").value("part", ""), "change_pass_3");
    EXPECT_EQ(change_pass(a, "old-password", "short").value("part", ""), "change_pass_3") << "8 to 20 characters";
    EXPECT_EQ(change_pass(a, "old-password", std::string(21, 'x')).value("part", ""), "change_pass_3");
    EXPECT_EQ(change_pass(a, "old-password", "new-password").value("part", ""), "change_pass");
    // Checks the stored hash itself, so a reply of success without a saved password would be
    // caught.
    const PasswordHasher hasher(config.accounts.password_cost);
    EXPECT_TRUE(hasher.verify(svc->storage().password_hash(ava), "new-password"));

    // Three wrong guesses, then even the right one is refused for a while.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(change_pass(a, "guess-" + std::to_string(i), "x-password").value("part", ""), "change_pass_3");
    // The current password is right and the new one is long enough, so only the count of wrong
    // guesses can cause this refusal.
    EXPECT_EQ(change_pass(a, "new-password", "third-password").value("part", ""), "change_pass_3");
    // One millisecond past the window, after which the earlier failures no longer block the
    // change.
    clock->advance(config.accounts.signin_window_ms + 1);
    EXPECT_EQ(change_pass(a, "new-password", "third-password").value("part", ""), "change_pass");

    Connected g = connect(guest(0));
    EXPECT_EQ(change_pass(g, "anything1", "anything2").value("part", ""), "change_pass_3");
}

}  // namespace
}  // namespace service
