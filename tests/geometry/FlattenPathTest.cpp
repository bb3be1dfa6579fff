/*
 * The tests flatten painter paths into polygons and compare them with the curve formulas evaluated
 * directly, measuring the distance in both directions. A table of awkward curves feeds the
 * tolerance, transform and point-count tests through pathOf(), curveOf() and endOf(). Further
 * tests pin down how subpaths, joints and straight lines turn into points, and that useless
 * thresholds or non-finite numbers still end with a bounded result. The last test, built only with
 * settings support, changes the stored threshold and takes it out again.
 */
#include "geometry/CSVGUtils.h"

#include <gtest/gtest.h>

#ifdef DRAVO_GEOMETRY_HAS_SETTINGS
#include "svg/context/CSVGContext.h"
#include "tests/support/TempSettings.h"
#endif

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using Curve = std::function<QPointF(double)>;

// Expected polygons are compared through QPointF's ==, which allows for rounding; where exact bits
// matter, a test compares x() and y() instead.
QPolygonF pts(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

// The Bernstein form, independent of the subdivision being tested. At t = 0 and t = 1 the other
// weights vanish, leaving exactly a or d. Halfway the weights are 1/8, 3/8, 3/8, 1/8, which puts
// the middle of "arc" at (29.3, 70.7).
QPointF cubicAt(const QPointF &a, const QPointF &b, const QPointF &c, const QPointF &d, double t)
{
    const double s = 1.0 - t;
    return s * s * s * a + 3.0 * s * s * t * b + 3.0 * s * t * t * c + t * t * t * d;
}

// Halfway the weights are 1/4, 1/2, 1/4, so "quad-arc" passes through (50, 50).
QPointF quadAt(const QPointF &a, const QPointF &b, const QPointF &c, double t)
{
    const double s = 1.0 - t;
    return s * s * a + 2.0 * s * t * b + t * t * c;
}

double pointDistance(const QPointF &p, const QPointF &q)
{
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// Projects p on the line and clamps the foot to the segment. For p = (13, 4) and a segment from
// (0, 0) to (10, 0), t = 1.3 becomes 1 and the distance is 5, not the 4 to the endless line.
double segmentDistance(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double dd = QPointF::dotProduct(d, d);
    // A segment without length would divide by zero below.
    if (dd == 0.0)
        return pointDistance(p, a);
    const double t = std::clamp(QPointF::dotProduct(p - a, d) / dd, 0.0, 1.0);
    return pointDistance(p, a + t * d);
}

// Distance from q to the true curve: every local minimum of a dense sampling
// that could hold the nearest point is refined by resampling around it on
// the exact curve.
double distanceToCurve(const Curve &curve, const std::vector<QPointF> &samples, double maxStep,
                       const QPointF &q)
{
    // Sample i must be the curve at i / n, as the brackets below turn indices back into
    // parameters. At least two samples are needed.
    const int n = int(samples.size()) - 1;
    std::vector<double> d(samples.size());
    double nearest = std::numeric_limits<double>::max();
    for (int i = 0; i <= n; ++i) {
        d[i] = pointDistance(samples[i], q);
        nearest = std::min(nearest, d[i]);
    }
    // Refinement can only lower this, and each candidate is a point on the curve, so the result is
    // never less than the true distance beyond rounding.
    double best = nearest;
    for (int i = 0; i <= n; ++i) {
        // Skips samples too far off for the curve beside them to win, and those with a nearer
        // neighbour. Equal neighbours both pass, so a tie does not lose the minimum.
        if (d[i] > nearest + maxStep || (i > 0 && d[i - 1] < d[i]) || (i < n && d[i + 1] < d[i]))
            continue;
        // The bracket reaches one sample to either side, cut off at the ends of the curve.
        double lo = double(std::max(i - 1, 0)) / n;
        double hi = double(std::min(i + 1, n)) / n;
        // Each level narrows the bracket to two of its 64 steps, a factor of 32. With 2000 samples
        // it starts 0.001 wide, and the fourth level looks at steps of about 5e-10.
        for (int level = 0; level < 4; ++level) {
            const int m = 64;
            int at = 0;
            for (int k = 0; k <= m; ++k) {
                const double dk = pointDistance(curve(lo + (hi - lo) * k / m), q);
                if (dk < best) {
                    best = dk;
                }
                // Follows the minimum of this bracket, not best, which may come from another one
                // and would leave the search without a centre.
                if (dk <= pointDistance(curve(lo + (hi - lo) * at / m), q))
                    at = k;
            }
            const double step = (hi - lo) / m;
            const double centre = lo + step * at;
            lo = std::max(0.0, centre - step);
            hi = std::min(1.0, centre + step);
        }
    }
    return best;
}

// Largest distance between the polyline and the curve, measured both ways:
// points along every flattened segment to the curve, and curve samples to the
// polyline.
double deviation(const Curve &curve, const QPolygonF &polyline)
{
    const int n = 2000;
    std::vector<QPointF> samples;
    for (int i = 0; i <= n; ++i)
        samples.push_back(curve(double(i) / n));
    double maxStep = 0.0;
    for (int i = 0; i < n; ++i)
        maxStep = std::max(maxStep, pointDistance(samples[i], samples[i + 1]));

    // Both directions are needed. A polyline holding just the two equal ends of "closed-loop" lies
    // on the curve and passes the first loop; only the second sees that the loop is missing. A
    // polyline with an extra detour is caught by the first.
    double worst = 0.0;
    for (int s = 0; s + 1 < polyline.size(); ++s) {
        // Nine points per segment, both ends included.
        for (int k = 0; k <= 8; ++k) {
            const QPointF q = polyline[s] + (polyline[s + 1] - polyline[s]) * (k / 8.0);
            worst = std::max(worst, distanceToCurve(curve, samples, maxStep, q));
        }
    }
    for (const QPointF &p : samples) {
        // With fewer than two points there is no segment and this stays at the maximum, so an
        // empty result fails any tolerance.
        double nearest = std::numeric_limits<double>::max();
        for (int s = 0; s + 1 < polyline.size(); ++s)
            nearest = std::min(nearest, segmentDistance(p, polyline[s], polyline[s + 1]));
        worst = std::max(worst, nearest);
    }
    return worst;
}

// One curve with its control points; take its end from endOf(), as the field that holds it depends
// on quadratic.
struct CurveCase
{
    const char *name;
    bool quadratic;
    QPointF p0, p1, p2, p3; // p3 unused for quadratics
};

// Many of these defeat a simple flatness test. "closed-loop" has a chord of zero length.
// "quad-collinear" has all its controls on one line, yet runs out to x = 180 at t = 0.6 before
// returning to 100, so its chord alone would miss by 80.
const CurveCase kCurves[] = {
    {"arc", false, {0, 0}, {0, 55.2}, {44.8, 100}, {100, 100}},
    {"s-curve", false, {0, 0}, {100, 0}, {0, 100}, {100, 100}},
    {"cusp", false, {0, 0}, {150, 80}, {50, 80}, {100, 0}},
    {"loop", false, {0, 0}, {120, 100}, {-20, 100}, {100, 0}},
    {"closed-loop", false, {10, 10}, {80, -40}, {80, 60}, {10, 10}},
    {"collinear-backtrack", false, {0, 0}, {200, 0}, {-100, 0}, {100, 0}},
    {"collinear-diagonal", false, {0, 0}, {-30, -30}, {130, 130}, {100, 100}},
    {"point", false, {5, 5}, {5, 5}, {5, 5}, {5, 5}},
    {"tiny", false, {0, 0}, {1e-4, 1e-4}, {2e-4, 0}, {3e-4, 1e-4}},
    {"large", false, {-3000, 200}, {-1000, 5000}, {4000, -2000}, {7000, 300}},
    {"quad-arc", true, {0, 0}, {50, 100}, {100, 0}, {}},
    {"quad-sharp", true, {0, 0}, {1000, 1}, {0, 2}, {}},
    {"quad-collinear", true, {0, 0}, {300, 0}, {100, 0}, {}},
    {"quad-tiny", true, {1, 1}, {1.0001, 1.0002}, {1.0002, 1}, {}},
};

const double kTolerances[] = {0.5, 0.05, 0.001};

// QPainterPath stores a quadratic as the equal cubic, so the flattening meets cubics only, while
// curveOf() still evaluates the quadratic formula.
QPainterPath pathOf(const CurveCase &c)
{
    QPainterPath path(c.p0);
    if (c.quadratic)
        path.quadTo(c.p1, c.p2);
    else
        path.cubicTo(c.p1, c.p2, c.p3);
    return path;
}

// The case and transform are captured by value, so the function outlives the arguments. Mapping
// the evaluated point gives the true curve in the mapped space, since an affine map of a Bezier
// curve is the curve of its mapped controls.
Curve curveOf(const CurveCase &c, const QTransform &t = QTransform())
{
    if (c.quadratic)
        return [c, t](double u) { return t.map(quadAt(c.p0, c.p1, c.p2, u)); };
    return [c, t](double u) { return t.map(cubicAt(c.p0, c.p1, c.p2, c.p3, u)); };
}

// For a quadratic p3 is merely (0, 0), not the end.
QPointF endOf(const CurveCase &c)
{
    return c.quadratic ? c.p2 : c.p3;
}

} // namespace

TEST(FlattenPath, StaysWithinToleranceOfTheTrueCurve)
{
    for (const CurveCase &c : kCurves) {
        for (double tolerance : kTolerances) {
            SCOPED_TRACE(std::string(c.name) + " tolerance " + std::to_string(tolerance));
            const QList<QPolygonF> result = CSVGUtils::flattenPath(pathOf(c), QTransform(), tolerance);
            // The name is checked too, because "closed-loop" also ends where it starts but must
            // yield a real polygon. A curve that is one point may give nothing or a polygon of up
            // to two points.
            if (c.p0 == endOf(c) && QString(c.name) == "point") {
                EXPECT_TRUE(result.isEmpty() || result.first().size() <= 2);
                continue;
            }
            ASSERT_EQ(result.size(), 1);
            const QPolygonF &poly = result.first();
            ASSERT_GE(poly.size(), 2);
            // End points are the curve's own, bit for bit.
            EXPECT_EQ(poly.first().x(), c.p0.x());
            EXPECT_EQ(poly.first().y(), c.p0.y());
            EXPECT_EQ(poly.last().x(), endOf(c).x());
            EXPECT_EQ(poly.last().y(), endOf(c).y());
            // The tiny relative slack covers rounding in the measurement, not a looser tolerance.
            EXPECT_LE(deviation(curveOf(c), poly), tolerance * (1.0 + 1e-9));
        }
    }
}

// These curves span a few ten-thousandths, far below 0.05, so the chord is already close enough.
TEST(FlattenPath, TinyCurvesAreOneSegment)
{
    for (const CurveCase &c : kCurves) {
        if (!QString(c.name).contains("tiny"))
            continue;
        const QList<QPolygonF> result = CSVGUtils::flattenPath(pathOf(c), QTransform(), 0.05);
        ASSERT_EQ(result.size(), 1);
        EXPECT_EQ(result.first(), pts({c.p0, endOf(c)}));
    }
}

TEST(FlattenPath, TransformIsAppliedBeforeFlattening)
{
    // Scaling up by 40 must not coarsen the result: the tolerance holds in the
    // mapped space.
    QTransform t;
    // Qt applies the last call first: points are scaled, rotated, then moved. (1, 0) becomes (40,
    // 0), then about (34.64, 20), then (534.64, 0).
    t.translate(500, -20);
    t.rotate(30);
    t.scale(40, 25);
    for (const CurveCase &c : kCurves) {
        SCOPED_TRACE(c.name);
        // "point" may give no polygon at all, which the size check below would reject.
        if (QString(c.name) == "point" || QString(c.name) == "large")
            continue;
        const QList<QPolygonF> result = CSVGUtils::flattenPath(pathOf(c), t, 0.05);
        ASSERT_EQ(result.size(), 1);
        const QPolygonF &poly = result.first();
        EXPECT_EQ(poly.first(), t.map(c.p0));
        EXPECT_EQ(poly.last(), t.map(endOf(c)));
        EXPECT_LE(deviation(curveOf(c, t), poly), 0.05 * (1.0 + 1e-9));
    }

    QPainterPath lines(QPointF(1, 2));
    lines.lineTo(3, 4);
    lines.lineTo(-5, 6);
    // Lines need no subdivision, so just the mapped corners may appear.
    const QList<QPolygonF> mapped = CSVGUtils::flattenPath(lines, t, 0.05);
    ASSERT_EQ(mapped.size(), 1);
    EXPECT_EQ(mapped.first(), pts({t.map(QPointF(1, 2)), t.map(QPointF(3, 4)), t.map(QPointF(-5, 6))}));
}

TEST(FlattenPath, SubpathsStartNewPolygons)
{
    QPainterPath path(QPointF(0, 0));
    path.cubicTo(10, 20, 30, 20, 40, 0);
    // Adds a line from (40, 0) back to the start, which belongs to the first polygon.
    path.closeSubpath();
    path.moveTo(100, 100);
    path.quadTo(150, 150, 200, 100);
    path.lineTo(200, 50);
    path.moveTo(300, 300);
    path.lineTo(310, 300);

    const QList<QPolygonF> result = CSVGUtils::flattenPath(path, QTransform(), 0.05);
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[0].first(), QPointF(0, 0));
    EXPECT_EQ(result[0].last(), QPointF(0, 0)); // the closing line
    // With the curve reduced to its chord there would be three points, (0, 0), (40, 0), (0, 0);
    // more than that proves the curve was divided.
    EXPECT_GT(result[0].size(), 3);
    EXPECT_EQ(result[1].first(), QPointF(100, 100));
    // The line after the quadratic continues the same polygon; only a moveTo starts another.
    EXPECT_EQ(result[1].last(), QPointF(200, 50));
    EXPECT_EQ(result[2], pts({QPointF(300, 300), QPointF(310, 300)}));
}

