/*
 * Walks the chunks of a RIFF/WAVE file held in memory and returns its 16-bit PCM samples, or
 * nothing as soon as a check fails. The format chunk must come before the data chunk, because its
 * channel count sets the frame size the samples are trimmed to. The first data chunk ends the
 * walk.
 */
#include "wav_pcm.h"

#include <cstdint>
#include <cstring>

namespace kestrelo {

namespace {
std::uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
std::uint16_t le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}
}  // namespace

std::optional<wav_pcm> parse_wav(const QByteArray& file) {
    if (file.size() < 12 || std::memcmp(file.constData(), "RIFF", 4) != 0 || std::memcmp(file.constData() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    wav_pcm out;
    bool have_format = false;
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const char* chunk = file.constData() + at;
        const qsizetype size = le32(chunk + 4);
        const qsizetype body = at + 8;
        // With a 32-bit qsizetype a length of 2^31 or more turns negative, hence the first test.
        if (size < 0 || size > file.size() - body) return std::nullopt;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return std::nullopt;
            const char* f = file.constData() + body;
            if (le16(f) != 1 || le16(f + 14) != 16) return std::nullopt;  // 16-bit integer PCM only
            out.channels = le16(f + 2);
            out.rate = static_cast<int>(le32(f + 4));
            if (out.channels < 1 || out.channels > 2 || out.rate < 8000 || out.rate > 192000) return std::nullopt;
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format) return std::nullopt;
            const qsizetype frame = 2 * out.channels;
            // Cuts a trailing partial frame: 10 bytes of stereo at 4 a frame keep 8.
            out.samples = file.mid(body, size - size % frame);
            return out.samples.isEmpty() ? std::nullopt : std::optional<wav_pcm>(out);
        }
        // With body at 20, a size of 5 leads to 26.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

}  // namespace kestrelo
