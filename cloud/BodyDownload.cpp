#include "cloud/BodyDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

void downloadBody(QObject *context, const QString &url, std::function<void(const QByteArray &)> done,
                  std::function<void(const QString &)> failed)
{
    const QUrl address(url);
    const QString scheme = address.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        QPointer<QObject> guard(context);
        QTimer::singleShot(0, context, [guard, failed, url] {
            if (guard)
                failed(QStringLiteral("Not a web address: %1").arg(url));
        });
        return;
    }
    auto *manager = new QNetworkAccessManager;
    QNetworkRequest request(address);
    request.setTransferTimeout(kDownloadTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager->get(request);
    QPointer<QObject> guard(context);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kDownloadLimit)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, manager, [reply, manager, guard, done, failed] {
        const bool ok = reply->error() == QNetworkReply::NoError;
        const QByteArray body = ok ? reply->readAll() : QByteArray();
        const QString error = reply->errorString();
        reply->deleteLater();
        manager->deleteLater();
        if (!guard)
            return;
        if (ok)
            done(body);
        else
            failed(error);
    });
}
