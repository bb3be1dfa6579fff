#pragma once

#include "cloud/HttpRequest.h"

#include <QString>

// Where the program's own requests go: the API base URL (a setting, so that a
// deployment or the local stand-in can replace the built-in address) and the
// usual form POST with the login token.
class BackendService
{
public:
    static const char *const DefaultApiBaseUrl;
    static const char *const ApiBaseUrlKey;

    static QString apiBaseUrl();

    // The fixed API address of the front end's public helpers.
    static const char *const DefaultPublicApiUrl;
    static const char *const PublicApiUrlKey;
    static QString publicApiUrl();

    static HttpRequest request(const QString &path, const QString &token);
};
