#pragma once

#include "servers/common/PostPolicy.h"

#include <QString>

#include <functional>

// Signed addresses of stored objects (the storage's "OSSAccessKeyId",
// "Expires" and "Signature" query): the owner of the key pair hands out an
// address that reads one object, or lists one bucket, until it expires.
namespace SignedAddress {

// Base64 of HMAC-SHA1 over "<method>\n\n\n<expires>\n/<bucket>/<key>"
// (an empty key stands for the bucket's listing).
QString signature(const QString &secret, const QString &method, const QString &bucket, const QString &key,
                  qint64 expires);
// The query to append (without "?"), its parts percent-encoded.
QString query(const PostPolicy::Credentials &credentials, const QString &method, const QString &bucket,
              const QString &key, qint64 expires);
// The same signature as a path in front of "/<bucket>/<key>":
// "/signed/<expires>/<signature, Base64 with '-' and '_', no padding>".
// Clients that append their own "?..." to an address keep it working.
QString pathPrefix(const PostPolicy::Credentials &credentials, const QString &method, const QString &bucket,
                   const QString &key, qint64 expires);
// Empty when the query's fields sign this request and have not expired, else the reason.
QString check(const PostPolicy::Credentials &credentials, const QString &method, const QString &bucket,
              const QString &key, const std::function<QString(const char *)> &field, qint64 now);

} // namespace SignedAddress
