/*
 * Checks GArray, which repeats a unit of member shapes over a grid of rows and columns and keeps
 * leftover shapes apart from that unit. Cases build a small grid, read the copies back from the
 * array's cache and compare their order, positions and bounds with values worked out by hand. The
 * record cases write an array to bytes, patch fields at fixed offsets and read the result back, so
 * those offsets are part of what is tested. Other cases cover exploding, hit testing, moving,
 * preview drawing and a change of start corner.
 */
#include "CompoundTestUtil.h"
#include "filter/core/FlatGraphRecord.h"
#include "filter/shapes/GArray.h"
#include "filter/shapes/GDelay.h"
#include "filter/shapes/GDrill.h"
#include "filter/shapes/GPolygon.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ctest;

namespace {
// A closed square polyline of side s with its lower left corner at (x, y).
GLine* Square(double x, double y, double s)
{
    GLine* l = new GLine();
    l->SetLayerId(0);
    // The first corner is repeated to close the square, giving five points. The expected record
    // size further down counts on this.
    for (auto [dx, dy] : {std::pair{0.0, 0.0}, {s, 0.0}, {s, s}, {0.0, s}, {0.0, 0.0}})
        l->AddPoint(new GPoint(x + dx, y + dy));
    return l;
}

// The unit is one square of side 100, so neighbouring copies lie 100 + gap apart in both
// directions. corner goes into coord_type and picks the directions in which rows and columns grow.
std::unique_ptr<GArray> Grid(uint32_t rows, uint32_t cols, uint32_t corner = 0, double gap = 0)
{
    auto a = std::make_unique<GArray>();
    a->SetLayerId(0);
    ArrayParamBlock p;
    // Gives defaults to the fields not set below; without it they would hold indeterminate values.
    InitPointBlock(&p);
    p.row = rows;
    p.column = cols;
    p.coord_type = corner;
    p.row_interval = p.column_interval = gap;
    a->SetArrayParams(p);
    a->AddMember(Square(0, 0, 100));
    return a;
}

GPoint LowerLeft(GGraph* g)
{
    GBox b;
    g->GetBoundRect(b);
    return b.min;
}

// Lists the copies in cache order, which is the order the tests check. The pointers are borrowed
// from the cache, so fetch them again after changing the array. A null cache gives an empty list.
std::vector<GGraph*> CacheMembers(GArray& a)
{
    std::vector<GGraph*> v;
    GGroup* c = a.GetCache();
    for (GGraph::Position p = c ? c->FirstMember() : nullptr; p; p = c->NextMember(p))
        v.push_back(*p);
    return v;
}
} // namespace

TEST(GArray, DefaultArrayIsEmpty)
{
    GArray a;
    // 0xF5 leaves bits 0x02 and 0x08 clear. ExplodeForms depends on the mask having no bit in
    // common with Flatten.
    EXPECT_EQ(a.ExplodeMask(), 0xF5u);
    GGroup* c = a.GetCache();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->CountMembers(false), 0u);
    // Without members both boxes are zero rather than inverted, so sums with them stay finite.
    GBox u = a.UnitBox(), l = a.LeftoverBox();
    EXPECT_EQ(u.min.x, 0.0);
    EXPECT_EQ(u.max.y, 0.0);
    EXPECT_EQ(l.max.x, 0.0);
}

