/*
 * Signs requests for stored objects with a key pair and checks such signatures. query() and
 * pathPrefix() carry the text from signature() as query fields or as a path, and check()
 * recomputes it from the request at hand, so method, bucket, key and expiry must be the same at
 * both ends. Nothing is stored here: the expiry travels in the address and is part of the signed
 * text.
 */
#include "servers/common/SignedAddress.h"

#include "servers/common/SecretText.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUrl>

namespace SignedAddress {

QString signature(const QString &secret, const QString &method, const QString &bucket, const QString &key,
                  qint64 expires)
{
    // "GET", bucket "b", key "k" and expiry 100 give "GET\n\n\n100\n/b/k".
    const QByteArray text = method.toUtf8() + "\n\n\n" + QByteArray::number(expires) + "\n/" + bucket.toUtf8() + '/'
                            + key.toUtf8();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text, secret.toUtf8(), QCryptographicHash::Sha1).toBase64());
}

QString query(const PostPolicy::Credentials &credentials, const QString &method, const QString &bucket,
              const QString &key, qint64 expires)
{
    return QStringLiteral("OSSAccessKeyId=%1&Expires=%2&Signature=%3")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(credentials.accessKeyId)))
        .arg(expires)
        .arg(QString::fromLatin1(
            QUrl::toPercentEncoding(signature(credentials.secret, method, bucket, key, expires))));
}

QString pathPrefix(const PostPolicy::Credentials &credentials, const QString &method, const QString &bucket,
                   const QString &key, qint64 expires)
{
    const QByteArray standard = signature(credentials.secret, method, bucket, key, expires).toLatin1();
    // Standard Base64 may hold '/', which would split the path segment. The 20 digest bytes make
    // 28 characters with one '=', so 27 remain.
    const QByteArray urlSafe = QByteArray::fromBase64(standard).toBase64(QByteArray::Base64UrlEncoding
                                                                          | QByteArray::OmitTrailingEquals);
    return QStringLiteral("/signed/%1/%2").arg(expires).arg(QString::fromLatin1(urlSafe));
}

QString check(const PostPolicy::Credentials &credentials, const QString &method, const QString &bucket,
              const QString &key, const std::function<QString(const char *)> &field, qint64 now)
{
    const QString accessKeyId = field("OSSAccessKeyId");
    const QString given = field("Signature");
    bool ok = false;
    // A missing or non-numeric "Expires" leaves ok false and is refused below.
    const qint64 expires = field("Expires").toLongLong(&ok);
    if (accessKeyId.isEmpty() || given.isEmpty() || !ok)
        return QStringLiteral("A signed address is needed");
    if (accessKeyId != credentials.accessKeyId)
        return QStringLiteral("Invalid access key");
    // An address whose expiry equals now has already expired.
    if (expires <= now)
        return QStringLiteral("The address has expired");
    const QString expected = signature(credentials.secret, method, bucket, key, expires);
    if (!equalInConstantTime(expected.toLatin1(), given.toLatin1()))
        return QStringLiteral("Signature does not match");
    return QString();
}

} // namespace SignedAddress
