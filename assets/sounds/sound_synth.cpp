// Synthesises the game's sounds at build time as WAV files (22 050 Hz, 16-bit, mono):
//
//   sounds/ase_1.wav          a card turns face up            sounds/deal.wav        a card is dealt
//   sounds/ase_2_partap.wav   a card lands on the table       sounds/table_jame.wav  the trick is gathered
//   sounds/partap.wav         a played card lands             sounds/dast_user.wav   a hand card is picked up
//   sounds/game_end.wav       the end-of-game chime           sounds/end_fire.wav    a firework
//   sounds/loser_1.wav, sounds/loser_2.wav                    two falling sighs for the losing side
//   sounds/your_turn.wav      a soft two-note call: the user is to play
//   sounds/lounge.wav         music: a soft jazz loop (electric piano, bass, brushes, vibraphone)
//   sounds/sitar.wav          music: a setar over a drone and a tombak in 6/8, in the Shur mode
//
// The music loops end where they begin: notes and the room that ring past the end come in again
// at the start. Every sample depends only on this program, so the files are the same each run.
//
// Usage: kestrelo_sound_synth OUTPUT_DIR
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "synth.h"

namespace {

using namespace synth;

// Filtered noise shaped by an attack and a decay.
Buffer noise(double seconds, Biquad f, double attack, double decay, std::uint64_t seed) {
    Buffer b(samples(seconds));
    Rng r(seed);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = f.step(r.signed_unit()) * env(static_cast<double>(i) / rate, attack, decay);
    return b;
}

// A sine whose pitch falls from `from` to `to`: the body of a knock or a drum.
Buffer thump(double from, double to, double seconds, double decay) {
    Buffer b(samples(seconds));
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double hz = to + (from - to) * std::exp(-t / 0.03);
        phase += 2 * pi * hz / rate;
        b[i] = std::sin(phase) * env(t, 0.001, decay);
    }
    return b;
}

Buffer sum(std::initializer_list<std::pair<const Buffer*, double>> parts, double seconds) {
    Buffer out(samples(seconds), 0.0);
    for (const auto& [b, g] : parts) mix_into(out, *b, 0, g);
    return out;
}

// --- effects ------------------------------------------------------------------------------------------

Buffer card_flip() {  // a light flick
    const Buffer air = noise(0.09, Biquad::bandpass(3600, 1.1), 0.002, 0.018, 11);
    const Buffer tick = noise(0.02, Biquad::highpass(5000), 0.0005, 0.003, 12);
    return sum({{&air, 1.0}, {&tick, 0.6}}, 0.1);
}

Buffer card_land() {  // a card settling on felt
    const Buffer pat = noise(0.16, Biquad::lowpass(1900), 0.001, 0.028, 21);
    const Buffer body = thump(220, 140, 0.12, 0.035);
    return sum({{&pat, 1.0}, {&body, 0.35}}, 0.17);
}

Buffer card_slap() {  // a card played down with intent
    const Buffer slap = noise(0.2, Biquad::bandpass(1300, 0.8), 0.0008, 0.034, 31);
    const Buffer snap = noise(0.03, Biquad::highpass(4200), 0.0004, 0.004, 32);
    const Buffer body = thump(180, 105, 0.16, 0.05);
    return sum({{&slap, 1.0}, {&snap, 0.5}, {&body, 0.55}}, 0.21);
}

Buffer card_deal() {  // a swish through the air, then the card touching down
    Buffer b(samples(0.17), 0.0);
    Rng r(41);
    Biquad f = Biquad::bandpass(2500, 1.4);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        f.retune_bandpass(2500 + 2600 * t / 0.12, 1.4);
        const double shape = t < 0.035 ? t / 0.035 : std::exp(-(t - 0.035) / 0.04);
        b[i] = f.step(r.signed_unit()) * shape;
    }
    const Buffer touch = noise(0.05, Biquad::lowpass(2200), 0.001, 0.012, 42);
    mix_into(b, touch, samples(0.11), 0.7);
    return b;
}

Buffer trick_gather() {  // four cards slid together
    Buffer b(samples(0.48), 0.0);
    for (int k = 0; k < 4; ++k) {
        const Buffer slide = noise(0.14, Biquad::bandpass(1800 + k * 300, 0.9), 0.02, 0.035, 51 + static_cast<std::uint64_t>(k));
        mix_into(b, slide, samples(0.075 * k), 1.0 - k * 0.15);
    }
    const Buffer tap = noise(0.06, Biquad::lowpass(1500), 0.001, 0.015, 59);
    mix_into(b, tap, samples(0.33), 0.8);
    return b;
}

