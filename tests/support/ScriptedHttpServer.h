/*
 * Collects the bytes of each connection until a whole request is there, stores it, asks the script
 * for a reply, sends that and closes the connection. Everything is driven by socket signals, so a
 * test must let events run while it waits for an answer.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A loopback HTTP server whose answers the test writes: the reply function
// gets each whole request (head and body) and returns status and body. It
// keeps the last request for checks. Runs in the test's event loop.
class ScriptedHttpServer
{
public:
    struct Reply
    {
        int status;
        QByteArray body;
    };
    using Script = std::function<Reply(const QByteArray &request)>;

    explicit ScriptedHttpServer(Script script)
        : m_script(std::move(script))
    {
        // No port is given, so the system picks a free one; apiBaseUrl() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this]() {
            QTcpSocket *socket = m_server.nextPendingConnection();
            auto *request = new QByteArray;
            // The buffer lives as long as its socket, whether that goes by deleteLater() after
            // disconnecting or as a child of the server.
            QObject::connect(socket, &QObject::destroyed, [request]() { delete request; });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request]() {
                *request += socket->readAll();
                const int end = request->indexOf("\r\n\r\n");
                // A request may arrive in pieces. With the blank line at offset 50 and a content
                // length of 10, nothing is answered before 50 + 4 + 10 = 64 bytes are in.
                if (end < 0 || request->size() - end - 4 < contentLength(*request))
                    return;
                m_request = *request;
                const Reply reply = m_script(*request);
                socket->write("HTTP/1.1 " + QByteArray::number(reply.status)
                              + " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                              + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body);
                // Closes only after the pending reply bytes are written.
                socket->disconnectFromHost();
            });
        });
    }

    // Every request gets the same answer.
    ScriptedHttpServer(int status, const QByteArray &body)
        : ScriptedHttpServer([status, body](const QByteArray &) { return Reply{status, body}; })
    {
    }

    QString apiBaseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/").arg(m_server.serverPort()); }
    QByteArray lastRequest() const { return m_request; }
    QByteArray lastBody() const { return m_request.mid(m_request.indexOf("\r\n\r\n") + 4); }
    int lastContentLength() const { return contentLength(m_request); }

    static int contentLength(const QByteArray &request)
    {
        const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
        // Header names match in any letter case. The 15 characters of "content-length:" are cut
        // off, and trimmed() drops the carriage return that splitting at line feeds leaves.
        // Without the header the length counts as 0, so the request is complete at its blank line.
        for (const QByteArray &line : lines)
            if (line.toLower().startsWith("content-length:"))
                return line.mid(15).trimmed().toInt();
        return 0;
    }

private:
    Script m_script;
    QTcpServer m_server;
    QByteArray m_request;
};
