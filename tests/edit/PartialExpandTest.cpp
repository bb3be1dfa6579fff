#include "EditTestSupport.h"
#include "OffsetOracle.h"

#include "edit/CSVGPartialExpand.h"
#include "edit/OutlinePolygon.h"

#include <QSet>

namespace {

// The closed polygon of a path's points, each point rounded for comparison.
QSet<QPair<qint64, qint64>> pointSet(const QPolygonF &polygon)
{
    QSet<QPair<qint64, qint64>> set;
    for (const QPointF &p : polygon)
        set.insert({qRound64(p.x() * 1e4), qRound64(p.y() * 1e4)});
    return set;
}

QString pathFrom(const QPolygonF &ring, int start)
{
    QString d;
    for (int i = 0; i < ring.size(); ++i) {
        const QPointF p = ring.at((start + i) % ring.size());
        d += (i == 0 ? "M" : " L") + QString::number(p.x()) + " " + QString::number(p.y());
    }
    return d + " Z";
}

struct Expanded
{
    QPolygonF outline; // before, no closing point
    QVector<int> marked;
    QPolygonF result;  // closed
    CSVGElement *path = nullptr;
};

Expanded expand(CSVGDocument &doc, CSVGElement *shape, const QRectF &band, double distance)
{
    Expanded out;
    out.outline = outlinePolygon(shape->toShape());
    doc.selectElement(shape, Qt::green);
    shape->toShape()->markVerticesInRect(CSVGRect(band.x(), band.y(), band.width(), band.height()));
    out.marked = shape->toShape()->markedVertices();
    CSVGPartialExpand::partialExpand(&doc, QPainterPath(), distance);
    CSVGElement *parent = doc.rootElement();
    out.path = parent->childAt(parent->childCount() - 1);
    if (out.path != shape)
        out.result = CSVGElementShape::largestPolygon(out.path->toShape()->transformedPath());
    return out;
}

const QPolygonF kSquare = QPolygonF() << QPointF(100, 100) << QPointF(140, 100) << QPointF(140, 140)
                                      << QPointF(100, 140);

} // namespace

// The right side of a square pushed out by 5 gives the same outline from
// every start vertex of either orientation; one undo step restores the drawing.
TEST(PartialExpand, SameFromEveryStartVertex)
{
    for (bool reversed : {false, true}) {
        QSet<QPair<qint64, qint64>> first;
        QPolygonF ring = kSquare;
        if (reversed)
            std::reverse(ring.begin(), ring.end());
        for (int start = 0; start < ring.size(); ++start) {
            SCOPED_TRACE(QString("start %1 reversed %2").arg(start).arg(reversed).toStdString());
            CSVGDocument doc;
            newDrawing(doc);
            CSVGElement *shape = addPath(doc, pathFrom(ring, start));
            doc.ensureIds();
            const QString before = doc.serialize();
            const Expanded e = expand(doc, shape, QRectF(135, 95, 10, 50), 5.0);
            ASSERT_EQ(e.marked.size(), 2);
            ASSERT_FALSE(e.result.isEmpty());
            EXPECT_EQ(e.path->getAttribute("transform"), CSVGMatrix().toString());
            EXPECT_EQ(doc.currentTool(), 0);
            // The left side stays, the right one moves out to x = 145.
            const QRectF box = e.result.boundingRect();
            EXPECT_EQ(box.left(), 100);
            EXPECT_NEAR(box.right(), 145, 1e-3);
            EXPECT_TRUE(e.result.contains(QPointF(100, 100)) && e.result.contains(QPointF(100, 140)));
            if (first.isEmpty())
                first = pointSet(e.result);
            else
                EXPECT_EQ(pointSet(e.result), first);
            EXPECT_EQ(doc.history().size(), 1u);
            doc.history().undo();
            EXPECT_EQ(doc.serialize(), before);
        }
    }
}

