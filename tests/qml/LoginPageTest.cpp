// The log-in page against the real stand-in back end, driven by mouse and keys.
#include "cloud/LoginTokenStore.h"
#include "cloud/Trans.h"
#include "qml/FrontEndContext.h"
#include "qml/FrontEndResources.h"
#include "svg/context/CSVGContext.h"
#include "tests/servers/BackendProcess.h"
#include "tests/support/QuickInput.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TempSettings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSettings>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

// Stands in for the main window: records what the page asks of it.
class RecordingMainWindow : public QObject
{
    Q_OBJECT
public:
    // Entries stay in call order, and changeLanguage adds its argument after a colon, so tests can
    // count exact names or filter by prefix.
    QStringList calls;
    QString tokenAtLogin;
    QString staffTokenAtLogin;
    QString accountAtLogin;

    // Copies both tokens and the saved account inside the call itself. Reading them after the
    // log-in could not show whether they were stored before or after the page made this call.
    Q_INVOKABLE void afterLogin()
    {
        calls << QStringLiteral("afterLogin");
        tokenAtLogin = LoginTokenStore::instance().token();
        staffTokenAtLogin = LoginTokenStore::instance().staffToken();
        // A default-constructed QSettings opens the file named by the organization and application
        // set in SetUp, the same one the test reads.
        accountAtLogin = QSettings().value(QStringLiteral("mobile")).toString();
    }
    Q_INVOKABLE void changeLanguage(const QString &lang) { calls << QStringLiteral("changeLanguage:") + lang; }
    Q_INVOKABLE void openVideo() { calls << QStringLiteral("openVideo"); }
    Q_INVOKABLE void show() { calls << QStringLiteral("show"); }
};

namespace {

// Qt's message handler is a plain function without a user pointer, so its list lives at namespace
// scope. SetUp empties it for the next test.
QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
    // It is enough that the variable exists; its value is not looked at.
    if (qEnvironmentVariableIsSet("DRAVO_TEST_VERBOSE"))
        fprintf(stderr, "%s\n", qPrintable(message));
}

// A back end that answers the administrator parameters it is given and
// refuses everything else.
ScriptedHttpServer::Reply adminParamsOnly(const QByteArray &request, const QByteArray &adminReply)
{
    // The space after the path is the one that ends it in the HTTP request line, so a longer path
    // with the same beginning does not match.
    if (request.contains("/api/common/getAdminParams "))
        return {200, adminReply};
    // A refusal is a normal HTTP 200 whose JSON carries code 0, so the page has to look at the
    // body to notice it.
    return {200, R"({"code":0,"msg":"refused","data":null})"};
}

