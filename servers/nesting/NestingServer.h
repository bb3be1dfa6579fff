#pragma once

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>

#include "servers/nesting/NestingConnection.h"

class NestingService;

// Listens on loopback; refuses connections past the limit, and past an
// address's share of it, so one host's idle sockets cannot lock out the rest.
class NestingServer : public QTcpServer
{
    Q_OBJECT
public:
    NestingServer(NestingService *service, const NestingConnection::Limits &limits, int maxConnections,
                  QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void refuse(QTcpSocket *socket, const QString &why);
    // Every loopback address is the same host.
    static QString hostOf(const QHostAddress &address);
    // Closes the connection (of the host, or any when empty) idle the longest; false when there is none.
    bool evictOldest(const QString &host);

    NestingService *m_service;
    NestingConnection::Limits m_limits;
    int m_maxConnections;
    NestingConnection::FrameBudget m_budget;
    QHash<NestingConnection *, QString> m_hostOf;
};
