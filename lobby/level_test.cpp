/*
 * Checks the level bar first as plain arithmetic and then as it appears on screen. The table test
 * calls Level_Bar::of directly with a level and a score. The panel tests install a lobby on a
 * scene, change the standing through the core, and read the labels and the bar back, so they also
 * cover the hooks and signals that join the core to the panel.
 */
#include <gtest/gtest.h>

#include "core/core_fixture.h"
#include "lobby/lobby.h"

using namespace kestrelo;
using namespace kestrelo::testing;

namespace {
// One level and score with the bar expected for them. Rows read level, score, min, max, value,
// above.
struct BarCase {
    int level;
    qint64 score;
    qint64 min, max, value;
    // True once the score is strictly beyond the level's top; the bar then shows the next level's
    // range. At level 3, 249 still gives 0 to 249, while 250 gives 250 to 699.
    bool above;
};
}  // namespace

TEST(LevelBar, RangeValueAndFillForEachLevelAroundItsTop) {
    const BarCase cases[] = {
        // level 1: nothing to show whatever the score
        {1, 0, 0, 1, 0, false},
        {1, 5, 0, 1, 0, true},
        // level 2's top is -1: a score of 0 is already beyond it
        {2, 0, 0, 249, 0, true},
        {2, -1, 0, 1, 0, false},
        {2, -7, 0, 1, 0, false},
        // level 3: top 249
        {3, 100, 0, 249, 100, false},
        {3, 249, 0, 249, 249, false},
        {3, 250, 250, 699, 250, true},
        // level 13: top 18499
        {13, 15000, 15600, 18499, 15000, false},
        {13, 18499, 15600, 18499, 18499, false},
        {13, 18500, 18500, 21999, 18500, true},
        // level 14: top 21999, the last of the table
        {14, 20000, 18500, 21999, 20000, false},
        {14, 21999, 18500, 21999, 21999, false},
        {14, 22000, 22000, 23999, 22000, true},
        // level 15 and above: tops of L x 2000 - 6001
        {15, 23000, 22000, 23999, 23000, false},
        {15, 23999, 22000, 23999, 23999, false},
        {15, 24000, 24000, 25999, 24000, true},
        {20, 33000, 32000, 33999, 33000, false},
        {20, 33999, 32000, 33999, 33999, false},
        {20, 34000, 34000, 35999, 34000, true},
        // no level yet
        {0, 0, 0, 1, 0, false},
        {-3, 10, 0, 1, 0, true},
    };
    for (const BarCase& c : cases) {
        // Added to every failure message, since the rows share one loop.
        const std::string row = "level " + std::to_string(c.level) + " score " + std::to_string(c.score);
        const Level_Bar b = Level_Bar::of(c.level, c.score);
        // The lower end is the previous level's top plus one. For level 15 that is 14 x 2000 -
        // 6001 + 1 = 22000.
        EXPECT_EQ(b.min, c.min) << row;
        EXPECT_EQ(b.max, c.max) << row;
        // The value is not pulled up to the range: level 13 with 15000 points keeps 15000 though
        // the bar starts at 15600. Levels 1 and below show 0 whatever the score.
        EXPECT_EQ(b.value, c.value) << row;
        EXPECT_EQ(b.above_top, c.above) << row;
        // Grey marks a score beyond the top of its level, pale yellow one still within it.
        EXPECT_EQ(b.fill, c.above ? QColor::fromRgbF(0.725f, 0.725f, 0.725f, 1) : QColor::fromRgbF(1, 1, 0.785f, 1)) << row;
        EXPECT_EQ(b.fill.alphaF(), 1.0) << row;
    }
}

namespace {
struct LevelPanelFixture {
    CoreFixture f;
    // Declared after `f` because its initialiser uses the scene. The lobby is created as a child
    // of that scene, so the fixture does not delete it.
    Lobby* lobby = install_lobby(*f.scene);
    pnl_Level& panel() { return lobby->pnl_level; }
    mysocket& core() { return f.core(); }
    LevelPanelFixture() {
        core().set_App_Language(App_Language::English);
        core().init();
    }
};
}  // namespace

