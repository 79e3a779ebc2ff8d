/*
 * Paints square pictures of cloth and felt whose opposite edges join without a seam. A motif is
 * drawn with a painter or computed pixel by pixel, may then be blended over felt of its ground
 * colour, and last has a cloud, grain and weave multiplied into it. The joins hold because shapes
 * are drawn past the edges and noise lookups wrap round, which needs a motif period that fits the
 * tile side S a whole number of times. All randomness comes from generators seeded through the
 * caller's seed, so equal arguments repeat the same picture.
 */
#include "tiles.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace tiles {

std::uint64_t Rng::next() {
    std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double Rng::unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

// Fills a square grid of cells_ by cells_ values in [0, 1), row by row. at() blends between these
// fixed values, so a lookup draws no new random numbers.
PeriodicNoise::PeriodicNoise(int cells, std::uint64_t seed) : cells_(cells), v_(static_cast<std::size_t>(cells * cells)) {
    Rng r(seed);
    for (double& x : v_) x = r.unit();
}

double PeriodicNoise::at(double x, double y) const {
    // Pixels become grid units, so x = S lands on column cells_, which cell() wraps to column 0.
    // That is what makes the noise meet itself across the tile edges.
    const double u = x / S * cells_, w = y / S * cells_;
    const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(w));
    const double fu = u - i, fw = w - j;
    // This curve is flat at both 0 and 1, so neighbouring cells meet without a visible crease, as
    // they would with plain linear blending.
    const auto smooth = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    const double su = smooth(fu), sw = smooth(fw);
    const auto cell = [&](int a, int b) {
        // The remainder of a negative number is negative in C++, so cells_ is added and the
        // remainder taken again: with 4 cells, -1 becomes 3.
        a = ((a % cells_) + cells_) % cells_;
        b = ((b % cells_) + cells_) % cells_;
        return v_[static_cast<std::size_t>(b * cells_ + a)];
    };
    const double top = cell(i, j) + (cell(i + 1, j) - cell(i, j)) * su;
    const double bottom = cell(i, j + 1) + (cell(i + 1, j + 1) - cell(i, j + 1)) * su;
    return top + (bottom - top) * sw;
}

Fbm::Fbm(int first_cells, int octaves, std::uint64_t seed) {
    // Each octave doubles the number of cells, so 3 cells and 4 octaves give grids of 3, 6, 12 and
    // 24. A whole number of cells per tile keeps each octave periodic, and each has its own seed.
    for (int k = 0; k < octaves; ++k) octaves_.emplace_back(first_cells << k, seed * 131 + static_cast<std::uint64_t>(k));
}

double Fbm::at(double x, double y) const {
    double sum = 0, weight = 0, a = 1;
    for (const auto& o : octaves_) {
        sum += o.at(x, y) * a;
        weight += a;
        a *= 0.5;
    }
    // Dividing by the total weight, 1.875 for four octaves, keeps the result in the 0 to 1 range
    // of a single octave. At least one octave is needed, or this would be 0 / 0.
    return sum / weight;
}

namespace {

int clamp255(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

// At t = 0 the result is a and at t = 1 it is b. Alpha is not blended: the result is opaque even
// when an input is not.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor(clamp255(a.red() + (b.red() - a.red()) * t), clamp255(a.green() + (b.green() - a.green()) * t),
                  clamp255(a.blue() + (b.blue() - a.blue()) * t));
}

QColor with_alpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Calls `f` at every lattice point of period `period` that can touch the tile, so shapes that
// cross an edge are drawn again on the other side.
void lattice(double period, const std::function<void(QPointF, int, int)>& f) {
    // A period of S / 2 gives n = 2 and indices -1 to 2 each way, so a shape centred on the left
    // edge has its twin on the right edge. Callbacks can therefore see negative indices, and must
    // allow for that when they test parity.
    const int n = static_cast<int>(std::lround(S / period));
    for (int j = -1; j <= n; ++j)
        for (int i = -1; i <= n; ++i) f(QPointF(i * period, j * period), i, j);
}