// Shapely: the result is valid, keeps every unmarked vertex, and its other
// vertices, the feet of each stretch's two ends included, lie on the round
// buffer's boundary (stretches ending at concave corners, as on the star and
// the L, once had feet inside the buffer, the L's doubling back over its edge).
TEST(PartialExpand, PushedStretchLiesOnTheBuffer)
{
    if (!shapelyAvailable())
        GTEST_SKIP() << "python3-shapely not installed";
    struct Case
    {
        const char *name;
        QString d;
        QRectF band;
        double distance;
    };
    const QVector<Case> cases = {
        {"square side", pathFrom(kSquare, 0), QRectF(135, 95, 10, 50), 5.0},
        {"one vertex", pathFrom(kSquare, 0), QRectF(135, 135, 10, 10), 5.0},
        {"across the start", "M0 0 L40 0 L40 10 L10 10 L10 40 L0 40 Z", QRectF(-5, -5, 10, 50), 3.0},
        {"star tips", "M50 0 L61 35 L98 35 L68 57 L79 91 L50 70 L21 91 L32 57 L2 35 L39 35 Z",
         QRectF(60, 30, 45, 65), 3.0},
        {"L inner corner", "M0 0 L40 0 L40 10 L10 10 L10 40 L0 40 Z", QRectF(5, 5, 10, 40), 3.0},
        {"star inner to tip, reversed", "M50 0 L39 35 L2 35 L32 57 L21 91 L50 70 L79 91 L68 57 L98 35 L61 35 Z",
         QRectF(60, 30, 45, 65), 3.0},
        {"circle arc", "M120 100 A20 20 0 1 1 80 100 A20 20 0 1 1 120 100 Z", QRectF(110, 70, 20, 60), 4.0},
        {"all", pathFrom(kSquare, 0), QRectF(90, 90, 60, 60), 5.0},
    };
    QJsonArray oracle;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSVGDocument doc;
        newDrawing(doc);
        const Expanded e = expand(doc, addPath(doc, c.d), c.band, c.distance);
        ASSERT_FALSE(e.marked.isEmpty());
        ASSERT_GE(e.result.size(), 4);
        QJsonArray marked;
        for (int i : e.marked)
            marked.append(i);
        oracle.append(QJsonObject{{"op", "partial"}, {"ring", oracleRing(e.outline)}, {"d", c.distance},
                                  {"marked", marked}, {"result", oracleRing(e.result)}});
    }
    const QVector<QVector<double>> rows = runOffsetOracle(oracle);
    ASSERT_EQ(rows.size(), cases.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases.at(i).name);
        EXPECT_EQ(rows.at(i).at(0), 1);
        EXPECT_EQ(rows.at(i).at(1), 1);
        EXPECT_LT(rows.at(i).at(2), 0.02);
    }
}

// Without marks, or with an offset that leaves no polygon, the shape stays,
// no step is recorded and the tool returns to selection.
TEST(PartialExpand, NothingToPushChangesNothing)
{
    struct Case
    {
        const char *name;
        QRectF band;
        double distance;
    };
    const Case cases[] = {{"no marks", QRectF(0, 0, 1, 1), 5.0}, {"consumed", QRectF(135, 95, 10, 50), -30.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSVGDocument doc;
        newDrawing(doc);
        CSVGElement *shape = addPath(doc, pathFrom(kSquare, 0));
        doc.ensureIds();
        doc.setTool(23);
        const QString before = doc.serialize();
        expand(doc, shape, c.band, c.distance);
        EXPECT_EQ(doc.serialize(), before);
        EXPECT_EQ(doc.history().size(), 0u);
        EXPECT_EQ(doc.currentTool(), 0);
    }
}

// The orientation counts every edge, the closing one included: a square at
// (100, 100) started from any corner has one sign per direction.
TEST(PartialExpand, OrientationUsesTheFullSignedArea)
{
    for (int start = 0; start < 4; ++start) {
        QPolygonF ring;
        for (int i = 0; i < 4; ++i)
            ring << kSquare.at((start + i) % 4);
        EXPECT_FALSE(CSVGPartialExpand::isNegativelyOriented(ring)) << start;
        std::reverse(ring.begin(), ring.end());
        EXPECT_TRUE(CSVGPartialExpand::isNegativelyOriented(ring)) << start;
    }
}

// A zero-length edge where a stretch is projected gives no outline instead
// of a division by zero.
TEST(PartialExpand, ZeroLengthEdgeGivesNoOutline)
{
    const QPolygonF expanded = QPolygonF() << QPointF(95, 95) << QPointF(145, 95) << QPointF(145, 95)
                                           << QPointF(145, 145) << QPointF(95, 145) << QPointF(95, 95);
    EXPECT_TRUE(CSVGPartialExpand::pushMarkedStretches(kSquare, {1}, expanded).isEmpty());
    EXPECT_FALSE(CSVGPartialExpand::pushMarkedStretches(kSquare, {2}, expanded).isEmpty());
}

// A stretch whose middle vertex is nearest to the same expanded vertex as
// its first one runs forward, along the pushed side only, instead of round
// the rest of the outline; the last foot lies past the corner (12, 12),
// which the stretch keeps rather than cutting across.
TEST(PartialExpand, MiddleNearTheFirstVertexRunsForward)
{
    const QPolygonF outline = QPolygonF() << QPointF(0, 0) << QPointF(10, 0) << QPointF(10, 1) << QPointF(10, 10)
                                          << QPointF(0, 10);
    const QPolygonF expanded = QPolygonF() << QPointF(-2, -2) << QPointF(12, -2) << QPointF(12, 12)
                                           << QPointF(-2, 12) << QPointF(-2, -2);
    const QPolygonF want = QPolygonF() << QPointF(0, 0) << QPointF(10, 0) << QPointF(12, 0) << QPointF(12, 12)
                                       << QPointF(10, 12) << QPointF(10, 10) << QPointF(0, 10) << QPointF(0, 0);
    EXPECT_EQ(CSVGPartialExpand::pushMarkedStretches(outline, {1, 2, 3}, expanded), want);
}
