#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio_output.h"
#include "wav_pcm.h"

class QAudioSink;
class QSoundEffect;

namespace kestrelo {

// Plays the game's sound through Qt Multimedia: the music loops on an audio sink fed from the
// decoded track, the effects are sound effects, a few per clip so that quick repeats overlap. With
// no audio device it stays silent.
class qt_audio_output : public QObject, public audio_output {
    Q_OBJECT
public:
    explicit qt_audio_output(QObject* parent = nullptr);
    ~qt_audio_output() override;

    void music_load(int track) override;
    void music_play() override;
    void music_pause() override;
    void music_resume() override;
    void music_volume(double volume) override;
    void music_mute(bool mute) override;
    void effect(int source, const std::string& clip, double volume) override;

private:
    // The loaded track read round and round.
    class loop_device : public QIODevice {
    public:
        void set(QByteArray pcm);
        qint64 readData(char* data, qint64 max) override;
        qint64 writeData(const char*, qint64) override { return -1; }
        bool isSequential() const override { return true; }
        qint64 bytesAvailable() const override { return pcm_.isEmpty() ? 0 : 1 << 20; }

    private:
        QByteArray pcm_;
        qint64 at_ = 0;
    };
    void apply_volume();

    std::unique_ptr<QAudioSink> sink_;
    loop_device device_;
    std::optional<wav_pcm> track_pcm_;
    int track_ = -1;
    double volume_ = 1;
    bool muted_ = false;
    std::map<std::string, std::vector<std::unique_ptr<QSoundEffect>>> effects_;
    std::map<std::string, std::size_t> next_;
};

}  // namespace kestrelo
