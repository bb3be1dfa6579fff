/*
 * Chooses which pieces of a layout shift left by a cut, and prices and applies such a choice.
 * leastOverlapping finds the choice as a minimum cut, overlapMade sums the cost of a given one,
 * and shifted carries it out. The first two draw on the same costs, meeting for pairs and
 * beforeStart and pastEnd for the strip's ends, so they must change together. The placer is held
 * by reference and has to outlive the object.
 */
#include "nesting/SlackCut.h"

#include "nesting/MinimumCut.h"
#include "nesting/SplitMix64.h"

#include <algorithm>

namespace nesting {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::IntRect;

SlackCut::SlackCut(const StripPlacer &placer, std::vector<IntRect> shapeBoxes, std::vector<IntRect> extents)
    : placer(placer)
    , boxes(std::move(shapeBoxes))
    , extents(std::move(extents))
{
}

IntRect SlackCut::boxAt(const StripPlacer::Placed &p, cInt dx) const
{
    const IntRect &b = boxes[std::size_t(p.shape)];
    return {b.left + p.at.X - dx, b.top + p.at.Y, b.right + p.at.X - dx, b.bottom + p.at.Y};
}

cInt SlackCut::beforeStart(const StripPlacer::Placed &p, cInt dx) const
{
    // With an extent starting at 0, a piece at X 10 shifted by 15 would start at -5, which gives
    // 5.
    return std::max<cInt>(0, dx - p.at.X - extents[std::size_t(p.shape)].left);
}

cInt SlackCut::pastEnd(const StripPlacer::Placed &p, cInt length) const
{
    return std::max<cInt>(0, p.at.X + extents[std::size_t(p.shape)].right - length);
}

SlackCut::Layout SlackCut::shifted(const Layout &layout, const Moves &moves, cInt cut) const
{
    Layout out = layout;
    for (std::size_t i = 0; i < out.size() && i < moves.size(); ++i)
        if (moves[i])
            out[i].at.X -= cut;
    return out;
}

// Each pair comes up in both orders, since either piece may be the one that moves; only m's box is
// shifted. Boxes that merely touch are passed over, and a visitor returning false ends the whole
// walk.
template <typename Visit>
void SlackCut::meeting(const Layout &layout, cInt cut, const Visit &visit) const
{
    for (std::size_t m = 0; m < layout.size(); ++m) {
        const IntRect own = boxAt(layout[m], cut);
        for (std::size_t s = 0; s < layout.size(); ++s) {
            if (s == m)
                continue;
            const IntRect b = boxAt(layout[s], 0);
            if (b.right <= own.left || own.right <= b.left || b.bottom <= own.top || own.bottom <= b.top)
                continue;
            if (!visit(s, m))
                return;
        }
    }
}

double SlackCut::overlapMade(const Layout &layout, const Moves &moves, cInt cut, cInt length, double bound) const
{
    if (moves.size() != layout.size())
        return bound;
    double sum = 0.0;
    for (std::size_t i = 0; i < layout.size(); ++i)
        sum += double(moves[i] ? beforeStart(layout[i], cut) : pastEnd(layout[i], length));
    if (sum >= bound)
        return bound;
    meeting(layout, cut, [&](std::size_t s, std::size_t m) {
        if (moves[s] || !moves[m])
            return true;
        const StripPlacer::Placed &f = layout[s], &p = layout[m];
        // The rest of the bound goes in as the cap, so a deep pair need not be measured in full.
        sum += placer.penetration(f.shape, p.shape, IntPoint(p.at.X - cut - f.at.X, p.at.Y - f.at.Y), nullptr, bound - sum);
        return sum < bound;
    });
    // A cap of 1 or less is ignored by penetration, so the last depth can carry the sum past the
    // bound.
    return std::min(sum, bound);
}

SlackCut::Moves SlackCut::leastOverlapping(const Layout &layout, cInt cut, cInt length, std::uint64_t salt) const
{
    SplitMix64 noise(salt);
    // The top 53 random bits times 2^-53 give a number from 0 to below 1: a draw of 0.5 scales a
    // depth of 8 to 10.
    auto scaled = [&](double depth) { return salt == 0 ? depth : depth * (1.0 + 0.5 * double(noise() >> 11) * 0x1.0p-53); };
    // Staying is the source's side, moving the sink's: an edge from a piece
    // staying to one moving is cut, and weighs the depth they then overlap
    // by; a piece past the new end is tied to the sink by how far (cut if it
    // stays), one that would move past the start to the source by that.
    const std::size_t n = layout.size(), stay = n, move = n + 1;
    MinimumCut graph(n + 2);
    for (std::size_t i = 0; i < n; ++i) {
        graph.addEdge(i, move, double(pastEnd(layout[i], length)));
        graph.addEdge(stay, i, double(beforeStart(layout[i], cut)));
    }
    meeting(layout, cut, [&](std::size_t s, std::size_t m) {
        const StripPlacer::Placed &f = layout[s], &p = layout[m];
        graph.addEdge(s, m, scaled(placer.penetration(f.shape, p.shape, IntPoint(p.at.X - cut - f.at.X, p.at.Y - f.at.Y))));
        return true;
    });
    graph.solve(stay, move);
    Moves moves(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        moves[i] = !graph.sourceSide(i);
    return moves;
}

} // namespace nesting
