#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

// Secrets of the stand-in servers: drawn from the system's random source in
// letters and digits that cannot be mistaken for each other, and compared in
// a time that does not depend on where two texts differ.
inline QString randomSecretText(int length)
{
    static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    const int size = int(sizeof(kAlphabet)) - 1;
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(size)]);
    return text;
}

inline bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
