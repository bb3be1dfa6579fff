/*
 * Tries the record's device paths in order, keeps the first one that opens and sends the job's
 * chunks to it. A busy path ends the search at once, while a denied one is only remembered,
 * because a later path may still open.
 */
#include "SaPlotter.h"

#include "DevicePathsForRecord.h"
#include "DevicePermission.h"

#include <QtDebug>

SaPlotter::SaPlotter(const QByteArray &data)
    : AbstractPlotter(data)
{
    qDebug() << "SaPlotter::SaPlotter";
}

SaPlotter::~SaPlotter()
{
    handle.close();
}

bool SaPlotter::open()
{
    try {
        const QStringList paths = devicePathsForRecord(device);
        qDebug() << paths;
        QString denied;
        for (const QString &path : paths) {
            int error = 0;
            // The paths are the record's own device: its kernel driver may go.
            const DeviceFile::OpenResult result = handle.open(path, error, true);
            if (result == DeviceFile::Opened)
                break;
            // Only the first denied node is kept. The user hears of it after the loop, and only if
            // no path opened.
            if (result == DeviceFile::Denied && denied.isEmpty())
                denied = DeviceFile::nodeOfPath(path);
            if (result == DeviceFile::Busy) {
                // Another program holds the cutter: say so and stop looking.
                emit statusUpdate(path + QStringLiteral(" is Opened!"), QColor(Qt::red));
                return false;
            }
            qDebug() << "open device failed:" << path;
        }
        if (!handle.isOpen() && !denied.isEmpty())
            refuseOpen(noPermissionText(denied));
        return handle.isOpen();
    } catch (...) {
        qWarning() << "SaPlotter::open raised an exception.";
        return false;
    }
}

qint64 SaPlotter::write(const QByteArray &chunk)
{
    int error = 0;
    const qint64 written = handle.write(chunk, error);
    // A partial write counts as a failure too: 100 of 256 bytes written gives 0, not 100.
    if (error != 0 || written != chunk.size()) {
        qDebug() << "Last error: " << error;
        return 0;
    }
    return written;
}

bool SaPlotter::close()
{
    // A handle that is not open gives false, so a second close reports false as well.
    if (!handle.isOpen())
        return false;
    return handle.close();
}
