#include "geometry/CuttingOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Fake element pointers: the ordering only compares and returns them.
CSVGElement *el(int i)
{
    return reinterpret_cast<CSVGElement *>(static_cast<quintptr>(0x1000 + 16 * i));
}

int idx(CSVGElement *e)
{
    return int((reinterpret_cast<quintptr>(e) - 0x1000) / 16);
}

CuttingRecord rec(int i, double cx, double top, double w = 10, double h = 10)
{
    CuttingRecord r;
    r.element = el(i);
    r.bounds = QRectF(cx - w / 2, top, w, h);
    r.outline = QPolygonF(r.bounds);
    return r;
}

std::vector<int> order(const QVector<CuttingRecord> &records, double width)
{
    CuttingRecordSet set;
    set.records = records;
    set.stripWidth = width;
    std::vector<int> out;
    for (CSVGElement *e : orderPiecesForCutting(set))
        out.push_back(idx(e));
    return out;
}

} // namespace

TEST(CuttingOrder, CentresFallIntoHalfWidthStrips)
{
    // Strips of width 250 along x: {100} and {300, 320}.
    const auto o = order({rec(0, 300, 0), rec(1, 100, 0), rec(2, 320, 50)}, 500);
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0], 1);
    // Second strip by bottom ascending.
    EXPECT_EQ(o[1], 0);
    EXPECT_EQ(o[2], 2);
}

TEST(CuttingOrder, WindowLineIsStrict)
{
    const auto strips = buildCuttingStrips(
        CuttingRecordSet{{rec(0, 0.1, 0, 0.02), rec(1, 0.05, 0, 0.02)}, 0.5, 500}, 0.0, 500);
    ASSERT_EQ(strips.size(), 2u);
    ASSERT_EQ(strips[0].size(), 1u);
    EXPECT_EQ(idx(strips[0][0].element), 1);
    EXPECT_EQ(idx(strips[1][0].element), 0);
}

TEST(CuttingOrder, StackedPiecesRunUpThenDown)
{
    // First strip: tops 0, 100, 200 come out as 200, 100, 0.
    EXPECT_EQ(order({rec(0, -300, 0), rec(1, -300, 100), rec(2, -300, 200)}, 500),
              (std::vector<int>{2, 1, 0}));
    // A piece in an earlier strip makes the stack the second strip: 0, 100, 200.
    EXPECT_EQ(order({rec(0, 100, 200), rec(1, 100, 0), rec(2, 100, 100), rec(3, -300, 0)}, 500),
              (std::vector<int>{3, 1, 2, 0}));
}

// A grid of pieces comes out strip by strip in a serpentine.
TEST(CuttingOrder, GridIsSerpentine)
{
    QVector<CuttingRecord> records;
    const int cols = 6, rows = 5;
    // Columns 250 apart: each column is its own strip (windows of 250).
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            records.append(rec(r * cols + c, 50 + 250 * c, 20 * r));
    const auto o = order(records, 500);
    ASSERT_EQ(o.size(), size_t(rows * cols));
    std::vector<int> expected;
    for (int c = 0; c < cols; ++c)
        for (int k = 0; k < rows; ++k) {
            const int r = (c % 2 == 0) ? rows - 1 - k : k; // up, then down
            expected.push_back(r * cols + c);
        }
    EXPECT_EQ(o, expected);
}

TEST(CuttingOrder, BadWidthFallsBackToDefault)
{
    QVector<CuttingRecord> records{rec(0, 300, 0), rec(1, 100, 0), rec(2, 320, 50)};
    const auto expected = order(records, 500);
    EXPECT_EQ(order(records, 0.0), expected);
    EXPECT_EQ(order(records, std::numeric_limits<double>::quiet_NaN()), expected);
    EXPECT_EQ(order(records, std::numeric_limits<double>::infinity()), expected);
}

TEST(CuttingOrder, EveryPieceOnceEvenWithBadBounds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CuttingRecord bad = rec(3, 0, 0);
    bad.bounds = QRectF(nan, 0, 10, 10);
    CuttingRecord far = rec(4, 1e14, 0);
    for (double width : {500.0, -500.0}) {
        const auto o = order({rec(0, 10, 0), bad, rec(1, 700, 0), far, rec(0, 10, 0)}, width);
        std::vector<int> sorted = o;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 3, 4})) << "width " << width;
        EXPECT_EQ(o.back(), 3) << "a piece that cannot be placed is cut last";
    }
}

TEST(CuttingOrder, NegativeWidthGrowsStripsFromSeeds)
{
    // Seed: smallest |left - 0| + bottom. Piece 1 lies left of the seed and
    // ends before its right edge, so it joins the seed's strip.
    QVector<CuttingRecord> records;
    CuttingRecord seed = rec(0, 55, 0, 10, 10);   // left 50 right 60 bottom 10
    CuttingRecord left = rec(1, 30, 100, 20, 10); // left 20 right 40 bottom 110
    CuttingRecord far = rec(2, 500, 0, 10, 10);   // separate strip
    records << left << far << seed;
    const auto strips = buildCuttingStrips(CuttingRecordSet{records, 0.5, -1}, 0.0, -1);
    ASSERT_EQ(strips.size(), 2u);
    std::vector<int> first;
    for (const CuttingRecord &r : strips[0])
        first.push_back(idx(r.element));
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int>{0, 1}));
    EXPECT_EQ(idx(strips[1][0].element), 2);
}

TEST(CuttingOrder, HorizontalOverlap)
{
    EXPECT_TRUE(overlapsHorizontally(QRectF(0, 0, 100, 1), QRectF(10, 0, 20, 1)));
    EXPECT_TRUE(overlapsHorizontally(QRectF(0, 0, 100, 1), QRectF(90, 0, 20, 1)));  // half of 20 inside
    EXPECT_FALSE(overlapsHorizontally(QRectF(0, 0, 100, 1), QRectF(95, 0, 20, 1))); // a quarter
    EXPECT_FALSE(overlapsHorizontally(QRectF(0, 0, 10, 1), QRectF(20, 0, 10, 1)));
}