TEST(FlattenPath, EmptyAndPointOnlySubpathsGiveNothing)
{
    EXPECT_TRUE(CSVGUtils::flattenPath(QPainterPath(), QTransform(), 0.05).isEmpty());

    QPainterPath moves;
    moves.moveTo(1, 1);
    moves.moveTo(2, 2);
    moves.moveTo(3, 3);
    EXPECT_TRUE(CSVGUtils::flattenPath(moves, QTransform(), 0.05).isEmpty());

    // The last moveTo opens a subpath that never gets a segment, and must not leave a one-point
    // polygon behind.
    QPainterPath trailing(QPointF(0, 0));
    trailing.lineTo(10, 0);
    trailing.moveTo(50, 50);
    const QList<QPolygonF> one = CSVGUtils::flattenPath(trailing, QTransform(), 0.05);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first(), pts({QPointF(0, 0), QPointF(10, 0)}));
}

TEST(FlattenPath, StraightSegmentsAndChordCurvesKeepOnlyEndPoints)
{
    // (90, 30) lies on the straight line from (0, 0) to (180, 60) and is still expected: points
    // are not merged across path elements.
    QPainterPath path(QPointF(0, 0));
    path.lineTo(90, 30);
    // Controls at one and two thirds of the chord: the curve is its chord.
    path.cubicTo(QPointF(120, 40), QPointF(150, 50), QPointF(180, 60));
    const QList<QPolygonF> result = CSVGUtils::flattenPath(path, QTransform(), 0.001);
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result.first(), pts({QPointF(0, 0), QPointF(90, 30), QPointF(180, 60)}));
}

