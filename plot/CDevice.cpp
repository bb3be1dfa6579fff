/*
 * Puts an overlapped-style device interface on top of blocking DeviceFile transfers. Write, Read
 * and IoControl leave their count and error in slots 1, 2 and 3, and GetOverlappedResult reads
 * them back, so a result is ready once the call returns. The mutex is taken for opening, closing
 * and destruction.
 */
#include "CDevice.h"

#include <QMutexLocker>

#include <cerrno>
#include <cstring>

CDevice::~CDevice()
{
    QMutexLocker guard(&lock);
    file.close();
}

int CDevice::Open(const QString &path, bool overlapped, int &error)
{
    QMutexLocker guard(&lock);
    error = 0;
    if (file.isOpen())
        return AlreadyOpen;
    const DeviceFile::OpenResult result = file.open(path, error);
    // Refused covers every failed open; this flag tells missing rights apart.
    denied = result == DeviceFile::Denied;
    if (result != DeviceFile::Opened)
        return Refused;
    overlappedMode = overlapped ? 1 : 0;
    return Opened;
}

bool CDevice::Close(int &error)
{
    QMutexLocker guard(&lock);
    error = 0;
    if (!file.isOpen()) {
        error = EBADF;
        return false;
    }
    if (!file.close()) {
        error = errno;
        return false;
    }
    overlappedMode = 0;
    return true;
}

bool CDevice::Cancel(int &error)
{
    // Nothing is ever pending: every transfer completes before it returns.
    error = file.isOpen() ? 0 : EBADF;
    return error == 0;
}

bool CDevice::Write(const char *buffer, qint64 length, qint64 &count, int &error, bool)
{
    // fromRawData does not copy, so the buffer must stay valid during the write.
    count = file.write(QByteArray::fromRawData(buffer, int(length)), error);
    lastCount[1] = count;
    lastError[1] = error;
    // A short write fails even without an error: 60 of 100 bytes gives false with count 60.
    return error == 0 && count == length;
}

bool CDevice::Read(char *buffer, qint64 length, qint64 &count, int &error, bool)
{
    count = file.read(buffer, length, error);
    // Callers never see a negative count; error alone decides the return value.
    if (count < 0)
        count = 0;
    lastCount[2] = count;
    lastError[2] = error;
    return error == 0;
}

bool CDevice::IoControl(quint32, const void *, qint64, void *, qint64, qint64 &count, int &error, bool)
{
    // No vendor request has a known meaning here: never pretend it worked.
    count = 0;
    error = file.isOpen() ? EOPNOTSUPP : EBADF;
    lastCount[3] = 0;
    lastError[3] = error;
    return false;
}

bool CDevice::Wait(int slot, int)
{
    return slot >= 0 && slot < kSlots;
}

bool CDevice::GetOverlappedResult(int slot, qint64 &count, int &error, bool)
{
    // A slot outside 0 to 3 leaves count and error untouched.
    if (slot < 0 || slot >= kSlots)
        return false;
    count = lastCount[slot];
    error = lastError[slot];
    return error == 0;
}

void CDevice::GetErrorText(int code, QString &text, int, int) const
{
    text.clear();
    if (code != 0)
        text = QString::fromLocal8Bit(std::strerror(code));
}
