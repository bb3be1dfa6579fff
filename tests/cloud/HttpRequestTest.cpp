/*
 * Tests the HTTP request builder in three steps: the URLs and headers it prepares, real exchanges
 * with a local back end process, and requests that time out or are refused. The exchanges with the
 * back end go through send(), which turns the callbacks into an Outcome by running a nested event
 * loop until the request completes. The server tests share one process and one demo account, so a
 * test that changes the password has to put it back.
 */
#include "cloud/HttpRequest.h"
#include "geometry/WarningPrompter.h"

#include "../servers/BackendProcess.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the callbacks of one request left behind. If finished is still false, neither success nor
// fail ran before the wait ended, which tells a lost reply from a failed one. errorCode is written
// by the fail callback alone and stays 0 otherwise.
struct Outcome
{
    bool finished = false;
    bool succeeded = false;
    QString text;
    int errorCode = 0;
    // Text that is no JSON object gives an empty object, so reading "code" from it yields 0 and
    // the checks for 1 fail cleanly.
    QJsonObject json() const { return QJsonDocument::fromJson(text.toUtf8()).object(); }
};

// Sends the request and waits for its callbacks, past the request's own time-out.
// The callbacks own the outcome and reach the loop through a guard: a reply that
// comes after the wait gave up must not write into this returned frame.
Outcome send(HttpRequest request, int verb = HttpRequest::Post)
{
    const auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    const QPointer<QEventLoop> waiting(&loop);
    request
        .success([outcome](const QString &text) {
            outcome->finished = outcome->succeeded = true;
            outcome->text = text;
        })
        .fail([outcome](const QString &text, int code) {
            outcome->finished = true;
            outcome->text = text;
            outcome->errorCode = code;
        })
        .complete([waiting]() {
            if (waiting)
                waiting->quit();
        });
    request.execute(verb);
    // The loop is the timer's context object, so a shot still pending when this function returns
    // is dropped with the loop.
    QTimer::singleShot(HttpRequest::DefaultTransferTimeout + 10000, &loop, &QEventLoop::quit);
    loop.exec();
    return *outcome;
}

TEST(HttpRequestBuild, UrlAndHeaders)
{
    {
        HttpRequest request = HttpRequest::create(QStringLiteral("http://127.0.0.1:1/api/x"));
        EXPECT_EQ(request.buildNetworkRequest(HttpRequest::Get).url().toString(), QStringLiteral("http://127.0.0.1:1/api/x"));
    }
    {
        HttpRequest request = HttpRequest::create(QStringLiteral("http://h/api/x"));
        // Chained param() calls keep their order, b before a. The space and the & are
        // percent-encoded, so "x y&z" travels as x%20y%26z and does not open a third field.
        request.param(QStringLiteral("b"), 2).param(QStringLiteral("a"), QStringLiteral("x y&z"));
        EXPECT_EQ(request.buildNetworkRequest(HttpRequest::Get).url().toString(QUrl::FullyEncoded),
                  QStringLiteral("http://h/api/x?b=2&a=x%20y%26z"));
    }
    {
        HttpRequest request = HttpRequest::create(QStringLiteral("http://h/"));
        // Values handed over together come out in name order instead: z, a, m becomes a, m, z.
        request.params({{QStringLiteral("z"), 1}, {QStringLiteral("a"), 2}, {QStringLiteral("m"), 3}});
        EXPECT_EQ(request.buildNetworkRequest(HttpRequest::Get).url().query(), QStringLiteral("a=2&m=3&z=1"));
    }
    {
        HttpRequest request = HttpRequest::create(QStringLiteral("http://h/"));
        // Setting a header name twice replaces the first value; the two are not joined.
        request.header(QStringLiteral("token"), QStringLiteral("one")).header(QStringLiteral("token"), QStringLiteral("two"));
        request.header(QStringLiteral("Content-Type"), QStringLiteral("text/plain"));
        const QNetworkRequest get = request.buildNetworkRequest(HttpRequest::Get);
        EXPECT_EQ(get.rawHeader("token"), QByteArray("two"));
        EXPECT_EQ(get.rawHeader("Content-Type"), QByteArray("text/plain"));
        EXPECT_EQ(get.transferTimeout(), HttpRequest::DefaultTransferTimeout);
        // The text/plain set above holds for Get, but the verbs with a form body put their own
        // type in its place.
        for (int verb : {HttpRequest::Post, HttpRequest::Put, HttpRequest::Delete})
            EXPECT_EQ(request.buildNetworkRequest(verb).rawHeader("Content-Type"),
                      QByteArray("application/x-www-form-urlencoded"));
    }
    {
        HttpRequest request = HttpRequest::create(QStringLiteral("http://h/"));
        // With a JSON body set, the same Post verb announces JSON instead of the form type.
        request.json(QStringLiteral("{}"));
        EXPECT_EQ(request.buildNetworkRequest(HttpRequest::Post).rawHeader("Content-Type"),
                  QByteArray("application/json; charset=utf-8"));
    }
    {
        HttpRequest request = HttpRequest::create(QStringLiteral("http://h/"));
        // An upload gets no Content-Type at this stage, not even the form type that Post, Put and
        // Delete fall back to.
        EXPECT_TRUE(request.buildNetworkRequest(HttpRequest::Upload).rawHeader("Content-Type").isEmpty());
    }
}

