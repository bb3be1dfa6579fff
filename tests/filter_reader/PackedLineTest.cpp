// Lines keep plain points packed until a position is asked for: whatever
// they are asked, they answer as a line whose points were listed from the start.
#include "filter/reader/PltReader.h"

#include "filter/core/GBox.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Record(GLine& l)
{
    std::vector<uint8_t> r(l.WriteFlat(0, nullptr));
    l.WriteFlat(uint32_t(r.size()), r.data());
    return r;
}

// The same points, once packed (by value) and once as positions from the start.
struct Pair {
    GLine packed, listed;
    explicit Pair(const std::vector<GPoint>& points)
    {
        packed.ReservePoints(uint32_t(points.size()));
        for (const GPoint& p : points) {
            packed.AddPointValue(p);
            listed.AddPoint(new GPoint(p));
        }
        packed.CompactPoints();
    }
    void ExpectSame(const char* step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(packed.GetPointCount(), listed.GetPointCount());
        EXPECT_EQ(packed.IsClosed(), listed.IsClosed());
        GBox a, b;
        packed.GetBoundRect(a);
        listed.GetBoundRect(b);
        EXPECT_EQ(a.min.x, b.min.x);
        EXPECT_EQ(a.max.y, b.max.y);
        EXPECT_EQ(Record(packed), Record(listed));
    }
};

const std::vector<std::vector<GPoint>> kShapes = {
    {GPoint(0, 0)},
    {GPoint(0, 0), GPoint(10, 0), GPoint(10, 5)},
    {GPoint(0, 0), GPoint(10, 0), GPoint(10, 5), GPoint(0, 0)}, // closed
    {GPoint(-3.25, 1e9), GPoint(7, -0.5), GPoint(1e-12, 2)},
};

} // namespace

TEST(PackedLine, AnswersAsAListedLine)
{
    for (const auto& shape : kShapes) {
        Pair p(shape);
        EXPECT_TRUE(p.packed.IsPacked());
        p.ExpectSame("built");
        p.packed.Move(1.5, -2, 0);
        p.listed.Move(1.5, -2, 0);
        p.ExpectSame("moved");
        p.packed.Rotate(GPoint(3, 4), 0.7);
        p.listed.Rotate(GPoint(3, 4), 0.7);
        p.packed.Scale(GPoint(1, 1), 2, 0.5);
        p.listed.Scale(GPoint(1, 1), 2, 0.5);
        p.packed.Mirror(GPoint(0, 0), GPoint(1, 3));
        p.listed.Mirror(GPoint(0, 0), GPoint(1, 3));
        p.ExpectSame("transformed");
        EXPECT_TRUE(p.packed.IsPacked());
        std::unique_ptr<GGraph> clone(p.packed.Clone());
        EXPECT_EQ(Record(*static_cast<GLine*>(clone.get())), Record(p.listed));

        // Asking for positions lists the points in order; edits go on from there.
        ASSERT_NE(p.packed.GetHeadPosition(), nullptr);
        EXPECT_FALSE(p.packed.IsPacked());
        EXPECT_EQ((*p.packed.GetHeadPosition())->x, (*p.listed.GetHeadPosition())->x);
        p.packed.AddPointValue(GPoint(100, 100));
        p.listed.AddPointValue(GPoint(100, 100));
        p.packed.RemoveAt(p.packed.GetHeadPosition());
        p.listed.RemoveAt(p.listed.GetHeadPosition());
        p.ExpectSame("edited");
    }
}

// Points of any strength stay packed and answer as listed ones, through
// transforms and edits; a point off z = 0, and a move off z = 0, list the line first.
TEST(PackedLine, WeakPointsStayPackedDepthIsListed)
{
    struct Case {
        GPoint odd;
        bool packed;
    };
    for (const Case& c : {Case{GPoint(5, 5, 0, 2500), true}, Case{GPoint(5, 5, 0, 0), true},
                          Case{GPoint(6, 6, -0.0), false}, Case{GPoint(6, 6, 1.5, 0), false}}) {
        SCOPED_TRACE(c.odd.strength);
        std::vector<GPoint> points = kShapes[1];
        points.push_back(c.odd);
        points.push_back(GPoint(7, 7));
        Pair p(points);
        EXPECT_EQ(p.packed.IsPacked(), c.packed);
        p.ExpectSame("odd point");
        const std::vector<ShapeVertex> a = p.packed.Vertices(), b = p.listed.Vertices();
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].strength, b[i].strength) << i;
            EXPECT_EQ(std::signbit(a[i].z), std::signbit(b[i].z)) << i;
        }
        p.packed.Rotate(GPoint(3, 4), 0.7);
        p.listed.Rotate(GPoint(3, 4), 0.7);
        p.packed.Move(1, 2, 0);
        p.listed.Move(1, 2, 0);
        EXPECT_EQ(p.packed.IsPacked(), c.packed);
        p.ExpectSame("transformed");
        std::unique_ptr<GGraph> clone(p.packed.Clone());
        EXPECT_EQ(Record(*static_cast<GLine*>(clone.get())), Record(p.listed));
        p.packed.RemoveAt(p.packed.GetHeadPosition());
        p.listed.RemoveAt(p.listed.GetHeadPosition());
        p.ExpectSame("edited");
    }
    Pair p(kShapes[2]);
    p.packed.Move(0, 0, 2.5);
    p.listed.Move(0, 0, 2.5);
    EXPECT_FALSE(p.packed.IsPacked());
    p.ExpectSame("moved in z");
    EXPECT_EQ((*p.packed.GetLastPoint())->z, 2.5);
}

// A record of points at z = +0 reads back packed, whatever their strengths,
// any other listed; both write the same bytes.
TEST(PackedLine, RecordsReadBackAsWritten)
{
    struct Case {
        const char* name;
        void (*change)(GPoint&);
        bool packed;
    };
    const Case cases[] = {
        {"plain", [](GPoint&) {}, true},
        {"a move", [](GPoint& q) { q.strength = 0; }, true},
        {"a weak point", [](GPoint& q) { q.strength = 1234; }, true},
        {"a depth", [](GPoint& q) { q.z = 1.5; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GPoint> points = kShapes[3];
        c.change(points[1]);
        Pair p(points);
        std::vector<uint8_t> rec = Record(p.listed);
        std::unique_ptr<GLine> back(GLine::FromFlat(rec.data(), uint32_t(rec.size())));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->IsPacked(), c.packed);
        EXPECT_EQ(Record(*back), rec);
    }
}

// The reader builds its lines packed, with no room kept past their points.
TEST(PackedLine, ReaderKeepsPlotLinesPacked)
{
    std::string plt = "IN;SP1;PU0,0;PD100,0,100,100,0,100,0,0;PU200,200;PD300,200;PD300,300;PU;";
    std::vector<char> text(plt.begin(), plt.end());
    text.push_back(';');
    PltReader reader(PltReader::Options(), nullptr, nullptr, {1});
    ASSERT_EQ(PltReader::Finished, reader.Scan(text.data(), plt.size()));
    std::unique_ptr<GGroup> root(reader.TakeRoot());
    ASSERT_EQ(root->MemberCount(), 2u);
    std::vector<uint32_t> counts;
    for (GGraph** m = root->FirstMember(); m; m = root->NextMember(m)) {
        auto* line = dynamic_cast<GLine*>(*m);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->IsPacked());
        counts.push_back(line->GetPointCount());
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{5, 3}));
}
