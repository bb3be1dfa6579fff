#pragma once

#include <QByteArray>

#include <cstdint>

// A handle a vendor library hands out (a file descriptor here), released
// when it goes out of scope. -1 is no handle.
class VendorHandle
{
public:
    explicit VendorHandle(std::intptr_t value)
        : fd(value)
    {
    }
    ~VendorHandle();
    VendorHandle(const VendorHandle &) = delete;
    VendorHandle &operator=(const VendorHandle &) = delete;

    bool isValid() const { return fd >= 0 && fd <= 0x7fffffff; }
    std::intptr_t get() const { return fd; }

    // Writes all bytes, waiting at most timeoutMs for the other side to take
    // each part; the count that went out.
    qint64 writeAll(const QByteArray &bytes, int timeoutMs) const;
    // Waits at most timeoutMs for a reply and reads it into at most `size`
    // bytes; the count read, 0 at the end, -1 on failure, kTimedOut when
    // nothing came.
    static constexpr qint64 kTimedOut = -2;
    qint64 readSome(char *buffer, qint64 size, int timeoutMs) const;

private:
    std::intptr_t fd;
};
