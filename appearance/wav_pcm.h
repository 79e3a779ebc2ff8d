#pragma once

#include <QByteArray>
#include <optional>

namespace kestrelo {

// The PCM samples of a WAV file: 16-bit integer PCM, any rate, one or two channels. Anything
// else, or a file whose chunks do not add up, is no sound at all.
struct wav_pcm {
    int rate = 0;
    int channels = 0;
    QByteArray samples;  // interleaved little-endian 16-bit
};
std::optional<wav_pcm> parse_wav(const QByteArray& file);

}  // namespace kestrelo
