#pragma once

#include "plot/SerialPortCatalog.h"

#include <QList>
#include <QString>

// The serial ports as the system would list a cutter's adapter, with the
// near end of a pty pair in its place; installed while it lives. A port
// without a vendor id goes first: it must never be taken.
class PtyCatalog : public SerialPortCatalog
{
public:
    explicit PtyCatalog(const QString &location)
    {
        ports.append({QStringLiteral("ttyS0"), QStringLiteral("/dev/null"), false, 0});
        ports.append({QStringLiteral("ttyFake0"), location, true, 0x1a86});
        SerialPortCatalog::setCurrent(this);
    }
    ~PtyCatalog() override { SerialPortCatalog::setCurrent(nullptr); }
    QList<SerialPortEntry> availablePorts() const override { return ports; }
    QList<SerialPortEntry> ports;
};
