/*
 * Builds addresses and requests from two base URLs, each a setting with a built-in fallback.
 * Nothing is cached here: each call looks its setting up again.
 */
#include "cloud/BackendService.h"

#include "svg/context/CSVGContext.h"

#include <QSettings>

const char *const BackendService::DefaultApiBaseUrl = "https://cloud.brivanto.com/api/";
const char *const BackendService::ApiBaseUrlKey = "network/api_base_url";
const char *const BackendService::DefaultPublicApiUrl = "https://api.brivanto.com/api/";
const char *const BackendService::PublicApiUrlKey = "network/public_api_url";

namespace {

QString baseUrlSetting(const char *key, const char *fallback)
{
    QString url = CSVGContext::openSettings()->value(QLatin1String(key), QLatin1String(fallback)).toString();
    // Paths are appended directly, so the base must end with "/".
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

} // namespace

QString BackendService::apiBaseUrl()
{
    return baseUrlSetting(ApiBaseUrlKey, DefaultApiBaseUrl);
}

QString BackendService::publicApiUrl()
{
    return baseUrlSetting(PublicApiUrlKey, DefaultPublicApiUrl);
}

// The path must come without a leading slash, as the base already ends with one: a base ending in
// "api" plus "user" gives "api/user".
HttpRequest BackendService::request(const QString &path, const QString &token)
{
    HttpRequest request = HttpRequest::create(apiBaseUrl() + path);
    request.header(QStringLiteral("token"), token);
    return request;
}
