#pragma once

#include <QImage>
#include <QQuickImageProvider>
#include <QString>

// Pictures as image sources the views can show.
namespace kestrelo::sprites {

// A packaged picture by path without extension ("images/hokm"); empty when there is none.
QString packaged(const QString& path);
// A picture decoded from base64 PNG or JPEG bytes (captcha pictures); empty when it does not decode.
QString from_base64(const QString& base64);
// A picture file on disk; empty when the file does not exist.
QString from_file(const QString& path);

// Serves the decoded pictures to QML under "image://sprites/".
class Provider : public QQuickImageProvider {
public:
    Provider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace kestrelo::sprites
