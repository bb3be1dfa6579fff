#pragma once

#include "AbstractPlotter.h"
#include "CUSB20DDevice.h"

#include <QUuid>

// A Mimaki cutter on the vendor USB 2.0 device of interface
// {FE05B407-0142-458B-AB3D-F7180561E884}: two vendor controls, then the chunk.
class MimakiPlotter : public AbstractPlotter
{
public:
    explicit MimakiPlotter(const QByteArray &data);
    ~MimakiPlotter() override;

    bool close() override;
    bool open() override;
    qint64 write(const QByteArray &chunk) override;
    void flush() override {}

protected:
    MimakiPlotter(const QByteArray &data, const QUuid &interfaceClass);
    // The vendor device; a virtual seam so the write path can be tried
    // against a device whose controls answer.
    virtual CUSB20DDevice &usb() { return usbDevice; }

private:
    QUuid interfaceClass;
    CUSB20DDevice usbDevice;
};