TEST(HttpRequestBuild, ReplyLinesAreJoined)
{
    // The three escaped bytes are one character in UTF-8. Both kinds of line end, CR LF and LF,
    // vanish with nothing put in their place, so "line" and "second" run together.
    QByteArray body("first line\r\nsecond \xe7\xba\xbf\n");
    QBuffer buffer(&body);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(HttpRequest::readReplyText(&buffer, QStringLiteral("UTF-8")), QStringLiteral("first linesecond 线"));
}

// One back end process serves the whole suite. It starts before the first test and ends after the
// last, so what one test changes on the server is still there for the next.
class HttpRequestServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_server = new BackendProcess(s_dir->path());
        ASSERT_TRUE(s_server->start());
    }
    static void TearDownTestSuite()
    {
        // The process goes first, since it was given the folder to work in and deleting the
        // QTemporaryDir removes that folder from the disk.
        delete s_server;
        delete s_dir;
    }
    // The path is joined as plain text, so it must come without a leading slash.
    static QString url(const char *path) { return s_server->apiBaseUrl() + QLatin1String(path); }

    static QTemporaryDir *s_dir;
    static BackendProcess *s_server;
};
QTemporaryDir *HttpRequestServer::s_dir = nullptr;
BackendProcess *HttpRequestServer::s_server = nullptr;

// Logs in to the demo account with two requests: the first fetches the server's time stamp, the
// second sends it at the end of verify_code. The outcome is returned unread: a refused login still
// has succeeded set and shows itself by the code in its JSON.
Outcome logIn(const QString &base, const QString &password)
{
    const Outcome stamp = send(HttpRequest::create(base + QStringLiteral("user/getTimeStamp")));
    HttpRequest request = HttpRequest::create(base + QStringLiteral("user/loginNewNNNN"));
    request.header(QStringLiteral("token"), QString())
        .param(QStringLiteral("account"), QStringLiteral("demo"))
        .param(QStringLiteral("password"), password)
        .param(QStringLiteral("verify_code"), QStringLiteral("9b1e0c7d3f5a4e2b8c6d1a0f9e8d7c6b") + stamp.text);
    return send(std::move(request));
}

TEST_F(HttpRequestServer, FormValuesWithDelimitersArriveWhole)
{
    const Outcome first = logIn(s_server->apiBaseUrl(), s_server->demoPassword());
    ASSERT_TRUE(first.succeeded);
    // The later steps need the token from this answer, so the test stops here if the login was
    // refused.
    ASSERT_EQ(first.json().value(QStringLiteral("code")).toInt(), 1) << first.text.toStdString();
    const QString token = first.json()["data"].toObject()["userinfo"].toObject()["token"].toString();

    // Each value would split, add or change a field if sent unescaped.
    const QString newPassword = QStringLiteral("p&x=1+2 %41");
    HttpRequest change = HttpRequest::create(url("user/changepwd"));
    change.header(QStringLiteral("token"), token)
        .param(QStringLiteral("oldpassword"), s_server->demoPassword())
        .param(QStringLiteral("newpassword"), newPassword)
        .param(QStringLiteral("renewpassword"), newPassword);
    const Outcome changed = send(std::move(change));
    ASSERT_EQ(changed.json().value(QStringLiteral("code")).toInt(), 1) << changed.text.toStdString();

    EXPECT_EQ(logIn(s_server->apiBaseUrl(), newPassword).json().value(QStringLiteral("code")).toInt(), 1);
    // Had the new password been cut at its &, the server would have stored "p". That this login is
    // refused shows the field was not shortened.
    EXPECT_EQ(logIn(s_server->apiBaseUrl(), QStringLiteral("p")).json().value(QStringLiteral("code")).toInt(), 0);

    // Restore, so the suite's other tests may log in.
    const QString session = logIn(s_server->apiBaseUrl(), newPassword).json()["data"].toObject()["userinfo"].toObject()["token"].toString();
    // The second change is sent under a token from a login with the new password, not under the
    // one obtained before the first change.
    HttpRequest back = HttpRequest::create(url("user/changepwd"));
    back.header(QStringLiteral("token"), session)
        .param(QStringLiteral("oldpassword"), newPassword)
        .param(QStringLiteral("newpassword"), s_server->demoPassword())
        .param(QStringLiteral("renewpassword"), s_server->demoPassword());
    EXPECT_EQ(send(std::move(back)).json().value(QStringLiteral("code")).toInt(), 1);
}

