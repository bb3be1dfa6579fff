/*
 * Checks a simplifier that thins closed outlines by the Douglas-Peucker method, through two entry
 * points. simplify() takes a whole outline and applies its tolerance after scaling the outline by
 * its extent, while simplifySection() works on an index range in raw coordinates and appends to a
 * list the caller owns. Fixed tables pin down degenerate and borderline shapes, seeded random
 * stars check order and closure, and a long curve checks stack use. The last test hands the same
 * outlines to shapely in a child process and demands identical coordinates; it is skipped where
 * shapely cannot be imported.
 */
#include "geometry/DouglasPeuckerSimplify.h"
#include "svg/context/Angles.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

QPolygonF poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

// Exact comparison: kept points must be the input's own values.
void expectSamePoints(const QPolygonF &actual, const QPolygonF &expected)
{
    // A size mismatch leaves this helper at once, so the loop cannot index past the end of
    // expected. The calling test carries on after it.
    ASSERT_EQ(actual.size(), expected.size()) << "got " << actual.size() << " points";
    for (int i = 0; i < actual.size(); ++i) {
        // The coordinates are compared one by one because QPointF's own == is fuzzy and would
        // accept a point that had been recomputed slightly off.
        EXPECT_EQ(actual[i].x(), expected[i].x()) << "point " << i;
        EXPECT_EQ(actual[i].y(), expected[i].y()) << "point " << i;
    }
}

// One row of the table test. The tolerance applies to the normalised outline: in a box 6 units
// wide, 0.01 stands for 0.06 units, so noise of 0.01 units goes.
struct SimplifyCase
{
    const char *name;
    QPolygonF input;
    double tolerance;
    QPolygonF expected;
};

} // namespace

TEST(DouglasPeuckerSimplify, KeepsTheSignificantPoints)
{
    // Every row gives back a start and an end point, even when the input has a single point or
    // four equal ones: both come back as two equal points. The flat row has a box of zero height,
    // where dividing by the height would be 0/0.
    const SimplifyCase cases[] = {
        {"square with side midpoints",
         poly({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}, {0, 0}}), 1e-6,
         poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})},
        {"collinear run in a triangle",
         poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 3}, {0, 0}}), 1e-6,
         poly({{0, 0}, {4, 0}, {2, 3}, {0, 0}})},
        {"two equal points", poly({{3, 4}, {3, 4}}), 1e-6, poly({{3, 4}, {3, 4}})},
        {"all points equal", poly({{7, 7}, {7, 7}, {7, 7}, {7, 7}}), 1e-6, poly({{7, 7}, {7, 7}})},
        {"single point", poly({{1, 2}}), 1e-6, poly({{1, 2}, {1, 2}})},
        {"flat back and forth (zero height)",
         poly({{0, 5}, {4, 5}, {10, 5}, {6, 5}, {0, 5}}), 1e-6,
         poly({{0, 5}, {10, 5}, {0, 5}})},
        {"coincident neighbours kept once",
         poly({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}}), 1e-6,
         poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})},
        // Normalised by 10: the bump of 0.1 is exactly 0.01 and goes, 0.11 stays.
        {"deviation equal to tolerance is removed",
         poly({{0, 0}, {5, 0.1}, {10, 0}, {10, 10}, {0, 0}}), 0.01,
         poly({{0, 0}, {10, 0}, {10, 10}, {0, 0}})},
        {"deviation above tolerance stays",
         poly({{0, 0}, {5, 0.11}, {10, 0}, {10, 10}, {0, 0}}), 0.01,
         poly({{0, 0}, {5, 0.11}, {10, 0}, {10, 10}, {0, 0}})},
        {"small noise removed at larger tolerance",
         poly({{0, 0}, {2, 0.01}, {4, -0.01}, {6, 0}, {6, 6}, {3, 6.01}, {0, 6}, {0, 0}}), 0.01,
         poly({{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}})},
        // The outline touches its start again half way; that vertex must stay.
        {"outline passing through its first point",
         poly({{0, 0}, {10, 0}, {10, 10}, {0, 0}, {-10, 0}, {-10, -10}, {0, 0}}), 1e-6,
         poly({{0, 0}, {10, 0}, {10, 10}, {0, 0}, {-10, 0}, {-10, -10}, {0, 0}})},
    };
    // One simplifier serves all rows, so anything left over from one outline would show up in the
    // next.
    DouglasPeuckerSimplify simplifier;
    for (const SimplifyCase &c : cases) {
        // Failures are reported at lines inside expectSamePoints(), so the trace is what tells
        // which row failed.
        SCOPED_TRACE(c.name);
        expectSamePoints(simplifier.simplify(c.input, c.tolerance), c.expected);
    }
}

