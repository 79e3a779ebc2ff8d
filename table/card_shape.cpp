/*
 * Builds a card's mesh as a triangle fan: one centre vertex, then an outline of four quarter
 * circles. Each setter that changes a value runs rebuild(), which replaces the whole geometry and
 * emits shapeChanged, so the mesh and the properties stay in step.
 */
#include "card_shape.h"

#include <QByteArray>
#include <QVector3D>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrelo {

card_Shape::card_Shape(QQuick3DObject* parent) : QQuick3DGeometry(parent) { rebuild(); }

void card_Shape::set_width(double v) {
    // An equal value returns early, which saves a rebuild and a signal.
    if (v == width_) return;
    width_ = v;
    rebuild();
}
void card_Shape::set_height(double v) {
    if (v == height_) return;
    height_ = v;
    rebuild();
}
void card_Shape::set_radius(double v) {
    if (v == radius_) return;
    radius_ = v;
    rebuild();
}
void card_Shape::set_inset(double v) {
    if (v == inset_) return;
    inset_ = v;
    rebuild();
}

void card_Shape::rebuild() {
    struct Vertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    const double hw = width_ / 2 - inset_, hh = height_ / 2 - inset_;
    // The radius never exceeds the smaller half side, or neighbouring corners would overlap; an
    // inset beyond half the card gives 0.
    const double r = std::clamp(radius_, 0.0, std::max(0.0, std::min(hw, hh)));
    // Texture coordinates use the full width and height, so an inset trims the picture instead of
    // shrinking it: with width 1 and inset 0.1, the right edge x = 0.4 gets u = 0.9.
    const auto at = [&](double x, double y) {
        return Vertex{static_cast<float>(x), static_cast<float>(y), 0, 0, 0, 1,
                      static_cast<float>(width_ > 0 ? x / width_ + 0.5 : 0.5),
                      static_cast<float>(height_ > 0 ? y / height_ + 0.5 : 0.5)};
    };
    std::vector<Vertex> vertices{at(0, 0)};
    // Corners counter-clockwise from the top right, each a quarter circle.
    const double cx[] = {hw - r, -(hw - r), -(hw - r), hw - r}, cy[] = {hh - r, hh - r, -(hh - r), -(hh - r)};
    for (int c = 0; c < 4; ++c)
        for (int s = 0; s <= segments_per_corner; ++s) {
            const double a = (c + static_cast<double>(s) / segments_per_corner) * std::numbers::pi / 2;
            vertices.push_back(at(cx[c] + r * std::cos(a), cy[c] + r * std::sin(a)));
        }
    std::vector<quint16> indices;
    // 4 corners of 7 points make a ring of 28; index 0 is the centre.
    const auto ring = static_cast<quint16>(vertices.size() - 1);
    for (quint16 i = 1; i <= ring; ++i) {
        indices.push_back(0);
        indices.push_back(i);
        // The modulo closes the fan: after point 28 comes 28 % 28 + 1 = 1.
        indices.push_back(static_cast<quint16>(i % ring + 1));
    }

    // Drops the attributes of the previous build before they are added again.
    clear();
    setStride(sizeof(Vertex));
    setPrimitiveType(PrimitiveType::Triangles);
    addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
    addAttribute(Attribute::NormalSemantic, 3 * sizeof(float), Attribute::F32Type);
    addAttribute(Attribute::TexCoord0Semantic, 6 * sizeof(float), Attribute::F32Type);
    addAttribute(Attribute::IndexSemantic, 0, Attribute::U16Type);
    setVertexData(QByteArray(reinterpret_cast<const char*>(vertices.data()),
                             static_cast<qsizetype>(vertices.size() * sizeof(Vertex))));
    setIndexData(QByteArray(reinterpret_cast<const char*>(indices.data()),
                            static_cast<qsizetype>(indices.size() * sizeof(quint16))));
    setBounds(QVector3D(static_cast<float>(-hw), static_cast<float>(-hh), 0),
              QVector3D(static_cast<float>(hw), static_cast<float>(hh), 0));
    update();
    emit shapeChanged();
}

}  // namespace kestrelo
