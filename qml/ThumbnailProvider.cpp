/*
 * Loads table pictures asynchronously for the QML image loader. The provider turns the hex id back
 * into an address and returns a response, which downloads the bytes, passes them to decode() and
 * signals finished(); the loader then asks it for the texture. Refused addresses and failed or
 * undecodable downloads end the same way, with a transparent 1x1 image.
 */
#include "qml/ThumbnailProvider.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

namespace {

// One picture: downloaded on the image loader's thread, where it is created.
class ThumbnailResponse : public QQuickImageResponse
{
public:
    ThumbnailResponse(const QUrl &url, const QSize &requestedSize)
        : m_requestedSize(requestedSize)
        , m_image(1, 1, QImage::Format_ARGB32)
    {
        // A picture that cannot be had shows as nothing, without a warning per row.
        m_image.fill(Qt::transparent);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            // Queued, because the loader can connect to finished() only once it has received this
            // object; a direct emit from the constructor would be lost.
            QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
            return;
        }
        m_manager = new QNetworkAccessManager(this);
        QNetworkRequest request(url);
        request.setTransferTimeout(20000);
        m_reply = m_manager->get(request);
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
            if (received > ThumbnailProvider::MaxBytes)
                m_reply->abort();
        });
        connect(m_reply, &QNetworkReply::finished, this, [this]() {
            if (m_reply->error() == QNetworkReply::NoError) {
                const QImage image = ThumbnailProvider::decode(m_reply->readAll(), m_requestedSize);
                if (!image.isNull())
                    m_image = image;
            }
            m_reply->deleteLater();
            emit finished();
        });
    }

    QQuickTextureFactory *textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(m_image); }

    void cancel() override
    {
        // abort() makes the reply emit finished(), so a cancelled response still reports its end.
        // After the reply is deleted the QPointer is null and there is nothing to stop.
        if (m_reply)
            m_reply->abort();
    }

private:
    QSize m_requestedSize;
    QImage m_image;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
};

} // namespace

QImage ThumbnailProvider::decode(const QByteArray &data, const QSize &requestedSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Checked before any pixels are decoded: 20000 x 10000 makes 200 million and is refused. The
    // qint64 cast keeps large products from overflowing.
    const QSize declared = reader.size();
    if (!declared.isValid() || qint64(declared.width()) * declared.height() > MaxPixels)
        return QImage();
    // Fits the picture inside the request: 400x200 asked for at 100x100 decodes to 100x50. A
    // request with a zero side keeps the declared size.
    if (requestedSize.isValid() && !requestedSize.isEmpty())
        reader.setScaledSize(declared.scaled(requestedSize, Qt::KeepAspectRatio));
    return reader.read();
}

QQuickImageResponse *ThumbnailProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    return new ThumbnailResponse(QUrl(QString::fromUtf8(QByteArray::fromHex(id.toLatin1()))), requestedSize);
}
