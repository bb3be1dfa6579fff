/*
 * Waits in short slices, so that a cancel, the time limit and port errors are noticed between
 * them.
 */
#include "SerialLineDrain.h"

#include "AbstractPlotter.h"

#include <QCoreApplication>

bool drainSerialPort(QSerialPort &port, const AbstractPlotter &driver, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (port.bytesToWrite() > 0) {
        if (driver.isCanceled() || clock.elapsed() > timeoutMs)
            return false;
        if (!port.waitForBytesWritten(50)) {
            if (port.error() != QSerialPort::TimeoutError && port.error() != QSerialPort::NoError)
                return false;
            // One 50 ms slice running out is normal; its error is cleared so that it does not
            // linger into later checks.
            port.clearError();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return port.error() == QSerialPort::NoError || port.error() == QSerialPort::TimeoutError;
}