Buffer hand_pick() {  // a soft click
    const Buffer click = noise(0.05, Biquad::highpass(2800), 0.0005, 0.006, 91);
    Buffer tone(samples(0.05));
    for (std::size_t i = 0; i < tone.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        tone[i] = std::sin(2 * pi * 1900 * t) * env(t, 0.001, 0.012);
    }
    return sum({{&click, 1.0}, {&tone, 0.3}}, 0.06);
}

// A wooden mallet on a bar: a sine with its fourth partial, quickly damped.
Buffer mallet(double hz, double seconds) {
    Buffer b(samples(seconds));
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        b[i] = (std::sin(2 * pi * hz * t) + 0.3 * std::sin(2 * pi * hz * 3.98 * t) * std::exp(-t / 0.03)) * env(t, 0.002, 0.14);
    }
    return b;
}

Buffer your_turn_call() {
    Buffer b(samples(0.5), 0.0);
    mix_into(b, mallet(midi_hz(76), 0.4), 0, 0.8);            // E
    mix_into(b, mallet(midi_hz(81), 0.4), samples(0.11), 1);  // A above it
    return b;
}

// A struck bell: frequency modulation at an inharmonic ratio, fading.
Buffer bell(double hz, double seconds, double decay) {
    Buffer b(samples(seconds));
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double index = 2.2 * std::exp(-t / 0.25);
        const double mod = std::sin(2 * pi * hz * 3.5 * t) * index;
        b[i] = (std::sin(2 * pi * hz * t + mod) + 0.25 * std::sin(2 * pi * hz * 2.01 * t)) * env(t, 0.002, decay);
    }
    return b;
}

Buffer game_end_chime() {
    Buffer b(samples(2.9), 0.0);
    const std::array<double, 4> notes{72, 76, 79, 84};  // C E G C
    for (std::size_t k = 0; k < notes.size(); ++k) mix_into(b, bell(midi_hz(notes[k]), 2.0, 0.8), samples(0.12 * k), 0.5);
    for (double n : {72.0, 76.0, 79.0, 84.0, 88.0}) mix_into(b, bell(midi_hz(n), 2.1, 1.1), samples(0.55), 0.28);
    return b;
}

Buffer firework() {
    Buffer b(samples(2.1), 0.0);
    Rng r(81);
    // The rocket climbing.
    Biquad rise = Biquad::bandpass(600, 2);
    for (std::size_t i = 0; i < samples(0.62); ++i) {
        const double t = static_cast<double>(i) / rate;
        rise.retune_bandpass(600 + 3400 * t / 0.62, 2.5);
        b[i] += rise.step(r.signed_unit()) * (t / 0.62) * 0.8;
    }
    // The burst.
    const Buffer bang = noise(0.5, Biquad::lowpass(900), 0.002, 0.13, 82);
    const Buffer boom = thump(120, 48, 0.5, 0.18);
    mix_into(b, bang, samples(0.64), 1.4);
    mix_into(b, boom, samples(0.64), 0.9);
    // Crackles falling away.
    for (int k = 0; k < 70; ++k) {
        const double t = 0.75 + 1.2 * std::pow(r.unit(), 1.6);
        const Buffer c = noise(0.02, Biquad::highpass(2500 + 3000 * r.unit()), 0.0003, 0.003 + 0.004 * r.unit(), 100 + static_cast<std::uint64_t>(k));
        mix_into(b, c, samples(t), 0.9 * std::exp(-(t - 0.75) / 0.8));
    }
    return b;
}

// A muted brass voice: harmonics through a moving formant, its pitch sliding from `from` to `to`.
Buffer sigh(double from, double to, double seconds, double wah_hz, std::uint64_t seed) {
    Buffer b(samples(seconds));
    Biquad formant = Biquad::bandpass(700, 2.2);
    Rng r(seed);
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate, u = t / seconds;
        const double vibrato = 0.35 * std::sin(2 * pi * 5.5 * t) * u;
        const double note = from + (to - from) * (u < 0.35 ? 0 : (u - 0.35) / 0.65) + vibrato;
        phase += 2 * pi * midi_hz(note) / rate;
        double v = 0;
        for (int k = 1; k <= 9; ++k) v += std::sin(phase * k) / k;
        formant.retune_bandpass(wah_hz * (0.7 + 0.8 * std::sin(pi * std::min(1.0, u * 1.4))), 2.2);
        const double shape = std::min(1.0, t / 0.03) * (u < 0.8 ? 1 : std::max(0.0, (1 - u) / 0.2));
        b[i] = (formant.step(v) + r.signed_unit() * 0.004) * shape;
    }
    return b;
}

