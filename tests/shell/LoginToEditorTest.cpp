// Log-in through the QML page into the real main window, against the stand-in.
#include "tests/shell/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "cloud/LoginTokenStore.h"
#include "cloud/Trans.h"
#include "qml/FrontEndContext.h"
#include "qml/FrontEndResources.h"
#include "shell/SVGApplication.h"
#include "svg/context/CSVGContext.h"
#include "tests/servers/BackendProcess.h"
#include "tests/support/QuickInput.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QQuickView>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives a whole log-in: it starts a back-end process, loads the QML page in a view, types the
// demo account and waits for the main window to react. The page and the window meet through the
// front-end context, which carries a pointer to the window. Progress is read from the server's log
// and from the visibility of the window's actions. The stored API address is set before the window
// and page are built and put back after they are gone. A log that cannot be opened counts as zero
// matches, so waiting on it simply goes on.
int countIn(const QString &path, const QString &what)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).count(what) : 0;
}

TEST(LoginToEditor, TheMainWindowReadsTheUserAndShowsTheRightsActions)
{
    initFrontEndResources();
    // Qt Quick takes its scene graph backend when the first window is made, so this has to come
    // before the view.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    shownBoxes().clear();
    // Clears a user left by an earlier test, whose rights could otherwise show the actions before
    // the log-in.
    CSVGContext::instance().setUserInfo(QJsonObject());
    QTemporaryDir serverDir;
    BackendProcess server(serverDir.path());
    ASSERT_TRUE(server.start());
    const QString previousApi = QSettings().value(QStringLiteral("network/api_base_url")).toString();
    QSettings().setValue(QStringLiteral("network/api_base_url"), server.apiBaseUrl());

    {
        SVGApplication &app = *SVGApplication::instance();
        CMainFrame frame(app);
        // The actions of the user's rights stay hidden until the user is known.
        const QList<QAction *> rightsActions = {frame.actionImportFile, frame.actionImageContour,
                                                frame.actionVectorEngine, frame.actionColor, frame.actionNote};
        for (QAction *action : rightsActions) {
            ASSERT_NE(action, nullptr);
            EXPECT_FALSE(action->isVisible()) << qPrintable(action->text());
        }

        QPushButton dataCenter;
        QPushButton designCenter;
        QQuickView view;
        Trans trans;
        trans.attach(view.rootContext(), QString());
        FrontEndContext frontEnd;
        frontEnd.mainWindow = &frame;
        frontEnd.view = &view;
        frontEnd.dataCenterButton = &dataCenter;
        frontEnd.designCenterButton = &designCenter;
        frontEnd.appVersion = QCoreApplication::applicationVersion();
        frontEnd.apiBaseUrl = app.apiBaseUrl();
        frontEnd.macAddresses = QStringLiteral(";");
        // The fields are filled first and published before setSource, so the page finds them when
        // its bindings are first evaluated.
        frontEnd.publish(view.rootContext());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("qrc:/ztqml/main.qml")));
        // A page from the compiled resources loads at once, so the status can be checked without
        // waiting.
        ASSERT_EQ(view.status(), QQuickView::Ready);
        view.resize(1350, 750);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // The view can be exposed before the page shows its form, and typing needs the form on
        // screen.
        ASSERT_TRUE(QTest::qWaitFor([&]() { return QuickInput::item(view, "loginForm")->isVisible(); }, 10000));

        QuickInput::type(view, QuickInput::item(view, "accountField"), QStringLiteral("demo"));
        QuickInput::type(view, QuickInput::item(view, "passwordField"), server.demoPassword());
        QuickInput::click(view, QuickInput::item(view, "loginButton"));

        // The window asked the back end for the user with the token the page stored.
        ASSERT_TRUE(QTest::qWaitFor([&]() { return countIn(server.logPath(), QStringLiteral("/api/user/index 200")) == 1; }, 10000))
            << qPrintable(shownBoxes().join('\n'));
        // A request in the server's log does not mean that the window has handled the reply, so
        // the actions get a wait of their own.
        ASSERT_TRUE(QTest::qWaitFor([&]() { return frame.actionImportFile->isVisible(); }, 5000));
        EXPECT_FALSE(app.token().isEmpty());
        EXPECT_EQ(CSVGContext::instance().userInfoValue(QStringLiteral("username")).toString(), QStringLiteral("demo"));
        // The demo user holds every right.
        for (QAction *action : rightsActions)
            EXPECT_TRUE(action->isVisible()) << qPrintable(action->text());
        EXPECT_TRUE(shownBoxes().isEmpty()) << qPrintable(shownBoxes().join('\n'));
    }
    QSettings().setValue(QStringLiteral("network/api_base_url"), previousApi);
    // Carries out pending deleteLater calls now, while the server object still lives and no event
    // loop is running to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
