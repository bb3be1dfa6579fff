#include "nesting/SlackCut.h"

#include <algorithm>
#include <limits>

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

bool SlackCut::movesAt(const StripPlacer::Placed &p, cInt split) const
{
    const IntRect &e = extents[std::size_t(p.shape)];
    return p.at.X + (e.left + e.right) / 2 > split;
}

IntRect SlackCut::boxAt(const StripPlacer::Placed &p, cInt dx) const
{
    const IntRect &b = boxes[std::size_t(p.shape)];
    return {b.left + p.at.X - dx, b.top + p.at.Y, b.right + p.at.X - dx, b.bottom + p.at.Y};
}

SlackCut::Layout SlackCut::shifted(const Layout &layout, cInt split, cInt cut) const
{
    Layout out = layout;
    for (StripPlacer::Placed &p : out)
        if (movesAt(p, split))
            p.at.X -= cut;
    return out;
}

double SlackCut::overlapMade(const Layout &layout, cInt split, cInt cut, double bound) const
{
    // Only pieces near the split can meet: a staying piece ending left of
    // every moved piece's new start, or a moved piece starting right of
    // every staying piece's end, meets none.
    std::vector<std::size_t> staying, moving;
    cInt stayingEnd = std::numeric_limits<cInt>::min(), movedStart = std::numeric_limits<cInt>::max();
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (movesAt(layout[i], split)) {
            moving.push_back(i);
            movedStart = std::min(movedStart, boxAt(layout[i], cut).left);
        } else {
            staying.push_back(i);
            stayingEnd = std::max(stayingEnd, boxAt(layout[i], 0).right);
        }
    }
    double sum = 0.0;
    for (std::size_t m : moving) {
        const IntRect own = boxAt(layout[m], cut);
        if (own.left >= stayingEnd)
            continue;
        for (std::size_t s : staying) {
            const IntRect b = boxAt(layout[s], 0);
            if (b.right <= movedStart || b.right <= own.left || own.right <= b.left || b.bottom <= own.top || own.bottom <= b.top)
                continue;
            const StripPlacer::Placed &f = layout[s], &p = layout[m];
            sum += placer.penetration(f.shape, p.shape, IntPoint(p.at.X - cut - f.at.X, p.at.Y - f.at.Y), nullptr, bound - sum);
            if (sum >= bound)
                return bound;
        }
    }
    return sum;
}

cInt SlackCut::bestSplit(const Layout &layout, const std::vector<cInt> &splits, cInt cut) const
{
    cInt best = splits.empty() ? 0 : splits.front();
    double least = std::numeric_limits<double>::infinity();
    for (cInt split : splits) {
        const double made = overlapMade(layout, split, cut, least);
        if (made < least) {
            least = made;
            best = split;
        }
    }
    return best;
}

} // namespace nesting
