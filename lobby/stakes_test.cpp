/*
 * Checks the stake table from its text to the screen. Zarib_Table::set() cuts a comma-separated
 * text into rows of seven fields and returns a description of what is wrong with it, and the
 * lookups then read single fields by row. Bootstrap passes the same text to the core, whose table
 * the help panel reads when it builds its rows in the current language.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "lobby_fixture.h"

using namespace kestrelo;
using namespace kestrelo::testing;

TEST(StakeTable, LookupsReadTheirFieldsOfTheRow) {
    Zarib_Table t;
    EXPECT_EQ(t.set(sample_stakes), "");
    ASSERT_EQ(t.rows().size(), 3u);
    // Three rows of seven fields in one flat list, so index 7 is the first field of the second
    // row, its English title.
    EXPECT_EQ(t.hokm_zarib_get().size(), 21u);
    EXPECT_EQ(t.hokm_zarib_get()[7], "Silver");
    EXPECT_EQ(t.get_entry_fee(0), 50);
    EXPECT_EQ(t.get_entry_fee(2), 1000);
    EXPECT_EQ(t.get_win_chip(1), 450);
    EXPECT_EQ(t.get_score(1, true), 20);
    // The table holds the losing score without a sign; the lookup turns 10 into -10.
    EXPECT_EQ(t.get_score(1, false), -10);
    EXPECT_EQ(t.level_title(1, 1), "Silver");
    EXPECT_EQ(t.level_title(1, 2), "سیمین");
    EXPECT_EQ(t.level_title(1, 3), "نقره‌ای");
    EXPECT_EQ(t.level_title(2, 0), "Gold");  // no language: English
}

// A bad number reads as 0 but its row stays, while fields left over after the last whole row are
// dropped. Eight fields therefore give one usable row and a complaint, and six commas make seven
// empty fields, of which the four after the titles should be numbers.
TEST(StakeTable, MalformedTextIsOneLineAndLookupsOutsideGiveZeroLoggedOnce) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t rows;
        std::int64_t fee0;
        const char* problem;  // part of the line, or empty when the text is fine
    };
    const Case cases[] = {
        {"empty", "", 0, 0, "empty"},
        {"blank", "  ", 0, 0, "empty"},
        {"short", "Beginners,a,b,10,5", 0, 0, "5 fields are not whole rows of 7"},
        {"one row and a bit", "Beginners,a,b,10,5,90,50,Silver", 1, 50, "8 fields are not whole rows of 7"},
        {"not a number", "Beginners,a,b,10,five,90,x50", 1, 0, "2 fields that should be numbers are not"},
        {"too large", "B,a,b,10,5,90,99999999999999999999", 1, 0, "should be numbers"},
        {"spaces around numbers", "B,a,b, 10 ,5,90,+50", 1, 50, ""},
        {"commas only", ",,,,,,", 1, 0, "4 fields that should be numbers"},
    };
    for (const Case& c : cases) {
        Zarib_Table t;
        std::vector<std::string> lines;
        t.log = [&](std::string_view l) { lines.emplace_back(l); };
        const std::string problem = t.set(c.text);
        // An empty expectation means the text must be accepted, as with blanks or a plus sign
        // around a number.
        if (*c.problem) {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
            EXPECT_EQ(problem.find('\n'), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(problem, "") << c.name;
        }
        EXPECT_EQ(t.rows().size(), c.rows) << c.name;
        EXPECT_EQ(t.get_entry_fee(0), c.fee0) << c.name;
        // Out of range: zero, an empty title, one line however often asked.
        EXPECT_EQ(t.get_entry_fee(5), 0) << c.name;
        EXPECT_EQ(t.get_win_chip(-1), 0) << c.name;
        EXPECT_EQ(t.get_score(99, false), 0) << c.name;
        // Seven times this row number does not fit in a 32-bit int, so the row has to be checked
        // before a field position is worked out from it.
        EXPECT_EQ(t.level_title(1 << 30, 2), "") << c.name;
        // One line for all the lookups outside the table, the same for good and bad texts: what
        // set() finds wrong is returned, not written to this log.
        EXPECT_EQ(lines.size(), 1u) << c.name;
    }
}

TEST(StakeTable, BootstrapHandsItToTheCoreAndAMalformedOneIsLoggedOnce) {
    {
        LobbyFixture t;
        ASSERT_TRUE(t.s.bootstrap());
        EXPECT_EQ(t.core().hz.rows().size(), 3u);
        EXPECT_EQ(t.lobby->zarib_help.get_entry_fee(1), 250);
        EXPECT_EQ(t.lobby->zarib_help.get_win_chip(2), 1800);
        EXPECT_EQ(t.lobby->zarib_help.get_score(0, false), -5);
        t.core().set_App_Language(App_Language::Farsi);
        // Without a language argument the title follows the core's current language.
        EXPECT_EQ(t.lobby->zarib_help.level_title(2), QStringLiteral("طلایی"));
    }
    std::vector<std::string> lines;
    engine::log_capture([&](const std::string& l) {
        // rfind from position 0 matches only at the start of the line, so other log lines are
        // passed over.
        if (l.rfind("stake table", 0) == 0) lines.push_back(l);
    });
    {
        LobbyFixture t("Beginners,a,b,10");
        ASSERT_TRUE(t.s.bootstrap());
        EXPECT_TRUE(t.core().hz.rows().empty());
    }
    // The capture refers to the local vector, so it is replaced before that vector goes away.
    engine::log_capture({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("4 fields are not whole rows of 7"), std::string::npos);
}

// The rows are built by the first show() and kept while the language stays the same; rebuilds()
// tells a rebuild from a plain reopening, which would look alike on screen.
TEST(StakeHelp, RowsAreRebuiltOnlyAfterALanguageChange) {
    CoreFixture f;
    Lobby* l = install_lobby(*f.scene);
    mysocket& m = f.core();
    m.set_App_Language(App_Language::Farsi);
    m.init();
    m.hokm_zarib_set(QString::fromStdString(sample_stakes));
    Zarib_Help& z = l->zarib_help;

    z.show();
    EXPECT_EQ(z.rebuilds(), 1);
    ASSERT_EQ(z.rows().size(), 3);
    auto* silver = qobject_cast<Zarib_Item*>(z.rows()[1]);
    EXPECT_EQ(silver->title()->text(), QStringLiteral("نقره‌ای"));
    EXPECT_EQ(silver->winner_score()->text(), QStringLiteral("+۲۰"));
    EXPECT_EQ(silver->losser_score()->text(), QStringLiteral("-۱۰"));
    // Chips carry no sign here, unlike the scores above.
    EXPECT_EQ(silver->winner_chip()->text(), QStringLiteral("۴۵۰"));
    EXPECT_EQ(silver->losser_chip()->text(), QStringLiteral("۲۵۰"));
    EXPECT_EQ(silver->entry_fee_label()->text(), QStringLiteral("هزینه ورود"));
    EXPECT_EQ(z.ok()->caption()->text(), QStringLiteral("باشه"));

    z.ok()->click();
    EXPECT_FALSE(z.shown());
    z.show();
    EXPECT_EQ(z.rebuilds(), 1);

    m.set_App_Language(App_Language::English);
    z.show();
    EXPECT_EQ(z.rebuilds(), 2);
    // The rows are fetched again, because the pointer taken earlier belongs to the previous build.
    EXPECT_EQ(qobject_cast<Zarib_Item*>(z.rows()[1])->title()->text(), "Silver");
    EXPECT_EQ(qobject_cast<Zarib_Item*>(z.rows()[1])->winner_score()->text(), "+20");

    // The back key closes it; so does hiding every panel.
    m.pnl_mother_GO->back_key();
    f.loop.tick(0.02);
    EXPECT_FALSE(z.shown());
    z.show();
    m.all_pnls_hide();
    EXPECT_FALSE(z.shown());
}
