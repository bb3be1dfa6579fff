#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include "servers/nesting/ServerFrameReader.h"

class NestingService;

// One client connection: greeting, frames, request pieces, the optional key
// agreement, one reply frame per request frame. Closed on idle, on an
// oversized frame or request, on a frame that does not decipher.
class NestingConnection : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        quint32 maxFrame;
        int idleMs;
    };

    NestingConnection(QTcpSocket *socket, NestingService *service, const Limits &limits, QObject *parent = nullptr);

signals:
    void closed();

private:
    void onReadyRead();
    void handleFrame(const QByteArray &body);
    QByteArray setupReply(const QByteArray &request);
    void send(const QByteArray &reply, bool encipher = true);
    void closeWith(const QByteArray &reply);

    QTcpSocket *m_socket;
    NestingService *m_service;
    Limits m_limits;
    ServerFrameReader m_reader;
    QByteArray m_pending;
    QByteArray m_sessionKey;
    QTimer m_idle;
};