// A test calls openForm() or openPage(), drives items by object name and then compares the page,
// the recorder, the settings file and the back end's log. Settings and tokens are process-wide,
// which is why SetUp clears them although GoogleTest builds a new fixture for every test.
class LoginPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initFrontEndResources();
        // The offscreen platform has no OpenGL.
        static const bool software = (QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software), true);
        (void)software;
        // Format and names must be set before the first default-constructed QSettings, which takes
        // its file from them. The INI format also gives settingsText() a plain text file to
        // search.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QCoreApplication::setOrganizationName(QStringLiteral("BRIVANTO"));
        QCoreApplication::setApplicationName(QStringLiteral("BRIVANTO"));
        QSettings().clear();
        ASSERT_TRUE(m_dir.isValid());
        m_server = std::make_unique<BackendProcess>(m_dir.path());
        ASSERT_TRUE(m_server->start());
        // These singletons outlive a test. A token left by an earlier log-in would break the tests
        // that expect an empty one after a refusal.
        CSVGContext::instance().setLoginToken(QString());
        LoginTokenStore::instance().storeStaff(QString());
        g_messages.clear();
        m_previousHandler = qInstallMessageHandler(recordMessage);
    }

    void TearDown() override
    {
        // The view goes while the recorder is still installed, so messages from tearing down the
        // page do not reach the previous handler.
        m_view.reset();
        qInstallMessageHandler(m_previousHandler);
    }

    // Loads the real main.qml in a new view. An empty api means the started back end; a test that
    // needs special answers passes a scripted server's address. User type 2 is the staff log-in, 1
    // the end user's.
    void openPage(const QString &api = QString(), int userType = 1)
    {
        m_view = std::make_unique<QQuickView>();
        m_trans.attach(m_view->rootContext(), QString());
        FrontEndContext frontEnd;
        frontEnd.mainWindow = &m_mainWindow;
        frontEnd.view = m_view.get();
        frontEnd.dataCenterButton = &m_dataButton;
        frontEnd.designCenterButton = &m_designButton;
        frontEnd.appVersion = QStringLiteral("6.5.3");
        frontEnd.apiBaseUrl = api.isEmpty() ? m_server->apiBaseUrl() : api;
        frontEnd.userType = userType;
        frontEnd.macAddresses = QStringLiteral("AA:BB:CC:DD:EE:FF;AA:BB:CC:DD:EE:FF");
        // The context has to be filled before setSource(), because the page's bindings and
        // start-up code are evaluated while it loads.
        frontEnd.publish(m_view->rootContext());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setSource(QUrl(QStringLiteral("qrc:/ztqml/main.qml")));
        // A qrc source loads synchronously, so the status is already final here and the recorded
        // messages explain a failure.
        ASSERT_EQ(m_view->status(), QQuickView::Ready) << qPrintable(g_messages.join('\n'));
        m_view->resize(1350, 750);
        m_view->show();
        m_view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // The form stays hidden until the administrator parameters have been accepted, so its
    // visibility shows that the start-up request was answered. Tests that expect a refusal there
    // use openPage() instead.
    void openForm(const QString &api = QString(), int userType = 1)
    {
        openPage(api, userType);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return item("loginForm")->isVisible(); }, 10000))
            << qPrintable(g_messages.join('\n'));
    }

    // Searches QObject children by object name. A missing name is recorded as a test failure, so
    // code that merely asks whether something exists yet calls findChild directly. The language
    // test walks childItems() for its buttons.
    QQuickItem *item(const char *name) const
    {
        auto *found = m_view->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void click(const char *name) { QuickInput::click(*m_view, item(name)); }

    // Reading the text back catches lost or changed keystrokes here, before they could look like a
    // refused password.
    void type(const char *field, const QString &text)
    {
        QuickInput::type(*m_view, item(field), text);
        EXPECT_EQ(item(field)->property("text").toString(), text);
    }

    // Logs in through the page; true once the main page came up.
    bool logIn(const QString &account, const QString &password)
    {
        type("accountField", account);
        type("passwordField", password);
        click("loginButton");
        // Waiting for either outcome lets a refusal end the wait at once instead of using up the
        // 10 seconds. Because the wait succeeds in both cases, the main page is looked up again
        // afterwards; an error text or a timeout gives false.
        return QTest::qWaitFor(
            [&]() {
                // The main page does not exist before the log-in, and item() would record a
                // failure on every poll, hence the direct lookup.
                return m_view->rootObject()->findChild<QQuickItem *>(QStringLiteral("mainPage"))
                    || item("errorText")->isVisible();
            },
            10000)
            && m_view->rootObject()->findChild<QQuickItem *>(QStringLiteral("mainPage"));
    }

    // Asks the page's own function for the token. Functions written in QML return a QVariant to
    // C++, so the return argument must have that type and is converted afterwards.
    QString storedToken() const
    {
        QVariant token;
        QMetaObject::invokeMethod(m_view->rootObject(), "storedToken", Q_RETURN_ARG(QVariant, token));
        return token.toString();
    }

    // Reads the whole log anew, so a call sees the requests written up to that moment.
    QString requestLog() const
    {
        QFile file(m_server->logPath());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // sync() writes pending changes first; without it the file could lag behind what the page has
    // set. The raw text is returned so that a secret is found under whatever key it was saved.
    QString settingsText() const
    {
        QSettings settings;
        settings.sync();
        QFile file(settings.fileName());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // Talks to the back end without the page, to check a token or prepare an account. A body that
    // is not a JSON object gives an empty object, whose code reads as 0 and so never passes for
    // the success value 1.
    QJsonObject post(const QString &path, const QList<QPair<QString, QString>> &form, const QString &token)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(m_server->apiBaseUrl() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        request.setRawHeader("token", token.toUtf8());
        QUrlQuery query;
        // Values are encoded beforehand because QUrlQuery leaves a plus sign as it is and takes a
        // percent sign as the start of an escape.
        for (const auto &field : form)
            query.addQueryItem(field.first, QString::fromLatin1(QUrl::toPercentEncoding(field.second)));
        QNetworkReply *reply = manager.post(request, query.toString(QUrl::FullyEncoded).toUtf8());
        // The wait runs the event loop, without which the reply would never finish.
        EXPECT_TRUE(QTest::qWaitFor([&]() { return reply->isFinished(); }, 60000));
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

    // Members are destroyed in reverse order: the view before the objects its context refers to,
    // and the folder last, after the back end that works in it.
    QTemporaryDir m_dir;
    std::unique_ptr<BackendProcess> m_server;
    RecordingMainWindow m_mainWindow;
    Trans m_trans;
    // A widget, so a QApplication must exist before the fixture is built.
    QPushButton m_dataButton;
    QPushButton m_designButton;
    std::unique_ptr<QQuickView> m_view;
    // Stays null when SetUp stops early; TearDown then installs Qt's default handler.
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(LoginPageTest, LogsInKeepsTokenOutOfTheSettingsFileAndCallsAfterLogin)
{
    openForm();
    ASSERT_TRUE(logIn(QStringLiteral("demo"), m_server->demoPassword())) << qPrintable(g_messages.join('\n'));

    EXPECT_EQ(m_mainWindow.calls.count(QStringLiteral("afterLogin")), 1);
    // The token and account were in place before the main window asked for them.
    const QString token = m_mainWindow.tokenAtLogin;
    // An empty token has to stop the test here: every string contains the empty string, so the
    // searches for the token below would fail for a misleading reason.
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(token, LoginTokenStore::instance().token());
    EXPECT_EQ(m_mainWindow.accountAtLogin, QStringLiteral("demo"));
    EXPECT_EQ(m_view->rootObject()->property("accesstoken").toString(), token);
    // The stand-in accepts the token the page stored.
    EXPECT_EQ(post(QStringLiteral("user/index"), {}, token).value(QStringLiteral("code")).toInt(), 1);
    EXPECT_EQ(storedToken(), token);
    // The back office is not offered to end users.
    EXPECT_TRUE(item("dataCenterButton")->isVisible());
    EXPECT_FALSE(item("manageButton")->isVisible());

    // The account may be remembered on disk, the token and password may not. The raw text is
    // searched for the values and QSettings for the keys, which also catches a secret saved in
    // another form.
    const QString ini = settingsText();
    EXPECT_TRUE(ini.contains(QStringLiteral("mobile=demo"))) << qPrintable(ini);
    EXPECT_FALSE(ini.contains(token));
    EXPECT_FALSE(ini.contains(m_server->demoPassword()));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("token")));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("password")));
    // The list holds what was logged since SetUp, including the loading of the page, so a secret
    // printed at any step up to here is found.
    for (const QString &message : qAsConst(g_messages)) {
        EXPECT_FALSE(message.contains(m_server->demoPassword())) << qPrintable(message);
        EXPECT_FALSE(message.contains(token)) << qPrintable(message);
    }

    const QString log = requestLog();
    // Checks that the requests were made, not their order.
    for (const char *path : {"common/getAdminParams", "common/checkUpdate", "user/getTimeStamp", "user/loginNewNNNN"})
        EXPECT_TRUE(log.contains(QLatin1String(path))) << path << qPrintable(log);
    // Administrator parameters offer "1,2": a language was applied to the main window.
    EXPECT_TRUE(m_mainWindow.calls.filter(QStringLiteral("changeLanguage:")).size() >= 1);
}

