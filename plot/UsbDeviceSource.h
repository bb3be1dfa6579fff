#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// One present USB device as the enumeration sees it.
struct UsbDeviceEntry
{
    QString devicePath;          // "usb#vid_xxxx&pid_yyyy#<node>"
    QList<QUuid> interfaceClasses; // the interface classes it offers
    // A vendor-specific interface with a bulk OUT endpoint: it serves the
    // class a cutter's driver asks for, and is written through libusb.
    bool servesAnyClass = false;
    bool isComPort = false;      // also exposed as a serial port
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString description;
    QStringList properties;      // "Hardware ID:\tUSB\VID_xxxx&PID_yyyy..." and the others
};

// The present USB devices. The default asks libudev and reads each device's
// interfaces from its own descriptors in sysfs: a printer-class interface gives
// the USB printer interface class (written through its usblp node where the
// kernel made one), a vendor-specific interface with a bulk OUT endpoint
// serves any class a driver asks for. The udev property DRAVO_INTERFACE_CLASS
// (GUIDs separated by ";") adds classes for a device whose descriptors say
// neither. Tests put in a fake.
class UsbDeviceSource
{
public:
    virtual ~UsbDeviceSource() = default;
    virtual QList<UsbDeviceEntry> presentDevices() const = 0;

    static const UsbDeviceSource &current();
    // nullptr restores libudev. The source is not owned.
    static void setCurrent(const UsbDeviceSource *source);

    // GUID_DEVINTERFACE_USBPRINT, the class of printer-class interfaces.
    static QUuid printerInterfaceClass();
};

// The device path text of a device node.
QString usbDevicePath(quint16 vendorId, quint16 productId, const QString &node);
