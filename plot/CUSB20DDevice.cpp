/*
 * Wraps the device's control codes in small typed calls that share one helper, which hands each of
 * them to IoControl and passes its success and error back.
 */
#include "CUSB20DDevice.h"

#include <QByteArray>

bool CUSB20DDevice::control(quint32 code, const void *input, qint64 inputLength, void *output, qint64 outputLength,
                            int &error)
{
    // The byte count goes no further, so callers learn whether a control succeeded but not how
    // much came back.
    qint64 count = 0;
    return IoControl(code, input, inputLength, output, outputLength, count, error, true);
}

bool CUSB20DDevice::SetControl0C(quint32 value, int &error)
{
    return control(0x22200C, &value, sizeof value, nullptr, 0, error);
}

bool CUSB20DDevice::SetControl10(quint32 value, int &error)
{
    return control(0x222010, &value, sizeof value, nullptr, 0, error);
}

bool CUSB20DDevice::Control80(int &error)
{
    return control(0x222080, nullptr, 0, nullptr, 0, error);
}

bool CUSB20DDevice::QueryControl84(quint32 &value, int &error)
{
    return control(0x222084, nullptr, 0, &value, sizeof value, error);
}

bool CUSB20DDevice::GetDeviceString(QString &text, int &error)
{
    // The buffer starts zeroed, so a shorter answer still ends in a zero byte, where the
    // conversion to text stops.
    QByteArray buffer(1024, '\0');
    const bool ok = control(0x222000, nullptr, 0, buffer.data(), buffer.size(), error);
    text = ok ? QString::fromLocal8Bit(buffer.constData()) : QString();
    return ok;
}

// Uses the same control code as QueryControl40On(); only the input word differs, 0 here and 1
// there.
bool CUSB20DDevice::QueryControl40Off(quint32 &value, int &error)
{
    const quint32 off = 0;
    return control(0x222040, &off, sizeof off, &value, sizeof value, error);
}

bool CUSB20DDevice::QueryControl40On(quint32 &value, int &error)
{
    const quint32 on = 1;
    return control(0x222040, &on, sizeof on, &value, sizeof value, error);
}

void CUSB20DDevice::GetErrorText(quint32 code, QString &text) const
{
    // Codes other than these three are left to the base class.
    switch (code) {
    case kTimeout: text = QStringLiteral("Timeout."); break;
    case kTargetBusy: text = QStringLiteral("Target is busy."); break;
    case kDataClear: text = QStringLiteral("Data clear."); break;
    default: CDevice::GetErrorText(int(code), text, 9, 1); break;
    }
}
