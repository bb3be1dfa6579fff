/*
 * Filters the currently present USB devices down to the paths that serve one interface class.
 */
#include "CSearchDevice.h"

#include "UsbDeviceSource.h"

void CSearchDevice::search(const QUuid &interfaceClass, QStringList &paths) const
{
    paths.clear();
    for (const UsbDeviceEntry &device : UsbDeviceSource::current().presentDevices()) {
        if (device.isComPort)
            continue;
        // A device that serves any class is still found under the printer class only if it lists
        // that class itself.
        const bool vendorServes = device.servesAnyClass && interfaceClass != UsbDeviceSource::printerInterfaceClass();
        if (vendorServes || device.interfaceClasses.contains(interfaceClass))
            paths << device.devicePath;
    }
}
