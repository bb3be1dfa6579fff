/*
 * Puts a umockdev testbed behind the device nodes that libudev, libusb and usblp writes reach. A
 * device is added from its description file, then serve() attaches a handler whose signals lead to
 * a DeviceEndpoint. The endpoint answers each write or usbfs request itself and keeps the outgoing
 * bytes for the test to compare. Its byte count and limit are shared between the test and
 * umockdev's worker thread, so both sides take the lock.
 */
#include "SimulatedUsbBus.h"

// Before any Qt header: glib names a member "signals", which Qt defines away.
#include <umockdev.h>

#include "plot/SerialPortCatalog.h"
#include "plot/UsbDeviceSource.h"

#include <QFile>
#include <QMutexLocker>

#include <cerrno>
#include <cstddef>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

namespace {

gboolean onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer endpoint)
{
    return static_cast<DeviceEndpoint *>(endpoint)->handleIoctl(client);
}

gboolean onWrite(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer endpoint)
{
    return static_cast<DeviceEndpoint *>(endpoint)->handleWrite(client);
}

} // namespace

QByteArray DeviceEndpoint::received() const
{
    QMutexLocker guard(&lock);
    return bytes;
}

// Counts from the endpoint's first byte, not from this call. A limit of 0 fails the next write at
// once; the initial -1 means no limit.
void DeviceEndpoint::unplugAfter(qint64 count)
{
    QMutexLocker guard(&lock);
    limit = count;
}

// The limit is tested before the bytes are added, so a write is taken whole or refused. With a
// limit of 256 and writes of 64, four succeed and the fifth gets ENODEV.
bool DeviceEndpoint::handleWrite(void *c)
{
    auto *client = static_cast<UMockdevIoctlClient *>(c);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    QMutexLocker guard(&lock);
    if (limit >= 0 && bytes.size() >= limit) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return true;
    }
    bytes.append(reinterpret_cast<const char *>(arg->data), arg->data_len);
    umockdev_ioctl_client_complete(client, arg->data_len, 0);
    return true;
}

// Plays the kernel's part for libusb. A submitted URB is finished on the spot and queued, and a
// later reap request hands it back in the order of submission.
bool DeviceEndpoint::handleIoctl(void *c)
{
    auto *client = static_cast<UMockdevIoctlClient *>(c);
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    auto *queue = static_cast<GQueue *>(done);
    if (request == USBDEVFS_SUBMITURB) {
        // The request carries only a pointer, so the URB is fetched from the client first, and
        // then the data buffer its own pointer field names.
        UMockdevIoctlData *urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
        auto *urb = reinterpret_cast<usbdevfs_urb *>(urbData->data);
        QMutexLocker guard(&lock);
        if (limit >= 0 && bytes.size() >= limit) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return true;
        }
        UMockdevIoctlData *buffer =
            umockdev_ioctl_data_resolve(urbData, offsetof(usbdevfs_urb, buffer), gsize(urb->buffer_length), nullptr);
        // Bit 7 of an endpoint address marks an IN transfer: 0x81 reads and 0x02 writes. IN data
        // is not kept, and no reply is put into its buffer.
        if ((urb->endpoint & 0x80) == 0)
            bytes.append(reinterpret_cast<const char *>(buffer->data), urb->buffer_length);
        urb->actual_length = urb->buffer_length;
        urb->status = 0;
        // The queue holds its own reference until the URB is reaped or the bus is destroyed.
        g_queue_push_tail(queue, g_object_ref(urbData));
        umockdev_ioctl_client_complete(client, 0, 0);
        return true;
    }
    if (request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY) {
        QMutexLocker guard(&lock);
        auto *urbData = static_cast<UMockdevIoctlData *>(g_queue_pop_head(queue));
        if (!urbData) {
            // Finished URBs are handed out even after the limit is reached; ENODEV comes once the
            // queue is empty. Before the limit, an empty queue just means nothing is ready yet.
            umockdev_ioctl_client_complete(client, -1, limit >= 0 && bytes.size() >= limit ? ENODEV : EAGAIN);
            return true;
        }
        UMockdevIoctlData *pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(void *), nullptr);
        umockdev_ioctl_data_set_ptr(pointer, 0, urbData);
        umockdev_ioctl_client_complete(client, 0, 0);
        g_object_unref(urbData);
        return true;
    }
    if (request == USBDEVFS_GET_CAPABILITIES) {
        // Falling through to the general answer below would report success without filling in any
        // capabilities.
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return true;
    }
    // Claiming, releasing, resets: nothing to emulate.
    umockdev_ioctl_client_complete(client, 0, 0);
    return true;
}

QString SimulatedUsbBus::unavailableReason()
{
    const QByteArray preload = qgetenv("LD_PRELOAD");
    if (!preload.contains("libumockdev-preload"))
        return QStringLiteral("not run under umockdev-run: the umockdev preload library is not loaded");
    return {};
}

std::unique_ptr<SimulatedUsbBus> SimulatedUsbBus::start(QString &reason)
{
    reason = unavailableReason();
    if (!reason.isEmpty())
        return nullptr;
    // Drops a source that an earlier test may have installed, so that the lists look at the
    // simulated bus.
    UsbDeviceSource::setCurrent(nullptr);
    SerialPortCatalog::setCurrent(nullptr);
    return std::make_unique<SimulatedUsbBus>();
}

SimulatedUsbBus::SimulatedUsbBus()
    : testbed(umockdev_testbed_new())
{
    gchar *dir = umockdev_testbed_get_root_dir(testbed);
    root = QString::fromUtf8(dir);
    g_free(dir);
}

// The testbed goes before the handlers, and the endpoints their signals point to go last, after
// this body. References from serve() end with the bus.
SimulatedUsbBus::~SimulatedUsbBus()
{
    g_object_unref(testbed);
    for (UMockdevIoctlBase *handler : handlers)
        g_object_unref(handler);
    for (const auto &endpoint : endpoints)
        g_queue_free_full(static_cast<GQueue *>(endpoint->done), g_object_unref);
}

bool SimulatedUsbBus::add(const QString &deviceFile)
{
    GError *error = nullptr;
    const bool ok = umockdev_testbed_add_from_file(testbed, QFile::encodeName(deviceFile).constData(), &error);
    if (error) {
        qWarning("%s: %s", qPrintable(deviceFile), error->message);
        g_error_free(error);
    }
    return ok;
}

// Removes the device from the bus listing only. Transfers on a served node fail through
// unplugAfter(), which is set separately.
void SimulatedUsbBus::unplug(const QString &sysPath)
{
    umockdev_testbed_remove_device(testbed, sysPath.toUtf8().constData());
}

// The signals keep a raw pointer to the endpoint. Each endpoint is allocated on its own, so that
// pointer and the returned reference stay valid when the vector grows.
DeviceEndpoint &SimulatedUsbBus::serve(const QString &devNode)
{
    endpoints.push_back(std::make_unique<DeviceEndpoint>());
    DeviceEndpoint *endpoint = endpoints.back().get();
    endpoint->done = g_queue_new();
    UMockdevIoctlBase *handler = umockdev_ioctl_base_new();
    handlers.push_back(handler);
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(onIoctl), endpoint);
    g_signal_connect(handler, "handle-write", G_CALLBACK(onWrite), endpoint);
    umockdev_testbed_attach_ioctl(testbed, devNode.toUtf8().constData(), handler, nullptr);
    return *endpoint;
}
