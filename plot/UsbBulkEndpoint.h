#pragma once

#include <QByteArray>
#include <QString>

struct libusb_context;
struct libusb_device_handle;

// The first bulk OUT endpoint of a USB device named by its usbfs node
// (/dev/bus/usb/BBB/DDD), claimed for this program alone.
class UsbBulkEndpoint
{
public:
    enum OpenResult { Opened, Busy, Failed, Denied };

    UsbBulkEndpoint() = default;
    ~UsbBulkEndpoint();
    UsbBulkEndpoint(const UsbBulkEndpoint &) = delete;
    UsbBulkEndpoint &operator=(const UsbBulkEndpoint &) = delete;

    // A kernel driver on the interface is detached only when allowed.
    OpenResult open(const QString &node, int &error, bool mayDetachKernelDriver);
    // Bulk OUT with a time-out per transfer; the count that went out.
    qint64 write(const QByteArray &bytes, unsigned timeoutMs, int &error);

private:
    void release();

    libusb_context *context = nullptr;
    libusb_device_handle *handle = nullptr;
    int interfaceNumber = -1;
    unsigned char endpoint = 0;
};
