#include "DotTestSupport.h"

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "RasterTestSupport.h"
#include "filter/core/GGroup.h"
#include "filter/raster/BitmapRegistry.h"
#include "filter/shapes/GLine.h"
#include "filter/platform/FilterAngles.h"

namespace dottest {

std::vector<uint8_t> Record(GGraph& g)
{
    std::vector<uint8_t> r(g.WriteFlat(0, nullptr));
    if (!r.empty()) {
        EXPECT_EQ(g.WriteFlat(uint32_t(r.size()), r.data()), r.size());
    }
    return r;
}

FlatCreate ReadGraph(const std::vector<uint8_t>& r, uint32_t size, GGraph*& out)
{
    RegisterRasterClasses();
    out = nullptr;
    return CreateGraphFromFlat(r.data(), size ? size : uint32_t(r.size()), 0, &out);
}

std::vector<GPoint> Points(const GLine* l)
{
    std::vector<GPoint> v;
    if (!l) return v;
    for (auto p = l->GetHeadPosition(); p; p = l->GetNextPosition(p)) v.push_back(**p);
    return v;
}

std::vector<GLine*> Lines(GGroup& g)
{
    std::vector<GLine*> v;
    for (GGraph::Position p = g.FirstMember(); p; p = g.NextMember(p)) v.push_back(dynamic_cast<GLine*>(*p));
    return v;
}

void ExpectWorkLimitKept(const std::vector<GLine*>& lines, uint64_t steps, bool beyond)
{
    for (GLine* line : lines) EXPECT_EQ(line->GetPointCount() == 0, beyond);
    if (beyond) {
        EXPECT_EQ(steps, 0u);
    } else {
        EXPECT_GT(steps, 0u);
        EXPECT_LE(steps, 16u * 20000000u);
    }
}

Ring Square(double x0, double y0, double x1, double y1)
{
    return {GPoint(x0, y0), GPoint(x1, y0), GPoint(x1, y1), GPoint(x0, y1)};
}

Ring Star(double cx, double cy, double outer, double inner, int tips)
{
    Ring r;
    for (int i = 0; i < 2 * tips; ++i) {
        const double a = i * kPi / tips, rad = (i % 2) ? inner : outer;
        r.emplace_back(cx + rad * std::cos(a), cy + rad * std::sin(a));
    }
    return r;
}

Ring Ellipse(double rx, double ry, int n)
{
    Ring r;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * kPi / n;
        r.emplace_back(rx * std::cos(a), ry * std::sin(a));
    }
    return r;
}

Ring Comb(double height)
{
    const double half = height / 2;
    Ring comb{GPoint(-10, -half - 10)};
    for (int i = 0; i < 500; ++i) {
        comb.push_back(GPoint(20.0 * i, half + 5));
        comb.push_back(GPoint(20.0 * i + 10, -half - 5));
    }
    comb.push_back(GPoint(10000, -half - 10));
    return comb;
}

bool HaveShapely() { return rastertest::Run("/usr/bin/python3 -c 'import shapely' 2>/dev/null") == 0; }

namespace {
void WriteRings(std::ofstream& o, const std::vector<Ring>& rings)
{
    o.precision(17);
    for (const Ring& r : rings) {
        o << "R";
        for (const GPoint& q : r) o << " " << q.x << " " << q.y;
        o << "\n";
    }
}

int RunCheck(const std::string& path, std::string& out)
{
    return rastertest::Run(std::string("/usr/bin/python3 ") + DRAVO_SOURCE_DIR + "/tests/filter_raster/dots_check.py " +
                               path + " 2>&1",
                           &out);
}
} // namespace

int CheckStrokesWithShapely(const std::vector<Ring>& rings, const std::vector<GPoint>& line, const std::string& name,
                            std::string& out)
{
    const std::string path = rastertest::TempPath(name + ".txt");
    std::ofstream o(path);
    WriteRings(o, rings);
    for (size_t i = 1; i < line.size(); ++i)
        if (line[i].strength > 0)
            o << "S " << line[i - 1].x << " " << line[i - 1].y << " " << line[i].x << " " << line[i].y << "\n";
    o.close();
    return RunCheck(path, out);
}

int CheckDotsWithShapely(const std::vector<Ring>& rings, const std::vector<GPoint>& dots, double cell, double band,
                         const std::string& name, std::string& out)
{
    const std::string path = rastertest::TempPath(name + ".txt");
    std::ofstream o(path);
    WriteRings(o, rings);
    for (const GPoint& d : dots) o << "D " << d.x << " " << d.y << "\n";
    o << "C " << cell << " " << band << "\n";
    o.close();
    return RunCheck(path, out);
}

} // namespace dottest