TEST_F(LoginPageTest, RefusalShowsTheBackEndsMessage)
{
    openForm();
    EXPECT_FALSE(logIn(QStringLiteral("demo"), QStringLiteral("not-the-password")));
    EXPECT_EQ(item("errorText")->property("text").toString(), QStringLiteral("Account or password error"));
    EXPECT_TRUE(m_mainWindow.calls.filter(QStringLiteral("afterLogin")).isEmpty());
    // SetUp left the token empty, so this shows that the refused attempt stored nothing.
    EXPECT_TRUE(LoginTokenStore::instance().token().isEmpty());
}

TEST_F(LoginPageTest, StaffLogInKeepsTheStaffTokenAndMenuRightsAndOffersManage)
{
    // An empty password would be found in any text and make the searches below fail for the wrong
    // reason.
    ASSERT_FALSE(m_server->staffPassword().isEmpty());
    openForm(QString(), 2);
    ASSERT_TRUE(logIn(QStringLiteral("staff"), m_server->staffPassword())) << qPrintable(item("errorText")->property("text").toString());

    EXPECT_EQ(m_mainWindow.calls.count(QStringLiteral("afterLogin")), 1);
    const QString staffToken = m_mainWindow.staffTokenAtLogin;
    ASSERT_FALSE(staffToken.isEmpty());
    EXPECT_EQ(staffToken, LoginTokenStore::instance().staffToken());
    // The end user's token is left as it was.
    EXPECT_TRUE(LoginTokenStore::instance().token().isEmpty());
    EXPECT_EQ(m_view->rootObject()->property("accesstoken").toString(), staffToken);
    EXPECT_EQ(storedToken(), staffToken);
    // The list comparison covers the order as well as the entries.
    EXPECT_EQ(m_view->rootObject()->property("menu_ids_arr").toStringList(),
              QStringList({"khtd", "tdsj", "tdcs", "tdfx", "tqfx", "tdsh"}));

    const QString ini = settingsText();
    // Staff values use keys with a leading underscore, apart from the end user's, so both accounts
    // can be remembered side by side.
    EXPECT_TRUE(ini.contains(QStringLiteral("_mobile=staff"))) << qPrintable(ini);
    EXPECT_FALSE(QSettings().value(QStringLiteral("_id")).toString().isEmpty());
    EXPECT_FALSE(ini.contains(staffToken));
    EXPECT_FALSE(ini.contains(m_server->staffPassword()));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("_token")));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("_password")));
    for (const QString &message : qAsConst(g_messages)) {
        EXPECT_FALSE(message.contains(m_server->staffPassword())) << qPrintable(message);
        EXPECT_FALSE(message.contains(staffToken)) << qPrintable(message);
    }
    const QString log = requestLog();
    // The closing space matters: "loginNewNNNN" also begins with "loginNewN", but no space follows
    // there, so an end-user log-in does not match.
    EXPECT_TRUE(log.contains(QStringLiteral("/api/user/loginNewN ")));
    // The brackets enclose the field names, so a further or missing form field would fail this
    // too.
    EXPECT_TRUE(log.contains(QStringLiteral("[account,mac_id,mac_list,password]"))) << qPrintable(log);
    // Staff get no update offer and no time stamp.
    EXPECT_FALSE(log.contains(QStringLiteral("common/checkUpdate")));
    EXPECT_FALSE(log.contains(QStringLiteral("user/getTimeStamp")));

    // "Manage" takes the place of the end-user menu until "Data Center" brings it back.
    ASSERT_TRUE(item("manageButton")->isVisible());
    EXPECT_FALSE(item("manageButton")->property("selected").toBool());
    click("manageButton");
    // The click is handled through the event loop, so the new state is waited for; the checks
    // after it then read a settled page.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return item("manageButton")->property("selected").toBool(); }, 2000));
    EXPECT_FALSE(item("dataCenterButton")->property("selected").toBool());
    EXPECT_FALSE(item("userMenu")->isVisible());
    click("dataCenterButton");
    EXPECT_TRUE(QTest::qWaitFor([&]() { return item("userMenu")->isVisible(); }, 2000));
    EXPECT_FALSE(item("manageButton")->property("selected").toBool());

    // The next start offers the staff account, not the end user's.
    m_view.reset();
    // Plants an end-user account beside the staff one. A page that read the wrong key would now
    // offer "demo" instead of "staff".
    QSettings().setValue(QStringLiteral("mobile"), QStringLiteral("demo"));
    openForm(QString(), 2);
    EXPECT_EQ(item("accountField")->property("text").toString(), QStringLiteral("staff"));
    EXPECT_TRUE(item("passwordField")->property("text").toString().isEmpty());
}

