#include "CSearchDevice.h"

#include "UsbDeviceSource.h"

void CSearchDevice::search(const QUuid &interfaceClass, QStringList &paths) const
{
    paths.clear();
    for (const UsbDeviceEntry &device : UsbDeviceSource::current().presentDevices()) {
        if (!device.isComPort && device.interfaceClasses.contains(interfaceClass))
            paths << device.devicePath;
    }
}
