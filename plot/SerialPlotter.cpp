/*
 * Looks up the port by the record's vendor id, sets the line up from the record's text fields and
 * sends the job through it. Empty fields give 38400 baud, 8 data bits, no parity, one stop bit and
 * no flow control. A chunk counts as written only when the port has drained. The methods that use
 * the port first check the QPointer, which turns null once the dialog has deleted the port.
 */
#include "SerialPlotter.h"

#include "DevicePermission.h"
#include "SerialLineDrain.h"
#include "SerialPortCatalog.h"

#include <QtDebug>

SerialPlotter::SerialPlotter(const QByteArray &data, QObject *dialog)
    : AbstractPlotter(data)
    , serialPort(new QSerialPort(dialog))
{
    qDebug() << "SerialPlotter::SerialPlotter";
}

SerialPlotter::~SerialPlotter()
{
    // Inside a destructor this runs SerialPlotter's own close, which also emits closed().
    close();
    // Without a dialog nobody else would delete the port.
    if (serialPort && !serialPort->parent())
        delete serialPort.data();
}

bool SerialPlotter::open()
{
    try {
        const SerialPortEntry found = findSerialPortByVid(device);
        if (!serialPort || found.isNull())
            return false;
        QSerialPort &port = *serialPort;
        port.setPortName(found.systemLocation);

        const QString baud = device.baudrate();
        // The port is still closed here: QSerialPort keeps these settings and applies them when it
        // opens.
        port.setBaudRate(baud.isEmpty() ? 38400 : baud.toInt(), QSerialPort::AllDirections);

        // A value outside the list, such as "9", matches no branch and leaves the port's present
        // setting alone. Parity and stop bits below work the same way.
        const QString dataBits = device.databit();
        if (dataBits.isEmpty() || dataBits == QLatin1String("8"))
            port.setDataBits(QSerialPort::Data8);
        else if (dataBits == QLatin1String("7"))
            port.setDataBits(QSerialPort::Data7);
        else if (dataBits == QLatin1String("6"))
            port.setDataBits(QSerialPort::Data6);
        else if (dataBits == QLatin1String("5"))
            port.setDataBits(QSerialPort::Data5);

        // The codes are the values of QSerialPort::Parity, which has no 1, so "1" changes nothing.
        const QString parity = device.parity();
        if (parity.isEmpty() || parity == QLatin1String("0"))
            port.setParity(QSerialPort::NoParity);
        else if (parity == QLatin1String("2"))
            port.setParity(QSerialPort::EvenParity);
        else if (parity == QLatin1String("3"))
            port.setParity(QSerialPort::OddParity);
        else if (parity == QLatin1String("4"))
            port.setParity(QSerialPort::SpaceParity);
        else if (parity == QLatin1String("5"))
            port.setParity(QSerialPort::MarkParity);

        // As in Qt's enum, "2" is two stop bits and "3" is one and a half.
        const QString stopBits = device.stopbit();
        if (stopBits.isEmpty() || stopBits == QLatin1String("1"))
            port.setStopBits(QSerialPort::OneStop);
        else if (stopBits == QLatin1String("2"))
            port.setStopBits(QSerialPort::TwoStop);
        else if (stopBits == QLatin1String("3"))
            port.setStopBits(QSerialPort::OneAndHalfStop);

        // Compared in lower case, so the record's spelling may vary. Unlike the fields above,
        // unknown text sets a definite value: no flow control.
        const QString flow = device.flowControl().toLower();
        if (flow == QLatin1String("hardwarecontrol"))
            port.setFlowControl(QSerialPort::HardwareControl);
        else if (flow == QLatin1String("softwarecontrol"))
            port.setFlowControl(QSerialPort::SoftwareControl);
        else if (flow == QLatin1String("unknownflowcontrol"))
            port.setFlowControl(QSerialPort::UnknownFlowControl);
        else
            port.setFlowControl(QSerialPort::NoFlowControl);

        if (port.open(QIODevice::ReadWrite)) {
            emit opened();
            return true;
        }
        if (port.error() == QSerialPort::PermissionError)
            refuseOpen(noSerialPermissionText(found.systemLocation));
        else
            report(port.errorString());
        // The port did not open, so this only emits closed().
        close();
        return false;
    } catch (...) {
        qWarning() << "SerialPlotter::open raised an exception.";
        return false;
    }
}

qint64 SerialPlotter::write(const QByteArray &chunk)
{
    if (!serialPort || !serialPort->isOpen())
        return -1;
    // This only puts the bytes into Qt's buffer; the drain below does the waiting.
    const qint64 queued = serialPort->write(chunk);
    if (queued < 0)
        return -1;
    // The count only counts once the line took it: a dead line is a failure.
    if (!drainSerialPort(*serialPort, *this, kSerialWriteTimeoutMs))
        return -1;
    return queued;
}

void SerialPlotter::flush()
{
    if (serialPort && serialPort->isOpen())
        serialPort->flush();
}

bool SerialPlotter::close()
{
    if (serialPort && serialPort->isOpen()) {
        serialPort->flush();
        serialPort->close();
    }
    // Emitted even if the port was not open, so a receiver may get it twice, for example from an
    // explicit close and then from the destructor.
    emit closed();
    return true;
}
