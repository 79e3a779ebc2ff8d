#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

#include "audio_output.h"
#include "core/enums.h"
#include "core/panel.h"
#include "table/table_audio.h"

namespace kestrelo {

class mysocket;

// The game's sound: the background music (one track of two) with its volume, the effects volume,
// and the effects the table plays. Its panel has the music and effects sliders, the track list,
// OK and Cancel; the values change live while it is open and are stored on OK.
class Audio : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(Audio)
    QML_UNCREATABLE("owned by the appearance")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ txt_title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_background_music READ txt_background_music CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_sfx READ txt_sfx CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_music_value READ txt_music_value CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_fx_value READ txt_fx_value CONSTANT)
    Q_PROPERTY(kestrelo::ui::Slider* sldr_music READ sldr_music CONSTANT)
    Q_PROPERTY(kestrelo::ui::Slider* sldr_fx READ sldr_fx CONSTANT)
    Q_PROPERTY(kestrelo::ui::Dropdown* drp_track READ drp_track CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ btn_ok CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ btn_cancel CONSTANT)
    Q_PROPERTY(bool rtl READ rtl NOTIFY laidOut)
public:
    // The effects by value, as the table names them (value 0 has no clip); `your_turn` is the
    // call the table makes when the user is to cut, choose trump or play.
    enum fx : int {
        none = 0, ase_1, ase_2_partap, partap, deal, table_jame, barandeh_jaygah, game_end, end_fire, dast_user, your_turn
    };
    // The three sources of the table for the end-of-game sounds; cards play on their own index.
    static constexpr int source_centre = -1, source_right = -2, source_left = -3;

    explicit Audio(QObject* parent = nullptr);
    // Once at start-up: the stored values (kept in range), the track list, and the music starts.
    void init(mysocket* manager, audio_output* output);
    // Plays on another output from now on (the music starts again on it).
    void set_output(audio_output* output);
    void show();

    // The effects: each plays once over whatever else plays, and nothing plays at effects volume 0.
    void play_fx(int asrc, int clip);
    void play_fx_end_game(int asrc, int clip, bool winner);
    void play_fx_end_game_loser(bool winner);
    // The clip and volume factor of an effect value (empty clip: none).
    static std::string clip_of(int clip);
    static double factor_of(int clip);
    // The music's volume for a slider value on a track.
    static double music_volume_for(int track, int slider) { return slider / (track == 1 ? 160.0 : 100.0); }

    double fx_volume() const { return fx_volume_; }  // the effects volume in use, 0 .. 1
    int track() const { return track_; }
    int audio_bg_old = 50, audio_fx_old = 80, audio_bg_index_old = 0;

    Q_INVOKABLE void btn_ok_OnClick();
    Q_INVOKABLE void btn_cancel_OnClick();
    void sldr_music_changed(int value);
    void sldr_fx_changed(int value);
    void drp_track_changed(int index);

    // 0 or 1 with equal chance, for the side the losers' sounds come from (tests fix it).
    std::function<int()> coin;

    ui::Text* txt_title() { return &txt_title_; }
    ui::Text* txt_background_music() { return &txt_background_music_; }
    ui::Text* txt_sfx() { return &txt_sfx_; }
    ui::Text* txt_music_value() { return &txt_music_value_; }
    ui::Text* txt_fx_value() { return &txt_fx_value_; }
    ui::Slider* sldr_music() { return &sldr_music_; }
    ui::Slider* sldr_fx() { return &sldr_fx_; }
    ui::Dropdown* drp_track() { return &drp_track_; }
    ui::Button* btn_ok() { return &btn_ok_; }
    ui::Button* btn_cancel() { return &btn_cancel_; }
    bool rtl() const { return rtl_; }

signals:
    void laidOut();

private:
    void music_start();
    void fill_tracks();
    void lay_out();
    void select_track(int index);
    QString percent(int value) const;

    mysocket* manager_ = nullptr;
    audio_output* out_ = nullptr;
    silent_audio_output silent_;
    int track_ = 0;
    double fx_volume_ = 0.8;
    bool self_change_ = false;   // the panel selects a track itself
    bool initialising_ = false;  // the stored values go into the controls
    bool music_playing_ = false, music_paused_ = false;
    App_Language laid_out_ = App_Language::none;
    bool rtl_ = false;
    ui::Text txt_title_, txt_background_music_, txt_sfx_, txt_music_value_, txt_fx_value_;
    ui::Slider sldr_music_, sldr_fx_;
    ui::Dropdown drp_track_;
    ui::Button btn_ok_, btn_cancel_;
};

// The table's effects played through the sound panel: each name of the table's code is one of the
// panel's effects, with its clip and volume factor.
class table_sound : public table_audio {
public:
    explicit table_sound(Audio* audio) : audio_(audio) {}
    void play(audio_fx fx, int source) override;
    void play_end(audio_fx fx, bool winner) override;

private:
    QPointer<Audio> audio_;
};

}  // namespace kestrelo
