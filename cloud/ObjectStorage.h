#pragma once

#include <QString>
#include <QList>
#include <QPair>

// Where the object-storage service takes form uploads, and the key pair that
// signs them. All are settings: a deployment sets its account's values, the
// run command the stand-in's; nothing secret is built into the program.
class ObjectStorage
{
public:
    static const char *const UploadUrlKey;
    static const char *const BucketKey;
    static const char *const AccessKeyKey;
    static const char *const SecretKeyKey;

    // Default: "/storage/upload" on the API server's scheme, host and port.
    static QString formUploadUrl();
    // Default "dravo-designs".
    static QString designBucket();
    static QString accessKey();
    static QString secretKey();

    // Where fetched objects live: default "/storage/" on the upload URL's server.
    static const char *const PublicBaseKey;
    static QString publicBaseUrl();
    // The bucket of imported SVG files (default: the design bucket).
    static const char *const ImportBucketKey;
    static QString importBucket();
    // Upload URL and bucket of packages in each of the three regions: settings
    // "storage/region<n>_url" and "storage/region<n>_bucket", by default the
    // form-upload URL and "<design bucket>-<n>".
    static QList<QPair<QString, QString>> regionalTargets();

    // The second storage service (storage areas 2 to 5), whose uploads the
    // back end signs. The text the signature request carries in "Token"
    // (setting "storage/client_token", no default).
    static const char *const ClientTokenKey;
    static QString clientToken();
    // Setting "storage/signature_url": the signature endpoint up to the region
    // code; default the API server's scheme and host (without port) and
    // "/getqrvtoken/?r=". Empty for areas outside 2 to 5.
    static const char *const SignatureUrlKey;
    static QString signatureUrl(int area);
    // Milliseconds a storage request may take (setting "storage/timeout_ms",
    // default 30000).
    static const char *const TimeoutKey;
    static int transferTimeout();
};
