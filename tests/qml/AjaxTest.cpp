// The pages' request helpers, run in a QML engine against a scripted server.
#include "qml/FrontEndResources.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers each request with the given status and body; keeps the last request.
class ScriptedServer
{
public:
    ScriptedServer(int status, const QByteArray &body)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, status, body]() {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, status, body]() {
                m_request += socket->readAll();
                const int end = m_request.indexOf("\r\n\r\n");
                if (end < 0 || m_request.size() - end - 4 < contentLength())
                    return;
                socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        });
    }

    QString apiBaseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/").arg(m_server.serverPort()); }
    QByteArray requestBody() const { return m_request.mid(m_request.indexOf("\r\n\r\n") + 4); }
    int contentLength() const
    {
        for (const QByteArray &line : m_request.left(m_request.indexOf("\r\n\r\n")).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                return line.mid(15).trimmed().toInt();
        return 0;
    }

private:
    QTcpServer m_server;
    QByteArray m_request;
};

// Posts one form through the helpers; the outcome lands in "result".
std::unique_ptr<QObject> postThroughAjax(QQmlEngine &engine, const QString &api, const QString &value)
{
    engine.rootContext()->setContextProperty(QStringLiteral("$api"), api);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick 2.15
        import "qrc:/ztqml/ajax.js" as Ajax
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
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !object->property("result").toString().isEmpty(); }, 10000));
    return object;
}

TEST(Ajax, FormValuesArrivePercentEncodedWithTheirByteCount)
{
    initFrontEndResources();
    QQmlEngine engine;
    ScriptedServer server(200, R"({"code":1})");
    const QString value = QStringLiteral("a&b=c+d %41 搜索");
    std::unique_ptr<QObject> object = postThroughAjax(engine, server.apiBaseUrl(), value);
    ASSERT_NE(object, nullptr);

    EXPECT_EQ(object->property("result").toString(), QStringLiteral(R"(success|{"code":1}|{"code":1})"));
    const QUrlQuery form(QString::fromUtf8(server.requestBody()));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("word"), QUrl::FullyDecoded), value);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
    EXPECT_EQ(server.contentLength(), server.requestBody().size());
}

TEST(Ajax, OtherStatusReachesTheFailureCallbackAndNonJsonTheSuccessOne)
{
    initFrontEndResources();
    QQmlEngine engine;
    {
        ScriptedServer server(500, "broken");
        std::unique_ptr<QObject> object = postThroughAjax(engine, server.apiBaseUrl(), QStringLiteral("x"));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->property("result").toString(), QStringLiteral("failure|broken|500"));
    }
    {
        ScriptedServer server(200, "not json");
        std::unique_ptr<QObject> object = postThroughAjax(engine, server.apiBaseUrl(), QStringLiteral("x"));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->property("result").toString(), QStringLiteral("success|not json|{}"));
    }
}

} // namespace
