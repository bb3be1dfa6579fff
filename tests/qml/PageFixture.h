/*
 * Starts a back-end process, loads the QML front end in a view, logs in with mouse and keys and
 * leaves the main page open for a test to work on. A derived test calls startServer() first and
 * openLoggedIn() second, since the latter takes address and passwords from the running process.
 * Lookups then go by object name and mostly wait for the item to show, because the page changes
 * through the event loop. Effects are read from the recorders, the request log and a message list
 * that a Qt message handler fills.
 */
#pragma once

// The front end's pages against the real stand-in back end (its own SQLite
// file and template library per fixture), logged in through the log-in page,
// with a recording main window.
#include "cloud/LoginTokenStore.h"
#include "cloud/Trans.h"
#include "qml/FrontEndContext.h"
#include "qml/FrontEndResources.h"
#include "svg/context/CSVGContext.h"
#include "tests/servers/BackendProcess.h"
#include "tests/support/QuickInput.h"
#include "tests/support/TempSettings.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Stands in for the main window and its two centre buttons.
class PageRecorder : public QObject
{
    Q_OBJECT
public:
    // Method names in call order; the two file methods add their arguments, separated by a bar.
    QStringList calls;

    Q_INVOKABLE void afterLogin() { calls << QStringLiteral("afterLogin"); }
    // Must exist because the page calls it, but it leaves no entry, so the language applied at
    // start-up does not disturb comparisons of the list.
    Q_INVOKABLE void changeLanguage(const QString &) {}
    Q_INVOKABLE void openVideo() { calls << QStringLiteral("openVideo"); }
    Q_INVOKABLE void show() { calls << QStringLiteral("show"); }
    Q_INVOKABLE void hide() { calls << QStringLiteral("hide"); }
    Q_INVOKABLE void close() { calls << QStringLiteral("close"); }
    Q_INVOKABLE void sendfiledata(const QString &address, const QString &name)
    {
        calls << QStringLiteral("sendfiledata ") + address + QStringLiteral(" | ") + name;
    }
    Q_INVOKABLE void sendnewfiledata(const QString &address, const QString &name)
    {
        calls << QStringLiteral("sendnewfiledata ") + address + QStringLiteral(" | ") + name;
    }
    Q_INVOKABLE void newuploadFiles() { calls << QStringLiteral("newuploadFiles"); }
    Q_INVOKABLE void uploadFilesQiniu() { calls << QStringLiteral("uploadFilesQiniu"); }

    // The pattern is anchored and ends in a space, so it takes "sendfiledata " and
    // "sendnewfiledata " entries with their arguments and leaves out "newuploadFiles".
    QStringList opened() const { return calls.filter(QRegularExpression(QStringLiteral("^send(new)?filedata "))); }

signals:
    // The recorder itself does not emit this; it is there to be connected to and emitted from
    // outside.
    void newsendtoupload(QString text);
};

namespace PageTesting {

// A static inside an inline function is one object for the whole program, so all sources that
// include this header share the list.
inline QStringList &messages()
{
    static QStringList list;
    return list;
}

inline void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messages() << message;
    if (qEnvironmentVariableIsSet("DRAVO_TEST_VERBOSE"))
        fprintf(stderr, "%s\n", qPrintable(message));
}

// The QML warnings among the recorded messages.
inline QStringList qmlWarnings()
{
    // Judged by text alone, not by message type: a qrc address or a script error's name is enough,
    // so an ordinary log line that mentions such an address counts too.
    QStringList found;
    for (const QString &message : qAsConst(messages()))
        if (message.contains(QLatin1String("qrc:/")) || message.contains(QLatin1String("TypeError"))
            || message.contains(QLatin1String("ReferenceError")))
            found << message;
    return found;
}

// Without an HTTP response the status stays 0. A missing code reads as -1, which keeps an
// unreadable answer apart from a refusal with code 0.
struct Answer
{
    int status = 0;
    QJsonObject json;
    int code() const { return json.value(QStringLiteral("code")).toInt(-1); }
};

// A POST with a plain Qt client: form fields, or a JSON body when json is set.
inline Answer post(const QString &url, const QList<QPair<QString, QString>> &form, const QString &token,
                   const QJsonObject &json = QJsonObject())
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    QByteArray body;
    // An empty JSON object counts as not given, and the form fields are sent instead.
    if (!json.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        body = QJsonDocument(json).toJson(QJsonDocument::Compact);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        QByteArrayList pairs;
        for (const auto &field : form)
            pairs << QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
        // Names and values are encoded before joining, so an ampersand or equals sign inside a
        // value cannot start a new field: "a&b" becomes "a%26b".
        body = pairs.join('&');
    }
    request.setRawHeader("token", token.toUtf8());
    QNetworkReply *reply = manager.post(request, body);
    (void)QTest::qWaitFor([&]() { return reply->isFinished(); }, 10000);
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.json = QJsonDocument::fromJson(reply->readAll()).object();
    delete reply;
    return answer;
}

