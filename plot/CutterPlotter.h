#pragma once

#include "AbstractPlotter.h"

#include <memory>

class QSerialPort;

// A cutter on a serial line that paces the job by the CTS line: each packet
// goes out only after the cutter raises CTS.
class CutterPlotter : public AbstractPlotter
{
public:
    explicit CutterPlotter(const QByteArray &data);
    ~CutterPlotter() override;

    bool close() override;
    bool open() override;
    qint64 write(const QByteArray &chunk) override;
    void flush() override {}

    qint32 packetBytes() const { return packetSize; }
    // How long one packet may wait for CTS before the write fails.
    void setCtsTimeout(int milliseconds) { ctsTimeoutMs = milliseconds; }

protected:
    // Whether the cutter lets the next packet go; a line without modem
    // status (a pseudo terminal) never holds a packet back.
    virtual bool clearToSend();

private:
    bool waitForClearToSend();

    std::unique_ptr<QSerialPort> port;
    qint32 packetSize = 0;
    bool hasModemLines = false;
    int ctsTimeoutMs = 30000;
};
