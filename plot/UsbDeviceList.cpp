/*
 * Answers two kinds of query over the devices of the current UsbDeviceSource: by index, and by
 * hardware ID text. Both take a new list from the source on each call, so an index from one call
 * fits the next only while the set of devices and its order stay the same.
 */
#include "UsbDeviceList.h"

#include "UsbDeviceSource.h"

#include <cerrno>

QStringList listDeviceProperties(int classIndex, int deviceIndex, int &error)
{
    error = 0;
    if (classIndex < 0 || classIndex > 5)
        return {};
    if (classIndex != int(DeviceSetupClass::Usb))
        return {};
    const QList<UsbDeviceEntry> devices = UsbDeviceSource::current().presentDevices();
    if (deviceIndex == -1) {
        QStringList names;
        // Empty descriptions are kept too, so that a position in this list is the device's index.
        for (const UsbDeviceEntry &d : devices)
            names << d.description;
        return names;
    }
    if (deviceIndex < 0 || deviceIndex >= devices.size()) {
        error = ENODEV;
        return {};
    }
    return devices.at(deviceIndex).properties;
}

QList<QPair<QString, QStringList>> listUsbDevices(const QString &first, const QString &second)
{
    QList<QPair<QString, QStringList>> taken;
    const QList<UsbDeviceEntry> devices = UsbDeviceSource::current().presentDevices();
    const bool everything = first.isEmpty() || second.isEmpty();
    for (const UsbDeviceEntry &d : devices) {
        bool match = everything;
        for (const QString &line : d.properties) {
            if (match)
                break;
            // Both filters must occur in the same line, in either order.
            match = line.startsWith(QLatin1String("Hardware ID")) && line.contains(first, Qt::CaseInsensitive)
                    && line.contains(second, Qt::CaseInsensitive);
        }
        if (match)
            taken.append({d.description, d.properties});
    }
    return taken;
}
