#include "geometry/CSVGUtils.h"
#include "geometry/OutlineRecord.h"
#include "geometry/PolygonClipping.h"
#include "ShapelyOracle.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace CSVGUtils;

namespace {

QPolygonF square(double x, double y, double size, bool clockwise = false)
{
    QPolygonF p;
    p << QPointF(x, y) << QPointF(x + size, y) << QPointF(x + size, y + size) << QPointF(x, y + size);
    if (clockwise)
        std::reverse(p.begin(), p.end());
    return p;
}

QPolygonF circle(double cx, double cy, double r, bool clockwise = false)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    QPolygonF p = flattenPath(path, QTransform(), 0.01).value(0);
    if (p.size() > 1 && p.first() == p.last())
        p.removeLast();
    if ((signedArea(p) < 0.0) != clockwise)
        std::reverse(p.begin(), p.end());
    return p;
}

// A shape with holes in the orientation the boolean operations feed to
// Clipper: holes opposite to the outline.
OracleShape ring(QPolygonF outer, QVector<QPolygonF> holes)
{
    OracleShape s{outer};
    for (QPolygonF h : holes) {
        if ((signedArea(h) > 0) == (signedArea(outer) > 0))
            std::reverse(h.begin(), h.end());
        s.append(h);
    }
    return s;
}

QVector<QPolygonF> flat(const QVector<OracleShape> &shapes)
{
    QVector<QPolygonF> out;
    for (const OracleShape &s : shapes)
        out += s;
    return out;
}

} // namespace

TEST(ClipperConversion, TruncatesTowardZero)
{
    EXPECT_EQ(toClipperCoordinate(0.00019), 1);
    EXPECT_EQ(toClipperCoordinate(-0.00019), -1);
    EXPECT_EQ(toClipperCoordinate(12.34567), 123456);
    EXPECT_EQ(toClipperCoordinate(-12.34567), -123456);
    const QPolygonF back = fromClipperPath(toClipperPath(QPolygonF({QPointF(0.00019, -0.00019)})), false);
    ASSERT_EQ(back.size(), 1);
    EXPECT_DOUBLE_EQ(back[0].x(), 0.0001);
    EXPECT_DOUBLE_EQ(back[0].y(), -0.0001);
}

