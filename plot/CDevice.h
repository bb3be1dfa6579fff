#pragma once

#include "DeviceFile.h"

#include <QMutex>
#include <QString>

// A device opened by its path. Writes block until done here: an "overlapped"
// open behaves as a blocking one, so there are no events to wait on and the
// waits answer at once. Device-control requests have no meaning of their own
// on this system and fail.
class CDevice
{
public:
    enum OpenResult { Opened = 0, AlreadyOpen = 1, Refused = 2, NoEvents = 3 };
    static constexpr int kSlots = 4;

    CDevice() = default;
    virtual ~CDevice();
    CDevice(const CDevice &) = delete;
    CDevice &operator=(const CDevice &) = delete;

    virtual int Open(const QString &path, bool overlapped, int &error);
    virtual bool Close(int &error);
    virtual bool Cancel(int &error);
    virtual bool Write(const char *buffer, qint64 length, qint64 &count, int &error, bool wait);
    virtual bool Read(char *buffer, qint64 length, qint64 &count, int &error, bool wait);
    virtual bool IoControl(quint32 code, const void *input, qint64 inputLength, void *output, qint64 outputLength,
                           qint64 &count, int &error, bool wait);
    virtual bool WaitWrite(int milliseconds) { return Wait(1, milliseconds); }
    virtual bool WaitRead(int milliseconds) { return Wait(2, milliseconds); }
    virtual bool WaitIoControl(int milliseconds) { return Wait(3, milliseconds); }
    virtual bool GetWriteResult(qint64 &count, int &error, bool wait) { return GetOverlappedResult(1, count, error, wait); }
    virtual bool GetReadResult(qint64 &count, int &error, bool wait) { return GetOverlappedResult(2, count, error, wait); }
    virtual bool GetIoControlResult(qint64 &count, int &error, bool wait)
    {
        return GetOverlappedResult(3, count, error, wait);
    }
    virtual bool Wait(int slot, int milliseconds);
    virtual bool GetOverlappedResult(int slot, qint64 &count, int &error, bool wait);
    virtual bool CreateEvents() { return true; }
    virtual void CloseEvents() {}
    virtual void GetErrorText(int code, QString &text, int primaryLanguage, int subLanguage) const;

    bool isOpen() const { return file.isOpen(); }
    // The last Open was refused for lack of rights to the node.
    bool openDenied() const { return denied; }

protected:
    DeviceFile file;
    int overlappedMode = 0;
    qint64 lastCount[kSlots] = {0, 0, 0, 0};
    int lastError[kSlots] = {0, 0, 0, 0};
    QMutex lock;
    bool denied = false;
};
