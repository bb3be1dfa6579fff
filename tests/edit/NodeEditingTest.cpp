// The vertex tools on documents: cutting and deleting marked vertices, inserting
// and bending, path commits, mirror copies and rotation, including the inputs that
// used to yield wrong shapes, NaN transforms or empty undo steps.
#include "EditTestSupport.h"

#include "edit/CSVGMirrorCopy.h"
#include "edit/CSVGNodeEditing.h"
#include "edit/CSVGOutlineCutting.h"
#include "edit/CSVGPathDrawing.h"
#include "edit/CSVGPointDeletion.h"
#include "edit/CSVGRotation.h"
#include "edit/CSVGUndoCommands.h"
#include "edit/OutlinePolygon.h"
#include "ShapelyOracle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>
#include <functional>
#include <vector>

namespace {

const QColor kGreen(0, 255, 0);

QPolygonF outlineOf(CSVGElement *e)
{
    // A null element is passed on as a null shape instead of being dereferenced here.
    return outlinePolygon(e ? e->toShape() : nullptr);
}

CSVGElement *rootChild(CSVGDocument &doc, int i)
{
    // An index past the end gives null. The index must not be negative, because the check covers
    // the upper bound alone.
    return i < doc.rootElement()->childCount() ? doc.rootElement()->childAt(static_cast<quint32>(i)) : nullptr;
}

bool near(const QPointF &a, const QPointF &b, double tolerance = 1e-3)
{
    return QLineF(a, b).length() <= tolerance;
}

// Two rings match if one is a rotation of the other in either direction, since an edit may change
// the start vertex. For example, (0,0) (10,0) (10,10) matches (10,10) (0,0) (10,0) at shift s = 2.
// The sizes must agree, so a repeated closing point counts as a vertex, and two empty rings do not
// match. The first ring is taken by value because it is reversed for the second pass.
bool sameRing(QPolygonF a, const QPolygonF &b, double tolerance = 1e-3)
{
    if (a.size() != b.size())
        return false;
    for (int dir = 0; dir < 2; ++dir) {
        for (int s = 0; s < a.size(); ++s) {
            bool all = true;
            for (int i = 0; i < a.size() && all; ++i)
                all = near(a[(s + i) % a.size()], b[i], tolerance);
            if (all)
                return true;
        }
        std::reverse(a.begin(), a.end());
    }
    return false;
}

bool finiteText(const QString &text)
{
    // This is a plain substring search, so a tested drawing must not hold "nan" or "inf" inside an
    // id or other attribute.
    return !text.contains(QLatin1String("nan"), Qt::CaseInsensitive) &&
           !text.contains(QLatin1String("inf"), Qt::CaseInsensitive);
}

class NodeEditing : public ::testing::Test
{
protected:
    void SetUp() override { fresh(); }
    // Also called inside the table loops, so that each case starts with an empty drawing and no
    // messages from the case before.
    void fresh()
    {
        doc.clear();
        newDrawing(doc);
        doc.session()->setPickTolerance(1.0);
        EditTestEnvironment::prompter.messages.clear();
    }
    // Selections add up: the mirror tests call this twice and expect copies of both elements. Call
    // it before expectOneStep or expectNoChange, so that ids and selection are settled before the
    // first text is taken.
    CSVGElement *selected(CSVGElement *e)
    {
        doc.ensureIds();
        doc.selectElement(e, kGreen);
        return e;
    }
    // The rectangle is in document coordinates, even for a member of a transformed group. Marks
    // from several calls add up.
    void mark(CSVGElement *e, const QRectF &r)
    {
        e->toShape()->markVerticesInRect(CSVGRect(r.x(), r.y(), r.width(), r.height()));
    }
    // Runs op and checks it is one undo step that undo reverses exactly.
    void expectOneStep(const std::function<void()> &op)
    {
        const QString before = doc.serialize();
        const auto steps = doc.history().size();
        op();
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its own
        // checks.
        ASSERT_EQ(doc.history().size(), steps + 1);
        const QString after = doc.serialize();
        CSVGUndoCommands::undo(&doc, *doc.session());
        EXPECT_EQ(doc.serialize().toStdString(), before.toStdString());
        // Redo puts the result of the operation back, so the caller's later checks see the edited
        // drawing, now also proven to survive the round trip.
        CSVGUndoCommands::redo(&doc, *doc.session());
        EXPECT_EQ(doc.serialize().toStdString(), after.toStdString());
    }
    void expectNoChange(const std::function<void()> &op)
    {
        const QString before = doc.serialize();
        const auto steps = doc.history().size();
        op();
        // Comparing the text alone would miss an undo step that changes nothing, so the history
        // size is checked as well.
        EXPECT_EQ(doc.history().size(), steps);
        EXPECT_EQ(doc.serialize().toStdString(), before.toStdString());
    }
    SessionDocument doc;
};

} // namespace

