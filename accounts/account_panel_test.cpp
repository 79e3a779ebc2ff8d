// The account panel, the name and password changes, the profile button and the account menu, with a
// connected session and a scripted game server, in virtual time.
#include <gtest/gtest.h>

#include "connected_fixture.h"
#include "core/message_box.h"
#include "core/pnl_about.h"

using namespace kestrelo;
using namespace kestrelo::testing;

namespace {

// A -1 stands for no rank and is shown as 0. The list has to reach index 24, the highest that
// Account::show() reads.
const std::string kNoRanks = "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";

// extra is spliced in before the closing brace, so it must begin with its own comma. Without a
// "name" in it the record is the viewer's own profile.
std::string profile(const std::string& extra = "", const std::string& rank = kNoRanks) {
    return R"({"part":"profile","main":"1000,640,4,23,2,1","rank":")" + rank + "\"" + extra + "}";
}
// The same as the fields of an answer (without its braces).
std::string fields(const std::string& record) { return record.substr(1, record.size() - 2); }

// Each Session is a fresh guest with English texts, so a test that needs a clean state makes
// another one instead of undoing changes.
struct Session : ConnectedGuest {
    Account& account = a.pnl_account;
    Session() : ConnectedGuest(App_Language::English) {}
    // Changes just the core's running state. The stored preferences still describe a guest, which
    // matters to a test that reads them.
    void member(std::int64_t chips = 1000) {
        core().i_am_guest = 0;
        core().coin = chips;
    }
    // The answer to the last request of `part`.
    void answer_last(const std::string& part, const std::string& fields) {
        // The answer is tied to its request by the request's "cc". With no such request the number
        // would be -1, and the answer would belong to nothing that was asked.
        answer(last(sent(), part).value("cc", -1), fields);
    }
};

// The list "1000,640,4,23,2,1" is not shown in its own order: 1000 goes to standing 0, 640 to
// standing 6, 4 through card_level() to standing 1, and 23 to standing 2. The price of 0 brings
// the longer caption and a label without a minus sign.
TEST(AccountPanel, AGuestsOwnProfileSaysItCannotBeRecoveredAndShowsZerosForNoRank) {
    Session s;
    s.account.show(profile(R"(,"rename_price":0)"));
    EXPECT_TRUE(s.account.shown());
    EXPECT_TRUE(s.account.own);
    EXPECT_EQ(s.account.name()->text(), "Guest 7");
    EXPECT_EQ(s.account.info()->text(), s.tr(messages::signup_desc));
    EXPECT_EQ(s.account.info_color(), s.core().color_red220);
    EXPECT_EQ(s.account.second()->caption()->text(), s.tr(messages::signup));
    EXPECT_EQ(s.account.edit_name()->caption()->text(), s.tr(messages::edit_name) + s.tr(messages::_5_bar_raygan));
    EXPECT_EQ(s.account.rename_price()->text(), "0");
    EXPECT_EQ(s.account.standing(0)->text(), "1000");
    EXPECT_EQ(s.account.standing(1)->text(), "4");
    EXPECT_EQ(s.account.standing(2)->text(), "23");
    EXPECT_EQ(s.account.standing(6)->text(), "640") << "overall score";
    // The -1 entries of kNoRanks have become 0 by the time they are drawn, in the league values
    // and the cups alike.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.account.current(i)->text(), "0") << i;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(s.account.glory(i)->text(), "0") << i;
    EXPECT_EQ(s.account.scroll_inset(), 310);

    // Fewer than three games: no registration form yet.
    s.account.btn_second_onclick();
    // No count has been stored yet, so signup_or_why_not() reads its default of 0, which is below
    // 3.
    EXPECT_EQ(s.message(), s.tr(messages::signup_limitation));
    EXPECT_FALSE(s.a.pnl_signup.shown());
    // Three is the first count that opens the form.
    s.f.prefs.set_int(pref::g_count, 3);
    s.account.btn_second_onclick();
    EXPECT_TRUE(s.a.pnl_signup.shown());
}

