/*
 * Measures how far a shape's box lies outside the strip. range turns the box into the positions
 * its origin may take, axisExit finds the shortest way into them on one axis, and exit and depth
 * combine both axes. An inverted range, from a shape too large, is still used.
 */
#include "nesting/StripOverhang.h"

#include <algorithm>
#include <cmath>

namespace nesting {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::IntRect;

StripOverhang::StripOverhang(std::vector<IntRect> extents, cInt width)
    : extents(std::move(extents))
    , width(width)
{
}

bool StripOverhang::range(int shape, cInt length, IntRect &r) const
{
    const IntRect &e = extents[std::size_t(shape)];
    // A box from -10 to 30 in a length of 100 allows X from 10 to 70; a shape at 85 then has an
    // exit of -15.
    r = {-e.left, -e.top, length - e.right, width - e.bottom};
    return r.left <= r.right && r.top <= r.bottom;
}

cInt StripOverhang::axisExit(cInt at, cInt low, cInt high) const
{
    if (at < low || high < low)
        return low - at;
    return at > high ? high - at : 0;
}

IntPoint StripOverhang::exit(int shape, const IntPoint &at, cInt length) const
{
    IntRect r;
    range(shape, length, r);
    return IntPoint(axisExit(at.X, r.left, r.right), axisExit(at.Y, r.top, r.bottom));
}

double StripOverhang::depth(int shape, const IntPoint &at, cInt length) const
{
    IntRect r;
    range(shape, length, r);
    const IntPoint e(axisExit(at.X, r.left, r.right), axisExit(at.Y, r.top, r.bottom));
    // What no move can take inside counts too, so that such a layout never
    // passes as separated.
    const double beyond = double(std::max<cInt>(0, r.left - r.right) + std::max<cInt>(0, r.top - r.bottom));
    return std::hypot(double(e.X), double(e.Y)) + beyond;
}

} // namespace nesting
