#pragma once

#include <QByteArray>

// What both ends of a nesting session build alike: the length-prefixed
// frame around a request or reply body, and the session key from the value
// the key agreement shared.
class NestingWire
{
public:
    // A 4-byte big-endian body length, then the body; with a key and
    // encipher set, the body is compressed and enciphered first.
    static QByteArray frame(const QByteArray &bytes, const QByteArray &key, bool encipher);
    // The shared value's decimal text padded with "0" to the next multiple
    // of 8 (a full 8 when already a multiple).
    static QByteArray sessionKeyFromShared(const QByteArray &decimal);
};
