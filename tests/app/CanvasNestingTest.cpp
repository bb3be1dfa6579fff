#include "CanvasTestSupport.h"

#include "app/NestingDialogFactory.h"
#include "edit/CSVGTools.h"
#include "svg/CSVGElementShape.h"

#include <QDialog>
#include <QTimer>

#include <functional>

namespace {

// Records what the nesting command asks; its dialogs end at once as told.
class RecordingFactory : public NestingDialogFactory
{
public:
    void requestUserRecord(CSVGView *) override { ++requests; }
    QDialog *createDialog(int allowType, CSVGDocument *document, QWidget *parent, const QString &) override
    {
        types << allowType;
        documents << document;
        auto *dialog = new QDialog(parent);
        QTimer::singleShot(0, dialog, [this, dialog] {
            // A local nesting writes its layout while it runs, then closes rejected.
            if (moveTo)
                moveTo();
            accept ? dialog->accept() : dialog->reject();
        });
        return dialog;
    }
    int requests = 0;
    QList<int> types;
    QList<CSVGDocument *> documents;
    bool accept = false;
    std::function<void()> moveTo;
};

class CanvasNestingTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        NestingDialogFactory::install(&factory);
        EditTestEnvironment::prompter.messages.clear();
    }
    void TearDown() override
    {
        NestingDialogFactory::install(nullptr);
        CanvasFixture::TearDown();
    }
    RecordingFactory factory;
};

TEST_F(CanvasNestingTest, PiecesWithoutAnOutlineAreShownInsteadOfNested)
{
    CSVGElement *good = addElement(doc(), "rect", {{"x", "0"}, {"y", "0"}, {"width", "20"}, {"height", "10"}});
    CSVGElement *bad = addElement(doc(), "path", {{"d", "M30 0 L60 0"}});
    view->optimizePieces();
    EXPECT_EQ(EditTestEnvironment::prompter.messages, QStringList{"Warning: No selected pieces!"});

    EditTestEnvironment::prompter.messages.clear();
    doc().selectElement(good, Qt::green);
    doc().selectElement(bad, Qt::green);
    view->optimizePieces();
    EXPECT_EQ(EditTestEnvironment::prompter.messages, QStringList{"Warning: Please handle the miscellaneous pieces first!"});
    EXPECT_EQ(doc().selectedElements(), QList<CSVGElement *>{bad});
    EXPECT_EQ(factory.requests, 0);

    doc().clearSelection();
    doc().selectElement(good, Qt::green);
    view->optimizePieces();
    EXPECT_EQ(factory.requests, 1) << "the user record is asked for";
}

TEST_F(CanvasNestingTest, TheUserRecordChoosesTheDialog)
{
    struct Case
    {
        const char *reply;
        int type; // -1: no dialog
    };
    const Case cases[] = {
        {R"({"code":1,"data":{"userinfo":{"allowtype":0}}})", 0},
        {R"({"code":1,"data":{"userinfo":{"allowtype":2}}})", 2},
        {R"({"code":1,"data":{"userinfo":{"allowtype":"1"}}})", 1},
        {R"({"code":1,"data":[]})", -1},
        {"not json", -1},
    };
    for (const Case &c : cases) {
        factory.types.clear();
        view->openNestingDialog(QString::fromUtf8(c.reply));
        if (c.type < 0) {
            EXPECT_TRUE(factory.types.isEmpty()) << c.reply;
            continue;
        }
        ASSERT_EQ(factory.types.size(), 1) << c.reply;
        EXPECT_EQ(factory.types[0], c.type) << c.reply;
        EXPECT_EQ(factory.documents.last(), &doc());
    }
}

TEST_F(CanvasNestingTest, AnAcceptedDialogEndsWithTheSelectionToolAndARefresh)
{
    CSVGElement *piece = addRect(100, 50, 20, 10);
    doc().selectElement(piece, Qt::green);
    doc().setTool(CSVGTools::Rect);
    view->openNestingDialog(R"({"data":{"userinfo":{"allowtype":0}}})");
    EXPECT_EQ(doc().currentTool(), CSVGTools::Rect) << "a rejected dialog changes nothing";
    EXPECT_EQ(piece->toShape()->bounds().toQRectF(), QRectF(100, 50, 20, 10));
    factory.accept = true;
    const int refreshes = host.actionRefreshes;
    view->openNestingDialog(R"({"data":{"userinfo":{"allowtype":0}}})");
    EXPECT_EQ(doc().currentTool(), CSVGTools::Select);
    EXPECT_GT(host.actionRefreshes, refreshes);
    // The repair clears the selection before the corner move, so the pieces
    // stay where the dialog laid them.
    EXPECT_TRUE(doc().selectedElements().isEmpty());
    EXPECT_EQ(piece->toShape()->bounds().toQRectF(), QRectF(100, 50, 20, 10));
}

TEST_F(CanvasNestingTest, ARejectedDialogThatMovedPiecesShowsThemWithTheirSize)
{
    CSVGElement *piece = addRect(100, 50, 20, 10);
    doc().selectElement(piece, Qt::green);
    view->repaint();
    ASSERT_EQ(host.size, QSizeF(20, 10));
    const QRectF visibleBefore = view->mapToScene(view->viewport()->rect()).boundingRect();
    // Far outside what the view shows, and larger.
    const QPointF far = visibleBefore.bottomRight() + QPointF(5000, 5000);
    factory.moveTo = [&] {
        piece->setAttribute("transform", QStringLiteral("translate(%1 %2) scale(3)").arg(far.x()).arg(far.y()), true);
        piece->updateMatrix(nullptr, true);
    };
    view->openNestingDialog(R"({"data":{"userinfo":{"allowtype":0}}})");
    const QRectF moved = piece->toShape()->bounds().toQRectF();
    ASSERT_NE(moved, QRectF(100, 50, 20, 10));
    EXPECT_EQ(host.size, moved.size()) << "the length and height fields follow the nested pieces";
    EXPECT_TRUE(view->mapToScene(view->viewport()->rect()).boundingRect().contains(moved))
        << "the view goes to where the pieces lie";
}

} // namespace
