#pragma once

#include "DeviceRecord.h"

#include <QList>
#include <QString>

// One serial port of the computer as the drivers need it.
struct SerialPortEntry
{
    QString portName;
    QString systemLocation;
    bool hasVendorIdentifier = false;
    quint16 vendorIdentifier = 0;

    bool isNull() const { return systemLocation.isEmpty(); }
};

// The serial ports present on the computer. The default lists Qt's available
// ports; a pseudo terminal is never listed there, so tests put one in by name.
class SerialPortCatalog
{
public:
    virtual ~SerialPortCatalog() = default;
    virtual QList<SerialPortEntry> availablePorts() const = 0;

    static const SerialPortCatalog &current();
    // nullptr restores the system's list. The catalog is not owned.
    static void setCurrent(const SerialPortCatalog *catalog);
};

// The first port whose USB vendor id is the record's "vid" (hexadecimal).
// A record without a readable vendor id matches nothing: the job must never
// go to whatever port happens to lack a vendor id.
SerialPortEntry findSerialPortByVid(const DeviceRecord &record);
