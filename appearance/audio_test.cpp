/*
 * Checks the sound panel through a recording output, which keeps the clips, volumes and music
 * calls asked of it. Some tests play through the table's audio interface into the panel the
 * fixture owns; those that depend on stored values build a SoundPanel of their own. Expected
 * effect volumes are the effects slider over 100 times the clip's factor. Expected music volumes
 * are the slider over 100 on track 0 and over 160 on track 1.
 */
#include <gtest/gtest.h>

#include "appearance_fixture.h"
#include "core/preference_keys.h"

using namespace kestrelo;
using namespace kestrelo::testing;

namespace {

// A sound panel of its own on the fixture's core, started from `stored` preferences.
struct SoundPanel {
    // Declared before audio so that it is destroyed after it: the panel keeps a plain pointer to
    // this output.
    RecordingOutput out;
    Audio audio;
    SoundPanel(AppearanceFixture& f, std::initializer_list<std::pair<const char*, int>> stored) {
        // The values must be stored before init(), which reads them once to set the controls and
        // start the music.
        for (const auto& [k, v] : stored) f.prefs.set_int(k, v);
        audio.init(&f.core(), &out);
    }
};

}  // namespace

TEST(Audio, EveryTableEffectPlaysItsClipAtItsFactor) {
    AppearanceFixture f;
    struct Case {
        audio_fx fx;
        const char* clip;
        double factor;
    };
    const Case cases[] = {
        {audio_fx::ase_1, "ase_1", 1.0 / 15},
        {audio_fx::ase_2_partap, "ase_2_partap", 0.5},
        {audio_fx::partap, "partap", 1},
        {audio_fx::deal, "deal", 0.25},
        {audio_fx::table_jame, "table_jame", 0.2},
        {audio_fx::barandeh_jaygah, "ase_2_partap", 0.5},  // the landing's clip, at its factor
        {audio_fx::dast_user, "dast_user", 1.0 / 7},
        {audio_fx::your_turn, "your_turn", 0.35},
    };
    // Source 17 stands for a card's own index and must arrive unchanged. With the effects slider
    // at 80, deal comes out at 0.8 * 0.25 = 0.2.
    for (const Case& c : cases) {
        f.out->effects.clear();
        f.table.audio().play(c.fx, 17);
        ASSERT_EQ(f.out->effects.size(), 1u) << audio_fx_name(c.fx);
        EXPECT_EQ(f.out->effects[0].clip, c.clip);
        EXPECT_EQ(f.out->effects[0].source, 17);
        EXPECT_NEAR(f.out->effects[0].volume, 0.8 * c.factor, 1e-9) << audio_fx_name(c.fx);
    }
}

TEST(Audio, TheEndOfAGameSoundsByTheResult) {
    AppearanceFixture f;
    // With the coin fixed, the sides are predictable: 1 puts loser_1 on the right, 0 puts it on
    // the left.
    f.appearance->audio.coin = [] { return 1; };
    table_audio& t = f.table.audio();
    const double v = 0.8;
    t.play_end(audio_fx::end_fire, true);
    t.play_end(audio_fx::win, true);
    t.play_end(audio_fx::game_end, true);
    // Three calls make four effects, because a win plays one clip for each of the two losers.
    ASSERT_EQ(f.out->effects.size(), 4u);
    EXPECT_EQ(f.out->effects[0].clip, "end_fire");
    EXPECT_NEAR(f.out->effects[0].volume, v * 0.25, 1e-9);
    // The losers sit to the winner's right and left.
    EXPECT_EQ(f.out->effects[1].source, Audio::source_right);
    EXPECT_EQ(f.out->effects[1].clip, "loser_1");
    EXPECT_NEAR(f.out->effects[1].volume, v / 3, 1e-9);
    EXPECT_EQ(f.out->effects[2].source, Audio::source_left);
    EXPECT_EQ(f.out->effects[2].clip, "loser_2");
    // On a win loser_2 is four times quieter than loser_1: 0.8 / 3 * 0.25 is about 0.067 against
    // 0.267.
    EXPECT_NEAR(f.out->effects[2].volume, v / 3 * 0.25, 1e-9);
    EXPECT_EQ(f.out->effects[3].clip, "game_end");
    EXPECT_NEAR(f.out->effects[3].volume, v * 0.25, 1e-9);

    f.out->effects.clear();
    f.appearance->audio.coin = [] { return 0; };
    t.play_end(audio_fx::win, true);
    ASSERT_EQ(f.out->effects.size(), 2u);
    EXPECT_EQ(f.out->effects[0].source, Audio::source_right);
    EXPECT_EQ(f.out->effects[0].clip, "loser_2");
    EXPECT_EQ(f.out->effects[1].source, Audio::source_left);
    EXPECT_EQ(f.out->effects[1].clip, "loser_1");

    f.out->effects.clear();
    t.play_end(audio_fx::end_fire, false);
    t.play_end(audio_fx::lose, false);
    ASSERT_EQ(f.out->effects.size(), 3u);
    // A lost game has a much fainter end_fire, about 0.027 instead of the 0.2 of a won one.
    EXPECT_NEAR(f.out->effects[0].volume, v / 30, 1e-9);
    // After a loss both clips come from the centre at the same volume, so the coin has no bearing
    // on these checks.
    for (int i : {1, 2}) {
        EXPECT_EQ(f.out->effects[static_cast<std::size_t>(i)].source, Audio::source_centre);
        EXPECT_NEAR(f.out->effects[static_cast<std::size_t>(i)].volume, v / 3, 1e-9);
    }
}

