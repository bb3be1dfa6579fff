// The main window's nesting and cut commands reach the dialogs that the
// application installs, and only for the current canvas.
#include "WindowTestSupport.h"

#include "app/CSVGView.h"
#include "app/NestingDialogFactory.h"
#include "app/PlotDialogFactory.h"

#include <QDialog>
#include <QTimer>

namespace {

// A dialog that closes itself as soon as it runs.
QDialog *closingDialog(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    // The zero timer fires once the dialog's event loop turns, which ends a modal run that would
    // otherwise wait for a user. With the dialog as context, the call is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(0, dialog, &QDialog::reject);
    return dialog;
}

class RecordingNestingDialogs : public NestingDialogFactory
{
public:
    void requestUserRecord(CSVGView *view) override { views << view; }
    QDialog *createDialog(int, CSVGDocument *, QWidget *parent, const QString &) override
    {
        return closingDialog(parent);
    }
    QList<CSVGView *> views;
};

// Each call appends to all three lists. The plot test empties just documents between its cases,
// which is why it reads names and parents through last().
class RecordingPlotDialogs : public PlotDialogFactory
{
public:
    QDialog *createDialog(CSVGDocument *document, const QString &name, QWidget *parent) override
    {
        documents << document;
        names << name;
        parents << parent;
        return closingDialog(parent);
    }
    QList<CSVGDocument *> documents;
    QStringList names;
    QList<QWidget *> parents;
};

class DialogCommandsTest : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        NestingDialogFactory::install(&nesting);
        PlotDialogFactory::install(&plot);
        EditTestEnvironment::prompter.messages.clear();
    }
    void TearDown() override
    {
        // The factories are members of this fixture, so the application must let go of them before
        // they are destroyed.
        NestingDialogFactory::install(nullptr);
        PlotDialogFactory::install(nullptr);
        MainFrameFixture::TearDown();
    }
    CSVGDocument &doc() { return frame->currentView->document(); }

    RecordingNestingDialogs nesting;
    RecordingPlotDialogs plot;
};

TEST_F(DialogCommandsTest, NestKitAsksForTheUserRecordOfTheCurrentCanvasWithSelectedPieces)
{
    CSVGElement *piece = addRect(doc(), 10, 10, 40, 20);
    frame->NestKit();
    EXPECT_TRUE(nesting.views.isEmpty()) << "nothing selected";
    EXPECT_EQ(EditTestEnvironment::prompter.messages, QStringList{"Warning: No selected pieces!"});

    doc().selectElement(piece, Qt::green);
    frame->NestKit();
    // One entry in total: the refused call above must not have recorded a view.
    EXPECT_EQ(nesting.views, QList<CSVGView *>{frame->currentView});

    // Without a current canvas the command must do nothing; a second request would raise the count
    // to 2.
    frame->currentView = nullptr;
    frame->NestKit();
    EXPECT_EQ(nesting.views.size(), 1);
}

TEST_F(DialogCommandsTest, FilePlotRunsThePlotDialogOnlyForPiecesThatMayBeCut)
{
    const QRectF page = doc().pageRect();
    // The fixed pieces reach at most 70 units from the page corner, so a page over 100 each way
    // keeps them inside and leaves the border case as the one that crosses.
    ASSERT_GT(page.width(), 100);
    ASSERT_GT(page.height(), 100);
    struct Case
    {
        const char *name;
        std::vector<QRectF> pieces;
        const char *warning; // null: the dialog runs
    };
    // Overlap: the squares cover 10 to 50 and 30 to 70 on both axes and share 30 to 50. Border: on
    // a page from 0 to 200 the piece runs from 190 to 230. Apart: 10 to 30 and 50 to 70 leave a
    // gap of 20.
    const Case cases[] = {
        {"empty drawing", {}, "Warning: No pieces to cut!"},
        {"overlapping pieces", {{10, 10, 40, 40}, {30, 30, 40, 40}}, "Warning: Some pieces has intersected!"},
        {"piece across the page border", {{page.right() - 10, 10, 40, 40}}, "Warning: Some pieces has intersected!"},
        {"two pieces apart", {{10, 10, 20, 20}, {50, 10, 20, 20}}, nullptr},
    };
    for (const Case &c : cases) {
        // A new canvas for each case, so pieces of the previous case cannot cause an overlap or
        // fill the empty drawing.
        frame->fileNew();
        EditTestEnvironment::prompter.messages.clear();
        plot.documents.clear();
        for (const QRectF &r : c.pieces)
            addRect(doc(), page.left() + r.x(), page.top() + r.y(), r.width(), r.height());
        frame->filePlot();
        if (c.warning) {
            EXPECT_EQ(EditTestEnvironment::prompter.messages, QStringList{c.warning}) << c.name;
            EXPECT_TRUE(plot.documents.isEmpty()) << c.name;
            continue;
        }
        EXPECT_TRUE(EditTestEnvironment::prompter.messages.isEmpty()) << c.name;
        ASSERT_EQ(plot.documents.size(), 1) << c.name;
        EXPECT_EQ(plot.documents[0], &doc());
        EXPECT_EQ(plot.names.last(), frame->currentView->designName());
        EXPECT_EQ(plot.parents.last(), frame->currentView);
    }

    frame->currentView = nullptr;
    frame->filePlot();
    // The last case left one recorded document, and the call without a canvas must not add
    // another.
    EXPECT_EQ(plot.documents.size(), 1);
}

} // namespace