TEST_F(NodeEditing, CutCurvesOpensTheOutlineWhereTheMarksBegin)
{
    struct Case {
        const char *name;
        QRectF band1, band2;
        std::vector<std::vector<QPointF>> pieces; // kept corners of each piece, cut points aside
    } cases[] = {
        // The outline's first point: the piece runs on through the closing corner.
        {"first corner", {-2, -2, 4, 4}, {}, {{{10, 0}, {10, 10}, {0, 10}}}},
        {"third corner", {8, 8, 4, 4}, {}, {{{0, 10}, {0, 0}, {10, 0}}}},
        {"opposite corners", {-2, -2, 4, 4}, {8, 8, 4, 4}, {{{10, 0}}, {{0, 10}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        CSVGElement *square = selected(addPath(doc, "M0 0 L10 0 L10 10 L0 10 Z"));
        mark(square, c.band1);
        // Cases with a single band leave band2 as a default QRectF, which is empty.
        if (!c.band2.isEmpty())
            mark(square, c.band2);
        expectOneStep([&] { CSVGOutlineCutting::cutCurves(&doc, *doc.session()); });
        // One marked corner opens the square into one piece; two opposite corners split it into
        // two, each keeping one corner. The pieces are also expected in the order of the table.
        ASSERT_EQ(doc.rootElement()->childCount(), int(c.pieces.size()));
        for (int i = 0; i < int(c.pieces.size()); ++i) {
            const QPolygonF got = outlineOf(rootChild(doc, i));
            // Open, with a cut point at each end, within 1.0 of the band.
            ASSERT_EQ(got.size(), int(c.pieces[i].size()) + 2);
            EXPECT_FALSE(rootChild(doc, i)->getAttribute("d").contains('Z'));
            // Index 0 is the leading cut point, so the kept corners start at index 1.
            for (int k = 0; k < int(c.pieces[i].size()); ++k)
                EXPECT_TRUE(near(got[k + 1], c.pieces[i][k])) << k;
        }
    }
}

TEST_F(NodeEditing, CutCurvesOnAnOpenOutlineAndWithEverythingMarked)
{
    // The band covers x 8..12 and so marks the vertex at 10. The first piece then ends near 8,
    // where the band begins, while the second starts at the next unmarked vertex, 20, without a
    // cut point of its own.
    CSVGElement *line = selected(addElement(doc, "polyline", {{"points", "0 0 10 0 20 0 30 0"}}));
    mark(line, {8, -2, 4, 4});
    CSVGOutlineCutting::cutCurves(&doc, *doc.session());
    ASSERT_EQ(doc.rootElement()->childCount(), 2);
    const QPolygonF first = outlineOf(rootChild(doc, 0)), second = outlineOf(rootChild(doc, 1));
    ASSERT_EQ(first.size(), 2);
    EXPECT_TRUE(near(first[0], {0, 0}));
    EXPECT_NEAR(first[1].x(), 8, 1.0);
    ASSERT_EQ(second.size(), 2);
    EXPECT_TRUE(near(second[0], {20, 0}) && near(second[1], {30, 0}));

    fresh();
    CSVGElement *square = selected(addRect(doc, 0, 0, 10, 10));
    // The band holds all four corners, so no unmarked vertex is left to build a piece from. The
    // tool must refuse with one message and leave no undo step.
    mark(square, {-5, -5, 20, 20});
    expectNoChange([&] { CSVGOutlineCutting::cutCurves(&doc, *doc.session()); });
    // The message is compared letter by letter, so its wording here and in the tool must change
    // together.
    EXPECT_EQ(EditTestEnvironment::prompter.messages, QStringList("Waring: Invalid selection!"));
}

TEST_F(NodeEditing, CuttingAGroupMemberRebuildsTheGroupInOneStep)
{
    CSVGElement *g = addElement(doc, "g", {{"transform", "translate(100,0)"}});
    addRect(doc, 0, 0, 50, 50, g);
    CSVGElement *member = addRect(doc, 10, 10, 10, 10, g);
    selected(g);
    // The member spans 10..20 in the group and 110..120 in the document, so this band marks its
    // corner at (120,10). The group is what is selected, not the member.
    mark(member, {118, 8, 4, 4});
    expectOneStep([&] { CSVGOutlineCutting::cutCurves(&doc, *doc.session()); });
    CSVGElement *rebuilt = rootChild(doc, 0);
    ASSERT_EQ(rebuilt->childCount(), 2);
    // The copy of the other member and the piece stay where they were drawn.
    EXPECT_NEAR(rebuilt->childAt(0)->toShape()->bounds().x, 100, 1e-6);
    const QPolygonF piece = outlineOf(rebuilt->childAt(1));
    // Index 1 is the first kept corner after the cut point. It is (120,20) or (110,10), depending
    // on the direction in which the piece runs.
    EXPECT_TRUE(near(piece[1], {120, 20}) || near(piece[1], {110, 10})) << piece[1].x() << " " << piece[1].y();
}

TEST_F(NodeEditing, DeletePointsRemovesTheMarkedSetAndKeepsTheOutlineClosed)
{
    struct Case {
        const char *name;
        const char *d;
        QRectF band;
        std::vector<QPointF> kept; // empty: the shape goes
    } cases[] = {
        {"a corner", "M0 0 L10 0 L10 10 L0 10 Z", {8, 8, 4, 4}, {{0, 0}, {10, 0}, {0, 10}}},
        {"the first corner", "M0 0 L10 0 L10 10 L0 10 Z", {-2, -2, 4, 4}, {{10, 0}, {10, 10}, {0, 10}}},
        // Only the marked copy of a repeated vertex goes.
        // Both copies of a repeated vertex are marked; the vertex after them stays.
        {"a repeated vertex", "M0 0 L10 0 L10 10 L10 0 L0 10 Z", {8, -2, 4, 4}, {{0, 0}, {10, 10}, {0, 10}}},
        {"two corners leave two points", "M0 0 L10 0 L10 10 L0 10 Z", {-2, -2, 14, 4}, {}},
    };
    // Each band is compared with the corners it covers. In the last case it spans x -2..12 and y
    // -2..2, marking (0,0) and (10,0); the two corners left enclose no area, so the whole shape is
    // expected to go.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        CSVGElement *shape = selected(addElement(doc, "path", {{"d", c.d}, {"position_id", "7"}}));
        mark(shape, c.band);
        expectOneStep([&] { CSVGPointDeletion::deletePoints(&doc, *doc.session()); });
        if (c.kept.empty()) {
            EXPECT_EQ(doc.rootElement()->childCount(), 0);
            continue;
        }
        ASSERT_EQ(doc.rootElement()->childCount(), 1);
        // The start vertex may move when the first corner is deleted, so the outline is compared
        // as a ring and not point by point.
        EXPECT_TRUE(sameRing(outlineOf(rootChild(doc, 0)), QPolygonF(QVector<QPointF>(c.kept.begin(), c.kept.end()))));
        EXPECT_TRUE(rootChild(doc, 0)->getAttribute("d").endsWith('Z'));
        EXPECT_EQ(rootChild(doc, 0)->getAttribute("position_id"), QStringLiteral("7"));
    }
}

TEST_F(NodeEditing, TheOtherMemberOfATwoMemberGroupSurvives)
{
    CSVGElement *g = addElement(doc, "g", {{"transform", "translate(50,0)"}});
    addRect(doc, 0, 0, 10, 10, g);
    CSVGElement *doomed = addRect(doc, 20, 0, 10, 10, g);
    selected(g);
    // With the group's shift of 50 the second member spans 70..80, and the band marks its two
    // upper corners. Two points remain, which is too few for a shape, so the member goes and the
    // first one must stay at x = 50.
    mark(doomed, {68, -2, 14, 4});
    expectOneStep([&] { CSVGPointDeletion::deletePoints(&doc, *doc.session()); });
    ASSERT_EQ(doc.rootElement()->childCount(), 1);
    const CSVGRect b = rootChild(doc, 0)->toShape()->bounds();
    EXPECT_NEAR(b.x, 50, 1e-6);
    EXPECT_NEAR(b.width, 10, 1e-6);
}

TEST_F(NodeEditing, DeleteFeaturesTakesMarkedMembersAndEmptiedGroups)
{
    CSVGElement *piece = addElement(doc, "g", {});
    addRect(doc, 0, 0, 100, 100, piece);
    CSVGElement *hole = addRect(doc, 40, 40, 10, 10, piece);
    CSVGElement *lone = addElement(doc, "g", {});
    CSVGElement *detail = addRect(doc, 200, 0, 10, 10, lone);
    addRect(doc, 300, 0, 10, 10);
    // Nothing is selected in this test, because deleteFeatures is expected to go by the marks.
    // Without marks it must do nothing.
    doc.ensureIds();
    expectNoChange([&] { CSVGPointDeletion::deleteFeatures(&doc, *doc.session()); });
    mark(hole, {38, 38, 4, 4});
    mark(detail, {198, -2, 4, 4});
    expectOneStep([&] { CSVGPointDeletion::deleteFeatures(&doc, *doc.session()); });
    // One marked corner is enough to remove a member. The first group keeps its outline, while the
    // second loses its last member and must vanish with it.
    ASSERT_EQ(doc.rootElement()->childCount(), 2);
    EXPECT_EQ(rootChild(doc, 0)->childCount(), 1);
    EXPECT_EQ(rootChild(doc, 1)->tagName(), QLatin1String("rect"));
}

TEST_F(NodeEditing, InsertVertexKeepsHolesApartSkipsEmptyEdgesAndStaysInItsGroup)
{
    struct Case {
        const char *name;
        const char *d;
        const char *transform;
        QPointF click;
        QPointF vertex;
        int moves;
    } cases[] = {
        {"hole stays a sub-path", "M0 0 L100 0 L100 100 L0 100 Z M40 40 L60 40 L60 60 L40 60 Z", "", {50, 0.2}, {50, 0}, 2},
        {"zero-length edge", "M0 0 L0 0 L100 0 L100 100 Z", "", {0.2, 0.1}, {0.2, 0}, 1},
        {"member of a moved group", "M0 0 L100 0 L100 100 Z", "translate(10,20) scale(2)", {110, 20.3}, {110, 20}, 1},
    };
    // In the last case the local point (50,0) maps to (2 * 50 + 10, 2 * 0 + 20) = (110,20), and
    // the click lies 0.3 beside it. In the zero-length case, a plain projection onto the empty
    // edge would divide zero by zero, hence the check for finite numbers.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        CSVGElement *g = addElement(doc, "g", {{"transform", c.transform}});
        CSVGElement *path = addElement(doc, "path", {{"d", c.d}, {"position_id", "3"}}, g);
        addRect(doc, 500, 500, 1, 1, g);
        selected(g);
        const QPolygonF before = outlineOf(path);
        expectOneStep([&] { CSVGNodeEditing::insertVertexAtPoint(&doc, *doc.session(), c.click); });
        // The path was added first but is expected second, because the rebuilt member goes behind
        // the untouched rectangle.
        CSVGElement *rebuilt = rootChild(doc, 0)->childAt(1);
        ASSERT_EQ(rebuilt->tagName(), QLatin1String("path"));
        const QString d = rebuilt->getAttribute("d");
        EXPECT_TRUE(finiteText(d)) << d.toStdString();
        EXPECT_EQ(d.count('M'), c.moves) << d.toStdString();
        EXPECT_EQ(rebuilt->getAttribute("position_id"), QStringLiteral("3"));
        const QPolygonF after = outlineOf(rebuilt);
        // The size check catches a vertex that is lost or added twice; the searches below compare
        // positions alone and would miss a lost duplicate.
        EXPECT_EQ(after.size(), before.size() + 1);
        bool found = false;
        for (const QPointF &p : after)
            found = found || near(p, c.vertex);
        EXPECT_TRUE(found);
        // Every old vertex is where it was.
        for (const QPointF &p : before) {
            bool kept = false;
            for (const QPointF &q : after)
                kept = kept || near(p, q);
            EXPECT_TRUE(kept) << p.x() << " " << p.y();
        }
    }
}

TEST_F(NodeEditing, AGroupWithoutInverseKeepsItsMembers)
{
    // Flattened onto a line: no transform could keep a rebuilt member in place.
    CSVGElement *g = addElement(doc, "g", {{"transform", "matrix(1 0 1 0 0 0)"}});
    // The determinant is 1 * 0 - 0 * 1 = 0, and each point (x, y) lands on (x + y, 0). The click
    // at (5,0) still hits the flattened edge, and the band further down marks one of the three
    // corners, so neither refusal comes from a missed or fully marked shape.
    CSVGElement *member = addPath(doc, "M0 0 L10 0 L10 10 Z", g);
    addRect(doc, 20, 0, 5, 5, g);
    selected(g);
    expectNoChange([&] { CSVGNodeEditing::insertVertexAtPoint(&doc, *doc.session(), {5, 0}); });
    mark(member, {-1, -1, 2, 2});
    expectNoChange([&] { CSVGOutlineCutting::cutCurves(&doc, *doc.session()); });
    EXPECT_TRUE(finiteText(doc.serialize()));
}

TEST_F(NodeEditing, BendingWithoutMovingGivesAStraightCubic)
{
    selected(addRect(doc, 0, 0, 30, 30));
    // The marker holds the edge's start, the dragged point and the edge's end. Here the dragged
    // point is the edge's own middle, so the control points must fall at one third and two thirds
    // of 30, which are 10 and 20.
    QPainterPath marker(QPointF(0, 0));
    marker.lineTo(15, 0);
    marker.lineTo(30, 0);
    expectOneStep([&] { CSVGNodeEditing::bendEdge(&doc, marker); });
    EXPECT_TRUE(rootChild(doc, 0)->getAttribute("d").contains("C10.0000 0.0000 20.0000 0.0000 30.0000 0.0000"))
        << rootChild(doc, 0)->getAttribute("d").toStdString();
}

TEST_F(NodeEditing, APathOfOneSegmentAddsNothing)
{
    // The path is started outside the measured operation, so the check covers the commit alone: a
    // path with just its start point must leave neither an element nor an undo step.
    CSVGElement *path = CSVGPathDrawing::startPath(&doc, {10, 10});
    expectNoChange([&] { CSVGPathDrawing::commitDrawnPath(&doc, *doc.session(), path); });
    EXPECT_EQ(doc.rootElement()->childCount(), 0);
}

TEST_F(NodeEditing, MirrorCopyIsTheReflectionAcrossTheLine)
{
    // A zero-width line and a rotated group: no NaN, exact reflection.
    selected(addElement(doc, "line", {{"x1", "10"}, {"y1", "0"}, {"x2", "10"}, {"y2", "40"}}));
    CSVGElement *g = addElement(doc, "g", {{"transform", "rotate(30 50 50)"}});
    addRect(doc, 40, 40, 20, 10, g);
    addRect(doc, 45, 60, 5, 5, g);
    selected(g);
    const QLineF line(100, 0, 130, 80);
    expectOneStep([&] { CSVGMirrorCopy::mirrorRightAt(&doc, *doc.session(), line); });
    EXPECT_TRUE(finiteText(doc.serialize()));
    // The expected outlines come from the originals' document coordinates, so the group's rotation
    // is already included before the reflection is applied.
    const QTransform reflection = CSVGMirrorCopy::reflectionAcross(line);
    // The originals stay first; the copies, repaired into pieces, follow. The repair
    // keeps no piece without area, so the line's copy goes.
    QList<QPolygonF> expected{reflection.map(outlineOf(g->childAt(0))), reflection.map(outlineOf(g->childAt(1)))};
    QList<QPolygonF> copies;
    // Indexes 0 and 1 are the original line and group. Leaf shapes are collected because the
    // repair may have grouped the copies.
    for (int i = 2; i < doc.rootElement()->childCount(); ++i) {
        for (CSVGElement *leaf : CSVGElementShape::collectLeafShapes(rootChild(doc, i)))
            copies << outlineOf(leaf);
    }
    ASSERT_EQ(copies.size(), expected.size());
    // True if each point of the first outline has a near point in the second, whatever the order
    // or start. It is asked both ways below, since one way alone would accept extra corners. The
    // tolerance allows for rounding to two decimals, which moves a point by at most 0.005 per
    // axis, about 0.0071 in all.
    auto covers = [](const QPolygonF &a, const QPolygonF &b) {
        for (const QPointF &p : a) {
            bool hit = false;
            for (const QPointF &q : b)
                hit = hit || near(p, q, 0.01);
            if (!hit)
                return false;
        }
        return true;
    };
    for (const QPolygonF &want : expected) {
        bool found = false;
        for (const QPolygonF &got : copies)
            found = found || (covers(want, got) && covers(got, want));
        EXPECT_TRUE(found) << want.first().x() << " " << want.first().y();
    }
}

TEST_F(NodeEditing, MirrorCopyAgreesWithShapelysReflection)
{
    if (!shapelyAvailable())
        GTEST_SKIP() << "python3-shapely is not installed";
    auto ring = [](const QPolygonF &p) {
        QJsonArray points;
        for (const QPointF &q : p)
            points.append(QJsonArray{q.x(), q.y()});
        return points;
    };
    // The lines cover a rising slope, a horizontal, a vertical and a falling slope, because a
    // reflection formula based on the slope alone would break on the vertical one.
    const QLineF lines[] = {{100, 0, 130, 80}, {0, 200, 300, 200}, {250, 0, 250, 10}, {0, 0, 90, -60}};
    QJsonArray cases;
    for (const QLineF &line : lines) {
        fresh();
        CSVGElement *star = selected(addElement(
            doc, "path", {{"d", "M50 0 L61 35 L98 35 L68 57 L79 91 L50 70 L21 91 L32 57 L2 35 L39 35 Z"},
                          {"transform", "rotate(15 50 50) translate(20,5)"}}));
        selected(addElement(doc, "circle", {{"cx", "150"}, {"cy", "60"}, {"r", "25"}}));
        CSVGMirrorCopy::mirrorRightAt(&doc, *doc.session(), line);
        // Two originals and two copies. The indexes used below depend on this count, so the test
        // stops here if it differs.
        ASSERT_EQ(doc.rootElement()->childCount(), 4);
        for (int i = 0; i < 2; ++i) {
            // Both copies go into each case, without saying which of them belongs to the original.
            QJsonArray copies{ring(outlineOf(rootChild(doc, 2))), ring(outlineOf(rootChild(doc, 3)))};
            cases.append(QJsonObject{{"line", QJsonArray{line.x1(), line.y1(), line.x2(), line.y2()}},
                                     {"original", ring(outlineOf(i ? rootChild(doc, 1) : star))},
                                     {"copies", copies}});
        }
    }
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SHAPELY_MIRROR)});
    p.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    // Closing the channel marks the end of the input, so that a script reading up to its end can
    // start working.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList distances = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Four lines with two originals each make eight cases, with one distance expected for each.
    // Without this check, a script that printed nothing would pass the loop below.
    ASSERT_EQ(distances.size(), cases.size());
    // Path data of the copies holds two decimals.
    for (const QString &d : distances)
        EXPECT_LT(d.toDouble(), 0.01) << distances.join(" ").toStdString();
}

