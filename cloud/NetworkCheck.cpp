#include "cloud/NetworkCheck.h"

#include <QHostAddress>
#include <QNetworkConfigurationManager>
#include <QTcpSocket>

namespace NetworkCheck {

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool isOnline(const QUrl &backend, int timeoutMs)
{
    if (isLoopbackHost(backend.host())) {
        QTcpSocket socket;
        socket.connectToHost(backend.host(), quint16(backend.port(backend.scheme() == QLatin1String("https") ? 443 : 80)));
        return socket.waitForConnected(timeoutMs);
    }
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QNetworkConfigurationManager().isOnline();
    QT_WARNING_POP
}

} // namespace NetworkCheck
