/*
 * Takes in raw socket descriptors, wraps them as connections and bounds their number in total and
 * per host. Each admitted connection enters m_hostOf under its host name, and that map serves both
 * the counting and the search for a connection to evict. A socket that finds no place gets one
 * framed error and is closed.
 */
#include "servers/nesting/NestingServer.h"

#include <QTcpSocket>

#include <algorithm>

#include "nesting/online/NestingWire.h"
#include "servers/nesting/NestingService.h"

NestingServer::NestingServer(NestingService *service, const NestingConnection::Limits &limits, int maxConnections,
                             QObject *parent)
    : QTcpServer(parent), m_service(service), m_limits(limits), m_maxConnections(maxConnections)
{
    // One largest frame in flight over all connections.
    m_budget.limit = qint64(limits.maxFrame);
    m_limits.budget = &m_budget;
}

QString NestingServer::hostOf(const QHostAddress &address)
{
    // An IPv4 address mapped into IPv6 counts under its plain IPv4 form; otherwise one host could
    // hold two shares.
    bool isV4 = false;
    const QHostAddress v4(address.toIPv4Address(&isV4));
    if (address.isLoopback() || (isV4 && v4.isLoopback()))
        return QStringLiteral("loopback");
    return isV4 ? v4.toString() : address.toString();
}

bool NestingServer::evictOldest(const QString &host)
{
    NestingConnection *oldest = nullptr;
    for (auto it = m_hostOf.constBegin(); it != m_hostOf.constEnd(); ++it) {
        if ((host.isEmpty() || it.value() == host) && (!oldest || it.key()->lastActivity() < oldest->lastActivity()))
            oldest = it.key();
    }
    if (!oldest)
        return false;
    // Dropped from the map at once, so the counts in incomingConnection() no longer include it,
    // whenever its closed signal comes; removing the key a second time does nothing.
    m_hostOf.remove(oldest);
    oldest->evict();
    return true;
}

// Past the limit, or past a host's quarter of it, the connection idle the
// longest makes room: idle sockets cannot lock a working client out.
void NestingServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QString host = hostOf(socket->peerAddress());
    // With 64 places a host's share is 16, and its 17th connection pushes out one of its own. The
    // floor of 1 matters for limits below 4: a share of 0 would refuse even a host's first
    // connection.
    const int share = std::max(1, m_maxConnections / 4);
    if (int(std::count(m_hostOf.cbegin(), m_hostOf.cend(), host)) >= share && !evictOldest(host))
        return refuse(socket, QStringLiteral("too many connections from this address"));
    // Checked second, because an eviction within the host has already freed a place.
    if (m_hostOf.size() >= m_maxConnections && !evictOldest(QString()))
        return refuse(socket, QStringLiteral("too many connections"));
    auto *connection = new NestingConnection(socket, m_service, m_limits, this);
    m_hostOf.insert(connection, host);
    connect(connection, &NestingConnection::closed, this, [this, connection] { m_hostOf.remove(connection); });
}

void NestingServer::refuse(QTcpSocket *socket, const QString &why)
{
    socket->write(NestingWire::frame(NestingService::error("limit", why), QByteArray(), false));
    socket->disconnectFromHost();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}
