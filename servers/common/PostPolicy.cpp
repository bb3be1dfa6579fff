/*
 * Issues and checks signed upload policies for an object storage, and reads or creates the key
 * pair they are signed with. issue() writes the limits of one upload as JSON, encodes it in base64
 * and signs that text; check() signs the received text again, compares, and then holds the upload
 * to each condition in it. Both sides share sign(), kVersion and the layout of the credential, so
 * a change to one of these must suit both. Nothing is kept between calls.
 */
#include "servers/common/PostPolicy.h"

#include "servers/common/SecretText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace PostPolicy {

namespace {

const char *const kVersion = "OSS4-HMAC-SHA256";

// Qt takes the message first and the key second; this helper turns them round so that the key
// chain in sign() reads in order.
QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

} // namespace

bool load(const QString &path, Credentials *credentials)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // simplified() trims the ends and makes each run of white space one blank, so the closing
    // newline does no harm. An empty file splits into one empty part and is refused; on failure
    // the caller's credentials stay untouched.
    const QList<QByteArray> parts = file.readAll().simplified().split(' ');
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return false;
    *credentials = {QString::fromLatin1(parts[0]), QString::fromLatin1(parts[1])};
    return true;
}

bool loadOrCreate(const QString &path, Credentials *credentials)
{
    // An existing file is never replaced: if it is malformed the call fails, and the keys in it
    // stay as they are.
    if (QFile::exists(path))
        return load(path, credentials);
    QFile file(path);
    *credentials = {QStringLiteral("LTAI") + randomSecretText(20), randomSecretText(40)};
    // NewOnly makes the open fail if another process has created the file since the test above.
    // The new pair is already in the caller's credentials then, so they must not be used after a
    // false.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // Set before the write, so that the keys go into a file already limited to its owner.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray line = (credentials->accessKeyId + QLatin1Char(' ') + credentials->secret + QLatin1Char('\n')).toLatin1();
    // The write may only fill a buffer; flush() brings out errors such as a full disk.
    return file.write(line) == line.size() && file.flush();
}

QString credential(const QString &accessKeyId, const QString &day, const QString &region)
{
    // check() takes this apart at "/" into five parts: id, day, region and the two fixed words. A
    // "/" inside the id or region would shift them.
    return accessKeyId + QLatin1Char('/') + day + QLatin1Char('/') + region + QStringLiteral("/oss/aliyun_v4_request");
}

QString sign(const QString &secret, const QString &day, const QString &region, const QByteArray &policyBase64)
{
    // Each result is the key of the next round, so the final key holds for one day and one region.
    // The secret itself never signs a policy directly.
    QByteArray key = hmac("aliyun_v4" + secret.toUtf8(), day.toUtf8());
    key = hmac(key, region.toUtf8());
    key = hmac(key, "oss");
    key = hmac(key, "aliyun_v4_request");
    // What is signed is the base64 text, not the JSON, so a policy that is decoded and encoded
    // anew may no longer match.
    return QString::fromLatin1(hmac(key, policyBase64).toHex());
}

Issued issue(const Credentials &credentials, const QString &region, const QString &bucket, const QString &key,
             bool keyIsPrefix, qint64 maxSize, const QDateTime &now, int lifetime)
{
    // Day and date come from the same UTC instant, so the date starts with the day, as check()
    // demands.
    const QDateTime utc = now.toUTC();
    const QString day = utc.toString(QStringLiteral("yyyyMMdd"));
    Issued issued;
    issued.date = utc.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    issued.credential = credential(credentials.accessKeyId, day, region);
    // The object entries must match exactly and the length range includes both ends. With
    // keyIsPrefix any key that begins with the given text passes, otherwise just the key itself.
    const QJsonArray conditions{
        QJsonObject{{"bucket", bucket}},
        QJsonObject{{"x-oss-signature-version", kVersion}},
        QJsonObject{{"x-oss-credential", issued.credential}},
        QJsonObject{{"x-oss-date", issued.date}},
        QJsonArray{"content-length-range", 0, double(maxSize)},
        QJsonArray{keyIsPrefix ? "starts-with" : "eq", "$key", key},
    };
    const QJsonObject policy{{"expiration", utc.addSecs(lifetime).toString(Qt::ISODate)}, {"conditions", conditions}};
    const QByteArray encoded = QJsonDocument(policy).toJson(QJsonDocument::Compact).toBase64();
    issued.policy = QString::fromLatin1(encoded);
    issued.signature = sign(credentials.secret, day, region, encoded);
    return issued;
}

