/*
 * Builds sounds as buffers of doubles and writes them out as 16-bit PCM. Samples come from seeded
 * noise fed round a delay line, or from the caller; filters and envelopes shape them one at a
 * time, and the buffers can then be mixed, given a looping reverb, limited and saved. Only the
 * generator and the filter carry state from one call to the next, so a fresh object with the same
 * arguments repeats its output exactly.
 */
#include "synth.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

namespace synth {

double Rng::unit() {
    std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // Only the top 53 bits are kept, as many as a double holds exactly, and the factor is 2^-53.
    // The largest result is 1 - 2^-53, so 1 is never returned.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

namespace {
struct Coeffs {
    double b0, b1, b2, a0, a1, a2;
};
Coeffs cookbook(int kind, double hz, double q) {
    // The frequency is held to 0.45 of the sample rate, 9922.5 Hz here, which keeps w below pi. q
    // is a divisor, so it must not be zero.
    const double w = 2 * pi * std::min(hz, rate * 0.45) / rate, c = std::cos(w), s = std::sin(w), alpha = s / (2 * q);
    switch (kind) {
        case 0: return {(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha};
        case 1: return {(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha};
        default: return {alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha};
    }
}
}  // namespace

Biquad Biquad::lowpass(double hz, double q) {
    Biquad f;
    const Coeffs k = cookbook(0, hz, q);
    f.b0_ = k.b0 / k.a0, f.b1_ = k.b1 / k.a0, f.b2_ = k.b2 / k.a0, f.a1_ = k.a1 / k.a0, f.a2_ = k.a2 / k.a0;
    return f;
}

Biquad Biquad::highpass(double hz, double q) {
    Biquad f;
    const Coeffs k = cookbook(1, hz, q);
    f.b0_ = k.b0 / k.a0, f.b1_ = k.b1 / k.a0, f.b2_ = k.b2 / k.a0, f.a1_ = k.a1 / k.a0, f.a2_ = k.a2 / k.a0;
    return f;
}

Biquad Biquad::bandpass(double hz, double q) {
    Biquad f;
    f.retune_bandpass(hz, q);
    return f;
}

// Replaces the coefficients but keeps the past samples, so a sweep can retune between calls to
// step() without restarting the filter. Dividing by a0 here spares step() that division.
void Biquad::retune_bandpass(double hz, double q) {
    const Coeffs k = cookbook(2, hz, q);
    b0_ = k.b0 / k.a0, b1_ = k.b1 / k.a0, b2_ = k.b2 / k.a0, a1_ = k.a1 / k.a0, a2_ = k.a2 / k.a0;
}

double Biquad::step(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
    return y;
}

void mix_into(Buffer& dst, const Buffer& src, std::size_t at, double gain, bool wrap) {
    for (std::size_t i = 0; i < src.size(); ++i) {
        std::size_t k = at + i;
        if (k >= dst.size()) {
            if (!wrap || dst.empty()) break;
            // With 10 samples in dst, at = 8 and 5 in src, the writes go to 8, 9, 0, 1 and 2. A
            // src longer than dst goes round more than once.
            k %= dst.size();
        }
        dst[k] += src[i] * gain;
    }
}

double env(double t, double attack, double decay) {
    if (t < 0) return 0;
    // An attack of zero causes no division: t is at least 0 here, so the test fails and the decay
    // starts from 1. The level is 1/e, about 0.37, after `decay` more seconds.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

Buffer pluck(double hz, double seconds, double brightness, double sustain, double buzz, std::uint64_t seed) {
    Buffer out(samples(seconds));
    const double delay = rate / hz;
    // At 220 Hz the delay is about 100.23 samples, so n is 103 and the first reads fall at 2.77
    // and 1.77, inside the burst. The fraction is kept and interpolated, because whole-sample
    // delays would mistune high notes.
    const std::size_t n = static_cast<std::size_t>(std::ceil(delay)) + 2;
    std::vector<double> line(n * 4, 0.0);
    Rng r(seed);
    // The pluck: a burst of noise, smoothed more for a duller tone.
    double lp = 0, mean = 0;
    for (std::size_t i = 0; i < n; ++i) {
        lp += (r.signed_unit() - lp) * (0.2 + 0.8 * brightness);
        line[i] = lp;
        mean += lp;
    }
    // No offset in the burst: the loop would carry it on as a slowly fading thump.
    mean /= static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) line[i] -= mean;
    // Loss per trip round the loop from the time to fall by 60 dB.
    const double loss = std::pow(10.0, -3.0 / (sustain * hz));
    std::size_t w = n;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double read = static_cast<double>(w) - delay;
        const auto at = [&](double pos) {
            const double p = pos < 0 ? pos + static_cast<double>(line.size()) : pos;
            const std::size_t a = static_cast<std::size_t>(p) % line.size();
            const std::size_t b = (a + 1) % line.size();
            const double f = p - std::floor(p);
            return line[a] * (1 - f) + line[b] * f;
        };
        // In `sustain` seconds the signal makes about sustain * hz trips, whose losses multiply to
        // 10^-3, or 60 dB. Averaging two neighbours also removes some treble on each trip, so the
        // tone dulls as it fades.
        double y = 0.5 * (at(read) + at(read - 1)) * loss;
        if (buzz > 0) y += buzz * (std::tanh(y * 4) / 4 - y) * 0.5;  // the bridge's rasp
        line[w % line.size()] = y;
        ++w;
        out[i] = y;
    }
    return out;
}

Buffer reverb_loop(const Buffer& dry, double wet, double room) {
    const std::size_t L = dry.size();
    Buffer out(L, 0.0);
    if (L == 0) return out;
    static constexpr std::array<int, 4> comb_delays{1116, 1188, 1277, 1356};
    static constexpr std::array<int, 2> ap_delays{556, 341};
    std::array<std::vector<double>, 4> comb;
    std::array<double, 4> damp{};
    std::array<std::size_t, 4> ci{};
    for (std::size_t k = 0; k < 4; ++k) comb[k].assign(static_cast<std::size_t>(comb_delays[k] * 22050 / 44100 + 1), 0.0);
    std::array<std::vector<double>, 2> ap;
    std::array<std::size_t, 2> ai{};
    for (std::size_t k = 0; k < 2; ++k) ap[k].assign(static_cast<std::size_t>(ap_delays[k] * 22050 / 44100 + 1), 0.0);
    // A room of 0 gives 0.7 and a room of 1 gives 0.98. The value must stay below 1, or the combs
    // would grow louder on each trip instead of dying away.
    const double feedback = 0.7 + room * 0.28;
    // Any offset of the dry loop is taken out first (a one-pole high-pass run twice round).
    Buffer dc_free(dry);
    {
        double x1 = 0, y1 = 0;
        // The first pass only brings x1 and y1 to the state they have at the loop's end, so the
        // kept pass starts without a jump. Both passes read the untouched dry signal.
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < L; ++i) {
                const double y = dry[i] - x1 + 0.995 * y1;
                x1 = dry[i], y1 = y;
                if (pass == 1) dc_free[i] = y;
            }
    }
    // Twice round the loop: the second pass hears the first pass's tail, as a loop does.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < L; ++i) {
            const double x = dc_free[i] * 0.3;
            double sum = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                double& cell = comb[k][ci[k]];
                const double y = cell;
                damp[k] = y * 0.6 + damp[k] * 0.4;
                cell = x + damp[k] * feedback;
                ci[k] = (ci[k] + 1) % comb[k].size();
                sum += y;
            }
            for (std::size_t k = 0; k < 2; ++k) {
                double& cell = ap[k][ai[k]];
                const double b = cell;
                cell = sum + b * 0.5;
                sum = b - sum * 0.5;
                ai[k] = (ai[k] + 1) % ap[k].size();
            }
            if (pass == 1) out[i] = dc_free[i] * (1 - wet * 0.5) + sum * wet;
        }
    return out;
}

