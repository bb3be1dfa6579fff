/*
 * Carries out blocking, length-prefixed exchanges over one TCP socket. connect() resolves the
 * host, connects and reads a greeting; request() writes ready-made frames and reads one reply.
 * Connects, reads and writes are started asynchronously and then passed to await(), which returns
 * only after the completion handler has run. The socket and I/O context are shared by all of them,
 * so operations must follow one another.
 */
#include "nesting/online/TcpRequestImpl.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <QDebug>

#include <exception>

namespace Vennor {

namespace {
const QByteArray kError(nestingprotocol::kErrorMarker);
} // namespace

// The header declares m_io before m_socket, so the socket is built on a live context and destroyed
// before it.
TcpRequestImpl::TcpRequestImpl(const Deadlines &deadlines, QObject *parent)
    : AbstractRequestImpl(parent), m_deadlines(deadlines), m_socket(m_io)
{
}

TcpRequestImpl::~TcpRequestImpl()
{
    disconnect();
}

bool TcpRequestImpl::isConnected() const
{
    return m_socket.is_open();
}

QByteArray TcpRequestImpl::errorText(const boost::system::error_code &ec)
{
    return QByteArray::fromStdString(ec.message());
}

// The handlers write to local variables of the calling method through references, so this must not
// return before done is set, even after a missed deadline.
void TcpRequestImpl::await(const bool &done, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    // A context that ran out of work stays stopped, and run_one_for() would then return at once
    // without waiting.
    m_io.restart();
    while (!done) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            break;
        m_io.run_one_for(end - now);
        if (m_io.stopped())
            m_io.restart();
    }
    if (!done) {
        boost::system::error_code ignored;
        // Closing the socket cancels the pending operation, whose handler then runs with an error
        // in the loop below and sets done.
        m_socket.close(ignored);
        m_io.restart();
        while (!done)
            m_io.run_one();
    }
}

QByteArray TcpRequestImpl::connect(const QByteArray &host, const QByteArray &port)
{
    // Starts as the bare marker so that the catch blocks also return something callers recognise
    // as an error.
    QByteArray result = kError;
    try {
        boost::asio::ip::tcp::resolver resolver(m_io);
        // Looks up IPv4 addresses only. A failed lookup throws before the old socket is closed, so
        // an existing connection survives it.
        const auto endpoints = resolver.resolve(boost::asio::ip::tcp::v4(), host.toStdString(), port.toStdString());
        if (m_socket.is_open()) {
            boost::system::error_code ignored;
            m_socket.close(ignored);
        }
        bool done = false;
        boost::system::error_code ec;
        boost::asio::async_connect(m_socket, endpoints,
                                   [&](const boost::system::error_code &e, const boost::asio::ip::tcp::endpoint &) {
                                       ec = e;
                                       done = true;
                                   });
        await(done, m_deadlines.connect);
        // The is_open() test also covers a deadline, since await() closes the socket when it
        // passes.
        if (ec || !m_socket.is_open()) {
            boost::system::error_code ignored;
            m_socket.close(ignored);
            result += errorText(boost::asio::error::operation_aborted);
            return result;
        }
        // The server speaks first. Its greeting must be consumed here, or the next request() would
        // take it for its own reply.
        const QByteArray greeting = readReply();
        if (greeting.contains(nestingprotocol::kErrorMarker))
            return greeting;
        m_host = host;
        m_port = port;
        // Success is an empty result; any text returned from here is an error.
        return QByteArray();
    } catch (const std::exception &e) {
        result += e.what();
        qDebug() << __DATE__ << __TIME__ << "Error:" << e.what() << __FILE__ << __LINE__;
    } catch (...) {
        qDebug() << __DATE__ << __TIME__ << "Error:" << __FILE__ << __LINE__;
    }
    return result;
}

QByteArray TcpRequestImpl::disconnect()
{
    if (m_socket.is_open()) {
        boost::system::error_code ignored;
        // Errors are ignored because the peer may already be gone; a second call finds the socket
        // closed and does nothing.
        m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
    }
    return QByteArray();
}

