#pragma once

#include <QTcpServer>

#include "servers/nesting/NestingConnection.h"

class NestingService;

// Listens on loopback; refuses connections past the limit.
class NestingServer : public QTcpServer
{
    Q_OBJECT
public:
    NestingServer(NestingService *service, const NestingConnection::Limits &limits, int maxConnections,
                  QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    NestingService *m_service;
    NestingConnection::Limits m_limits;
    int m_maxConnections;
    int m_open = 0;
};