TEST(GArray, SerpentineCopyOrderPositionsAndBounds)
{
    auto a = Grid(2, 3, 0, 50);
    auto copies = CacheMembers(*a);
    ASSERT_EQ(copies.size(), 6u);
    // Pairs of row and column. Row 0 runs forwards and row 1 backwards, so each copy is next to
    // the one before it.
    const uint32_t want[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(copies[i]->ArrayRow(), want[i][0]) << i;
        EXPECT_EQ(copies[i]->ArrayColumn(), want[i][1]) << i;
        const GPoint ll = LowerLeft(copies[i]);
        // The pitch is 100 + 50 = 150. The fourth copy, at row 1 and column 2, has its corner at
        // (300, 150).
        EXPECT_DOUBLE_EQ(ll.x, want[i][1] * 150.0) << i;
        EXPECT_DOUBLE_EQ(ll.y, want[i][0] * 150.0) << i;
    }
    GBox b;
    a->GetBoundRect(b);
    EXPECT_DOUBLE_EQ(b.min.x, 0);
    EXPECT_DOUBLE_EQ(b.min.y, 0);
    // Three squares and two gaps: 3 * 100 + 2 * 50 = 400. The height is 2 * 100 + 50 = 250.
    EXPECT_DOUBLE_EQ(b.max.x, 400);
    EXPECT_DOUBLE_EQ(b.max.y, 250);

    // Rows towards -y: the row position counts from the far row.
    auto down = Grid(2, 3, 1, 50);
    copies = CacheMembers(*down);
    ASSERT_EQ(copies.size(), 6u);
    // The unit itself stays at y = 0 but now counts as row 1 of 2; the row below it, at y = -150,
    // is row 0.
    EXPECT_EQ(copies[0]->ArrayRow(), 1u);
    EXPECT_EQ(copies[5]->ArrayRow(), 0u);
    EXPECT_DOUBLE_EQ(LowerLeft(copies[5]).y, -150.0);
    down->GetBoundRect(b);
    EXPECT_DOUBLE_EQ(b.min.y, -150);
    EXPECT_DOUBLE_EQ(b.max.y, 100);
    // Columns towards -x.
    auto left = Grid(1, 3, 2, 0);
    copies = CacheMembers(*left);
    EXPECT_DOUBLE_EQ(LowerLeft(copies[2]).x, -200.0);
    left->GetBoundRect(b);
    EXPECT_DOUBLE_EQ(b.min.x, -200);
    EXPECT_DOUBLE_EQ(b.max.x, 100);
}

TEST(GArray, MismatchesAndMirrors)
{
    auto a = Grid(2, 2);
    ArrayParamBlock p;
    a->GetArrayParams(p);
    p.row_mismatch = 30;
    p.column_mismatch = 7;
    a->SetArrayParams(p);
    auto copies = CacheMembers(*a);
    ASSERT_EQ(copies.size(), 4u);
    // Order (0,0), (0,1), (1,1), (1,0).
    EXPECT_DOUBLE_EQ(LowerLeft(copies[0]).x, 0);
    EXPECT_DOUBLE_EQ(LowerLeft(copies[1]).y, 7);       // odd column shifted in y
    EXPECT_DOUBLE_EQ(LowerLeft(copies[2]).x, 130);     // odd row shifted in x
    // The shifts add to the grid position: this copy is at (100 + 30, 100 + 7).
    EXPECT_DOUBLE_EQ(LowerLeft(copies[2]).y, 107);
    EXPECT_DOUBLE_EQ(LowerLeft(copies[3]).x, 30);

    // A row mirror flips odd rows left to right about the unit's centre.
    auto m = std::make_unique<GArray>();
    m->SetLayerId(0);
    a->GetArrayParams(p);
    // Resets p, so the mismatches 30 and 7 do not carry over. The column count returns to its
    // default of 1, hence two copies below.
    InitPointBlock(&p);
    p.row = 2;
    p.row_xmirror = 1;
    m->SetArrayParams(p);
    GLine* tri = new GLine();
    tri->SetLayerId(0);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {0.0, 50.0}})
        tri->AddPoint(new GPoint(x, y));
    m->AddMember(tri);
    copies = CacheMembers(*m);
    ASSERT_EQ(copies.size(), 2u);
    // Mirroring keeps the order of the points, so each index can be compared with the triangle
    // above. Point 2 goes from (0, 50) to (100, 50), then up by the unit's height of 50 to (100,
    // 100).
    auto pts = Points(static_cast<GLine*>(copies[1]));
    EXPECT_DOUBLE_EQ(pts[0].x, 100.0);   // (0, 0) mirrored about x = 50
    EXPECT_DOUBLE_EQ(pts[0].y, 50.0);    // then moved a row up
    EXPECT_DOUBLE_EQ(pts[2].x, 100.0);
}

