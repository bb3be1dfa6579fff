// The application object against the real stand-in back end and a one-reply server.
#include "tests/shell/ShellTestSupport.h"

#include "cloud/LoginTokenStore.h"
#include "shell/SVGApplication.h"
#include "svg/context/CSVGContext.h"
#include "tests/servers/BackendProcess.h"
#include "tests/support/ScriptedHttpServer.h"

#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QLocale>
#include <QProgressDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Exercises the application object's settings exchange, address rules, language names, log file
// and exception handling. The network tests point the stored API address at a back-end process, a
// scripted server or a closed port, call the application and then read the outcome from
// CSVGContext and the recorded message boxes. Pushing settings finishes later and has to be waited
// for, while fetching them returns with the result in place. The fixture clears the boxes, the
// user settings and the local "hpgl" group, which outlive a single test.
SVGApplication &app()
{
    return *SVGApplication::instance();
}

// Points the application at a back end for one test.
class ApiBase
{
public:
    // The old address is read in the initialiser, before the body overwrites it. The destructor
    // puts it back, also when an ASSERT leaves the test early.
    explicit ApiBase(const QString &url)
        : m_previous(QSettings().value(QStringLiteral("network/api_base_url")).toString())
    {
        QSettings().setValue(QStringLiteral("network/api_base_url"), url);
    }
    ~ApiBase() { QSettings().setValue(QStringLiteral("network/api_base_url"), m_previous); }

private:
    QString m_previous;
};

// Signs the demo account in and returns its session token.
QString logIn(const BackendProcess &server)
{
    QNetworkAccessManager manager;
    // Makes the post synchronous: a local event loop runs until the reply has finished. The body
    // can still be read after deleteLater, because the deletion waits for a later return to an
    // event loop.
    const auto post = [&](const QString &path, const QByteArray &body) {
        QNetworkRequest request{QUrl(server.apiBaseUrl() + path)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        QNetworkReply *reply = manager.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return reply->readAll();
    };
    // The stamp has to be fetched first, because the log-in sends it back as the tail of
    // verify_code. The password is percent-encoded so that a character such as "&" or "+" does not
    // break the form body.
    const QByteArray stamp = post(QStringLiteral("user/getTimeStamp"), QByteArray());
    const QByteArray reply = post(QStringLiteral("user/loginNewNNNN"),
                                  "account=demo&password=" + QUrl::toPercentEncoding(server.demoPassword())
                                      + "&verify_code=0f3a9c1e55d24b7a8e61c0d9f2b4a7e3" + stamp);
    // Any missing level of the reply turns into an empty object, so a refused log-in gives an
    // empty token and no error here.
    return QJsonDocument::fromJson(reply).object()["data"].toObject()["userinfo"].toObject()["token"].toString();
}

// Gives 0 when the log cannot be opened, so a caller that polls it keeps waiting.
int countIn(const QString &path, const QString &what)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).count(what) : 0;
}

class SVGApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shownBoxes().clear();
        CSVGContext::instance().setUserSettings(QJsonObject());
    }
    void TearDown() override
    {
        // Removes the local values, which would otherwise override the back end's in later tests.
        QSettings().remove(QStringLiteral("hpgl"));
        CSVGContext::instance().setUserSettings(QJsonObject());
    }
};

// Each of the three keys is settled by a different layer: CanvasWidth is 12000 locally against
// 9000 on the back end, NestingMaxJob is 4 from the back end alone, and NestingInterval is 1 from
// the defaults.
TEST_F(SVGApplicationTest, LocalGroupOverBackEndRecordOverBuiltInDefaults)
{
    QTemporaryDir serverDir;
    BackendProcess server(serverDir.path());
    ASSERT_TRUE(server.start());
    ApiBase base(server.apiBaseUrl());

    // Signed out, the shop's record is refused and the user is told why.
    LoginTokenStore::instance().store(QString());
    app().pushServerSettings(SVGApplication::AdminId, QJsonObject{{"CanvasWidth", 1}, {"NestingMaxJob", 1}});
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !shownBoxes().isEmpty(); }, 10000));
    EXPECT_TRUE(shownBoxes().join('\n').contains(QStringLiteral("Please login first"))) << qPrintable(shownBoxes().join('\n'));
    // Drops the expected refusal, so that the check at the end sees only boxes shown after it.
    shownBoxes().clear();

    LoginTokenStore::instance().store(logIn(server));
    app().pushServerSettings(SVGApplication::AdminId, QJsonObject{{"CanvasWidth", 9000}, {"NestingMaxJob", 4}});
    // The count is 2 because the refused push was answered with HTTP status 200 as well; its
    // refusal is in the body of the reply. Waiting for the second line makes sure the record is
    // stored before it is fetched.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return countIn(server.logPath(), QStringLiteral("setSettingConfigbyid 200")) == 2; }, 10000));
    // The fetch below runs signed out, so reading the record does not depend on the token.
    LoginTokenStore::instance().store(QString());
    QSettings().setValue(QStringLiteral("hpgl/CanvasWidth"), 12000);

    app().fetchServerSettings();

    EXPECT_EQ(CSVGContext::instance().value(QStringLiteral("CanvasWidth")).toInt(), 12000);
    EXPECT_EQ(CSVGContext::instance().value(QStringLiteral("NestingMaxJob")).toInt(), 4);
    EXPECT_EQ(CSVGContext::instance().value(QStringLiteral("NestingInterval")).toInt(), 1);
    EXPECT_TRUE(shownBoxes().isEmpty()) << qPrintable(shownBoxes().join('\n'));
    // Closes the requests' keep-alive connections, which the stand-in would await on stopping.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SVGApplicationTest, FailedSettingsFetchEndsTheWaitWithNetworkErrorAndDefaults)
{
    // Listening and closing again yields a port number on which nothing answers, so the connection
    // fails quickly instead of timing out.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    ApiBase base(QStringLiteral("http://127.0.0.1:%1/api/").arg(closed.serverPort()));
    closed.close();

    app().fetchServerSettings();

    EXPECT_EQ(shownBoxes(), QStringList{QStringLiteral("Warning|Network Error")});
    EXPECT_EQ(CSVGContext::instance().value(QStringLiteral("NestingMaxJob")).toInt(), 1);
    // The progress dialog of the wait must not stay on screen after the failure.
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog *>(widget) && widget->isVisible());
}