// The first curve ends and the second begins at (50, 0), so each could add that point; it must
// appear once.
TEST(FlattenPath, CurveAfterPointDoesNotRepeatIt)
{
    QPainterPath path(QPointF(0, 0));
    path.cubicTo(0, 50, 50, 50, 50, 0);
    path.cubicTo(50, -50, 100, -50, 100, 0);
    const QList<QPolygonF> result = CSVGUtils::flattenPath(path, QTransform(), 0.05);
    ASSERT_EQ(result.size(), 1);
    const QPolygonF &poly = result.first();
    for (int i = 1; i < poly.size(); ++i)
        EXPECT_NE(poly[i], poly[i - 1]) << "at " << i;
    EXPECT_EQ(poly.count(QPointF(50, 0)), 1);
}

TEST(FlattenPath, NonPositiveThresholdDropsCurvesKeepsLines)
{
    QPainterPath path(QPointF(0, 0));
    path.lineTo(10, 0);
    path.cubicTo(20, 10, 30, 10, 40, 0);
    path.lineTo(50, 0);
    // NaN fails every ordered comparison, so a plain "threshold <= 0" check would let it through.
    for (double threshold : {0.0, -1.0, std::nan("")}) {
        SCOPED_TRACE(threshold);
        const QList<QPolygonF> result = CSVGUtils::flattenPath(path, QTransform(), threshold);
        ASSERT_EQ(result.size(), 1);
        // The dropped curve takes its end point (40, 0) with it: the next line runs straight from
        // (10, 0) to (50, 0).
        EXPECT_EQ(result.first(), pts({QPointF(0, 0), QPointF(10, 0), QPointF(50, 0)}));
    }
}

