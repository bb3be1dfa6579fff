#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <memory>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;

// The far end of a simulated device node: keeps the bytes written to it (a
// usblp node) or sent in bulk OUT transfers (a raw USB node, whose usbfs
// requests from libusb it answers). After unplugAfter(n) bytes, writes and
// transfers fail as on a device that was pulled out.
class DeviceEndpoint
{
public:
    QByteArray received() const;
    void unplugAfter(qint64 bytes);

    // Called on umockdev's worker thread.
    bool handleIoctl(void *client);
    bool handleWrite(void *client);

private:
    mutable QMutex lock;
    QByteArray bytes;
    qint64 limit = -1;
    void *done = nullptr; // GQueue of completed URBs
    friend class SimulatedUsbBus;
};

// A simulated USB bus: cutters described by the .umockdev files of
// tests/usb_bus/devices, seen by libudev and libusb in this process. Needs the
// umockdev preload library (the tests run under umockdev-run).
class SimulatedUsbBus
{
public:
    SimulatedUsbBus();
    ~SimulatedUsbBus();
    SimulatedUsbBus(const SimulatedUsbBus &) = delete;
    SimulatedUsbBus &operator=(const SimulatedUsbBus &) = delete;

    // Why the bus cannot run here (then tests skip with it); empty when it can.
    static QString unavailableReason();
    // A new, empty bus that the system's device and serial port lists see;
    // null, with the reason, where it cannot run.
    static std::unique_ptr<SimulatedUsbBus> start(QString &reason);

    bool add(const QString &deviceFile);
    void unplug(const QString &sysPath);
    // Answers for a device node from now on.
    DeviceEndpoint &serve(const QString &devNode);

private:
    UMockdevTestbed *testbed = nullptr;
    std::vector<UMockdevIoctlBase *> handlers;
    std::vector<std::unique_ptr<DeviceEndpoint>> endpoints;
    QString root;
};
