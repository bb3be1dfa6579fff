// The node tools driven by real mouse and key events on the canvas viewport: one
// row per gesture, each undone and redone exactly.
#include "CanvasTestSupport.h"

#include "app/CanvasShapeRecord.h"
#include "app/CanvasTileCache.h"
#include "app/CSVGRulerItem.h"
#include "app/PastePreview.h"
#include "app/SVGGraphicsSelectionItem.h"
#include "app/SVGPathItem.h"
#include "edit/CSVGMirrorCopy.h"
#include "edit/CSVGNodeEditing.h"
#include "edit/CSVGSelectionQueries.h"
#include "edit/CSVGTools.h"
#include "edit/CSVGUndoCommands.h"
#include "edit/OutlinePolygon.h"
#include "svg/CSVGElementPath.h"
#include "svg/CSVGPathSegCurvetoCubic.h"

#include <QClipboard>
#include <QGraphicsLineItem>

#include <cmath>
#include <functional>

namespace {

// Gives null without a root, or when i is at or past the child count, so callers that dereference
// the result assert the child count first. i must be zero or more.
CSVGElementShape *child(CSVGDocument &doc, int i)
{
    CSVGElement *root = doc.rootElement();
    return root && i < root->childCount() ? root->childAt(static_cast<quint32>(i))->toShape() : nullptr;
}

// The outline's vertices in document coordinates, closing point dropped.
QPolygonF outline(CSVGElement *e)
{
    // Goes through toShape, so a group works as well as a path; a null element is handed on as a
    // null shape.
    return outlinePolygon(e ? e->toShape() : nullptr);
}

// Puts the vertices into a failure message, as in "(40 20) (80 20)", since a bare true or false
// would not show which point is off.
QString text(const QPolygonF &p)
{
    QStringList out;
    for (const QPointF &q : p)
        out << QStringLiteral("(%1 %2)").arg(q.x()).arg(q.y());
    return out.join(' ');
}

// Compares vertex by vertex in order, so start point and direction matter here. Two empty polygons
// count as equal, unlike in sameRing.
bool samePoints(const QPolygonF &a, const QPolygonF &b, double tolerance = 1e-3)
{
    // The sizes must agree before the loop, which indexes b by a's length.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        // The tolerance is a straight-line distance, not a limit for x and y apart.
        if (QLineF(a[i], b[i]).length() > tolerance)
            return false;
    }
    return true;
}

// Same vertices as a closed ring, whatever the start and direction.
bool sameRing(QPolygonF a, const QPolygonF &b, double tolerance = 1e-3)
{
    // Tries each start vertex in the given direction, then again after reversing. a is taken by
    // value because it is reversed in place. An empty a never reaches the comparison and gives
    // false, so a shape without an outline cannot pass.
    for (int dir = 0; dir < 2; ++dir) {
        for (int s = 0; s < a.size(); ++s) {
            // Rotates the ring to start at s. With a = (p2, p3, p1) and s = 2 this reads a[2],
            // a[0], a[1], which is p1, p2, p3.
            QPolygonF r;
            for (int i = 0; i < a.size(); ++i)
                r << a[(s + i) % a.size()];
            if (samePoints(r, b, tolerance))
                return true;
        }
        std::reverse(a.begin(), a.end());
    }
    return false;
}

} // namespace

// Gesture helpers shared by the tests below. Their points are in document coordinates: the
// outlines expected afterwards are built from the same numbers that were clicked.
class NodeToolInput : public CanvasFixture
{
protected:
    void rightClick(const QPointF &p)
    {
        // No move is sent first, so a caller decides whether the pointer has travelled since the
        // last click. The path rows depend on that difference.
        press(p, Qt::RightButton);
        release(p, Qt::RightButton);
    }
    // A band of the marking tools from a to b.
    void band(const QPointF &a, const QPointF &b)
    {
        // The drag arrives as two moves, one halfway and one at the end. A band from (76, 16) to
        // (84, 24) passes through (80, 20).
        press(a);
        move((a + b) / 2);
        move(b);
        release(b);
    }
    void clickAt(const QPointF &p)
    {
        // The pointer arrives before the button goes down, as with a real mouse, so whatever
        // follows the pointer is already at p when the press comes.
        move(p);
        click(p);
    }
    // The shape is put in straight through the document, without a gesture, so it can serve as the
    // starting state a row must return to on undo.
    CSVGElement *selectedRect(double x, double y, double w, double h)
    {
        CSVGElement *r = addRect(x, y, w, h);
        doc().selectElement(r, QColor(Qt::green));
        return r;
    }
};

