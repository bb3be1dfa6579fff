#include "AbstractPlotter.h"

#include "svg/context/CSVGContext.h"

#include <QCoreApplication>
#include <QSettings>
#include <QtDebug>

#include <algorithm>
#include <exception>

AbstractPlotter::AbstractPlotter(const QByteArray &job, QObject *parent)
    : QObject(parent)
    , data(job)
{
    // The program's one settings file, where the user's "serial/buffer" is
    // stored; a QSettings of the application's own name would miss it.
    bool ok = false;
    const int buffer = CSVGContext::openSettings()->value(QStringLiteral("serial/buffer"), -1).toInt(&ok);
    // Negative (or unreadable): the whole job in one write.
    chunkSize = (!ok || buffer < 0) ? data.size() : buffer;
}

AbstractPlotter::~AbstractPlotter() = default;

void AbstractPlotter::report(const QString &text)
{
    emit statusUpdate(text, QColor(Qt::black));
}

void AbstractPlotter::refuseOpen(const QString &why)
{
    openFailureText = why;
    emit statusUpdate(why, QColor(Qt::red));
}

void AbstractPlotter::cancel()
{
    cancelRequested = true;
}

// The chunk loop shared by process() and do_plotNext(); exceptions from a
// driver count as a failed write so none leaves a slot.
int AbstractPlotter::sendChunks()
{
    const qint64 length = data.size();
    qint64 position = 0;
    int lastPercent = -1;

    auto report = [&](qint64 pos) {
        const int percent = int(std::min<qint64>(100, pos * 100 / length));
        if (percent > lastPercent) {
            lastPercent = percent;
            emit progress(percent);
        }
    };

    // A chunk size of 0 would never advance; send the rest in one write.
    const qint64 step = chunkSize > 0 ? chunkSize : length;
    report(0);

    while (!cancelRequested) {
        const QByteArray chunk = data.mid(int(position), int(std::min(step, length - position)));
        qint64 written = 0;
        try {
            written = write(chunk);
            flush();
        } catch (const std::exception &e) {
            qWarning() << "Device write raised:" << e.what();
            written = -1;
        } catch (...) {
            qWarning() << "Device write raised an unknown exception.";
            written = -1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // A driver that gave up its wait because of the cancel took nothing.
        if (written < 1 && cancelRequested)
            break;
        if (written < 1) {
            qWarning() << "Failed to write data to device.";
            emit statusUpdate(tr("Failed to write data to device."), QColor(Qt::red));
            return WriteFailed;
        }
        position += written;
        report(position);
        if (position >= length)
            return Done;
    }

    emit statusUpdate(QStringLiteral("Bailing out of plot, canceled!"), QColor(Qt::darkRed));
    emit canceled();
    return Canceled;
}

void AbstractPlotter::process()
{
    if (data.isEmpty()) {
        emit statusUpdate(QStringLiteral("There is nothing to plot!"), QColor(Qt::darkRed));
        emit finished(Done);
        return;
    }

    cancelRequested = false;
    emit statusUpdate(QStringLiteral("Plotting file!"), QColor(Qt::black));

    int result = WriteFailed;
    try {
        flush();
        result = sendChunks();
    } catch (const std::exception &e) {
        qWarning() << "Plotting failed:" << e.what();
        result = WriteFailed;
    } catch (...) {
        qWarning() << "Plotting failed with an unknown exception.";
        result = WriteFailed;
    }

    emit finished(result);
    // A green "Finished!" only for a job that went through: after a cancel or
    // a failure the status line keeps saying so.
    if (result == Done)
        emit statusUpdate(tr("Finished!"), QColor(Qt::green));
}

int AbstractPlotter::do_plotNext()
{
    if (data.isEmpty())
        return Done;
    try {
        return sendChunks();
    } catch (...) {
        qWarning() << "Plotting failed with an exception.";
        return WriteFailed;
    }
}
