/*
 * Plays the music through an audio sink that pulls samples from a looping in-memory device, and
 * the effects through small pools of preloaded sound objects. music_load() builds a sink for the
 * track's format, and music_play() then starts it from the beginning. Without an output device
 * there is no sink and the pools stay empty, so calls do nothing audible.
 */
#include "qt_audio_output.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <algorithm>
#include <cstring>

#include "engine/log.h"

namespace kestrelo {

namespace {

constexpr std::array<const char*, 2> track_files{":/sounds/lounge.wav", ":/sounds/sitar.wav"};
// Each name is both the key effect() looks up and the file name of the clip's resource.
constexpr std::array<const char*, 11> effect_clips{"ase_1",   "ase_2_partap", "partap",    "deal",    "table_jame", "game_end",
                                                   "end_fire", "dast_user",    "loser_1",   "loser_2", "your_turn"};
// Up to three plays of one clip can overlap; a fourth takes the first copy again.
constexpr int copies_per_clip = 3;

}  // namespace

void qt_audio_output::loop_device::set(QByteArray pcm) {
    pcm_ = std::move(pcm);
    at_ = 0;
}

// Fills the whole request, wrapping as often as needed. With 10 bytes of sound, at_ 8 and max 15,
// it copies 2, 10 and 3 bytes and leaves at_ at 3. Empty sound returns early, as the loop would
// never advance.
qint64 qt_audio_output::loop_device::readData(char* data, qint64 max) {
    if (pcm_.isEmpty()) return 0;
    qint64 done = 0;
    while (done < max) {
        const qint64 n = std::min<qint64>(max - done, pcm_.size() - at_);
        std::memcpy(data + done, pcm_.constData() + at_, static_cast<std::size_t>(n));
        done += n;
        at_ = (at_ + n) % pcm_.size();
    }
    return done;
}

qt_audio_output::qt_audio_output(QObject* parent) : QObject(parent) {
    // The sink can only pull from a device that is already open for reading.
    device_.open(QIODevice::ReadOnly);
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        engine::log_line("sound: no audio output device; the game is silent");
        return;
    }
    for (const char* clip : effect_clips) {
        auto& pool = effects_[clip];
        for (int i = 0; i < copies_per_clip; ++i) {
            auto e = std::make_unique<QSoundEffect>();
            e->setSource(QUrl(QStringLiteral("qrc:/sounds/%1.wav").arg(QLatin1String(clip))));
            pool.push_back(std::move(e));
        }
    }
}

qt_audio_output::~qt_audio_output() {
    // Stops the sink from pulling before the device and samples are destroyed.
    if (sink_) sink_->stop();
}

void qt_audio_output::music_load(int track) {
    if (sink_) sink_->stop();
    sink_.reset();
    if (track < 0 || track >= static_cast<int>(track_files.size()) || QMediaDevices::defaultAudioOutput().isNull()) return;
    // The samples are kept, so reloading the same track skips the file. A failed read is
    // remembered too and is not retried until another track has been loaded.
    if (track != track_) {
        QFile f{QString::fromLatin1(track_files[static_cast<std::size_t>(track)])};
        track_pcm_ = f.open(QIODevice::ReadOnly) ? parse_wav(f.readAll()) : std::nullopt;
        track_ = track;
        if (!track_pcm_) engine::log_line("sound: cannot read music track " + std::to_string(track));
    }
    if (!track_pcm_) return;
    QAudioFormat format;
    format.setSampleRate(track_pcm_->rate);
    format.setChannelCount(track_pcm_->channels);
    format.setSampleFormat(QAudioFormat::Int16);
    sink_ = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
    device_.set(track_pcm_->samples);
    // A new sink knows nothing of the earlier volume or mute, so both are applied again.
    apply_volume();
}

void qt_audio_output::music_play() {
    if (!sink_) return;
    device_.set(track_pcm_ ? track_pcm_->samples : QByteArray());
    sink_->start(&device_);
}

void qt_audio_output::music_pause() {
    // Suspends only running playback, so a pause before music_play() has no effect.
    if (sink_ && sink_->state() == QAudio::ActiveState) sink_->suspend();
}

void qt_audio_output::music_resume() {
    if (sink_ && sink_->state() == QAudio::SuspendedState) sink_->resume();
}

void qt_audio_output::music_volume(double volume) {
    volume_ = std::clamp(volume, 0.0, 1.0);
    apply_volume();
}

void qt_audio_output::music_mute(bool mute) {
    // volume_ is left alone, so unmuting brings back the last volume asked for, even one set while
    // muted.
    muted_ = mute;
    apply_volume();
}

void qt_audio_output::apply_volume() {
    if (sink_) sink_->setVolume(muted_ ? 0 : volume_);
}

// The source is ignored: a clip sounds the same wherever on the table it comes from.
void qt_audio_output::effect(int, const std::string& clip, double volume) {
    const auto it = effects_.find(clip);
    if (it == effects_.end() || it->second.empty()) return;
    // The next copy of the clip, so a quick repeat does not cut the last one short.
    std::size_t& n = next_[clip];
    QSoundEffect& e = *it->second[n % it->second.size()];
    n = (n + 1) % it->second.size();
    e.setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
    e.play();
}

}  // namespace kestrelo