TEST(Audio, EffectsAtZeroSilenceEverythingAndCancelBringsTheOldVolumeBack) {
    AppearanceFixture f;
    Audio& a = f.appearance->audio;
    a.show();
    a.sldr_fx()->move(0);
    for (audio_fx fx : {audio_fx::deal, audio_fx::partap, audio_fx::dast_user}) f.table.audio().play(fx, 3);
    // Each end effect is tried with both results, since winner and loser take different volumes
    // and sources.
    for (audio_fx fx : {audio_fx::end_fire, audio_fx::win, audio_fx::lose, audio_fx::game_end}) {
        f.table.audio().play_end(fx, true);
        f.table.audio().play_end(fx, false);
    }
    EXPECT_TRUE(f.out->effects.empty());
    a.btn_cancel_OnClick();
    f.table.audio().play(audio_fx::partap, 3);
    ASSERT_EQ(f.out->effects.size(), 1u);
    EXPECT_NEAR(f.out->effects[0].volume, 0.8, 1e-9);
    EXPECT_EQ(a.sldr_fx()->value(), 80);
}

TEST(Audio, MusicStartsFromTheStoredValuesKeptInRange) {
    AppearanceFixture f;
    struct Case {
        std::initializer_list<std::pair<const char*, int>> stored;
        int track, music, effects;
        double volume;
    };
    // Out-of-range values go to the nearest limit: index 7 becomes track 1, music 250 becomes 100
    // and effects -5 becomes 0. The music volume follows from the limited values, here 100 / 160 =
    // 0.625.
    const Case cases[] = {
        {{}, 0, 50, 80, 0.5},                                                     // a first start
        {{{pref::audio_bg_index, 1}, {pref::audio_bg, 80}}, 1, 80, 80, 0.5},      // track 1 at 80
        {{{pref::audio_bg_index, 7}, {pref::audio_bg, 250}, {pref::audio_fx, -5}}, 1, 100, 0, 100 / 160.0},
        {{{pref::audio_bg_index, -1}, {pref::audio_bg, 30}, {pref::audio_fx, 101}}, 0, 30, 100, 0.3},
    };
    for (const Case& c : cases) {
        // A row that leaves a key out expects its default, so nothing stored for an earlier row
        // may remain.
        f.prefs.delete_all();
        SoundPanel p(f, c.stored);
        EXPECT_EQ(p.audio.track(), c.track);
        EXPECT_EQ(p.audio.sldr_music()->value(), c.music);
        EXPECT_EQ(p.audio.sldr_fx()->value(), c.effects);
        EXPECT_EQ(p.audio.drp_track()->value(), c.track);
        EXPECT_EQ(p.out.track, c.track);
        EXPECT_NEAR(p.out.volume, c.volume, 1e-9);
        EXPECT_TRUE(p.out.audible());
        EXPECT_NEAR(p.audio.fx_volume(), c.effects / 100.0, 1e-9);
    }
}

