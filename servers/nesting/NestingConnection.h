#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include "servers/nesting/ServerFrameReader.h"

#include <vector>

class NestingService;

// One client connection: greeting, frames, request pieces, the optional key
// agreement, one reply frame per request frame. Closed when a frame takes
// longer than the time-out to arrive, on an
// oversized frame or request, on a frame that does not decipher.
class NestingConnection : public QObject
{
    Q_OBJECT
public:
    // Frame bytes held at once over all connections: a frame's announced
    // length is taken from it before its body is read.
    struct FrameBudget
    {
        qint64 limit = 0;
        qint64 used = 0;
    };

    struct Limits
    {
        quint32 maxFrame;
        int idleMs;
        FrameBudget *budget = nullptr;
    };

    NestingConnection(QTcpSocket *socket, NestingService *service, const Limits &limits, QObject *parent = nullptr);

    ~NestingConnection() override;
    // When the last whole frame came (or the connection opened), in ms since the epoch.
    qint64 lastActivity() const { return m_lastActivity; }
    // Closed to make room for a newer connection.
    void evict();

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
    // Continuation pieces one after another in the order they came (the
    // request's end first), and the size of each.
    QByteArray m_pending;
    std::vector<int> m_pieceSizes;
    QByteArray m_sessionKey;
    QTimer m_idle;
    qint64 m_lastActivity;
    // Bytes of the frame being read, taken from the budget.
    qint64 m_reserved = 0;
};
