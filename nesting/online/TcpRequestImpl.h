#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>

#include "nesting/online/AbstractRequestImpl.h"
#include "nesting/online/NestingProtocol.h"

namespace Vennor {

struct TcpDeadlines
{
    std::chrono::milliseconds connect{6000};
    std::chrono::milliseconds io{30000};
    // Largest reply body accepted; a longer announcement closes the connection.
    quint32 maxFrame = nestingprotocol::kDefaultMaxFrame;
};

// Blocking TCP transport on Boost.Asio: each operation is started
// asynchronously and awaited on the calling thread under its deadline; a
// missed deadline closes the socket.
class TcpRequestImpl : public AbstractRequestImpl
{
    Q_OBJECT
public:
    using Deadlines = TcpDeadlines;

    explicit TcpRequestImpl(const Deadlines &deadlines = Deadlines(), QObject *parent = nullptr);
    ~TcpRequestImpl() override;

    bool isConnected() const override;
    QByteArray connect(const QByteArray &host, const QByteArray &port) override;
    QByteArray disconnect() override;
    // The time-out argument is not used: every read and write has the io deadline.
    QByteArray request(const QList<QByteArray> &frames, int timeoutMs) override;

public slots:
    QByteArray readReply();

private:
    // The body length, or an error text in error.
    bool readLengthHeader(quint32 &length, QByteArray &error);
    // Runs the I/O context until done is set or the deadline passes; then
    // closes the socket and lets the aborted operation finish.
    void await(const bool &done, std::chrono::milliseconds deadline);
    boost::system::error_code readExactly(char *data, std::size_t size);
    static QByteArray errorText(const boost::system::error_code &ec);

    Deadlines m_deadlines;
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
};

} // namespace Vennor
