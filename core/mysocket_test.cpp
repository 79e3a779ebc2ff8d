/*
 * Drives the core object through a CoreFixture whose preference store, secret store, frame loop
 * and suspended-time counter let a test choose what was saved and how much time passes. Stores are
 * seeded before start(), because that call reads them into public fields the tests then compare.
 * Hooks stand in for outside effects, mostly as counters, and signals are counted through lambdas.
 * The panel tests compare z values after panels are registered, restored or moved between scenes.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "preference_keys.h"

using namespace kestrelo;
using kestrelo::testing::CoreFixture;

TEST(Startup, FirstRunWithAnEmptyStoreIsAFarsiGuestLaidOutRightToLeft) {
    CoreFixture f;
    f.core().start();
    EXPECT_EQ(f.core().i_am_guest, 1);
    EXPECT_EQ(f.core().app_language, App_Language::Farsi);
    EXPECT_TRUE(f.core().App_RightToLeft);
    EXPECT_TRUE(f.core().key.isEmpty());
    EXPECT_TRUE(f.core().my_id.isEmpty());
    EXPECT_TRUE(f.core().data_in_use);
}

TEST(Startup, StoredPreferencesAndSecretsAreRead) {
    CoreFixture f;
    // Language 1 selects English and with it left-to-right layout; with nothing stored the core
    // falls back to Farsi.
    f.prefs.set_int(pref::language, 1);
    f.prefs.set_string(pref::u_id, "u7");
    f.prefs.set_int(pref::guest, 0);
    f.prefs.set_int(pref::thume, 1);
    // The key is kept as base64 text and decoded by start(), so 32 raw 'k' bytes must come back,
    // not the stored characters.
    f.secrets->set(pref::key, QByteArray(32, 'k').toBase64());
    f.core().start();
    EXPECT_EQ(f.core().app_language, App_Language::English);
    EXPECT_FALSE(f.core().App_RightToLeft);
    EXPECT_EQ(f.core().my_id, "u7");
    EXPECT_EQ(f.core().i_am_guest, 0);
    EXPECT_TRUE(f.core().use_theme_me);
    EXPECT_EQ(f.core().key, QByteArray(32, 'k'));
}

TEST(Startup, WithNoServiceTheBootstrapEndsInTheNetworkCheck) {
    CoreFixture f;
    f.core().start();
    // The panel being shown and its ui part being active are separate states. Waiting for both
    // keeps the button check below from running too early.
    ASSERT_TRUE(f.frames_until([&] { return f.core().net_check->shown() && f.core().net_check->ui_part()->active(); }));
    EXPECT_TRUE(f.core().net_check->shown());
    EXPECT_FALSE(f.core().spinner_full_screen->shown());
    EXPECT_TRUE(f.core().net_check->try_again()->active());
}

TEST(Pause, OnlyALongPauseResynchronisesAndNeverAfterARewardedVideo) {
    // The rows 29.9 and 30.5 bracket the limit between a short and a long pause. The video row is
    // far beyond it at 600 seconds and still expects no resynchronisation.
    struct Case {
        const char* name;
        double seconds;
        bool video;
        bool resync;
    };
    const Case cases[] = {{"short", 29.9, false, false},
                          {"long", 30.5, false, true},
                          {"video", 600, true, false},
                          {"suspended, no frames", 300, false, true},
                          {"suspended briefly", 10, false, false}};
    for (const auto& c : cases) {
        // A new fixture for each row keeps the pause state, the clock and the connected flag of
        // one row out of the next.
        CoreFixture f;
        int resyncs = 0;
        f.core().hooks.resynchronise = [&] { ++resyncs; };
        f.core().start();
        f.core().time_diff = 1234;  // a time synchronisation has happened
        f.loop.run_for(5);
        f.core().on_pause(true);
        // The row's name picks how time passes: a "suspended" prefix adds to the suspended time
        // without running a frame. Renaming such a row changes what it tests.
        if (std::string(c.name).starts_with("suspended"))
            f.suspended_seconds += c.seconds;  // a phone in the background runs no frames
        else
            f.loop.run_for(c.seconds);
        // Set after the pause began, so it is the resume that has to look at this flag.
        f.core().rewarded_video_showing = c.video;
        f.core().on_pause(false);
        EXPECT_EQ(resyncs, c.resync ? 1 : 0) << c.name;
        // The hook only counts, so connected has to be set by the core's own resume path, and only
        // when it resynchronises.
        EXPECT_EQ(f.core().connected, c.resync) << c.name;
    }
}

TEST(Pause, AResumeWithoutAPauseIsNoReturn) {
    CoreFixture f;
    int resyncs = 0;
    f.core().hooks.resynchronise = [&] { ++resyncs; };
    f.core().start();
    f.core().time_diff = 1234;
    // 100 seconds is well over the limit and time_diff is set, so the absent on_pause(true) is the
    // one thing that holds the resynchronisation back.
    f.loop.run_for(100);
    f.core().on_pause(false);  // the window took the focus back: it never went to the background
    EXPECT_EQ(resyncs, 0);
}

TEST(Pause, IgnoredBeforeTheFirstTimeSynchronisation) {
    CoreFixture f;
    int resyncs = 0;
    f.core().hooks.resynchronise = [&] { ++resyncs; };
    f.core().start();
    // The same long absence as a real pause, but time_diff was not touched after start(). That
    // alone must make the resume do nothing.
    f.core().on_pause(true);
    f.loop.run_for(100);
    f.core().on_pause(false);
    EXPECT_EQ(resyncs, 0);
}

TEST(Standing, CardLevelNames) {
    // Above 14 the name is Ace plus a medal count of level - 14, so 16 gives 2. Numbers without a
    // name, zero and negatives included, are printed as they are.
    const std::pair<int, QString> cases[] = {{1, "Joker"}, {11, "Jack"}, {12, "Queen"}, {13, "King"}, {14, "Ace"},
                                             {15, "Ace🎖️1"}, {16, "Ace🎖️2"}, {10, "10"}, {0, "0"}, {-3, "-3"}};
    for (const auto& [level, name] : cases) EXPECT_EQ(mysocket::card_level(level), name) << level;
    EXPECT_EQ(mysocket::card_level(QString("13")), "King");
    // Text that is not a number counts as level 0 and so prints "0".
    EXPECT_EQ(mysocket::card_level(QString("x")), "0");
}

TEST(Standing, CoinsAreChangesAndLevelsApplyOnlyInHokm) {
    CoreFixture f;
    auto& c = f.core();
    int shown = 0;
    QObject::connect(&c, &mysocket::standingChanged, [&] { ++shown; });
    c.coin = 500;
    // The argument is a signed change, not a new balance: 500 - 50 = 450.
    c.coin_set(-50);
    EXPECT_EQ(c.coin, 450);

    c.hokm_score = 100;
    // Level 5 and score 20 are dropped here, while the coin change still applies: 450 + 10 = 460.
    c.game_level_score_coin_update(5, 20, 10);  // not in a game: only the coins
    EXPECT_EQ(c.hokm_level_int, 0);
    EXPECT_EQ(c.hokm_score, 100);
    EXPECT_EQ(c.coin, 460);

    c.game_current = game_Current::hokm;
    // The level is replaced, but score and coins accumulate: 100 + 20 = 120 and 460 - 60 = 400.
    c.game_level_score_coin_update(13, 20, -60);
    EXPECT_EQ(c.hokm_level, "King");
    EXPECT_EQ(c.hokm_score, 120);
    EXPECT_EQ(c.coin, 400);
    c.game_level_score_coin_update(-1, 5, 0);  // -1 keeps the level
    EXPECT_EQ(c.hokm_level_int, 13);
    EXPECT_EQ(c.hokm_score, 125);
    // Four calls above change the standing. The lower bound leaves room for a call that signals
    // more than once.
    EXPECT_GE(shown, 4);
}

TEST(Seats, PlayersAndTheLocalSeat) {
    CoreFixture f;
    auto& c = f.core();
    c.my_id = "me";
    EXPECT_FALSE(c.am_i_player());  // null seats before any sync
    // A null id must not match the null seats, or an empty table would seem to hold a player.
    EXPECT_FALSE(c.is_player(QString()));
    c.players_Id = {"me", "a", "0", "b"};
    EXPECT_TRUE(c.am_i_player());
    EXPECT_TRUE(c.is_player("b"));
    EXPECT_FALSE(c.is_player("c"));
    // Only index 0 counts as the local seat: "me" is still in the list at index 1, yet
    // am_i_player() turns false. is_player() looks through the other seats too, as "b" in the last
    // one showed.
    c.players_Id = {"a", "me", "0", "b"};
    EXPECT_FALSE(c.am_i_player());
}

TEST(Quit, TheQuestionQuitsOnlyOnYes) {
    CoreFixture f;
    f.core().init();
    int quits = 0;
    QObject::connect(&f.core(), &mysocket::quitRequested, [&] { ++quits; });
    f.core().btn_quit_onclick();
    // The same box serves both questions below, so cancelling must leave it ready to be asked
    // again.
    auto* box = f.core().message;
    EXPECT_TRUE(box->shown());
    EXPECT_TRUE(box->lock_screen()->active());
    EXPECT_EQ(box->text()->text(), messages::quit_soali[App_Language::Farsi]);
    box->btn_cancel_onclick();
    EXPECT_EQ(quits, 0);
    f.core().btn_quit_onclick();
    box->btn_ok_onclick();
    EXPECT_EQ(quits, 1);
}

TEST(GamesList, RebuiltFromTheTemplateOfTheNewDirection) {
    CoreFixture f;
    auto& c = f.core();
    c.start();
    c.pnl_games->show();
    ASSERT_EQ(c.pnl_games->entries().size(), 1);
    auto* entry = qobject_cast<main_game_list*>(c.pnl_games->entries()[0]);
    EXPECT_TRUE(entry->right_to_left());
    EXPECT_EQ(entry->caption(), messages::hokm[App_Language::Farsi]);
    c.set_App_Language(App_Language::English);
    c.pnl_games->show();
    // The entry is fetched again because show() rebuilds the list after the language change; the
    // earlier pointer belongs to the old right-to-left entry.
    entry = qobject_cast<main_game_list*>(c.pnl_games->entries()[0]);
    EXPECT_FALSE(entry->right_to_left());
    EXPECT_EQ(entry->caption(), "Hokm");
    EXPECT_FALSE(entry->icon().isEmpty());
    entry->touch();
    EXPECT_EQ(c.game_current, game_Current::hokm);
    // The games list stays while no table list takes its place; one that is installed replaces it.
    EXPECT_TRUE(c.pnl_games->shown());
    int lists = 0;
    c.hooks.table_list_show = [&](game_Current) { ++lists; };
    entry->touch();
    EXPECT_EQ(lists, 1);
    EXPECT_FALSE(c.pnl_games->shown());
}

TEST(Panels, DialogsDrawAbovePanelsRegisteredLater) {
    CoreFixture f;
    Panel later("later", QUrl());
    f.core().panels().add(&later);
    // The dialogs were registered first, so plain registration order would put the new panel on
    // top of them.
    for (Panel* dialog : std::initializer_list<Panel*>{f.core().message, f.core().spinner_full_screen, f.core().net_check})
        EXPECT_GT(dialog->z(), later.z()) << dialog->name().toStdString();
    f.core().panels().restore_drawing_order();
    EXPECT_GT(f.core().message->z(), later.z());
    // The panel is a local that is destroyed before the fixture, so it is taken out while its
    // address is still valid.
    f.core().panels().remove(&later);
}

// A panel that goes with the user to a table draws in front of the table's own panels there (the
// table registers its panels before the core moves the shared ones in), still under the dialogs.
TEST(Panels, TravellersDrawInFrontOfTheTableAndUnderTheDialogs) {
    CoreFixture f;
    Panel bar("bar", QUrl()), help("help", QUrl());
    bar.travels_with_table = help.travels_with_table = true;
    f.core().panels().add(&bar);
    f.core().panels().add(&help);
    Panel table("table", QUrl());
    table.set_scene(SceneId::table);
    f.core().panels().add(&table);
    // The table starts in front because it was added last. Without this precondition the check
    // after the move would prove nothing.
    ASSERT_LT(bar.z(), table.z());

    f.core().panels().move_travellers(SceneId::table);
    EXPECT_EQ(bar.scene(), SceneId::table);
    EXPECT_GT(bar.z(), table.z());
    EXPECT_GT(help.z(), bar.z());  // their own order is kept
    for (Panel* dialog : std::initializer_list<Panel*>{f.core().message, f.core().spinner_full_screen})
        EXPECT_GT(dialog->z(), help.z()) << dialog->name().toStdString();

    // The way back is checked as well: a traveller returns to the main scene instead of staying
    // with the table.
    f.core().panels().move_travellers(SceneId::main);
    EXPECT_EQ(bar.scene(), SceneId::main);
    for (Panel* p : {&bar, &help, &table}) f.core().panels().remove(p);
}
