#pragma once

#include <chrono>
#include <cstddef>

namespace httplib {
class Server;
}

// What a cpp-httplib server checks before it does any work for a client.
// The library reads a request line, headers and chunked bodies with no
// length limit, and its read time-out restarts on every byte; so each
// accepted connection first waits in a gate that only peeks at it: the
// request line and headers must arrive whole, within the head limit and the
// head deadline, before a worker thread touches the socket. Refusals (a head
// too large, a body over the limit, a compressed body, no room in the body
// budget) are answered by the gate and the connection is closed. Requests
// whose body is small and already here go to the workers; larger ones and
// chunked ones to a few body workers, which read no more than the declared
// length (or the body limit, for chunked bodies) and must finish within the
// deadline. Every connection serves one request.
class RequestDeadline
{
public:
    struct Limits
    {
        std::chrono::milliseconds deadline{std::chrono::seconds(20)};
        // The request line and headers must arrive within this and these bytes.
        std::chrono::milliseconds headDeadline{std::chrono::seconds(5)};
        std::size_t headLimit = 8 * 1024;
        std::size_t bodyLimit = 0;
        // Bodies being read at once, over all connections, at most this many bytes (0: the body limit).
        std::size_t bodyBudget = 0;
        // Requests served at once; the rest wait for a free worker.
        int workers = 32;
        // Requests whose body is still on its way, read at once.
        int bodyWorkers = 8;
    };

    // Call before listen(); the server's logger must call requestDone().
    static void install(httplib::Server &server, const Limits &limits);
    // The request of this worker thread is answered.
    static void requestDone();
};