TEST(GArray, RecordRoundTripWithMembersAndLeftovers)
{
    auto a = Grid(3, 2, 3, 25);
    GDelay* d = new GDelay();
    d->SetLayerId(0);
    a->AddMember(d);
    GDrill* drill = new GDrill();
    drill->SetLayerId(0);
    a->AddLeftover(drill);
    ArrayParamBlock p;
    a->GetArrayParams(p);
    p.feed_height = 1234;
    p.CopyLeftOver = 1;
    p.Array_firstCut = 0;
    a->SetArrayParams(p);
    auto rec = Record(*a);
    // A line record has 2600 fixed bytes and 32 for each point, here 2760. The whole record is the
    // 2744-byte head, then the line, the delay of 2440 and the drill of 2464, 10408 in all.
    const uint32_t lineSize = 2600 + 5 * 32;
    ASSERT_TRUE(HeadIs(rec, 3, 2744 + lineSize + 2440 + 2464));
    EXPECT_EQ(U32At(rec, 2584), 3u);
    EXPECT_EQ(U32At(rec, 2588), 2u);
    EXPECT_EQ(F64At(rec, 2592), 25.0);
    EXPECT_EQ(U32At(rec, 2648), 3u);
    EXPECT_EQ(U32At(rec, 2652), 2u);   // main members
    EXPECT_EQ(U32At(rec, 2656), 1u);   // leftovers
    EXPECT_EQ(F64At(rec, 2640), 1234.0);
    EXPECT_EQ(U32At(rec, 2688), 0u);
    EXPECT_EQ(F64At(rec, 2696), 50.0);
    EXPECT_EQ(U32At(rec, 2740), 1u);
    // The child records follow the head without gaps, members first and leftovers last. Each has
    // its type at offset 4, so the starts are 2744, 5504 and 7944.
    EXPECT_EQ(U32At(rec, 2744 + 4), 11u);
    EXPECT_EQ(U32At(rec, 2744 + lineSize + 4), 18u);
    EXPECT_EQ(U32At(rec, 2744 + lineSize + 2440 + 4), 7u);
    GGraph* back = FromRecord(rec);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(FirstDifference(Record(*back), rec), -1);
    auto* b = static_cast<GArray*>(back);
    // The count without an argument includes the leftover: two members and one drill.
    EXPECT_EQ(b->CountMembers(), 3u);
    EXPECT_EQ((*b->GetFirstLeftover())->Type(), uint32_t(GT_DRILL));
    delete back;
}

TEST(GArray, StartCornersOutsideTheFourAreCarriedAndGrowDownLeft)
{
    GBox downLeft;
    // The start corner 2 serves as reference: values outside the four are stored unchanged but
    // laid out like it.
    Grid(2, 3, 2, 10)->GetBoundRect(downLeft);
    for (uint32_t corner : {0u, 1u, 2u, 3u, 4u, 0xFFFFFFFFu}) {
        auto a = Grid(2, 3, corner, 10);
        EXPECT_EQ(a->GetCoordType(), corner);
        const auto rec = Record(*a);
        EXPECT_EQ(U32At(rec, 2648), corner);
        std::unique_ptr<GGraph> back(FromRecord(rec));
        ASSERT_NE(back, nullptr) << corner;
        EXPECT_EQ(static_cast<GArray*>(back.get())->GetCoordType(), corner);
        ArrayParamBlock p;
        a->GetArrayParams(p);
        EXPECT_EQ(p.coord_type, corner);
        // Corners 0 to 3 are checked for the round trip only; the box comparison is for 4 and
        // 0xFFFFFFFF.
        if (corner < 4)
            continue;
        GBox box;
        a->GetBoundRect(box);
        EXPECT_EQ(box.min.x, downLeft.min.x) << corner;
        EXPECT_EQ(box.min.y, downLeft.min.y) << corner;
        EXPECT_EQ(box.max.x, downLeft.max.x) << corner;
        EXPECT_EQ(box.max.y, downLeft.max.y) << corner;
    }
}

