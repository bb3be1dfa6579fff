/*
 * Extends CDevice with typed device controls and with texts for three error codes of its own.
 */
#pragma once

#include "CDevice.h"

// The vendor USB 2.0 device of the Mimaki cutters with its device controls.
class CUSB20DDevice : public CDevice
{
public:
    static constexpr quint32 kTimeout = 0xE0080001;
    static constexpr quint32 kTargetBusy = 0xE0080002;
    static constexpr quint32 kDataClear = 0xE0080003;

    virtual bool SetControl0C(quint32 value, int &error);
    virtual bool SetControl10(quint32 value, int &error);
    virtual bool Control80(int &error);
    virtual bool QueryControl84(quint32 &value, int &error);
    virtual bool GetDeviceString(QString &text, int &error);
    virtual bool QueryControl40Off(quint32 &value, int &error);
    virtual bool QueryControl40On(quint32 &value, int &error);
    // Without the using line below, this overload would hide the GetErrorText() versions of the
    // base class.
    virtual void GetErrorText(quint32 code, QString &text) const;
    using CDevice::GetErrorText;

private:
    // Either buffer may be null with length 0, as in Control80().
    bool control(quint32 code, const void *input, qint64 inputLength, void *output, qint64 outputLength, int &error);
};