TEST_F(NodeEditing, LinesShorterThanThePickToleranceDoNothing)
{
    selected(addRect(doc, 0, 0, 10, 10));
    // Both lines are 0.5 long, below the pick tolerance of 1.0 set in fresh().
    expectNoChange([&] { CSVGMirrorCopy::mirrorRightAt(&doc, *doc.session(), QLineF(5, 5, 5.5, 5)); });
    expectNoChange([&] { CSVGOutlineCutting::splitShapesByLine(&doc, *doc.session(), QLineF(5, -1, 5, -0.5)); });
    // The next line is 100 long, so the empty selection is now the reason why nothing may happen.
    doc.clearSelection();
    expectNoChange([&] { CSVGMirrorCopy::mirrorRightAt(&doc, *doc.session(), QLineF(0, 0, 100, 0)); });
}

TEST_F(NodeEditing, RotationIsPerDocumentAndIgnoresNaN)
{
    CSVGElement *r = selected(addRect(doc, 0, 0, 20, 10));
    const QString before = doc.serialize();
    SessionDocument other;
    newDrawing(other);
    CSVGElement *o = addRect(other, 0, 0, 20, 10);
    other.ensureIds();
    other.selectElement(o, kGreen);
    // A drag left running in one document does not hold up the other.
    CSVGRotation::rotateSelection(&doc, *doc.session(), 45, {10, 5}, false);
    CSVGRotation::rotateSelection(&other, *other.session(), 90, {10, 5}, false);
    CSVGRotation::rotateSelection(&other, *other.session(), std::nan(""), {10, 5}, false);
    CSVGRotation::rotateSelection(&other, *other.session(), 0, {10, 5}, true);
    // The turn, the ignored NaN and the closing call with angle 0 must make one undo step
    // together. The 20 by 10 rectangle turned by 90 degrees is then 10 wide.
    EXPECT_EQ(other.history().size(), 1u);
    EXPECT_NEAR(o->toShape()->bounds().width, 10, 1e-3);
    EXPECT_TRUE(finiteText(other.serialize()));
    EXPECT_TRUE(CSVGRotation::isRotating(&doc, *doc.session()));
    // The angles of a drag add up: 45 and 45 give 90 degrees and a width of 10. If the second call
    // replaced the first, the width would be 20 * 0.7071 + 10 * 0.7071, about 21.2.
    CSVGRotation::rotateSelection(&doc, *doc.session(), 45, {10, 5}, false);
    CSVGRotation::rotateSelection(&doc, *doc.session(), 0, {10, 5}, true);
    EXPECT_FALSE(CSVGRotation::isRotating(&doc, *doc.session()));
    EXPECT_EQ(doc.history().size(), 1u);
    EXPECT_NEAR(r->toShape()->bounds().width, 10, 1e-3);
    // A single undo must take back both turns, since the drag was recorded as one step.
    CSVGUndoCommands::undo(&doc, *doc.session());
    EXPECT_EQ(doc.serialize().toStdString(), before.toStdString());
}
