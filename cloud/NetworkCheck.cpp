/*
 * Answers in one of two ways, chosen by the back end's host: a trial TCP connection for loopback,
 * a look at the local interfaces for others.
 */
#include "cloud/NetworkCheck.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpSocket>

namespace NetworkCheck {

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Parses literal addresses only, without a name lookup; any other host name gives a null
    // address and counts as not loopback.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool isOnline(const QUrl &backend, int timeoutMs)
{
    if (isLoopbackHost(backend.host())) {
        QTcpSocket socket;
        // The scheme picks the port when the URL names none: 443 for https, otherwise 80. The wait
        // below blocks the caller for up to timeoutMs.
        socket.connectToHost(backend.host(), quint16(backend.port(backend.scheme() == QLatin1String("https") ? 443 : 80)));
        return socket.waitForConnected(timeoutMs);
    }
    // An interface that is up, running, not loopback and has an address stands for "online".
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    // The first match is enough; timeoutMs plays no part here.
    for (const QNetworkInterface &interface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        if ((flags & QNetworkInterface::IsUp) && (flags & QNetworkInterface::IsRunning)
            && !(flags & QNetworkInterface::IsLoopBack) && !interface.addressEntries().isEmpty())
            return true;
    }
    return false;
}

} // namespace NetworkCheck
