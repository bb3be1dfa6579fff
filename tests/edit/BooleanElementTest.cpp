/*
 * Merges, cuts and rebuilds small shapes in throwaway drawings and checks the elements that come
 * out. The main test hands the same flattened polygons to shapely and compares area, holes and
 * pieces, so the expected values come from an independent library. For that, one helper turns an
 * element into rings for the oracle before the operation, and another measures the built elements
 * after it; both rest on the largest outline being the last after sorting. The remaining tests pin
 * down undo, cutting with an open line, nesting of holes and the dropping of tiny pieces.
 */
#include "edit/CSVGShapeBoolean.h"
#include "edit/CSVGShapeUtils.h"
#include "EditTestSupport.h"
#include "geometry/PolygonClipping.h"
#include "ShapelyOracle.h"
#include "geometry/CSVGUtils.h"

#include <QPainterPath>

using namespace CSVGUtils;

namespace {

// Starts at the rightmost point and goes through (cx, cy + r), (cx - r, cy) and (cx, cy - r) back
// to the start. Each control point lies k from its arc's end along the tangent, about 5.52 for a
// radius of 10, which brings the cubic very close to a true circle.
QString circleD(double cx, double cy, double r)
{
    // Four cubic quarter arcs.
    const double k = 0.5522847498 * r;
    // Each arg() fills the lowest marker still left, so the order of the 26 values is what places
    // them. Adding or removing one shifts all that follow.
    return QStringLiteral("M%1 %2 C%3 %4 %5 %6 %7 %8 C%9 %10 %11 %12 %13 %14 C%15 %16 %17 %18 %19 %20 "
                          "C%21 %22 %23 %24 %25 %26 Z")
        .arg(cx + r).arg(cy)
        .arg(cx + r).arg(cy + k).arg(cx + k).arg(cy + r).arg(cx).arg(cy + r)
        .arg(cx - k).arg(cy + r).arg(cx - r).arg(cy + k).arg(cx - r).arg(cy)
        .arg(cx - r).arg(cy - k).arg(cx - k).arg(cy - r).arg(cx).arg(cy - r)
        .arg(cx + k).arg(cy - r).arg(cx + r).arg(cy - k).arg(cx + r).arg(cy);
}

QString squareD(double x, double y, double s)
{
    // Markers used twice are filled together by one arg(), so four values make eight coordinates:
    // squareD(5, 5, 10) gives M5 5 L15 5 L15 15 L5 15 Z.
    return QStringLiteral("M%1 %2 L%3 %2 L%3 %4 L%1 %4 Z").arg(x).arg(y).arg(x + s).arg(y + s);
}

// The shape as oracle rings: its flattened outline records, largest first.
OracleShape oracleShape(CSVGElement *e)
{
    QVector<OutlineRecord> records;
    subtreeOutlines(e, records);
    sortOutlinesByArea(records);
    OracleShape s;
    // The sort leaves the largest outline last, so walking backwards puts the outer ring first and
    // the holes after it. value(0) gives an empty ring instead of failing if a path flattens to
    // nothing.
    for (int i = records.size() - 1; i >= 0; --i)
        s.append(flattenPath(records[i].path, QTransform()).value(0));
    return s;
}

// Area and hole count of built result elements.
void measure(const QList<CSVGElement *> &built, double &area, int &holes, int &pieces)
{
    area = 0;
    holes = 0;
    pieces = built.size();
    for (CSVGElement *e : built) {
        QVector<OutlineRecord> records;
        subtreeOutlines(e, records);
        sortOutlinesByArea(records);
        // The last record is the outer ring and counts as area; the others are holes and are taken
        // off. A 30 square with a 10 square hole gives 900 - 100 = 800.
        for (int i = 0; i < records.size(); ++i) {
            const double a = polygonArea(flattenPath(records[i].path, QTransform()).value(0));
            area += (i == records.size() - 1) ? a : -a;
        }
        // One outline is the outer ring, the rest are holes. This needs at least one outline in
        // each built element.
        holes += records.size() - 1;
    }
}

} // namespace

