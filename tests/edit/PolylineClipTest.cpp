/*
 * Checks clipping of polylines to a rectangle and cutting of them into a row of windows along x.
 * Polylines are built from literal points, clipped, and compared with exact points, or by summed
 * length where the cut points are too many to list. clipPolylineToRect returns a list of parts for
 * one line; clipIntoWindows returns such a list for each window, so its index is the window
 * number.
 */
#include "geometry/PolylineClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace CSVGUtils;

namespace {

QPolygonF line(std::initializer_list<QPointF> pts)
{
    return QPolygonF(QVector<QPointF>(pts));
}

// Starts at the second point, so an empty or one-point polyline has length 0.
double length(const QPolygonF &p)
{
    double l = 0;
    for (int i = 1; i < p.size(); ++i)
        l += std::hypot(p[i].x() - p[i - 1].x(), p[i].y() - p[i - 1].y());
    return l;
}

} // namespace

TEST(PolylineClip, Basics)
{
    const QRectF r(0, 0, 10, 10);
    EXPECT_TRUE(clipPolylineToRect(line({{1, 1}}), r, 0).isEmpty());
    // Its y range spans the rectangle, but x never gets beyond -1, so nothing is left.
    EXPECT_TRUE(clipPolylineToRect(line({{-5, -5}, {-1, 20}}), r, 0).isEmpty());

    const auto crossing = clipPolylineToRect(line({{-5, 5}, {15, 5}}), r, 0);
    ASSERT_EQ(crossing.size(), 1);
    EXPECT_EQ(crossing[0], line({{0, 5}, {10, 5}}));

    // The extra length moves the right bound.
    const auto extended = clipPolylineToRect(line({{-5, 5}, {15, 5}}), r, 2);
    // Only the right bound grows, 10 + 2 = 12; the entry at x = 0 stays.
    EXPECT_EQ(extended[0], line({{0, 5}, {12, 5}}));

    // Diagonal through a corner region: clipped on two bounds.
    const auto diag = clipPolylineToRect(line({{-5, 0}, {15, 20}}), r, 0);
    ASSERT_EQ(diag.size(), 1);
    // On y = x + 5 the line enters at (0,5) and reaches y = 10 at x = 5.
    EXPECT_EQ(diag[0], line({{0, 5}, {5, 10}}));
}

TEST(PolylineClip, LeavingAndReturningGivesTwoParts)
{
    // The side at x = 20 is wholly outside, so the two horizontals must not be linked along the
    // bound.
    const auto parts = clipPolylineToRect(line({{1, 1}, {20, 1}, {20, 9}, {1, 9}}), QRectF(0, 0, 10, 10), 0);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0], line({{1, 1}, {10, 1}}));
    EXPECT_EQ(parts[1], line({{10, 9}, {1, 9}}));
}

TEST(PolylineClip, EdgeOnBoundBelongsToBothWindows)
{
    // A polyline running along x = 500 is inside window 0 and window 1.
    const auto windows = clipIntoWindows({line({{400, 0}, {500, 0}, {500, 100}})}, firstCutWindow(500), 0);
    ASSERT_EQ(windows.size(), 2u);
    ASSERT_EQ(windows[0].size(), 1);
    EXPECT_EQ(windows[0][0], line({{400, 0}, {500, 0}, {500, 100}}));
    ASSERT_EQ(windows[1].size(), 1);
    EXPECT_EQ(windows[1][0], line({{500, 0}, {500, 100}}));
}

TEST(PolylineClip, WindowsKeepLengthAndSkipNothing)
{
    // A zigzag over 1200 mm cut at 500: 3 windows, an empty middle window
    // still counted when a later one has content.
    QPolygonF zig;
    // Steps of 50 put vertices on the cuts at 500 and 1000 but no edge along them, so no length
    // counts twice.
    for (int i = 0; i <= 24; ++i)
        zig << QPointF(i * 50.0, (i % 2) * 30.0);
    const auto windows = clipIntoWindows({zig, line({{1100, 0}, {1150, 0}})}, firstCutWindow(500), 0);
    ASSERT_EQ(windows.size(), 3u);
    double total = 0;
    for (size_t k = 0; k < windows.size(); ++k)
        for (const QPolygonF &p : windows[k]) {
            total += length(p);
            for (const QPointF &pt : p) {
                EXPECT_GE(pt.x(), 500.0 * k - 1e-9);
                EXPECT_LE(pt.x(), 500.0 * (k + 1) + 1e-9);
            }
        }
    // The 50 is the second line, from 1100 to 1150.
    EXPECT_NEAR(total, length(zig) + 50.0, 1e-6);

    const auto gap = clipIntoWindows({line({{0, 0}, {10, 0}}), line({{1100, 0}, {1110, 0}})}, firstCutWindow(500), 0);
    ASSERT_EQ(gap.size(), 3u);
    EXPECT_TRUE(gap[1].isEmpty());
}

TEST(PolylineClip, BadWindowsAndPointsEnd)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(clipIntoWindows({line({{0, 0}, {10, 0}})}, firstCutWindow(0), 0).empty());
    EXPECT_TRUE(clipIntoWindows({line({{0, 0}, {10, 0}})}, firstCutWindow(-5), 0).empty());
    EXPECT_TRUE(clipIntoWindows({line({{0, 0}, {10, 0}})}, firstCutWindow(nan), 0).empty());
    // Both edges at the NaN point are dropped, which empties window 0; 600 to 700 still reaches
    // window 1. The extra length is NaN too.
    const auto w = clipIntoWindows({line({{0, 0}, {nan, 0}, {600, 0}, {700, 0}})}, firstCutWindow(500), nan);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_TRUE(w[0].isEmpty());
}
