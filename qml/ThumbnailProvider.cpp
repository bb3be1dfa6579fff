#include "qml/ThumbnailProvider.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

ThumbnailProvider::ThumbnailProvider()
    : QQuickImageProvider(QQmlImageProviderBase::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

QImage ThumbnailProvider::decode(const QByteArray &data, const QSize &requestedSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    if (!declared.isValid() || qint64(declared.width()) * declared.height() > MaxPixels)
        return QImage();
    if (requestedSize.isValid() && !requestedSize.isEmpty())
        reader.setScaledSize(declared.scaled(requestedSize, Qt::KeepAspectRatio));
    return reader.read();
}

// Runs on the image loader's own thread, so waiting here holds up no page.
QImage ThumbnailProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QUrl url(QString::fromUtf8(QByteArray::fromHex(id.toLatin1())));
    const QString scheme = url.scheme().toLower();
    // A picture that cannot be had shows as nothing, without a warning per row.
    QImage nothing(1, 1, QImage::Format_ARGB32);
    nothing.fill(Qt::transparent);
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return nothing;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(20000);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MaxBytes)
            reply->abort();
    });
    loop.exec();
    QImage image;
    if (reply->error() == QNetworkReply::NoError)
        image = decode(reply->readAll(), requestedSize);
    delete reply;
    if (image.isNull())
        image = nothing;
    if (size)
        *size = image.size();
    return image;
}