TEST(GArray, RecordReadingIsGuarded)
{
    auto a = Grid(2, 2);
    auto rec = Record(*a);
    // The first member record starts right after the array's head; its type is at +4 and its size
    // at +8.
    const size_t member = 2744;
    {   // Rows and columns of 0 read as 1; feed height below 0 as 0; the offset always 0.
        auto r = rec;
        PutU32At(r, 2584, 0);
        PutU32At(r, 2588, 0);
        PutF64At(r, 2640, -5);
        PutF64At(r, 2664, 77);
        std::unique_ptr<GGraph> g(FromRecord(r));
        auto* b = static_cast<GArray*>(g.get());
        EXPECT_EQ(b->Rows(), 1u);
        EXPECT_EQ(b->Columns(), 1u);
        ArrayParamBlock p;
        b->GetArrayParams(p);
        EXPECT_EQ(p.feed_height, 0.0);
        EXPECT_EQ(p.Array_offset[0], 0.0);
    }
    // The array itself is still returned, just without members. For the last value the end of the
    // member, 2744 + 0xFFFFFFFF, would wrap to 2743 in 32-bit arithmetic and seem to lie inside
    // the record.
    for (uint32_t bad : {0u, 100u, 0xFFFFFFFFu}) {
        // A member size of 0, too small or running past the record ends the members.
        auto r = rec;
        PutU32At(r, member + 8, bad);
        std::unique_ptr<GGraph> g(FromRecord(r));
        ASSERT_NE(g, nullptr) << bad;
        EXPECT_EQ(static_cast<GArray*>(g.get())->CountMembers(), 0u) << bad;
    }
    {   // A member record that its class refuses (a size that fits no point count) refuses the array.
        auto r = rec;
        // 2429 lies inside the record, so reading gets as far as the line class. A line needs 2600
        // bytes plus a multiple of 32, so the class refuses it, and the whole array fails with it.
        PutU32At(r, member + 8, 2429);
        EXPECT_EQ(FromRecord(r), nullptr);
    }
    {   // A type outside 3..20 ends the members.
        auto r = rec;
        PutU32At(r, member + 4, 21);
        std::unique_ptr<GGraph> g(FromRecord(r));
        EXPECT_EQ(static_cast<GArray*>(g.get())->CountMembers(), 0u);
    }
    {   // A record of a class not built here is skipped by its size.
        GArray two;
        two.SetLayerId(0);
        two.AddMember(Square(0, 0, 10));
        two.AddMember(Square(20, 0, 10));
        auto r = Record(two);
        // The type is in the accepted range but has no class here. The reader steps over it and
        // still finds the second square, hence one member.
        PutU32At(r, member + 4, GT_BITMAP);
        std::unique_ptr<GGraph> g(FromRecord(r));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(static_cast<GArray*>(g.get())->CountMembers(), 1u);
    }
    // A truncated head is refused.
    rec.resize(2700);
    // The stored size is lowered along with the buffer, so the refusal comes from a head shorter
    // than 2744 bytes and not from the two sizes disagreeing.
    PutU32At(rec, 8, 2700);
    EXPECT_EQ(FromRecord(rec), nullptr);
}

TEST(GArray, NoRowsOrNoColumnsMeansNoCopies)
{
    for (auto [rows, cols] : {std::pair{0u, 3u}, {3u, 0u}, {0u, 0u}}) {
        auto a = Grid(1, 1);
        ArrayParamBlock p;
        a->GetArrayParams(p);
        p.row = rows;
        p.column = cols;
        // Counts of 0 are kept when set through the parameters, unlike those read from a record,
        // which become 1.
        a->SetArrayParams(p);
        EXPECT_EQ(a->GetCache()->CountMembers(false), 0u);
        GBox b;
        a->GetBoundRect(b);
        // An inverted box, never widened by any shape, would still hold huge limits and fail here.
        EXPECT_TRUE(std::isfinite(b.max.x) && b.max.x < 1e6) << rows << "," << cols;
        EXPECT_TRUE(std::isfinite(b.max.y) && b.max.y < 1e6);
        // Recognisable start values: with no copies, GetEndPoints must leave the end point as it
        // was.
        GPoint s(1, 1), e(2, 2);
        a->GetEndPoints(0, GPoint(), s, e);
        EXPECT_EQ(e.x, 2.0);
    }
}