TEST_F(NodeToolInput, EachGestureIsOneUndoStepAndEndsAtTheSelectTool)
{
    // One gesture with its expectations. setup runs before the document is recorded, so what it
    // adds is not part of the undo; gesture sends the events; check looks at the result before
    // anything is undone; undoSteps is how many history entries the gesture must add.
    struct Row {
        const char *name;
        std::function<void()> setup;
        std::function<void()> gesture;
        std::function<void()> check;
        int undoSteps;
    };
    const QPointF p1(40, 20), p2(80, 20), p3(80, 60);
    // Declared outside the rows because the copy placement row hands its address to the host,
    // which keeps it after that row's lambdas have returned.
    PastePreview preview;
    std::vector<Row> rows = {
        {"path clicks and right click", [&] { view->setTool(CSVGTools::Path); },
         [&] {
             for (const QPointF &p : {p1, p2, p3})
                 clickAt(p);
             // The pointer goes on to (90, 60) after the last node, and the right click lands
             // there too. That position must not become a fourth vertex.
             move(p3 + QPointF(10, 0));
             rightClick(p3 + QPointF(10, 0));
         },
         [&] {
             // An ASSERT inside a lambda returns from that lambda alone. The loop still goes on to
             // the history and undo checks, and then to the next row.
             ASSERT_EQ(doc().rootElement()->childCount(), 1);
             // The rubber band that followed the mouse is gone.
             EXPECT_TRUE(samePoints(outline(child(doc(), 0)), QPolygonF({p1, p2, p3})))
                 << text(outline(child(doc(), 0))).toStdString();
             EXPECT_TRUE(doc().selectedElements().isEmpty());
         },
         2},
        {"path right click without moving keeps the last node", [&] { view->setTool(CSVGTools::Path); },
         [&] {
             for (const QPointF &p : {p1, p2, p3})
                 clickAt(p);
             // With no move since the click on p3, dropping the trailing segment must not take the
             // real node p3 with it.
             rightClick(p3);
         },
         [&] { EXPECT_TRUE(samePoints(outline(child(doc(), 0)), QPolygonF({p1, p2, p3})))
                   << text(outline(child(doc(), 0))).toStdString(); }, 2},
        {"path snaps onto its start and commits", [&] { view->setTool(CSVGTools::Path); },
         [&] {
             for (const QPointF &p : {p1, p2, p3})
                 clickAt(p);
             EXPECT_NE(view->pathItem(), nullptr);
             // About 0.42 away from p1, close enough to count as the start. This click alone must
             // end the path, with no right click after it.
             clickAt(p1 + QPointF(0.3, -0.3));
             EXPECT_EQ(view->pathItem(), nullptr);
         },
         [&] {
             ASSERT_EQ(doc().rootElement()->childCount(), 1);
             // Compared as a ring, since a closed path may be reported from another start vertex.
             EXPECT_TRUE(sameRing(outline(child(doc(), 0)), QPolygonF({p1, p2, p3})));
         },
         2},
        {"path Escape commits the path as at the last press", [&] { view->setTool(CSVGTools::Path); },
         [&] {
             for (const QPointF &p : {p1, p2, p3})
                 clickAt(p);
             // Stretches the rubber band to (100, 100), so that Escape has a loose end to discard.
             move({100, 100});
             key(Qt::Key_Escape);
         },
         [&] { EXPECT_TRUE(samePoints(outline(child(doc(), 0)), QPolygonF({p1, p2, p3})))
                   << text(outline(child(doc(), 0))).toStdString(); }, 2},
        {"path curve drag", [&] { view->setTool(CSVGTools::Path); },
         [&] {
             clickAt(p1);
             move(p2);
             press(p2);
             move({90, 10});
             move({100, 0});
             release({100, 0});
             // The element is kept in a local because the segments are read again after the next
             // click.
             auto *path = view->pathItem()->element();
             auto *into = static_cast<CSVGPathSegCurvetoCubic *>(path->segmentFromEnd(1));
             ASSERT_EQ(into->segType(), CSVGPathSeg::CurvetoCubic);
             // The drag sets the outgoing handle at (100, 0), and the incoming one is its mirror
             // image through p2: 2 * 80 - 100 = 60 and 2 * 20 - 0 = 40.
             EXPECT_NEAR(into->x2, 2 * p2.x() - 100, 1e-6);
             EXPECT_NEAR(into->y2, 2 * p2.y() - 0, 1e-6);
             clickAt(p3);
             // Again one from the end, but now this is the curve leaving p2, as the click on p3
             // has moved the count on by a segment. Its first control point is the dragged handle
             // itself, not the mirrored one.
             auto *leaving = static_cast<CSVGPathSegCurvetoCubic *>(path->segmentFromEnd(1));
             ASSERT_EQ(leaving->segType(), CSVGPathSeg::CurvetoCubic);
             EXPECT_NEAR(leaving->x1, 100, 1e-6);
             EXPECT_NEAR(leaving->y1, 0, 1e-6);
             rightClick(p3);
         },
         [&] {
             ASSERT_EQ(doc().rootElement()->childCount(), 1);
             // Straight sides would reach x = 80 at most. The control point at x = 100 pulls the
             // curve leaving p2 beyond that.
             const QRectF b = child(doc(), 0)->transformedPath().boundingRect();
             // The curve into p2 bulges away from the straight segments.
             EXPECT_GT(b.right(), 80.5);
         },
         2},
        {"path continued inside its group",
         [&] {
             // A sibling placed ahead of the path, so the path sits at index 1 and a changed order
             // would show.
             addRect(150, 80, 5, 5);
             // The translation makes local and document coordinates differ: the path starts at
             // (15, 15) and ends at (55, 15) on the canvas.
             CSVGElement *path = addElement(doc(), "path", {{"d", "M10 10 L50 10"}, {"transform", "translate(5,5)"}});
             doc().ensureIds();
             doc().selectElement(path, QColor(Qt::green));
         },
         [&] {
             view->OnDrawContinue();
             ASSERT_NE(view->pathItem(), nullptr);
             // The first move drags the rubber band, not the path's own last segment.
             move({55, 55});
             clickAt({55, 55});
             rightClick({55, 55});
         },
         [&] {
             // Still the same element in the same place, not a new addition at the end.
             ASSERT_EQ(doc().rootElement()->childCount(), 2);
             CSVGElement *path = doc().rootElement()->childAt(1);
             EXPECT_EQ(path->getAttribute("transform"), QStringLiteral("translate(5,5)"));
             // One L from the original data and one for the new node. The click at (55, 55) has to
             // be stored as (50, 50) in the path's own coordinates for the outline below to match.
             EXPECT_EQ(path->getAttribute("d").count('L'), 2) << path->getAttribute("d").toStdString();
             EXPECT_TRUE(samePoints(outline(path), QPolygonF({{15, 15}, {55, 15}, {55, 55}})));
         },
         1},
        {"insert vertex", [&] { selectedRect(40, 20, 40, 30); view->setTool(CSVGTools::Arrow); },
         [&] {
             // The click is 0.1 below the top edge, yet the new vertex is expected on the edge at
             // (50, 20), so the point is projected and not taken as clicked.
             clickAt({50, 20.1});
             rightClick({50, 20.1});
         },
         [&] {
             ASSERT_EQ(doc().rootElement()->childCount(), 1);
             // A rect element cannot hold a fifth vertex, so the shape has to become a path.
             EXPECT_EQ(child(doc(), 0)->tagName(), QLatin1String("path"));
             EXPECT_TRUE(sameRing(outline(child(doc(), 0)), QPolygonF({{40, 20}, {50, 20}, {80, 20}, {80, 50}, {40, 50}})))
                 << text(outline(child(doc(), 0))).toStdString();
         },
         1},
        {"bend an edge", [&] { selectedRect(40, 20, 40, 30); view->setTool(CSVGTools::MovePoint); },
         [&] {
             // A press on the top edge, 5 units from the nearest corner, takes hold of the edge
             // and not of a node.
             press({45, 20});
             ASSERT_NE(view->bendPreview(), nullptr);
             move({55, 10});
             move({60, 10});
             release({60, 10});
             EXPECT_EQ(view->bendPreview(), nullptr);
             rightClick({150, 90});
         },
         [&] {
             ASSERT_EQ(doc().rootElement()->childCount(), 1);
             const QString d = child(doc(), 0)->getAttribute("d");
             // The release point (60, 10) acts as a quadratic control point raised to a cubic: 40
             // + 2/3 * 20 = 53.3333 and 20 - 2/3 * 10 = 13.3333, mirrored on the other side. The
             // curve itself peaks at y = 15.
             EXPECT_TRUE(d.contains("C53.3333 13.3333 66.6667 13.3333 80.0000 20.0000")) << d.toStdString();
         },
         1},
        {"drag a marked node", [&] { selectedRect(40, 20, 40, 30); view->setTool(CSVGTools::MovePoint); },
         [&] {
             // Marks the corner (80, 20) alone; the press that follows lands on the marked node
             // and drags it.
             band({76, 16}, {84, 24});
             press({80, 20});
             move({85, 20});
             move({90, 20});
             release({90, 20});
             rightClick({150, 90});
         },
         [&] {
             ASSERT_EQ(doc().rootElement()->childCount(), 1);
             // One corner moves from x = 80 to x = 90 while the left side stays at 40, hence 50.
             EXPECT_NEAR(child(doc(), 0)->bounds().width, 50, 1e-6);
         },
         1},
        {"mirror right", [&] { selectedRect(40, 20, 20, 10); view->setTool(CSVGTools::MirrorRight); },
         [&] {
             clickAt({100, 0});
             ASSERT_NE(view->cutLine(), nullptr);
             clickAt({120, 100});
             EXPECT_EQ(view->cutLine(), nullptr);
         },
         [&] {
             ASSERT_EQ(doc().rootElement()->childCount(), 2);
             // The line is slanted, so swapping left and right alone would not match. Rounding to
             // two decimals shifts a point by up to about 0.0071, which is within 0.01. A
             // reflection also reverses the direction of the ring, which sameRing accepts.
             const QTransform reflection = CSVGMirrorCopy::reflectionAcross(QLineF(100, 0, 120, 100));
             // The copy's path data holds two decimals.
             EXPECT_TRUE(sameRing(outline(child(doc(), 1)), reflection.map(outline(child(doc(), 0))), 0.01));
         },
         1},
        {"split by two clicks", [&] { selectedRect(40, 20, 40, 30); view->setTool(CSVGTools::Split); },
         [&] {
             clickAt({60, 10});
             clickAt({60, 60});
         },
         [&] {
             ASSERT_EQ(doc().rootElement()->childCount(), 2);
             // The cut at x = 60 runs past the shape above and below, giving two parts of 20 that
             // add up to the old width.
             EXPECT_NEAR(child(doc(), 0)->bounds().width + child(doc(), 1)->bounds().width, 40, 1e-3);
             // No selection frame is left round the shape that was split.
             EXPECT_TRUE(view->svgScene()->selectionFrame()->rect().isEmpty());
         },
         1},
        {"split ended by a right click", [&] { selectedRect(40, 20, 40, 30); view->setTool(CSVGTools::Split); },
         [&] {
             clickAt({60, 10});
             // The second point of the cut comes from this move and the right click, without a
             // second left click.
             move({60, 60});
             rightClick({60, 60});
         },
         [&] { EXPECT_EQ(doc().rootElement()->childCount(), 2); }, 1},
        {"cut curve at a marked corner", [&] { selectedRect(40, 20, 40, 30); view->setTool(CSVGTools::CutCurve); },
         [&] {
             band({76, 16}, {84, 24});
             rightClick({100, 80});
         },
         [&] {
             ASSERT_EQ(doc().rootElement()->childCount(), 1);
             const QPolygonF open = outline(child(doc(), 0));
             // Three untouched corners plus the two new ends, where the marked corner was.
             ASSERT_EQ(open.size(), 5) << text(open).toStdString();
             // Both ends within 1.0 of where the edges enter the band.
             EXPECT_LT(std::min(QLineF(open.first(), {76, 20}).length(), QLineF(open.first(), {80, 24}).length()), 1.0);
             EXPECT_LT(std::min(QLineF(open.last(), {76, 20}).length(), QLineF(open.last(), {80, 24}).length()), 1.0);
         },
         1},
        {"delete a marked point", [&] { selectedRect(40, 20, 40, 30); view->setTool(CSVGTools::DeletePoint); },
         [&] {
             band({76, 16}, {84, 24});
             rightClick({100, 80});
         },
         [&] {
             ASSERT_EQ(doc().rootElement()->childCount(), 1);
             EXPECT_TRUE(sameRing(outline(child(doc(), 0)), QPolygonF({{40, 20}, {80, 50}, {40, 50}})));
             // Removing a corner must leave the path closed, unlike the cut above.
             EXPECT_TRUE(child(doc(), 0)->getAttribute("d").endsWith('Z'));
         },
         1},
        {"partial expand marks and ends", [&] { selectedRect(40, 20, 40, 30); view->setTool(CSVGTools::PartialExpand); },
         [&] {
             band({76, 16}, {84, 24});
             // Marking is a state of the shape and not an edit: the row expects no history entry
             // and an unchanged document.
             EXPECT_EQ(child(doc(), 0)->markedVertices().size(), 1);
             rightClick({100, 80});
         },
         [&] { EXPECT_EQ(doc().rootElement()->childCount(), 1); }, 0},
        {"delete a hole feature",
         [&] {
             // The free addRect takes a parent element. It needs the :: because the fixture's own
             // addRect hides it inside a member function.
             CSVGElement *g = addElement(doc(), "g", {});
             ::addRect(doc(), 20, 10, 100, 80, g);
             ::addRect(doc(), 50, 40, 10, 10, g);
             doc().ensureIds();
             view->setTool(CSVGTools::DeleteFeature);
         },
         [&] {
             // Covers just one corner of the inner rect, at (50, 40), yet the whole inner rect has
             // to go.
             band({46, 36}, {54, 44});
             rightClick({150, 80});
         },
         [&] {
             ASSERT_EQ(doc().rootElement()->childCount(), 1);
             ASSERT_EQ(doc().rootElement()->childAt(0)->childCount(), 1);
             EXPECT_NEAR(child(doc(), 0)->bounds().width, 100, 1e-6);
         },
         1},
        {"rotation by a right drag", [&] { selectedRect(40, 20, 40, 30); },
         [&] {
             // The drag circles the rect's centre (60, 35) at radius 30, starting from its right
             // side. Six moves of 15 degrees make a quarter turn, so width and height swap from 40
             // by 30 to 30 by 40.
             press({90, 35}, Qt::RightButton);
             for (int i = 1; i <= 6; ++i) {
                 const double a = i * 15 * 3.14159265358979 / 180;
                 move(QPointF(60 + 30 * std::cos(a), 35 + 30 * std::sin(a)));
             }
             release({60, 65}, Qt::RightButton);
         },
         [&] {
             ASSERT_EQ(doc().rootElement()->childCount(), 1);
             const CSVGRect b = child(doc(), 0)->bounds();
             EXPECT_NEAR(b.width, 30, 1e-3);
             EXPECT_NEAR(b.height, 40, 1e-3);
             EXPECT_NEAR(b.x + b.width / 2, 60, 1e-3);
         },
         1},
        {"ruler", [&] { view->setTool(CSVGTools::Ruler); },
         [&] {
             clickAt({10, 10});
             move({30, 10});
             clickAt({50, 10});
             rightClick({50, 10});
         },
         [&] {
             // The right click after the second point must not start another ruler. Rulers belong
             // to the view, so no history entry is expected.
             ASSERT_EQ(view->rulers().size(), 1);
             EXPECT_NEAR(static_cast<CSVGRulerItem *>(view->rulers().first())->line().length(), 40, 1e-6);
         },
         0},
        {"paste text", [&] {
             QApplication::clipboard()->setText("<rect x=\"0\" y=\"0\" width=\"10\" height=\"5\"/>");
             view->setTool(CSVGTools::CustomShape);
         },
         [&] {
             clickAt({50, 50});
             rightClick({50, 50});
         },
         [&] {
             ASSERT_EQ(doc().rootElement()->childCount(), 1);
             EXPECT_NEAR(child(doc(), 0)->bounds().width, 10, 1e-6);
         },
         2},
        {"copy placement",
         [&] {
             selectedRect(40, 20, 20, 10);
             // The scene owns the item once it is added. This happens before the tool is set, so
             // the preview is in place when PlaceCopy begins.
             view->svgScene()->addItem(preview.begin(doc()));
             host.preview = &preview;
             view->setTool(CSVGTools::PlaceCopy);
         },
         [&] {
             move({150, 50});
             click({150, 50});
         },
         [&] {
             ASSERT_EQ(doc().rootElement()->childCount(), 2);
             const CSVGRect b = child(doc(), 1)->bounds();
             // The copy is placed by its centre, not by its top left corner.
             EXPECT_NEAR(b.x + b.width / 2, 150, 1e-6);
             EXPECT_NEAR(b.y + b.height / 2, 50, 1e-6);
             EXPECT_TRUE(preview.isEmpty());
         },
         2},
    };
    for (Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Leaves the previous row's tool while its document is still there, so a gesture that row
        // left open ends before the content is cleared.
        view->setTool(CSVGTools::Select);
        doc().clear();
        doc().newDocument();
        row.setup();
        // Taken after setup, so undo must bring back the prepared document and not an empty one.
        const QString before = doc().serialize();
        const int steps = int(doc().history().size());
        row.gesture();
        // Lets queued events run before the state is examined.
        QApplication::processEvents();
        EXPECT_EQ(doc().currentTool(), int(CSVGTools::Select));
        EXPECT_EQ(view->pathItem(), nullptr);
        EXPECT_EQ(view->cutLine(), nullptr);
        EXPECT_EQ(view->rubberBand(), nullptr);
        row.check();
        // Counted as growth, because setup may have left entries of its own in the history.
        EXPECT_EQ(int(doc().history().size()) - steps, row.undoSteps);
        const QString after = doc().serialize();
        for (int i = 0; i < row.undoSteps; ++i)
            CSVGUndoCommands::undo(&doc(), view->session());
        // Compared as standard strings so that a mismatch prints as readable text. For a row with
        // no steps this checks that the gesture changed nothing.
        EXPECT_EQ(doc().serialize().toStdString(), before.toStdString());
        for (int i = 0; i < row.undoSteps; ++i)
            CSVGUndoCommands::redo(&doc(), view->session());
        EXPECT_EQ(doc().serialize().toStdString(), after.toStdString());
    }
    // preview is a local of this test, so the host must let go of its address before it is
    // destroyed.
    host.preview = nullptr;
}

