#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>

// POST-policy uploads of the object storage (signature version
// "OSS4-HMAC-SHA256"): the back end issues a policy signed with the storage
// account's secret, the storage checks it before it keeps a file.
namespace PostPolicy {

struct Credentials
{
    QString accessKeyId;
    QString secret;
};

// Reads "accessKeyId secret" from the file.
bool load(const QString &path, Credentials *credentials);
// As load(); a missing file is created with a fresh pair, readable by its
// owner only. False when neither works.
bool loadOrCreate(const QString &path, Credentials *credentials);

// "AK/yyyyMMdd/region/oss/aliyun_v4_request"
QString credential(const QString &accessKeyId, const QString &day, const QString &region);
// Lowercase hex of the signature of the Base64 policy text.
QString sign(const QString &secret, const QString &day, const QString &region, const QByteArray &policyBase64);

// What the signature endpoint hands out for one file.
struct Issued
{
    QString policy;
    QString signature;
    QString credential;
    QString date;
};
// A policy for one exact key (or, with keyIsPrefix, every key under it) in
// the bucket, files up to maxSize bytes, valid for lifetime seconds from now.
Issued issue(const Credentials &credentials, const QString &region, const QString &bucket, const QString &key,
             bool keyIsPrefix, qint64 maxSize, const QDateTime &now, int lifetime);

// A key names an object, never a place: no leading "/", no "\", no empty,
// "." or ".." segment, no control characters, at most 1023 bytes.
bool isSafeKey(const QString &key);

// Checks an upload's form fields against its policy and signature; empty
// when it may be stored, else the reason.
QString check(const Credentials &credentials, const QString &bucket, const QMap<QString, QString> &fields,
              qint64 size, const QDateTime &now);

} // namespace PostPolicy
