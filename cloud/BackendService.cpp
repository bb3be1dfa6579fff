#include "cloud/BackendService.h"

#include "svg/context/CSVGContext.h"

#include <QSettings>

const char *const BackendService::DefaultApiBaseUrl = "https://cloud.brivanto.com/api/";
const char *const BackendService::ApiBaseUrlKey = "network/api_base_url";

QString BackendService::apiBaseUrl()
{
    QString url = CSVGContext::openSettings()
                      ->value(QLatin1String(ApiBaseUrlKey), QLatin1String(DefaultApiBaseUrl))
                      .toString();
    // Paths are appended directly, so the base must end with "/".
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

HttpRequest BackendService::request(const QString &path, const QString &token)
{
    HttpRequest request = HttpRequest::create(apiBaseUrl() + path);
    request.header(QStringLiteral("token"), token);
    return request;
}
