/*
 * Lists the computer's serial ports and picks the one a job goes to. The lookup asks the current
 * catalog, which is the system's list unless another has been set. It goes through that list
 * twice, so that a vendor id match anywhere in it wins over a named port.
 */
#include "SerialPortCatalog.h"

#include "svg/context/CSVGContext.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSettings>

namespace {

class SystemSerialPorts : public SerialPortCatalog
{
public:
    QList<SerialPortEntry> availablePorts() const override
    {
        QList<SerialPortEntry> ports;
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            ports.append({info.portName(), info.systemLocation(), info.hasVendorIdentifier(), info.vendorIdentifier()});
        const QStringList named = CSVGContext::openSettings()->value(QLatin1String(NamedPortsKey)).toStringList();
        for (const QString &path : named) {
            // Paths that are blank or do not exist now are dropped. The others carry no vendor id,
            // so only the named flag can get them chosen.
            const QFileInfo file(path.trimmed());
            if (!path.trimmed().isEmpty() && file.exists())
                ports.append({file.fileName(), file.absoluteFilePath(), false, 0, true});
        }
        return ports;
    }
};

// Must outlive its use here: reset it with setCurrent(nullptr) before the catalog is destroyed.
const SerialPortCatalog *g_catalog = nullptr;

} // namespace

const char *const SerialPortCatalog::NamedPortsKey = "serial/named_ports";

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
    // "0483" reads as 0x0483, which is 1155. An empty text, "xyz", "0" and "10000" (above 0xFFFF)
    // all give a null entry.
    const uint vid = record.vid().trimmed().toUInt(&ok, 16);
    if (!ok || vid == 0 || vid > 0xFFFF)
        return {};
    const QList<SerialPortEntry> ports = SerialPortCatalog::current().availablePorts();
    for (const SerialPortEntry &port : ports) {
        if (port.hasVendorIdentifier && port.vendorIdentifier == vid)
            return port;
    }
    for (const SerialPortEntry &port : ports) {
        if (port.named)
            return port;
    }
    return {};
}