// Rows of period `h` whose odd rows are shifted by half a column.
void staggered(double w, double h, const std::function<void(QPointF, int, int)>& f) {
    // The double remainder makes row -1 odd, like row 1. The number of rows must be even, since
    // the row at y = S has to carry the same shift as row 0 for the edges to match.
    const int rows = static_cast<int>(std::lround(S / h)), cols = static_cast<int>(std::lround(S / w));
    for (int j = -1; j <= rows; ++j)
        for (int i = -1; i <= cols; ++i) f(QPointF(i * w + ((j % 2 + 2) % 2) * w / 2, j * h), i, j);
}

QPainterPath star(QPointF c, int points, double r_out, double r_in, double turn_deg = -90) {
    QPainterPath p;
    for (int i = 0; i < points * 2; ++i) {
        const double a = (turn_deg + i * 180.0 / points) * M_PI / 180;
        const double r = i % 2 == 0 ? r_out : r_in;
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    p.closeSubpath();
    return p;
}

QPainterPath regular(QPointF c, int sides, double r, double turn_deg = -90) {
    QPainterPath p;
    for (int i = 0; i < sides; ++i) {
        const double a = (turn_deg + i * 360.0 / sides) * M_PI / 180;
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    p.closeSubpath();
    return p;
}

// The star polygon {n/k} through the corners of a regular n-gon.
QPainterPath star_polygon(QPointF c, int n, int k, double r, double turn_deg = -90) {
    QPainterPath p;
    for (int i = 0; i <= n; ++i) {
        // For n = 8 and k = 3 the corners are visited in the order 0, 3, 6, 1, 4, 7, 2, 5 and back
        // to 0. One stroke reaches every corner only when n and k have no common factor; with 6
        // and 2 it would go round one triangle twice.
        const int v = (i * k) % n;
        const double a = (turn_deg + v * 360.0 / n) * M_PI / 180;
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    return p;
}

QPen pen(const QColor& c, double w) {
    QPen p(c, w);
    p.setJoinStyle(Qt::MiterJoin);
    // Sharp corners stay pointed, but the limit cuts off the long spikes that a mitre would grow
    // at very narrow star tips.
    p.setMiterLimit(3);
    return p;
}

// Both families of diagonal lines x - y = kP + off and x + y = kP + off, across the whole tile.
void diagonals(QPainter& g, double P, double off) {
    const int n = static_cast<int>(std::lround(S / P));
    // Inside the tile x - y runs from -S to S and x + y from 0 to 2S, so k from -n to 2n covers
    // both families. The two extra steps at each end leave room for `off` and for the pen's width.
    for (int k = -n - 2; k <= 2 * n + 2; ++k) {
        const double o = k * P + off;
        g.drawLine(QPointF(o - S, -S), QPointF(o + 2 * S, 2 * S));
        g.drawLine(QPointF(o + S, -S), QPointF(o - 2 * S, 2 * S));
    }
}

// --- patterns ------------------------------------------------------------------------------------------

void khatam(QPainter& g, const Palette& p, double P) {
    g.fillRect(QRectF(0, 0, S, S), p.second);
    lattice(P, [&](QPointF c, int, int) {
        // The inner radius is cos 45° / cos 22.5° of the outer one, which puts the notches where
        // the sides of two crossed squares meet. With an outer radius of half the period,
        // neighbouring stars touch tip to tip.
        const QPainterPath s = star(c, 8, P * 0.5, P * 0.5 * 0.7654);  // two squares: the khatam star
        g.setPen(pen(p.line, P * 0.045));
        g.setBrush(p.main);
        g.drawPath(s);
        g.setPen(pen(p.second, P * 0.016));
        g.setBrush(Qt::NoBrush);
        g.drawPath(star(c, 8, P * 0.36, P * 0.36 * 0.7654));
        g.setPen(Qt::NoPen);
        g.setBrush(p.accent);
        g.drawPath(regular(c, 8, P * 0.14, -90 + 22.5));
        g.setBrush(p.second);
        g.drawEllipse(c, P * 0.045, P * 0.045);
        // The cross between four stars.
        const QPointF m = c + QPointF(P / 2, P / 2);
        g.setBrush(p.accent);
        g.drawPath(star(m, 4, P * 0.17, P * 0.06, 0));
    });
}

void strapwork(QPainter& g, const Palette& p, double P) {
    g.fillRect(QRectF(0, 0, S, S), p.ground);
    lattice(P, [&](QPointF c, int, int) {
        g.setPen(Qt::NoPen);
        g.setBrush(mix(p.ground, p.second, 0.55));
        g.drawPath(star(c, 8, P * 0.42, P * 0.24, -90 + 22.5));
        g.setBrush(p.main);
        g.drawPath(regular(c + QPointF(P / 2, P / 2), 4, P * 0.16, 45));
    });
    // The bands: a light edge under a narrower coloured strap, so crossings read as interlace.
    for (int layer = 0; layer < 2; ++layer) {
        g.setBrush(Qt::NoBrush);
        g.setPen(layer == 0 ? pen(p.line, P * 0.085) : pen(p.accent, P * 0.04));
        // The radius of 0.6 P is more than half the period, so neighbouring stars cross. Each
        // layer covers the whole tile before the next begins; drawing edge and strap together
        // would let a later star's edge cut through an earlier strap.
        lattice(P, [&](QPointF c, int, int) { g.drawPath(star_polygon(c, 8, 3, P * 0.6, -90 + 22.5)); });
    }
    lattice(P, [&](QPointF c, int, int) {
        g.setPen(pen(p.line, P * 0.02));
        g.setBrush(p.main);
        g.drawEllipse(c, P * 0.09, P * 0.09);
    });
}

void hexagram(QPainter& g, const Palette& p, double w) {
    g.fillRect(QRectF(0, 0, S, S), p.ground);
    // The hexagons are wide enough to overlap their neighbours, so all of them are laid down
    // before any star. In a single pass a later hexagon would cover part of a finished star.
    staggered(w, w, [&](QPointF c, int, int) {
        g.setPen(Qt::NoPen);
        g.setBrush(mix(p.ground, p.second, 0.4));
        g.drawPath(regular(c, 6, w * 0.58, 0));
    });
    staggered(w, w, [&](QPointF c, int, int) {
        g.setPen(pen(p.line, w * 0.035));
        g.setBrush(p.main);
        g.drawPath(star(c, 6, w * 0.46, w * 0.46 / std::sqrt(3.0)));
        g.setPen(Qt::NoPen);
        g.setBrush(p.accent);
        g.drawPath(regular(c, 6, w * 0.13, 0));
        g.setBrush(p.line);
        g.drawEllipse(c + QPointF(w / 2, 0), w * 0.05, w * 0.05);
    });
}

void decagon(QPainter& g, const Palette& p, double P) {
    g.fillRect(QRectF(0, 0, S, S), p.ground);
    // Diagonal bands joining the rosettes.
    g.setPen(pen(mix(p.ground, p.line, 0.5), P * 0.03));
    // With no offset these lines run through the lattice points, where the discs drawn next hide
    // their crossings.
    diagonals(g, P, 0);
    lattice(P, [&](QPointF c, int, int) {
        g.setPen(pen(p.line, P * 0.03));
        g.setBrush(p.second);
        g.drawEllipse(c, P * 0.44, P * 0.44);
        g.setBrush(p.main);
        g.drawPath(star(c, 10, P * 0.42, P * 0.26));
        g.setPen(pen(p.second, P * 0.012));
        g.setBrush(Qt::NoBrush);
        g.drawPath(star_polygon(c, 10, 3, P * 0.3));
        g.setPen(Qt::NoPen);
        g.setBrush(p.accent);
        g.drawPath(regular(c, 10, P * 0.1));
        const QPointF m = c + QPointF(P / 2, P / 2);
        g.setBrush(p.main);
        g.drawPath(star(m, 5, P * 0.12, P * 0.05));
        g.setBrush(p.accent);
        g.drawEllipse(m, P * 0.03, P * 0.03);
    });
}

void harlequin(QPainter& g, const Palette& p, double w) {
    const double h = w * 2;
    const int rows = static_cast<int>(std::lround(S / (h / 2))), cols = static_cast<int>(std::lround(S / w));
    // A diamond is two row steps high, so it reaches one full step above and below its centre. The
    // range has an extra row at each end to cover that.
    for (int j = -2; j <= rows + 1; ++j)
        for (int i = -1; i <= cols; ++i) {
            const QPointF c(i * w + ((j % 2 + 2) % 2) * w / 2, j * h / 2);
            QPolygonF d;
            d << c + QPointF(0, -h / 2) << c + QPointF(w / 2, 0) << c + QPointF(0, h / 2) << c + QPointF(-w / 2, 0);
            g.setPen(pen(p.line, w * 0.03));
            g.setBrush((j % 2 + 2) % 2 ? p.main : p.second);
            g.drawPolygon(d);
            g.setPen(Qt::NoPen);
            g.setBrush(with_alpha(p.ground, 110));
            QPolygonF inner;
            for (const QPointF& q : d) inner << c + (q - c) * 0.55;
            g.drawPolygon(inner);
            g.setBrush(p.accent);
            // Four diamonds meet at this top corner: this one, the one two rows up, and two in the
            // row between. This one is painted last of the four, so the bead stays whole on top.
            g.drawEllipse(c + QPointF(0, -h / 2), w * 0.06, w * 0.06);
        }
}

// Stripes and checks are computed per pixel: `colour_at` gives the colour of a point.
void per_pixel(QImage& img, const std::function<QColor(double, double)>& colour_at) {
    for (int y = 0; y < S; ++y) {
        // The cast needs an image with 32-bit pixels. Each pixel is overwritten, so anything drawn
        // by a painter has to come after this call, as the ornaments in ogee() do.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < S; ++x) {
            // Four samples a pixel: soft edges without a painter.
            double r = 0, gr = 0, b = 0;
            for (double sy : {0.25, 0.75})
                for (double sx : {0.25, 0.75}) {
                    const QColor c = colour_at(x + sx, y + sy);
                    r += c.red();
                    gr += c.green();
                    b += c.blue();
                }
            line[x] = qRgb(clamp255(r / 4), clamp255(gr / 4), clamp255(b / 4));
        }
    }
}

double tri(double t) {  // triangle wave of period 1, in [0, 1]
    t -= std::floor(t);
    return t < 0.5 ? t * 2 : 2 - t * 2;
}

void chevron(QImage& img, const Palette& p, int repeats) {
    const double w = static_cast<double>(S) / repeats;  // one zigzag
    const double band = w / 2;                          // four bands make a period of 2w along y
    const std::array<QColor, 4> colours{p.main, p.line, p.second, p.accent};
    const std::array<double, 4> widths{0.4, 0.1, 0.4, 0.1};
    per_pixel(img, [&](double x, double y) {
        // The zigzag pushes y down by up to one band, and t is then the place within the four-band
        // period. That period is 2w, so `repeats` must be even for the tile to join top to bottom.
        double t = (y + tri(x / w) * band) / (band * 4);
        t -= std::floor(t);
        double acc = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Running totals turn widths into limits: t = 0.45 is past 0.4 but below 0.5, so it
            // takes the second colour. The return after the loop serves a t that rounding leaves
            // just above the last total.
            acc += widths[k];
            if (t < acc) return colours[k];
        }
        return colours[0];
    });
}

void gingham(QImage& img, const Palette& p, int repeats) {
    const double P = static_cast<double>(S) / repeats;
    const QColor light = p.line, dark = p.main, half = mix(p.line, p.main, 0.5);
    per_pixel(img, [&](double x, double y) {
        const bool vx = std::fmod(x, P) < P / 2, vy = std::fmod(y, P) < P / 2;
        // A fine pin line through the light squares.
        const bool pin = std::fabs(std::fmod(x, P) - P * 0.75) < 0.6 || std::fabs(std::fmod(y, P) - P * 0.75) < 0.6;
        // The pin line is tested last, so it shows only where both directions are light. It lies
        // at three quarters of the period, the middle of the light half, and is 1.2 pixels wide.
        if (vx && vy) return dark;
        if (vx || vy) return half;
        return pin ? mix(light, p.accent, 0.6) : light;
    });
}

void tartan(QImage& img, const Palette& p, int repeats) {
    const double sett = static_cast<double>(S) / repeats;
    // Half a sett of stripes, mirrored: (colour, width as a share of the half sett).
    const std::array<std::pair<QColor, double>, 7> half{{{p.ground, 0.26},
                                                         {p.second, 0.16},
                                                         {p.main, 0.2},
                                                         {p.line, 0.03},
                                                         {p.main, 0.1},
                                                         {p.second, 0.2},
                                                         {p.accent, 0.05}}};
    const auto stripe = [&](double v) {
        double t = std::fmod(v, sett) / (sett / 2);
        // t runs from 0 to 2 over a whole sett, and the second half is folded back, so 1.3 reads
        // the stripe at 0.7. This mirrors the stripes and makes them meet at the sett's ends.
        if (t > 1) t = 2 - t;
        double acc = 0;
        for (const auto& [c, wdt] : half) {
            acc += wdt;
            if (t <= acc) return c;
        }
        return half.back().first;
    };
    per_pixel(img, [&](double x, double y) {
        // A 2/2 twill: warp and weft show in turn along diagonals.
        const int k = static_cast<int>(std::floor(x / 2 + y / 2)) % 2;
        const QColor warp = stripe(x), weft = stripe(y);
        // The thread on top gives three quarters of the colour and the one beneath a quarter, so
        // stripes of both directions stay visible where they cross.
        return k == 0 ? mix(warp, weft, 0.25) : mix(weft, warp, 0.25);
    });
}

// The outline is in units of its own, about one unit high with y pointing down. The first two
// curves climb the right side to the tip at (0.26, -0.62), and the other two come back down the
// left to the start.
QPainterPath boteh_shape() {
    QPainterPath b;
    b.moveTo(0, 0.45);
    b.cubicTo(0.44, 0.45, 0.46, 0.0, 0.26, -0.22);
    b.cubicTo(0.12, -0.36, 0.12, -0.52, 0.26, -0.62);
    b.cubicTo(-0.08, -0.6, -0.42, -0.34, -0.43, 0.05);
    b.cubicTo(-0.44, 0.3, -0.24, 0.45, 0, 0.45);
    b.closeSubpath();
    return b;
}

void boteh(QPainter& g, const Palette& p, double w) {
    g.fillRect(QRectF(0, 0, S, S), p.ground);
    const QPainterPath shape = boteh_shape();
    staggered(w, w, [&](QPointF c, int, int j) {
        g.save();
        g.translate(c);
        // The shape is turned first, then scaled, then moved, the reverse of the order of these
        // calls. The negative x scale therefore mirrors the tilt as well, and alternate rows lean
        // opposite ways.
        g.scale(((j % 2 + 2) % 2) ? -w * 0.78 : w * 0.78, w * 0.78);
        g.rotate(-12);
        g.setPen(pen(p.line, 0.035));
        g.setBrush(p.main);
        g.drawPath(shape);
        g.setPen(Qt::NoPen);
        g.setBrush(p.second);
        // Qt scales the points before moving them, so the shift of 0.06 is in shape units and is
        // not shrunk by 0.62. The pen width above is in shape units too.
        g.drawPath(QTransform().translate(0.0, 0.06).scale(0.62, 0.62).map(shape));
        g.setBrush(p.accent);
        g.drawPath(QTransform().translate(0.0, 0.12).scale(0.3, 0.3).map(shape));
        // A string of beads along the rim.
        for (int k = 0; k < 9; ++k) {
            const QPointF q = shape.pointAtPercent(0.08 + k * 0.1);
            g.drawEllipse(q, 0.035, 0.035);
        }
        g.restore();
        g.setPen(Qt::NoPen);
        g.setBrush(with_alpha(p.accent, 150));
        g.drawEllipse(c + QPointF(w / 2, w / 2), w * 0.035, w * 0.035);
    });
}

void ogee(QImage& img, QPainter& g, const Palette& p, int repeats) {
    const double w = static_cast<double>(S) / repeats, h = w * 2 > S ? w : w * 2 / 1.0;
    const double a = w * 0.32, lw = w * 0.035;
    // Rounds the number of waves to a whole number per tile, at least one, so the curves meet at
    // top and bottom. With 2 repeats h equals S, which gives one wave of height S.
    const double hh = S / std::max(1.0, std::round(S / h));
    per_pixel(img, [&](double x, double y) {
        // The curves x = kw + s and x = kw - s mirror each other, and e1 and e2 are the sideways
        // distances to the nearest of each. As s never exceeds 0.32 w, the two sets cross only
        // where the sine is zero.
        const double s = a * std::sin(2 * M_PI * y / hh);
        const double d1 = (x - s) / w, d2 = (x + s) / w;
        const double e1 = std::fabs(d1 - std::round(d1)) * w, e2 = std::fabs(d2 - std::round(d2)) * w;
        if (e1 < lw || e2 < lw) return p.line;
        if (e1 < lw * 2.2 || e2 < lw * 2.2) return p.second;
        const int parity = (static_cast<int>(std::floor(d1)) + static_cast<int>(std::floor(d2))) & 1;
        return parity ? p.main : p.ground;
    });
    g.setPen(Qt::NoPen);
    const int rows = static_cast<int>(std::lround(S / hh * 2)), cols = static_cast<int>(std::lround(S / w));
    for (int j = -1; j <= rows; ++j)
        for (int i = -1; i <= cols; ++i) {
            // The curves cross at every half wave, at whole multiples of w, so the knots go
            // exactly there and hide the crossings.
            const QPointF c(i * w, j * hh / 2);
            g.setBrush(p.accent);
            g.drawEllipse(c, w * 0.08, w * 0.08);
            g.setBrush(p.second);
            g.drawEllipse(c, w * 0.035, w * 0.035);
        }
    // A small flower in the middle of each dome.
    for (int j = -1; j <= rows; ++j)
        for (int i = -1; i <= cols; ++i) {
            const QPointF c(i * w + w / 2, j * hh / 2 + hh / 4);
            g.setBrush(with_alpha(p.accent, 200));
            g.drawPath(star(c, 4, w * 0.1, w * 0.035, 0));
        }
}

void scales(QPainter& g, const Palette& p, double w) {
    g.fillRect(QRectF(0, 0, S, S), p.second);
    const double h = w / 2;
    const int rows = static_cast<int>(std::lround(S / h)), cols = static_cast<int>(std::lround(S / w));
    // Bottom rows first: each scale overlaps the row below it.
    for (int j = rows + 1; j >= -2; --j)
        for (int i = -1; i <= cols; ++i) {
            // The radius equals the row step, so the row above, painted later, covers the upper
            // part of this disc. Its centre is about 0.71 w from the nearest centres in that row,
            // beyond their radius of 0.5 w, so the small inner disc stays in view.
            const QPointF c(i * w + ((j % 2 + 2) % 2) * w / 2, j * h);
            g.setPen(pen(p.line, w * 0.03));
            g.setBrush(((i + j) & 1) ? mix(p.main, p.accent, 0.22) : p.main);
            g.drawEllipse(c, w / 2, w / 2);
            g.setPen(pen(with_alpha(p.accent, 170), w * 0.025));
            g.setBrush(Qt::NoBrush);
            g.drawEllipse(c, w * 0.32, w * 0.32);
            g.setPen(Qt::NoPen);
            g.setBrush(p.second);
            g.drawEllipse(c, w * 0.13, w * 0.13);
        }
}

void squares(QPainter& g, const Palette& p, double P) {
    g.fillRect(QRectF(0, 0, S, S), p.ground);
    lattice(P, [&](QPointF c, int i, int j) {
        const bool odd = ((i + j) % 2 + 2) % 2;
        g.setPen(Qt::NoPen);
        for (int k = 0; k < 4; ++k) {
            // The half sides are 0.46, 0.35, 0.24 and 0.13 of P, painted from large to small so
            // that each square leaves a frame of the one before.
            const double r = P * (0.46 - k * 0.11);
            g.setBrush(k % 2 == 0 ? (odd ? p.main : p.second) : p.line);
            g.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        }
        g.setBrush(p.accent);
        g.drawPath(regular(c + QPointF(P / 2, P / 2), 4, P * 0.12, 0));
    });
}

void trellis(QPainter& g, const Palette& p, double P) {
    g.fillRect(QRectF(0, 0, S, S), p.ground);
    g.setPen(pen(p.line, P * 0.05));
    diagonals(g, P, 0);
    lattice(P, [&](QPointF c, int, int) {
        g.setPen(Qt::NoPen);
        for (int k = 0; k < 4; ++k) {
            g.save();
            g.translate(c);
            g.rotate(45 + k * 90);
            g.setBrush(p.accent);
            // The petal's centre is as far from the origin as its long radius, so one end rests on
            // the crossing. With the turns of 45, 135, 225 and 315 degrees the petals lie along
            // the diagonal bars.
            g.drawEllipse(QPointF(0, -P * 0.13), P * 0.07, P * 0.13);
            g.restore();
        }
        g.setBrush(p.main);
        g.drawEllipse(c, P * 0.07, P * 0.07);
        const QPointF m = c + QPointF(P / 2, P / 2);
        g.setBrush(p.second);
        g.drawPath(star(m, 4, P * 0.14, P * 0.05, 0));
        g.setBrush(p.accent);
        g.drawEllipse(m, P * 0.03, P * 0.03);
    });
}

void fine_lattice(QPainter& g, const Palette& p, double P) {
    g.fillRect(QRectF(0, 0, S, S), p.main);
    g.setPen(pen(p.line, P * 0.045));
    diagonals(g, P, -P * 0.09);
    diagonals(g, P, P * 0.09);
    lattice(P, [&](QPointF c, int, int) {
        g.setPen(pen(p.line, P * 0.04));
        g.setBrush(p.main);
        g.drawEllipse(c, P * 0.16, P * 0.16);
        g.setPen(Qt::NoPen);
        g.setBrush(p.line);
        g.drawPath(star(c, 4, P * 0.12, P * 0.04, 0));
        g.drawEllipse(c + QPointF(P / 2, P / 2), P * 0.05, P * 0.05);
    });
}

QPainterPath lobed(QPointF c, int lobes, double r, double depth) {
    QPainterPath p;
    const int n = lobes * 24;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * i / n;
        // The radius is r where the sine is zero and falls to r * (1 - depth) halfway between, so
        // a depth of 0.1 varies it from r to 0.9 r. The absolute value is needed, since a negative
        // number to the power 0.7 is not a real number.
        const double rr = r * (1 - depth * std::pow(std::fabs(std::sin(a * lobes / 2)), 0.7));
        const QPointF q(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    p.closeSubpath();
    return p;
}

void medallion(QPainter& g, const Palette& p, double P) {
    g.fillRect(QRectF(0, 0, S, S), p.ground);
    // A field of small flowers between the medallions.
    lattice(P / 4, [&](QPointF c, int i, int j) {
        // Only zero or not zero matters here, so the negative remainder from index -1 needs no
        // correction. Flowers that fall under a medallion are covered later.
        if ((i + j) % 2) return;
        g.setPen(Qt::NoPen);
        g.setBrush(with_alpha(p.accent, 120));
        g.drawPath(star(c, 4, P * 0.03, P * 0.012, 0));
    });
    const auto medal = [&](QPointF c) {
        g.setPen(pen(p.accent, P * 0.012));
        g.setBrush(p.second);
        g.drawPath(lobed(c, 16, P * 0.36, 0.1));
        g.setBrush(p.line);
        g.drawPath(lobed(c, 12, P * 0.27, 0.12));
        g.setBrush(p.main);
        g.drawPath(star(c, 8, P * 0.21, P * 0.13, -90 + 22.5));
        g.setBrush(p.accent);
        g.drawPath(star(c, 8, P * 0.1, P * 0.06));
        g.setPen(Qt::NoPen);
        g.setBrush(p.second);
        g.drawEllipse(c, P * 0.03, P * 0.03);
        // Pendants along the axes.
        g.setBrush(p.accent);
        for (int k = 0; k < 4; ++k) {
            const double a = k * M_PI / 2;
            g.drawPath(star(c + QPointF(std::cos(a), std::sin(a)) * P * 0.42, 4, P * 0.04, P * 0.015, 0));
        }
    };
    // The centre medallion, and the quarters that meet at the corners of the next tiles.
    lattice(P, [&](QPointF c, int, int) {
        medal(c + QPointF(P / 2, P / 2));
        medal(c);
    });
}

// Woven cloth: a soft cloud, a thread grain and a 2/2 weave over the drawing.
void finish(QImage& img, std::uint64_t seed, double strength) {
    const Fbm cloud(4, 3, seed * 7 + 1);
    // One value is drawn per pixel, row by row, so changing the loop order or skipping pixels
    // would give a different picture from the same seed.
    Rng grain(seed * 13 + 5);
    for (int y = 0; y < S; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < S; ++x) {
            const double weave = (((x >> 1) + (y >> 1)) & 1) ? 0.022 : -0.022;
            // At strength 1 the cloud adds at most 0.07 either way, the grain 0.03 and the weave
            // 0.022, so k stays between 0.878 and 1.122. One factor for all three channels changes
            // the brightness and largely keeps the hue.
            const double k = 1 + strength * (0.14 * (cloud.at(x, y) - 0.5) + 0.06 * (grain.unit() - 0.5) + weave);
            const QRgb c = line[x];
            line[x] = qRgb(clamp255(qRed(c) * k), clamp255(qGreen(c) * k), clamp255(qBlue(c) * k));
        }
    }
}

}  // namespace

