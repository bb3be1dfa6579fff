/*
 * Makes a blocking lookup out of Qt's asynchronous network calls by running a local event loop
 * until the reply finishes. The manager, reply and loop belong to the single call, so calls share
 * no network state.
 */
#include "qml/Tools.h"

#include "svg/context/CSVGContext.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>

const char *const Tools::LookupUrlKey = "network/ip_lookup_url";
const char *const Tools::DefaultLookupUrl = "https://ip.brivanto.com";

Tools::Tools(QObject *parent, int timeoutMs)
    : QObject(parent)
    , m_timeoutMs(timeoutMs)
{
}

QString Tools::getHostIP()
{
    QString base = CSVGContext::openSettings()->value(QLatin1String(LookupUrlKey), QLatin1String(DefaultLookupUrl)).toString();
    // A configured address may end in slashes, which would give "//ip" once the path is appended.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(base + QStringLiteral("/ip")));
    // A silent service must not hold the program for ever.
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished sends no further signal, and the loop would then never
    // quit.
    if (!reply->isFinished())
        loop.exec();
    const QString answer = reply->error() == QNetworkReply::NoError ? QString::fromUtf8(reply->readAll()).trimmed()
                                                                     : QStringLiteral("Error: ") + reply->errorString();
    delete reply;
    return answer;
}
