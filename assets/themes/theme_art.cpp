// Draws the theme pictures at build time: images/tex/1 .. images/tex/173, seamless square tiles
// (JPEG) that serve as table cloth, centre cloth and card back. Which picture is what:
//
//   1-4      classic card backs: a fine lattice in red, blue, green and black
//   5-29     felt in colour families (blues, reds, purples, teals, greens, greys, browns)
//   30-101   centre cloths: twelve geometric and girih-style patterns in six palettes
//   102-106  the house felts (102 is the default table)
//   107-139  cloths: checks, tartans, and patterns laid faintly over felt, in three palettes
//   140-171  card backs: eight patterns in four palettes
//   172      a carpet medallion (a centre cloth)
//   173      gold strapwork on navy (a card back)
//
// Every picture depends only on its number, so the files are the same byte for byte on every run.
//
// Usage: kestrelo_theme_art OUTPUT_DIR [FIRST LAST]
#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "tiles.h"

namespace {

using tiles::Palette;
using tiles::Pattern;

Palette palette(const char* ground, const char* main, const char* second, const char* accent, const char* line) {
    return {QColor(ground), QColor(main), QColor(second), QColor(accent), QColor(line)};
}

const std::array<Palette, 12>& palettes() {
    static const std::array<Palette, 12> p{
        palette("#0f5a3c", "#1f7a52", "#0a3626", "#d9b44a", "#e8d8a8"),  // 0 emerald
        palette("#14264f", "#27457f", "#0b1733", "#d4a53c", "#c9d6ee"),  // 1 royal
        palette("#6d1020", "#9b1d30", "#3f0812", "#e6c07b", "#f3e3c3"),  // 2 pomegranate
        palette("#0e6f78", "#1f9aa0", "#0a3f5e", "#f4efe1", "#e9b949"),  // 3 turquoise
        palette("#a9661a", "#d6973a", "#5e340e", "#fbe7b0", "#3f2409"),  // 4 saffron
        palette("#3d1a47", "#5e2a6e", "#22102a", "#d98fb0", "#e9d3f0"),  // 5 aubergine
        palette("#25292d", "#3a4046", "#16191c", "#b8bec4", "#8a939b"),  // 6 charcoal
        palette("#9c3f55", "#c4627a", "#5e1d2d", "#f6d7de", "#f9efe9"),  // 7 rose
        palette("#8f3f22", "#b85f38", "#52200f", "#f0cf9c", "#f7e8d2"),  // 8 terracotta
        palette("#1d1b5a", "#343189", "#0d0c33", "#7fb3e6", "#e0d7a8"),  // 9 indigo
        palette("#46531d", "#6a7a31", "#27300f", "#e4d483", "#f0ead0"),  // 10 olive
        palette("#0d3b3e", "#145a5e", "#06201f", "#c7773f", "#e8b98c"),  // 11 teal and copper
    };
    return p;
}

const Palette& pal(int i) { return palettes()[static_cast<std::size_t>(i)]; }

// Felt colours of pictures 5 to 29, grouped by family. Picture 18 (the quick-play table's, and
// the one shown for a missing picture) is the classic green.
constexpr std::array<const char*, 25> felt_colours{
    "#1d4f8a", "#163a63", "#2a68a8", "#0f2f4f",             // blues, 5-8
    "#8a1c24", "#6b1420", "#a0382c", "#5a1830",             // reds, 9-12
    "#4b2a6b", "#5e2750", "#3a2356",                        // purples, 13-15
    "#0f6a6a", "#127a8a",                                   // teals, 16-17
    "#1d6b45", "#24803f", "#0f4d3a", "#3a6e34", "#1b5e5a",  // greens, 18-22
    "#3a3f45", "#23262a", "#5b6168",                        // greys, 23-25
    "#6b4a2a", "#8a6a3f", "#4a3322",                        // browns, 26-28
    "#1f5f58",                                              // a deep teal, 29
};
constexpr std::array<const char*, 5> house_felts{"#1a6b44", "#18386b", "#6e1626", "#1e2124", "#7a5a34"};

// The centre cloths' twelve patterns (with their motifs per tile side) and six palettes.
struct Motif {
    Pattern pattern;
    int repeats;
};
constexpr std::array<Motif, 12> runner_motifs{{{Pattern::khatam, 2},
                                               {Pattern::strapwork, 2},
                                               {Pattern::hexagram, 2},
                                               {Pattern::decagon, 2},
                                               {Pattern::boteh, 2},
                                               {Pattern::ogee, 2},
                                               {Pattern::squares, 4},
                                               {Pattern::harlequin, 4},
                                               {Pattern::chevron, 4},
                                               {Pattern::scales, 4},
                                               {Pattern::trellis, 4},
                                               {Pattern::medallion, 1}}};
constexpr std::array<int, 6> runner_palettes{2, 1, 3, 0, 4, 5};

// The cloths' eleven patterns with how strongly each shows over the felt, in three palettes.
struct Cloth {
    Pattern pattern;
    int repeats;
    double tone;
};
constexpr std::array<Cloth, 11> cloth_motifs{{{Pattern::gingham, 8, 1},
                                              {Pattern::tartan, 2, 1},
                                              {Pattern::boteh, 2, 0.3},
                                              {Pattern::ogee, 2, 0.28},
                                              {Pattern::trellis, 4, 0.3},
                                              {Pattern::khatam, 2, 0.22},
                                              {Pattern::scales, 4, 0.25},
                                              {Pattern::harlequin, 4, 0.26},
                                              {Pattern::decagon, 2, 0.22},
                                              {Pattern::hexagram, 2, 0.26},
                                              {Pattern::squares, 4, 0.24}}};
constexpr std::array<int, 3> cloth_palettes{0, 9, 8};

constexpr std::array<Motif, 8> back_motifs{{{Pattern::lattice, 8},
                                            {Pattern::khatam, 2},
                                            {Pattern::strapwork, 2},
                                            {Pattern::decagon, 2},
                                            {Pattern::hexagram, 2},
                                            {Pattern::harlequin, 4},
                                            {Pattern::trellis, 4},
                                            {Pattern::scales, 4}}};
constexpr std::array<int, 4> back_palettes{1, 2, 11, 6};

QImage picture(int n) {
    const auto seed = static_cast<std::uint64_t>(n) * 1000003u;
    if (n <= 4) {
        static const std::array<Palette, 4> classic{
            palette("#f3ead8", "#a8182a", "#6d0f1b", "#f3ead8", "#f6eedf"),
            palette("#f3ead8", "#1f3f8a", "#12275a", "#f3ead8", "#eef1f6"),
            palette("#f3ead8", "#1c6b3a", "#0f4424", "#f3ead8", "#eef4ee"),
            palette("#f3ead8", "#22252a", "#0e0f12", "#f3ead8", "#d9d3c4"),
        };
        return tiles::pattern(Pattern::lattice, classic[static_cast<std::size_t>(n - 1)], 8, 1, seed);
    }
    if (n <= 29) return tiles::felt(QColor(felt_colours[static_cast<std::size_t>(n - 5)]), seed);
    if (n <= 101) {
        const int k = n - 30;
        const Motif& m = runner_motifs[static_cast<std::size_t>(k % 12)];
        return tiles::pattern(m.pattern, pal(runner_palettes[static_cast<std::size_t>(k / 12)]), m.repeats, 1, seed);
    }
    if (n <= 106) return tiles::felt(QColor(house_felts[static_cast<std::size_t>(n - 102)]), seed);
    if (n <= 139) {
        const int k = n - 107;
        const Cloth& c = cloth_motifs[static_cast<std::size_t>(k % 11)];
        return tiles::pattern(c.pattern, pal(cloth_palettes[static_cast<std::size_t>(k / 11)]), c.repeats, c.tone, seed);
    }
    if (n <= 171) {
        const int k = n - 140;
        const Motif& m = back_motifs[static_cast<std::size_t>(k % 8)];
        return tiles::pattern(m.pattern, pal(back_palettes[static_cast<std::size_t>(k / 8)]), m.repeats, 1, seed);
    }
    if (n == 172) return tiles::pattern(Pattern::medallion, pal(2), 1, 1, seed);
    return tiles::pattern(Pattern::strapwork, palette("#101c3d", "#1b2d5e", "#0a1128", "#e2b14c", "#f1d58a"), 2, 1, seed);
}

bool save(const QImage& img, const QString& path) {
    QImageWriter w(path, "jpeg");
    w.setQuality(90);
    if (!w.write(img)) {
        std::fprintf(stderr, "kestrelo_theme_art: cannot write %s: %s\n", qPrintable(path), qPrintable(w.errorString()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: kestrelo_theme_art OUTPUT_DIR [FIRST LAST]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]) + "/images/tex";
    const int first = argc == 4 ? std::atoi(argv[2]) : 1, last = argc == 4 ? std::atoi(argv[3]) : 173;
    if (first < 1 || last > 173 || first > last) {
        std::fprintf(stderr, "kestrelo_theme_art: pictures are numbered 1 to 173\n");
        return 2;
    }
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "kestrelo_theme_art: cannot make %s\n", qPrintable(out));
        return 1;
    }
    // Pictures are independent: draw them on every core. Each depends only on its number.
    std::atomic<int> next{first};
    std::atomic<bool> ok{true};
    const unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < workers; ++i)
        pool.emplace_back([&] {
            for (int n = next++; n <= last; n = next++)
                if (!save(picture(n), QString("%1/%2").arg(out).arg(n))) ok = false;
        });
    for (auto& t : pool) t.join();
    return ok ? 0 : 1;
}
