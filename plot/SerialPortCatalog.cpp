#include "SerialPortCatalog.h"

#include <QSerialPortInfo>

namespace {

class SystemSerialPorts : public SerialPortCatalog
{
public:
    QList<SerialPortEntry> availablePorts() const override
    {
        QList<SerialPortEntry> ports;
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            ports.append({info.portName(), info.systemLocation(), info.hasVendorIdentifier(), info.vendorIdentifier()});
        return ports;
    }
};

const SerialPortCatalog *g_catalog = nullptr;

} // namespace

const SerialPortCatalog &SerialPortCatalog::current()
{
    static const SystemSerialPorts system;
    return g_catalog ? *g_catalog : system;
}

void SerialPortCatalog::setCurrent(const SerialPortCatalog *catalog)
{
    g_catalog = catalog;
}

SerialPortEntry findSerialPortByVid(const DeviceRecord &record)
{
    bool ok = false;
    const uint vid = record.vid().trimmed().toUInt(&ok, 16);
    if (!ok || vid == 0 || vid > 0xFFFF)
        return {};
    for (const SerialPortEntry &port : SerialPortCatalog::current().availablePorts()) {
        if (port.hasVendorIdentifier && port.vendorIdentifier == vid)
            return port;
    }
    return {};
}