TEST(DouglasPeuckerSimplify, OpenPolylinesComeBackUnchanged)
{
    DouglasPeuckerSimplify simplifier;
    const QPolygonF open = poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}});
    expectSamePoints(simplifier.simplify(open, 1e-6), open);
    // Once normalised, no point here is as much as 10 away from a chord, so a simplified outline
    // would lose its whole interior. Coming back complete shows that the differing first and last
    // points switch the thinning off, not that the tolerance spared them.
    expectSamePoints(simplifier.simplify(open, 10.0), open);
    EXPECT_TRUE(simplifier.simplify(QPolygonF(), 1e-6).isEmpty());
}

TEST(DouglasPeuckerSimplify, ClosedStaysClosedAndIsASubsequence)
{
    // The fixed seed repeats the same outlines on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-0.02, 0.02);
    DouglasPeuckerSimplify simplifier;
    for (int round = 0; round < 50; ++round) {
        QPolygonF input;
        const int n = 20 + round * 7;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * kPi * i / n;
            // The radius swings between about 70 and 130 in five lobes, and the jitter of up to
            // 0.02 puts small deviations on top for the thinning to remove.
            const double r = 100.0 + 30.0 * std::sin(5 * a) + jitter(rng);
            input.append(QPointF(r * std::cos(a), r * std::sin(a)));
        }
        // The first point is copied, not computed for i = n: the sine of 2 pi is not exactly 0 in
        // doubles and the jitter would differ, which would leave the outline open and therefore
        // unthinned.
        input.append(input.first());
        const QPolygonF out = simplifier.simplify(input, 1e-3);
        ASSERT_GE(out.size(), 2);
        EXPECT_EQ(out.first(), input.first());
        EXPECT_EQ(out.last(), input.first());
        int at = 0;
        // The position in the input moves forward and is not reset between points, so an output
        // point that is out of order runs the search off the end.
        for (const QPointF &p : out) {
            // The bound is tested first, so input[at] is not read once at has reached the size.
            while (at < input.size() && !(input[at].x() == p.x() && input[at].y() == p.y()))
                ++at;
            ASSERT_LT(at, input.size()) << "point not from the input, in order";
        }
    }
}

TEST(DouglasPeuckerSimplify, LongOutlinesDoNotExhaustTheStack)
{
    // Each split leaves the farthest point at the end of the left range,
    // which drives a naive recursion as deep as the outline is long.
    QPolygonF input;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        // The cast forces floating-point division; i / n in integers would be 0 for every i. The
        // last x is 199999 / 200000 = 0.999995.
        const double x = double(i) / n;
        input.append(QPointF(x, x * x * x * x * x * x * x * x));
    }
    // Without this closing point the outline would be open and come back untouched, and no
    // splitting would be exercised.
    input.append(QPointF(0, 0));
    DouglasPeuckerSimplify simplifier;
    // At tolerance 0 a range ends only when its farthest point lies on the chord, which a curve
    // like this rarely offers, so splitting goes on down to short ranges.
    const QPolygonF out = simplifier.simplify(input, 0.0);
    EXPECT_EQ(out.first(), input.first());
    EXPECT_EQ(out.last(), input.first());
    // Three points would be just the start, one far point and the closing point; more shows that
    // the curve itself was kept.
    EXPECT_GT(out.size(), 3);
}

