#pragma once

#include "AbstractPlotter.h"

#include <QPointer>
#include <QSerialPort>

// A cutter behind a USB-serial adapter, on Qt's serial port.
class SerialPlotter : public AbstractPlotter
{
    Q_OBJECT

public:
    // The dialog owns the port object and finally deletes it.
    SerialPlotter(const QByteArray &data, QObject *dialog);
    ~SerialPlotter() override;

    bool close() override;
    bool open() override;
    qint64 write(const QByteArray &chunk) override;
    void flush() override;

    QSerialPort *port() const { return serialPort.data(); }

private:
    QPointer<QSerialPort> serialPort;
};