TEST(LevelPanel, NamesScoresAndChipsInTheLanguagesDigits) {
    LevelPanelFixture t;
    t.core().hokm_level_int = 15;
    t.core().hokm_score = 23999;
    t.core().coin = 1200;
    // The level and score are set beforehand because entering the game is what copies them to the
    // panel.
    t.core().gameIconTouch(game_Current::hokm);
    EXPECT_EQ(t.panel().level()->text(), QStringLiteral("Ace🎖️1"));
    EXPECT_EQ(t.panel().score()->text(), "23999");
    EXPECT_EQ(t.panel().bar_min(), 22000);
    EXPECT_EQ(t.panel().bar_max(), 23999);

    // A won game: level 16, 20 more points, 90 chips.
    t.core().game_level_score_coin_update(16, 20, 90);
    // The level is given as a new total, while points and chips are added: 23999 + 20 = 24019 and
    // 1200 + 90 = 1290.
    EXPECT_EQ(t.panel().level()->text(), QStringLiteral("Ace🎖️2"));
    EXPECT_EQ(t.panel().score()->text(), "24019");
    EXPECT_EQ(t.panel().coin()->text(), "1290");
    EXPECT_TRUE(t.panel().bar().above_top == false);
    // Level 16 tops out at 16 x 2000 - 6001 = 25999, so 24019 lies within its own range.
    EXPECT_EQ(t.panel().bar_min(), 24000);  // level 16 not yet beyond 25999

    t.core().coin_set(-50);  // a change, not a total
    EXPECT_EQ(t.panel().coin()->text(), "1240");

    // No new standing arrives here; the change of language alone must redraw the texts and digits
    // already shown.
    t.core().set_App_Language(App_Language::Farsi);
    EXPECT_EQ(t.panel().level()->text(), QStringLiteral("Ace🎖️۲"));
    EXPECT_EQ(t.panel().score()->text(), QStringLiteral("۲۴۰۱۹"));
    EXPECT_EQ(t.panel().coin()->text(), QStringLiteral("۱۲۴۰"));
    EXPECT_EQ(t.panel().score_title()->text(), QStringLiteral("امتیاز"));
    EXPECT_TRUE(t.panel().score()->rtl());
}

TEST(LevelPanel, ProgressInAGamesTablesAndTheMenuButtonEverywhere) {
    LevelPanelFixture t;
    EXPECT_EQ(t.core().panels().find("pnl_level"), &t.panel());
    EXPECT_FALSE(t.panel().shown());  // no standing before the first session sync
    // A change of zero still announces the standing, and that announcement is what first shows the
    // panel.
    t.core().coin_set(0);
    EXPECT_TRUE(t.panel().shown());
    EXPECT_TRUE(t.panel().travels_with_table);

    t.core().hokm_level_int = 3;
    t.core().hokm_score = 100;
    t.core().gameIconTouch(game_Current::hokm);
    EXPECT_TRUE(t.panel().level_score()->active());
    EXPECT_TRUE(t.panel().menu()->active()) << "the account menu stays reachable beside the level";
    EXPECT_EQ(t.panel().level()->text(), "3");
    EXPECT_EQ(t.panel().bar_value(), 100);
    EXPECT_EQ(t.panel().bar_color(), Level_Bar::fill_below);

    // Leaving the tables hides just the level and score part; the panel and its menu button stay.
    t.core().btn_tables_back_on_click();
    EXPECT_EQ(t.core().game_current, game_Current::none);
    EXPECT_FALSE(t.panel().level_score()->active());
    EXPECT_TRUE(t.panel().menu()->active());

    // Outside Hokm a game result moves only the chips.
    t.core().game_level_score_coin_update(9, 500, 10);
    // The label keeps its old text because the standing is copied to it just while Hokm is the
    // current game.
    EXPECT_EQ(t.panel().level()->text(), "3");
    EXPECT_EQ(t.core().hokm_score, 100);
}

TEST(LevelPanel, TheMenuButtonOpensTheAccountMenuWhenThereIsOne) {
    LevelPanelFixture t;
    Panel menu("pnl_menu", QUrl());
    // The button looks the menu up at the time of the click, so the menu can be registered later
    // than the lobby.
    t.panel().menu()->click();  // no menu registered: nothing happens
    t.core().panels().add(&menu);
    t.panel().menu()->click();
    EXPECT_TRUE(menu.shown());
    // `menu` is destroyed before the fixture, so it has to leave the registry first or the core
    // would keep a pointer to a dead panel.
    t.core().panels().remove(&menu);
}