TEST(Audio, MusicAtZeroIsSilentUntilTheSliderMovesAndZeroPausesIt) {
    AppearanceFixture f;
    SoundPanel p(f, {{pref::audio_bg, 0}});
    EXPECT_TRUE(p.out.muted);
    // Starting at 0 loads the track without playing it; the first move above 0 makes the one play
    // call that the later checks keep counting.
    EXPECT_EQ(p.out.plays, 0);
    p.audio.sldr_music()->move(40);
    EXPECT_TRUE(p.out.audible());
    EXPECT_EQ(p.out.plays, 1);
    EXPECT_NEAR(p.out.volume, 0.4, 1e-9);
    p.audio.sldr_music()->move(60);  // louder, not from the start again
    EXPECT_EQ(p.out.plays, 1);
    p.audio.sldr_music()->move(0);
    EXPECT_TRUE(p.out.muted);
    EXPECT_TRUE(p.out.paused);
    p.audio.sldr_music()->move(20);
    EXPECT_TRUE(p.out.audible());
    EXPECT_EQ(p.out.plays, 1);  // resumed where it was
    EXPECT_EQ(p.audio.txt_music_value()->text(), f.core().num2lang("20%"));
}

TEST(Audio, AChosenTrackRestartsTheMusicAndOkStoresTheSlidersOwnNumbers) {
    AppearanceFixture f;
    // 29 is chosen because 0.29 * 100 falls just below 29 in a double. Storing a number cut down
    // from the 0 .. 1 volume would lose one at each OK, which the five rounds below would show.
    SoundPanel p(f, {{pref::audio_bg, 80}, {pref::audio_fx, 29}});
    const int loads = p.out.loads;
    p.audio.show();  // laying out the list again does not count as a choice
    EXPECT_EQ(p.out.loads, loads);
    p.audio.drp_track()->choose(1);
    EXPECT_EQ(p.out.track, 1);
    // The slider stays at 80, but the new track has its own scale: the volume goes from 0.8 to 80
    // / 160 = 0.5.
    EXPECT_NEAR(p.out.volume, 0.5, 1e-9);
    for (int i = 0; i < 5; ++i) {
        p.audio.show();
        p.audio.btn_ok_OnClick();
    }
    EXPECT_EQ(f.prefs.get_int(pref::audio_fx, 0), 29);  // not 28, 27, ...
    EXPECT_EQ(f.prefs.get_int(pref::audio_bg, 0), 80);
    EXPECT_EQ(f.prefs.get_int(pref::audio_bg_index, 0), 1);

    p.audio.show();
    p.audio.drp_track()->choose(0);
    p.audio.sldr_music()->move(10);
    // Cancel has to undo changes already heard, so the output itself must be back on track 1 at
    // 0.5, not just the controls.
    p.audio.btn_cancel_OnClick();
    EXPECT_EQ(p.out.track, 1);
    EXPECT_NEAR(p.out.volume, 0.5, 1e-9);
    EXPECT_EQ(p.audio.drp_track()->value(), 1);
    EXPECT_EQ(f.prefs.get_int(pref::audio_bg, 0), 80);
}

TEST(Audio, ThePanelIsLaidOutForTheLanguageWhenShown) {
    AppearanceFixture f;
    Audio& a = f.appearance->audio;
    // The language is set before show(), because that is when the panel picks up its texts and
    // alignment.
    f.core().set_App_Language(App_Language::English);
    a.show();
    EXPECT_EQ(a.txt_title()->text(), "Sound");
    EXPECT_EQ(a.txt_sfx()->align(), ui::Align::left);
    EXPECT_EQ(a.drp_track()->options(), (QStringList{"Lounge", "Sitar"}));
    EXPECT_LT(a.drp_track()->x(), 0);  // from the right edge
    a.btn_ok_OnClick();
    f.core().set_App_Language(App_Language::Farsi);
    a.show();
    EXPECT_TRUE(a.rtl());
    EXPECT_EQ(a.txt_background_music()->align(), ui::Align::right);
    EXPECT_EQ(a.drp_track()->position(), QPointF(80, -100));
    EXPECT_EQ(a.txt_fx_value()->text(), f.core().num2lang("80%"));
    // Makes sure the Farsi digits really differ; otherwise the line above would also pass with
    // unconverted text.
    EXPECT_NE(a.txt_fx_value()->text(), "80%");
}
