/*
 * Sends a job to a USB cutter found by its interface class and machine record. The two classes
 * differ only in the interface id their constructors pass on, so both share the open, write and
 * close code here. open() takes the first path that fits the record, and write() sends two
 * controls and then loops until the device has taken the whole chunk or stops taking bytes.
 */
#include "MimakiPlotter.h"

#include "DevicePathsForRecord.h"
#include "DevicePermission.h"
#include "MimakiPlotter2.h"

#include <QThread>
#include <QtDebug>

#include <cerrno>

MimakiPlotter::MimakiPlotter(const QByteArray &data)
    : MimakiPlotter(data, QUuid(QStringLiteral("{FE05B407-0142-458B-AB3D-F7180561E884}")))
{
    qDebug() << "MimakiPlotter::MimakiPlotter";
}

MimakiPlotter::MimakiPlotter(const QByteArray &data, const QUuid &guid)
    : AbstractPlotter(data)
    , interfaceClass(guid)
{
}

MimakiPlotter2::MimakiPlotter2(const QByteArray &data)
    : MimakiPlotter(data, QUuid(QStringLiteral("{FE95693E-6C2F-4E29-9C72-DFD6FE223641}")))
{
    qDebug() << "MimakiPlotter2::MimakiPlotter2";
}

// Uses the member and not usb(): during destruction a virtual call no longer reaches a derived
// class's override.
MimakiPlotter::~MimakiPlotter()
{
    int error = 0;
    if (usbDevice.isOpen())
        usbDevice.Close(error);
}

bool MimakiPlotter::open()
{
    try {
        // Only the machine of the record: another vendor-class device on the
        // bus offers the same interface, and a job must not go to it.
        const QStringList paths = devicePathsForRecord(deviceRecord(), interfaceClass);
        if (paths.isEmpty()) {
            qDebug() << "No device with the ids of the machine record.";
            return false;
        }
        int error = 0;
        const int result = usb().Open(paths.first(), !synchronous, error);
        if (result == CDevice::Opened)
            return true;
        // The text is fetched for every failed open but goes only to the log; the user is told
        // only when the device is already open or access was denied.
        QString text;
        usb().GetErrorText(quint32(error), text);
        qDebug() << "Create Mimake Device with error :" << text;
        if (result == CDevice::AlreadyOpen) {
            qDebug() << "Device is already done Open";
            emit statusUpdate(tr("Device is already done Open!"), QColor(Qt::red));
        } else if (result == CDevice::NoEvents) {
            qDebug() << "Memory error!";
        } else if (usb().openDenied()) {
            refuseOpen(noPermissionText(DeviceFile::nodeOfPath(paths.first())));
        }
    } catch (...) {
        qWarning() << "MimakiPlotter::open raised an exception.";
    }
    return false;
}

bool MimakiPlotter::close()
{
    int error = 0;
    usb().Close(error);
    return error == 0;
}

qint64 MimakiPlotter::write(const QByteArray &chunk)
{
    try {
        int error = 0;
        // The second control is sent only if the first one succeeded, and no data leaves before
        // both have.
        if (!usb().SetControl0C(3000, error) || !usb().SetControl10(3000, error)) {
            emit statusUpdate(tr("Error"), QColor(Qt::red));
            return -1; // nothing went out: a failure, not a full write
        }
        qint64 remaining = chunk.size();
        const char *position = chunk.constData();
        while (remaining > 0) {
            qint64 count = 0;
            const bool done = usb().Write(position, remaining, count, error, false);
            // A write still in progress is not a failure: its byte count comes from GetWriteResult
            // once the wait succeeds. If the wait runs out, the transfer is cancelled and the
            // bytes left over make the result -1.
            if (!done && error == EINPROGRESS) {
                if (!usb().WaitWrite(200)) {
                    usb().Cancel(error);
                    break;
                }
                usb().GetWriteResult(count, error, true);
            }
            // A write that takes nothing and is not pending would repeat forever.
            if (count <= 0)
                break;
            QThread::yieldCurrentThread();
            // The device may take less than it was offered: of 100 bytes with 64 taken, the next
            // round offers the 36 that follow.
            position += count;
            remaining -= count;
        }
        // A partly sent chunk counts as failed, even though some bytes went out; an empty chunk
        // skips the loop and returns 0.
        return remaining == 0 ? chunk.size() : -1;
    } catch (...) {
        qWarning() << "MimakiPlotter::write raised an exception.";
        return -1;
    }
}
