// Real press, move, release, wheel and key events on the canvas viewport.
#include "CanvasTestSupport.h"

#include "app/CSVGRulerItem.h"
#include "app/CanvasDragLayer.h"
#include "app/SVGGraphicsSelectionItem.h"
#include "edit/CSVGDrawingTools.h"
#include "edit/CSVGHandleDrag.h"
#include "edit/CSVGSelectionQueries.h"
#include "edit/CSVGTools.h"
#include "edit/CSVGUndoCommands.h"
#include "svg/CSVGElementPolyline.h"
#include "svg/context/CSVGContext.h"

#include <cmath>
#include <memory>

namespace {

double num(CSVGElement *e, const char *name)
{
    return e->getAttributeNumber(QString::fromLatin1(name));
}

// Whether the canvas shows an outline (a dark pixel) within two pixels of a document point.
bool darkNear(const QImage &image, const QPoint &p)
{
    // The mapping to whole pixels and the smoothing of lines can shift an outline slightly, so a
    // square of 5 by 5 pixels is searched instead of the one pixel asked for.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            // The bounds are tested first, because a point near the border of the image has
            // neighbours outside it, where no pixel may be read. Gray runs from 0 for black to 255
            // for white, so below 100 only dark pixels count.
            if (image.rect().contains(q) && qGray(image.pixel(q)) < 100)
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(CanvasFixture, EachShapeToolDrawsOneElementOfTheDraggedSize)
{
    // The same drag, 30 across and 20 down, is read differently by each tool. The line and the
    // rectangle span it. The circle takes the press as its centre and the drag's length, about
    // 36.06, as its radius. The ellipse fits inside the dragged box, so its centre is (75, 40) and
    // its radii are 15 and 10.
    struct Case {
        int tool;
        const char *tag;
        std::vector<std::pair<const char *, double>> expected;
    } cases[] = {
        {CSVGTools::Line, "line", {{"x1", 60}, {"y1", 30}, {"x2", 90}, {"y2", 50}}},
        {CSVGTools::Rect, "rect", {{"x", 60}, {"y", 30}, {"width", 30}, {"height", 20}}},
        {CSVGTools::Circle, "circle", {{"cx", 60}, {"cy", 30}, {"r", std::hypot(30, 20)}}},
        {CSVGTools::Ellipse, "ellipse", {{"cx", 75}, {"cy", 40}, {"rx", 15}, {"ry", 10}}},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty root, so child 0 below is the shape just drawn and undo
        // has to leave no child at all.
        doc().clear();
        doc().newDocument();
        view->setTool(c.tool);
        dragMouse({60, 30}, {90, 50});
        view->setTool(CSVGTools::Select);
        // The line announces itself through the intersection check the release posts.
        QApplication::processEvents();
        ASSERT_EQ(doc().rootElement()->childCount(), 1) << c.tag;
        CSVGElement *e = doc().rootElement()->childAt(0);
        EXPECT_EQ(e->tagName(), QLatin1String(c.tag));
        for (const auto &attr : c.expected)
            EXPECT_NEAR(num(e, attr.first), attr.second, 1e-4) << c.tag << " " << attr.first;
        EXPECT_EQ(view->svgScene()->itemMap().size(), 1);
        // The scene has to follow the document both ways: the shape's record goes with the undone
        // element and one is there again after redo.
        CSVGUndoCommands::undo(&doc(), view->session());
        EXPECT_EQ(doc().rootElement()->childCount(), 0) << c.tag;
        EXPECT_TRUE(view->svgScene()->itemMap().isEmpty());
        CSVGUndoCommands::redo(&doc(), view->session());
        EXPECT_EQ(doc().rootElement()->childCount(), 1) << c.tag;
        EXPECT_EQ(view->svgScene()->itemMap().size(), 1);
    }
}

TEST_F(CanvasFixture, PolylineClicksEndWithARightClick)
{
    view->setTool(CSVGTools::PolylineFirst);
    for (const QPointF &p : {QPointF(40, 20), QPointF(80, 20), QPointF(80, 60)}) {
        move(p);
        click(p);
    }
    // The right click falls on the last point and only ends the line: three left clicks leave
    // three points, not four.
    press({80, 60}, Qt::RightButton);
    release({80, 60}, Qt::RightButton);
    EXPECT_EQ(doc().currentTool(), CSVGTools::Select);
    ASSERT_EQ(doc().rootElement()->childCount(), 1);
    // The cast is unchecked and relies on the polyline tool having made the root's only child,
    // which the count above confirms is there.
    auto *poly = static_cast<CSVGElementPolyline *>(doc().rootElement()->childAt(0));
    ASSERT_EQ(poly->pointList().size(), 3);
    EXPECT_EQ(poly->pointList()[1], CSVGPoint(80, 20));
    // The whole line is one undo step, not one for each click.
    EXPECT_EQ(doc().history().size(), 1u);
}

TEST_F(CanvasFixture, SelectToolPicksBySmallestAreaAndShiftAdds)
{
    CSVGElement *big = addRect(40, 20, 100, 60);
    CSVGElement *small = addRect(60, 30, 10, 10);
    CSVGElement *other = addRect(150, 20, 10, 10);
    // The point (65, 35) lies in both the 100 by 60 rectangle and the 10 by 10 one, so only the
    // smaller area decides between them.
    click({65, 35});
    ASSERT_EQ(doc().selectedElements().size(), 1);
    EXPECT_EQ(doc().selectedElements().first(), small);
    click({155, 25}, Qt::ShiftModifier);
    // The lists are compared in order: the shape added with Shift comes after the one already
    // selected.
    EXPECT_EQ(doc().selectedElements(), (QList<CSVGElement *>{small, other}));
    // Shift and Ctrl on a selected shape take it out again.
    click({155, 25}, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(doc().selectedElements(), QList<CSVGElement *>{small});
    Q_UNUSED(big);
}

TEST_F(CanvasFixture, BandOverEmptyCanvasSelectsTheCrossedShapes)
{
    CSVGElement *a = addRect(20, 20, 10, 10);
    CSVGElement *b = addRect(50, 20, 10, 10);
    addRect(150, 20, 10, 10);
    // The band has to start where no shape lies, or the press would pick a shape instead. It ends
    // at x = 55, so it holds the first rectangle whole but only half of the second, which spans 50
    // to 60; crossing is enough. The third starts at 150 and stays out.
    dragMouse({10, 10}, {55, 40});
    EXPECT_EQ(doc().selectedElements().size(), 2);
    EXPECT_TRUE(doc().selectedElements().contains(a));
    EXPECT_TRUE(doc().selectedElements().contains(b));
    EXPECT_EQ(view->rubberBand(), nullptr);
}

TEST_F(CanvasFixture, DragMovesTheSelectionWithTheMouseInOneUndoStep)
{
    CSVGElement *r = addRect(40, 20, 20, 20);
    CSVGElement *s = addRect(80, 20, 10, 10);
    click({50, 30});
    click({85, 25}, Qt::ShiftModifier);
    ASSERT_EQ(doc().selectedElements().size(), 2);
    // Counted after the shapes are made and selected, so that the difference below is the drag's
    // alone.
    const std::size_t before = doc().history().size();
    // The press lands on a shape that is already selected, which keeps both selected, and the two
    // move together by (20, 15).
    dragMouse({50, 30}, {70, 45});
    // The whole mouse movement, the first millimetres included.
    EXPECT_NEAR(r->matrix().e, 20, 1e-9);
    EXPECT_NEAR(r->matrix().f, 15, 1e-9);
    EXPECT_NEAR(s->matrix().e, 20, 1e-9);
    EXPECT_EQ(doc().history().size(), before + 1);
    // One undo has to bring back both shapes, since their moves share a step.
    CSVGUndoCommands::undo(&doc(), view->session());
    EXPECT_NEAR(r->matrix().e, 0, 1e-9);
    EXPECT_NEAR(s->matrix().f, 0, 1e-9);

    // A movement within the threshold moves nothing.
    click({50, 30});
    // 3 across and 2 down is too short to count as a drag, so it acts as a plain click.
    dragMouse({50, 30}, {53, 32});
    EXPECT_NEAR(r->matrix().e, 0, 1e-9);

    // With Ctrl the drag keeps to an axis.
    dragMouse({50, 30}, {80, 33}, Qt::ControlModifier);
    // The drag went 30 across and 3 down; the longer direction wins and the 3 is dropped.
    EXPECT_NEAR(r->matrix().f, 0, 1e-9);
    EXPECT_NEAR(r->matrix().e, 30, 1e-9);
}

TEST_F(CanvasFixture, MovePointHandleDragResizesInOneUndoStep)
{
    CSVGElement *r = addRect(40, 20, 20, 20);
    click({50, 30});
    // The selection has to exist before this call, as the tool is refused without one.
    view->setTool(CSVGTools::MovePoint);
    ASSERT_EQ(doc().currentTool(), CSVGTools::MovePoint);
    QPointF handle;
    bool found = false;
    // The handle is looked up by its element and index, not computed here, so the test presses
    // wherever the highlight really placed it.
    for (ElementHighlight *h : doc().selection().highlights().highlights()) {
        for (const HighlightNode &n : h->nodes()) {
            if (n.element == r && n.index == CSVGHandleDrag::Right) {
                handle = QPointF(n.position.x, n.position.y);
                found = true;
            }
        }
    }
    ASSERT_TRUE(found);
    const std::size_t before = doc().history().size();
    dragMouse(handle, handle + QPointF(15, 0));
    // The right handle pulled out by 15 widens the 20 to 35. Undo below must give back exactly 20.
    EXPECT_NEAR(num(r, "width"), 35, 0.5);
    EXPECT_EQ(doc().history().size(), before + 1);
    CSVGUndoCommands::undo(&doc(), view->session());
    EXPECT_EQ(num(r, "width"), 20);
}

TEST_F(CanvasFixture, ArrowKeysEscapeAndSelectAll)
{
    CSVGElement *r = addRect(40, 20, 20, 20);
    addRect(80, 20, 10, 10);
    // Sets the step of the arrow keys to 2, so Right and Down give an offset of (2, 2), and Up and
    // Left take it back.
    CSVGContext::openSettings()->setValue(QStringLiteral("general/snapped"), 2);
    click({50, 30});
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    EXPECT_NEAR(r->matrix().e, 2, 1e-9);
    EXPECT_NEAR(r->matrix().f, 2, 1e-9);
    key(Qt::Key_Up);
    key(Qt::Key_Left);
    EXPECT_NEAR(r->matrix().e, 0, 1e-9);
    // The settings outlive this test, so the step is removed again. The checks above do not stop
    // the test when they fail, so this line is still reached.
    CSVGContext::openSettings()->remove(QStringLiteral("general/snapped"));

    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(doc().selectedElements().size(), 2);
    view->setTool(CSVGTools::Rect);
    key(Qt::Key_Escape);
    EXPECT_EQ(doc().currentTool(), CSVGTools::Select);
}

TEST_F(CanvasFixture, MovePointToolNeedsASelection)
{
    // The prompter is shared between tests, and the whole list is compared below, so messages left
    // from earlier have to go first.
    EditTestEnvironment::prompter.messages.clear();
    view->setTool(CSVGTools::MovePoint);
    EXPECT_EQ(doc().currentTool(), CSVGTools::Select);
    EXPECT_EQ(EditTestEnvironment::prompter.messages, QStringList{QStringLiteral("Warning: No selected pieces!")});
}

TEST_F(CanvasFixture, WheelZoomsByTheNotchFactorAboutTheMouse)
{
    const double s0 = view->currentScale();
    const QPoint anchor = at({70, 40});
    wheel(120, {70, 40});
    // One notch is 120. The factor for zooming in is 1 / 0.8911, the inverse of the one for
    // zooming out.
    EXPECT_NEAR(view->currentScale() / s0, 1.122208506340478, 1e-9);
    // The view scrolls by whole pixels, so the point under the mouse may end up a pixel or so away
    // from where it was.
    EXPECT_LE((view->mapFromScene(QPointF(70, 40)) - anchor).manhattanLength(), 2);
    wheel(-240, {70, 40});
    // Two notches back apply 0.8911 twice. The first of them cancels the notch before, which
    // leaves 0.8911 of the starting scale.
    EXPECT_NEAR(view->currentScale() / s0, 1.122208506340478 * 0.8911 * 0.8911, 1e-9);
    const double s1 = view->currentScale();
    // Half a notch does not zoom.
    wheel(60, {70, 40});
    EXPECT_DOUBLE_EQ(view->currentScale(), s1);
    press({70, 40});
    // With the left button held the wheel is ignored, so the scale cannot change in the middle of
    // a drag.
    wheel(120, {70, 40}, Qt::LeftButton);
    release({70, 40});
    EXPECT_DOUBLE_EQ(view->currentScale(), s1);
}

TEST_F(CanvasFixture, ZoomStopsAtItsLimitsAndFitsTheContents)
{
    view->zoomAt(1000, 1000, at({100, 50}));
    EXPECT_NEAR(view->currentScale(), 5.0, 1e-9);
    view->zoomAt(1e-9, 1e-9, at({100, 50}));
    EXPECT_NEAR(view->currentScale(), 0.001, 1e-12);
    // With unequal factors the ratio of the two is kept.
    view->zoomAt(1e6, 2e6, at({100, 50}));
    const QTransform t = view->transform();
    // Both factors go far past the upper limit. Cutting each one down to it separately would give
    // a ratio of 1 instead of 2.
    EXPECT_NEAR(t.m22() / t.m11(), 2.0, 1e-9);

    view->setTransform(QTransform::fromScale(4, 4));
    addRect(0, 0, 100, 50);
    view->fitToContents();
    // The item bounds (shape grown by 25.4) grown by 2% on every side fill the viewport.
    const double w = 100 + 2 * 25.4, h = 50 + 2 * 25.4;
    // The margin is taken from the width and used for the height too: 2% of 150.8 is 3.016, so the
    // area to fit is 156.832 by 106.832.
    const double grow = 0.02 * w;
    // The smaller of the two scales is the one at which both directions fit.
    const double expected = std::min(view->viewport()->width() / (w + 2 * grow),
                                     view->viewport()->height() / (h + 2 * grow));
    EXPECT_NEAR(view->transform().m11(), expected, 1e-9);
    EXPECT_LE((view->mapFromScene(QPointF(50, 25)) - view->viewport()->rect().center()).manhattanLength(), 2);
}

TEST_F(CanvasFixture, MiddleButtonPansWithoutMovingShapes)
{
    CSVGElement *r = addRect(40, 20, 20, 20);
    click({50, 30});
    const QPointF before = view->mapToScene(view->viewport()->rect().center());
    // The press lands on a selected shape, where the left button would start moving it; the middle
    // button has to pan instead.
    press({50, 30}, Qt::MiddleButton);
    EXPECT_TRUE(view->session().toolState().panning);
    move({30, 30});
    release({30, 30}, Qt::MiddleButton);
    EXPECT_FALSE(view->session().toolState().panning);
    EXPECT_NEAR(r->matrix().e, 0, 1e-9);
    const QPointF after = view->mapToScene(view->viewport()->rect().center());
    // Pulling the drawing 20 to the left brings a point 20 further right to the middle of the
    // viewport.
    EXPECT_NEAR(after.x() - before.x(), 20, 0.5);
}

TEST_F(CanvasFixture, RulerToolMeasuresBetweenTwoClicks)
{
    view->setTool(CSVGTools::Ruler);
    click({20, 20});
    move({50, 20});
    click({50, 20});
    ASSERT_EQ(view->rulers().size(), 1);
    auto *ruler = static_cast<CSVGRulerItem *>(view->rulers().first());
    EXPECT_NEAR(ruler->line().length(), 30, 1e-9);
    // A ruler belongs to the view and adds no element to the drawing.
    EXPECT_EQ(doc().rootElement()->childCount(), 0);
    // A right click ends with the selection tool.
    press({50, 20}, Qt::RightButton);
    release({50, 20}, Qt::RightButton);
    EXPECT_EQ(doc().currentTool(), CSVGTools::Select);
}

// During a drag the canvas moves an image of the selection; the shapes take the
// move once, on release, in one undo step.
TEST_F(CanvasFixture, DragShowsTheSelectionMovedAndWritesItOnRelease)
{
    CSVGElement *r = addRect(40, 20, 20, 20);
    click({50, 30});
    ASSERT_EQ(doc().selectedElements().size(), 1);
    const std::size_t before = doc().history().size();
    // The left edge of the rectangle, at half its height, before and after the drag.
    const QPointF oldEdge(40, 30), newEdge(70, 30);
    // The rectangle spans 40 to 60, so nothing dark is near x = 70 yet. Without this check, the
    // dark pixel found there later would prove nothing.
    EXPECT_FALSE(darkNear(view->viewport()->grab().toImage(), at(newEdge)));

    press({50, 30});
    move({60, 30});
    move({80, 30});
    // The image has moved by 30 in all, but the element's own transform stays untouched until
    // release.
    EXPECT_TRUE(r->transformMatrix().isIdentity());
    const QImage dragged = view->viewport()->grab().toImage();
    EXPECT_TRUE(view->dragLayer()->isShown());
    EXPECT_TRUE(darkNear(dragged, at(newEdge)));
    // The frame stands 3% of the shape's size outside it: 70 less 0.6 is 69.4. The same value
    // after release shows that the frame does not jump on the drop.
    EXPECT_NEAR(view->svgScene()->selectionFrame()->rect().left(), 70 - 0.03 * 20, 1e-6);

    release({80, 30});
    EXPECT_NEAR(r->matrix().e, 30, 1e-9);
    EXPECT_EQ(doc().history().size(), before + 1);
    const QImage dropped = view->viewport()->grab().toImage();
    EXPECT_FALSE(view->dragLayer()->isShown());
    EXPECT_TRUE(darkNear(dropped, at(newEdge)));
    // The shape now spans 70 to 90, so its old place must have been painted over.
    EXPECT_FALSE(darkNear(dropped, at(oldEdge)));
    EXPECT_NEAR(view->svgScene()->selectionFrame()->rect().left(), 70 - 0.03 * 20, 1e-6);
}
