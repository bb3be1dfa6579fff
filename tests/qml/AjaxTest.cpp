// The pages' request helpers, run in a QML engine against a scripted server.
#include "qml/FrontEndResources.h"
#include "tests/support/ScriptedHttpServer.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Posts one form through the helpers of the given script ("ajax.js" to $api,
// "ajaxpublic.js" to $publicApi); the outcome lands in "result".
std::unique_ptr<QObject> postThroughAjax(QQmlEngine &engine, const QString &api, const QString &value,
                                         const char *script = "ajax.js", const QString &publicApi = QString())
{
    // Both names go into the root context before the component is created, so code evaluated in it
    // can resolve them from the start. A second call with the same engine replaces the earlier
    // addresses.
    engine.rootContext()->setContextProperty(QStringLiteral("$api"), api);
    engine.rootContext()->setContextProperty(QStringLiteral("$publicApi"), publicApi);
    QQmlComponent component(&engine);
    // The script name is spliced between two raw strings, so the default gives the import
    // "qrc:/ztqml/ajax.js". Each callback writes its own prefix and arguments into "result", which
    // lets one string comparison check both which callback ran and what it received.
    component.setData(QByteArray(R"(
        import QtQuick 2.15
        import "qrc:/ztqml/)") + script + R"(" as Ajax
        QtObject {
            property string value
            property string result
            function send() {
                Ajax.post("user/search", Ajax.form([["word", value], ["page", 1]]), "",
                          function(text, json) { result = "success|" + text + "|" + JSON.stringify(json); },
                          function(text, status) { result = "failure|" + text + "|" + status; });
            }
        })",
                      QUrl(QStringLiteral("qrc:/ztqml/test.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_NE(object, nullptr) << qPrintable(component.errorString());
    if (!object)
        return object;
    object->setProperty("value", value);
    QMetaObject::invokeMethod(object.get(), "send");
    // The reply arrives through the event loop, so the wait ends once either callback has filled
    // "result". After a time-out the object is still returned, with an empty "result" that fails
    // the caller's comparison.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !object->property("result").toString().isEmpty(); }, 10000));
    return object;
}

TEST(Ajax, FormValuesArrivePercentEncodedWithTheirByteCount)
{
    initFrontEndResources();
    QQmlEngine engine;
    ScriptedHttpServer server(200, R"({"code":1})");
    // The value holds the form's own delimiters, a space, a literal "%41" that would turn into "A"
    // if its percent sign were sent bare, and two characters that take three bytes each in UTF-8.
    const QString value = QStringLiteral("a&b=c+d %41 搜索");
    std::unique_ptr<QObject> object = postThroughAjax(engine, server.apiBaseUrl(), value);
    ASSERT_NE(object, nullptr);

    EXPECT_EQ(object->property("result").toString(), QStringLiteral(R"(success|{"code":1}|{"code":1})"));
    const QUrlQuery form(QString::fromUtf8(server.lastBody()));
    // QUrlQuery does not read "+" as a space, so the space has to arrive percent-encoded for this
    // to match.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("word"), QUrl::FullyDecoded), value);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
    EXPECT_EQ(server.lastContentLength(), server.lastBody().size());
}

TEST(Ajax, PublicHelpersPostToTheirOwnAddress)
{
    initFrontEndResources();
    QQmlEngine engine;
    ScriptedHttpServer server(200, R"({"code":1})");
    // $api leads nowhere: only the public address may be reached.
    const QString value = QStringLiteral("x&y=z");
    std::unique_ptr<QObject> object = postThroughAjax(engine, QStringLiteral("http://127.0.0.1:1/api/"), value,
                                                      "ajaxpublic.js", server.apiBaseUrl());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->property("result").toString(), QStringLiteral(R"(success|{"code":1}|{"code":1})"));
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(server.lastBody())).queryItemValue(QStringLiteral("word"), QUrl::FullyDecoded),
              value);
}

TEST(Ajax, OtherStatusReachesTheFailureCallbackAndNonJsonTheSuccessOne)
{
    initFrontEndResources();
    QQmlEngine engine;
    {
        // Each status gets a server of its own, and the block ends its life before the next one
        // starts. The engine is shared.
        ScriptedHttpServer server(500, "broken");
        std::unique_ptr<QObject> object = postThroughAjax(engine, server.apiBaseUrl(), QStringLiteral("x"));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->property("result").toString(), QStringLiteral("failure|broken|500"));
    }
    {
        ScriptedHttpServer server(200, "not json");
        std::unique_ptr<QObject> object = postThroughAjax(engine, server.apiBaseUrl(), QStringLiteral("x"));
        ASSERT_NE(object, nullptr);
        // With status 200 the text is passed on unchanged, while the parsed argument is an empty
        // object, which JSON.stringify shows as "{}".
        EXPECT_EQ(object->property("result").toString(), QStringLiteral("success|not json|{}"));
    }
}

} // namespace
