// Selection queries, tool switching, shape tools, undo and redo, handle dragging,
// deletion, z-order, locking and arrow keys, driven through the document's operations.
#include "EditTestSupport.h"

#include "edit/CSVGDrawingTools.h"
#include "edit/CSVGHandleDrag.h"
#include "edit/CSVGSelectionCommands.h"
#include "edit/CSVGSelectionQueries.h"
#include "edit/CSVGTools.h"
#include "edit/CSVGUndoCommands.h"
#include "svg/CSVGElementPolyline.h"
#include "svg/context/CSVGContext.h"
#include "svg/context/Angles.h"

#include <QSettings>

#include <cmath>
#include <memory>

namespace {

const QColor kGreen(0, 255, 0);

double num(CSVGElement *e, const char *name)
{
    return e->getAttributeNumber(QString::fromLatin1(name));
}

// A press, one move and a release of the current tool.
CSVGElement *drag(SessionDocument &doc, QPointF from, QPointF to, bool ctrl = false)
{
    CSVGDrawingTools::drawToolPress(&doc, *doc.session(), from, ctrl, false);
    CSVGDrawingTools::drawToolMove(&doc, *doc.session(), to, ctrl, false);
    CSVGDrawingTools::drawToolRelease(&doc, *doc.session(), to, ctrl);
    // Relies on a drawing tool appending its shape as the root's last child. With a tool that adds
    // nothing, this returns whatever was last already, or null on an empty drawing.
    return doc.rootElement()->children().isEmpty() ? nullptr : doc.rootElement()->children().last();
}

// An invalid QVariant removes the key, so the next reader meets a missing setting rather than a
// stored one. The settings object lives only for this call, and its destructor writes the change
// out before the code under test opens its own.
void setSnapped(const QVariant &value)
{
    std::unique_ptr<QSettings> s = CSVGContext::openSettings();
    if (value.isValid())
        s->setValue(QStringLiteral("general/snapped"), value);
    else
        s->remove(QStringLiteral("general/snapped"));
}

} // namespace

