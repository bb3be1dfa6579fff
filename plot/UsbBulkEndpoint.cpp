/*
 * Finds a USB device by the bus and address at the end of its node path, picks its first bulk OUT
 * endpoint and sends bytes there through libusb. A successful open() must come before write(),
 * which otherwise reports that there is no device. The context, handle, interface number and
 * endpoint live and die together: open() begins by releasing the previous set, and its failure
 * paths release whatever was acquired so far.
 */
#include "UsbBulkEndpoint.h"

#include <libusb.h>

#include <QStringList>

#include <algorithm>

UsbBulkEndpoint::~UsbBulkEndpoint()
{
    release();
}

// Undoes open() in reverse order: interface, handle, then context, since libusb needs the context
// until the handle is closed. Resetting the fields makes a second call do nothing.
void UsbBulkEndpoint::release()
{
    if (handle) {
        if (interfaceNumber >= 0)
            libusb_release_interface(handle, interfaceNumber);
        libusb_close(handle);
        handle = nullptr;
    }
    if (context) {
        libusb_exit(context);
        context = nullptr;
    }
    interfaceNumber = -1;
    endpoint = 0;
}

namespace {

UsbBulkEndpoint::OpenResult failure(int error)
{
    if (error == LIBUSB_ERROR_BUSY)
        return UsbBulkEndpoint::Busy;
    return error == LIBUSB_ERROR_ACCESS ? UsbBulkEndpoint::Denied : UsbBulkEndpoint::Failed;
}

} // namespace

UsbBulkEndpoint::OpenResult UsbBulkEndpoint::open(const QString &node, int &error, bool mayDetachKernelDriver)
{
    error = 0;
    release();
    // Counting from the end of the path, "/dev/bus/usb/001/004" gives bus 1 and address 4; the
    // folders before them are not checked.
    const QStringList parts = node.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    bool okBus = false, okAddress = false;
    const int bus = parts.size() >= 2 ? parts.at(parts.size() - 2).toInt(&okBus) : 0;
    const int address = parts.isEmpty() ? 0 : parts.last().toInt(&okAddress);
    if (!okBus || !okAddress || libusb_init(&context) != 0) {
        error = LIBUSB_ERROR_NOT_FOUND;
        release();
        return Failed;
    }

    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    libusb_device *found = nullptr;
    for (ssize_t i = 0; i < count; ++i) {
        if (libusb_get_bus_number(list[i]) == bus && libusb_get_device_address(list[i]) == address)
            found = list[i];
    }
    if (found) {
        libusb_config_descriptor *config = nullptr;
        if (libusb_get_active_config_descriptor(found, &config) == 0) {
            // Endpoint 0 serves as "none found yet": it is the control endpoint, so no bulk OUT
            // endpoint can have that address. Setting it stops all three loops.
            for (int i = 0; i < config->bNumInterfaces && !endpoint; ++i) {
                const libusb_interface &iface = config->interface[i];
                for (int a = 0; a < iface.num_altsetting && !endpoint; ++a) {
                    const libusb_interface_descriptor &alt = iface.altsetting[a];
                    for (int e = 0; e < alt.bNumEndpoints; ++e) {
                        const libusb_endpoint_descriptor &ep = alt.endpoint[e];
                        if ((ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_OUT
                            && (ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK) {
                            endpoint = ep.bEndpointAddress;
                            interfaceNumber = alt.bInterfaceNumber;
                            break;
                        }
                    }
                }
            }
            libusb_free_config_descriptor(config);
        }
        if (endpoint)
            error = libusb_open(found, &handle);
    }
    // Drops the list's device references too; an open handle keeps its own reference to the
    // device.
    libusb_free_device_list(list, 1);

    if (!found || !endpoint || error != 0) {
        if (!error)
            error = LIBUSB_ERROR_NOT_FOUND;
        release();
        return failure(error);
    }
    if (mayDetachKernelDriver)
        libusb_set_auto_detach_kernel_driver(handle, 1);
    error = libusb_claim_interface(handle, interfaceNumber);
    if (error != 0) {
        // The claim failed, so release() must close the handle without giving back an interface
        // that was not obtained.
        interfaceNumber = -1;
        release();
        return failure(error);
    }
    return Opened;
}

qint64 UsbBulkEndpoint::write(const QByteArray &bytes, unsigned timeoutMs, int &error)
{
    error = 0;
    if (!handle) {
        error = LIBUSB_ERROR_NO_DEVICE;
        return 0;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        // Sends at most 65536 bytes per transfer: 150000 bytes go out as 65536, 65536 and 18928.
        const int piece = int(std::min<qint64>(bytes.size() - done, 1 << 16));
        int moved = 0;
        error = libusb_bulk_transfer(handle, endpoint,
                                     reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.constData() + done)),
                                     piece, &moved, timeoutMs);
        // Counted before the error check because a transfer that times out may still have moved
        // part of its data.
        done += moved;
        if (error != 0 || moved == 0) {
            if (!error)
                error = LIBUSB_ERROR_IO;
            break;
        }
    }
    return done;
}