QImage felt(const QColor& colour, std::uint64_t seed) {
    QImage img(S, S, QImage::Format_RGB32);
    const Fbm cloud(3, 4, seed);
    Rng r(seed * 31 + 7);
    std::vector<double> fibre(static_cast<std::size_t>(S * S));
    for (double& f : fibre) f = r.unit();
    // The nap: fibres smeared along one direction, wrapping at the edges.
    std::vector<double> nap(fibre.size());
    constexpr int reach = 4;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            double s = 0;
            for (int k = -reach; k <= reach; ++k) {
                // Adding S before the remainder keeps the index from going negative at the left
                // and top edges. k / 3 drops the fraction, so it is -1 for -4 and -3, 0 from -2 to
                // 2, and 1 for 3 and 4, which slants the fibres slightly.
                const int xx = (x + k + S) % S, yy = (y + k / 3 + S) % S;
                s += fibre[static_cast<std::size_t>(yy * S + xx)];
            }
            nap[static_cast<std::size_t>(y * S + x)] = s / (2 * reach + 1);
        }
    const QColor light = colour.lighter(135);
    for (int y = 0; y < S; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < S; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * S + x);
            const double c = cloud.at(x, y) - 0.5;
            const double v = c * 0.55 + (nap[i] - 0.5) * 1.1 + (fibre[i] - 0.5) * 0.12;
            // c lies between -0.5 and 0.5, so the share of the light colour would run from -0.15
            // to 0.65. The clamp leaves the darkest clouds at the plain colour.
            const QColor base = mix(colour, light, std::clamp(0.25 + c * 0.8, 0.0, 1.0));
            const double k = 1 + v * 0.32;
            line[x] = qRgb(clamp255(base.red() * k), clamp255(base.green() * k), clamp255(base.blue() * k));
        }
    }
    return img;
}

