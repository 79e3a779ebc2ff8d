// The table room's tutorial as a table of cases: the steps already seen, the call the room makes,
// then the tip on screen, what closing it leads to, and the flags it leaves set.
#include <gtest/gtest.h>

#include <set>

#include "core/core_fixture.h"
#include "help/help_install.h"

namespace kestrelo::testing {
namespace {

using T = Help_In_game;

// The tutorial on a bare core. Member order matters: the core fixture is built first, install_help
// needs its scene, and t refers into the result. A flag counts as set when its preference is 1.
struct TutorialFixture {
    CoreFixture f;
    HelpPanels* panels = install_help(*f.scene);
    Help_In_game& t = panels->help_in_game;
    TutorialFixture() {
        f.core().set_App_Language(App_Language::English);
        // False means not a member, which leaves the tutorial active.
        t.check(false);
    }
    // Writes the preferences directly, as if the steps had been seen in an earlier run.
    void seen(const std::vector<const char*>& flags) {
        for (const char* k : flags) f.prefs.set_int(k, 1);
    }
    std::set<std::string> flags_set() {
        std::set<std::string> out;
        for (const char* k : T::flags)
            if (f.prefs.get_int(k, 0) == 1) out.insert(k);
        return out;
    }
    // The keys of the tips shown as each is closed, in order, until none is left.
    std::vector<std::string> chain() {
        std::vector<std::string> out;
        // The limit of 12 ends the loop if closing a tip kept bringing up another. The longest
        // chain expected below has 3.
        for (int i = 0; i < 12 && t.tip_shown(); ++i) {
            out.push_back(t.tip_key());
            t.btn_ok_onclick();
        }
        return out;
    }
};

TEST(Tutorial, EachCallShowsItsStepAndChainsOnWhenClosed) {
    // One row: the flags set beforehand, the call made, and what must be seen after it. The tips
    // are listed in the order in which closing one brings up the next.
    struct Case {
        const char* what;
        std::vector<const char*> seen_before;
        std::function<void(T&)> call;
        std::vector<std::string> tips;  // shown one after the other as each is closed
        bool hint;                      // the readiness hint stays
        std::vector<std::string> set_after;
    };
    // The first two new-table rows show how flags steer the chain. With none set, tip 13 comes up
    // and closing it leaves the readiness hint, so tips 3 and 4 wait. With h_c_t and h_r set, both
    // are skipped and tips 3 and 4 follow at once, setting h_h_u and h_chat.
    const std::vector<Case> cases = {
        {"the table list, first time", {}, [](T& t) { t.pnl_tables_show(); }, {"help_in_g_1"}, false, {"h_2"}},
        {"the table list again", {"h_2"}, [](T& t) { t.pnl_tables_show(); }, {}, false, {"h_2"}},
        {"a new table: the creation tip, then the readiness hint", {}, [](T& t) { t.create_table(); }, {"help_in_g_13"}, true,
         {"h_c_t"}},
        {"a new table, readiness known", {"h_c_t", "h_r"}, [](T& t) { t.create_table(); }, {"help_in_g_3", "help_in_g_4"}, false,
         {"h_c_t", "h_r", "h_h_u", "h_chat"}},
        {"joined during play", {}, [](T& t) { t.join_w_p_table(true, false); }, {"help_in_g_2", "help_in_g_3", "help_in_g_4"}, false,
         {"h_j_p", "h_h_u", "h_chat"}},
        {"joined a quick-play table", {}, [](T& t) { t.join_w_p_table(true, true); }, {}, false, {}},
        {"ready as host with fewer than four", {"h_c_t"}, [](T& t) {
             // With h_c_t already set there is no creation tip, so the ready call arrives with no
             // tip to close first. One ready player gives the host tip 9; four give tip 8 in the
             // next row.
             t.create_table();
             t.ready(true, true, 1);
         }, {"help_in_g_9", "help_in_g_3", "help_in_g_4"}, false, {"h_c_t", "h_r", "h_ready_h", "h_h_u", "h_chat"}},
        {"a fourth ready, host", {"h_r"}, [](T& t) { t.ready(false, true, 4); }, {"help_in_g_8"}, false, {"h_r", "h_ready_h"}},
        {"another's ready, not host", {"h_r"}, [](T& t) { t.ready(false, false, 2); }, {}, false, {"h_r"}},
        {"ready, not host, three ready", {}, [](T& t) { t.ready(true, false, 3); }, {"help_in_g_6", "help_in_g_3", "help_in_g_4"},
         false, {"h_r", "h_ready_s", "h_h_u", "h_chat"}},
        {"ready, not host, four ready", {}, [](T& t) { t.ready(true, false, 4); }, {"help_in_g_7", "help_in_g_3", "help_in_g_4"},
         false, {"h_r", "h_ready_s", "h_h_u", "h_chat"}},
        {"a game starts, watching", {}, [](T& t) { t.game_start(false); }, {"help_in_g_10", "help_in_g_3", "help_in_g_4"}, false,
         {"h_g_p", "h_h_u", "h_chat"}},
        {"a game starts, playing", {}, [](T& t) { t.game_start(true); }, {}, false, {}},
        {"resync, waiting and not ready", {}, [](T& t) { t.sync(false, false, false, false, 0); }, {}, true, {}},
        {"resync, playing as a spectator", {}, [](T& t) { t.sync(true, false, false, false, 0); },
         {"help_in_g_2", "help_in_g_3", "help_in_g_4"}, false, {"h_j_p", "h_h_u", "h_chat"}},
        {"resync, playing as a player", {}, [](T& t) { t.sync(true, true, true, false, 4); }, {}, false, {}},
        {"the level limit's notice closed", {}, [](T& t) { t.ready_in_zarib_level_limit(); }, {"help_in_g_3", "help_in_g_4"}, false,
         {"h_r", "h_h_u", "h_chat"}},
        {"became host, three ready", {}, [](T& t) { EXPECT_FALSE(t.change_host(true, 3, false, false)); }, {"help_in_g_12"}, false,
         {"h_chan"}},
        {"became host during a game: the usual notice", {}, [](T& t) { EXPECT_TRUE(t.change_host(true, 5, true, false)); }, {}, false,
         {}},
        {"a host change while a tip shows: no notice at all", {}, [](T& t) {
             // Puts a tip on screen first. The host change then returns false and adds no tip,
             // whereas the row above returns true for the usual notice.
             t.pnl_tables_show();
             EXPECT_FALSE(t.change_host(true, 5, false, false));
         }, {"help_in_g_1"}, false, {"h_2"}},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, so flags and open tips do not carry over.
        TutorialFixture x;
        x.seen(c.seen_before);
        x.t.check(false);
        c.call(x.t);
        // chain() must come first because it closes the tips; the hint and the flags are judged by
        // what is left afterwards.
        EXPECT_EQ(x.chain(), c.tips) << c.what;
        EXPECT_EQ(x.t.hint_shown(), c.hint) << c.what;
        EXPECT_EQ(x.flags_set(), std::set<std::string>(c.set_after.begin(), c.set_after.end())) << c.what;
    }
}

TEST(Tutorial, TheReadinessHintPointsAtTheSwitchAndGoesWhenTheUserIsReady) {
    TutorialFixture x;
    x.t.join_w_p_table(false, false);
    EXPECT_TRUE(x.t.pnl_ready_is_active());
    EXPECT_TRUE(x.t.hand()->active());
    // The hand aims at a fixed offset from the ready switch's position, 12 across and -30 down.
    EXPECT_EQ(x.t.hand()->target_position, T::ready_pos + QPointF(12, -30));
    // The user's own ready takes the hint away. As a guest of the table with fewer than four
    // ready, the user gets tip 6, not 7.
    x.t.ready(true, false, 1);
    EXPECT_FALSE(x.t.pnl_ready_is_active());
    EXPECT_EQ(x.t.tip_key(), std::string("help_in_g_6"));
}

TEST(Tutorial, MembersLevelThreeAndTheChipLimitEndIt) {
    {
        TutorialFixture x;
        // A member's tutorial is inactive, so even a first table list shows no tip.
        x.t.check(true);
        EXPECT_FALSE(x.t.active());
        x.t.pnl_tables_show();
        EXPECT_FALSE(x.t.tip_shown());
    }
    {
        TutorialFixture x;
        // Goes through the hook that install_help set, which acts on levels above 2.
        x.f.core().hooks.tutorial_level(3);
        // Ten is also the number of different flags the case table sets, so no step is left to
        // show and create_table() below stays silent.
        EXPECT_EQ(x.flags_set().size(), 10u);
        x.t.create_table();
        EXPECT_FALSE(x.t.shown());
    }
    {
        TutorialFixture x;
        x.t.join_w_p_table(false, false);
        // The hint is up when the limit strikes, so this checks that the panel is taken down as
        // well as the flags being set.
        x.t.ready_in_zarib_chip_limit();
        EXPECT_EQ(x.flags_set().size(), 10u);
        EXPECT_FALSE(x.t.shown());
    }
}

TEST(Tutorial, TipsShowTheirColoursAndEscapeTheRest) {
    // {0} and {1} take the list's entries by position. The text's own &, < and > are escaped and
    // its newline becomes a break, while the inserted colour tags stay as markup.
    EXPECT_EQ(T::rich("a {0}b & c{1}\nd <e>", {T::color_blue, T::color_end}),
              R"(a <font color="#82C8C8">b &amp; c</font><br>d &lt;e&gt;)");
    TutorialFixture x;
    x.f.core().set_App_Language(App_Language::Persian);  // both Persian languages share one wording
    x.t.pnl_tables_show();
    // Looks for eight characters of the Farsi wording, starting at index 3, though the app is set
    // to Persian.
    EXPECT_TRUE(x.t.tip_text().contains(QString(messages::help_in_g_1[App_Language::Farsi]).mid(3, 8)));
}

}  // namespace
}  // namespace kestrelo::testing

namespace kestrelo::testing {
namespace {

TEST(Tutorial, ATableListComingUpShowsItsStepOnce) {
    TutorialFixture x;
    int lists = 0;
    // This replaces table_list_show, a different hook from the table_list_shown that install_help
    // uses, so the tutorial stays connected.
    x.f.core().hooks.table_list_show = [&lists](game_Current) { ++lists; };
    x.f.core().gameIconTouch(game_Current::hokm);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(x.t.tip_key(), std::string("help_in_g_1"));
    x.t.btn_ok_onclick();
    // The first touch set the step's flag, so the second brings up the list without a tip.
    x.f.core().gameIconTouch(game_Current::hokm);
    EXPECT_FALSE(x.t.tip_shown());
}

}  // namespace
}  // namespace kestrelo::testing
