#pragma once

#include <QImage>
#include <QtQml/qqmlregistration.h>
#include <QtQuick3D/QQuick3DTextureData>

namespace kestrelo {

// A texture of the table scene drawn from a picture in memory (the theme's cloth, centre cloth and
// card back): setting a new picture replaces the texture and lets the old one go.
class theme_Texture : public QQuick3DTextureData {
    Q_OBJECT
    QML_NAMED_ELEMENT(ThemeTexture)
    QML_ADDED_IN_VERSION(1, 0)  // the base names Quick 3D's version, not this module's
    Q_PROPERTY(QImage image READ image WRITE set_image RESET reset_image NOTIFY imageChanged)
public:
    using QQuick3DTextureData::QQuick3DTextureData;
    QImage image() const { return image_; }
    void set_image(const QImage& image);
    void reset_image() { set_image({}); }

signals:
    void imageChanged();

private:
    QImage image_;
};

}  // namespace kestrelo
