/*
 * Runs one GET per call on a network manager of its own and reports through either done or failed,
 * unless context is gone by then. The whole body stays in memory until the finished handler hands
 * it over. Aborts by the size limit and by the time-out end in that same handler with the same
 * error code, so a shared flag tells them apart.
 */
#include "cloud/BodyDownload.h"

#include "cloud/ObjectStorage.h"

#include <QCoreApplication>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

void downloadBody(QObject *context, const QString &url, std::function<void(const QByteArray &)> done,
                  std::function<void(const QString &)> failed, std::function<void(qint64, qint64)> progress)
{
    const QUrl address(url);
    const QString scheme = address.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // Failing through a zero timer means the callback cannot run before this function has
        // returned.
        QPointer<QObject> guard(context);
        QTimer::singleShot(0, context, [guard, failed, url] {
            if (guard)
                failed(QStringLiteral("Not a web address: %1").arg(url));
        });
        return;
    }
    auto *manager = new QNetworkAccessManager;
    QNetworkRequest request(address);
    const int timeout = ObjectStorage::transferTimeout();
    request.setTransferTimeout(timeout);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager->get(request);
    QPointer<QObject> guard(context);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, guard, progress, tooLarge](qint64 received,
                                                                                                      qint64 total) {
        // The flag must be set before abort(), which emits finished at once. A body of exactly the
        // limit still passes.
        if (received > kDownloadLimit) {
            *tooLarge = true;
            reply->abort();
            return;
        }
        if (progress && guard)
            progress(received, total);
    });
    QObject::connect(reply, &QNetworkReply::finished, manager, [reply, manager, guard, done, failed, tooLarge, timeout] {
        const bool ok = reply->error() == QNetworkReply::NoError;
        const QByteArray body = ok ? reply->readAll() : QByteArray();
        QString error = reply->errorString();
        if (reply->error() == QNetworkReply::OperationCanceledError && !*tooLarge) {
            // Qt ends a transfer that made no progress for the time-out as cancelled.
            const QUrl url = reply->url();
            // port() is -1 when the address names none. Below, a time-out of 2500 ms is shown as
            // "2.5".
            const QString server = url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
            error = QCoreApplication::translate("BodyDownload", "The server %1 did not answer for %2 s.")
                        .arg(server, QString::number(timeout / 1000.0, 'g', 3));
        }
        // Cleanup comes before the guard check, so it also happens when context is gone; it is
        // deferred because reply is still emitting its signal.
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