TEST(ClipperConversion, LargeCoordinatesDoNotOverflow)
{
    // 300000 mm scaled is beyond 32 bits; must survive exactly.
    EXPECT_EQ(toClipperCoordinate(300000.0), 3000000000LL);
    EXPECT_EQ(toClipperCoordinate(-300000.0), -3000000000LL);
    // Absurd values clamp inside Clipper's accepted range instead of overflowing.
    EXPECT_LE(toClipperCoordinate(1e300), ClipperLib::hiRange);
    EXPECT_GE(toClipperCoordinate(-1e300), -ClipperLib::hiRange);
    EXPECT_EQ(toClipperCoordinate(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_TRUE(toClipperPath(QPolygonF({QPointF(0, 0), QPointF(std::nan(""), 1), QPointF(1, 1)})).empty());

    // A union far beyond 32-bit coordinates still gives the right area.
    const auto pieces = clipPolygonsToPieces({square(1e6, 1e6, 10), square(1e6 + 5, 1e6, 10)}, {},
                                             ClipperLib::ctUnion);
    ASSERT_EQ(pieces.size(), 1);
    EXPECT_NEAR(pieces[0].area(), 150.0, 1e-6);
    // Coordinates that Clipper would refuse are clamped, not thrown at it.
    EXPECT_NO_THROW(clipPolygons({square(1e300, 0, 1e300)}, {}, ClipperLib::ctUnion, true));
}

TEST(PolygonArea, DegenerateInputsGiveZero)
{
    EXPECT_EQ(signedArea(QPolygonF()), 0.0);
    EXPECT_EQ(signedArea(QPolygonF(QVector<QPointF>{QPointF(1, 1)})), 0.0);
    EXPECT_EQ(signedArea(QPolygonF(QVector<QPointF>{QPointF(1, 1), QPointF(2, 3)})), 0.0);
    EXPECT_DOUBLE_EQ(signedArea(square(0, 0, 2)), 4.0);
    EXPECT_DOUBLE_EQ(signedArea(square(0, 0, 2, true)), -4.0);
    EXPECT_EQ(outlineArea(QPainterPath()), 0.0);
}

TEST(OutlineNesting, ConcentricSquaresMakeOneTreeOfDepthThree)
{
    QVector<OutlineRecord> records;
    for (double s : {10.0, 30.0, 20.0}) {
        OutlineRecord r;
        r.path.addPolygon(square(-s / 2, -s / 2, s));
        r.path.closeSubpath();
        records.append(r);
    }
    OutlineRecord apart;
    apart.path.addRect(100, 100, 5, 5);
    records.append(apart);
    sortOutlinesByArea(records);
    const QVector<OutlineRecord> trees = nestOutlines(records);
    ASSERT_EQ(trees.size(), 2);
    EXPECT_DOUBLE_EQ(trees[0].area, 25.0);
    EXPECT_EQ(trees[0].children.size(), 0);
    const OutlineRecord &outer = trees[1];
    EXPECT_DOUBLE_EQ(outer.area, 900.0);
    ASSERT_EQ(outer.children.size(), 1);
    EXPECT_DOUBLE_EQ(outer.children[0].area, 400.0);
    ASSERT_EQ(outer.children[0].children.size(), 1);
    EXPECT_DOUBLE_EQ(outer.children[0].children[0].area, 100.0);
    EXPECT_EQ(descendantCount(outer), 2);
}

namespace {

// The plain definition of nesting: each outline under the first later
// (not smaller) outline whose box and outline contain it, by testing every
// later one.
QVector<int> pairwiseContainers(const QVector<OutlineRecord> &sorted)
{
    QVector<int> container(sorted.size(), -1);
    for (int i = 0; i < sorted.size(); ++i)
        for (int j = i + 1; j < sorted.size() && container[i] < 0; ++j)
            if (sorted[j].path.boundingRect().contains(sorted[i].path.boundingRect()) &&
                sorted[j].path.contains(sorted[i].path))
                container[i] = j;
    return container;
}

// Trees written out with each outline's box, depth first.
void writeTrees(const QVector<OutlineRecord> &trees, QString &out)
{
    for (const OutlineRecord &t : trees) {
        const QRectF b = t.path.boundingRect();
        out += QStringLiteral("(%1 %2 %3 %4").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height());
        writeTrees(t.children, out);
        out += QLatin1Char(')');
    }
}

QVector<OutlineRecord> treesFromContainers(QVector<OutlineRecord> sorted, const QVector<int> &container)
{
    QVector<OutlineRecord> trees;
    for (int i = 0; i < sorted.size(); ++i) {
        if (container[i] >= 0)
            sorted[container[i]].children.append(sorted[i]);
        else
            trees.append(sorted[i]);
    }
    return trees;
}

} // namespace

// Many outlines: pieces with holes and islands on a grid, L shapes whose box
// holds a square their outline does not, a frame around all, outlines of
// zero width and equal areas. The nesting must equal the pairwise search.
TEST(OutlineNesting, ManyOutlinesNestAsThePairwiseSearchDoes)
{
    QVector<OutlineRecord> records;
    const auto add = [&](const QPolygonF &polygon) {
        OutlineRecord r;
        r.path.addPolygon(polygon);
        r.path.closeSubpath();
        records.append(r);
    };
    for (int row = 0; row < 14; ++row) {
        for (int col = 0; col < 17; ++col) {
            const double x = col * 40.0 + (row % 3), y = row * 35.0;
            switch ((row * 17 + col) % 4) {
            case 0: // piece, hole, island
                add(square(x, y, 30));
                add(square(x + 5, y + 5, 20));
                add(square(x + 10, y + 10, 10));
                break;
            case 1: // L shape with a square inside its box, outside its outline
                add(QPolygonF({QPointF(x, y), QPointF(x + 30, y), QPointF(x + 30, y + 5), QPointF(x + 5, y + 5),
                               QPointF(x + 5, y + 30), QPointF(x, y + 30)}));
                add(square(x + 15, y + 15, 8));
                break;
            case 2: // two equal squares side by side, one of zero width
                add(square(x, y, 12));
                add(square(x + 14, y, 12));
                add(QPolygonF(QVector<QPointF>{QPointF(x + 20, y + 20), QPointF(x + 20, y + 28)}));
                break;
            default: // a long bar reaching over its neighbours' cells
                add(QPolygonF({QPointF(x, y), QPointF(x + 38, y), QPointF(x + 38, y + 3), QPointF(x, y + 3)}));
                break;
            }
        }
    }
    add(square(-10, -10, 720));
    add(square(-20, -20, 740));
    sortOutlinesByArea(records);
    ASSERT_GT(records.size(), 400);

    QString expected, actual;
    writeTrees(treesFromContainers(records, pairwiseContainers(records)), expected);
    writeTrees(nestOutlines(records), actual);
    EXPECT_EQ(actual, expected);
    // The fixture nests: the frames hold all but the outlines of zero width.
    EXPECT_LT(nestOutlines(records).size(), 70);
}

// Union and difference against shapely over a table of overlapping squares,
// circles and shapes with holes.
TEST(PolygonClipping, MatchesShapely)
{
    if (!shapelyAvailable())
        GTEST_SKIP() << "/usr/bin/python3 with shapely is not installed";

    const QVector<OracleCase> cases = {
        {"union", {{square(0, 0, 10)}, {square(5, 5, 10)}}, {}},
        {"union", {{square(0, 0, 10)}, {square(20, 0, 10)}}, {}},
        {"union", {{circle(0, 0, 10)}, {circle(12, 0, 10)}, {circle(6, 10, 8)}}, {}},
        {"union", {ring(square(0, 0, 30), {square(10, 10, 10)}), {square(25, 0, 20)}}, {}},
        {"union", {ring(circle(0, 0, 20), {circle(0, 0, 10)}), {square(15, -5, 10)}}, {}},
        // A ring of four bars encloses a hole that no shape has on its own.
        {"union", {{QPolygonF(square(0, 0, 10)).translated(0, 0)},
                   {QPolygonF({QPointF(0, 0), QPointF(40, 0), QPointF(40, 5), QPointF(0, 5)})},
                   {QPolygonF({QPointF(0, 35), QPointF(40, 35), QPointF(40, 40), QPointF(0, 40)})},
                   {QPolygonF({QPointF(0, 0), QPointF(5, 0), QPointF(5, 40), QPointF(0, 40)})},
                   {QPolygonF({QPointF(35, 0), QPointF(40, 0), QPointF(40, 40), QPointF(35, 40)})}},
         {}},
        {"difference", {{square(0, 0, 30)}}, {{square(10, 10, 10)}}},
        {"difference", {{square(0, 0, 30)}}, {{square(-5, 10, 40)}}},
        {"difference", {{circle(0, 0, 20)}}, {{circle(0, 0, 10)}, {circle(30, 0, 15)}}},
        {"difference", {ring(square(0, 0, 40), {square(10, 10, 20)})}, {{square(15, 15, 5)}, {square(35, 35, 10)}}},
        {"difference", {{square(0, 0, 10)}}, {{square(-1, -1, 12)}}},
    };
    const QVector<OracleResult> expected = runShapelyOracle(cases);
    ASSERT_EQ(expected.size(), cases.size()) << "the shapely oracle failed";

    for (int i = 0; i < cases.size(); ++i) {
        const OracleCase &c = cases[i];
        const ClipperLib::ClipType type = c.op == "union" ? ClipperLib::ctUnion : ClipperLib::ctDifference;
        const QVector<PolygonPiece> pieces = clipPolygonsToPieces(flat(c.subjects), flat(c.clips), type);
        double area = 0.0;
        int holes = 0;
        for (const PolygonPiece &p : pieces) {
            area += p.area();
            holes += p.holes.size();
        }
        // Truncation to 0.0001 moves each vertex by less than 0.00015.
        EXPECT_NEAR(area, expected[i].area, 0.01 + expected[i].area * 1e-5) << "case " << i;
        EXPECT_EQ(holes, expected[i].holes) << "case " << i;
        EXPECT_EQ(pieces.size(), expected[i].pieces) << "case " << i;

        // The flat solution has the same signed total as the nested one.
        const QVector<QPolygonF> solution = clipPolygons(flat(c.subjects), flat(c.clips), type, true);
        double signedTotal = 0.0;
        for (const QPolygonF &p : solution)
            signedTotal += signedArea(p);
        EXPECT_NEAR(std::fabs(signedTotal), expected[i].area, 0.01 + expected[i].area * 1e-5) << "case " << i;
    }
}
