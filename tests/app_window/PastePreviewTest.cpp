/*
 * Follows a copied shape from copy() until it is placed, first through the main window and then
 * with PastePreview alone. Copying puts an outline item into the current view's scene and switches
 * that document to the PlaceCopy tool; a tab change carries both along, and a click or paste
 * inserts the copy. The scene owns the outline while the preview only refers to it, so several
 * tests destroy the scene first. The copied content outlives the outline and can be inserted
 * again.
 */
#include "WindowTestSupport.h"

#include "app/CSVGScene.h"
#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"
#include "edit/CSVGTools.h"
#include "svg/CSVGElementShape.h"

#include <QClipboard>
#include <QGraphicsPathItem>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>

namespace {

CSVGElement *addShape(CSVGDocument &doc, double x, double y, double w, double h)
{
    CSVGElement *e = addElement(doc, "rect", {{"x", QString::number(x)}, {"y", QString::number(y)},
                                              {"width", QString::number(w)}, {"height", QString::number(h)},
                                              {"fill", "#FFFFFF"}, {"stroke", "#000000"}});
    // Ids are given out before the change is announced, so whoever reacts to it finds the new
    // element complete.
    doc.ensureIds();
    doc.emitChanged();
    return e;
}

// For the fixture's rectangle at (10, 20), 30 wide and 40 high, this gives (25, 40). The element
// must be a shape, as the result of toShape() is used unchecked.
QPointF centreOf(CSVGElement *e)
{
    const CSVGRect b = e->toShape()->bounds();
    return QPointF(b.x + b.width / 2, b.y + b.height / 2);
}

void clickAt(CSVGView *view, const QPointF &scenePoint)
{
    // The scene point is rounded to a whole pixel here, so the click may land slightly beside it.
    const QPoint p = view->mapFromScene(scenePoint);
    const QPoint global = view->viewport()->mapToGlobal(p);
    QMouseEvent press(QEvent::MouseButtonPress, p, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    // The release names the left button as its cause but reports no button held, as Qt does once
    // the last button is up.
    QMouseEvent release(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
}

class PastePreviewFixture : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        frame->resize(1400, 900);
        frame->show();
        // The views get their final size only with the events that follow show(), and the clicks
        // below depend on that geometry.
        QApplication::processEvents();
        viewA = frame->currentView;
        original = addShape(viewA->document(), 10, 20, 30, 40);
        // copy() works on the selection, so each test starts with the rectangle selected.
        viewA->document().selectElement(original, QColor(0, 255, 0));
    }

    CSVGView *viewA = nullptr;
    CSVGElement *original = nullptr;
};

TEST_F(PastePreviewFixture, CopyInOneTabIsPlacedByAClickInAnother)
{
    frame->copy();
    ASSERT_FALSE(host.preview.isEmpty());
    EXPECT_EQ(host.preview.item()->scene(), viewA->svgScene());
    EXPECT_EQ(viewA->document().currentTool(), int(CSVGTools::PlaceCopy));
    // The outline follows the bare geometry; the black stroke doesn't widen it.
    EXPECT_EQ(host.preview.item()->path().boundingRect(), QRectF(10, 20, 30, 40));

    frame->fileNew();
    CSVGView *viewB = frame->currentView;
    ASSERT_NE(viewB, viewA);
    EXPECT_EQ(host.preview.item()->scene(), viewB->svgScene());
    EXPECT_EQ(viewB->document().currentTool(), int(CSVGTools::PlaceCopy));

    // Taken from a pixel and not from a chosen scene point, so that the conversion back in
    // clickAt() doesn't move it.
    const QPointF target = viewB->mapToScene(viewB->viewport()->rect().center());
    clickAt(viewB, target);
    EXPECT_TRUE(host.preview.isEmpty());
    EXPECT_EQ(viewB->document().currentTool(), int(CSVGTools::Select));
    ASSERT_EQ(viewB->document().rootElement()->childCount(), 1);
    CSVGElement *placed = viewB->document().rootElement()->childAt(0);
    EXPECT_EQ(placed->tagName(), QStringLiteral("rect"));
    const QPointF centre = centreOf(placed);
    // Placement goes through the drawing's number text.
    EXPECT_NEAR(centre.x(), target.x(), 1e-3);
    EXPECT_NEAR(centre.y(), target.y(), 1e-3);
    EXPECT_EQ(viewA->document().rootElement()->childCount(), 1);
}

TEST_F(PastePreviewFixture, MouseMovesCarryTheOutline)
{
    frame->copy();
    const QPointF target(200, 150);
    const QPoint p = viewA->mapFromScene(target);
    QMouseEvent move(QEvent::MouseMove, p, viewA->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewA->viewport(), &move);
    const QPointF centre = host.preview.item()->path().boundingRect().center();
    // Compared with the scene position of the rounded pixel and not with target, which may lie a
    // fraction of a pixel away.
    EXPECT_NEAR(centre.x(), viewA->mapToScene(p).x(), 1e-6);
    EXPECT_NEAR(centre.y(), viewA->mapToScene(p).y(), 1e-6);
}

TEST_F(PastePreviewFixture, PasteTwiceInsertsTwoCopies)
{
    frame->copy();
    // paste() needs no click and can be repeated after the outline has gone: the original and two
    // copies make three children.
    frame->paste();
    frame->paste();
    EXPECT_EQ(viewA->document().rootElement()->childCount(), 3);
    EXPECT_EQ(viewA->document().currentTool(), int(CSVGTools::Select));
}

TEST_F(PastePreviewFixture, ClosingTheTabThatShowsTheOutlineEmptiesThePreview)
{
    frame->copy();
    frame->fileNew();
    CSVGView *viewB = frame->currentView;
    EXPECT_EQ(host.preview.item()->scene(), viewB->svgScene());

    // Closing the last drawing tab selects the one before it without a tab switch.
    frame->tabClose(frame->tabs()->indexOf(viewB));
    // Objects given to deleteLater() go only when this event is delivered. Forcing it here
    // destroys what the closed tab left behind before the preview is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->currentView, viewA);
    EXPECT_TRUE(host.preview.isEmpty());

    const QPoint p = viewA->viewport()->rect().center();
    QMouseEvent move(QEvent::MouseMove, p, viewA->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // With the outline gone, a mouse move must not reach for it, and the paste after it still
    // finds the copied rectangle.
    QApplication::sendEvent(viewA->viewport(), &move);
    frame->paste();
    ASSERT_EQ(viewA->document().rootElement()->childCount(), 2);
    EXPECT_EQ(viewA->document().rootElement()->childAt(1)->tagName(), QStringLiteral("rect"));
}

TEST(PastePreview, WithoutACopyTheClipboardImageIsInserted)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    CSVGDocument doc;
    newDrawing(doc);
    PastePreview preview;
    // Numbers are stored with up to six significant digits, so 12.5 stays as it is and 1000000
    // becomes 1e+06. The size is the picture's size in pixels.
    preview.drop(&doc, QPointF(12.5, 1000000));
    ASSERT_EQ(doc.rootElement()->childCount(), 1);
    CSVGElement *e = doc.rootElement()->childAt(0);
    EXPECT_EQ(e->tagName(), QStringLiteral("image"));
    EXPECT_EQ(e->getAttribute(QStringLiteral("x")), QStringLiteral("12.5"));
    EXPECT_EQ(e->getAttribute(QStringLiteral("y")), QStringLiteral("1e+06"));
    EXPECT_EQ(e->getAttribute(QStringLiteral("width")), QStringLiteral("640"));
    EXPECT_EQ(e->getAttribute(QStringLiteral("height")), QStringLiteral("480"));
    const QString href = e->getAttribute(QStringLiteral("xlink:href"));
    ASSERT_TRUE(href.startsWith(QStringLiteral("data:image/png;base64,")));
    // The prefix checked above is 22 characters long, and the rest is the base64 text. PNG is
    // lossless, so the red can be compared exactly.
    const QImage decoded = QImage::fromData(QByteArray::fromBase64(href.mid(22).toLatin1()), "PNG");
    EXPECT_EQ(decoded.size(), QSize(640, 480));
    EXPECT_EQ(decoded.pixelColor(5, 5), QColor(Qt::red));

    // With an empty clipboard, or without a document, drop() inserts nothing, and the count stays
    // at the one image.
    QGuiApplication::clipboard()->clear();
    preview.drop(&doc, QPointF(0, 0));
    preview.drop(nullptr, QPointF(0, 0));
    EXPECT_EQ(doc.rootElement()->childCount(), 1);
}

TEST(PastePreview, AnItemDeletedWithItsSceneLeavesThePreviewEmpty)
{
    CSVGDocument doc;
    newDrawing(doc);
    CSVGElement *e = addShape(doc, 0, 0, 10, 10);
    doc.selectElement(e, QColor(0, 255, 0));
    PastePreview preview;
    {
        QGraphicsScene scene;
        // addItem() hands the outline to the scene, so the end of this block deletes it without a
        // call to the preview.
        scene.addItem(preview.begin(doc));
        EXPECT_FALSE(preview.isEmpty());
    }
    EXPECT_TRUE(preview.isEmpty());
    // Moving without an outline has no effect, yet drop() still inserts the copied rectangle as
    // the second child.
    preview.moveTo(QPointF(5, 5));
    preview.drop(&doc, QPointF(100, 100));
    EXPECT_EQ(doc.rootElement()->childCount(), 2);
}

} // namespace
