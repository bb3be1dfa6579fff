#pragma once

#include "AbstractPlotter.h"

// A Gunner cutter through the maker's "GunnerUsb_64" library: each write
// loads it, asks the machine's status and sends the whole job at once.
class GunnerPlotter : public AbstractPlotter
{
public:
    explicit GunnerPlotter(const QByteArray &data);

    bool close() override { return true; }
    bool open() override;
    qint64 write(const QByteArray &chunk) override;
    void flush() override {}

    const QString &library() const { return libraryPath; }
    void setLibrary(const QString &path) { libraryPath = path; }

    // How long the cutter may take to accept the job.
    static constexpr int kWriteTimeoutMs = 5000;

private:
    qint64 sendJob();
    void fail(const QString &text);

    QString libraryPath;
};
