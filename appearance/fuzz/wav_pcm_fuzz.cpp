// WAV files of any shape: the reader takes only 16-bit PCM whose chunks fit the file.
#include <cstdint>
#include <cstdlib>

#include "appearance/wav_pcm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto pcm = kestrelo::parse_wav(file);
    if (!pcm) return 0;
    if (pcm->channels < 1 || pcm->channels > 2 || pcm->samples.isEmpty() || pcm->samples.size() > file.size() ||
        pcm->samples.size() % (2 * pcm->channels) != 0)
        std::abort();
    return 0;
}
