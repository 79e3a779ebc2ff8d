/*
 * Turns packaged paths, disk paths and base64 data into source strings a view can load. Decoded
 * pictures have no file behind them, so they go into one process-wide cache under a running
 * number, and the provider looks that number up when the view asks for the URL.
 */
#include "sprites.h"

#include <QFile>
#include <QHash>
#include <QMutex>

namespace kestrelo::sprites {

namespace {
struct Decoded {
    QMutex mutex;  // the provider is called from the render thread
    QHash<QString, QImage> images;
    int next = 0;
};
Decoded& decoded() {
    static Decoded d;
    return d;
}
}  // namespace

QString packaged(const QString& path) {
    for (const char* ext : {".svg", ".png", ".jpg"}) {
        const QString res = ":/" + path + QLatin1String(ext);
        if (QFile::exists(res)) return "qrc" + res;
    }
    return {};
}

QString from_base64(const QString& base64) {
    QImage img;
    if (!img.loadFromData(QByteArray::fromBase64(base64.toLatin1()))) return {};
    auto& d = decoded();
    QMutexLocker lock(&d.mutex);
    // Only the latest few are ever on screen; keep the cache small.
    if (d.images.size() > 16) d.images.clear();
    // The counter keeps running when the cache is emptied, so a new picture does not take over an
    // earlier one's URL.
    const QString id = QString::number(++d.next);
    d.images.insert(id, img);
    return "image://sprites/" + id;
}

QString from_file(const QString& path) {
    if (!QFile::exists(path)) return {};
    return "file://" + path;
}

QImage Provider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    auto& d = decoded();
    QMutexLocker lock(&d.mutex);
    QImage img = d.images.value(id);
    // The size reported is that of the stored picture, before any scaling.
    if (size) *size = img.size();
    if (requestedSize.isValid() && !img.isNull()) img = img.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return img;
}

}  // namespace kestrelo::sprites