// Union and difference of element tables against shapely on the same
// flattened polygons. Path data is written with two decimals, so the
// tolerance is that of the flattening, not of Clipper.
TEST(ShapeBoolean, UnionAndDifferenceMatchShapely)
{
    if (!shapelyAvailable())
        GTEST_SKIP() << "/usr/bin/python3 with shapely is not installed";
    struct Case
    {
        const char *name;
        QStringList subjects;
        QString cutter; // difference when set
    };
    // The straight-sided cases can be worked out by hand: two squares give 100 + 100 - 25 = 175,
    // and the ring with the square gives 800 + 400 - 100 = 1100 with its hole left whole.
    const QList<Case> cases = {
        {"two squares", {squareD(0, 0, 10), squareD(5, 5, 10)}, {}},
        {"disjoint squares", {squareD(0, 0, 10), squareD(20, 0, 10)}, {}},
        {"three circles", {circleD(0, 0, 10), circleD(12, 0, 10), circleD(6, 10, 8)}, {}},
        {"ring and square", {squareD(0, 0, 30) + " " + squareD(10, 10, 10), squareD(25, 0, 20)}, {}},
        {"circle ring and square", {circleD(50, 50, 20) + " " + circleD(50, 50, 10), squareD(65, 45, 10)}, {}},
        {"square minus inner square", {squareD(0, 0, 30)}, squareD(10, 10, 10)},
        {"circle minus circle", {circleD(0, 0, 20)}, circleD(15, 0, 10)},
    };
    QVector<OracleCase> oracle;
    QVector<double> areas;
    QVector<int> holeCounts, pieceCounts;
    for (const Case &c : cases) {
        CSVGDocument doc;
        newDrawing(doc);
        QList<CSVGElement *> shapes;
        OracleCase oc;
        oc.op = c.cutter.isEmpty() ? "union" : "difference";
        for (const QString &d : c.subjects) {
            shapes.append(addPath(doc, d));
            // The oracle's rings are read before the operation runs, so they describe the input
            // whatever happens to the elements afterwards.
            oc.subjects.append(oracleShape(shapes.last()));
        }
        CSVGShapeBoolean clipper(&doc);
        QList<CSVGElement *> built;
        if (c.cutter.isEmpty()) {
            built = clipper.unite(shapes, true);
        } else {
            CSVGElement *cut = addPath(doc, c.cutter);
            oc.clips.append(oracleShape(cut));
            // The cutter goes in as a path with its transform applied. The element it comes from
            // is needed only to give the oracle the same outline.
            built = clipper.subtract(shapes.first(), static_cast<CSVGElementShape *>(cut->toShape())->transformedPath(), true);
        }
        double area;
        int holes, pieces;
        measure(built, area, holes, pieces);
        areas.append(area);
        holeCounts.append(holes);
        pieceCounts.append(pieces);
        oracle.append(oc);
        for (CSVGElement *e : built)
            EXPECT_EQ(e->parent(), doc.rootElement()) << c.name;
    }
    // All cases go to the oracle in one run, and results are matched to cases by index, so the
    // size must agree before the loop reads them.
    const QVector<OracleResult> expected = runShapelyOracle(oracle);
    ASSERT_EQ(expected.size(), oracle.size());
    // The allowed difference is 0.5 plus a thousandth of the area, 0.675 for the two squares' 175.
    // Hole and piece counts must match exactly.
    for (int i = 0; i < cases.size(); ++i) {
        // Two-decimal path data moves each vertex by up to 0.005.
        EXPECT_NEAR(areas[i], expected[i].area, 0.5 + expected[i].area * 1e-3) << cases[i].name;
        EXPECT_EQ(holeCounts[i], expected[i].holes) << cases[i].name;
        EXPECT_EQ(pieceCounts[i], expected[i].pieces) << cases[i].name;
    }
}

