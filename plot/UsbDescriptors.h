#pragma once

#include <QByteArray>
#include <QList>

// One interface (alternate setting) of a USB device as its own descriptors
// describe it.
struct UsbInterfaceInfo
{
    int number = 0;
    int interfaceClass = 0;
    int subClass = 0;
    int protocol = 0;
    int bulkOutEndpoint = 0; // address of its first bulk OUT endpoint, 0 for none
};

// The interfaces in a device's raw descriptors: the kernel's sysfs
// "descriptors" file, the device descriptor followed by its configurations.
class UsbDescriptors
{
public:
    static constexpr int kPrinterClass = 7;
    static constexpr int kVendorClass = 255;

    static QList<UsbInterfaceInfo> interfaces(const QByteArray &raw);
};
