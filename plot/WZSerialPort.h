#pragma once

#include "AbstractPlotter.h"
#include "DeviceFile.h"

// A cutter whose driver exposes it as a device of the interface classes in
// the record's "factory", written to as a file.
class WZSerialPort : public AbstractPlotter
{
public:
    WZSerialPort(const QByteArray &data, bool blocking);
    ~WZSerialPort() override;

    bool close() override;
    bool open() override;
    qint64 write(const QByteArray &chunk) override;
    void flush() override {}

private:
    DeviceFile handle;
};