// The same "email" field is sent twice, first beside a "name" and then without one. show() looks
// at the address just in its branch for the own profile, so the first answer must leave the guest
// state alone.
TEST(AccountPanel, OnlyTheOwnProfilesAddressCompletesARegistration) {
    Session s;
    // Another member's profile, even one that carries an address, changes nothing for the viewer.
    s.account.show(profile(R"(,"name":"Bahram","email":"bahram@example.com")"));
    EXPECT_FALSE(s.account.own);
    EXPECT_EQ(s.account.name()->text(), "Bahram");
    EXPECT_FALSE(s.account.info()->active());
    EXPECT_FALSE(s.account.second()->active());
    EXPECT_EQ(s.account.scroll_inset(), 180);
    EXPECT_EQ(s.core().i_am_guest, 1);
    EXPECT_EQ(s.f.prefs.get_int(pref::guest, 1), 1);

    // State 2 is a registration waiting to be completed. The address in the own profile completes
    // it before the texts are chosen, so this one call to show() already draws the member's text,
    // colour and caption.
    s.core().i_am_guest = 2;
    s.f.prefs.set_string(pref::signup_date, QString::number(s.core().time_get()));
    s.account.show(profile(R"(,"email":"guest7@example.com","rename_price":50)"));
    EXPECT_EQ(s.core().i_am_guest, 0);
    // The completion is stored as well as held in memory, so the default of 1 is not what comes
    // back here.
    EXPECT_EQ(s.f.prefs.get_int(pref::guest, 1), 0);
    EXPECT_EQ(s.account.info()->text(), s.tr(messages::account_member) + "\nguest7@example.com");
    EXPECT_EQ(s.account.info_color(), s.core().color_green_220);
    EXPECT_EQ(s.account.second()->caption()->text(), s.tr(messages::change_password));
}

