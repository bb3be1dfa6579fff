/*
 * Turns passwords into salted hash texts and checks passwords against them; it also hands out
 * random text and hex digests. derive() does the work in both directions: make() feeds it a fresh
 * salt and writes salt and iteration count into the text, and verify() reads them back from there
 * and repeats the derivation.
 */
#include "servers/backend/PasswordHash.h"
#include "servers/common/SecretText.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

namespace {

const int kIterations = 100000;
const int kKeyLength = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(kKeyLength, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), utf8.size(), reinterpret_cast<const unsigned char *>(salt.constData()),
                          salt.size(), iterations, EVP_sha256(), key.size(),
                          reinterpret_cast<unsigned char *>(key.data())) != 1)
        return QByteArray();
    return key;
}

} // namespace

QString PasswordHash::make(const QString &password)
{
    QByteArray salt(16, '\0');
    // fillRange() counts 32-bit words, not bytes: 16 / 4 = 4 words fill the whole salt.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(derive(password, salt, kIterations).toHex()));
}

bool PasswordHash::verify(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    // The count comes from the stored text, so changing kIterations leaves older hashes checkable.
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    const QByteArray derived = derive(password, salt, iterations);
    // A failed derivation is empty and must not match a stored hash part that decodes to nothing.
    return !derived.isEmpty() && equalInConstantTime(derived, expected);
}

QString PasswordHash::randomText(int length)
{
    return randomSecretText(length);
}

QString PasswordHash::digest(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}
