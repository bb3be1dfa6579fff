/*
 * Sorts a ring's edges into horizontal bands of equal height and answers point-in-ring and
 * nearest-edge queries from the bands near the point. The constructor lays the index out flat: one
 * array of edge numbers grouped by band, and one of where each group starts. Only edge numbers are
 * kept, so a query must be given the same ring, unchanged. A ring of fewer than three vertices
 * leaves the index empty, which both queries check before they use it.
 */
#include "nesting/RingBands.h"

#include <algorithm>
#include <cstddef>

namespace nesting {

namespace {

// Some four edges a band: the bands cost a quarter of the ring's memory.
constexpr std::size_t kEdgesPerBand = 4;

} // namespace

RingBands::RingBands(const ClipperLib::IntPoint *ring, std::size_t n, std::pmr::memory_resource *memory)
    : firstEdge(memory)
    , edges(memory)
{
    if (n < 3)
        return;
    minY = maxY = ring[0].Y;
    for (std::size_t i = 0; i < n; ++i) {
        minY = std::min(minY, ring[i].Y);
        maxY = std::max(maxY, ring[i].Y);
    }
    // Ten vertices make 2 bands; over Y 0 to 9 each is 9 / 2 + 1 = 5 high, so Y 4 falls in band 0
    // and Y 5 in band 1.
    const std::size_t bands = std::max<std::size_t>(1, n / kEdgesPerBand);
    // Spans of any size without overflow: the last band ends at maxY or after.
    bandHeight = (maxY - minY) / ClipperLib::cInt(bands) + 1;
    firstEdge.assign(bands + 1, 0);
    // First and last band an edge reaches; it is listed in all bands between them, a horizontal
    // edge in just one.
    auto span = [&](std::size_t i, std::size_t &b0, std::size_t &b1) {
        const ClipperLib::cInt a = ring[i].Y, b = ring[(i + 1) % n].Y;
        b0 = bandOf(std::min(a, b));
        b1 = bandOf(std::max(a, b));
    };
    std::size_t b0, b1;
    // Counting sort: counts go one slot up, so that the running sum below turns them into starting
    // positions.
    for (std::size_t i = 0; i < n; ++i) {
        span(i, b0, b1);
        for (std::size_t b = b0; b <= b1; ++b)
            ++firstEdge[b + 1];
    }
    for (std::size_t b = 0; b < bands; ++b)
        firstEdge[b + 1] += firstEdge[b];
    edges.resize(firstEdge[bands]);
    // The next free slot of each band; firstEdge itself must keep the starts.
    std::vector<std::uint32_t> fill(firstEdge.begin(), firstEdge.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        span(i, b0, b1);
        for (std::size_t b = b0; b <= b1; ++b)
            edges[fill[b]++] = std::uint32_t(i);
    }
}

int RingBands::pointIn(const ClipperLib::IntPoint *ring, std::size_t n, const ClipperLib::IntPoint &pt) const
{
    if (pt.Y < minY || pt.Y > maxY || firstEdge.empty())
        return 0;
    const std::size_t band = bandOf(pt.Y);
    int result = 0;
    for (std::uint32_t k = firstEdge[band]; k < firstEdge[band + 1]; ++k) {
        const std::size_t i = edges[k];
        const ClipperLib::IntPoint &ip = ring[i], &ipNext = ring[i + 1 == n ? 0 : i + 1];
        // Clipper's test of one edge, its floating-point rounding included.
        if (ipNext.Y == pt.Y) {
            if (ipNext.X == pt.X || (ip.Y == pt.Y && ((ipNext.X > pt.X) == (ip.X < pt.X))))
                return -1;
        }
        // Half-open in Y, so that a ring passing the point's level at a vertex is counted as
        // crossing once, not twice.
        if ((ip.Y < pt.Y) != (ipNext.Y < pt.Y)) {
            // With both ends to the right the edge surely crosses the ray towards greater X; only
            // ends on different sides need the cross product.
            if (ip.X >= pt.X && ipNext.X > pt.X) {
                result = 1 - result;
            } else if (ip.X >= pt.X || ipNext.X > pt.X) {
                const double d = double(ip.X - pt.X) * double(ipNext.Y - pt.Y) - double(ipNext.X - pt.X) * double(ip.Y - pt.Y);
                // Zero puts the point on the edge; otherwise the sign, held against the edge's
                // direction in Y, tells whether the crossing lies to the right.
                if (d == 0)
                    return -1;
                if ((d > 0) == (ipNext.Y > ip.Y))
                    result = 1 - result;
            }
        }
    }
    return result;
}

double RingBands::nearestSquared(const ClipperLib::IntPoint *ring, std::size_t n, const ClipperLib::IntPoint &p, double bound,
                                 std::size_t *nearestEdge) const
{
    if (firstEdge.empty())
        return bound;
    const double px = double(p.X), py = double(p.Y);
    double best = bound;
    auto edge = [&](std::size_t i) {
        const double d = nearerSquared(ring[i], ring[i + 1 == n ? 0 : i + 1], px, py, best);
        if (d < best && nearestEdge)
            *nearestEdge = i;
        best = d;
    };
    // A short ring: each edge once is as fast.
    if (n <= 16) {
        for (std::size_t i = 0; i < n; ++i)
            edge(i);
        return best;
    }
    const std::ptrdiff_t bands = std::ptrdiff_t(firstEdge.size()) - 1;
    // A point above or below the ring starts from the end band nearest to it.
    const std::ptrdiff_t home = std::ptrdiff_t(bandOf(std::min(std::max(p.Y, minY), maxY)));
    // Squared vertical distance from p to a band: no part of an edge inside the band can be
    // nearer.
    auto gap = [&](std::ptrdiff_t b) {
        const double lo = double(minY) + double(b) * double(bandHeight), hi = lo + double(bandHeight);
        const double g = py < lo ? lo - py : (py > hi ? py - hi : 0.0);
        return g * g;
    };
    std::size_t visited = 0;
    for (std::ptrdiff_t r = 0;; ++r) {
        bool any = false;
        // For r = 0 both entries are the home band; the test of any stops a second visit.
        for (std::ptrdiff_t b : {home - r, home + r}) {
            if (b < 0 || b >= bands || (r == 0 && any) || gap(b) >= best)
                continue;
            any = true;
            for (std::uint32_t k = firstEdge[std::size_t(b)]; k < firstEdge[std::size_t(b) + 1]; ++k)
                edge(edges[k]);
            visited += firstEdge[std::size_t(b) + 1] - firstEdge[std::size_t(b)];
        }
        // Far from every edge (deep inside a long ring): the bands would
        // visit edges again and again; each edge once is cheaper then.
        if (visited > n) {
            for (std::size_t i = 0; i < n; ++i)
                edge(i);
            break;
        }
        // Gaps grow with r and best only shrinks, so once both sides are past the end or too far,
        // no later band can help.
        if (!any && (home - r < 0 || gap(home - r) >= best) && (home + r >= bands || gap(home + r) >= best))
            break;
    }
    return best;
}

} // namespace nesting