// The expected points show the bands: slopes of 0.5 and 0.1 drop y, a slope of 1.3 drops x, and a
// slope of 1 keeps both. Signs do not matter, and (0, 7) covers a zero x offset, where a plain y /
// x would divide by zero.
TEST(SelectionQueries, ConstrainToAxisFollowsTheSlopeBands)
{
    struct Case {
        QPointF p, expected;
    } cases[] = {
        {{10, 5}, {10, 0}}, {{10, 10}, {10, 10}}, {{10, 13}, {0, 13}},
        {{10, -10}, {10, -10}}, {{0, 7}, {0, 7}}, {{-10, 1}, {-10, 0}}, {{10, -13}, {0, -13}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CSVGSelectionQueries::constrainToAxis(QPointF(0, 0), c.p), c.expected) << c.p.x() << "," << c.p.y();
}

// The length of the list sets the number of sides, its first two points are the edge to build on,
// and the third only chooses the side. The remaining points are fillers: (1, 1) does not turn up
// in the expected square.
TEST(SelectionQueries, RegularPolygonFromAnEdgeLiesOnTheSideOfTheThirdPoint)
{
    const QList<QPointF> below = CSVGSelectionQueries::regularPolygonFromEdge({{0, 0}, {10, 0}, {5, 3}, {1, 1}});
    const QList<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ASSERT_EQ(below.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(below[i].x(), square[i].x(), 1e-5);
        EXPECT_NEAR(below[i].y(), square[i].y(), 1e-5);
    }
    // Mirroring the third point to y -3 must put the whole square at or above the edge, where y is
    // zero or negative.
    const QList<QPointF> above = CSVGSelectionQueries::regularPolygonFromEdge({{0, 0}, {10, 0}, {5, -3}, {1, 1}});
    for (const QPointF &p : above)
        EXPECT_LE(p.y(), 1e-5);

    // Seven points: the apothem uses 64 whole degrees.
    QList<QPointF> seven{{0, 0}, {10, 0}, {5, 5}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    const QList<QPointF> heptagon = CSVGSelectionQueries::regularPolygonFromEdge(seven);
    ASSERT_EQ(heptagon.size(), 7);
    // Half the interior angle of a heptagon is 900 / 7 / 2, about 64.29 degrees, and the expected
    // value uses 64. That gives an apothem of about 10.25 instead of 10.38, so an exact formula in
    // this test would fail the 1e-6 tolerance below.
    const double apothem = 5 * std::tan(64 * kModelPi / 180);
    const QPointF centre(5, apothem);
    EXPECT_NEAR(std::hypot(heptagon[3].x() - centre.x(), heptagon[3].y() - centre.y()),
                std::hypot(5, apothem), 1e-6);
    // Two points name an edge but no side, and the result must still hold two points.
    EXPECT_EQ(CSVGSelectionQueries::regularPolygonFromEdge({{0, 0}, {1, 1}}).size(), 2);
}

TEST(SelectionQueries, SingleSelectionPrefersThePickedMemberOnlyWhenAsked)
{
    SessionDocument doc;
    CSVGElement *g = addElement(doc, "g", {});
    CSVGElement *member = addElement(doc, "rect", {{"x", "0"}, {"y", "0"}, {"width", "5"}, {"height", "5"}}, g);
    CSVGElement *other = addElement(doc, "rect", {{"x", "20"}, {"y", "0"}, {"width", "5"}, {"height", "5"}});
    // Selecting a group's member selects the group and remembers the member as the picked one,
    // which is why the two calls below give different answers for the same selection.
    doc.selectElement(member, kGreen);
    EXPECT_EQ(CSVGSelectionQueries::singleSelection(&doc, true), member);
    EXPECT_EQ(CSVGSelectionQueries::singleSelection(&doc, false), g);
    // This adds to the selection instead of replacing it. With the group and a second shape
    // selected there is no single selection, so the answer is null.
    doc.selectElement(other, kGreen);
    EXPECT_EQ(CSVGSelectionQueries::singleSelection(&doc, false), nullptr);
}

TEST(SelectionQueries, BandFindsCrossingShapesButNotAnEnclosingOne)
{
    SessionDocument doc;
    CSVGElement *big = addElement(doc, "rect", {{"x", "0"}, {"y", "0"}, {"width", "100"}, {"height", "100"},
                                                {"fill", "#FF0000"}});
    // The band lies wholly inside the filled square and touches no edge, so it finds nothing. The
    // next band runs from x 90 to 110 and crosses the right edge at x 100.
    EXPECT_TRUE(CSVGSelectionQueries::shapesCrossingRect(&doc, CSVGRect(20, 20, 10, 10)).isEmpty());
    const QVector<CSVGElement *> crossing = CSVGSelectionQueries::shapesCrossingRect(&doc, CSVGRect(90, 20, 20, 10));
    ASSERT_EQ(crossing.size(), 1);
    EXPECT_EQ(crossing.first(), big);
}

TEST(SelectionQueries, ElementAtSkipsLockedShapesButFindsUnlockedMembers)
{
    SessionDocument doc;
    CSVGElement *g = addElement(doc, "g", {});
    CSVGElement *member = addElement(doc, "rect", {{"x", "0"}, {"y", "0"}, {"width", "10"}, {"height", "10"}}, g);
    CSVGElement *locked = addElement(doc, "rect", {{"x", "50"}, {"y", "0"}, {"width", "10"}, {"height", "10"}});
    // The lock counts for the shape that carries it and is not passed down: (5, 5) still finds the
    // member of the locked group, while (55, 5) lies in a rectangle locked itself and finds
    // nothing.
    g->setLocked(true);
    locked->setLocked(true);
    doc.prepareForPainting();
    EXPECT_EQ(CSVGSelectionQueries::elementAt(&doc, 5, 5), member);
    EXPECT_EQ(CSVGSelectionQueries::elementAt(&doc, 55, 5), nullptr);
}

TEST(SelectionQueries, SizeTextsOfTheFirstSelectedShape)
{
    SessionDocument doc;
    CSVGElement *r = addElement(doc, "rect", {{"x", "3"}, {"y", "4"}, {"width", "20"}, {"height", "10"}});
    // With nothing selected the text is empty, not "0". With a selection, whole numbers come out
    // without decimals, and the rectangle's offset of 3, 4 plays no part.
    EXPECT_TRUE(CSVGSelectionQueries::selectionWidthText(&doc).isEmpty());
    doc.selectElement(r, kGreen);
    EXPECT_EQ(CSVGSelectionQueries::selectionWidthText(&doc), QStringLiteral("20"));
    EXPECT_EQ(CSVGSelectionQueries::selectionHeightText(&doc), QStringLiteral("10"));
}

TEST(ShapeTools, DraggedShapesTakeSignedSizes)
{
    SessionDocument doc;
    CSVGTools::setTool(&doc, *doc.session(), CSVGTools::Rect);
    // Dragging from (10, 10) to (4, 30) keeps the press point as the origin, so the width is 4 -
    // 10 = -6 and is not normalised. With ctrl the height takes the width's value, -6, even though
    // the pointer moved down.
    CSVGElement *r = drag(doc, {10, 10}, {4, 30});
    EXPECT_EQ(num(r, "width"), -6);
    EXPECT_EQ(num(r, "height"), 20);
    CSVGElement *square = drag(doc, {10, 10}, {4, 30}, true);
    EXPECT_EQ(num(square, "height"), -6);

    CSVGTools::setTool(&doc, *doc.session(), CSVGTools::Ellipse);
    // The drag spans the ellipse's box: the centre is the midpoint (5, -2), and the radii are half
    // the signed extents, 5 and -2.
    CSVGElement *e = drag(doc, {0, 0}, {10, -4});
    EXPECT_EQ(num(e, "cx"), 5);
    EXPECT_EQ(num(e, "cy"), -2);
    EXPECT_EQ(num(e, "rx"), 5);
    EXPECT_EQ(num(e, "ry"), -2);

    CSVGTools::setTool(&doc, *doc.session(), CSVGTools::Circle);
    // A circle is centred on the press point and its radius is the distance dragged, here hypot(3,
    // 4) = 5.
    CSVGElement *c = drag(doc, {0, 0}, {3, 4});
    EXPECT_EQ(num(c, "r"), 5);
    EXPECT_EQ(num(c, "cx"), 0);
    EXPECT_EQ(e->getAttribute(QStringLiteral("stroke")), QStringLiteral("#000000"));
    EXPECT_EQ(e->getAttribute(QStringLiteral("fill")), QStringLiteral("#FFFFFF"));
    // One addition per shape, nothing for the drags.
    EXPECT_EQ(doc.history().size(), 4u);
}

// A rectangle goes at 1 x 1 but stays at 1 x 1.5 and at 3 x 0, so one longer side is enough to
// keep it. An ellipse dragged 1 x 30 goes although it is tall: its horizontal radius is only 0.5.
TEST(ShapeTools, LeavingTheToolRemovesOnlyADegenerateShapeItStarted)
{
    struct Case {
        int tool;
        QPointF to;
        bool stays;
    } cases[] = {
        {CSVGTools::Line, {11, 11}, false}, {CSVGTools::Rect, {11, 11}, false},
        {CSVGTools::Rect, {11, 11.5}, true}, {CSVGTools::Ellipse, {11, 40}, false},
        {CSVGTools::Rect, {13, 10}, true},
    };
    for (const Case &c : cases) {
        SessionDocument doc;
        CSVGTools::setTool(&doc, *doc.session(), c.tool);
        drag(doc, {10, 10}, c.to);
        CSVGTools::setTool(&doc, *doc.session(), CSVGTools::Select);
        EXPECT_EQ(doc.rootElement()->childCount(), c.stays ? 1 : 0) << c.tool << " " << c.to.x();
        // The undo step must go together with the shape. Otherwise the history would hold an
        // addition whose element is no longer in the drawing.
        EXPECT_EQ(doc.history().size(), c.stays ? 1u : 0u);
    }
}

TEST(ShapeTools, LeavingAToolBeforeAnyPressLeavesTheDrawingAlone)
{
    // A selected zero-size rectangle drawn earlier, and an unrelated newest undo step.
    SessionDocument doc;
    CSVGTools::setTool(&doc, *doc.session(), CSVGTools::Rect);
    drag(doc, {10, 10}, {40, 40});
    CSVGTools::setTool(&doc, *doc.session(), CSVGTools::Select);
    // addElement bypasses the undo history, so the drawing has two shapes but only one step. If
    // leaving the tool judged the selected shape without checking that the tool had started it, it
    // would remove this rectangle and drop the unrelated step.
    CSVGElement *flat = addElement(doc, "rect", {{"x", "0"}, {"y", "0"}, {"width", "0"}, {"height", "0"}});
    doc.clearSelection();
    doc.selectElement(flat, kGreen);
    CSVGTools::setTool(&doc, *doc.session(), CSVGTools::Rect);
    CSVGTools::setTool(&doc, *doc.session(), CSVGTools::Select);
    EXPECT_EQ(doc.rootElement()->childCount(), 2);
    EXPECT_EQ(doc.history().size(), 1u);

    // A polyline tool left with another polyline selected trims nothing.
    CSVGElement *poly = addElement(doc, "polyline", {{"points", "0 0 10 10 10.5 10.5"}});
    doc.clearSelection();
    doc.selectElement(poly, kGreen);
    // Puts the session into the middle of drawing a polyline although no click has started one.
    // The selected polyline ends in two vertices only 0.5 apart on each axis, much like a leftover
    // rubber vertex, and must still keep all three.
    doc.session()->setToolSilently(CSVGTools::PolylineNext);
    CSVGTools::setTool(&doc, *doc.session(), CSVGTools::Select);
    EXPECT_EQ(static_cast<CSVGElementPolyline *>(poly)->pointList().size(), 3);
}

TEST(ShapeTools, PolylineClicksEndWithTheRubberVertexTrimmed)
{
    SessionDocument doc;
    CSVGTools::setTool(&doc, *doc.session(), CSVGTools::PolylineFirst);
    // Each click is a move, a press and a release, as a canvas would send them. The first click
    // turns PolylineFirst into PolylineNext, and from then on a rubber vertex follows the pointer.
    // Leaving the tool trims it, so three clicks end as three vertices.
    const QPointF clicks[] = {{0, 0}, {50, 0}, {50, 40}};
    for (const QPointF &p : clicks) {
        CSVGDrawingTools::drawToolMove(&doc, *doc.session(), p, false, false);
        CSVGDrawingTools::drawToolPress(&doc, *doc.session(), p, false, false);
        CSVGDrawingTools::drawToolRelease(&doc, *doc.session(), p, false);
    }
    EXPECT_EQ(doc.currentTool(), CSVGTools::PolylineNext);
    CSVGTools::setTool(&doc, *doc.session(), CSVGTools::Select);
    auto *poly = static_cast<CSVGElementPolyline *>(doc.rootElement()->children().last());
    ASSERT_EQ(poly->pointList().size(), 3);
    EXPECT_EQ(poly->pointList()[2], CSVGPoint(50, 40));
    // The later clicks extend the step that added the shape, so the finished polyline is undone as
    // a whole.
    EXPECT_EQ(doc.history().size(), 1u);

    // One click of a polyline, two of a polygon: removed with their undo steps.
    for (int tool : {int(CSVGTools::PolylineFirst), int(CSVGTools::PolygonFirst)}) {
        SessionDocument d;
        CSVGTools::setTool(&d, *d.session(), tool);
        CSVGDrawingTools::drawToolPress(&d, *d.session(), {5, 5}, false, false);
        CSVGDrawingTools::drawToolRelease(&d, *d.session(), {5, 5}, false);
        // A polygon gets a second click because two points still enclose no area. It must be
        // discarded just like a polyline of one point.
        if (tool == CSVGTools::PolygonFirst) {
            CSVGDrawingTools::drawToolMove(&d, *d.session(), {30, 5}, false, false);
            CSVGDrawingTools::drawToolPress(&d, *d.session(), {30, 5}, false, false);
            CSVGDrawingTools::drawToolRelease(&d, *d.session(), {30, 5}, false);
        }
        CSVGTools::setTool(&d, *d.session(), CSVGTools::Select);
        EXPECT_EQ(d.rootElement()->childCount(), 0) << tool;
        EXPECT_EQ(d.history().size(), 0u);
    }
}

TEST(UndoCommands, UndoWhileDrawingAPolylineTakesBackItsLastPoint)
{
    SessionDocument doc;
    CSVGTools::setTool(&doc, *doc.session(), CSVGTools::PolylineFirst);
    for (const QPointF &p : {QPointF(0, 0), QPointF(40, 0), QPointF(40, 40)}) {
        CSVGDrawingTools::drawToolMove(&doc, *doc.session(), p, false, false);
        CSVGDrawingTools::drawToolPress(&doc, *doc.session(), p, false, false);
        CSVGDrawingTools::drawToolRelease(&doc, *doc.session(), p, false);
    }
    // The undo comes while the tool is still active. It shortens the polyline to three vertices
    // but leaves the step that added it applied, hence index 1 below. It also ends drawing: the
    // tool returns to Select and the selection is cleared.
    CSVGUndoCommands::undo(&doc, *doc.session());
    auto *poly = static_cast<CSVGElementPolyline *>(doc.rootElement()->children().last());
    EXPECT_EQ(poly->pointList().size(), 3);
    EXPECT_EQ(doc.currentTool(), CSVGTools::Select);
    EXPECT_TRUE(doc.selectedElements().isEmpty());
    EXPECT_EQ(doc.history().index(), 1u);
}

TEST(UndoCommands, UndoDuringAnOpenDragKeepsTheRedo)
{
    SessionDocument doc;
    CSVGElement *r = addElement(doc, "rect", {{"x", "0"}, {"y", "0"}, {"width", "10"}, {"height", "10"}});
    doc.selectElement(r, kGreen);
    CSVGDrawingTools::drawToolPress(&doc, *doc.session(), {5, 5}, false, false);
    CSVGDrawingTools::drawToolMove(&doc, *doc.session(), {25, 5}, false, false);
    // The drag is still an open composite, not yet a finished step. Undo has to close it into the
    // history before stepping back, or the redo below would have nothing to restore.
    ASSERT_NE(doc.openComposite(), nullptr);
    const QString moved = r->getAttribute(QStringLiteral("transform"));
    CSVGUndoCommands::undo(&doc, *doc.session());
    // Undo may either remove the attribute or leave one that amounts to the identity; both count
    // as the old position.
    EXPECT_TRUE(r->getAttribute(QStringLiteral("transform")).isEmpty() ||
                r->transformMatrix().isIdentity());
    CSVGUndoCommands::redo(&doc, *doc.session());
    EXPECT_EQ(r->getAttribute(QStringLiteral("transform")), moved);
    EXPECT_TRUE(doc.selectedElements().isEmpty());

    SessionDocument empty;
    // Undo with an empty history must do no harm and still leave the Select tool active.
    CSVGUndoCommands::undo(&empty, *empty.session());
    EXPECT_EQ(empty.currentTool(), CSVGTools::Select);
}

TEST(ZoomTools, ReleaseScalesTheViewAboutThePoint)
{
    SessionDocument doc;
    const CSVGMatrix before = doc.session()->viewMatrix();
    CSVGTools::setTool(&doc, *doc.session(), CSVGTools::ZoomIn);
    // The release alone zooms, so no press is sent. It returns the cursor to show, and the second
    // release shows that factors multiply.
    EXPECT_EQ(CSVGDrawingTools::drawToolRelease(&doc, *doc.session(), {50, 50}, false), CSVGTools::ZoomInCursor);
    CSVGDrawingTools::drawToolRelease(&doc, *doc.session(), {50, 50}, false);
    // The factors are 1.2 and 0.8 held as float and widened to double. Writing plain 1.2 here
    // would be off by about 5e-8, far more than EXPECT_DOUBLE_EQ accepts.
    EXPECT_DOUBLE_EQ(doc.session()->viewMatrix().a, before.a * 1.2000000476837158 * 1.2000000476837158);
    // After both zooms, drawing point (-50, -50) must lie at view x 50, the place of the release.
    // A scale about any other point would shift it.
    const CSVGPoint fixed = doc.session()->viewMatrix().map(CSVGPoint(-50, -50));
    EXPECT_NEAR(fixed.x, 50, 1e-9);
    CSVGTools::setTool(&doc, *doc.session(), CSVGTools::ZoomOut);
    CSVGDrawingTools::drawToolRelease(&doc, *doc.session(), {50, 50}, false);
    EXPECT_DOUBLE_EQ(doc.session()->viewMatrix().a, before.a * 1.2000000476837158 * 1.2000000476837158 * 0.800000011920929);
}

TEST(HandleDrag, FrameHandlesResizeInOneUndoStep)
{
    SessionDocument doc;
    CSVGElement *c = addElement(doc, "circle", {{"cx", "50"}, {"cy", "50"}, {"r", "10"}});
    ElementMark top;
    top.element = c;
    top.index = CSVGHandleDrag::Top;
    // The active handle is set before beginNodeEdit, which opens the transaction that
    // endTransaction closes. Everything between them becomes the single step undone below.
    doc.session()->toolState().activeHandle = top;
    CSVGHandleDrag::beginNodeEdit(&doc, *doc.session());
    // The circle spans y 40 to 60. Pulling its top to 30 keeps the bottom at 60, so the height is
    // 30, the radius 15 and the centre y 45, while cx stays put.
    CSVGHandleDrag::moveHandle(&doc, *doc.session(), {50, 30}, top, false);
    doc.endTransaction();
    EXPECT_EQ(num(c, "cx"), 50);
    EXPECT_EQ(num(c, "cy"), 45);
    EXPECT_EQ(num(c, "r"), 15);
    doc.history().undo();
    EXPECT_EQ(num(c, "cy"), 50);
    EXPECT_EQ(num(c, "r"), 10);

    CSVGElement *r = addElement(doc, "rect", {{"x", "0"}, {"y", "0"}, {"width", "10"}, {"height", "10"}});
    ElementMark right;
    right.element = r;
    right.index = CSVGHandleDrag::Right;
    // Pulling the right side past the left one at x 0 gives a width of -5; the handle neither
    // stops at zero nor swaps sides.
    CSVGHandleDrag::moveHandle(&doc, *doc.session(), {-5, 3}, right, false);
    EXPECT_EQ(num(r, "width"), -5);
}

TEST(HandleDrag, PathEndsMeetWithinThePickTolerance)
{
    SessionDocument doc;
    CSVGElement *p = addElement(doc, "path", {{"d", "M0 0 L30 0 L30 30 L0.5 0"}});
    // The path ends at (0.5, 0), half a unit from its start, so a tolerance of 1 closes it. The
    // second path ends about 42 units from its start and stays open.
    doc.session()->setPickTolerance(1.0);
    EXPECT_TRUE(CSVGHandleDrag::pathEndsMeet(&doc, *doc.session(), p));
    CSVGElement *open = addElement(doc, "path", {{"d", "M100 0 L130 0 L130 30"}});
    EXPECT_FALSE(CSVGHandleDrag::pathEndsMeet(&doc, *doc.session(), open));
}

TEST(SelectionCommands, DeleteAndUndoRestoreTheDrawingOrder)
{
    SessionDocument doc;
    CSVGElement *a = addElement(doc, "rect", {{"id", "a"}, {"width", "5"}, {"height", "5"}});
    CSVGElement *b = addElement(doc, "rect", {{"id", "b"}, {"x", "10"}, {"width", "5"}, {"height", "5"}});
    CSVGElement *c = addElement(doc, "rect", {{"id", "c"}, {"x", "20"}, {"width", "5"}, {"height", "5"}});
    doc.ensureIds();
    // Selected deliberately out of drawing order. Undo must put each element back at its former
    // index, not in the order of selection, and the pointer checks below show that the same
    // objects return instead of copies.
    for (CSVGElement *e : {c, a, b})
        doc.selectElement(e, kGreen);
    EXPECT_TRUE(CSVGSelectionCommands::deleteSelection(&doc));
    EXPECT_EQ(doc.rootElement()->childCount(), 0);
    CSVGUndoCommands::undo(&doc, *doc.session());
    ASSERT_EQ(doc.rootElement()->childCount(), 3);
    EXPECT_EQ(doc.rootElement()->childAt(0), a);
    EXPECT_EQ(doc.rootElement()->childAt(1), b);
    EXPECT_EQ(doc.rootElement()->childAt(2), c);
}

TEST(SelectionCommands, DeletingAPickedMemberKeepsTheOtherMember)
{
    SessionDocument doc;
    CSVGElement *g = addElement(doc, "g", {});
    CSVGElement *first = addElement(doc, "rect", {{"width", "5"}, {"height", "5"}}, g);
    CSVGElement *second = addElement(doc, "rect", {{"x", "10"}, {"width", "5"}, {"height", "5"}}, g);
    doc.selectElement(first, kGreen);
    // The group is what is selected and the member is only picked. Deletion must act on the picked
    // member: the group stays under the root with its other child, and undo returns the first
    // member to index 0, ahead of the second.
    ASSERT_EQ(doc.selection().picked(), first);
    CSVGSelectionCommands::deleteSelection(&doc);
    ASSERT_EQ(doc.rootElement()->childCount(), 1);
    ASSERT_EQ(g->childCount(), 1);
    EXPECT_EQ(g->childAt(0), second);
    CSVGUndoCommands::undo(&doc, *doc.session());
    EXPECT_EQ(g->childCount(), 2);
    EXPECT_EQ(g->childAt(0), first);
}

TEST(SelectionCommands, BringToFrontLockAndFlags)
{
    SessionDocument doc;
    CSVGElement *a = addElement(doc, "rect", {{"width", "5"}, {"height", "5"}});
    CSVGElement *b = addElement(doc, "rect", {{"x", "10"}, {"width", "5"}, {"height", "5"}});
    doc.selectElement(a, kGreen);
    doc.selectElement(b, kGreen);
    // With every shape selected the relative order must survive. Alone, the first shape then moves
    // to the last index, which is painted last and so lies in front.
    CSVGSelectionCommands::bringToFront(&doc);
    EXPECT_EQ(doc.rootElement()->childAt(0), a);
    doc.clearSelection();
    doc.selectElement(a, kGreen);
    CSVGSelectionCommands::bringToFront(&doc);
    EXPECT_EQ(doc.rootElement()->childAt(1), a);
    CSVGUndoCommands::undo(&doc, *doc.session());
    EXPECT_EQ(doc.rootElement()->childAt(0), a);

    // Taken here so that the check further down proves that locking and unlocking add no undo
    // steps.
    const std::size_t steps = doc.history().size();
    doc.selectElement(a, kGreen);
    CSVGSelectionCommands::lockSelection(&doc);
    EXPECT_TRUE(doc.selectedElements().isEmpty());
    // Selecting a locked shape is ignored silently, so the selection stays empty until unlockAll.
    doc.selectElement(a, kGreen);
    EXPECT_TRUE(doc.selectedElements().isEmpty());
    CSVGSelectionCommands::unlockAll(&doc);
    doc.selectElement(a, kGreen);
    EXPECT_EQ(doc.selectedElements().size(), 1);
    EXPECT_EQ(doc.history().size(), steps);

    CSVGSelectionCommands::setCanvasColor(&doc, *doc.session(), Qt::blue);
    // Switching the background off sets the canvas colour to white, overriding the blue set just
    // before.
    CSVGSelectionCommands::setCanvasBackground(&doc, *doc.session(), false);
    EXPECT_EQ(doc.session()->toolState().canvasColour, QColor(Qt::white));
    // Sizes are cut to whole pixels, not rounded: 799.9 becomes 799.
    CSVGSelectionCommands::setViewportSize(&doc, *doc.session(), 799.9, 300.5);
    EXPECT_EQ(doc.session()->toolState().viewportWidth, 799);
    EXPECT_EQ(doc.session()->toolState().viewportHeight, 300);
}

TEST(SelectionCommands, ArrowKeysMoveByTheSnapStep)
{
    SessionDocument doc;
    CSVGElement *r = addElement(doc, "rect", {{"width", "5"}, {"height", "5"}});
    doc.selectElement(r, kGreen);
    // With the key missing, the first nudge falls back to a step of 1 and stores it, as the next
    // check reads back. The fields e and f of the matrix are the x and y translation.
    setSnapped(QVariant());
    CSVGSelectionCommands::nudgeRight(&doc, *doc.session());
    EXPECT_EQ(CSVGContext::openSettings()->value(QStringLiteral("general/snapped")).toInt(), 1);
    EXPECT_DOUBLE_EQ(r->matrix().e, 1);
    setSnapped(5);
    // The offset is shared state that the first nudge has changed, so it is reset to see the
    // second alone. It counts steps, not units: with a step of 5 the shape moves 5 while the
    // offset becomes (0, 1).
    CSVGTools::nudgeOffset() = QPointF();
    CSVGSelectionCommands::nudgeDown(&doc, *doc.session());
    EXPECT_DOUBLE_EQ(r->matrix().f, 5);
    EXPECT_EQ(CSVGTools::nudgeOffset(), QPointF(0, 1));
    EXPECT_EQ(doc.history().size(), 2u);
    // Removes the stored step of 5 so that later tests do not inherit it.
    setSnapped(QVariant());
}

TEST(SelectionCommands, ArrowKeysOfTheMovePointToolMoveMarkedNodesInOneStep)
{
    SessionDocument doc;
    CSVGElement *poly = addElement(doc, "polyline", {{"points", "0 0 10 0 20 0"}});
    doc.selectElement(poly, kGreen);
    doc.session()->setToolSilently(CSVGTools::MovePoint);
    // The rectangle covers x -1 to 11, which takes in the nodes at 0 and 10 but not the one at 20.
    // Only those two may move.
    doc.selection().highlights().pickNodesInRect(CSVGRect(-1, -1, 12, 2));
    ASSERT_EQ(doc.selection().highlights().pickedNodes().size(), 2);
    setSnapped(QVariant());
    CSVGSelectionCommands::nudgeRight(&doc, *doc.session());
    EXPECT_EQ(poly->getAttribute(QStringLiteral("points")), QStringLiteral("1 0 11 0 20 0"));
    // The nudge leaves its transaction open. It has to be closed before the history can undo both
    // node moves as one step.
    doc.endTransaction();
    doc.history().undo();
    EXPECT_EQ(poly->getAttribute(QStringLiteral("points")), QStringLiteral("0 0 10 0 20 0"));
}

// A canvas that shows the drag itself has the document hold its steps: the shapes
// take the whole drag once, as each step written in turn would have left them.
TEST(SelectionDrag, HeldStepsAreWrittenOnceAsTheStepsWouldHaveBeen)
{
    // The single moves differ in slope: (10, 0), (10, 4), (6, 11), (5, 1). With ctrl, a position
    // worked out from the end points alone could therefore differ from one built up move by move,
    // and the held drag must match the latter.
    const QPointF path[] = {{5, 5}, {15, 5}, {25, 9}, {31, 20}, {36, 21}};
    for (bool ctrl : {false, true}) {
        // Indexed by the held flag: 0 takes the transform written move by move, 1 the one written
        // at the end. Both are compared as text, so even the number format must agree.
        QString written[2];
        for (bool held : {false, true}) {
            SessionDocument doc;
            doc.session()->toolState().holdDragMoves = held;
            CSVGElement *r = addElement(doc, "rect", {{"x", "0"}, {"y", "0"}, {"width", "10"}, {"height", "10"}});
            doc.selectElement(r, kGreen);
            const std::size_t before = doc.history().size();
            CSVGDrawingTools::drawToolPress(&doc, *doc.session(), path[0], false, false);
            for (const QPointF &p : path)
                CSVGDrawingTools::drawToolMove(&doc, *doc.session(), p, ctrl, false);
            // While the drag is held, the shape's own attribute must stay untouched; only the
            // release writes it.
            if (held) {
                EXPECT_TRUE(r->getAttribute(QStringLiteral("transform")).isEmpty()) << ctrl;
            }
            CSVGDrawingTools::drawToolRelease(&doc, *doc.session(), path[4], ctrl);
            written[held] = r->getAttribute(QStringLiteral("transform"));
            // Both modes must leave exactly one step, so that a single undo returns the shape to
            // where the drag began.
            EXPECT_EQ(doc.history().size(), before + 1) << ctrl << held;
            EXPECT_FALSE(doc.session()->toolState().dragHeld);
            CSVGUndoCommands::undo(&doc, *doc.session());
            EXPECT_TRUE(r->transformMatrix().isIdentity()) << ctrl << held;
        }
        EXPECT_FALSE(written[0].isEmpty());
        EXPECT_EQ(written[1], written[0]) << ctrl;
    }
}

// Whatever ends a held drag before the release (an undo, a cancelled press) finds
// the shapes where the drag put them.
TEST(SelectionDrag, UndoOrCancelDuringAHeldDragActOnTheDraggedShapes)
{
    for (bool cancel : {false, true}) {
        SessionDocument doc;
        doc.session()->toolState().holdDragMoves = true;
        CSVGElement *r = addElement(doc, "rect", {{"x", "0"}, {"y", "0"}, {"width", "10"}, {"height", "10"}});
        doc.selectElement(r, kGreen);
        CSVGDrawingTools::drawToolPress(&doc, *doc.session(), {5, 5}, false, false);
        CSVGDrawingTools::drawToolMove(&doc, *doc.session(), {25, 5}, false, false);
        if (cancel) {
            // Cancelling ends the press but does not take the drag back: the held move from x 5 to
            // 25 is written, which gives a translation of 20.
            CSVGTools::cancelPress(&doc, *doc.session(), QPointF());
            EXPECT_NEAR(r->matrix().e, 20, 1e-9);
            continue;
        }
        // The held move has to be written as a step before it is undone. Without that, undo would
        // reach past the drag and the redo could not bring back the 20 units.
        CSVGUndoCommands::undo(&doc, *doc.session());
        EXPECT_TRUE(r->transformMatrix().isIdentity());
        CSVGUndoCommands::redo(&doc, *doc.session());
        EXPECT_NEAR(r->matrix().e, 20, 1e-9);
        // The release that follows writes nothing more.
        CSVGDrawingTools::drawToolRelease(&doc, *doc.session(), {25, 5}, false);
        EXPECT_NEAR(r->matrix().e, 20, 1e-9);
    }
}
