/*
 * Closes, writes and reads a file descriptor, using poll() to bound each wait. Calls interrupted
 * by a signal are repeated with the full time-out, so the total wait can exceed timeoutMs.
 */
#include "VendorHandle.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

VendorHandle::~VendorHandle()
{
    if (isValid())
        ::close(int(fd));
}

qint64 VendorHandle::writeAll(const QByteArray &bytes, int timeoutMs) const
{
    if (!isValid())
        return 0;
    qint64 done = 0;
    while (done < bytes.size()) {
        pollfd p{int(fd), POLLOUT, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            break;
        const ssize_t n = ::write(int(fd), bytes.constData() + done, size_t(bytes.size() - done));
        // EAGAIN means the descriptor was not ready after all, so the loop polls again instead of
        // giving up.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

qint64 VendorHandle::readSome(char *buffer, qint64 size, int timeoutMs) const
{
    if (!isValid())
        return -1;
    for (;;) {
        pollfd p{int(fd), POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return kTimedOut;
        if (ready < 0)
            return -1;
        // The poll flags are not examined: after a hang-up, read() still delivers buffered data
        // and then returns 0.
        const ssize_t n = ::read(int(fd), buffer, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}
