#include "cloud/ObjectStorage.h"

#include "cloud/BackendService.h"
#include "svg/context/CSVGContext.h"

#include <QSettings>
#include <QUrl>

const char *const ObjectStorage::UploadUrlKey = "storage/upload_url";
const char *const ObjectStorage::BucketKey = "storage/bucket";
const char *const ObjectStorage::AccessKeyKey = "storage/access_key";
const char *const ObjectStorage::SecretKeyKey = "storage/secret_key";

namespace {

QString setting(const char *key, const QString &fallback = QString())
{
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
