/*
 * Runs a cutting job through a controller card: open() opens the card and queries it, write() sets
 * the parameters, hands over the bytes and starts the work, and close() releases the card. Each
 * step of write() runs only if the checked one before it returned 0; the first failure is shown in
 * red and ends the write with -1.
 */
#include "KqPlotter.h"

#include <QtDebug>

KqPlotter::KqPlotter(const QByteArray &data, double drawingLength)
    : AbstractPlotter(data)
    , feedLength(drawingLength)
{
}

KqPlotter::KqPlotter(const QByteArray &data, double drawingLength, const QString &libraryPath)
    : AbstractPlotter(data)
    , feedLength(drawingLength)
    , controller(libraryPath)
{
}

void KqPlotter::fail(const QString &text)
{
    emit statusUpdate(text, QColor(Qt::red));
}

bool KqPlotter::open()
{
    try {
        // With the library missing OpenCard gives -1, so open() fails here without asking
        // isLoaded().
        if (controller.OpenCard(0, 0, nullptr) != 0)
            return false;
        bool busy = false;
        return controller.IsBusy(busy);
    } catch (...) {
        qWarning() << "KqPlotter::open raised an exception.";
        return false;
    }
}

bool KqPlotter::close()
{
    try {
        return controller.CloseCard() == 0;
    } catch (...) {
        return false;
    }
}

qint64 KqPlotter::write(const QByteArray &chunk)
{
    try {
        return handOver(chunk);
    } catch (...) {
        fail(QStringLiteral("ERROR: GetLineData()"));
        return -1;
    }
}

// A failed controller call fails the job; it is never counted as sent.
qint64 KqPlotter::handOver(const QByteArray &chunk)
{
    controller.SetWorkStartPosition(0);
    if (controller.SetFeedParam(1, true, feedLength) != 0) {
        fail(QStringLiteral("ERROR: SetFeedParam()"));
        return -1;
    }
    // frameLength starts at -1, so segmentation is set only after a caller has stored a positive
    // length.
    if (frameLength > 0 && controller.SetSegmentitionParam(true, frameLength, overlap) != 0) {
        fail(QStringLiteral("ERROR: SetSegmentitionParam()"));
        return -1;
    }
    // GetLineData takes a writable pointer; data() detaches this copy, so the caller's chunk stays
    // unchanged.
    QByteArray bytes = chunk;
    if (controller.GetLineData(bytes.data(), uint32_t(bytes.size())) != 0) {
        fail(QStringLiteral("ERROR: GetLineData()"));
        return -1;
    }
    if (controller.StartProcess() != 0) {
        fail(QStringLiteral("ERROR: StartProcess()"));
        return -1;
    }
    return chunk.size();
}
