/*
 * Sends each chunk through the maker's library in blocks, and lets a block go only after the
 * status pipe has been asked for room. The library is loaded and both pipes are opened anew for
 * each chunk, so nothing stays open between writes. Failures are shown in red through statusUpdate
 * and end the write with -1; a cancel gives -1 without a message.
 */
#include "SummaPlotter.h"

#include "VendorHandle.h"
#include "VendorLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtDebug>

#include <limits>

qint64 parseCreditReply(const char *reply, qint64 length)
{
    qint64 i = 0;
    while (i < length && (reply[i] == ' ' || (reply[i] >= '\t' && reply[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < length && (reply[i] == '+' || reply[i] == '-'))
        negative = reply[i++] == '-';
    qint64 value = 0;
    for (; i < length && reply[i] >= '0' && reply[i] <= '9'; ++i) {
        // Stops before the next digit could overflow and keeps the value so far. For example, "
        // 256\r\n" gives 256 and "-5" gives -5.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + (reply[i] - '0');
    }
    return negative ? -value : value;
}

SummaPlotter::SummaPlotter(const QByteArray &data)
    : AbstractPlotter(data)
    , libraryPath(vendorLibraryPath(QStringLiteral("summausbx64")))
{
}

bool SummaPlotter::open()
{
    // Only checks that the library file is there; a library that cannot be loaded shows up in the
    // first write.
    return QFileInfo::exists(libraryPath);
}

void SummaPlotter::fail(const QString &text)
{
    emit statusUpdate(text, QColor(Qt::red));
}

qint64 SummaPlotter::write(const QByteArray &chunk)
{
    try {
        return sendChunk(chunk);
    } catch (...) {
        fail(QStringLiteral("ERROR: WriteFile()"));
        return -1;
    }
}

qint64 SummaPlotter::sendChunk(const QByteArray &chunk)
{
    ScopedVendorLibrary library(libraryPath);
    if (!library.isLoaded()) {
        fail(QStringLiteral("Error: LoadLibrary()"));
        return -1;
    }
    openFileProc = library.resolve<OpenFileFn>("open_file");
    if (!openFileProc) {
        fail(QStringLiteral("Error: open_file GetProcAddress()"));
        return -1;
    }
    // Locals are destroyed in reverse order, so both handles go before the library object they
    // depend on. Keep them declared after it.
    VendorHandle dataPipe(openFileProc(pipeNames[1], 0));
    VendorHandle statusPipe(openFileProc(pipeNames[2], 0));
    openFileProc = nullptr; // gone with the library
    if (!dataPipe.isValid() || !statusPipe.isValid()) {
        fail(QStringLiteral("ERROR: OpenUSB()"));
        return -1;
    }

    qint64 position = 0;
    while (position < chunk.size()) {
        // A chunk of 600 bytes goes out as blocks of 256, 256 and 88, and the last one needs
        // credit for only 88.
        const QByteArray block = chunk.mid(int(position), kBlockBytes);
        // Wait for the cutter's credit; a status read that fails lets the
        // block go as before, a cutter that keeps saying "no room" does not.
        QElapsedTimer clock;
        // Started afresh for each block, so the limit applies to one block and not to the whole
        // chunk.
        clock.start();
        for (;;) {
            if (cancelRequested)
                return -1;
            if (clock.elapsed() > creditTimeoutMs) {
                fail(QStringLiteral("ERROR: the cutter has no room for data"));
                return -1;
            }
            char reply[16];
            const qint64 n = statusPipe.readSome(reply, sizeof reply, 100);
            // A read that timed out or a credit below the block size, negative ones included, asks
            // again. Any other result of 0 or less sends the block.
            if (n != VendorHandle::kTimedOut && (n <= 0 || parseCreditReply(reply, n) >= block.size()))
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        if (dataPipe.writeAll(block, creditTimeoutMs) != block.size()) {
            fail(QStringLiteral("ERROR: WriteFile()"));
            return -1;
        }
        position += block.size();
    }
    return chunk.size();
}
