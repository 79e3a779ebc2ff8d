#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>

namespace kestrelo {

// The felt as one opaque picture: the cloth's tile repeated over the whole felt with the centre
// cloth painted on it. One layer to shade instead of a tiled felt with a blended disc over it.
struct Felt_layout {
    QSizeF felt;           // table units across (x) and along (y, the picture's top is the near side)
    double tile_units;     // table units one tile of the cloth covers
    QPointF runner_centre; // the centre cloth's centre, in table units from the felt's centre (y up)
    double runner_size;    // the centre cloth's picture covers this many units square
    double pixels_per_unit;
};

QImage felt_picture(const QImage& tile, const QImage& runner, const Felt_layout& layout);

}  // namespace kestrelo