// --- music ----------------------------------------------------------------------------------------------

// An electric piano tone: a sine with a fading bark of modulation and a bell-like second partial.
Buffer piano(double hz, double hold, std::uint64_t) {
    const double seconds = hold + 1.2;
    Buffer b(samples(seconds));
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double index = 1.1 * std::exp(-t / 0.25);
        const double tone = std::sin(2 * pi * hz * t + index * std::sin(2 * pi * hz * t)) +
                            0.12 * std::sin(2 * pi * hz * 7.0 * t) * std::exp(-t / 0.05);
        const double release = t < hold ? 1 : std::exp(-(t - hold) / 0.18);
        b[i] = tone * env(t, 0.003, 1.6) * release;
    }
    return b;
}

Buffer vibe(double hz, double hold) {
    const double seconds = hold + 1.6;
    Buffer b(samples(seconds));
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double tremolo = 1 - 0.25 * (0.5 + 0.5 * std::sin(2 * pi * 4.8 * t));
        const double tone = std::sin(2 * pi * hz * t) + 0.18 * std::sin(2 * pi * hz * 4 * t) * std::exp(-t / 0.2);
        const double release = t < hold ? 1 : std::exp(-(t - hold) / 0.35);
        b[i] = tone * env(t, 0.002, 1.8) * release * tremolo;
    }
    return b;
}

Buffer ride(std::uint64_t seed) {
    Buffer b(samples(0.7));
    Rng r(seed);
    Biquad hp = Biquad::highpass(6000);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double metal = 0;
        for (double f : {3130.0, 4870.0, 5990.0, 7420.0}) metal += std::sin(2 * pi * f * t);
        b[i] = (metal * 0.12 + hp.step(r.signed_unit()) * 0.5) * env(t, 0.001, 0.28);
    }
    return b;
}

Buffer lounge() {
    const double beat = 60.0 / 84;
    const std::size_t L = samples(32 * beat);
    Buffer mix(L, 0.0);
    const auto at = [&](double beats) { return samples(beats * beat); };
    // Chords by bar, rootless voicings for the piano, and the walking bass.
    const std::array<std::array<int, 4>, 8> chords{{{53, 57, 60, 64},    // Dm9
                                                    {53, 57, 60, 64},
                                                    {53, 57, 59, 64},    // G13
                                                    {53, 57, 59, 64},
                                                    {52, 55, 59, 62},    // Cmaj9
                                                    {52, 55, 59, 62},
                                                    {55, 59, 60, 64},    // Am9
                                                    {55, 58, 61, 64}}};  // A7b9
    const std::array<std::array<int, 4>, 8> bass{{{38, 45, 41, 45},
                                                  {38, 40, 41, 42},
                                                  {43, 38, 35, 38},
                                                  {43, 41, 40, 35},
                                                  {36, 43, 40, 43},
                                                  {36, 38, 40, 32},
                                                  {33, 40, 36, 40},
                                                  {33, 37, 40, 39}}};
    std::uint64_t seed = 1000;
    Biquad bass_tone = Biquad::lowpass(900);
    Buffer bass_line(L, 0.0);
    for (int bar = 0; bar < 8; ++bar) {
        const double b0 = bar * 4.0;
        // Comping: two hits a bar, their places changing with the bar.
        const std::array<std::pair<double, double>, 2> hits =
            bar % 2 == 0 ? std::array<std::pair<double, double>, 2>{{{0, 1.4}, {2 + 2.0 / 3, 0.9}}}
                         : std::array<std::pair<double, double>, 2>{{{1 + 2.0 / 3, 0.8}, {3, 0.9}}};
        for (const auto& [pos, len] : hits)
            for (std::size_t v = 0; v < 4; ++v)
                mix_into(mix, piano(midi_hz(chords[static_cast<std::size_t>(bar)][v]), len * beat, ++seed), at(b0 + pos), 0.09, true);
        for (int q = 0; q < 4; ++q)
            mix_into(bass_line, pluck(midi_hz(bass[static_cast<std::size_t>(bar)][static_cast<std::size_t>(q)]), 1.4, 0.35, 1.1, 0, ++seed),
                     at(b0 + q), q == 0 ? 0.5 : 0.42, true);
        // Brushes on every beat, slapped on two and four; a soft kick on one and three.
        for (int q = 0; q < 4; ++q) {
            mix_into(mix, noise(0.35, Biquad::bandpass(4800, 0.7), 0.04, 0.11, ++seed), at(b0 + q), 0.05, true);
            if (q % 2 == 1) mix_into(mix, noise(0.12, Biquad::highpass(2000), 0.001, 0.05, ++seed), at(b0 + q), 0.07, true);
            if (q % 2 == 0) mix_into(mix, thump(95, 55, 0.3, 0.16), at(b0 + q), 0.22, true);
        }
        for (double e : {0.0, 1.0, 1 + 2.0 / 3, 2.0, 3.0, 3 + 2.0 / 3})
            mix_into(mix, ride(++seed), at(b0 + e), e == std::floor(e) ? 0.035 : 0.025, true);
    }
    for (double& v : bass_line) v = bass_tone.step(v);
    mix_into(mix, bass_line, 0, 1.0, true);
    struct Note {
        double beat;
        int midi;
        double len;
    };
    static constexpr std::array<Note, 23> melody{{{1 + 2.0 / 3, 69, 1.0 / 3}, {2, 72, 1},     {3, 76, 1.5},
                                                  {5 + 2.0 / 3, 74, 1.0 / 3}, {6, 72, 2.0 / 3}, {6 + 2.0 / 3, 69, 1.3},
                                                  {9, 71, 1},                 {10, 74, 1},      {11, 77, 1.5},
                                                  {13 + 2.0 / 3, 76, 1.0 / 3}, {14, 74, 2},     {17, 76, 1},
                                                  {18, 79, 1},                {19, 83, 1.5},    {21 + 2.0 / 3, 81, 1.0 / 3},
                                                  {22, 79, 1.5},              {25, 76, 1},      {26, 72, 1},
                                                  {27, 71, 1},                {29, 73, 1},      {30, 70, 1},
                                                  {31, 69, 0.9},              {31.5, 62, 0.4}}};
    for (const Note& n : melody) mix_into(mix, vibe(midi_hz(n.midi), n.len * beat), at(n.beat), 0.11, true);
    Buffer out = reverb_loop(mix, 0.28, 0.55);
    normalise(out, 0.7);
    return out;
}

