/*
 * Checks how a back end answer is read into code, message and data, and how the service address
 * comes from the settings or from a built-in default. The first test feeds literal texts to the
 * parser. The second works on the shared settings, so it removes the address key before and after
 * its checks; its request is built and inspected but not sent.
 */
#include "cloud/BackendReply.h"
#include "cloud/BackendService.h"

#include "svg/context/CSVGContext.h"
#include "../support/TempSettings.h"

#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

TEST(BackendReply, Envelope)
{
    struct Case
    {
        const char *text;
        bool object;
        int code;
        const char *msg;
    };
    // A code given as the string "1" reads as the number 1 and a missing code as 0. A top level
    // that is no object, such as an array or an empty text, gives code 0 and an empty message.
    const Case cases[] = {
        {R"({"code":1,"msg":"","data":{"url":"u"}})", true, 1, ""},
        {R"({"code":"1","msg":"ok"})", true, 1, "ok"},
        {R"({"code":0,"msg":"Account or password error","data":null})", true, 0, "Account or password error"},
        {R"({"msg":"no code"})", true, 0, "no code"},
        {R"([1,2])", false, 0, ""},
        {"not json", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case &c : cases) {
        const BackendReply reply = BackendReply::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(reply.isObject(), c.object) << c.text;
        EXPECT_EQ(reply.code(), c.code) << c.text;
        EXPECT_EQ(reply.succeeded(), c.code == 1) << c.text;
        EXPECT_EQ(reply.msg(), QString::fromUtf8(c.msg)) << c.text;
    }
    EXPECT_EQ(BackendReply::parse(QString::fromUtf8(cases[0].text)).data().toObject().value("url").toString(), "u");
}

TEST(BackendService, ApiBaseUrlIsASettingWithBuiltInDefault)
{
    CSVGContext::openSettings()->remove(QLatin1String(BackendService::ApiBaseUrlKey));
    EXPECT_EQ(BackendService::apiBaseUrl(), QString::fromLatin1(BackendService::DefaultApiBaseUrl));
    EXPECT_TRUE(BackendService::apiBaseUrl().endsWith(QLatin1String("/api/")));

    // Stored without its final slash, the address must come back with one, because "user/index" is
    // joined directly to it.
    CSVGContext::openSettings()->setValue(QLatin1String(BackendService::ApiBaseUrlKey), "http://127.0.0.1:8765/api");
    EXPECT_EQ(BackendService::apiBaseUrl(), QStringLiteral("http://127.0.0.1:8765/api/"));
    HttpRequest request = BackendService::request(QStringLiteral("user/index"), QStringLiteral("t0k"));
    const QNetworkRequest built = request.buildNetworkRequest(HttpRequest::Post);
    EXPECT_EQ(built.url().toString(), QStringLiteral("http://127.0.0.1:8765/api/user/index"));
    EXPECT_EQ(built.rawHeader("token"), QByteArray("t0k"));
    CSVGContext::openSettings()->remove(QLatin1String(BackendService::ApiBaseUrlKey));
}

} // namespace
