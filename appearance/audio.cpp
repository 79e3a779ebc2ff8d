/*
 * Runs the sound panel and turns the table's effects into calls on an audio output. Moving a
 * slider or choosing a track is heard at once; OK stores the values, and Cancel goes back to those
 * last stored, kept in the `_old` fields. init() has to run before the panel is used, since texts
 * and preferences come from the manager. Two flags, `initialising_` and `self_change_`, keep
 * changes made by the code from being taken for the user's. At the end, table_sound maps each
 * table effect to a clip, a source and a volume rule.
 */
#include "audio.h"

#include <QRandomGenerator>
#include <algorithm>

#include "core/layout.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/preference_keys.h"

namespace kestrelo {

Audio::Audio(QObject* parent) : Panel("audio", QUrl("qrc:/Kestrelo/Appearance/AudioView.qml"), parent) {
    sldr_music_.set_range(0, 100);
    sldr_fx_.set_range(0, 100);
    // Gives 0 or 1 with equal chance; play_fx_end_game_loser() uses it to choose a side.
    coin = [] { return static_cast<int>(QRandomGenerator::global()->bounded(2)); };
    // However the panel is opened (the main menu, the table menu), it is laid out for the language.
    connect(this, &ui::Node::activeChanged, this, [this] {
        // Costs little on a repeated opening, as lay_out() returns at once when the language has
        // not changed.
        if (active()) lay_out();
    });
}

// To be called once, since a second call would connect every control again. A null output is
// replaced by the silent one. The output is not owned here and has to outlive its use.
void Audio::init(mysocket* manager, audio_output* output) {
    manager_ = manager;
    out_ = output ? output : &silent_;
    connect(&sldr_music_, &ui::Slider::changed, this, &Audio::sldr_music_changed);
    connect(&sldr_fx_, &ui::Slider::changed, this, &Audio::sldr_fx_changed);
    connect(&drp_track_, &ui::Dropdown::chosen, this, &Audio::drp_track_changed);
    connect(&btn_ok_, &ui::Button::clicked, this, &Audio::btn_ok_OnClick);
    connect(&btn_cancel_, &ui::Button::clicked, this, &Audio::btn_cancel_OnClick);

    // Stored values outside their ranges (an old or edited file) are brought inside them.
    engine::Preferences& p = manager_->prefs();
    // A stored track of 7 becomes 1, a volume of -5 becomes 0 and one of 130 becomes 100.
    track_ = std::clamp(p.get_int(pref::audio_bg_index, 0), 0, 1);
    const int music = std::clamp(p.get_int(pref::audio_bg, 50), 0, 100);
    const int effects = std::clamp(p.get_int(pref::audio_fx, 80), 0, 100);
    // While this is set, the slider handlers only update their number. Otherwise setting the music
    // slider could start the music here, and music_start() below would start it again.
    initialising_ = true;
    lay_out();
    sldr_music_.set_value(music);
    sldr_fx_.set_value(effects);
    initialising_ = false;
    txt_music_value_.set_text(percent(music));
    txt_fx_value_.set_text(percent(effects));
    // The values Cancel returns to until the first OK.
    audio_bg_old = music;
    audio_fx_old = effects;
    audio_bg_index_old = track_;
    fx_volume_ = effects / 100.0;
    // Comes last because it reads the track and the music slider.
    music_start();
}

// The new output has loaded nothing yet, so the playing state is dropped and the track is loaded
// afresh. Before init() only the pointer is kept, and init() then replaces it with its own
// argument.
void Audio::set_output(audio_output* output) {
    out_ = output ? output : &silent_;
    music_playing_ = music_paused_ = false;
    if (manager_) music_start();
}

QString Audio::percent(int value) const { return manager_->num2lang(QString::number(value) + "%"); }

void Audio::fill_tracks() {
    const QStringList names{manager_->tr_(messages::lounge), manager_->tr_(messages::sitar)};
    // Filling the list may report a choice; without the flag, a change of language would restart
    // the music.
    self_change_ = true;
    // The order of the names is the track number: 0 is lounge, 1 is sitar.
    drpdown_rtl_set(&drp_track_, names, manager_->app_language, track_);
    self_change_ = false;
}

// Moves the list only. The music follows when the caller also calls drp_track_changed(), as Cancel
// does.
void Audio::select_track(int index) {
    self_change_ = true;
    drp_track_.set_value(index);
    self_change_ = false;
}

void Audio::lay_out() {
    // Does nothing before init(), or when the texts are already in the current language.
    if (!manager_ || laid_out_ == manager_->app_language) return;
    laid_out_ = manager_->app_language;
    rtl_ = manager_->App_RightToLeft;
    txt_title_.set_text(manager_->tr_(messages::sound));
    txt_background_music_.set_text(manager_->tr_(messages::background_music));
    txt_sfx_.set_text(manager_->tr_(messages::sfx));
    btn_ok_.caption()->set_text(manager_->tr_(messages::bezan_bere));
    btn_cancel_.caption()->set_text(manager_->tr_(messages::bikhial));
    for (ui::Text* t : {&txt_title_, &txt_background_music_, &txt_sfx_, &txt_music_value_, &txt_fx_value_,
                        btn_ok_.caption(), btn_cancel_.caption()})
        t->set_rtl(rtl_);
    rtl_set({&txt_background_music_, &txt_sfx_}, rtl_);
    rtl_tmp_set_offset({btn_ok_.caption(), btn_cancel_.caption()}, manager_->app_language);
    // The track list in the corner the language reads from.
    drp_track_.set_position(rtl_ ? QPointF(80, -100) : QPointF(-80, -100));
    // The track names are translated too, so the list is filled again with the current track kept
    // selected.
    fill_tracks();
    // The percentages are written in the language's digits, so they change with it as well.
    txt_music_value_.set_text(percent(sldr_music_.value()));
    txt_fx_value_.set_text(percent(sldr_fx_.value()));
    emit laidOut();
}

void Audio::show() { Panel::show(); }

// --- music -----------------------------------------------------------------------------------------------------

void Audio::music_start() {
    const int v = sldr_music_.value();
    // At zero nothing is loaded and both flags are cleared. Raising the slider later therefore
    // leads back here for a full start instead of resuming a track that was never loaded.
    if (v == 0) {
        out_->music_mute(true);
        out_->music_pause();
        music_playing_ = false;
        music_paused_ = false;
        return;
    }
    out_->music_load(track_);
    // Volume and mute are set before playing, so the track does not begin at an earlier loudness.
    out_->music_volume(music_volume_for(track_, v));
    out_->music_mute(false);
    out_->music_play();
    music_playing_ = true;
    music_paused_ = false;
}

void Audio::sldr_music_changed(int value) {
    if (!manager_) return;
    txt_music_value_.set_text(percent(value));
    if (initialising_) return;
    // Music that is playing is paused with `music_playing_` left true, so raising the slider
    // resumes it where it stopped.
    if (value == 0) {
        out_->music_mute(true);
        if (music_playing_) {
            out_->music_pause();
            music_paused_ = true;
        }
        return;
    }
    out_->music_mute(false);
    out_->music_volume(music_volume_for(track_, value));
    if (music_paused_) {
        out_->music_resume();
        music_paused_ = false;
    } else if (!music_playing_) {
        // Nothing has played yet (the music started muted): it starts now.
        music_start();
    }
}

void Audio::drp_track_changed(int index) {
    // Ignores the list's own refills and anything but the two tracks.
    if (self_change_ || index < 0 || index > 1) return;
    track_ = index;
    music_playing_ = music_paused_ = false;
    // With the slider at zero this stays silent, but `track_` is remembered and loaded once the
    // slider is raised.
    music_start();
}

void Audio::sldr_fx_changed(int value) {
    if (!manager_) return;
    txt_fx_value_.set_text(percent(value));
    if (initialising_) return;
    // The slider's 0 to 100 becomes 0 to 1: 80 gives 0.8.
    fx_volume_ = value / 100.0;  // heard at once, before OK
}

// The sound already matches the controls, so only storing is left, along with moving the point
// Cancel returns to.
void Audio::btn_ok_OnClick() {
    engine::Preferences& p = manager_->prefs();
    // The sliders' own whole numbers: storing a computed volume × 100 could round down each time.
    p.set_int(pref::audio_bg, sldr_music_.value());
    p.set_int(pref::audio_fx, sldr_fx_.value());
    p.set_int(pref::audio_bg_index, track_);
    p.flush();
    audio_bg_old = sldr_music_.value();
    audio_fx_old = sldr_fx_.value();
    audio_bg_index_old = track_;
    hide();
}

void Audio::btn_cancel_OnClick() {
    // The music slider goes back before the track, because changing the track ends in
    // music_start(), which reads the slider.
    sldr_music_.set_value(audio_bg_old);
    if (track_ != audio_bg_index_old) {
        // select_track() hides the change from the handler, so the handler is called directly to
        // switch the music back.
        select_track(audio_bg_index_old);
        drp_track_changed(audio_bg_index_old);
    }
    sldr_fx_.set_value(audio_fx_old);
    fx_volume_ = audio_fx_old / 100.0;
    hide();
}

// --- effects ---------------------------------------------------------------------------------------------------

std::string Audio::clip_of(int clip) {
    // Numbers without a clip give an empty name, which the play functions take as nothing to play.
    switch (clip) {
        case ase_1: return "ase_1";
        case ase_2_partap: return "ase_2_partap";
        case partap: return "partap";
        case deal: return "deal";
        case table_jame: return "table_jame";
        case barandeh_jaygah: return "ase_2_partap";  // the same clip as a card landing
        case game_end: return "game_end";
        case end_fire: return "end_fire";
        case dast_user: return "dast_user";
        case your_turn: return "your_turn";
        default: return {};
    }
}

double Audio::factor_of(int clip) {
    // The share of the effects volume each clip gets. With the slider at 80, partap plays at 0.8,
    // deal at 0.2 and ase_1 at about 0.053.
    switch (clip) {
        case ase_1: return 1.0 / 15;
        case ase_2_partap: return 0.5;
        case partap: return 1;
        case deal: return 0.25;
        case table_jame: return 1.0 / 5;
        case barandeh_jaygah: return 0.5;
        case dast_user: return 1.0 / 7;
        case your_turn: return 0.35;
        default: return 1;
    }
}

void Audio::play_fx(int asrc, int clip) {
    const std::string name = clip_of(clip);
    if (fx_volume_ <= 0 || name.empty() || !out_) return;
    out_->effect(asrc, name, fx_volume_ * factor_of(clip));
}

void Audio::play_fx_end_game(int asrc, int clip, bool winner) {
    const std::string name = clip_of(clip);
    if (fx_volume_ <= 0 || name.empty() || !out_) return;
    // Uses its own two factors in place of factor_of(): with the slider at 80, a winner hears 0.2
    // and a loser about 0.027.
    out_->effect(asrc, name, fx_volume_ * (winner ? 0.25 : 1.0 / 30));
}

void Audio::play_fx_end_game_loser(bool winner) {
    // With the slider at 80 this is about 0.27, and the quieter of the two sighs below gets a
    // quarter of it, about 0.07.
    const double v = fx_volume_ / 3;
    if (v <= 0 || !out_) return;
    // For the losing side both clips come from the centre at the same volume.
    if (!winner) {
        out_->effect(source_centre, "loser_1", v);
        out_->effect(source_centre, "loser_2", v);
        return;
    }
    // The losers sit to the user's right and left: their sighs come from either side.
    if (coin() == 1) {
        // loser_1 is the louder clip on either side; the coin only decides whether it comes from
        // the right or the left.
        out_->effect(source_right, "loser_1", v);
        out_->effect(source_left, "loser_2", v * 0.25);
    } else {
        out_->effect(source_right, "loser_2", v * 0.25);
        out_->effect(source_left, "loser_1", v);
    }
}

// --- the table's effects ----------------------------------------------------------------------------------------

void table_sound::play(audio_fx fx, int source) {
    if (!audio_) return;
    switch (fx) {
        case audio_fx::ase_1: audio_->play_fx(source, Audio::ase_1); break;
        case audio_fx::ase_2_partap: audio_->play_fx(source, Audio::ase_2_partap); break;
        case audio_fx::partap: audio_->play_fx(source, Audio::partap); break;
        case audio_fx::deal: audio_->play_fx(source, Audio::deal); break;
        case audio_fx::table_jame: audio_->play_fx(source, Audio::table_jame); break;
        case audio_fx::barandeh_jaygah: audio_->play_fx(source, Audio::barandeh_jaygah); break;
        case audio_fx::dast_user: audio_->play_fx(source, Audio::dast_user); break;
        case audio_fx::your_turn: audio_->play_fx(source, Audio::your_turn); break;
        // Without the result, the end of a game sounds as it does for the losing side.
        case audio_fx::end_fire:
        // play() and play_end() hand over to each other, so every effect passed on here needs a
        // case of its own in play_end(). One that fell into its default would bounce between them
        // without end.
        case audio_fx::game_end:
        case audio_fx::win:
        case audio_fx::lose: play_end(fx, fx == audio_fx::win); break;
    }
}

void table_sound::play_end(audio_fx fx, bool winner) {
    if (!audio_) return;
    switch (fx) {
        case audio_fx::end_fire: audio_->play_fx_end_game(Audio::source_centre, Audio::end_fire, winner); break;
        case audio_fx::game_end: audio_->play_fx_end_game(Audio::source_centre, Audio::game_end, winner); break;
        // Winning and losing carry the result themselves, so `winner` is not looked at for these
        // two.
        case audio_fx::win: audio_->play_fx_end_game_loser(true); break;
        case audio_fx::lose: audio_->play_fx_end_game_loser(false); break;
        // Effects that do not belong to a game's end are played the ordinary way, with -1 as their
        // source.
        default: play(fx, -1); break;
    }
}

}  // namespace kestrelo
