// The text tool's dialog on a real canvas: the position pick and the insertion.
#include "DialogTestSupport.h"
#include "app/CanvasTestSupport.h"

#include "app/DrawingDialogFactory.h"
#include "dialogs/DlgText.h"
#include "dialogs/StandardDrawingDialogs.h"
#include "edit/CSVGTools.h"

#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Runs the text tool's dialog on a real canvas. Choosing the tool makes the view open the dialog,
// and the tests then click its buttons, type into its fields and click on the canvas. A position
// pick sends one canvas click to the coordinate fields; OK inserts the text and returns to the
// selection tool.
class TextDialogTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        // The factory has to be in place before the canvas is set up and the tool asks for its
        // dialog.
        DrawingDialogFactory::install(&dialogs);
        CanvasFixture::SetUp();
        newDrawing(doc());
        view->setTool(CSVGTools::Text);
        text = qobject_cast<DlgText *>(view->textDialog());
        // A failed assertion in SetUp keeps the test body from running, so the tests can use the
        // pointer without a check.
        ASSERT_NE(text, nullptr);
    }
    void TearDown() override
    {
        // Taken down in reverse order: the canvas goes first, then the factory lets go of the
        // fixture's member before that is destroyed.
        CanvasFixture::TearDown();
        DrawingDialogFactory::install(nullptr);
    }
    void getPosition() { QTest::mouseClick(child<QPushButton>(text, "buttonPos"), Qt::LeftButton); }
    QString field(const char *name) { return child<QLineEdit>(text, name)->text(); }
    QDialogButtonBox *buttons() { return child<QDialogButtonBox>(text, "buttonBox"); }
    int elementCount() { return doc().rootElement()->children().size(); }

    StandardDrawingDialogs dialogs;
    // Not owned by the fixture. It dangles once the tool is chosen anew, because the view then
    // replaces the dialog.
    DlgText *text = nullptr;
};

TEST_F(TextDialogTest, TheTextToolShowsTheDialogAtTheOrigin)
{
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(doc().currentTool(), CSVGTools::Text);
    EXPECT_EQ(field("editX"), "0");
    EXPECT_EQ(child<QSpinBox>(text, "spinSize")->value(), 56);
    // Opening the tool again replaces the dialog.
    QPointer<DlgText> first = text;
    child<QLineEdit>(text, "editText")->setText("lost");
    view->setTool(CSVGTools::Select);
    view->setTool(CSVGTools::Text);
    // A QPointer turns null when its object is destroyed. From here on the new dialog has to be
    // fetched from the view.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(child<QLineEdit>(view->textDialog(), "editText")->text(), "");
}

TEST_F(TextDialogTest, GetPositionTakesTheNextLeftClickOnly)
{
    const int before = elementCount();
    getPosition();
    press(QPointF(100.5, 20.25), Qt::RightButton);
    release(QPointF(100.5, 20.25), Qt::RightButton);
    EXPECT_EQ(field("editX"), "0");
    // The right click neither set the fields nor used up the pick.
    EXPECT_TRUE(view->isPickingTextPosition());

    click(QPointF(100.5, 20.25));
    EXPECT_EQ(field("editX"), "100.5");
    EXPECT_EQ(field("editY"), "20.25");
    EXPECT_FALSE(view->isPickingTextPosition());
    // The click that ended the pick must not draw anything.
    EXPECT_EQ(elementCount(), before);
}

TEST_F(TextDialogTest, CancelEndsAPickSoTheNextClickIsTheUsers)
{
    getPosition();
    QTest::mouseClick(buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(text->isVisible());
    EXPECT_FALSE(view->isPickingTextPosition());
    click(QPointF(30, 30));
    // The cancelled dialog is hidden but still exists, so its field can be read to show that the
    // click did not reach it.
    EXPECT_EQ(field("editX"), "0");
}

TEST_F(TextDialogTest, OkInsertsTheTextAtTheTypedPointAndReturnsToSelection)
{
    const int before = elementCount();
    QTest::keyClicks(child<QLineEdit>(text, "editText"), "  Hello ");
    child<QLineEdit>(text, "editX")->setText("12.5");
    // Text that is no number counts as 0, which is why the letters are expected to stand on y 0.
    child<QLineEdit>(text, "editY")->setText("not a number");
    child<QSpinBox>(text, "spinSize")->setValue(24);
    QTest::mouseClick(buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(doc().currentTool(), CSVGTools::Select);
    // The insertion's repair turns the text into its letters' outlines, standing on y 0 from x 12.5.
    ASSERT_GT(elementCount(), before);
    // Starts as a null rectangle, which united() ignores, so the origin does not creep into the
    // bounds.
    QRectF letters;
    for (CSVGElement *e : doc().rootElement()->children())
        letters = letters.united(CSVGDocument::elementOutline(e).boundingRect());
    EXPECT_GE(letters.left(), 12.5);
    EXPECT_LT(letters.left(), 20);
    // y grows downwards, and Hello has no letter reaching below the baseline, so the bottom edge
    // is the baseline.
    EXPECT_NEAR(letters.bottom(), 0, 1);
    EXPECT_GT(letters.height(), 10);
    // Two undo steps: the repair, then the insertion.
    doc().history().undo();
    doc().history().undo();
    EXPECT_EQ(elementCount(), before);
}

TEST_F(TextDialogTest, OkWithABlankTextInsertsNothingButEndsTheTool)
{
    const int before = elementCount();
    // Spaces alone count as blank.
    QTest::keyClicks(child<QLineEdit>(text, "editText"), "   ");
    QTest::mouseClick(buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(elementCount(), before);
    EXPECT_EQ(doc().currentTool(), CSVGTools::Select);
}

TEST_F(TextDialogTest, SizeAndSpacingStayInTheirRanges)
{
    QSpinBox *size = child<QSpinBox>(text, "spinSize");
    size->setValue(100);
    // Values outside 5 to 72 are moved to the nearer end, not refused.
    EXPECT_EQ(size->value(), 72);
    size->setValue(1);
    EXPECT_EQ(size->value(), 5);
    QSpinBox *spacing = child<QSpinBox>(text, "spinSpacing");
    spacing->setValue(0);
    EXPECT_EQ(spacing->value(), 1);
}

} // namespace
