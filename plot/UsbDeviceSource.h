#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// One present USB device as the enumeration sees it.
struct UsbDeviceEntry
{
    QString devicePath;          // "usb#vid_xxxx&pid_yyyy#<node>"
    QList<QUuid> interfaceClasses; // the vendor interfaces its driver registers
    bool isComPort = false;      // also exposed as a serial port
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString description;
    QStringList properties;      // "Hardware ID:\tUSB\VID_xxxx&PID_yyyy..." and the others
};

// The present USB devices. The default asks libudev; an interface class is
// given to a device by the udev property DRAVO_INTERFACE_CLASS (a udev rule of
// the cutter's install, GUIDs separated by ";"). Tests put in a fake.
class UsbDeviceSource
{
public:
    virtual ~UsbDeviceSource() = default;
    virtual QList<UsbDeviceEntry> presentDevices() const = 0;

    static const UsbDeviceSource &current();
    // nullptr restores libudev. The source is not owned.
    static void setCurrent(const UsbDeviceSource *source);
};

// The device path text of a device node.
QString usbDevicePath(quint16 vendorId, quint16 productId, const QString &node);
