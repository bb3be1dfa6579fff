#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class UsbBulkEndpoint;

// An opened device path, written with blocking writes. Paths of the device
// search ("usb#vid_xxxx&pid_yyyy#<node>") name their node after the last "#":
// a printer-class node (usblp) or a plain file is written as a file, a raw
// USB node (/dev/bus/usb/...) through bulk OUT transfers.
class DeviceFile
{
public:
    enum OpenResult { Opened = 0, Busy = 1, Failed = 2, Denied = 3 };

    DeviceFile();
    ~DeviceFile();
    DeviceFile(const DeviceFile &) = delete;
    DeviceFile &operator=(const DeviceFile &) = delete;

    // Opens for reading and writing, without sharing: a path another holder
    // has open gives Busy, a node the user may not open gives Denied. `error`
    // gets the system code. A kernel driver bound to a raw USB node's
    // interface is detached only when the caller says the device is the one
    // its machine record names.
    OpenResult open(const QString &path, int &error, bool mayDetachKernelDriver = false);
    bool isOpen() const;
    // All of the bytes, or fewer on failure (`error` then holds the code).
    qint64 write(const QByteArray &bytes, int &error);
    // Up to `size` bytes from a file node; raw USB nodes are write-only.
    qint64 read(char *buffer, qint64 size, int &error);
    bool close();

    static QString nodeOfPath(const QString &path);

    // Bulk OUT time-out of raw USB nodes.
    static constexpr unsigned kUsbTimeoutMs = 10000;

private:
    int fd = -1;
    std::unique_ptr<UsbBulkEndpoint> usb;
};
