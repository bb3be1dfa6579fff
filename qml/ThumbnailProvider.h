#pragma once

#include <QQuickImageProvider>

// Pictures of the pages' tables ("image://thumbnail/<hex of the address>"):
// fetched from absolute http(s) addresses only, and decoded only when the
// picture declares at most 100 megapixels.
class ThumbnailProvider : public QQuickImageProvider
{
public:
    static constexpr qint64 MaxPixels = 100 * 1000 * 1000;
    static constexpr qint64 MaxBytes = 64 * 1024 * 1024;

    ThumbnailProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // Decodes a downloaded picture under the pixel limit; a null image otherwise.
    static QImage decode(const QByteArray &data, const QSize &requestedSize);
};
