#include "app/CMainFrame.h"
#include "cloud/BackendService.h"
#include "cloud/LoginTokenStore.h"
#include "cloud/Trans.h"
#include "qml/FileUpload.h"
#include "qml/FrontEndContext.h"
#include "qml/Tools.h"
#include "qml/FrontEndResources.h"
#include "shell/EditorInContainer.h"
#include "shell/MacAddressList.h"
#include "shell/PlatformChecks.h"
#include "shell/SVGApplication.h"
#include "shell/SingleInstance.h"
#include "shell/TopButtonColour.h"
#include "svg/context/CSVGContext.h"
#include "svg/context/HeapHugePages.h"

#include <QDebug>
#include <QDir>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

namespace {

// The start-up refusals end the process with this code.
constexpr int kRefused = 1;

// 96/25.4 and 0.3527 in single precision, multiplied as doubles.
constexpr double kPointsToPixels = 1.333039388414818;

QFont applicationFont()
{
    const QStringList families = QFontDatabase().families();
    QFont font;
    font.setPointSize(10);
    if (families.contains(QStringLiteral("微软雅黑")))
        font.setFamily(QStringLiteral("微软雅黑"));
    else if (families.contains(QStringLiteral("WenQuanYi Micro Hei")))
        font.setFamily(QStringLiteral("WenQuanYi Micro Hei"));
    else
        font.setFamily(QStringLiteral("Arial"));
    return font;
}

QPushButton *topButton(const char *text, const QRect &geometry, const QFont &font)
{
    auto *button = new QPushButton(QString::fromLatin1(text));
    button->resize(geometry.size());
    button->move(geometry.topLeft());
    button->setFont(font);
    return button;
}

} // namespace

int main(int argc, char *argv[])
{
    HeapHugePages::restartWithHugePageHeap(argv);
    initFrontEndResources();
    SVGApplication app(argc, argv);
    // The log handler writes only into an existing folder.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));

    if (!PlatformChecks::windowsVersionSupported()) {
        QMessageBox::warning(nullptr, QObject::tr("Warning"), QObject::tr("This program requires Windows 10 or greater."),
                             QMessageBox::Ok);
        return kRefused;
    }

    QApplication::setFont(applicationFont());

    SingleInstance instance(QStringLiteral("__DRAVO_ENDUSER__"));
    if (!instance.acquire()) {
        // The lock lives in the runtime folder: the log says which one, as
        // another session's program there is what refuses this start.
        const QString why = QStringLiteral("Application is running! Lock: %1").arg(instance.refusalText());
        qWarning().noquote() << why;
        std::fprintf(stderr, "%s\n", qPrintable(why));
        QMessageBox::warning(nullptr, QObject::tr("Warning"), QObject::tr("Application is running!"), QMessageBox::Ok);
        return kRefused;
    }

    CSVGContext::instance().setPointsToPixels(kPointsToPixels);
    LoginTokenStore::instance().restore();

    CMainFrame mainFrame(app);
    if (!mainFrame.isInternetConnected()) {
        QMessageBox::about(&mainFrame, QObject::tr("Warning"), QObject::tr("Network Error"));
        return kRefused;
    }

    // The window container takes the view over.
    auto *view = new QQuickView;
    Trans trans;
    trans.attach(view->rootContext(), QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("translations")));

    QFont buttonFont = QApplication::font();
    buttonFont.setWeight(75);
    buttonFont.setPixelSize(16);

    app.fetchServerSettings();

    QPushButton *dataCenter = topButton("Data Center", QRect(10, 20, 120, 40), buttonFont);
    QPushButton *designCenter = topButton("Design Center", QRect(135, 20, 120, 40), buttonFont);
    QPushButton *tutorial = topButton("Tutorial", QRect(260, 20, 140, 40), buttonFont);

    mainFrame.dataCenterButton = dataCenter;
    mainFrame.designCenterButton = designCenter;
    mainFrame.tutorialButton = tutorial;

    QObject::connect(view->engine(), &QQmlEngine::quit, &app, &QCoreApplication::quit);

    // Every context property is in place before the pages load, so that no
    // binding starts from an unknown name.
    FrontEndContext frontEnd;
    frontEnd.mainWindow = &mainFrame;
    frontEnd.view = view;
    frontEnd.dataCenterButton = dataCenter;
    frontEnd.designCenterButton = designCenter;
    frontEnd.appVersion = QCoreApplication::applicationVersion();
    frontEnd.userType = SVGApplication::UserType;
    frontEnd.apiBaseUrl = app.apiBaseUrl();
    frontEnd.publicApiUrl = BackendService::publicApiUrl();
    frontEnd.macAddresses = macAddressList();
    frontEnd.adminId = SVGApplication::AdminId;
    // Helper objects of the pages, kept until the program ends.
    FileUpload fileUpload;
    Tools tools;
    frontEnd.fileUpload = &fileUpload;
    frontEnd.tools = &tools;
    frontEnd.publish(view->rootContext());

    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QUrl(QStringLiteral("qrc:/ztqml/main.qml")));
    // The log-in page asks for the administrator parameters; their button colour
    // reaches these two buttons from there.
    if (view->rootObject())
        new TopButtonColour(view->rootObject(), {designCenter, tutorial}, view);
    QWidget *container = QWidget::createWindowContainer(view);
    container->resize(1350, 750);
    container->setWindowTitle(QCoreApplication::applicationName());

    new EditorInContainer(container, &mainFrame);
    mainFrame.show();
    for (QPushButton *button : {dataCenter, designCenter, tutorial})
        button->setParent(container);
    dataCenter->hide();
    designCenter->hide();

    QObject::connect(dataCenter, &QPushButton::clicked, [&mainFrame, view, dataCenter, designCenter]() {
        view->show();
        dataCenter->hide();
        designCenter->hide();
        mainFrame.setProperty("is_shown", false);
    });
    QObject::connect(designCenter, &QPushButton::clicked, [view, dataCenter, designCenter, tutorial]() {
        view->hide();
        dataCenter->show();
        designCenter->show();
        tutorial->setVisible(CSVGContext::instance().userInfoValue(QStringLiteral("video_auth")).toInt() != 0);
    });
    QObject::connect(tutorial, &QPushButton::clicked, &mainFrame, &CMainFrame::openVideo);

    container->show();
    const int code = app.exec();
    // The pages go first, while the objects their bindings read still exist, and
    // the application object is left no engine to wait for; the editor is no
    // child of the container to be deleted with it.
    mainFrame.setParent(nullptr);
    delete container;
    return code;
}
