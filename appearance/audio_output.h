#pragma once

#include <string>

namespace kestrelo {

// Where the game's sound goes: one music source and one-shot effects. The real one plays through
// Qt Multimedia; tests record what was asked of it; a run without a window plays nothing.
class audio_output {
public:
    virtual ~audio_output() = default;

    // The music source: a looping track (0 "Lounge", 1 "Sitar").
    virtual void music_load(int track) = 0;  // stops what played
    virtual void music_play() = 0;           // from the start of the loaded track
    virtual void music_pause() = 0;
    virtual void music_resume() = 0;
    virtual void music_volume(double volume) = 0;  // 0 .. 1
    virtual void music_mute(bool mute) = 0;

    // An effect clip ("deal", "loser_1", ...) played once on `source`, over whatever else plays.
    virtual void effect(int source, const std::string& clip, double volume) = 0;
};

// Plays nothing (a run without a window, and tests that do not listen).
class silent_audio_output : public audio_output {
public:
    void music_load(int) override {}
    void music_play() override {}
    void music_pause() override {}
    void music_resume() override {}
    void music_volume(double) override {}
    void music_mute(bool) override {}
    void effect(int, const std::string&, double) override {}
};

}  // namespace kestrelo
