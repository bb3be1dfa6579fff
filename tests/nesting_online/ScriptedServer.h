/*
 * Plays the server side of a framed protocol from a fixed script, on a thread of its own. The
 * constructor opens the listener and reads back its port before the thread starts; the thread then
 * takes one connection at a time and answers its frames until the peer closes. Tests read the
 * request count and the recorded bodies from their own thread, so the first is atomic and the
 * second is guarded by a mutex.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>

// A loopback peer that misbehaves on purpose: it sends the greeting bytes
// given (nothing when null), then answers each request frame with the next
// scripted bytes, raw; past the script it answers with the last entry again,
// or stays silent when the script is empty. Without accept it never even
// takes the connection.
class ScriptedServer
{
public:
    ScriptedServer(QByteArray greeting, QList<QByteArray> replies, bool accept = true)
        : m_greeting(std::move(greeting)), m_replies(std::move(replies))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Port 0 from the zeroed struct lets the kernel pick a free port; getsockname below reads
        // it back for port().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (accept)
            m_thread = std::thread([this] { serve(); });
    }
    ~ScriptedServer()
    {
        // The flag is set before shutdown wakes the blocked accept. A thread waiting in recv
        // leaves only when the peer closes, so the client has to be gone or disconnected before
        // this runs, or the join waits.
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_thread.joinable())
            m_thread.join();
    }

    QByteArray port() const { return QByteArray::number(m_port); }
    static QByteArray frame(const QByteArray &body)
    {
        // The length goes first as four bytes, highest first: a body of 258 bytes gets 00 00 01
        // 02.
        QByteArray f(4, '\0');
        const quint32 n = quint32(body.size());
        f[0] = char(n >> 24), f[1] = char(n >> 16), f[2] = char(n >> 8), f[3] = char(n);
        return f + body;
    }
    int requestsSeen() const { return m_requests; }
    QList<QByteArray> received() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_received;
    }

private:
    bool readExactly(int fd, char *data, size_t size)
    {
        // recv may deliver only part of what was asked, so it is repeated; a closed peer (0) or an
        // error (-1) ends the read with false.
        while (size > 0) {
            const ssize_t n = ::recv(fd, data, size, 0);
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    void serve()
    {
        while (!m_stop) {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            if (!m_greeting.isNull())
                ::send(fd, m_greeting.constData(), size_t(m_greeting.size()), MSG_NOSIGNAL);
            // Counted per connection, so a client that reconnects gets the script from its start.
            int index = 0;
            for (;;) {
                unsigned char header[4];
                if (!readExactly(fd, reinterpret_cast<char *>(header), 4))
                    break;
                const quint32 n = (quint32(header[0]) << 24) | (quint32(header[1]) << 16) | (quint32(header[2]) << 8)
                    | header[3];
                QByteArray body(int(n), '\0');
                if (!readExactly(fd, body.data(), n))
                    break;
                ++m_requests;
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    // Stored before the reply goes out, so a test that holds the reply also finds
                    // its request in received().
                    m_received << body;
                }
                if (m_replies.isEmpty())
                    continue;
                // With two replies the picks are 0, 1, 1 and so on.
                const QByteArray &reply = m_replies.at(std::min(index++, int(m_replies.size()) - 1));
                ::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            }
            ::close(fd);
        }
    }

    QByteArray m_greeting;
    QList<QByteArray> m_replies;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    mutable std::mutex m_lock;
    QList<QByteArray> m_received;
    std::thread m_thread;
};