TEST_F(NodeToolInput, ASwitchOrHidingEndsTheGestureAndLeavesNoTransientItem)
{
    // Counts scene items that are neither tiled nor rectangles. A leftover rectangle item would
    // not show up here, which is why the view's own pointers are checked as well.
    auto transientItems = [&] {
        int n = 0;
        for (QGraphicsItem *item : view->svgScene()->items())
            n += !CanvasTileCache::isTiledItem(item) && !dynamic_cast<QGraphicsRectItem *>(item);
        return n;
    };
    // The scene may hold other items from the start, so later counts are compared with this one
    // and not with zero.
    const int idle = transientItems();

    // A path being drawn is committed as on Escape.
    view->setTool(CSVGTools::Path);
    for (const QPointF &p : {QPointF(40, 20), QPointF(80, 20), QPointF(80, 60)})
        clickAt(p);
    move({100, 100});
    view->setTool(CSVGTools::Rect);
    EXPECT_EQ(view->pathItem(), nullptr);
    ASSERT_EQ(doc().rootElement()->childCount(), 1);
    // The loose end at (100, 100) is dropped on a tool switch too, leaving the three clicked
    // nodes.
    EXPECT_EQ(outlinePolygon(child(doc(), 0)).size(), 3);

    // start leaves its gesture half done: one click of two, or a button still held down.
    struct Case {
        int tool;
        std::function<void()> start;
    } cases[] = {
        {CSVGTools::Split, [&] { clickAt({10, 10}); EXPECT_NE(view->cutLine(), nullptr); }},
        {CSVGTools::Ruler, [&] { clickAt({10, 10}); EXPECT_NE(view->rulerInProgress(), nullptr); }},
        {CSVGTools::MovePoint, [&] { press({45, 20}); EXPECT_NE(view->bendPreview(), nullptr); }},
        {CSVGTools::CutCurve, [&] { press({30, 10}); move({50, 30}); EXPECT_NE(view->rubberBand(), nullptr); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        doc().clear();
        doc().newDocument();
        selectedRect(40, 20, 40, 30);
        const QString before = doc().serialize();
        view->setTool(c.tool);
        c.start();
        view->setTool(CSVGTools::Select);
        // The button comes up after the tool has changed. This late release must not finish the
        // abandoned gesture or alter the document.
        release({50, 30});
        EXPECT_EQ(view->cutLine(), nullptr);
        EXPECT_EQ(view->rulerInProgress(), nullptr);
        EXPECT_EQ(view->bendPreview(), nullptr);
        EXPECT_EQ(view->rubberBand(), nullptr);
        EXPECT_EQ(transientItems(), idle);
        EXPECT_EQ(doc().serialize().toStdString(), before.toStdString());
    }

    // A rotation drag left by a tab switch is finished as one step, not left running.
    doc().clear();
    doc().newDocument();
    selectedRect(40, 20, 40, 30);
    press({90, 35}, Qt::RightButton);
    // Enough movement to have a rotation running when the view is hidden; no release is sent.
    move({80, 55});
    view->hide();
    EXPECT_EQ(view->session().rotation<QObject>(), nullptr);
    // An exact size and not a difference: clearing and selecting the rect leave no entries, so the
    // rotation is the single one.
    EXPECT_EQ(doc().history().size(), 1u);
}

TEST_F(NodeToolInput, ToolCursorsAreTheProgramsImages)
{
    view->setTool(CSVGTools::Path);
    // The pointer has to be over the viewport before its cursor is read.
    move({40, 20});
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(view->viewport()->cursor().hotSpot(), QPoint(10, 10));
    // A pixmap whose resource is missing loads as null without any error, so the names are checked
    // here one by one.
    for (const char *name : {"drawcursor", "zoomin", "zoomout", "movecursor", "hand_open", "select", "hand_close", "drawcopy"})
        EXPECT_FALSE(QPixmap(QStringLiteral(":/images/%1.png").arg(name)).isNull()) << name;
}

// Commands that move the selection without changing it leave its frame round
// where the shapes went, not where they were.
TEST_F(NodeToolInput, SelectionFrameFollowsCommandsThatMoveTheSelection)
{
    const std::pair<const char *, std::function<void()>> commands[] = {
        {"align left", [&] { view->runCommand(CanvasCommandId::AlignLeft); }},
        {"align top", [&] { view->runCommand(CanvasCommandId::AlignTop); }},
        {"same size", [&] { view->runCommand(CanvasCommandId::SameSize); }},
        {"to the top left corner", [&] { view->runCommand(CanvasCommandId::MoveToLeftTop); }},
    };
    // Together the rects span x 40 to 150 and y 20 to 105. Being staggered both ways, they change
    // their joint bounds when lined up: equal left edges leave a width of 60, equal tops a height
    // of 30.
    for (const auto &command : commands) {
        SCOPED_TRACE(command.first);
        doc().clear();
        doc().newDocument();
        selectedRect(40, 20, 40, 30);
        selectedRect(120, 60, 20, 10);
        selectedRect(90, 100, 60, 5);
        const QRectF before = doc().selectionBounds();
        command.second();
        QApplication::processEvents();
        const QRectF after = doc().selectionBounds();
        // A command that moved nothing would meet the frame checks below without proving anything.
        // Being in the test body, this assertion ends the whole test.
        ASSERT_NE(after, before);
        const QRectF frame = view->svgScene()->selectionFrame()->rect();
        // The frame may be larger than the shapes, so it is held to containing them and sharing
        // their centre, not to equal size.
        EXPECT_TRUE(frame.contains(after));
        EXPECT_NEAR(frame.center().x(), after.center().x(), 1e-6);
        EXPECT_NEAR(frame.center().y(), after.center().y(), 1e-6);
    }
}
