#pragma once

#include <QString>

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
};