TEST(FlattenPath, HalvingTheThresholdNeverLosesPoints)
{
    for (const CurveCase &c : kCurves) {
        SCOPED_TRACE(c.name);
        int previous = 0;
        // Sixteen tolerances, from 4 down to about 0.00012. An empty result counts as zero points.
        for (double tolerance = 4.0; tolerance > 1e-4; tolerance /= 2.0) {
            const QList<QPolygonF> result = CSVGUtils::flattenPath(pathOf(c), QTransform(), tolerance);
            const int points = result.isEmpty() ? 0 : result.first().size();
            EXPECT_GE(points, previous) << "tolerance " << tolerance;
            previous = points;
        }
    }
}

TEST(FlattenPath, NonFiniteInputTerminatesWithBoundedOutput)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Splitting in two at each level gives at most 2^depth pieces, and one more point than pieces.
    const int bound = (1 << kMaxBezierSubdivisionDepth) + 1;
    // The last case is finite, but squaring 1e300 overflows to infinity. Comparisons with NaN are
    // false, so a flatness test alone might never stop the recursion.
    const QPointF cases[][4] = {
        {{0, 0}, {nan, 0}, {1, 1}, {2, 0}},
        {{0, 0}, {inf, 0}, {1, 1}, {2, 0}},
        {{-inf, 0}, {inf, inf}, {1, 1}, {2, nan}},
        {{0, 0}, {1e300, -1e300}, {-1e300, 1e300}, {1, 0}},
    };
    for (const auto &c : cases) {
        QPolygonF poly;
        adaptiveBezierFlatten(FlatteningTolerance(0.05), c[0], c[1], c[2], c[3], poly);
        EXPECT_GE(poly.size(), 1);
        EXPECT_LE(poly.size(), bound);
    }

    // A transform that overflows the coordinates.
    QPainterPath path(QPointF(0, 0));
    path.cubicTo(1, 2, 3, 2, 4, 0);
    // The path itself is finite; 2 * 1e308 is past the largest double, so mapped coordinates
    // become infinite.
    QTransform huge;
    huge.scale(1e308, 1e308);
    const QList<QPolygonF> result = CSVGUtils::flattenPath(path, huge, 0.05);
    ASSERT_EQ(result.size(), 1);
    EXPECT_LE(result.first().size(), bound);
}

