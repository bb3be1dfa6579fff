#pragma once

#include "AbstractPlotter.h"
#include "KqControllerDll.h"

// A cutter on a Kq controller card: the job is handed to the card with the
// feed and segmentation parameters, then started.
class KqPlotter : public AbstractPlotter
{
public:
    KqPlotter(const QByteArray &data, double drawingLength);
    // With the controller library at the given path.
    KqPlotter(const QByteArray &data, double drawingLength, const QString &libraryPath);

    bool close() override;
    bool open() override;
    qint64 write(const QByteArray &chunk) override;
    void flush() override {}

    double frameLength = -1.0;
    double overlap = 0.0;

private:
    qint64 handOver(const QByteArray &chunk);
    void fail(const QString &text);

    double feedLength;
    KqControllerDll controller;
};
