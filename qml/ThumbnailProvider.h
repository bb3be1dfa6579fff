#pragma once

#include <QQuickAsyncImageProvider>

// Pictures of the pages' tables ("image://thumbnail/<hex of the address>"):
// fetched from absolute http(s) addresses only, and decoded only when the
// picture declares at most 100 megapixels. Each picture is one response the
// image loader can cancel, so a page closed mid-load leaves nothing behind.
class ThumbnailProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr qint64 MaxPixels = 100 * 1000 * 1000;
    static constexpr qint64 MaxBytes = 64 * 1024 * 1024;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // Decodes a downloaded picture under the pixel limit; a null image otherwise.
    static QImage decode(const QByteArray &data, const QSize &requestedSize);
};
