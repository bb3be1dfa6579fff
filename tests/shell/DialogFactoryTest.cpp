// The dialogs that the application object installs for the canvas's nesting
// and cut commands.
#include "tests/shell/ShellTestSupport.h"

#include "app/CSVGView.h"
#include "app/CanvasHost.h"
#include "app/NestingDialogFactory.h"
#include "app/PlotDialogFactory.h"
#include "nesting/NestKitDialog.h"
#include "nesting/onlinedialog/AutoNesterDialog.h"
#include "plot/DlgPlot.h"
#include "shell/SVGApplication.h"
#include "shell/ShellNestingDialogFactory.h"
#include "svg/context/CSVGContext.h"
#include "tests/support/ScriptedHttpServer.h"

#include <QDialog>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks which dialog each installed factory hands out, then follows one user-record request from
// the HTTP post to the dialog it leads to. The first test asks the current factories directly and
// casts the results. The second swaps in a recording factory, points the API address at a scripted
// server and reads back the nesting rights that reach createDialog. Both tests work on
// process-wide state: the message boxes, the current factory, the login token and the stored API
// address.
SVGApplication &app()
{
    return *SVGApplication::instance();
}

// The least a CSVGView needs as its host: an empty canvas rectangle and callbacks that do nothing.
class BareCanvasHost : public CanvasHost
{
public:
    CSVGRect canvasRect() const override { return CSVGRect(); }
    void updateSizeFields(double, double) override {}
    void showCoordinates(const QPointF &) override {}
    void updateActions() override {}
};

// The program's own request, with the dialog it would open recorded instead.
class RecordingShellFactory : public ShellNestingDialogFactory
{
public:
    using ShellNestingDialogFactory::ShellNestingDialogFactory;
    // The rejection is queued with the dialog as its context. It therefore runs from the event
    // loop after this method has returned, so a dialog run modally closes by itself, and it is
    // dropped if the dialog is deleted first.
    QDialog *createDialog(int allowType, CSVGDocument *, QWidget *parent, const QString &) override
    {
        types << allowType;
        auto *dialog = new QDialog(parent);
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return dialog;
    }
    QList<int> types;
};

} // namespace

TEST(DialogFactories, TheApplicationInstallsTheNestingAndPlotDialogs)
{
    shownBoxes().clear();
    NestingDialogFactory *nesting = NestingDialogFactory::current();
    PlotDialogFactory *plot = PlotDialogFactory::current();
    ASSERT_NE(nesting, nullptr);
    ASSERT_NE(plot, nullptr);

    CSVGDocument document;
    document.newDocument();
    QWidget parent;
    // The dialog is declared after its parent and so is destroyed before it. It then leaves the
    // parent's child list, and nothing is deleted twice.
    const std::unique_ptr<QDialog> local(nesting->createDialog(0, &document, &parent, QStringLiteral("shirt")));
    EXPECT_NE(qobject_cast<Nubex::Placement::NestKitDialog *>(local.get()), nullptr);
    EXPECT_EQ(local->parentWidget(), &parent);
    for (int allowType : {1, 2}) {
        const std::unique_ptr<QDialog> online(nesting->createDialog(allowType, &document, &parent, QStringLiteral("shirt")));
        EXPECT_NE(qobject_cast<AutoNesterDialog *>(online.get()), nullptr) << allowType;
    }
    const std::unique_ptr<QDialog> plotDialog(plot->createDialog(&document, QStringLiteral("shirt"), &parent));
    EXPECT_NE(qobject_cast<DlgPlot *>(plotDialog.get()), nullptr);
    EXPECT_EQ(plotDialog->parentWidget(), &parent);
    // The plot dialog asks the back end for its machine list; the tests' back
    // end is out of reach.
    EXPECT_TRUE(QTest::qWaitFor([]() { return shownBoxes().contains(QStringLiteral("Warning|Network Error")); }, 10000));
    shownBoxes().clear();
}

TEST(DialogFactories, TheUserRecordIsPostedWithTheTokenAndItsNestingRightOpensTheDialog)
{
    // Boxes of earlier tests are theirs.
    shownBoxes().clear();
    // Each reply carries the number of its request as the nesting right.
    QList<QByteArray> requests;
    // The request is appended before the reply is built, so the first reply carries allowtype 1,
    // the second 2 and the third 3.
    ScriptedHttpServer server([&requests](const QByteArray &request) {
        requests << request;
        return ScriptedHttpServer::Reply{
            200, QByteArray(R"({"code":1,"msg":"ok","data":{"userinfo":{"allowtype":)") + QByteArray::number(requests.size())
                     + "}}}"};
    });
    const QString previousApi = QSettings().value(QStringLiteral("network/api_base_url")).toString();
    QSettings().setValue(QStringLiteral("network/api_base_url"), server.apiBaseUrl());
    const QString previousToken = CSVGContext::instance().loginToken();
    CSVGContext::instance().setLoginToken(QStringLiteral("t0ken"));
    {
        // The canvas opens the dialog of the installed factory.
        RecordingShellFactory factory(app());
        NestingDialogFactory *installed = NestingDialogFactory::current();
        NestingDialogFactory::install(&factory);
        // Declared after the recording factory, so its destructor runs first and the global
        // pointer goes back to the installed factory before the recording one dies. This also
        // holds when an ASSERT leaves the test early.
        struct Reinstall
        {
            NestingDialogFactory *factory;
            ~Reinstall() { NestingDialogFactory::install(factory); }
        } reinstall{installed};
        BareCanvasHost canvasHost;
        CSVGView view(&canvasHost);
        factory.requestUserRecord(&view);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return !factory.types.isEmpty(); }, 10000));
        EXPECT_EQ(factory.types, QList<int>{1});
        ASSERT_EQ(requests.size(), 1);
        EXPECT_TRUE(requests[0].startsWith("POST /api/user/index ")) << requests[0].constData();
        EXPECT_TRUE(requests[0].contains("\r\ntoken: t0ken\r\n")) << requests[0].constData();

        // A canvas closed before its reply arrives is left alone; a later
        // request of a live canvas still gets its dialog.
        auto *closing = new CSVGView(&canvasHost);
        factory.requestUserRecord(closing);
        // No event loop runs between the request and this delete, so the reply cannot have been
        // handled yet.
        delete closing;
        ASSERT_TRUE(QTest::qWaitFor([&]() { return requests.size() == 2; }, 10000));
        factory.requestUserRecord(&view);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return factory.types.size() == 2; }, 10000));
        // Leaves time for a late dialog of the deleted canvas to show up in the list.
        QTest::qWait(50);
        // The missing 2 is the right sent in reply to the deleted canvas, and 3 belongs to the
        // live one.
        EXPECT_EQ(factory.types, (QList<int>{1, 3}));
    }
    CSVGContext::instance().setLoginToken(previousToken);
    QSettings().setValue(QStringLiteral("network/api_base_url"), previousApi);
    EXPECT_TRUE(shownBoxes().isEmpty()) << qPrintable(shownBoxes().join('\n'));
}