TEST(ShapeBoolean, MergeSelectionIsOneUndoStep)
{
    CSVGDocument doc;
    newDrawing(doc);
    CSVGElement *a = addRect(doc, 0, 0, 10, 10);
    CSVGElement *b = addRect(doc, 5, 5, 10, 10);
    // Only the second shape carries a position_id, so finding 7 on the merged path shows that it
    // is taken from whichever shape has one. Setting it here leaves the history empty, and the
    // sizes checked below count merges alone.
    b->setAttribute("position_id", "7", true);
    const QString before = doc.serialize();

    doc.selectElement(a, Qt::green);
    CSVGShapeBoolean::mergeSelection(&doc);
    EXPECT_EQ(doc.history().size(), 0u) << "one selected shape merges nothing";

    // The first shape is still selected, so this makes a selection of two.
    doc.selectElement(b, Qt::green);
    CSVGShapeBoolean::mergeSelection(&doc);
    ASSERT_EQ(doc.rootElement()->childCount(), 1);
    CSVGElement *merged = doc.rootElement()->childAt(0);
    EXPECT_EQ(merged->tagName(), "path");
    EXPECT_EQ(merged->getAttribute("position_id"), "7");
    EXPECT_EQ(doc.history().size(), 1u);

    doc.history().undo();
    EXPECT_EQ(doc.rootElement()->childCount(), 2);
    EXPECT_EQ(doc.serialize(), before);
}

TEST(ShapeBoolean, StraightCutSplitsARectangle)
{
    CSVGDocument doc;
    newDrawing(doc);
    CSVGElement *r = addRect(doc, 0, 0, 10, 10);
    // The line is open and encloses nothing, yet it must split the shape. It runs from y -1 to 11,
    // past both edges of the 10 high rectangle, so the cut goes right through and leaves two
    // halves.
    QPainterPath line(QPointF(5, -1));
    line.lineTo(5, 11);
    CSVGShapeBoolean clipper(&doc);
    const QList<CSVGElement *> parts = clipper.subtract(r, line, true);
    ASSERT_EQ(parts.size(), 2);
    for (CSVGElement *p : parts)
        EXPECT_EQ(p->tagName(), "path");
}

TEST(ShapeUtils, HolesNestIntoGroupsAndSmallPiecesDrop)
{
    CSVGDocument doc;
    newDrawing(doc);
    CSVGElement *ring = addPath(doc, squareD(0, 0, 30) + " " + squareD(10, 10, 10));
    ring->setAttribute("position_id", "3", true);
    QVector<OutlineRecord> records = elementOutlines(ring);
    ASSERT_EQ(records.size(), 2);
    // The outer ring and the hole both come out with a non-negative signed area, so the sign
    // cannot be used to tell them apart.
    for (const OutlineRecord &r : records)
        EXPECT_GE(signedArea(flattenPath(r.path, QTransform()).value(0)), 0.0);

    const QList<CSVGElement *> built = outlinesToElements(&doc, records);
    ASSERT_EQ(built.size(), 1);
    CSVGElement *g = built.first();
    EXPECT_EQ(g->tagName(), "g");
    // The ring becomes a group of two paths, and the position_id is written on the group and also
    // on its first child. The width limit of 15 used below lies between the hole's 10 and the
    // outer square's 30.
    ASSERT_EQ(g->childCount(), 2);
    EXPECT_EQ(g->getAttribute("position_id"), "3");
    EXPECT_EQ(g->childAt(0)->getAttribute("position_id"), "3");
    // The hole comes first.
    EXPECT_LT(static_cast<CSVGElementShape *>(g->childAt(0)->toShape())->bounds().width, 15.0);

    // The same 0.05 square is tried twice: directly in the drawing it is dropped as too small, but
    // inside a group it still yields an element.
    CSVGElement *tiny = addRect(doc, 100, 100, 0.05, 0.05);
    EXPECT_TRUE(outlinesToElements(&doc, elementOutlines(tiny)).isEmpty());
    CSVGElement *group = addElement(doc, "g", {});
    CSVGElement *inner = addRect(doc, 100, 100, 0.05, 0.05, group);
    EXPECT_EQ(outlinesToElements(&doc, elementOutlines(inner)).size(), 1);

    EXPECT_EQ(replaceAll("a b;c", " ", ","), "a,b;c");
    EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaa") << "a replacement holding the search text must not loop";
    // An empty search text leaves the input as it is.
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
}
