#include "theme_textures.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

#include "core/theme_code.h"

namespace kestrelo {

Theme_textures::Theme_textures() : loader(&Theme_textures::packaged) {}

QImage Theme_textures::packaged(int picture) { return QImage(QStringLiteral(":/images/tex/%1").arg(picture)); }

QImage Theme_textures::load(int picture) {
    if (auto it = held_.find(picture); it != held_.end()) return it->second;
    ++loads_;
    QImage img = picture >= 1 && picture <= theme_code::picture_count ? loader(picture) : QImage();
    if (img.isNull() && picture != theme_code::fallback_picture) {
        // A missing picture shows the fallback, held under its own number.
        return load(theme_code::fallback_picture);
    }
    held_[picture] = img;
    return img;
}

QImage Theme_textures::show(Slot slot, int picture) {
    int& current = shown_[static_cast<std::size_t>(slot)];
    const int before = current;
    QImage img = load(picture);
    // The number actually held (a missing picture is held as the fallback).
    current = held_.count(picture) ? picture : theme_code::fallback_picture;
    if (before != 0 && before != current && std::find(shown_.begin(), shown_.end(), before) == shown_.end())
        held_.erase(before);
    return img;
}

void Theme_textures::release(Slot slot) {
    int& current = shown_[static_cast<std::size_t>(slot)];
    const int before = current;
    current = 0;
    if (before != 0 && std::find(shown_.begin(), shown_.end(), before) == shown_.end()) held_.erase(before);
}

void Theme_textures::unload_unused() {
    for (auto it = held_.begin(); it != held_.end();) {
        if (std::find(shown_.begin(), shown_.end(), it->first) == shown_.end())
            it = held_.erase(it);
        else
            ++it;
    }
}

namespace {

const QColor gold(0xd4, 0xa2, 0x3c);

// A brush of the tile at `scale`, placed so that one tile's centre lies at `centre`.
QBrush tile_brush(const QImage& tile, double scale, QPointF centre) {
    QBrush b(tile);
    QTransform t;
    t.translate(centre.x() - tile.width() * scale / 2, centre.y() - tile.height() * scale / 2);
    t.scale(scale, scale);
    b.setTransform(t);
    return b;
}

}  // namespace

QImage runner_picture(const QImage& tile) {
    constexpr int S = 512;
    QImage img(S, S, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (tile.isNull()) return img;
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c(S / 2.0, S / 2.0);
    const double r = S / 2.0 - 4;
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    // Three tiles across: the pattern reads at the size the cloth's does.
    g.fillPath(disc, tile_brush(tile, 2 * r / 3 / tile.width(), c));
    // The cloth falls away a little towards its hem.
    QRadialGradient shade(c, r);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.78, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 110));
    g.fillPath(disc, shade);
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(0, 0, 0, 120), 6));
    g.drawEllipse(c, r - 2, r - 2);
    g.setPen(QPen(gold, 7));
    g.drawEllipse(c, r - 9, r - 9);
    g.setPen(QPen(QColor(gold.red(), gold.green(), gold.blue(), 150), 2));
    g.drawEllipse(c, r - 18, r - 18);
    return img;
}

QImage back_picture(const QImage& tile) {
    constexpr int W = 280, H = 392;  // the card faces' size
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (tile.isNull()) return img;
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath card;
    card.addRoundedRect(QRectF(1.5, 1.5, W - 3, H - 3), 18.5, 18.5);
    g.setPen(QPen(QColor(0, 0, 0, 70), 2.5));
    g.setBrush(QColor(0xfd, 0xfb, 0xf5));
    g.drawPath(card);
    const QRectF field(14, 14, W - 28, H - 28);
    QPainterPath inner;
    inner.addRoundedRect(field, 12, 12);
    // The tile spans the card's width, its middle at the card's middle, so every card of a deck
    // shows the same picture the right way up from either end.
    g.fillPath(inner, tile_brush(tile, field.width() / tile.width(), field.center()));
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(gold, 2.5));
    g.drawRoundedRect(field, 12, 12);
    g.setPen(QPen(QColor(255, 255, 255, 90), 1.2));
    g.drawRoundedRect(field.adjusted(5, 5, -5, -5), 8, 8);
    return img;
}

}  // namespace kestrelo