TEST(GArray, PolygonMembersAreCopiedAsPolylines)
{
    GArray a;
    a.SetLayerId(0);
    GPolygon* poly = new GPolygon();
    poly->SetLayerId(0);
    PolygonParams pp;
    poly->GetPolygonParams(pp);
    pp.radius = 500;
    poly->SetPolygonParams(pp);
    poly->SetName(u"pentagon");
    poly->SetShopId(u"shop");
    a.AddMember(poly);
    // Copying the array turns the polygon into a polyline but keeps its name and shop id. The 6
    // points are five corners and the first one repeated.
    GArray copy(a);
    GGraph* m = *copy.GetFirstMember();
    ASSERT_EQ(m->Type(), uint32_t(GT_LINE));
    EXPECT_EQ(std::u16string(m->Name()), u"pentagon");
    EXPECT_EQ(std::u16string(m->ShopId()), u"shop");
    EXPECT_EQ(static_cast<GLine*>(m)->GetPointCount(), 6u);
    auto copies = CacheMembers(a);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->Type(), uint32_t(GT_LINE));
}

TEST(GArray, ExplodeForms)
{
    auto a = Grid(2, 2, 0, 10);
    GGroup t;
    a->Explode(&t, nullptr, ExplodeMode::Flatten);   // no shared bit: the array itself
    ASSERT_EQ(t.CountMembers(false), 1u);
    EXPECT_EQ((*t.FirstMember())->Type(), uint32_t(GT_ARRAY));
    t.Clear(true);
    a->Explode(&t, nullptr, ExplodeMode::Expand);   // loose copies, no positions
    EXPECT_EQ(t.CountMembers(false), 4u);
    // 0xFFFFFFFF marks a shape without a grid position; loose copies no longer belong to an array.
    EXPECT_EQ((*t.FirstMember())->ArrayRow(), 0xFFFFFFFFu);
    t.Clear(true);
    a->Explode(&t, nullptr, ExplodeMode::Lines);   // one group per copy and one for the leftovers
    ASSERT_EQ(t.CountMembers(false), 1u);
    // Four copies and the leftovers' group. That group is present even though this array has no
    // leftovers.
    EXPECT_EQ(static_cast<GGroup*>(*t.FirstMember())->CountMembers(false), 5u);
    t.Clear(true);
    a->AddMember(Square(500, 500, 20));   // no wider than its unit: dropped by mask 0x20
    a->Explode(&t, nullptr, ExplodeMode::Exact);
    ASSERT_EQ(t.CountMembers(false), 1u);
    EXPECT_EQ(static_cast<GArray*>(*t.FirstMember())->CountMembers(), 1u);
}