// Returns the body without the status, so an error page comes back like any other content.
inline QByteArray get(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest{QUrl(url)});
    (void)QTest::qWaitFor([&]() { return reply->isFinished(); }, 10000);
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

} // namespace PageTesting

// Unlike the settings and tokens, the server is not prepared by SetUp: tests start it themselves,
// so they can pass their own options.
class PageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initFrontEndResources();
        static const bool software = (QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software), true);
        (void)software;
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QCoreApplication::setOrganizationName(QStringLiteral("BRIVANTO"));
        QCoreApplication::setApplicationName(QStringLiteral("BRIVANTO"));
        QSettings().clear();
        ASSERT_TRUE(m_dir.isValid());
        CSVGContext::instance().setLoginToken(QString());
        // Tokens live in singletons and would otherwise carry over from the previous test.
        LoginTokenStore::instance().storeStaff(QString());
        PageTesting::messages().clear();
        m_previousHandler = qInstallMessageHandler(PageTesting::recordMessage);
    }

    void TearDown() override
    {
        // The page goes before the server it talks to, and the handler last, so messages from both
        // steps are still recorded.
        m_view.reset();
        m_server.reset();
        qInstallMessageHandler(m_previousHandler);
    }

    // Extra options follow the library arguments. The routing settings are written here because
    // the port is known once the process runs, and the page must find them when it loads.
    void startServer(const QStringList &options = {})
    {
        m_server = std::make_unique<BackendProcess>(
            m_dir.path(), QStringList{QStringLiteral("--library"), QStringLiteral(DRAVO_TEMPLATE_LIBRARY)} + options);
        ASSERT_TRUE(m_server->start());
        // Thumbnails and designs come from the stand-in's first line.
        QSettings().setValue(QStringLiteral("network/routing_default"), libraryBase(1));
        QSettings().setValue(QStringLiteral("network/routing0"), libraryBase(1));
    }

    QString serverRoot() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }
    QString libraryBase(int line) const { return serverRoot() + QStringLiteral("/library/l%1/").arg(line); }

    // Opens the front end and logs in through its page; the main page is up after it.
    void openLoggedIn(int userType = 1, const QString &account = QString(), const QString &password = QString())
    {
        m_view = std::make_unique<QQuickView>();
        m_trans.attach(m_view->rootContext(), QString());
        FrontEndContext frontEnd;
        frontEnd.mainWindow = &m_mainWindow;
        frontEnd.view = m_view.get();
        frontEnd.dataCenterButton = &m_dataButton;
        frontEnd.designCenterButton = &m_designButton;
        frontEnd.appVersion = QStringLiteral("6.5.3");
        frontEnd.apiBaseUrl = m_server->apiBaseUrl();
        frontEnd.userType = userType;
        frontEnd.macAddresses = QStringLiteral("AA:BB:CC:DD:EE:FF");
        // Must precede setSource(), since the page's bindings read these values while loading.
        frontEnd.publish(m_view->rootContext());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setSource(QUrl(QStringLiteral("qrc:/ztqml/main.qml")));
        ASSERT_EQ(m_view->status(), QQuickView::Ready) << qPrintable(PageTesting::messages().join('\n'));
        m_view->resize(1350, 750);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        ASSERT_TRUE(QTest::qWaitFor([&]() { return item("loginForm") && item("loginForm")->isVisible(); }, 10000));
        // The defaults are chosen separately: an account given without a password is tried with
        // the password of the user type, 2 for staff and otherwise the demo user's.
        const QString who = account.isEmpty() ? (userType == 2 ? QStringLiteral("staff") : QStringLiteral("demo")) : account;
        const QString secret = !password.isEmpty() ? password
                               : userType == 2     ? m_server->staffPassword()
                                                   : m_server->demoPassword();
        type("accountField", who);
        type("passwordField", secret);
        click("loginButton");
        // Generous: a sanitizer build's back end checks the password many times slower.
        ASSERT_TRUE(QTest::qWaitFor([&]() { return item("mainPage") != nullptr; }, 60000))
            << qPrintable(PageTesting::messages().join('\n'));
    }

    // Repeater and list delegates are no QObject children: the item tree is
    // searched, a visible item of the name first.
    static QQuickItem *findItem(QQuickItem *from, const QString &name, bool visibleOnly)
    {
        // Depth first, the item itself before its children, so the first match in child order
        // wins.
        if (from->objectName() == name && (!visibleOnly || from->isVisible()))
            return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = findItem(child, name, visibleOnly))
                return found;
        return nullptr;
    }

    // A second pass accepts hidden items, so a caller can still ask whether a hidden item is
    // visible.
    static QQuickItem *findItem(QQuickItem *from, const QString &name)
    {
        QQuickItem *found = findItem(from, name, true);
        return found ? found : findItem(from, name, false);
    }

    // Tries the QObject children first, then the item tree, and prefers a visible match in both.
    // The result may be hidden, or null when nothing has that name, and no failure is recorded, so
    // it can be polled.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *child = m_view->rootObject()->findChild<QQuickItem *>(name);
        if (child && child->isVisible())
            return child;
        QQuickItem *found = findItem(m_view->rootObject(), name);
        return found ? found : child;
    }

    // Waits for a visible item of that name.
    QQuickItem *waitFor(const QString &name, int timeout = 5000) const
    {
        QQuickItem *found = nullptr;
        (void)QTest::qWaitFor(
            [&]() {
                // Looked up anew on each poll, because the page may create or replace the item
                // meanwhile. The width check waits for layout, as a click on an item without size
                // would miss.
                found = item(name);
                return found && found->isVisible() && found->width() > 0;
            },
            timeout);
        EXPECT_TRUE(found && found->isVisible()) << qPrintable(name);
        return found && found->isVisible() ? found : nullptr;
    }

    void click(const QString &name)
    {
        QQuickItem *target = waitFor(name);
        ASSERT_NE(target, nullptr) << qPrintable(name);
        // Positioners place items on the next frame.
        QTest::qWait(50);
        // Looked up again, since the item may have moved or been replaced during the pause.
        target = waitFor(name);
        ASSERT_NE(target, nullptr) << qPrintable(name);
        QuickInput::click(*m_view, target);
    }

    // For an item already at hand, such as one of several delegates sharing a name; it does not
    // wait.
    void clickItem(QQuickItem *target)
    {
        ASSERT_NE(target, nullptr);
        QuickInput::click(*m_view, target);
    }

    void doubleClick(const QString &name)
    {
        QQuickItem *target = waitFor(name);
        ASSERT_NE(target, nullptr) << qPrintable(name);
        // Mouse events take window coordinates, so the centre is mapped out of the item's own
        // system.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseDClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    void type(const QString &field, const QString &text)
    {
        QQuickItem *target = waitFor(field);
        ASSERT_NE(target, nullptr) << qPrintable(field);
        QuickInput::click(*m_view, target);
        // Clears a remembered or earlier text, which the keys would otherwise extend.
        target->setProperty("text", QString());
        for (const QChar ch : text)
            QTest::keyClick(m_view.get(), ch.toLatin1());
        // Characters outside Latin-1 become zero in the conversion above, so such a text would
        // fail here.
        EXPECT_EQ(target->property("text").toString(), text) << qPrintable(field);
    }

    // A missing item gives a marker text with its name, so a comparison fails readably instead of
    // using a null pointer.
    QString textOf(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }

    // The shown message box's text, answered with the named button.
    // Most boxes answer a request to the stand-in, which a sanitizer build on a
    // busy machine may take many seconds to give; the wait ends with the box.
    QString answerBox(const QString &button = QStringLiteral("messageOk"), int timeout = 60000)
    {
        if (!waitFor(QStringLiteral("messageBox"), timeout))
            return QString();
        // Read before the click, as the answer closes the box.
        const QString text = textOf(QStringLiteral("messageText"));
        // Its buttons are laid out on the next frame.
        QTest::qWait(100);
        click(button);
        (void)QTest::qWaitFor([&]() { return !item(QStringLiteral("messageBox"))->isVisible(); }, 2000);
        // The wait before this keeps a following call from taking the same box for a new one.
        return text;
    }

    QString requestLog() const
    {
        QFile file(m_server->logPath());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // The surrounding spaces delimit the whole path, so "user/loginNewN" does not count
    // "user/loginNewNNNN".
    int logCount(const QString &path) const { return requestLog().count(QStringLiteral(" /api/") + path + QLatin1Char(' ')); }

    // With DRAVO_PAGES_SCREENSHOTS set to a folder, the view as it stands is saved there.
    void screenshot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("DRAVO_PAGES_SCREENSHOTS");
        // Leaves before the pause below, so ordinary runs lose no time.
        if (folder.isEmpty())
            return;
        QTest::qWait(1500);
        m_view->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    QString token() const { return m_view->rootObject()->property("accesstoken").toString(); }

    // Destroyed in reverse order, the folder last, after the process that keeps its files there.
    QTemporaryDir m_dir;
    std::unique_ptr<BackendProcess> m_server;
    PageRecorder m_mainWindow;
    Trans m_trans;
    // Recorders instead of real buttons, so show and hide calls on them can be checked, separately
    // from the main window's.
    PageRecorder m_dataButton;
    PageRecorder m_designButton;
    std::unique_ptr<QQuickView> m_view;
    QtMessageHandler m_previousHandler = nullptr;
};