TEST_F(HttpRequestServer, SettingsTextRoundTrip)
{
    // The text is itself JSON with line breaks, quotes, form delimiters and Chinese characters, so
    // it meets both the form encoding and the character encoding on its way.
    const QString content = QStringLiteral("{\n    \"Text\": \"中文 & = + ;\"\n}");
    const QString session = logIn(s_server->apiBaseUrl(), s_server->demoPassword())
                                .json()["data"].toObject()["userinfo"].toObject()["token"].toString();
    HttpRequest push = HttpRequest::create(url("common/setSettingConfigbyid"));
    push.header(QStringLiteral("token"), session).param(QStringLiteral("id"), 214).param(QStringLiteral("content"), content);
    EXPECT_EQ(send(std::move(push)).json().value(QStringLiteral("code")).toInt(), 1);

    HttpRequest fetch = HttpRequest::create(url("common/getSettingConfigbyid"));
    // The fetch needs the id but no token. Its reply is the stored text itself, not an envelope,
    // so "Text" is read at the top level below.
    fetch.param(QStringLiteral("id"), 214);
    EXPECT_EQ(send(std::move(fetch)).json().value(QStringLiteral("Text")).toString(), QStringLiteral("中文 & = + ;"));
}

TEST_F(HttpRequestServer, PostWithoutParametersAndRefusalReachSuccess)
{
    const Outcome stamp = send(HttpRequest::create(url("user/getTimeStamp")));
    ASSERT_TRUE(stamp.succeeded);
    // The reply is bare seconds since 1970 and no JSON. Five seconds of difference leave room for
    // a slow run.
    EXPECT_LE(qAbs(stamp.text.toLongLong() - QDateTime::currentSecsSinceEpoch()), 5);

    // A refusal is a finished reply: the envelope is the caller's to read.
    const Outcome refused = send(HttpRequest::create(url("user/index")));
    EXPECT_TRUE(refused.succeeded);
    EXPECT_EQ(refused.json().value(QStringLiteral("code")).toInt(), 401);

    // An unknown path does reach fail, and the number passed on is Qt's network error, not the
    // HTTP status 404.
    const Outcome missing = send(HttpRequest::create(url("no/such/path")));
    EXPECT_FALSE(missing.succeeded);
    EXPECT_EQ(missing.errorCode, int(QNetworkReply::ContentNotFoundError));
}

TEST(HttpRequestFailure, UnansweredRequestEndsAtItsTimeout)
{
    // This server takes connections and writes nothing, so neither an answer nor a refusal can end
    // the request; its time-out has to.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&]() { held << silent.nextPendingConnection(); });

    HttpRequest request = HttpRequest::create(QStringLiteral("http://127.0.0.1:%1/api/user/index").arg(silent.serverPort()));
    request.timeout(300);
    const Outcome outcome = send(std::move(request));
    EXPECT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.succeeded);
    // Qt ends a transfer that ran out of time by aborting it, hence the "canceled" error and not a
    // time-out error.
    EXPECT_EQ(outcome.errorCode, int(QNetworkReply::OperationCanceledError));
}

TEST(HttpRequestFailure, EachFailureWithoutCallbackWarnsOnceThroughThePrompter)
{
    // Listening and closing again yields a port that was free a moment ago, so a connection to it
    // is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();

    // No modal box: a box left open by one test would hold the next.
    struct Recorder : WarningPrompter
    {
        QStringList shown;
        void warning(const QString &title, const QString &text) override { shown << title + QLatin1Char('|') + text; }
    } recorder;
    // The installed prompter is used by the whole process, and this one lives on the stack. It is
    // taken out again after the loop, before the recorder goes out of scope.
    WarningPrompter::install(&recorder);
    const auto completed = std::make_shared<int>(0);
    QEventLoop loop;
    const QPointer<QEventLoop> waiting(&loop);
    for (int i = 0; i < 2; ++i) {
        HttpRequest::create(QStringLiteral("http://127.0.0.1:%1/api/user/index").arg(port))
            .complete([completed, waiting]() {
                // Both requests run at the same time. The first completion makes the count 1, the
                // second makes it 2 and ends the loop; the count rises even if the loop is already
                // gone.
                if (++*completed == 2 && waiting)
                    waiting->quit();
            })
            .post();
    }
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    WarningPrompter::install(nullptr);
    EXPECT_EQ(*completed, 2);
    // Two identical failures must give two entries: the warnings are not merged, and none is shown
    // twice.
    EXPECT_EQ(recorder.shown, QStringList({QStringLiteral("Warning|Network Error"), QStringLiteral("Warning|Network Error")}));
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QMessageBox *>(widget), nullptr);
}

} // namespace
