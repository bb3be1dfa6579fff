/*
 * Drives a plotter through a DeviceFile, trying the paths that match its record until one opens.
 * Writing and closing then go to that same handle, which the destructor closes as well.
 */
#include "WZSerialPort.h"

#include "DevicePathsForRecord.h"
#include "DevicePermission.h"

#include <QtDebug>

WZSerialPort::WZSerialPort(const QByteArray &data, bool blocking)
    : AbstractPlotter(data)
{
    synchronous = blocking;
    qDebug() << "WZSerialPort::WZSerialPort";
}

WZSerialPort::~WZSerialPort()
{
    handle.close();
}

bool WZSerialPort::open()
{
    try {
        QString denied;
        for (const QString &path : devicePathsForRecord(device)) {
            int error = 0;
            const DeviceFile::OpenResult result = handle.open(path, error, true);
            if (result == DeviceFile::Opened) {
                qDebug() << "Open Device in: " << path;
                return true;
            }
            // Only the first refused path is remembered. A later path may still open, so the
            // refusal is reported after the loop, when none did.
            if (result == DeviceFile::Denied && denied.isEmpty())
                denied = DeviceFile::nodeOfPath(path);
        }
        if (!denied.isEmpty())
            refuseOpen(noPermissionText(denied));
    } catch (...) {
        qWarning() << "WZSerialPort::open raised an exception.";
    }
    return false;
}

qint64 WZSerialPort::write(const QByteArray &chunk)
{
    int error = 0;
    const qint64 written = handle.write(chunk, error);
    if (error != 0) {
        qDebug() << "Last error: " << error;
        // With an error set, the count from the handle is discarded and the caller sees 0.
        return 0;
    }
    return written;
}

bool WZSerialPort::close()
{
    if (!handle.isOpen())
        return false;
    return handle.close();
}