// No piece of this curve counts as flat, so each branch goes down to the limit and the count is
// exact: a depth of 3 would give 8 pieces and 9 points. A joint added twice would show here.
TEST(FlattenPath, VanishingToleranceIsBoundedByDepth)
{
    QPolygonF poly;
    adaptiveBezierFlatten(FlatteningTolerance(1e-150), QPointF(0, 0), QPointF(0, 100),
                          QPointF(100, 100), QPointF(100, 0), poly);
    EXPECT_EQ(poly.size(), (1 << kMaxBezierSubdivisionDepth) + 1);
    EXPECT_EQ(poly.first(), QPointF(0, 0));
    EXPECT_EQ(poly.last(), QPointF(100, 0));
}

#ifdef DRAVO_GEOMETRY_HAS_SETTINGS
// The overload without a tolerance follows the threshold stored in the
// settings file, and a change of it.
TEST(FlattenPath, SettingsOverloadUsesTheStoredThreshold)
{
    QPainterPath path(QPointF(0, 0));
    path.cubicTo(0, 100, 100, 100, 100, 0);
    QTransform t;
    t.scale(3, 2);
    const QString key = QStringLiteral("BezierFlatteningThreshold");
    const double stored = CSVGContext::instance().value(key).toDouble();
    // A threshold of zero or less drops curves, and the comparisons below would then prove
    // nothing.
    ASSERT_GT(stored, 0.0);
    const QList<QPolygonF> before = CSVGUtils::flattenPath(path, t);
    EXPECT_EQ(before, CSVGUtils::flattenPath(path, t, stored));

    const double coarse = stored * 64;
    // Written under the "hpgl/" group, though value() above takes the bare key. The next call must
    // pick it up without a restart.
    CSVGContext::openSettings()->setValue(QStringLiteral("hpgl/") + key, coarse);
    const QList<QPolygonF> after = CSVGUtils::flattenPath(path, t);
    // Removed before the checks, since a failed ASSERT leaves the test at once and would keep the
    // coarse value in the settings.
    CSVGContext::openSettings()->remove(QStringLiteral("hpgl/") + key);
    EXPECT_EQ(after, CSVGUtils::flattenPath(path, t, coarse));
    ASSERT_EQ(after.size(), 1);
    ASSERT_EQ(before.size(), 1);
    EXPECT_LT(after.first().size(), before.first().size()) << "a coarser threshold gives fewer points";
    EXPECT_EQ(CSVGUtils::flattenPath(path, t), before) << "removing the value restores the default";
}
#endif
