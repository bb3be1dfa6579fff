// The client transport's frame reader over a real loopback connection: a
// peer sends the input as its greeting and closes; connect() reads it and
// answers with an empty result or an error text, never more than the cap.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "nesting/online/TcpRequestImpl.h"

namespace {
// Made once, before the peer's thread starts: two threads making it at the same
// time would leave the peer waiting on a socket nobody connects to.
int listener()
{
    static const int fd = [] {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(s, 4);
        return s;
    }();
    return fd;
}

QByteArray port()
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(listener(), reinterpret_cast<sockaddr *>(&a), &n);
    return QByteArray::number(ntohs(a.sin_port));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const QByteArray listening = port();
    std::thread peer([&bytes] {
        // A client that gave up before connecting must not leave the peer
        // waiting for ever: accept and read each within a deadline.
        pollfd ready{listener(), POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0)
            return;
        const int fd = ::accept(listener(), nullptr, nullptr);
        if (fd < 0)
            return;
        timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char sink[256];
        while (::recv(fd, sink, sizeof sink, 0) > 0) {
        }
        ::close(fd);
    });
    Vennor::TcpDeadlines deadlines;
    deadlines.io = std::chrono::milliseconds(200);
    deadlines.maxFrame = 1u << 16;
    {
        Vennor::TcpRequestImpl transport(deadlines);
        const QByteArray result = transport.connect("127.0.0.1", listening);
        if (!result.isEmpty() && !result.startsWith("_err://vnr/") && result.size() > (1 << 16))
            abort();
        transport.disconnect();
    }
    peer.join();
    return 0;
}
