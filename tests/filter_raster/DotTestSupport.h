#pragma once
#include <string>
#include <vector>

#include "filter/core/GPoint.h"

// Outlines and outside checks shared by the dot-pattern tests.
namespace dottest {

using Ring = std::vector<GPoint>;
Ring Square(double x0, double y0, double x1, double y1);
Ring Star(double cx, double cy, double outer, double inner, int tips);
Ring Ellipse(double rx, double ry, int n);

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