QImage pattern(Pattern kind, const Palette& p, int repeats, double tone, std::uint64_t seed) {
    QImage img(S, S, QImage::Format_RGB32);
    img.fill(p.ground);
    {
        // The painter lives only inside this block, so it has finished with the image before the
        // code below changes the pixels directly.
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        const double P = static_cast<double>(S) / repeats;
        switch (kind) {
            case Pattern::khatam: khatam(g, p, P); break;
            case Pattern::strapwork: strapwork(g, p, P); break;
            case Pattern::hexagram: hexagram(g, p, P); break;
            case Pattern::decagon: decagon(g, p, P); break;
            case Pattern::harlequin: harlequin(g, p, P); break;
            case Pattern::chevron: chevron(img, p, repeats); break;
            case Pattern::gingham: gingham(img, p, repeats); break;
            case Pattern::tartan: tartan(img, p, repeats); break;
            case Pattern::boteh: boteh(g, p, P); break;
            case Pattern::ogee: ogee(img, g, p, repeats); break;
            case Pattern::scales: scales(g, p, P); break;
            case Pattern::squares: squares(g, p, P); break;
            case Pattern::trellis: trellis(g, p, P); break;
            case Pattern::lattice: fine_lattice(g, p, P); break;
            case Pattern::medallion: medallion(g, p, P); break;
        }
    }
    if (tone < 1) {
        // A damask: the pattern as a tone over felt of the ground colour.
        const QImage base = felt(p.ground, seed + 1000);
        for (int y = 0; y < S; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            const auto* under = reinterpret_cast<const QRgb*>(base.constScanLine(y));
            for (int x = 0; x < S; ++x) {
                const QRgb a = under[x], b = line[x];
                // At a tone of 0.3 each channel moves 30 percent of the way from the felt to the
                // pattern. The felt already has its own texture, so the finish that follows is at
                // half strength.
                line[x] = qRgb(clamp255(qRed(a) + (qRed(b) - qRed(a)) * tone), clamp255(qGreen(a) + (qGreen(b) - qGreen(a)) * tone),
                               clamp255(qBlue(a) + (qBlue(b) - qBlue(a)) * tone));
            }
        }
        finish(img, seed, 0.5);
    } else {
        finish(img, seed, 1);
    }
    return img;
}

}  // namespace tiles
