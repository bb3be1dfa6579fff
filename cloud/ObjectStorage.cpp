/*
 * Turns stored settings into the addresses, buckets, credentials and time-out of the storage
 * requests, with defaults built from the API address. Nothing is cached here: each call looks its
 * setting up again. Several defaults call other getters, so setting the upload URL or the design
 * bucket also moves what is derived from it.
 */
#include "cloud/ObjectStorage.h"

#include "cloud/BackendService.h"
#include "svg/context/CSVGContext.h"

#include <QSettings>
#include <QUrl>

const char *const ObjectStorage::UploadUrlKey = "storage/upload_url";
const char *const ObjectStorage::BucketKey = "storage/bucket";
const char *const ObjectStorage::AccessKeyKey = "storage/access_key";
const char *const ObjectStorage::SecretKeyKey = "storage/secret_key";
const char *const ObjectStorage::PublicBaseKey = "storage/public_base_url";
const char *const ObjectStorage::ImportBucketKey = "storage/import_bucket";
const char *const ObjectStorage::ClientTokenKey = "storage/client_token";
const char *const ObjectStorage::SignatureUrlKey = "storage/signature_url";
const char *const ObjectStorage::TimeoutKey = "storage/timeout_ms";

namespace {

QString setting(const char *key, const QString &fallback = QString())
{
    // The fallback serves only a missing key. A key stored with empty text yields that empty text.
    return CSVGContext::openSettings()->value(QLatin1String(key), fallback).toString();
}

} // namespace

QString ObjectStorage::formUploadUrl()
{
    const QUrl api(BackendService::apiBaseUrl());
    return setting(UploadUrlKey, api.resolved(QUrl(QStringLiteral("/storage/upload"))).toString());
}

QString ObjectStorage::designBucket()
{
    return setting(BucketKey, QStringLiteral("dravo-designs"));
}

QString ObjectStorage::accessKey()
{
    return setting(AccessKeyKey);
}

QString ObjectStorage::secretKey()
{
    return setting(SecretKeyKey);
}

QString ObjectStorage::publicBaseUrl()
{
    return setting(PublicBaseKey, QUrl(formUploadUrl()).resolved(QUrl(QStringLiteral("/storage/"))).toString());
}

QString ObjectStorage::importBucket()
{
    return setting(ImportBucketKey, designBucket());
}

QList<QPair<QString, QString>> ObjectStorage::regionalTargets()
{
    QList<QPair<QString, QString>> targets;
    // Region 2 reads "storage/region2_url" and "storage/region2_bucket"; without the latter and
    // with the default design bucket it gets "dravo-designs-2".
    for (int region = 1; region <= 3; ++region) {
        const QByteArray prefix = "storage/region" + QByteArray::number(region);
        targets.append({setting((prefix + "_url").constData(), formUploadUrl()),
                        setting((prefix + "_bucket").constData(),
                                designBucket() + QLatin1Char('-') + QString::number(region))});
    }
    return targets;
}

QString ObjectStorage::clientToken()
{
    return setting(ClientTokenKey);
}

QString ObjectStorage::signatureUrl(int area)
{
    static const char *const regions[] = {"hz", "hk", "m1", "e1"};
    // Guards the table below, where area 2 is entry 0 and area 5 entry 3. A new area needs both a
    // code and a wider range here.
    if (area < 2 || area > 5)
        return QString();
    const QUrl api(BackendService::apiBaseUrl());
    const QString base = setting(SignatureUrlKey, api.scheme() + QStringLiteral("://") + api.host() + QStringLiteral("/getqrvtoken/?r="));
    // The code is appended as plain text, so a configured address must end right where the code
    // belongs, as the default does with "r=".
    return base + QLatin1String(regions[area - 2]);
}

int ObjectStorage::transferTimeout()
{
    const int milliseconds = CSVGContext::openSettings()->value(QLatin1String(TimeoutKey), 30000).toInt();
    // Text that is not a number reads as 0. Zero would switch Qt's transfer time-out off, so it
    // and negative values give the default.
    return milliseconds > 0 ? milliseconds : 30000;
}