void normalise(Buffer& b, double peak) {
    double m = 0;
    for (double v : b) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    for (double& v : b) v *= peak / m;
}

void soft_limit(Buffer& b, double drive, double peak) {
    // Scaling to 1 first makes `drive` act alike on quiet and loud input. Dividing by tanh(drive)
    // keeps 1 at 1, while at a drive of 2 a sample of 0.5 rises to about 0.79.
    normalise(b, 1);
    const double top = std::tanh(drive);
    for (double& v : b) v = std::tanh(drive * v) / top;
    normalise(b, peak);
}

bool write_wav(const std::string& path, const Buffer& b) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    const auto u32 = [&](std::uint32_t v) {
        const char c[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff), static_cast<char>((v >> 16) & 0xff),
                           static_cast<char>((v >> 24) & 0xff)};
        f.write(c, 4);
    };
    const auto u16 = [&](std::uint16_t v) {
        const char c[2] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
        f.write(c, 2);
    };
    const auto data_bytes = static_cast<std::uint32_t>(b.size() * 2);
    f.write("RIFF", 4);
    // This size counts what follows it: 4 bytes of "WAVE", 24 of format chunk, 8 of data header,
    // then the samples.
    u32(36 + data_bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data_bytes);
    for (double v : b) {
        const long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
    }
    return static_cast<bool>(f);
}

}  // namespace synth
