/*
 * Checks the language choice of the settings panel from the first preview to the stored
 * preference. The tests drive the drop-down and the button handlers directly, then compare the
 * core's language, the preferences and the texts of other panels. A choice stays inside the
 * settings panel until OK hands it to the core. Each test builds its own fixture.
 */
#include <gtest/gtest.h>

#include "appearance_fixture.h"
#include "core/pnl_games.h"
#include "core/preference_keys.h"

using namespace kestrelo;
using namespace kestrelo::testing;

TEST(Settings, CancelAfterAPreviewLeavesEveryTextAndReopensOnTheCurrentLanguage) {
    AppearanceFixture f;
    mysocket& m = f.core();
    m.set_App_Language(App_Language::English);
    Pnl_Settings& s = f.appearance->pnl_settings;
    s.show();
    EXPECT_EQ(s.drp_language()->value(), 0);
    EXPECT_EQ(s.drp_language()->options(), (QStringList{"English", "پارسی", "فارسی"}));
    EXPECT_EQ(s.btn_ok()->caption()->text(), "Ok");

    s.drp_language()->choose(1);  // Persian, as a preview of the panel only
    EXPECT_EQ(s.btn_cancel()->caption()->text(), messages::bikhial[App_Language::Persian]);
    EXPECT_EQ(s.drp_language()->caption()->align(), ui::Align::right);
    EXPECT_EQ(m.app_language, App_Language::English);
    s.btn_cancel_OnClick();
    EXPECT_FALSE(s.shown());
    EXPECT_EQ(m.app_language, App_Language::English);
    EXPECT_FALSE(m.App_RightToLeft);
    // The fallback passed in comes back, so Cancel has stored no language.
    EXPECT_EQ(f.prefs.get_int(pref::language, -1), -1);
    // A second panel shows whether the preview leaked out of the settings panel.
    f.appearance->audio.show();
    EXPECT_EQ(f.appearance->audio.txt_title()->text(), "Sound");
    f.appearance->audio.btn_cancel_OnClick();

    // Reopening must drop the abandoned choice and read the core's language again.
    s.show();
    EXPECT_EQ(s.drp_language()->value(), 0);
    EXPECT_EQ(s.btn_ok()->caption()->text(), "Ok");
}

TEST(Settings, OkTakesTheLanguageAndTheNextPanelOpensRightToLeft) {
    AppearanceFixture f;
    mysocket& m = f.core();
    m.set_App_Language(App_Language::English);
    int rebuilds = 0;
    // Connected after the first language is set, so the count covers only what OK causes.
    QObject::connect(m.pnl_games, &Pnl_Games::entriesChanged, [&] { ++rebuilds; });
    Pnl_Settings& s = f.appearance->pnl_settings;
    s.show();
    s.drp_language()->choose(1);
    s.btn_ok_OnClick();
    EXPECT_EQ(m.app_language, App_Language::Persian);
    EXPECT_TRUE(m.App_RightToLeft);
    // The stored number is one above the drop-down index: entry 1 is stored as 2.
    EXPECT_EQ(f.prefs.get_int(pref::language, 0), 2);
    EXPECT_EQ(rebuilds, 1);

    Audio& a = f.appearance->audio;
    a.show();
    EXPECT_TRUE(a.rtl());
    EXPECT_EQ(a.txt_sfx()->align(), ui::Align::right);
    EXPECT_EQ(a.txt_title()->text(), messages::sound[App_Language::Persian]);
    f.theme().show();
    EXPECT_TRUE(f.theme().rtl());
    EXPECT_EQ(f.theme().theme_table()->txt_table()->align(), ui::Align::right);
    EXPECT_TRUE(f.theme().theme_table()->tgl_runner()->box_on_right());

    // The same language again is stored again and the games list is built again.
    f.prefs.delete_key(pref::language);
    s.show();
    s.btn_ok_OnClick();
    // The key was deleted above, so 2 instead of the fallback 0 proves a new write.
    EXPECT_EQ(f.prefs.get_int(pref::language, 0), 2);
    EXPECT_EQ(rebuilds, 2);
}

TEST(Settings, AStoredLanguageOutsideTheThreeStartsInFarsi) {
    // 0 and 4 lie just outside the stored numbers 1 to 3.
    for (int stored : {0, 7, -1, 4}) {
        AppearanceFixture f;
        f.prefs.set_int(pref::language, stored);
        f.core().start();
        EXPECT_EQ(f.core().app_language, App_Language::Farsi) << stored;
        EXPECT_TRUE(f.core().App_RightToLeft);
        EXPECT_FALSE(f.core().tr_(messages::sound).isEmpty());
        Pnl_Settings& s = f.appearance->pnl_settings;
        s.show();
        EXPECT_EQ(s.drp_language()->value(), 2);
    }
    // A valid number must still be honoured, so the fallback is not simply applied to everything.
    AppearanceFixture f;
    f.prefs.set_int(pref::language, 1);
    f.core().start();
    EXPECT_EQ(f.core().app_language, App_Language::English);
}
