/*
 * Sends a job to a cutter over a serial port. open() looks up the port for the device record, sets
 * the line up and stores it in port only when all of that worked. write() splits the data into
 * packets, waits for CTS before each one and drains the line after it. write() returns -1 without
 * an open port, while close() may be called at any time.
 */
#include "CutterPlotter.h"

#include "DevicePermission.h"
#include "SerialLineDrain.h"
#include "SerialPortCatalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>
#include <QtDebug>

CutterPlotter::CutterPlotter(const QByteArray &data)
    : AbstractPlotter(data)
{
    qDebug() << "CutterPlotter::CutterPlotter";
}

CutterPlotter::~CutterPlotter()
{
    // A virtual call in a destructor runs this class's own close(), not an override of a derived
    // class.
    close();
}

bool CutterPlotter::open()
{
    try {
        const SerialPortEntry found = findSerialPortByVid(device);
        if (found.isNull())
            return false;
        // The old line goes first, as it may hold the very port that is opened next.
        close();
        auto line = std::make_unique<QSerialPort>();
        line->setPortName(found.systemLocation);
        line->setReadBufferSize(4096);
        if (!line->open(QIODevice::ReadWrite)) {
            if (line->error() == QSerialPort::PermissionError)
                refuseOpen(noSerialPermissionText(found.systemLocation));
            return false;
        }

        const QString baud = device.baudrate();
        // An empty text takes the default, 57600 for id 14 and 38400 for the others.
        const int rate = !baud.isEmpty() ? baud.toInt() : (device.id() == 14 ? 57600 : 38400);
        bool set = line->setBaudRate(rate);

        const QString parity = device.parity();
        // A parity code outside 0 to 3 leaves the port's setting alone and does not fail the
        // set-up, unlike data bits outside 5 to 8.
        switch (parity.isEmpty() ? 0 : parity.toInt()) {
        case 0: set = set && line->setParity(QSerialPort::NoParity); break;
        case 1: set = set && line->setParity(QSerialPort::OddParity); break;
        case 2: set = set && line->setParity(QSerialPort::EvenParity); break;
        case 3: set = set && line->setParity(QSerialPort::MarkParity); break;
        default: break;
        }
        const QString dataBits = device.databit();
        const int bits = dataBits.isEmpty() ? 8 : dataBits.toInt();
        if (bits >= 5 && bits <= 8)
            set = set && line->setDataBits(QSerialPort::DataBits(bits));
        else
            set = false;
        const QString stopBits = device.stopbit();
        switch (stopBits.isEmpty() ? 1 : stopBits.toInt()) {
        case 1: set = set && line->setStopBits(QSerialPort::OneStop); break;
        case 2: set = set && line->setStopBits(QSerialPort::TwoStop); break;
        case 3: set = set && line->setStopBits(QSerialPort::OneAndHalfStop); break;
        default: break;
        }
        set = set && line->setFlowControl(QSerialPort::HardwareControl);
        if (!set) {
            qWarning() << "CutterPlotter: line set-up failed:" << line->errorString();
            return false; // the port is released with `line`
        }

        // Ids 11 and 45 get packets of 40 bytes. For the others the job's length is the limit, so
        // a chunk no longer than the job goes out in one piece.
        packetSize = (device.id() == 11 || device.id() == 45) ? 40 : data.size();
        line->clear(QSerialPort::AllDirections);
        line->pinoutSignals();
        // An error on reading the signals marks a line without modem status, and clearToSend()
        // then lets packets pass. The error is cleared so that it is not mistaken for a later one.
        hasModemLines = line->error() == QSerialPort::NoError;
        line->clearError();
        port = std::move(line);
        return true;
    } catch (...) {
        qWarning() << "CutterPlotter::open raised an exception.";
        port.reset();
        return false;
    }
}

bool CutterPlotter::clearToSend()
{
    if (!hasModemLines)
        return true;
    return port->pinoutSignals().testFlag(QSerialPort::ClearToSendSignal);
}

bool CutterPlotter::waitForClearToSend()
{
    QElapsedTimer clock;
    clock.start();
    while (!clearToSend()) {
        if (cancelRequested || clock.elapsed() > ctsTimeoutMs)
            return false;
        // Events of this thread are handled during the wait, so slots can run in the middle of
        // write().
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

qint64 CutterPlotter::write(const QByteArray &chunk)
{
    if (!port || !port->isOpen())
        return -1;
    try {
        // With a packet size of 40, a chunk of 100 bytes goes out as 40, 40 and 20. A size of 0
        // sends the chunk whole.
        const int step = packetSize > 0 ? packetSize : chunk.size();
        qint64 sent = 0;
        while (sent < chunk.size()) {
            if (!waitForClearToSend()) {
                qWarning() << "CutterPlotter: the cutter did not raise CTS.";
                return -1;
            }
            // By length: HPGL may carry zero bytes of its own.
            const QByteArray packet = chunk.mid(int(sent), step);
            // The line is drained before the next CTS check, so that the check is not made while
            // this packet still waits in the buffer.
            if (port->write(packet) != packet.size() || !drainSerialPort(*port, *this, kSerialWriteTimeoutMs))
                return -1;
            sent += packet.size();
        }
        return sent;
    } catch (...) {
        qWarning() << "CutterPlotter::write raised an exception.";
        return -1;
    }
}

// Without a port there is nothing to do, and the result is still true.
bool CutterPlotter::close()
{
    if (port) {
        port->close();
        port.reset();
    }
    return true;
}