bool isSafeKey(const QString &key)
{
    // The limit counts UTF-8 bytes, not characters: 341 characters of three bytes each make 1023
    // and pass, 342 make 1026 and do not.
    if (key.isEmpty() || key.toUtf8().size() > 1023 || key.startsWith(QLatin1Char('/')) || key.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : key) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    for (const QString &segment : key.split(QLatin1Char('/'))) {
        // A trailing "/" is the folder form of a key; other empty segments are not.
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    // "a/b/" passes here and "a//b" does not.
    return !key.contains(QStringLiteral("//"));
}

// Returns an empty text when the upload is allowed, else the reason for the refusal. The bucket
// and size come from the caller, not from the form's fields.
QString check(const Credentials &credentials, const QString &bucket, const QMap<QString, QString> &fields,
              qint64 size, const QDateTime &now)
{
    if (fields.value(QStringLiteral("x-oss-signature-version")) != QLatin1String(kVersion))
        return QStringLiteral("Unsupported signature version");
    const QStringList scope = fields.value(QStringLiteral("x-oss-credential")).split(QLatin1Char('/'));
    const QString date = fields.value(QStringLiteral("x-oss-date"));
    if (scope.size() != 5 || scope[0] != credentials.accessKeyId || scope[3] != QLatin1String("oss")
        || scope[4] != QLatin1String("aliyun_v4_request") || !date.startsWith(scope[1]))
        return QStringLiteral("Invalid credential");
    const QByteArray encoded = fields.value(QStringLiteral("policy")).toLatin1();
    // Day and region are taken from the credential sent with the form; altering them changes the
    // derived key and so the expected signature.
    const QString expected = sign(credentials.secret, scope[1], scope[2], encoded);
    if (!equalInConstantTime(expected.toLatin1(), fields.value(QStringLiteral("x-oss-signature")).toLatin1()))
        return QStringLiteral("Signature does not match");
    // The policy is read only after its signature has matched, so the conditions below are those
    // that were signed.
    const QJsonObject policy = QJsonDocument::fromJson(QByteArray::fromBase64(encoded)).object();
    const QDateTime expiration = QDateTime::fromString(policy.value(QStringLiteral("expiration")).toString(), Qt::ISODate);
    // A policy ends in the very second it names: an expiration equal to now is refused.
    if (!expiration.isValid() || expiration <= now)
        return QStringLiteral("Policy expired");
    bool keyCovered = false;
    bool sizeCovered = false;
    const QString key = fields.value(QStringLiteral("key"));
    for (const QJsonValue &entry : policy.value(QStringLiteral("conditions")).toArray()) {
        if (entry.isObject()) {
            const QJsonObject condition = entry.toObject();
            for (auto it = condition.begin(); it != condition.end(); ++it) {
                // A field the form lacks reads as an empty text, so it fails any condition that
                // asks for a value.
                const QString actual = it.key() == QLatin1String("bucket") ? bucket : fields.value(it.key());
                if (actual != it.value().toString())
                    return QStringLiteral("Policy condition failed: %1").arg(it.key());
                keyCovered = keyCovered || it.key() == QLatin1String("key");
            }
            continue;
        }
        const QJsonArray condition = entry.toArray();
        const QString op = condition.at(0).toString();
        if (op == QLatin1String("content-length-range")) {
            // Both ends are allowed: with a range of 0 to 67108864 a file of 67108864 bytes passes
            // and one byte more fails.
            if (size < qint64(condition.at(1).toDouble()) || size > qint64(condition.at(2).toDouble()))
                return QStringLiteral("Policy condition failed: content-length-range");
            sizeCovered = true;
            continue;
        }
        // Drops the "$" before the field's name: "$key" becomes "key".
        const QString name = condition.at(1).toString().mid(1);
        const QString actual = name == QLatin1String("bucket") ? bucket : fields.value(name);
        const QString value = condition.at(2).toString();
        // An operator other than these two fails the check instead of being skipped, and so does
        // an entry that is neither object nor array.
        const bool ok = op == QLatin1String("eq") ? actual == value
                        : op == QLatin1String("starts-with") ? actual.startsWith(value)
                                                             : false;
        if (!ok)
            return QStringLiteral("Policy condition failed: %1").arg(name);
        keyCovered = keyCovered || name == QLatin1String("key");
    }
    // A policy that says nothing of the key or the size would admit any.
    if (!keyCovered || !sizeCovered)
        return QStringLiteral("Policy does not bound the key and size");
    return QString();
}

} // namespace PostPolicy
