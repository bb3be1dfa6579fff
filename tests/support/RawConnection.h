#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

// A plain TCP connection to a loopback port, for clients no HTTP library
// would make: bodies that never come, bytes one at a time.
class RawConnection
{
public:
    // From the loopback address the source names (another 127.x.y.z stands for another host).
    explicit RawConnection(int port, const char *source = nullptr)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (source) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, source, &local.sin_addr);
            ::bind(m_socket, reinterpret_cast<sockaddr *>(&local), sizeof local);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_socket);
            m_socket = -1;
        }
    }
    ~RawConnection()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool connected() const { return m_socket >= 0; }

    bool send(const std::string &bytes)
    {
        return m_socket >= 0 && ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    // What arrives until the peer closes or nothing comes for waitMs.
    std::string receive(int waitMs)
    {
        std::string answer;
        char buffer[4096];
        pollfd wanted{m_socket, POLLIN, 0};
        while (m_socket >= 0 && ::poll(&wanted, 1, waitMs) > 0) {
            const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (got <= 0) {
                m_closedByPeer = true;
                break;
            }
            answer.append(buffer, size_t(got));
        }
        return answer;
    }

    // The first bytes that arrive within waitMs (the peer may keep the connection open).
    std::string firstBytes(int waitMs)
    {
        char buffer[4096];
        pollfd wanted{m_socket, POLLIN, 0};
        if (m_socket < 0 || ::poll(&wanted, 1, waitMs) <= 0)
            return {};
        const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            m_closedByPeer = true;
            return {};
        }
        return std::string(buffer, size_t(got));
    }

    // True once the peer has closed its side (seen by receive() or firstBytes()).
    bool closedByPeer() const { return m_closedByPeer; }

private:
    int m_socket = -1;
    bool m_closedByPeer = false;
};