// The setar's tremolo (riz): quick repeated plucks that fill a long note.
void setar_note(Buffer& mix, std::size_t at, double hz, double seconds, bool riz, double gain, std::uint64_t& seed) {
    const auto once = [&](std::size_t pos, double g) {
        mix_into(mix, pluck(hz, 1.6, 0.9, 1.4, 0.35, ++seed), pos, g, true);
        mix_into(mix, pluck(hz * 1.0017, 1.6, 0.8, 1.2, 0.2, ++seed), pos, g * 0.35, true);  // its course partner
    };
    if (!riz) {
        once(at, gain);
        return;
    }
    const double step = 0.055;
    int k = 0;
    for (double t = 0; t < seconds - 0.03; t += step, ++k) once(at + samples(t), gain * (k == 0 ? 1 : (k % 2 ? 0.55 : 0.7)));
}

Buffer sitar() {
    const double e = 0.2;  // one eighth; a bar of 6/8 is 1.2 s
    const std::size_t L = samples(120 * e);
    Buffer mix(L, 0.0);
    std::uint64_t seed = 5000;
    // The Shur mode on D: D, E half-flat (koron), F, G, A, B flat, C.
    const auto degree = [](char n) {
        switch (n) {
            case 'c': return -2.0;  // the C below
            case 'D': return 0.0;
            case 'E': return 1.5;
            case 'F': return 3.0;
            case 'G': return 5.0;
            case 'A': return 7.0;
            case 'B': return 8.0;
            case 'C': return 10.0;
            default: return 0.0;
        }
    };
    struct Step {
        char note;  // 'r' is a rest
        int eighths;
        bool riz;
    };
    static const std::vector<Step> tune{
        {'r', 2, false}, {'F', 1, false}, {'G', 1, false}, {'A', 2, true},  {'G', 1, false}, {'F', 1, false},
        {'G', 1, false}, {'F', 1, false}, {'E', 2, false}, {'F', 1, false}, {'E', 1, false}, {'D', 4, true},
        {'r', 2, false}, {'c', 1, false}, {'D', 1, false}, {'E', 1, false}, {'F', 1, false}, {'G', 2, false},
        {'F', 1, false}, {'E', 1, false}, {'F', 2, true},  {'E', 1, false}, {'D', 1, false}, {'E', 2, false},
        {'r', 2, false}, {'D', 6, true},  {'r', 6, false}, {'A', 2, false}, {'B', 1, false}, {'A', 1, false},
        {'G', 2, true},  {'F', 1, false}, {'G', 1, false}, {'A', 2, false}, {'G', 1, false}, {'F', 1, false},
        {'E', 1, false}, {'F', 1, false}, {'G', 2, false}, {'F', 1, false}, {'E', 1, false}, {'F', 2, false},
        {'E', 1, false}, {'D', 1, false}, {'E', 2, false}, {'D', 1, false}, {'E', 1, false}, {'F', 1, false},
        {'G', 1, false}, {'A', 2, true},  {'C', 2, false}, {'B', 1, false}, {'A', 1, false}, {'G', 2, false},
        {'A', 3, true},  {'G', 1, false}, {'F', 1, false}, {'E', 1, false}, {'F', 2, false}, {'E', 1, false},
        {'D', 1, false}, {'c', 1, false}, {'D', 1, false}, {'E', 2, false}, {'F', 1, false}, {'E', 1, false},
        {'D', 2, true},  {'r', 6, false}, {'D', 6, true},  {'r', 6, false},
    };
    int pos = 0;
    for (const Step& s : tune) {
        if (s.note != 'r')
            setar_note(mix, samples(pos * e), midi_hz(62 + degree(s.note)), s.eighths * e, s.riz, 0.3, seed);
        pos += s.eighths;
    }
    for (int bar = 0; bar < 20; ++bar) {
        const std::size_t b0 = samples(bar * 6 * e);
        // The drone: the tonic and its fifth below, plucked at the bar and again at its middle.
        mix_into(mix, pluck(midi_hz(50), 3.0, 0.5, 2.6, 0.5, ++seed), b0, 0.2, true);
        mix_into(mix, pluck(midi_hz(45), 3.0, 0.45, 2.6, 0.5, ++seed), b0 + samples(0.02), 0.15, true);
        mix_into(mix, pluck(midi_hz(50), 3.0, 0.5, 2.4, 0.5, ++seed), b0 + samples(3 * e), 0.1, true);
        // The tombak: dum on one and four, tek between, lighter where the tune rests.
        const bool light = bar == 7 || bar == 19;
        const auto dum = [&](int eighth, double g) {
            mix_into(mix, thump(115, 68, 0.4, 0.2), b0 + samples(eighth * e), g, true);
            mix_into(mix, noise(0.06, Biquad::lowpass(350), 0.001, 0.02, ++seed), b0 + samples(eighth * e), g * 0.6, true);
        };
        const auto tek = [&](int eighth, double g) {
            mix_into(mix, noise(0.08, Biquad::bandpass(2600, 2.2), 0.0005, 0.03, ++seed), b0 + samples(eighth * e), g, true);
            mix_into(mix, thump(640, 560, 0.06, 0.025), b0 + samples(eighth * e), g * 0.4, true);
        };
        dum(0, 0.07);
        if (light) continue;
        tek(2, 0.11);
        dum(3, 0.05);
        tek(4, 0.09);
        if (bar % 4 == 3) {  // a roll into the next phrase
            tek(5, 0.08);
            mix_into(mix, noise(0.06, Biquad::bandpass(2600, 2.2), 0.0005, 0.02, ++seed), b0 + samples(5.5 * e), 0.1, true);
        }
    }
    Buffer out = reverb_loop(mix, 0.3, 0.6);
    // Plucks and drum strokes peak far above the ringing between them. Rounded off, the loop is
    // about 3 dB louder than the lounge one, which its playing volume (slider / 160 against
    // slider / 100) takes back: the two tracks sound alike in level.
    soft_limit(out, 3, 0.7);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrelo_sound_synth OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "sounds";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::vector<std::pair<const char*, std::function<Buffer()>>> clips{
        {"ase_1", card_flip},
        {"ase_2_partap", card_land},
        {"partap", card_slap},
        {"deal", card_deal},
        {"table_jame", trick_gather},
        {"game_end", game_end_chime},
        {"end_fire", firework},
        {"dast_user", hand_pick},
        {"loser_1", [] { return sigh(55, 52, 1.2, 900, 71); }},
        {"loser_2", [] { return sigh(50, 43, 1.0, 700, 72); }},
        {"your_turn", your_turn_call},
        {"lounge", lounge},
        {"sitar", sitar},
    };
    bool ok = true;
    for (const auto& [name, make] : clips) {
        Buffer b = make();
        if (std::string(name) != "lounge" && std::string(name) != "sitar") {
            normalise(b, 0.9);
            // Effects end in silence: a short fade leaves no click at the cut.
            const std::size_t fade = std::min(b.size(), samples(0.008));
            for (std::size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
        }
        const std::string path = (dir / (std::string(name) + ".wav")).string();
        if (!write_wav(path, b)) {
            std::fprintf(stderr, "kestrelo_sound_synth: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
