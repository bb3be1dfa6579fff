#pragma once

#include <QByteArray>
#include <QString>

// Salted PBKDF2-SHA256 password hashes, stored as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
class PasswordHash
{
public:
    static QString make(const QString &password);
    static bool verify(const QString &password, const QString &stored);
    // Random text of the given length from letters and digits.
    static QString randomText(int length);
    // SHA-256 in hex; tokens are kept only in this form.
    static QString digest(const QString &text);
};
