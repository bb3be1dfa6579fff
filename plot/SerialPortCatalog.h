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
    // Named in the setting below rather than found by the system.
    bool named = false;

    bool isNull() const { return systemLocation.isEmpty(); }
};

// The serial ports present on the computer. The default lists Qt's available
// ports and after them the existing ports named in the setting
// "serial/named_ports" (a list of device paths): a pseudo terminal is never
// enumerated by the system. Tests put in a catalog of their own.
class SerialPortCatalog
{
public:
    static const char *const NamedPortsKey;

    virtual ~SerialPortCatalog() = default;
    virtual QList<SerialPortEntry> availablePorts() const = 0;

    static const SerialPortCatalog &current();
    // nullptr restores the system's list. The catalog is not owned.
    static void setCurrent(const SerialPortCatalog *catalog);
};

// The first port whose USB vendor id is the record's "vid" (hexadecimal),
// else the first named port: the user has put the cutter's line there. A
// record without a readable vendor id matches nothing: the job must never go
// to whatever port happens to lack a vendor id.
SerialPortEntry findSerialPortByVid(const DeviceRecord &record);
