#pragma once

#include <QtQml/qqmlregistration.h>
#include <QtQuick3D/QQuick3DGeometry>

namespace kestrelo {

// A card's side as a flat rounded rectangle, centred, facing +z, the picture stretched over the
// whole width by height. The corners are cut in the mesh, so the card's material can be opaque:
// no alpha test in every pixel of every card, and the edges are smoothed like any other edge.
class card_Shape : public QQuick3DGeometry {
    Q_OBJECT
    QML_NAMED_ELEMENT(CardShape)
    QML_ADDED_IN_VERSION(1, 0)  // the base names Quick 3D's version, not this module's
    Q_PROPERTY(double width READ width WRITE set_width NOTIFY shapeChanged)
    Q_PROPERTY(double height READ height WRITE set_height NOTIFY shapeChanged)
    Q_PROPERTY(double radius READ radius WRITE set_radius NOTIFY shapeChanged)
    Q_PROPERTY(double inset READ inset WRITE set_inset NOTIFY shapeChanged)
public:
    explicit card_Shape(QQuick3DObject* parent = nullptr);
    double width() const { return width_; }
    double height() const { return height_; }
    double radius() const { return radius_; }
    double inset() const { return inset_; }
    void set_width(double v);
    void set_height(double v);
    void set_radius(double v);
    void set_inset(double v);

    // Points around the outline, counter-clockwise, and triangles of a fan from the centre.
    static constexpr int segments_per_corner = 6;

signals:
    void shapeChanged();

private:
    void rebuild();
    double width_ = 1, height_ = 1, radius_ = 0, inset_ = 0;
};

}  // namespace kestrelo