TEST_F(LoginPageTest, StaffRefusalShowsTheBackEndsMessage)
{
    openForm(QString(), 2);
    EXPECT_FALSE(logIn(QStringLiteral("staff"), QStringLiteral("not-the-password")));
    EXPECT_EQ(item("errorText")->property("text").toString(), QStringLiteral("Account or password error"));
    // A refusal must also end the busy state, or the form would look as if it were still waiting.
    EXPECT_FALSE(item("busyIndicator")->property("running").toBool());
    EXPECT_TRUE(m_mainWindow.calls.filter(QStringLiteral("afterLogin")).isEmpty());
    EXPECT_TRUE(LoginTokenStore::instance().staffToken().isEmpty());
    EXPECT_TRUE(m_view->rootObject()->property("menu_ids_arr").toStringList().isEmpty());
}

TEST_F(LoginPageTest, EmptyPasswordSendsNothing)
{
    openForm();
    type("accountField", QStringLiteral("demo"));
    click("loginButton");
    ASSERT_TRUE(QTest::qWaitFor([&]() { return item("errorText")->isVisible(); }, 5000));
    EXPECT_EQ(item("errorText")->property("text").toString(), QStringLiteral("User name or password input error!"));
    // A request that should not happen cannot be waited for, so a wrongly sent one gets this long
    // to reach the log.
    QTest::qWait(200);
    EXPECT_FALSE(requestLog().contains(QStringLiteral("user/getTimeStamp")));
}