TEST(AccountPanel, AWaitingRegistrationShowsForTwoDaysThenTheGuestIsAGuestAgain) {
    Session s;
    s.core().i_am_guest = 2;
    // Still 60'000 inside the limit, so the registration counts as waiting; the second date lies 1
    // beyond it. Both dates are reckoned from the session's own clock, so the test does not have
    // to wait two days.
    s.f.prefs.set_string(pref::signup_date, QString::number(s.core().time_get() - s.core().two_days + 60'000));
    s.account.show(profile());
    EXPECT_EQ(s.account.info()->text(), s.tr(messages::to_complete_signup));
    s.f.prefs.set_string(pref::signup_date, QString::number(s.core().time_get() - s.core().two_days - 1));
    s.account.show(profile());
    // The lapse happens while the profile is being drawn: the same call turns state 2 into 1 and
    // shows the guest's text.
    EXPECT_EQ(s.core().i_am_guest, 1);
    EXPECT_EQ(s.account.info()->text(), s.tr(messages::signup_desc));
}

TEST(AccountPanel, ListsThatDoNotHoldTheirValuesShowNothing) {
    // The four answers fail in different ways: too few main values, too few ranks, neither list
    // present, and a letter among the numbers. The list that is not at fault is well formed where
    // it is present, so the refusal comes from the other one.
    for (const std::string& bad : {std::string(R"({"part":"profile","main":"1,2,3","rank":")") + kNoRanks + "\"}",
                                   std::string(R"({"part":"profile","main":"1,2,3,4,5,6","rank":"1,2"})"),
                                   std::string(R"({"part":"profile","res":3})"),
                                   std::string(R"({"part":"profile","main":"1,2,x,4,5,6","rank":")") + kNoRanks + "\"}"}) {
        Session s;
        // The spinner is put up first; otherwise finding it gone below would prove nothing about
        // show().
        s.core().spinner_full_screen->show();
        s.account.show(bad);
        EXPECT_FALSE(s.account.shown()) << bad;
        EXPECT_FALSE(s.spinner()) << "the busy mark goes";
    }
}

TEST(AccountPanel, RenameChecksTheNameAndTakesTheChipsTheServiceSays) {
    Session s;
    s.member(50);
    s.account.show(profile(R"(,"email":"ava@example.com","rename_price":50)"));
    EXPECT_EQ(s.account.rename_price()->text(), "-50");
    EXPECT_EQ(s.account.edit_name()->caption()->text(), s.tr(messages::edit_name));
    // The button compares the price with the core's count, not with the chips drawn on the panel,
    // so setting this field is enough. The price is 50: 49 is refused and 50 passes.
    s.core().coin = 49;
    s.account.btn_edit_name_onclick();
    EXPECT_EQ(s.message(), s.tr(messages::not_enough_coins));
    EXPECT_FALSE(s.a.pnl_edit_user_name.shown());
    s.core().coin = 50;
    s.account.btn_edit_name_onclick();
    Edit_user_name& e = s.a.pnl_edit_user_name;
    ASSERT_TRUE(e.shown()) << "exactly the price is enough";
    EXPECT_EQ(e.input()->text(), "Guest 7");

    struct Case {
        QString name;
        const Text* refusal;
    };
    s.sent();
    // The two length limits answer with different texts: two characters get the length message,
    // while 31 get the one for an invalid name, the same as a space or a hyphen. Thirty characters
    // are accepted further down, which fixes the upper limit.
    for (const Case& c : {Case{"ab", &messages::username_length}, Case{"has space", &messages::invalid_usrename},
                          Case{"hy-phen", &messages::invalid_usrename}, Case{QString(31, 'a'), &messages::invalid_usrename}}) {
        e.input()->edit(c.name);
        e.btn_ok_onclick();
        EXPECT_EQ(e.error()->text(), s.tr(*c.refusal)) << c.name.toStdString();
    }
    // The refused names were stopped in the form, so no request may have gone out for them.
    EXPECT_TRUE(Session::last(s.sent(), "edit_username").empty());
    EXPECT_TRUE(s.tr(messages::username_length).contains("30")) << "the text says what the rule allows";

    const QString thirty(30, 'z');
    e.input()->edit(thirty);
    e.btn_ok_onclick();
    const net::Json sent = Session::last(s.sent(), "edit_username");
    EXPECT_EQ(sent.value("name", ""), thirty.toStdString());
    EXPECT_TRUE(s.spinner());
    // The service charged its own current price: the chips follow its count, not the label.
    s.answer(sent.value("cc", -1), R"("part":"edit_username","res":1,"rename_price":80,"coin":20)");
    EXPECT_FALSE(s.spinner());
    EXPECT_FALSE(e.shown());
    EXPECT_EQ(s.core().my_name, thirty);
    // 50 chips were held and the label said 50, so paying by the label would leave 0. The answer
    // reports 20, and that is what must stand.
    EXPECT_EQ(s.core().coin, 20);
    EXPECT_EQ(s.account.name()->text(), thirty);
    // The answer also carries the price of the next change, so the label moves on without a new
    // profile.
    EXPECT_EQ(s.account.rename_price()->text(), "-80");
    EXPECT_EQ(s.message(), s.tr(messages::edit_username_successfuly));

    s.core().message->hide();
    // The price is now 80, so the count is raised above it; otherwise the button would stop at the
    // chips notice and not open the form.
    s.core().coin = 100;
    s.account.btn_edit_name_onclick();
    e.input()->edit("Taken.Name");
    e.btn_ok_onclick();
    s.answer_last("edit_username", R"("part":"edit_username","res":3,"rename_price":80,"coin":100)");
    // A name already in use keeps the form open, so another can be typed.
    EXPECT_TRUE(e.shown());
    EXPECT_EQ(e.error()->text(), s.tr(messages::used_usrename).replace("{0}", "Taken.Name"));
    EXPECT_EQ(s.core().coin, 100) << "a refusal takes nothing";

    // A second session is needed because the first has become a member. The registration test
    // comes before the price test, so a guest gets this message even though the profile's price is
    // 0.
    Session guest;
    guest.account.show(profile());
    guest.account.btn_edit_name_onclick();
    EXPECT_EQ(guest.message(), guest.tr(messages::edit_username_signup));
}

TEST(AccountPanel, PasswordChangeRefusesInOrderIncludingTooLongAndMasksItsInputs) {
    Session s;
    s.member();
    change_Pass& p = s.a.pnl_change_pass;
    p.show();
    EXPECT_TRUE(p.password()->password() && p.new_password()->password() && p.confirm()->password());
    struct Case {
        QString now, next, confirm;
        const Text* refusal;
        ui::InputField* focus;
    };
    const QString long21(21, 'n');
    // Each case breaks one rule and keeps the others, so the text and the focused input can come
    // from that rule alone. Seven characters are too few for either password and 21 are too many
    // for the new one; 20 are accepted below. The third case repeats the long password as its
    // confirmation, so that a mismatch cannot be the reason.
    for (const Case& c : {Case{"1234567", "newpass12", "newpass12", &messages::minimum_pass_length, p.password()},
                          Case{"oldpass12", "1234567", "1234567", &messages::minimum_new_pass_length, p.new_password()},
                          Case{"oldpass12", long21, long21, &messages::min_pass_2, p.new_password()},
                          Case{"oldpass12", "newpass12", "newpass13", &messages::https_8, p.confirm()}}) {
        p.password()->edit(c.now);
        p.new_password()->edit(c.next);
        p.confirm()->edit(c.confirm);
        p.btn_ok_onclick();
        EXPECT_EQ(p.error()->text(), s.tr(*c.refusal)) << c.next.toStdString();
        EXPECT_TRUE(c.focus->focused());
    }
    // None of the four refusals may have reached the server.
    EXPECT_TRUE(Session::last(s.sent(), "change_pass").empty());

    const QString twenty(20, 'w');
    p.password()->edit("oldpass12");
    p.new_password()->edit(twenty);
    p.confirm()->edit(twenty);
    p.btn_ok_onclick();
    const auto requests = s.sent();
    const net::Json r = Session::last(requests, "change_pass");
    EXPECT_EQ(r.value("pass", ""), "oldpass12");
    EXPECT_EQ(r.value("pass_new", ""), twenty.toStdString());
    // The outcome is in the name of the part itself: "change_pass_3" is a refusal, plain
    // "change_pass" is success. The refusal leaves the form open with the focus on the current
    // password.
    s.answer(r.value("cc", -1), R"("part":"change_pass_3")");
    EXPECT_EQ(p.error()->text(), s.tr(messages::https_9));
    EXPECT_TRUE(p.password()->focused());
    EXPECT_EQ(p.password()->text(), "oldpass12") << "kept as typed";
    EXPECT_FALSE(s.spinner());
    // The inputs were kept, so the same request can be sent again without typing anything.
    p.btn_ok_onclick();
    s.answer_last("change_pass", R"("part":"change_pass")");
    EXPECT_FALSE(p.shown());
    EXPECT_TRUE(p.password()->text().isEmpty() && p.new_password()->text().isEmpty());
    EXPECT_EQ(s.message(), s.tr(messages::changed_password));
    // Moves virtual time on by 5.5 seconds, after which the message must have closed without a
    // button being pressed.
    s.f.loop.run_for(5.5);
    EXPECT_FALSE(s.core().message->shown());
}

// A table stand-in: its profile answer goes where the table controller sends it.
struct FakeTable : game_mother {
    // Must be set before an answer comes, because profile() goes through it.
    mysocket* m = nullptr;
    void recive_data(const net::receive_Base&) override {}
    void init_main(mysocket*, QObject*) override {}
    void req_lose(const std::string&, std::int64_t, std::int64_t) override {}
    void set_spinner_msg_box(spinner_*, message_Box*, Panel*, Panel*, Panel*, Panel*, Panel*, Panel*, Panel*) override {}
    void receive_data(const net::receive_Base&, const QString&, bool) override {}
    // This is the one call the test relies on: it hands the profile back to the core's hook, which
    // brings it to the account panel. The other overrides just make the class complete.
    void profile(const std::string& data) override { m->hooks.table_profile(data); }
    int hakem() const override { return 0; }
};

TEST(AccountPanel, AtATableAProfileGoesThroughTheTablesProfileButton) {
    Session s;
    FakeTable table;
    table.m = &s.core();
    s.core().game_current_class = &table;
    s.core().table_id = "t1";
    // The scene is what at_table() tests, so this is what hides the account buttons and gives the
    // inset of 250 checked below.
    s.a.pnl_account.set_scene(SceneId::table);
    // The table menu's Profile asks through the core.
    s.core().hooks.table_profile_open("42");
    EXPECT_TRUE(s.a.btn_profile.turning());
    EXPECT_TRUE(s.a.btn_profile.travels_with_table) << "its mark shows over the table";
    // Asks for user 43 while the request for 42 is still open. The count of one and the id 42
    // below show that the second touch was dropped, not queued.
    s.a.btn_profile.OnClick("43");
    const auto requests = s.sent();
    EXPECT_EQ(Session::count(requests, "profile"), 1) << "ignored while it turns";
    EXPECT_EQ(Session::last(requests, "profile").value("user_id", ""), "42");
    // The "name" marks this as another user's profile; the bare profile() further down is taken
    // for the viewer's own.
    s.answer(Session::last(requests, "profile").value("cc", -1),
             R"("part":"profile","main":"5,6,7,8,9,10","rank":")" + kNoRanks + R"(","name":"Bahram")");
    EXPECT_TRUE(s.account.shown());
    EXPECT_EQ(s.account.name()->text(), "Bahram");
    EXPECT_FALSE(s.a.btn_profile.turning());
    // The own profile at a table has no account buttons.
    s.account.show(profile());
    EXPECT_FALSE(s.account.second()->active());
    EXPECT_FALSE(s.account.edit_name()->active());
    EXPECT_EQ(s.account.scroll_inset(), 250);
    // A request given up stops the mark, so the next touch asks again.
    s.a.btn_profile.OnClick("44");
    const std::int64_t cc = Session::last(s.sent(), "profile").value("cc", -1);
    // The request's own "cc" is passed, so it is this request that is given up. The button must
    // then stop turning, or the touch for user 45 would be ignored like the one for 43.
    s.core().req_time_lose_handel_part(0, "profile", 0, cc);
    EXPECT_FALSE(s.a.btn_profile.turning());
    s.a.btn_profile.OnClick("45");
    EXPECT_EQ(Session::last(s.sent(), "profile").value("user_id", ""), "45");
    // table was declared after s and is destroyed before it, so the core must let go of the
    // pointer while it is still valid.
    s.core().game_current_class = nullptr;
}

TEST(AccountMenu, TheLevelBarsButtonOpensItAndEachEntryClosesItFirst) {
    Session s;
    menu_signIn& menu = s.a.pnl_menu;
    Panel* found = s.core().panels().find("pnl_menu");
    EXPECT_EQ(found, &menu) << "the level bar finds it by this name";
    menu.show();
    EXPECT_TRUE(menu.signup()->active()) << "a guest may register";
    EXPECT_FALSE(menu.change_password()->active());
    EXPECT_TRUE(menu.signin()->active());

    // The entry closes the menu before it asks, and the spinner covers the wait until the profile
    // is there.
    menu.account()->click();
    EXPECT_FALSE(menu.shown());
    EXPECT_TRUE(s.spinner());
    const auto asked = s.sent();
    EXPECT_EQ(Session::last(asked, "profile").value("user_id", ""), "7") << "the own profile";
    s.answer(Session::last(asked, "profile").value("cc", -1), fields(profile()));
    EXPECT_TRUE(s.account.shown());
    EXPECT_FALSE(s.spinner());
    s.account.btn_ok_onclick();

    // The name change from the menu waits for the own profile and its price.
    s.member(1000);
    menu.show();
    EXPECT_TRUE(menu.change_password()->active());
    EXPECT_FALSE(menu.signup()->active());
    // The click leaves edit_name_next_ set, and the form stays closed until show() has filled the
    // price label. The answer then brings a price of 50, which the 1000 chips cover, so the form
    // opens.
    menu.edit_name()->click();
    EXPECT_FALSE(s.a.pnl_edit_user_name.shown());
    s.answer_last("profile", fields(profile(R"(,"email":"a@example.com","rename_price":50)")));
    EXPECT_TRUE(s.a.pnl_edit_user_name.shown());

    s.a.pnl_edit_user_name.hide();
    s.account.hide();
    menu.show();
    menu.change_password()->click();
    EXPECT_TRUE(s.a.pnl_change_pass.shown());
    s.a.pnl_change_pass.hide();
    int rankings = 0;
    // The hooks set in this test hold references to local counters, so they must not be called
    // once the test body has ended.
    s.core().hooks.ranking_call = [&rankings] { ++rankings; };
    menu.show();
    menu.ranking()->click();
    EXPECT_EQ(rankings, 1) << "the core's ranking call";
    // Settings and Sound show once their feature has given the core its calls.
    menu.show();
    // Neither hook has been given yet, and an entry without its call is left out.
    EXPECT_FALSE(menu.settings()->active() || menu.sound()->active());
    menu.hide();
    int settings = 0, sound = 0;
    s.core().hooks.settings_open = [&settings] { ++settings; };
    s.core().hooks.sound_open = [&sound] { ++sound; };
    menu.show();
    menu.settings()->click();
    EXPECT_FALSE(menu.shown());
    menu.show();
    menu.sound()->click();
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(sound, 1);
    // The free chips, the walkthrough and (for an administrator only) his tools, once their features are there.
    int coin = 0, walkthrough = 0, admin = 0, names = 0;
    s.core().hooks.free_coin_open = [&coin] { ++coin; };
    s.core().hooks.help_walkthrough = [&walkthrough] { ++walkthrough; };
    s.core().hooks.admin_open = [&admin] { ++admin; };
    s.core().hooks.table_names_open = [&names] { ++names; };
    menu.show();
    // The hooks for both tools are set by now, so it is the viewer's standing alone that hides the
    // entries.
    EXPECT_FALSE(menu.admin()->active() || menu.table_names()->active()) << "not an administrator";
    menu.free_coin()->click();
    menu.show();
    menu.help()->click();
    s.core().admin = 1;
    menu.show();
    menu.admin()->click();
    menu.show();
    menu.table_names()->click();
    // Compares the four counters at once: one click must lead to one call of its own hook and to
    // no other.
    EXPECT_EQ((std::vector<int>{coin, walkthrough, admin, names}), (std::vector<int>{1, 1, 1, 1}));
    s.core().admin = 0;
    menu.show();
    menu.about()->click();
    EXPECT_TRUE(s.core().pnl_about_T->shown());
    s.core().pnl_about_T->hide();
    menu.show();
    menu.background_onclick();
    EXPECT_FALSE(menu.shown());
    menu.show();
    s.back_key();
    EXPECT_FALSE(menu.shown());

    // At a table: what may be done there.
    menu.set_scene(SceneId::table);
    menu.show();
    EXPECT_TRUE(menu.account()->active() && menu.ranking()->active() && menu.sound()->active() && menu.quit()->active());
    // In the lobby this member was offered the password change, and the hooks for settings, free
    // chips and the walkthrough are still set. What hides these entries here is therefore the
    // table scene.
    EXPECT_FALSE(menu.edit_name()->active() || menu.change_password()->active() || menu.signin()->active() ||
                 menu.settings()->active() || menu.free_coin()->active() || menu.help()->active())
        << "the settings panel, the free chips and the walkthrough stay with the lobby";
}

TEST(AccountMenu, SigningInWithAnotherAccountKeepsTheSessionsKeysUntilAccepted) {
    Session s;
    // The menu's entry has to bring the form back before it can show it, which is why the flag is
    // tested again after the click.
    ASSERT_TRUE(s.a.pnl_signin.destroyed) << "the welcome forms went with the guest's start";
    // Copies taken before the attempt, to be compared with the core's values after the refusal.
    const QString sid = s.core().sid;
    const QByteArray key = s.core().key;
    s.a.pnl_menu.show();
    s.a.pnl_menu.signin()->click();
    EXPECT_FALSE(s.a.pnl_signin.destroyed);
    ASSERT_TRUE(s.a.pnl_signin.shown());
    // The scripted reply refuses the sign-in, so the test covers the path on which the session
    // must stay untouched.
    s.server.script("signin", {R"({"res":3})"});
    s.a.pnl_signin.email()->edit("ava@example.com");
    s.a.pnl_signin.password()->edit("wrongpass");
    s.a.pnl_signin.btn_signin_onclick();
    ASSERT_TRUE(s.answered("signin"));
    EXPECT_EQ(s.core().sid, sid) << "a refused sign-in leaves the running session as it was";
    EXPECT_EQ(s.core().key, key);
    // Checks the other half of the rule: the post carried a "sid" different from the running
    // session's, so the attempt did not borrow it.
    EXPECT_NE(s.server.posts("signin").at(0).at("sid"), sid.toStdString()) << "the post had keys of its own";
}

}  // namespace
