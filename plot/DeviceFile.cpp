/*
 * Puts one interface over two kinds of device node. open() takes the node from the path and
 * chooses: a raw USB node is held as an endpoint in usb, anything else as a file descriptor in fd.
 * At most one of them is set, and the other methods look at both to pick their way.
 */
#include "DeviceFile.h"

#include "UsbBulkEndpoint.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DeviceFile::DeviceFile() = default;

DeviceFile::~DeviceFile()
{
    close();
}

QString DeviceFile::nodeOfPath(const QString &path)
{
    // "usb#vid_1234&pid_5678#/dev/usb/lp0" gives "/dev/usb/lp0"; a path without "#" is the node
    // itself.
    const int hash = path.lastIndexOf(QLatin1Char('#'));
    return hash < 0 ? path : path.mid(hash + 1);
}

DeviceFile::OpenResult DeviceFile::open(const QString &path, int &error, bool mayDetachKernelDriver)
{
    error = 0;
    // An open object keeps its device whatever the path says, so close() must come before a change
    // of device.
    if (isOpen())
        return Opened;
    const QString node = nodeOfPath(path);
    if (node.startsWith(QLatin1String("/dev/bus/usb/"))) {
        auto endpoint = std::make_unique<UsbBulkEndpoint>();
        switch (endpoint->open(node, error, mayDetachKernelDriver)) {
        case UsbBulkEndpoint::Opened: usb = std::move(endpoint); return Opened;
        case UsbBulkEndpoint::Busy: return Busy;
        case UsbBulkEndpoint::Denied: return Denied;
        case UsbBulkEndpoint::Failed: break;
        }
        return Failed;
    }

    const QByteArray local = node.toLocal8Bit();
    const int handle = ::open(local.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) {
        error = errno;
        if (error == EACCES || error == EPERM)
            return Denied;
        return (error == EBUSY) ? Busy : Failed;
    }
    // No sharing: another program holding the device keeps it.
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        // Saved before ::close(), which may overwrite errno.
        error = errno;
        ::close(handle);
        return error == EWOULDBLOCK ? Busy : Failed;
    }
    fd = handle;
    return Opened;
}

bool DeviceFile::isOpen() const
{
    return fd >= 0 || usb;
}

qint64 DeviceFile::write(const QByteArray &bytes, int &error)
{
    error = 0;
    if (usb)
        return usb->write(bytes, kUsbTimeoutMs, error);
    if (fd < 0) {
        error = EBADF;
        return 0;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A result of 0 is reported as EIO, because trying again could loop without end.
            error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    return done;
}

qint64 DeviceFile::read(char *buffer, qint64 size, int &error)
{
    error = 0;
    if (fd < 0) {
        // ENOTSUP means a raw USB node is open, EBADF that nothing is.
        error = usb ? ENOTSUP : EBADF;
        return -1;
    }
    ssize_t n;
    do
        n = ::read(fd, buffer, size_t(size));
    while (n < 0 && errno == EINTR);
    if (n < 0)
        error = errno;
    return n;
}

bool DeviceFile::close()
{
    if (usb) {
        usb.reset();
        return true;
    }
    if (fd < 0)
        return false;
    const bool ok = ::close(fd) == 0;
    // The descriptor is forgotten even when ::close() reports an error, since Linux has released
    // it by then.
    fd = -1;
    return ok;
}
