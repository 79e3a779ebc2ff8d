/*
 * Hands a picture's pixels to Quick 3D as texture data, skipping the work when the same picture is
 * set again.
 */
#include "theme_texture.h"

namespace kestrelo {

void theme_Texture::set_image(const QImage& image) {
    if (image.cacheKey() == image_.cacheKey() && !image.isNull()) return;
    image_ = image;
    if (image.isNull()) {
        setTextureData({});
        setSize({});
    } else {
        const QImage rgba =
            image.format() == QImage::Format_RGBX8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
        setSize(rgba.size());
        setFormat(RGBA8);
        setHasTransparency(image.hasAlphaChannel());
        // This QByteArray constructor copies the bytes, so the texture data outlives the local
        // image.
        setTextureData(QByteArray(reinterpret_cast<const char*>(rgba.constBits()), static_cast<int>(rgba.sizeInBytes())));
    }
    emit imageChanged();
}

}  // namespace kestrelo
