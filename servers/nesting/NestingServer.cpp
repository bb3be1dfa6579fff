#include "servers/nesting/NestingServer.h"

#include <QTcpSocket>

#include <algorithm>

#include "nesting/online/NestingWire.h"
#include "servers/nesting/NestingService.h"

NestingServer::NestingServer(NestingService *service, const NestingConnection::Limits &limits, int maxConnections,
                             QObject *parent)
    : QTcpServer(parent), m_service(service), m_limits(limits), m_maxConnections(maxConnections)
{
}

void NestingServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (m_open >= m_maxConnections)
        return refuse(socket, QStringLiteral("too many connections"));
    // A quarter of the connections for any one address.
    const QHostAddress peer = socket->peerAddress();
    if (m_openBy.value(peer) >= std::max(1, m_maxConnections / 4))
        return refuse(socket, QStringLiteral("too many connections from this address"));
    ++m_open;
    ++m_openBy[peer];
    auto *connection = new NestingConnection(socket, m_service, m_limits, this);
    connect(connection, &NestingConnection::closed, this, [this, peer] {
        --m_open;
        if (--m_openBy[peer] <= 0)
            m_openBy.remove(peer);
    });
}

void NestingServer::refuse(QTcpSocket *socket, const QString &why)
{
    socket->write(NestingWire::frame(NestingService::error("limit", why), QByteArray(), false));
    socket->disconnectFromHost();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}
