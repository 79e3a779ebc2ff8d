#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Small building blocks for the game's synthesised sounds: a sample buffer, noise, filters,
// envelopes, a plucked string and a reverb. Everything is deterministic: the same program writes
// the same samples every time.
namespace synth {

inline constexpr int rate = 22050;  // samples per second, mono
inline constexpr double pi = 3.14159265358979323846;

using Buffer = std::vector<double>;

inline std::size_t samples(double seconds) { return static_cast<std::size_t>(std::lround(seconds * rate)); }
inline double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

// splitmix64: a fixed sequence on every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    double unit();                           // [0, 1)
    double signed_unit() { return unit() * 2 - 1; }
private:
    std::uint64_t s_;
};

// A second-order filter in the usual cookbook forms.
class Biquad {
public:
    static Biquad lowpass(double hz, double q = 0.707);
    static Biquad highpass(double hz, double q = 0.707);
    static Biquad bandpass(double hz, double q);
    double step(double x);
    void retune_bandpass(double hz, double q);
private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Adds `src` into `dst` from sample `at`; with `wrap`, what runs past the end comes in at the
// start (a loop that plays without a seam).
void mix_into(Buffer& dst, const Buffer& src, std::size_t at, double gain = 1, bool wrap = false);

// An exponential decay envelope with a short linear attack.
double env(double t, double attack, double decay);

// A plucked string (Karplus-Strong with a fractional delay): `brightness` 0..1 sets the pluck's
// tone, `sustain` the seconds to fall by 60 dB, `buzz` a little of the bridge's rasp.
Buffer pluck(double hz, double seconds, double brightness, double sustain, double buzz, std::uint64_t seed);

// A room: a few combs and all-passes. The input is treated as a loop, so the tail of the end
// rings on into the start.
Buffer reverb_loop(const Buffer& dry, double wet, double room);

// Scales the buffer so its loudest sample is `peak`.
void normalise(Buffer& b, double peak);
// Rounds off the loudest peaks (tanh at `drive`) and scales to `peak`: a plucked loop with a high
// crest factor sounds as loud as a smoother one at the same playing volume.
void soft_limit(Buffer& b, double drive, double peak);

// A mono 16-bit PCM WAV file.
bool write_wav(const std::string& path, const Buffer& b);

}  // namespace synth