QByteArray TcpRequestImpl::request(const QList<QByteArray> &frames, int)
{
    QByteArray result = kError;
    try {
        if (!m_socket.is_open())
            return result + "not connected";
        // Frames go out unchanged and in list order, so they must already carry their length
        // headers. Each write gets a fresh io deadline.
        for (const QByteArray &frame : frames) {
            bool done = false;
            boost::system::error_code ec;
            // The buffer refers to the frame's own bytes without copying; waiting before the next
            // iteration keeps them valid throughout the write.
            boost::asio::async_write(m_socket, boost::asio::buffer(frame.constData(), frame.size()),
                                     [&](const boost::system::error_code &e, std::size_t) {
                                         ec = e;
                                         done = true;
                                     });
            await(done, m_deadlines.io);
            if (ec)
                return result + errorText(ec);
        }
        return readReply();
    } catch (const std::exception &e) {
        result += e.what();
        qDebug() << __DATE__ << __TIME__ << "Error:" << e.what() << __FILE__ << __LINE__;
    } catch (...) {
        qDebug() << __DATE__ << __TIME__ << "Error:" << __FILE__ << __LINE__;
    }
    return result;
}

// Either fills all size bytes or returns an error, such as end of file when the peer closes early.
boost::system::error_code TcpRequestImpl::readExactly(char *data, std::size_t size)
{
    bool done = false;
    boost::system::error_code ec;
    boost::asio::async_read(m_socket, boost::asio::buffer(data, size),
                            [&](const boost::system::error_code &e, std::size_t) {
                                ec = e;
                                done = true;
                            });
    await(done, m_deadlines.io);
    return ec;
}

bool TcpRequestImpl::readLengthHeader(quint32 &length, QByteArray &error)
{
    unsigned char header[4];
    const boost::system::error_code ec = readExactly(reinterpret_cast<char *>(header), 4);
    if (ec) {
        error = kError + errorText(ec);
        return false;
    }
    // Big-endian: 00 00 01 2C gives 300. The casts keep the shifts unsigned, as a plain byte would
    // be promoted to int.
    length = (quint32(header[0]) << 24) | (quint32(header[1]) << 16) | (quint32(header[2]) << 8) | header[3];
    return true;
}

QByteArray TcpRequestImpl::readReply()
{
    try {
        quint32 length = 0;
        QByteArray error;
        if (!readLengthHeader(length, error))
            return error;
        // The announced length is not trusted: it is capped, and the body grows
        // only as bytes arrive.
        if (length > m_deadlines.maxFrame) {
            // The unread body would otherwise be taken for the header of the next reply.
            disconnect();
            return kError + "frame: a reply of " + QByteArray::number(length) + " bytes exceeds the limit of "
                + QByteArray::number(m_deadlines.maxFrame);
        }
        QByteArray body;
        const quint32 chunk = 64 * 1024;
        while (static_cast<quint32>(body.size()) < length) {
            // The last step is cut to what remains, so the read stops at the frame's end: 150000
            // bytes arrive as 65536, 65536 and 18928. A zero length skips the loop and yields an
            // empty body.
            const quint32 step = std::min(chunk, length - static_cast<quint32>(body.size()));
            const int old = body.size();
            body.resize(old + static_cast<int>(step));
            const boost::system::error_code ec = readExactly(body.data() + old, step);
            if (ec)
                return kError + errorText(ec);
        }
        // One request, one reply frame: anything more is not the protocol.
        boost::system::error_code ec;
        // available() reports what has already arrived and does not wait for more.
        if (m_socket.is_open() && m_socket.available(ec) > 0) {
            disconnect();
            return kError + "frame: bytes after the reply";
        }
        return body;
    } catch (const std::exception &e) {
        qDebug() << __DATE__ << __TIME__ << "Error:" << e.what() << __FILE__ << __LINE__;
        return kError + e.what();
    } catch (...) {
        qDebug() << __DATE__ << __TIME__ << "Error:" << __FILE__ << __LINE__;
    }
    return QByteArray();
}

} // namespace Vennor
