#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <vector>

// Seamless square tiles for the table cloths, the centre cloths and the card backs: felt, and
// geometric and girih-style patterns finished like woven cloth. Every tile repeats without a seam
// (noise and patterns are periodic over the tile) and depends only on its arguments, so the same
// program draws the same bytes every time.
namespace tiles {

inline constexpr int S = 256;  // tile side in pixels

// A small, fixed pseudo-random generator (splitmix64): the same sequence everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next();
    double unit();  // [0, 1)
private:
    std::uint64_t s_;
};

// Value noise that wraps over the tile: `cells` grid cells per side, smooth between them.
class PeriodicNoise {
public:
    PeriodicNoise(int cells, std::uint64_t seed);
    double at(double x, double y) const;  // pixel coordinates; result in [0, 1]
private:
    int cells_;
    std::vector<double> v_;
};

// Several octaves of periodic noise, normalised to [0, 1].
class Fbm {
public:
    Fbm(int first_cells, int octaves, std::uint64_t seed);
    double at(double x, double y) const;
private:
    std::vector<PeriodicNoise> octaves_;
};

struct Palette {
    QColor ground, main, second, accent, line;
};

// Felt: the colour with a soft cloud and a directional nap of fibres.
QImage felt(const QColor& colour, std::uint64_t seed);

enum class Pattern {
    khatam,       // eight-pointed stars and crosses
    strapwork,    // interlaced bands of eight-fold stars
    hexagram,     // six-pointed stars on a hexagonal lattice
    decagon,      // ten-pointed rosettes
    harlequin,    // diamonds in two tones with dots
    chevron,      // zigzag bands
    gingham,      // woven checks
    tartan,       // crossing stripes with a twill
    boteh,        // rows of paisley drops
    ogee,         // onion-dome lattice
    scales,       // overlapping scales
    squares,      // nested squares, as in brick panels
    trellis,      // a diagonal lattice with small flowers
    lattice,      // the fine lattice of a classic card back
    medallion,    // a carpet medallion with quarter medallions at the corners
};

// A pattern in a palette, `repeats` motifs along each side. `tone` mixes it over felt of the
// palette's ground colour (1 = the pattern alone, 0.2 = a faint damask on felt).
QImage pattern(Pattern p, const Palette& palette, int repeats, double tone, std::uint64_t seed);

}  // namespace tiles
