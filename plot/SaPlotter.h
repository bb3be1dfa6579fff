#pragma once

#include "AbstractPlotter.h"
#include "DeviceFile.h"

// A USB cutter reached by a device path chosen from the record's "factory"
// and "vid", written with one blocking write per chunk.
class SaPlotter : public AbstractPlotter
{
public:
    explicit SaPlotter(const QByteArray &data);
    ~SaPlotter() override;

    bool close() override;
    bool open() override;
    qint64 write(const QByteArray &chunk) override;
    void flush() override {}

private:
    DeviceFile handle;
};
