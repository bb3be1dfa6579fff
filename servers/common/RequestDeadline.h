#pragma once

#include <chrono>
#include <cstddef>

namespace httplib {
class Server;
}

// Limits a cpp-httplib server checks before it does any work for a client:
// cpp-httplib's own read time-out restarts on every byte, so a client that
// trickles one byte a second would hold a worker thread for ever. Here each
// request must arrive and be answered within the deadline, or its connection
// is shut; bodies larger than the limit, and compressed bodies (which could
// unpack to any size), are refused before they are read.
class RequestDeadline
{
public:
    struct Limits
    {
        std::chrono::milliseconds deadline{std::chrono::seconds(20)};
        std::size_t bodyLimit = 0;
        // Requests served at once; the rest wait for a free worker.
        int workers = 64;
    };

    // Call before listen(); the server's logger must call requestDone().
    static void install(httplib::Server &server, const Limits &limits);
    // The request of this worker thread is answered: the next one on the
    // same connection gets a fresh deadline.
    static void requestDone();
};
