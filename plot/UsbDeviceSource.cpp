/*
 * Lists the present USB devices through libudev and turns each into a UsbDeviceEntry. Two
 * preliminary scans map USB syspaths to their tty and usbmisc nodes; the main scan joins these
 * maps with sysfs attributes, udev properties and the interfaces parsed by UsbDescriptors. Callers
 * reach the result through UsbDeviceSource::current(), which prefers a source set with
 * setCurrent() over the libudev one.
 */
#include "UsbDeviceSource.h"

#include "UsbDescriptors.h"

#include <libudev.h>

#include <QFile>
#include <QSet>

namespace {

QString attribute(udev_device *device, const char *name)
{
    const char *value = udev_device_get_sysattr_value(device, name);
    // The text belongs to the udev device, so it is copied before the caller drops its reference.
    // A missing attribute becomes an empty string.
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

QString property(udev_device *device, const char *name)
{
    const char *value = udev_device_get_property_value(device, name);
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

// The syspaths of the USB devices that own a node of the given subsystem,
// with that node.
QHash<QString, QString> ownersOf(udev *context, const char *subsystem)
{
    QHash<QString, QString> owners;
    udev_enumerate *e = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(e, subsystem);
    udev_enumerate_scan_devices(e);
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e))
    {
        udev_device *d = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        if (!d)
            continue;
        // The parent is borrowed from d: it must not be unreferenced itself, and is valid only
        // until d is released.
        udev_device *usb = udev_device_get_parent_with_subsystem_devtype(d, "usb", "usb_device");
        const char *node = udev_device_get_devnode(d);
        if (usb && node)
            owners.insert(QString::fromUtf8(udev_device_get_syspath(usb)), QString::fromUtf8(node));
        udev_device_unref(d);
    }
    udev_enumerate_unref(e);
    return owners;
}

class UdevDeviceSource : public UsbDeviceSource
{
public:
    QList<UsbDeviceEntry> presentDevices() const override
    {
        QList<UsbDeviceEntry> devices;
        udev *context = udev_new();
        if (!context)
            return devices;
        const QHash<QString, QString> ttys = ownersOf(context, "tty");
        const QHash<QString, QString> printers = ownersOf(context, "usbmisc");

        udev_enumerate *e = udev_enumerate_new(context);
        udev_enumerate_add_match_subsystem(e, "usb");
        // The usb subsystem also lists interfaces; this match leaves one entry per device.
        udev_enumerate_add_match_property(e, "DEVTYPE", "usb_device");
        udev_enumerate_scan_devices(e);
        udev_list_entry *entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e))
        {
            udev_device *d = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (!d)
                continue;
            UsbDeviceEntry dev;
            const QString syspath = QString::fromUtf8(udev_device_get_syspath(d));
            // The attribute is bare hexadecimal: "12ab" becomes 0x12ab. Missing or malformed text
            // gives 0.
            dev.vendorId = quint16(attribute(d, "idVendor").toUInt(nullptr, 16));
            dev.productId = quint16(attribute(d, "idProduct").toUInt(nullptr, 16));
            dev.description = attribute(d, "product");
            if (dev.description.isEmpty())
                dev.description = property(d, "ID_MODEL_FROM_DATABASE");
            dev.isComPort = ttys.contains(syspath);
            const char *node = udev_device_get_devnode(d);
            QString nodeText = node ? QString::fromUtf8(node) : QString();
            QFile raw(syspath + QStringLiteral("/descriptors"));
            // If the file cannot be read, the array is empty and the loop below finds no
            // interfaces; the device is still listed.
            const QByteArray descriptors = raw.open(QIODevice::ReadOnly) ? raw.readAll() : QByteArray();
            for (const UsbInterfaceInfo &i : UsbDescriptors::interfaces(descriptors)) {
                if (i.interfaceClass == UsbDescriptors::kPrinterClass) {
                    if (!dev.interfaceClasses.contains(printerInterfaceClass()))
                        dev.interfaceClasses << printerInterfaceClass();
                    // The kernel's printer node, where usblp made one.
                    nodeText = printers.value(syspath, nodeText);
                } else if (i.interfaceClass == UsbDescriptors::kVendorClass && i.bulkOutEndpoint != 0) {
                    dev.servesAnyClass = true;
                }
            }
            // Built after the loop because a printer interface may have replaced the node.
            dev.devicePath = usbDevicePath(dev.vendorId, dev.productId, nodeText);
            for (const QString &g : property(d, "DRAVO_INTERFACE_CLASS").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QUuid id(g.trimmed());
                // Text that is not a GUID parses to a null QUuid and is dropped, as is a class
                // already found from the descriptors.
                if (!id.isNull() && !dev.interfaceClasses.contains(id))
                    dev.interfaceClasses << id;
            }
            const QString rev = attribute(d, "bcdDevice");
            const QString manufacturer = attribute(d, "manufacturer");
            // Vendor 0x12ab, product 0x0034 and revision 0100 give
            // "USB\VID_12AB&PID_0034&REV_0100". The upper-casing covers only the ID, not its
            // label: listUsbDevices compares the "Hardware ID" prefix case-sensitively, so that
            // spelling must stay.
            dev.properties << QStringLiteral("Device Description:\t") + dev.description
                           << QStringLiteral("Hardware ID:\t")
                                  + QStringLiteral("USB\\VID_%1&PID_%2&REV_%3")
                                        .arg(dev.vendorId, 4, 16, QLatin1Char('0'))
                                        .arg(dev.productId, 4, 16, QLatin1Char('0'))
                                        .arg(rev)
                                        .toUpper()
                           << QStringLiteral("Compatible ID:\tUSB\\Class_%1").arg(attribute(d, "bDeviceClass"))
                           << QStringLiteral("Service:\t\t") + property(d, "DRIVER")
                           << QStringLiteral("Class:\t\tUSB")
                           << QStringLiteral("Class GUID:\t{36FC9E60-C465-11CF-8056-444553540000}")
                           << QStringLiteral("Driver:\t\t") + property(d, "DRIVER")
                           << QStringLiteral("MFG:\t\t") + manufacturer
                           << QStringLiteral("Location Information:\t") + attribute(d, "devpath")
                           << QStringLiteral("Device Power Data:\t")
                           << QStringLiteral("Friendly name:\t") + dev.description
                           << QStringLiteral("Location path:\t") + syspath;
            devices << dev;
            udev_device_unref(d);
        }
        udev_enumerate_unref(e);
        udev_unref(context);
        return devices;
    }
};

// The replacement source, or null for libudev. It is only borrowed, so it must outlive its use
// here.
const UsbDeviceSource *g_source = nullptr;

} // namespace

const UsbDeviceSource &UsbDeviceSource::current()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const UdevDeviceSource system;
    return g_source ? *g_source : system;
}

void UsbDeviceSource::setCurrent(const UsbDeviceSource *source)
{
    g_source = source;
}

QUuid UsbDeviceSource::printerInterfaceClass()
{
    return QUuid(QStringLiteral("{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}"));
}

// Vendor 0x12ab, product 0x0034 and node /dev/usb/lp0 give "usb#vid_12ab&pid_0034#/dev/usb/lp0".
// The hexadecimal digits are lower case here, unlike in the hardware ID. The node is filled in
// last, so a percent sign in it is not taken for a placeholder.
QString usbDevicePath(quint16 vendorId, quint16 productId, const QString &node)
{
    return QStringLiteral("usb#vid_%1&pid_%2#%3")
        .arg(vendorId, 4, 16, QLatin1Char('0'))
        .arg(productId, 4, 16, QLatin1Char('0'))
        .arg(node);
}
