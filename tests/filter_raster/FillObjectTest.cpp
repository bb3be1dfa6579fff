/*
 * Exercises a GFill as a stored and edited object: the flat record it writes and reads back, its
 * parameter limits, box and corner geometry, mirroring, and which edits drop its cached hatch. The
 * record cases turn a fill into bytes with Record, patch single fields at fixed offsets with the
 * Put helpers, and rebuild a fill with Read. Read fills the class registry before it asks for an
 * object from the bytes. The cache cases build the hatch through GetGeometry and then watch it
 * through HatchGroup and IsHatchBuilt.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RasterTestSupport.h"
#include "filter/core/GGroup.h"
#include "filter/core/GraphFactory.h"
#include "filter/raster/BitmapRegistry.h"
#include "filter/raster/GFill.h"

using namespace rastertest;

namespace {

std::vector<uint8_t> Record(GFill& f)
{
    // Called with no buffer, WriteFlat returns the length it needs; the second call fills the
    // buffer and must report the same length.
    std::vector<uint8_t> r(f.WriteFlat(0, nullptr));
    if (!r.empty()) {
        EXPECT_EQ(f.WriteFlat(uint32_t(r.size()), r.data()), r.size());
    }
    return r;
}

// The size is passed apart from the bytes so that a case can claim fewer bytes than the vector
// holds. A refused record gives null, and so does an object that is not a GFill.
std::unique_ptr<GFill> Read(const std::vector<uint8_t>& r, uint32_t size)
{
    RegisterRasterClasses();
    GGraph* g = nullptr;
    if (CreateGraphFromFlat(r.data(), size, 0, &g) != FlatCreate::Created) return nullptr;
    return std::unique_ptr<GFill>(dynamic_cast<GFill*>(g));
}
std::unique_ptr<GFill> Read(const std::vector<uint8_t>& r) { return Read(r, uint32_t(r.size())); }

void AddSquare(GFill& f, double x0, double y0, double x1, double y1, bool reverse = false)
{
    const GPoint c[4] = {GPoint(x0, y0), GPoint(x1, y0), GPoint(x1, y1), GPoint(x0, y1)};
    for (int i = 0; i < 4; ++i) {
        // Reversed, i = 0 gives c[0] to c[3] and i = 1 gives c[3] to c[2], so the ring stays
        // closed but runs the other way; % 4 brings index 4 back to 0.
        const GPoint& a = c[reverse ? (4 - i) % 4 : i];
        const GPoint& b = c[reverse ? (3 - i) % 4 : (i + 1) % 4];
        f.AddEdge(LineSeg(a, b));
    }
}

void PutF64At(std::vector<uint8_t>& r, size_t off, double v) { std::memcpy(&r[off], &v, 8); }
void PutU32At(std::vector<uint8_t>& r, size_t off, uint32_t v) { std::memcpy(&r[off], &v, 4); }

TEST(FillObject, Defaults)
{
    GFill f;
    EXPECT_EQ(f.Type(), uint32_t(GT_FILL));
    EXPECT_EQ(f.ExplodeMask(), 0xF1u);
    EXPECT_EQ(f.sweep_dir, 1u);
    EXPECT_EQ(f.sweep_prec, 508.0);
    EXPECT_EQ(f.ascent, 0.0);
    EXPECT_EQ(f.start_corner, 3u);
    // Without edges just the fixed part is written. It ends with the edge count at offset 2452,
    // and 2452 + 4 = 2456.
    EXPECT_EQ(Record(f).size(), 2456u);
}

TEST(FillObject, RoundTripByteForByteAndOutsideReader)
{
    GFill f;
    FillParams p;
    p.sweep_dir = 3;
    p.sweep_prec = 254.0;
    p.ascent = 120.5;
    p.start_corner = 4;
    f.SetFillParams(p);
    AddSquare(f, -10, 5, 300.25, 400);
    // Every field of this edge has a value of its own, so a lost or swapped field shows in the
    // comparisons below.
    LineSeg odd(GPoint(1, 2, 3, 77), GPoint(4, 5, 6, 88));
    odd.tag = 42;
    f.AddEdge(odd);
    const std::vector<uint8_t> r = Record(f);
    ASSERT_EQ(r.size(), 2456u + 72 * 5);
    auto back = Read(r);
    ASSERT_TRUE(back);
    EXPECT_EQ(Record(*back), r);

    const std::string path = TempPath("fill.rec");
    ASSERT_TRUE(WriteFile(path, r));
    std::string out;
    // A round trip would also pass if writer and reader shared a mistake, so a separate script
    // decodes the bytes.
    ASSERT_EQ(rastertest::Run(std::string("/usr/bin/python3 ") + DRAVO_SOURCE_DIR + "/tests/filter_raster/fill_record.py " + path,
                  &out), 0);
    std::istringstream in(out);
    std::string first, line;
    std::getline(in, first);
    EXPECT_EQ(first, "3 254.0 120.5 4 5");
    for (int i = 0; i < 5; ++i) std::getline(in, line);
    EXPECT_EQ(line, "1.0 2.0 3.0 77 4.0 5.0 6.0 88 42");
}

TEST(FillObject, ReadingCorrectsParameters)
{
    GFill f;
    AddSquare(f, 0, 0, 10, 10);
    std::vector<uint8_t> r = Record(f);
    // The patched fields are sweep_dir, sweep_prec, ascent and start_corner, in this order.
    // Reading turns direction 7 into 1, raises 4.0 to 10.0 and lowers 5000.0 to 3000.0, but keeps
    // corner 9.
    PutU32At(r, 2424, 7);
    PutF64At(r, 2432, 4.0);
    PutF64At(r, 2440, 5000.0);
    PutU32At(r, 2448, 9);
    auto g = Read(r);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->sweep_dir, 1u);
    EXPECT_EQ(g->sweep_prec, 10.0);
    EXPECT_EQ(g->ascent, 3000.0);
    EXPECT_EQ(g->start_corner, 9u);
    PutF64At(r, 2432, std::nan(""));
    PutF64At(r, 2440, std::nan(""));
    g = Read(r);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->sweep_prec, 10.0);
    EXPECT_EQ(g->ascent, 0.0);

    // The setter follows other rules than the reader: here corner 9 becomes 1.
    for (uint32_t corner : {0u, 9u}) {
        FillParams p;
        p.start_corner = corner;
        p.sweep_prec = -3;
        f.SetFillParams(p);
        EXPECT_EQ(f.start_corner, 1u);
        EXPECT_EQ(f.sweep_prec, -3.0);   // kept as given
    }
}

TEST(FillObject, MalformedRecordsRefused)
{
    GFill f;
    AddSquare(f, 0, 0, 10, 10);
    std::vector<uint8_t> r = Record(f);
    // Shorter than the fixed part.
    EXPECT_FALSE(Read(r, 2455));
    // A count far beyond the record reads only the edges that are there.
    PutU32At(r, 2452, 0xFFFFFFFFu);
    auto g = Read(r);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Edges().GetCount(), 4u);
    // The size field says less than the count needs: only whole edges inside.
    std::vector<uint8_t> cut(r.begin(), r.begin() + 2456 + 72 * 2 + 50);
    // The cut record has 2456 + 144 + 50 = 2650 bytes. The last 50 are short of the 72 a third
    // edge takes, so two edges remain.
    PutU32At(cut, 8, uint32_t(cut.size()));
    g = Read(cut);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Edges().GetCount(), 2u);
}

TEST(FillObject, BoxEndPointsAndStartCorner)
{
    GFill f;
    AddSquare(f, 0, 0, 10, 10);
    // Corner 1 is low x and high y, 3 is high in both, 4 is high x and low y. The exact centre
    // falls to 2, the low side on both axes.
    const struct { double x, y; uint32_t corner; } cases[] = {{1, 9, 1}, {9, 9, 3}, {9, 1, 4}, {5, 5, 2}};
    for (const auto& c : cases) {
        f.SetStartNear(GPoint(c.x, c.y));
        EXPECT_EQ(f.start_corner, c.corner) << c.x << "," << c.y;
    }
    f.start_corner = 4;
    GPoint s, e;
    f.GetEndPoints(2, GPoint(), s, e);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 10);
    EXPECT_EQ(s.strength, 10000u);
    EXPECT_TRUE(f.Contains(GPoint(5, 5)));
    EXPECT_FALSE(f.Contains(GPoint(0, 5)));
    EXPECT_FALSE(f.Contains(GPoint(11, 5)));
    GPoint m;
    f.GetMarkPoint(m);
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.y, 0);
}

TEST(FillObject, MirrorIsExact)
{
    // A sloping and an upright mirror line are covered too. For y = 2x + 1 the foot of the origin
    // is (-0.4, 0.2), so its image is (-0.8, 0.4).
    const struct { GPoint p, q, in; double x, y; } cases[] = {
        {GPoint(0, 0), GPoint(1, 1), GPoint(2, 0), 0, 2},
        {GPoint(0, 1), GPoint(1, 3), GPoint(0, 0), -0.8, 0.4},
        {GPoint(3, 0), GPoint(3, 5), GPoint(1, 7), 5, 7},
    };
    for (const auto& c : cases) {
        GFill f;
        f.AddEdge(LineSeg(c.in, c.in));
        f.Mirror(c.p, c.q);
        const LineSeg* e = *f.Edges().GetHeadPosition();
        EXPECT_NEAR(e->start.x, c.x, 1e-12);
        EXPECT_NEAR(e->start.y, c.y, 1e-12);
    }
}

// Which transforms keep, move or drop the cached hatch.
TEST(FillObject, TransformsAndTheCache)
{
    GFill f;
    // A group takes no member of a layer above 255, so the layer is set before the hatch line is
    // built.
    f.SetLayerId(0);
    AddSquare(f, 0, 0, 1000, 1000);
    ASSERT_TRUE(f.GetGeometry());
    GGroup* built = f.HatchGroup();
    f.Move(5, 7, 0);
    EXPECT_EQ(f.HatchGroup(), built);
    GGraph* line = *built->FirstMember();
    GBox b;
    line->GetBoundRect(b);
    EXPECT_NEAR(b.min.x, 5, 1e-9);
    f.Mirror(GPoint(0, 0), GPoint(0, 1));
    EXPECT_EQ(f.HatchGroup(), built);
    f.SetColor(0x123456);
    EXPECT_EQ(line->Color(), 0x123456u);
    f.SetLayerId(4);
    EXPECT_EQ(line->LayerId(), 4u);
    struct Op { const char* name; void (*run)(GFill&); };
    // The corner case first picks the low corner and rebuilds, then picks the opposite one, so the
    // second call surely changes start_corner.
    const Op drops[] = {
        {"rotate", [](GFill& g) { g.Rotate(GPoint(), 0.5); }},
        {"shear", [](GFill& g) { g.Shear(GPoint(), 0.1, 0); }},
        {"scale", [](GFill& g) { g.Scale(GPoint(), 2, 2); }},
        {"params", [](GFill& g) { g.SetFillParams(FillParams()); }},
        {"corner", [](GFill& g) { g.SetStartNear(GPoint(-1e6, -1e6)); g.GetGeometry(); g.SetStartNear(GPoint(1e6, 1e6)); }},
    };
    for (const Op& op : drops) {
        // The operation before has dropped the hatch, so each one needs a newly built hatch to
        // drop.
        ASSERT_TRUE(f.GetGeometry());
        op.run(f);
        EXPECT_FALSE(f.IsHatchBuilt()) << op.name;
    }
    // With the lock set, Rotate leaves the hatch built, unlike the rotation in the table above.
    f.SetLock(1);
    f.GetGeometry();
    f.Rotate(GPoint(), 1);
    EXPECT_TRUE(f.IsHatchBuilt());
}

TEST(FillObject, CopyFromLeavesNoHatchNorAttached)
{
    GFill src;
    AddSquare(src, 0, 0, 100, 50);
    src.sweep_dir = 2;
    GBox sb;
    src.GetBoundRect(sb);
    GFill dst;
    AddSquare(dst, 0, 0, 10, 10);
    dst.SetLayerId(1);
    dst.GetGeometry();
    ASSERT_TRUE(dst.IsHatchBuilt());
    GFill* member = new GFill();
    member->SetLayerId(1);
    dst.AddAttached(member);
    ASSERT_TRUE(dst.FirstAttached());
    dst.CopyFrom(src);
    EXPECT_FALSE(dst.IsHatchBuilt());
    EXPECT_EQ(dst.GetAttachedGroup(), nullptr);
    EXPECT_EQ(dst.Edges().GetCount(), 4u);
    EXPECT_EQ(dst.sweep_dir, 2u);
    GBox db;
    dst.GetBoundRect(db);
    EXPECT_EQ(db.max.x, 100);
    EXPECT_EQ(Record(dst), Record(src));
}

} // namespace
