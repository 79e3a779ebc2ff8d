/*
 * Paints a felt into one image by repeating a tile across it, then laying an optional square
 * runner on top, with sizes in layout units turned into pixels by one scale factor.
 */
#include "felt_picture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kestrelo {

QImage felt_picture(const QImage& tile, const QImage& runner, const Felt_layout& l) {
    // A null image tells the caller nothing could be drawn; a missing runner is no failure and
    // just leaves plain tiles.
    if (tile.isNull() || l.felt.isEmpty() || l.tile_units <= 0 || l.pixels_per_unit <= 0) return {};
    const int w = std::max(1, static_cast<int>(std::lround(l.felt.width() * l.pixels_per_unit)));
    const int h = std::max(1, static_cast<int>(std::lround(l.felt.height() * l.pixels_per_unit)));
    QImage img(w, h, QImage::Format_RGB32);
    QPainter g(&img);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.setRenderHint(QPainter::Antialiasing);
    // Tiles start at the felt's near left corner, where the repeated texture started.
    const double tile_px = l.tile_units * l.pixels_per_unit;
    // Rounded to whole pixels, at least 1, so the loops below always advance and neighbouring
    // tiles meet without gaps.
    const QImage cell = tile.scaled(std::max(1, static_cast<int>(std::lround(tile_px))),
                                    std::max(1, static_cast<int>(std::lround(tile_px))), Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    // Rows go from the bottom up, so the cut tile falls at the top: with h 250 and 100-pixel
    // cells, y is 150, 50, -50.
    for (double y = h - cell.height(); y > -cell.height(); y -= cell.height())
        for (int x = 0; x < w; x += cell.width()) g.drawImage(QPointF(x, y), cell);
    if (!runner.isNull() && l.runner_size > 0) {
        const double s = l.runner_size * l.pixels_per_unit;
        // The runner's centre is an offset from the felt's middle; its y is subtracted because
        // image rows grow downwards.
        const QPointF c((l.felt.width() / 2 + l.runner_centre.x()) * l.pixels_per_unit,
                        (l.felt.height() / 2 - l.runner_centre.y()) * l.pixels_per_unit);
        g.drawImage(QRectF(c.x() - s / 2, c.y() - s / 2, s, s), runner);
    }
    g.end();
    // Already in a format the view's texture takes as it is: no conversion when a theme changes.
    return img.convertToFormat(QImage::Format_RGBX8888);
}

}  // namespace kestrelo
