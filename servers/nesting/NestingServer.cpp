#include "servers/nesting/NestingServer.h"

#include <QTcpSocket>

#include "nesting/online/AbstractService.h"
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
    if (m_open >= m_maxConnections) {
        socket->write(AbstractService::buildFrame(NestingService::error("limit", QStringLiteral("too many connections")),
                                                  QByteArray(), false));
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        return;
    }
    ++m_open;
    auto *connection = new NestingConnection(socket, m_service, m_limits, this);
    connect(connection, &NestingConnection::closed, this, [this] { --m_open; });
}
