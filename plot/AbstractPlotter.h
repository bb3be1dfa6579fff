#pragma once

#include "DeviceRecord.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>

// Base of every cutter driver: owns the bytes of one job and streams them to
// the device in chunks on the GUI thread, processing events between chunks so
// that a cancel can get in. A driver supplies open, close, write and flush.
class AbstractPlotter : public QObject
{
    Q_OBJECT

public:
    enum Result { Done = 0, Canceled = 1, WriteFailed = -1 };

    explicit AbstractPlotter(const QByteArray &data, QObject *parent = nullptr);
    ~AbstractPlotter() override;

    virtual bool close() = 0;
    virtual bool open() = 0;
    virtual qint64 write(const QByteArray &chunk) = 0;
    virtual void flush() = 0;

    const DeviceRecord &deviceRecord() const { return device; }
    void setDeviceRecord(const DeviceRecord &record) { device = record; }
    const QByteArray &jobData() const { return data; }
    int chunkBytes() const { return chunkSize; }
    bool isCanceled() const { return cancelRequested; }

    // A progress text for the status line, in black.
    void report(const QString &text);
    // Why the last open failed when the generic text would mislead (no
    // permission to open the node); empty otherwise.
    const QString &openFailure() const { return openFailureText; }

signals:
    void finished(int iRet);
    void canceled();
    void progress(int percent);
    void statusUpdate(QString text, QColor textColor);
    void opened();
    void closed();

public slots:
    void process();
    void cancel();
    int do_plotNext();

protected:
    // Sets openFailure() and shows it in red.
    void refuseOpen(const QString &why);

    bool cancelRequested = false;
    QByteArray data;
    qint32 chunkSize = 0;
    bool synchronous = true;
    DeviceRecord device;

private:
    int sendChunks();

    QString openFailureText;
};
