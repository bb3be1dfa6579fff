/*
 * Builds the outgoing frame and the padded session key.
 */
#include "nesting/online/NestingWire.h"

#include "nesting/online/BlowfishCtr.h"

QByteArray NestingWire::frame(const QByteArray &bytes, const QByteArray &key, bool encipher)
{
    // Compression comes first because enciphered bytes hardly shrink; an empty key sends the bytes
    // unchanged.
    const QByteArray body = (encipher && !key.isEmpty()) ? BlowfishCtr::crypt(qCompress(bytes), key) : bytes;
    QByteArray frame(4, '\0');
    // Counts the transformed body: 300 bytes give 00 00 01 2C.
    const quint32 n = static_cast<quint32>(body.size());
    frame[0] = static_cast<char>(n >> 24);
    frame[1] = static_cast<char>(n >> 16);
    frame[2] = static_cast<char>(n >> 8);
    frame[3] = static_cast<char>(n);
    return frame + body;
}

QByteArray NestingWire::sessionKeyFromShared(const QByteArray &decimal)
{
    // 20 digits gain 4 zeros, 16 gain 8.
    const int pad = 8 - decimal.size() % 8;
    return decimal + QByteArray(pad, '0');
}
