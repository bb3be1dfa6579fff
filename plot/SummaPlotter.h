#pragma once

#include "AbstractPlotter.h"

#include <cstdint>

// A Summa cutter through the maker's "summausbx64" library: a data pipe and a
// status pipe that tells how many bytes the cutter can take now.
class SummaPlotter : public AbstractPlotter
{
public:
    using OpenFileFn = std::intptr_t (*)(const char *, int);

    explicit SummaPlotter(const QByteArray &data);

    bool close() override { return true; }
    bool open() override;
    qint64 write(const QByteArray &chunk) override;
    void flush() override {}

    const QString &library() const { return libraryPath; }
    void setLibrary(const QString &path) { libraryPath = path; }
    // How long the cutter may take to report room for the next block.
    void setCreditTimeout(int milliseconds) { creditTimeoutMs = milliseconds; }

    static constexpr int kBlockBytes = 256;

private:
    qint64 sendChunk(const QByteArray &chunk);
    void fail(const QString &text);

    QString libraryPath;
    char pipeNames[3][32] = {"PIPE00", "PIPE01", "PIPE02"};
    OpenFileFn openFileProc = nullptr;
    int creditTimeoutMs = 30000;
};

// The decimal number at the start of a status reply of `length` bytes:
// leading blanks and a sign, then digits up to the first other byte; 0
// without digits. Nothing past `length` is read.
qint64 parseCreditReply(const char *reply, qint64 length);