TEST_F(SVGApplicationTest, SettingsReplyThatIsNoObjectChangesNothing)
{
    // The value 3 differs from the built-in 1, so finding it afterwards shows that neither the
    // reply nor the defaults replaced it.
    CSVGContext::instance().setUserSettings(QJsonObject{{"NestingMaxJob", 3}});
    ScriptedHttpServer server(200, "[]");
    ApiBase base(server.apiBaseUrl());

    app().fetchServerSettings();

    EXPECT_EQ(CSVGContext::instance().value(QStringLiteral("NestingMaxJob")).toInt(), 3);
    EXPECT_TRUE(shownBoxes().isEmpty());
}

TEST_F(SVGApplicationTest, RefusedSettingsPushShowsTheBackEndsMessage)
{
    ScriptedHttpServer server(200, R"({"code":0,"msg":"Saving failed","data":null})");
    ApiBase base(server.apiBaseUrl());

    app().pushServerSettings(SVGApplication::AdminId, QJsonObject{{"CanvasWidth", 1}});

    ASSERT_TRUE(QTest::qWaitFor([]() { return !shownBoxes().isEmpty(); }, 10000));
    // The title is compared letter for letter as the program shows it, and it differs from the
    // "Warning" of a network error.
    EXPECT_EQ(shownBoxes(), QStringList{QStringLiteral("Warring|Saving failed")});
}

TEST_F(SVGApplicationTest, ArticleListSharesTheApiHost)
{
    ApiBase base(QStringLiteral("https://cloud.example.com/api/"));
    // Scheme and host are kept, while the path "/api/" gives way to the article list's own path.
    EXPECT_EQ(app().cmsListUrl(), QStringLiteral("https://cloud.example.com/addons/cms/api/arclist"));
}

TEST_F(SVGApplicationTest, UpdaterStartsOnlyForTheBackEndsHostAndWhenItExists)
{
    ApiBase base(QStringLiteral("https://cloud.example.com/api/"));
    const QString updater = QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(SVGApplication::UpdaterProgram));
    // The host is the right one, but the program file does not exist yet, so the answer is empty.
    EXPECT_EQ(app().updaterFor(QStringLiteral("https://cloud.example.com/setup.exe")), QString());

    QFile file(updater);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty file marked executable is enough, because the updater is only looked up here and
    // not run.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const struct
    {
        const char *url;
        bool starts;
    } cases[] = {
        {"https://cloud.example.com/setup.exe", true},
        {"https://CLOUD.example.com/setup.exe", true},
        {"https://evil.example.net/setup.exe", false},
        {"http://cloud.example.com/setup.exe", false},
        {"file:///tmp/setup.exe", false},
        {"not a url", false},
        {"", false},
    };
    // The host is compared without regard to case, but the scheme has to match too: the same host
    // over plain http gets no updater, nor does a local file or text that is no URL.
    for (const auto &c : cases)
        EXPECT_EQ(app().updaterFor(QLatin1String(c.url)).isEmpty(), !c.starts) << c.url;
    QFile::remove(updater);
}

TEST_F(SVGApplicationTest, LanguageNamesAndNumberFormat)
{
    const struct
    {
        const char *argument;
        const char *language;
    } cases[] = {{"zh-cn", "zh_cn"}, {"Chinese", "zh_cn"}, {"en", "en"}, {"", "en"}, {"ru", "ru"}};
    for (const auto &c : cases) {
        app().setLanguage(QLatin1String(c.argument));
        EXPECT_EQ(app().language(), QLatin1String(c.language)) << c.argument;
        // The default locale must write numbers without group separators in every language, so
        // 1234567 does not become 1,234,567.
        EXPECT_EQ(QLocale().toString(1234567), QStringLiteral("1234567")) << c.argument;
    }
    app().setLanguage(QStringLiteral("en"));
}

TEST_F(SVGApplicationTest, MessagesGoToTodaysLogFile)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    ASSERT_TRUE(QDir().mkpath(folder));
    // The name is today's date in Qt's text form with ".log" after it. The file is removed first
    // so that it holds only what this test logs.
    const QString path = QDir(folder).filePath(QDate::currentDate().toString(Qt::TextDate) + QStringLiteral(".log"));
    QFile::remove(path);

    qDebug("first line %d", 1);
    qWarning("second line");
    qInfo("not written");

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    // Splitting gives one piece more than there are line ends, so four pieces mean three line
    // ends: one after each of the two messages and one after a third line, which is checked to be
    // empty. The qInfo text therefore has no line of its own.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" Debug: first line 1 ("))) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" Warning: second line ("))) << qPrintable(lines[1]);
    EXPECT_EQ(lines[2], QString());
}

// Throws on whatever event it is sent, which stands for a handler that fails.
class Thrower : public QObject
{
public:
    bool event(QEvent *) override { throw std::runtime_error("thrown in a handler"); }
};

TEST_F(SVGApplicationTest, ExceptionInAnEventHandlerIsCaught)
{
    Thrower thrower;
    QEvent event(QEvent::User);
    // sendEvent passes through the application's notify and returns its result. False means the
    // exception was caught there and the event reported as not handled; an exception that got out
    // would fail the test.
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
}

} // namespace