TEST_F(LoginPageTest, PasswordWithFormCharactersLogsIn)
{
    // The demo user takes a password that an unencoded form body would split.
    const QString session = post(QStringLiteral("user/loginNewNNNN"),
                                 {{"account", "demo"}, {"password", m_server->demoPassword()},
                                  {"verify_code", QString(32, QLatin1Char('0')) + QString::number(QDateTime::currentSecsSinceEpoch())}},
                                 QString())
                                .value(QStringLiteral("data")).toObject()
                                .value(QStringLiteral("userinfo")).toObject()
                                .value(QStringLiteral("token")).toString();
    // The token is needed as the header of the password change below.
    ASSERT_FALSE(session.isEmpty());
    // Unencoded, "password=a&b=c+d %41" would be read as the password "a" and a second field b
    // with "c d A". Encoded, the value travels as "a%26b%3Dc%2Bd%20%2541" and comes back whole.
    const QString tricky = QStringLiteral("a&b=c+d %41");
    ASSERT_EQ(post(QStringLiteral("user/changepwd"),
                   {{"oldpassword", m_server->demoPassword()}, {"newpassword", tricky}, {"renewpassword", tricky}},
                   session)
                  .value(QStringLiteral("code")).toInt(),
              1);

    openForm();
    EXPECT_TRUE(logIn(QStringLiteral("demo"), tricky)) << qPrintable(item("errorText")->property("text").toString());
    EXPECT_EQ(m_mainWindow.calls.count(QStringLiteral("afterLogin")), 1);
}