TEST(DouglasPeuckerSimplify, SectionAppendsInteriorSurvivorsInOrder)
{
    DouglasPeuckerSimplify simplifier;
    const QVector<QPointF> points{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
    // The list starts with an unrelated point to show that the section appends and does not clear.
    QVector<QPointF> kept{{99, 99}};
    // The indexes 0 and 4 are inclusive, and those two end points are left for the caller to add.
    // The peak at (1,1) is 1 away from the chord and splits the range; (2,0) and (3,1) then lie
    // more than 0.5 from their new chords and stay too.
    simplifier.simplifySection(points, 0, 4, 0.5, kept);
    EXPECT_EQ(kept, (QVector<QPointF>{{99, 99}, {1, 1}, {2, 0}, {3, 1}}));

    QVector<QPointF> none;
    // The largest distance is 1, within 2.0, so the whole interior goes in one step.
    simplifier.simplifySection(points, 0, 4, 2.0, none);
    EXPECT_TRUE(none.isEmpty());

    // Two points equally far from the chord: the earlier one splits, and the
    // later one, measured against the new chord, goes. Splitting at the later
    // one would have kept both.
    QVector<QPointF> tie;
    // Both inner points are 1 away from the chord. After the split at (1,1), (5,1) is 4 / sqrt(82)
    // = 0.44 from the new chord and goes. After a split at (5,1), (1,1) would be 4 / sqrt(26) =
    // 0.78 away and stay.
    simplifier.simplifySection(QVector<QPointF>{{0, 0}, {1, 1}, {5, 1}, {10, 0}}, 0, 3, 0.5, tie);
    EXPECT_EQ(tie, (QVector<QPointF>{{1, 1}}));

    // A negative tolerance ends and drops only points lying on their chord.
    QVector<QPointF> negative;
    // (1,0) and (3,0) lie on the first chord but are measured again after the split at (2,1),
    // where they are 1 / sqrt(5) = 0.45 off, so they stay.
    simplifier.simplifySection(QVector<QPointF>{{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 0}}, 0, 4, -1.0,
                               negative);
    EXPECT_EQ(negative, (QVector<QPointF>{{1, 0}, {2, 1}, {3, 0}}));
    QVector<QPointF> collinear;
    // All distances are 0, which is still greater than -1. The range must end here all the same
    // instead of splitting at points on the chord.
    simplifier.simplifySection(QVector<QPointF>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0, 3, -1.0, collinear);
    EXPECT_TRUE(collinear.isEmpty());

    QVector<QPointF> outOfRange;
    // Index 17 is past the five points; such a range appends nothing.
    simplifier.simplifySection(points, 0, 17, 0.1, outOfRange);
    EXPECT_TRUE(outOfRange.isEmpty());
}

// The same thinning by GEOS (through shapely), on the normalised outline.
TEST(DouglasPeuckerSimplify, AgreesWithShapely)
{
    // Debian's interpreter first: that is where python3-shapely installs.
    QString python;
    for (const QString &candidate :
         {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
        // execute() blocks and returns the exit code, or a negative value when the program cannot
        // start or crashes. Zero therefore means that this interpreter really imported shapely.
        if (!candidate.isEmpty() && QFile::exists(candidate)
            && QProcess::execute(candidate, {QStringLiteral("-c"), QStringLiteral("import shapely")}) == 0) {
            python = candidate;
            break;
        }
    }
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with shapely not installed";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString inPath = dir.filePath(QStringLiteral("in.txt"));
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(0.0, 1.0);

    std::vector<QPolygonF> inputs;
    const double tolerance = 0.02;
    {
        // The inner block ends the stream and the file before Python opens the path. The stream is
        // destroyed first and flushes into a file that is still open.
        QFile file(inPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        // Seventeen significant digits bring a double back unchanged from text. With fewer, the
        // exact comparison at the end would fail on rounding alone.
        out.setRealNumberPrecision(17);
        for (int k = 0; k < 40; ++k) {
            QPolygonF p;
            const int n = 5 + k * 3;
            // A noisy star inside the unit square that spans it exactly, so
            // normalisation is the identity.
            p.append(QPointF(0, 0));
            for (int i = 1; i < n; ++i) {
                const double a = 2.0 * kPi * i / n;
                // The radius stays between 0.25 and 0.45, so the star keeps within 0.05 to 0.95
                // and only the added corners (0,0) and (1,1) touch the unit square.
                const double r = 0.25 + 0.2 * coord(rng);
                p.append(QPointF(0.5 + r * std::cos(a), 0.5 + r * std::sin(a)));
            }
            p.append(QPointF(1, 1));
            p.append(QPointF(0, 0));
            inputs.push_back(p);
            for (const QPointF &q : p)
                out << q.x() << ' ' << q.y() << ' ';
            out << '\n';
        }
    }
    // With preserve_topology=False shapely runs plain Douglas-Peucker instead of its
    // topology-preserving variant.
    const QString script = QStringLiteral(
        "import sys\n"
        "from shapely.geometry import LineString\n"
        "for line in open(sys.argv[1]):\n"
        "    v = [float(x) for x in line.split()]\n"
        "    pts = list(zip(v[0::2], v[1::2]))\n"
        "    s = LineString(pts).simplify(float(sys.argv[2]), preserve_topology=False)\n"
        "    print(' '.join('%.17g %.17g' % c for c in s.coords))\n");
    QProcess proc;
    // With -c the script's own arguments start at sys.argv[1], here the input path, followed by
    // the tolerance, printed so that Python parses the same double.
    proc.start(python, {QStringLiteral("-c"), script, inPath, QString::number(tolerance, 'g', 17)});
    ASSERT_TRUE(proc.waitForFinished(60000));
    ASSERT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(proc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Python prints one line per outline, which is what makes lines[k] below belong to inputs[k].
    ASSERT_EQ(lines.size(), int(inputs.size()));

    DouglasPeuckerSimplify simplifier;
    int inputPoints = 0;
    int keptPoints = 0;
    for (int k = 0; k < int(inputs.size()); ++k) {
        SCOPED_TRACE(k);
        const QStringList v = lines[k].split(' ', Qt::SkipEmptyParts);
        QPolygonF expected;
        for (int i = 0; i + 1 < v.size(); i += 2)
            expected.append(QPointF(v[i].toDouble(), v[i + 1].toDouble()));
        const QPolygonF ours = simplifier.simplify(inputs[k], tolerance);
        expectSamePoints(ours, expected);
        inputPoints += inputs[k].size();
        keptPoints += ours.size();
    }
    // The data must exercise removal, not only keep everything.
    EXPECT_LT(keptPoints, inputPoints * 9 / 10);
    // Nor may nearly everything go. The 40 outlines have 7, 10, up to 124 points, 2620 together,
    // so the kept total must lie between 262 and 2358.
    EXPECT_GT(keptPoints, inputPoints / 10);
}
