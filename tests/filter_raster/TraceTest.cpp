/*
 * Traces synthetic black-on-white pictures into outline polylines and checks their count, place
 * and shape, along with the geometry helpers of EdgeTrace. Each picture comes from a predicate
 * over pixel coordinates; Picture turns it into a placed bitmap, and TraceOutlines adds the lines
 * it finds to a GGroup. Line points are in drawing units, so the tests divide by 254 to return to
 * pixels. The shape comparison is skipped where potrace is not installed.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "RasterTestSupport.h"
#include "filter/core/GGroup.h"
#include "filter/raster/EdgeTrace.h"
#include "filter/raster/GBitmap.h"
#include "filter/shapes/GLine.h"
#include "filter/platform/FilterAngles.h"

using namespace rastertest;

namespace {
constexpr int kW = 96, kH = 96;

// A black-on-white picture, with the raster at 100 dpi being exactly its kW x kH pixels.
std::unique_ptr<GBitmap> Picture(const std::function<bool(double, double)>& black)
{
    BmpLayout s;
    s.bits = 8;
    // One pixel more than the raster each way: the renderer spreads image columns 0 to w - 1 over
    // the placed width, so 97 columns over 96 raster pixels step by exactly one.
    s.width = kW + 1;
    s.height = kH + 1;
    s.pixel = [&](int x, int y) { return uint32_t(black(x + 0.5, y + 0.5) ? 0 : 255); };
    std::unique_ptr<GBitmap> b(PlacedBitmap(MakeBmp(s), 0, 0, kW * 254.0, kH * 254.0));
    b->interval_x = b->interval_y = 100;
    return b;
}

// Trace rectangles count in raster pixels from the picture's centre, so x = 0 is column 48.
const int32_t kWhole[4] = {-kW / 2, -kH / 2, kW / 2, kH / 2};

bool Disc(double x, double y) { return std::hypot(x - 48, y - 48) < 30; }
bool Ring(double x, double y)
{
    const double d = std::hypot(x - 48, y - 48);
    return d < 36 && d > 18;
}
bool Star(double x, double y)
{
    const double a = std::atan2(y - 48, x - 48), d = std::hypot(x - 48, y - 48);
    // The radius swings between 4 and 36 pixels and peaks five times, so the star has deep notches
    // and still fits the 96-pixel picture.
    return d < 20 + 16 * std::cos(5 * a);
}
} // namespace

TEST(BitmapTrace, UniformImageGivesNothing)
{
    auto b = Picture([](double, double) { return false; });
    GGroup g;
    b->TraceOutlines(&g, 0.7, 0.4, 4, 1.0, kWhole);
    EXPECT_EQ(g.CountMembers(false), 0u);
}

TEST(BitmapTrace, StepCountDecidesWhetherALineIsKept)
{
    // A short black bar: its edges are a handful of steps.
    auto b = Picture([](double x, double y) { return x > 40 && x < 46 && y > 40 && y < 44; });
    GGroup all;
    b->TraceOutlines(&all, 0.0, 0.0, 0, 0.0, kWhole);
    ASSERT_GE(all.CountMembers(false), 1u);
    GGroup none;
    // The bar covers 6 x 4 pixels, far too few for 100000 steps, so nothing is kept. The group is
    // reused for the empty rectangle and the zero interval, and the last count covers those calls
    // too.
    b->TraceOutlines(&none, 0.0, 0.0, 100000, 0.0, kWhole);
    EXPECT_EQ(none.CountMembers(false), 0u);
    const int32_t empty[4] = {10, 10, 10, 20};
    b->TraceOutlines(&none, 0.0, 0.0, 0, 0.0, empty);
    b->interval_x = 0;
    b->TraceOutlines(&none, 0.0, 0.0, 0, 0.0, kWhole);
    EXPECT_EQ(none.CountMembers(false), 0u);
}

TEST(BitmapTrace, PartRectangleMovesOnlyItsOwnLines)
{
    auto b = Picture(Disc);
    GGroup g;
    GLine* before = new GLine();
    // The line already in the group is on the bitmap's layer too, and must keep its place when the
    // trace moves its own lines.
    before->SetLayerId(b->LayerId());
    before->AddPointValue(GPoint(1, 1));
    before->AddPointValue(GPoint(2, 2));
    ASSERT_TRUE(g.AddTail(before));
    const int32_t right[4] = {0, -kH / 2, kW / 2, kH / 2};   // the right half
    b->TraceOutlines(&g, 0.7, 0.4, 4, 1.0, right);
    ASSERT_GE(g.CountMembers(false), 2u);
    EXPECT_DOUBLE_EQ((*before->GetHeadPosition())->x, 1);
    // Every traced point lies in the right half, on the disc's edge.
    for (GGraph::Position p = g.FirstMember(); p; p = g.NextMember(p)) {
        GLine* l = dynamic_cast<GLine*>(*p);
        if (l == before)
            continue;
        for (GLine::PointPos q = l->GetHeadPosition(); q; q = l->GetNextPosition(q)) {
            const double x = (*q)->x / 254, y = (*q)->y / 254;
            // The rectangle starts at x = 48, and half a pixel of slack is allowed.
            EXPECT_GE(x, 47.5);
            EXPECT_NEAR(std::hypot(x - 48, y - 48), 30, 1.5);
        }
    }
}

TEST(BitmapTrace, ShapesBesidePotrace)
{
    if (!HaveTool("/usr/bin/potrace"))
        GTEST_SKIP() << "potrace not installed";
    const struct {
        const char* name;
        std::function<bool(double, double)> black;
        // Least number of closed outlines: the ring has an outer and an inner edge.
        size_t rings;
    } cases[] = {{"disc", Disc, 1}, {"ring", Ring, 2}, {"star", Star, 1}};
    for (const auto& c : cases) {
        auto b = Picture(c.black);
        GGroup g;
        const double tolerance = 0.5;
        b->TraceOutlines(&g, 0.7, 0.4, 8, tolerance, kWhole);
        std::ostringstream lines;
        size_t closed = 0;
        for (GGraph::Position p = g.FirstMember(); p; p = g.NextMember(p)) {
            GLine* l = dynamic_cast<GLine*>(*p);
            ASSERT_TRUE(l);
            if (!l->IsClosed())
                continue;
            ++closed;
            for (GLine::PointPos q = l->GetHeadPosition(); q; q = l->GetNextPosition(q))
                lines << (*q)->x / 254 << ' ' << (*q)->y / 254 << ' ';
            lines << '\n';
        }
        EXPECT_GE(closed, c.rings) << c.name;
        // The same picture for potrace, top row first.
        std::ostringstream pbm;
        pbm << "P1\n" << kW << ' ' << kH << '\n';
        // The picture's rows are stored bottom first and PBM starts at the top, so rows go out
        // from 95 down to 0.
        for (int r = kH - 1; r >= 0; --r) {
            for (int x = 0; x < kW; ++x)
                pbm << (c.black(x + 0.5, r + 0.5) ? "1 " : "0 ");
            pbm << '\n';
        }
        const std::string pbmPath = TempPath(std::string(c.name) + ".pbm");
        const std::string linesPath = TempPath(std::string(c.name) + ".txt");
        const std::string pb = pbm.str(), ls = lines.str();
        ASSERT_TRUE(WriteFile(pbmPath, std::vector<uint8_t>(pb.begin(), pb.end())));
        ASSERT_TRUE(WriteFile(linesPath, std::vector<uint8_t>(ls.begin(), ls.end())));
        std::string out;
        // The name is qualified because inside a test body plain Run would find the private member
        // of testing::Test. The script's allowance is 1.5 + 0.5 = 2 pixels, and its error output
        // joins out for the failure message.
        const int st = rastertest::Run(std::string("/usr/bin/python3 ") + DRAVO_SOURCE_DIR +
                                           "/tests/filter_raster/trace_check.py " + pbmPath + " " + linesPath + " " +
                                           std::to_string(1.5 + tolerance) + " 2>&1",
                                       &out);
        EXPECT_EQ(st, 0) << c.name << "\n" << out;
    }
}

TEST(EdgeTrace, HelpersOnKnownCases)
{
    EXPECT_DOUBLE_EQ(PointLineDistance(GPoint(0, 0), GPoint(10, 0), nullptr), 0);
    const GPoint p(3, 4);
    EXPECT_DOUBLE_EQ(PointLineDistance(GPoint(0, 0), GPoint(10, 0), &p), 4);
    EXPECT_DOUBLE_EQ(PointLineDistance(GPoint(0, 0), GPoint(0, 0), &p), 5);
    EXPECT_NEAR(AngleAt(GPoint(1, 0), GPoint(0, 0), GPoint(0, 1)), kPi / 2, 1e-12);
    // The two narrow angles straddle the positive and the negative x axis, where direction angles
    // wrap; the result must be 0.002 and not nearly a full turn.
    EXPECT_NEAR(AngleAt(GPoint(1, -0.001), GPoint(0, 0), GPoint(1, 0.001)), 0.002, 1e-6);
    EXPECT_NEAR(AngleAt(GPoint(-1, 0.001), GPoint(0, 0), GPoint(-1, -0.001)), 0.002, 1e-6);

    GLine straight;
    for (int i = 0; i <= 10; ++i)
        straight.AddPointValue(GPoint(i, i % 2 ? 0.1 : 0));
    straight.AddPointValue(GPoint(10, 5));
    SimplifyPolyline(&straight, 0.5);
    // The zigzag strays 0.1 from the axis, under the tolerance 0.5, so its inner points go.
    ASSERT_EQ(straight.GetPointCount(), 3u);   // the run from 0 to 10, then the corner
    EXPECT_DOUBLE_EQ((*straight.GetNextPosition(straight.GetHeadPosition()))->x, 10);

    GLine three;
    three.AddPointValue(GPoint(0, 0));
    three.AddPointValue(GPoint(1, 0));
    three.AddPointValue(GPoint(2, 0));
    SimplifyPolyline(&three, 0.5);
    EXPECT_EQ(three.GetPointCount(), 3u);   // Q2 is the last point at once: nothing removed
}