TEST_F(LoginPageTest, OfferedLanguagesChooseButtonsAndTheAppliedLanguage)
{
    // A row holds the offered numbers, the saved language, the buttons to show and the language to
    // apply. With nothing saved the first offer wins ("2,10" gives en); a saved offer is kept
    // ("1,9" with ita); an unknown one falls back to the first ("1,2" with xx gives zh_cn). A
    // single offer shows no buttons.
    const struct
    {
        const char *offered;
        const char *stored;
        QStringList shown;
        const char *applied;
    } cases[] = {
        {"2,10", "", {"en", "spa"}, "en"},
        {"5", "", {}, "ko"},
        {"1,9", "ita", {"zh_cn", "ita"}, "ita"},
        {"1,2", "xx", {"zh_cn", "en"}, "zh_cn"},
    };
    // Ordered by the numbers of the offer, counted from 1: 5 is ko and 10 is spa.
    const QStringList codes = {"zh_cn", "en", "ru", "ar", "ko", "ger", "kaz", "tu", "ita", "spa"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offered);
        QSettings().setValue(QStringLiteral("lang"), QLatin1String(c.stored));
        // The recorder outlives the cases, so calls of the previous one must go before the exact
        // comparison below.
        m_mainWindow.calls.clear();
        const QByteArray params = QStringLiteral(R"({"code":1,"msg":"ok","data":{"language":"%1","data_language":"2"}})")
                                      .arg(QLatin1String(c.offered))
                                      .toUtf8();
        ScriptedHttpServer server([&](const QByteArray &request) { return adminParamsOnly(request, params); });
        openForm(server.apiBaseUrl());

        EXPECT_EQ(item("languageRow")->isVisible(), !c.shown.isEmpty());
        for (const QString &code : codes) {
            // All ten buttons must exist in every case; the offer decides their visibility alone.
            QQuickItem *button = nullptr;
            for (QQuickItem *child : item("languageRow")->childItems())
                if (child->objectName() == QStringLiteral("language_") + code)
                    button = child;
            ASSERT_NE(button, nullptr) << qPrintable(code);
            EXPECT_EQ(button->isVisible(), c.shown.contains(code)) << qPrintable(code);
        }
        // Comparing the whole filtered list also fails when a second language is applied after the
        // first.
        EXPECT_EQ(m_mainWindow.calls.filter(QStringLiteral("changeLanguage:")),
                  QStringList{QStringLiteral("changeLanguage:") + QLatin1String(c.applied)});
        EXPECT_EQ(QSettings().value(QStringLiteral("lang")).toString(), QLatin1String(c.applied));
        EXPECT_EQ(QSettings().value(QStringLiteral("data_lang")).toString(), QStringLiteral("en"));
        // The page must be gone before this case's server leaves scope at the end of the loop
        // body.
        m_view.reset();
    }
}

TEST_F(LoginPageTest, RefusedAdministratorParametersKeepTheFormHidden)
{
    ScriptedHttpServer server(200, R"({"code":0,"msg":"Invalid administrator","data":null})");
    // openForm() would wait for the very form that must not appear.
    openPage(server.apiBaseUrl());
    // The full second passes on purpose: the form must still be hidden after the refusal has had
    // time to arrive.
    QTest::qWait(1000);
    EXPECT_TRUE(item("loadingText")->isVisible());
    EXPECT_FALSE(item("loginForm")->isVisible());
}

} // namespace

#include "LoginPageTest.moc"
