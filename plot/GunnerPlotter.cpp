/*
 * Sends a cutting job to a machine through a vendor library loaded at run time. open() only checks
 * that the library file exists; write() hands over to sendJob(), which loads the library, resolves
 * two functions, opens the USB handle, checks the status and sends the bytes. The argument of
 * write() is ignored: what goes out is the job given to the constructor.
 */
#include "GunnerPlotter.h"

#include "VendorLibrary.h"
#include "VendorHandle.h"

#include <QFileInfo>
#include <QtDebug>

#include <cstdint>

namespace {
using OpenUsbFn = std::intptr_t (*)(int, int);
using MachineStatusFn = int (*)(std::intptr_t);
}

GunnerPlotter::GunnerPlotter(const QByteArray &data)
    : AbstractPlotter(data)
    , libraryPath(vendorLibraryPath(QStringLiteral("GunnerUsb_64")))
{
}

bool GunnerPlotter::open()
{
    return QFileInfo::exists(libraryPath);
}

void GunnerPlotter::fail(const QString &text)
{
    emit statusUpdate(text, QColor(Qt::red));
}

// Every path that sends nothing is a failure of the job, never a full write.
qint64 GunnerPlotter::write(const QByteArray &)
{
    try {
        return sendJob();
    } catch (...) {
        fail(QStringLiteral("Error: WriteFile()"));
        return -1;
    }
}

qint64 GunnerPlotter::sendJob()
{
    // Declared before the handle, so it is destroyed after it: the handle's cleanup still runs
    // while this object exists.
    ScopedVendorLibrary library(libraryPath);
    if (!library.isLoaded()) {
        fail(QStringLiteral("Error: LoadLibrary()"));
        return -1;
    }
    const auto openUsb = library.resolve<OpenUsbFn>("Gunner_OpenUsb");
    if (!openUsb) {
        fail(QStringLiteral("Error: Gunner_OpenUsb GetProcAddress()"));
        return -1;
    }
    const auto machineStatus = library.resolve<MachineStatusFn>("GetMachineStatus");
    if (!machineStatus) {
        fail(QStringLiteral("Error: GetMachineStatus GetProcAddress()"));
        return -1;
    }
    VendorHandle handle(openUsb(0, 0));
    if (!handle.isValid()) {
        fail(QStringLiteral("ERROR: OpenUSB()"));
        return -1;
    }
    // Only status 1 goes on to the write; any value not listed ends like -1.
    switch (machineStatus(handle.get())) {
    case -1:
        fail(QStringLiteral("ERROR: GetMachineStatus()"));
        return -1;
    case 0:
        fail(QStringLiteral("Machine is OFFLINE"));
        return -1;
    case 3:
        fail(QStringLiteral("Machine is busy!"));
        return -1;
    case 1:
        break;
    default:
        fail(QStringLiteral("ERROR: GetMachineStatus()"));
        return -1;
    }
    fail(QStringLiteral("Machine is ONLINE"));
    // A partial write fails the job too: 900 bytes accepted out of 1000 give -1, not 900.
    if (handle.writeAll(data, kWriteTimeoutMs) != data.size()) {
        fail(QStringLiteral("Error: WriteFile()"));
        return -1;
    }
    return data.size();
}
