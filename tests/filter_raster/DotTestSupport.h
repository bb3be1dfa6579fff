#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "filter/core/GPoint.h"
#include "filter/core/GraphFactory.h"

class GGraph;
class GGroup;
class GLine;

// Outlines and outside checks shared by the dot-pattern tests.
namespace dottest {

using Ring = std::vector<GPoint>;

// The object's record, written through the size query first.
std::vector<uint8_t> Record(GGraph& g);
// Creates a graph from the record (of its own size unless one is given) through
// the record factory, with the raster records registered.
FlatCreate ReadGraph(const std::vector<uint8_t>& r, uint32_t size, GGraph*& out);
template <typename T>
FlatCreate ReadBack(const std::vector<uint8_t>& r, std::unique_ptr<T>& out, uint32_t size = 0)
{
    GGraph* g = nullptr;
    const FlatCreate c = ReadGraph(r, size, g);
    out.reset(dynamic_cast<T*>(g));
    if (g && !out) delete g;
    return c;
}
std::vector<GPoint> Points(const GLine* l);
std::vector<GLine*> Lines(GGroup& g);
// A build past the work limit leaves its lines empty without a step taken; one
// within it lays every line in a bounded number of steps.
void ExpectWorkLimitKept(const std::vector<GLine*>& lines, uint64_t steps, bool beyond);
Ring Square(double x0, double y0, double x1, double y1);
Ring Star(double cx, double cy, double outer, double inner, int tips);
Ring Ellipse(double rx, double ry, int n);
// A comb of 1,000 teeth edges, `height` tall, centred on the x axis: every hatch line
// across it crosses all of them.
Ring Comb(double height);

// Writes the rings, the dot centres and 'C cell band' and runs dots_check.py;
// returns its exit status, its output in out.
int CheckDotsWithShapely(const std::vector<Ring>& rings, const std::vector<GPoint>& dots, double cell, double band,
                         const std::string& name, std::string& out);
// Every drawn stretch of a move/stroke polyline (a point of strength > 0 and the
// point before it) must have its midpoint in the outline.
int CheckStrokesWithShapely(const std::vector<Ring>& rings, const std::vector<GPoint>& line, const std::string& name,
                            std::string& out);
bool HaveShapely();

} // namespace dottest