TEST(GArray, EndPointsHitsAndTransforms)
{
    auto a = Grid(3, 2, 0, 0);
    GPoint s, e;
    a->GetEndPoints(0, GPoint(), s, e);
    EXPECT_DOUBLE_EQ(s.x, 0);
    // R = 3: the last copy is in row 2 and grid column K - 1 = 1.
    EXPECT_DOUBLE_EQ(e.x, 100);
    // The rows run 0 to 1, 1 to 0 and 0 to 1, so an odd row count ends in the last column. The
    // square is closed, so the path ends at that copy's lower left corner, (100, 200).
    EXPECT_DOUBLE_EQ(e.y, 200);

    a->Move(0, 0, 0);   // sets the centre to the box centre
    EXPECT_DOUBLE_EQ(a->Center().x, 100);
    EXPECT_DOUBLE_EQ(a->Center().y, 150);
    double tol = 10;
    uint32_t flags = 2;
    // The distance is measured from the centre (100, 150). Here it is the root of 36 + 49, about
    // 9.2, which is inside 10. The next point gives the root of 36 + 64, exactly 10, and misses,
    // which also clears flags.
    EXPECT_EQ(a->HitTest(GPoint(106, 157), tol, flags, nullptr), 1);
    EXPECT_EQ(flags, 2u);
    // Both arguments are passed by reference and may have been changed, so they are set again
    // before the second call.
    tol = 10;
    flags = 2;
    EXPECT_EQ(a->HitTest(GPoint(106, 158), tol, flags, nullptr), 0);   // exactly at the tolerance
    EXPECT_EQ(flags, 0u);

    GGroup* cache = a->GetCache();
    a->Move(10, 0, 0);
    EXPECT_EQ(a->GetCache(), cache);   // moved along, still valid
    EXPECT_DOUBLE_EQ(LowerLeft(CacheMembers(*a)[0]).x, 10);
    GPoint centre(5000, 5000);
    a->Rotate(centre, kPi);
    EXPECT_EQ(centre.x, 5000.0);      // the caller's centre is left alone
    // The square spans x from 10 to 110 and a half turn about its own centre leaves it there. A
    // turn about the caller's centre would have put its corner at 9890.
    EXPECT_DOUBLE_EQ(LowerLeft(*a->GetFirstMember()).x, 10);   // turned about the unit's centre
}

#include "filter/platform/RecordingDrawContext.h"

TEST(GArray, SheetPreviewDrawsLeftoversOncePerFeedSection)
{
    auto a = Grid(2, 3);   // a unit of height 100, two rows: a sheet of 200
    GDrill* drill = new GDrill();
    drill->SetLayerId(0);
    DrillParams dp;
    drill->GetDrillParams(dp);
    dp.point = GPoint(50, 50);
    drill->SetDrillParams(dp);
    a->AddLeftover(drill);
    auto rec = Record(*a);
    PutU32At(rec, 48, 0);     // not movable
    PutU32At(rec, 2740, 1);   // CopyLeftOver: drawn as a sheet
    // The sheet of 200 is cut into sections of the feed height, rounded up: 200 / 200 gives 1, 200
    // / 199 gives 2. A feed height of 0 draws no leftovers at all.
    for (auto [feed, marks] : {std::pair{200.0, 1u}, {199.0, 2u}, {0.0, 0u}}) {
        PutF64At(rec, 2640, feed);
        std::unique_ptr<GGraph> g(FromRecord(rec));
        ASSERT_FALSE(g->IsMovable());
        drawfilter::platform::RecordingDrawContext dc(1000, 1000);
        g->DrawPreview(1000, &dc, 0, -500, 1000, 1000);
        EXPECT_EQ(dc.callsOf(drawfilter::platform::DrawOp::Ellipse).size(), marks) << feed;
        // Six copies of the square, each drawn by the temporary group.
        EXPECT_FALSE(dc.calls().empty());
    }
}

TEST(GArray, CornerChangeKeepsTheDrawingInPlace)
{
    auto a = Grid(2, 3, 0, 10);
    GBox before;
    a->GetCache()->GetBoundRect(before);
    // From corner 1 the rows grow downwards, so the unit has to move up by one pitch of 110 to
    // keep the same area covered. The box stays 320 by 210.
    a->ChangeCoordType(1);
    EXPECT_EQ(a->GetCoordType(), 1u);
    GBox after;
    a->GetCache()->GetBoundRect(after);
    EXPECT_NEAR(after.min.x, before.min.x, 1e-9);
    EXPECT_NEAR(after.max.y, before.max.y, 1e-9);
    EXPECT_NEAR(after.Width(), before.Width(), 1e-9);
    EXPECT_NEAR(after.Height(), before.Height(), 1e-9);
}
