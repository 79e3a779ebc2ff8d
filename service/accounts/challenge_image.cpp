/*
 * Draws a short text as a distorted PNG in memory. glyph() gives the strokes of a character as
 * polylines on a small box; render_challenge_png() scales, shears, turns and places them, cuts
 * them into short pieces and sends each point through one Warp shared by all characters. The
 * background is painted first and the noise last, since cairo paints later drawing over earlier.
 * One random engine serves the background and noise, another everything that shapes the
 * characters. append_png() collects the encoded picture in a string.
 */
#include "service/accounts/challenge_image.h"

#include <cairo.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace service {
namespace {

// Glyphs on a box 10 wide and 14 tall, y pointing down.
struct Pt {
    double x, y;
};
using Stroke = std::vector<Pt>;
using Glyph = std::vector<Stroke>;

Stroke pts(std::initializer_list<double> xy) {
    Stroke s;
    // Reads the numbers in pairs; an odd one left at the end is dropped, because the loop stops
    // when a value has no partner.
    for (auto it = xy.begin(); it != xy.end() && std::next(it) != xy.end(); it += 2) s.push_back({*it, *std::next(it)});
    return s;
}

// Appends an elliptical arc; 0 degrees points right and 90 down.
Stroke& arc(Stroke& s, double cx, double cy, double rx, double ry, double from_deg, double to_deg) {
    // One step is about 7.5 degrees and there are at least 8, so a half turn from 270 to 450 gets
    // 24 steps and 25 points. Angles may pass 360, and a from_deg larger than to_deg runs the arc
    // anticlockwise on screen.
    const int steps = std::max(8, static_cast<int>(std::abs(to_deg - from_deg) / 7.5));
    for (int i = 0; i <= steps; ++i) {
        const double a = (from_deg + (to_deg - from_deg) * i / steps) * std::numbers::pi / 180.0;
        s.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return s;
}

Stroke arc(double cx, double cy, double rx, double ry, double from_deg, double to_deg) {
    Stroke s;
    return arc(s, cx, cy, rx, ry, from_deg, to_deg);
}

Stroke then(Stroke s, std::initializer_list<double> xy) {
    for (const Pt& p : pts(xy)) s.push_back(p);
    return s;
}

// Returns no strokes for a character without a case, lower case included; the renderer and
// challenge_can_draw() both rely on that to tell what can be drawn.
Glyph glyph(char c) {
    switch (c) {
        case 'A': return {pts({0, 14, 5, 0, 10, 14}), pts({2.2, 8.5, 7.8, 8.5})};
        case 'B': {
            Stroke top = pts({0, 0, 5.5, 0});
            // 270 to 450 is the right half from top to bottom: this goes from (5.5, 0) through (9,
            // 3.25) to (5.5, 6.5), and then() closes the bowl to the stem at (0, 6.5).
            arc(top, 5.5, 3.25, 3.5, 3.25, 270, 450);
            Stroke bottom = pts({0, 6.5, 6, 6.5});
            arc(bottom, 6, 10.25, 4, 3.75, 270, 450);
            return {pts({0, 0, 0, 14}), then(top, {0, 6.5}), then(bottom, {0, 14})};
        }
        case 'C': return {arc(5.5, 7, 4.5, 7, 315, 45)};
        case 'D': {
            Stroke bowl = pts({0, 0, 3, 0});
            arc(bowl, 3, 7, 7, 7, 270, 450);
            return {pts({0, 0, 0, 14}), then(bowl, {0, 14})};
        }
        case 'E': return {pts({10, 0, 0, 0, 0, 14, 10, 14}), pts({0, 7, 7, 7})};
        case 'F': return {pts({10, 0, 0, 0, 0, 14}), pts({0, 7, 7, 7})};
        case 'G': return {then(arc(5, 7, 5, 7, 315, 0), {5.5, 7})};
        case 'H': return {pts({0, 0, 0, 14}), pts({10, 0, 10, 14}), pts({0, 7, 10, 7})};
        case 'J': {
            Stroke s = pts({10, 0, 10, 10});
            return {arc(s, 5, 10, 5, 4, 0, 180)};
        }
        case 'K': return {pts({0, 0, 0, 14}), pts({10, 0, 0, 8.5}), pts({3.5, 6, 10, 14})};
        case 'L': return {pts({0, 0, 0, 14, 10, 14})};
        case 'M': return {pts({0, 14, 0, 0, 5, 9, 10, 0, 10, 14})};
        case 'N': return {pts({0, 14, 0, 0, 10, 14, 10, 0})};
        case 'P':
        case 'R': {
            Stroke s = pts({0, 14, 0, 0, 6, 0});
            arc(s, 6, 3.75, 4, 3.75, 270, 450);
            Glyph g = {then(s, {0, 7.5})};
            if (c == 'R') g.push_back(pts({5, 7.5, 10, 14}));
            return g;
        }
        case 'S': {
            // The first arc ends at (5, 7.2), where the second begins (10.6 - 3.4 = 7.2), so the
            // two halves join without a jump.
            Stroke s = arc(5, 3.6, 4.5, 3.6, 330, 90);
            return {arc(s, 5, 10.6, 5, 3.4, 270, 510)};
        }
        case 'T': return {pts({0, 0, 10, 0}), pts({5, 0, 5, 14})};
        case 'U': {
            Stroke s = pts({0, 0, 0, 9});
            arc(s, 5, 9, 5, 5, 180, 0);
            return {then(s, {10, 0})};
        }
        case 'V': return {pts({0, 0, 5, 14, 10, 0})};
        case 'W': return {pts({0, 0, 2.5, 14, 5, 5, 7.5, 14, 10, 0})};
        case 'X': return {pts({0, 0, 10, 14}), pts({10, 0, 0, 14})};
        case 'Y': return {pts({0, 0, 5, 7, 10, 0}), pts({5, 7, 5, 14})};
        case 'Z': return {pts({0, 0, 10, 0, 0, 14, 10, 14})};
        case '3': {
            Stroke s = arc(5, 3.5, 4.5, 3.5, 200, 450);
            return {arc(s, 5, 10.5, 5, 3.5, 270, 520)};
        }
        case '4': return {pts({7, 14, 7, 0, 0, 10, 10, 10})};
        case '7': return {pts({0, 0, 10, 0, 3, 14})};
        case '9': {
            Stroke tail = pts({10, 4, 10, 7});
            return {arc(5, 4, 5, 4, 0, 360), arc(tail, 5, 7, 5, 7, 0, 120)};
        }
        default: return {};
    }
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Bends the whole picture: each axis moves along a sine of the other.
struct Warp {
    // The names follow the axis the sine reads: x is shifted by up to ax along a wave of length ly
    // in y, and y by up to ay along a wave of length lx in x.
    double ax, lx, px, ay, ly, py;
    Pt operator()(Pt p) const {
        return {p.x + ax * std::sin(2 * std::numbers::pi * p.y / ly + py),
                p.y + ay * std::sin(2 * std::numbers::pi * p.x / lx + px)};
    }
};

cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool challenge_can_draw(char c) { return !glyph(c).empty(); }

std::string render_challenge_png(std::string_view text, std::uint64_t seed) {
    // Two streams: the background and the noise come out the same whatever the text is.
    std::mt19937_64 noise(seed), shapes(seed ^ 0x9e3779b97f4a7c15ULL);
    // The standard leaves the order of argument evaluation and the distribution's algorithm to
    // compiler and library, so a seed gives the same picture within one build but not necessarily
    // in another.
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(noise); };
    auto shape = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(shapes); };
    constexpr double W = kChallengeWidth, H = kChallengeHeight, kMargin = 14;

    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kChallengeWidth, kChallengeHeight),
                    cairo_surface_destroy);
    // Cairo reports failure through an object in an error state and not through a null pointer, so
    // the status has to be read.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo: no surface");
    Context cr(cairo_create(surface.get()), cairo_destroy);
    cairo_t* c = cr.get();

    // A light gradient, and faint curves the characters sit on.
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, W, H);
    cairo_pattern_add_color_stop_rgb(bg, 0, uni(0.85, 1), uni(0.85, 1), uni(0.85, 1));
    cairo_pattern_add_color_stop_rgb(bg, 1, uni(0.8, 0.95), uni(0.8, 0.95), uni(0.8, 0.95));
    cairo_set_source(c, bg);
    cairo_paint(c);
    cairo_pattern_destroy(bg);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    auto curve = [&](double width, double lo, double hi) {
        cairo_set_source_rgb(c, uni(lo, hi), uni(lo, hi), uni(lo, hi));
        cairo_set_line_width(c, width);
        cairo_move_to(c, uni(0, 20), uni(0, H));
        // The control points may lie up to half a height outside the picture, at y from -40 to
        // 120, so a curve can leave the picture and be clipped.
        cairo_curve_to(c, uni(W * 0.2, W * 0.4), uni(-H / 2, H * 1.5), uni(W * 0.6, W * 0.8), uni(-H / 2, H * 1.5),
                       W - uni(0, 20), uni(0, H));
        cairo_stroke(c);
    };
    for (int i = 0; i < 4; ++i) curve(uni(4, 9), 0.7, 0.85);

    const Warp warp{shape(1.5, 3), shape(35, 60), shape(0, 6.3), shape(3, 6), shape(70, 130), shape(0, 6.3)};
    std::size_t count = 0;
    for (char ch : text) count += glyph(ch).empty() ? 0 : 1;
    // Only drawable characters count, so a skipped one leaves no gap. Six of them get (220 - 28) /
    // 6 = 32 pixels each, with the first centre near 14 + 16 = 30; the minimum of 1 avoids a
    // division by zero for an empty text.
    const double cell = (W - 2 * kMargin) / static_cast<double>(std::max<std::size_t>(count, 1));
    std::size_t index = 0;
    for (char ch : text) {
        const Glyph g = glyph(ch);
        if (g.empty()) continue;
        const double scale = shape(2.5, 3.2), angle = shape(-0.3, 0.3), shear = shape(-0.3, 0.3);
        const double cx = kMargin + cell * (static_cast<double>(index++) + 0.5) + shape(-3, 3);
        const double cy = H / 2 + shape(-6, 6);
        const double ca = std::cos(angle), sa = std::sin(angle);
        auto place = [&](Pt p) {
            // The middle of the box, (5, 7), becomes the origin, so that scaling, shearing and
            // turning keep the character centred in its cell. At scale 3 the corner (0, 0) lands
            // at (-15, -21) before the shear.
            double x = (p.x - 5) * scale, y = (p.y - 7) * scale;
            x += shear * y;
            return Pt{cx + x * ca - y * sa, cy + x * sa + y * ca};
        };
        cairo_set_source_rgb(c, shape(0.05, 0.45), shape(0.05, 0.45), shape(0.05, 0.45));
        cairo_set_line_width(c, shape(4.2, 5.4));
        for (const Stroke& s : g) {
            if (s.empty()) continue;
            Pt prev = place(s.front());
            const Pt first = warp(prev);
            cairo_move_to(c, first.x, first.y);
            for (std::size_t k = 1; k < s.size(); ++k) {
                // Short pieces, so the waves bend straight strokes into curves.
                const Pt next = place(s[k]);
                const double len = std::hypot(next.x - prev.x, next.y - prev.y);
                // Pieces of about 2 pixels: a length of 45 gives 22. The minimum of 1 keeps the
                // division below valid when two points are closer than that.
                const int pieces = std::max(1, static_cast<int>(len / 2));
                for (int j = 1; j <= pieces; ++j) {
                    const double t = static_cast<double>(j) / pieces;
                    const Pt q = warp({prev.x + (next.x - prev.x) * t, prev.y + (next.y - prev.y) * t});
                    cairo_line_to(c, q.x, q.y);
                }
                // prev stays unwarped, because the next pieces are interpolated on the straight
                // stroke and warped one by one.
                prev = next;
            }
            cairo_stroke(c);
        }
    }

    // Noise over the characters: curves as dark as they are, and speckles.
    // Thinner than the strokes, so a reader tells them apart and a program has to work for it.
    const int lines = 2 + static_cast<int>(noise() % 2);
    for (int i = 0; i < lines; ++i) curve(uni(1.2, 2.2), 0.15, 0.5);
    for (int i = 0; i < 180; ++i) {
        const double shade = (noise() % 2) ? uni(0.1, 0.5) : uni(0.7, 1);
        cairo_set_source_rgb(c, shade, uni(0.1, 1), shade);
        cairo_arc(c, uni(0, W), uni(0, H), uni(0.6, 1.4), 0, 2 * std::numbers::pi);
        cairo_fill(c);
    }

    // A cairo context keeps its first error and ignores later drawing, so one check here covers
    // every drawing step above.
    if (cairo_status(c) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo: drawing failed");
    cairo_surface_flush(surface.get());
    std::string png;
    png.reserve(16 << 10);
    if (cairo_surface_write_to_png_stream(surface.get(), append_png, &png) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cairo: PNG encoding failed");
    return png;
}

}  // namespace service
