#include "nesting/RingBands.h"

#include <algorithm>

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
    const std::size_t bands = std::max<std::size_t>(1, n / kEdgesPerBand);
    // Spans of any size without overflow: the last band ends at maxY or after.
    bandHeight = (maxY - minY) / ClipperLib::cInt(bands) + 1;
    firstEdge.assign(bands + 1, 0);
    auto span = [&](std::size_t i, std::size_t &b0, std::size_t &b1) {
        const ClipperLib::cInt a = ring[i].Y, b = ring[(i + 1) % n].Y;
        b0 = bandOf(std::min(a, b));
        b1 = bandOf(std::max(a, b));
    };
    std::size_t b0, b1;
    for (std::size_t i = 0; i < n; ++i) {
        span(i, b0, b1);
        for (std::size_t b = b0; b <= b1; ++b)
            ++firstEdge[b + 1];
    }
    for (std::size_t b = 0; b < bands; ++b)
        firstEdge[b + 1] += firstEdge[b];
    edges.resize(firstEdge[bands]);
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
        if ((ip.Y < pt.Y) != (ipNext.Y < pt.Y)) {
            if (ip.X >= pt.X && ipNext.X > pt.X) {
                result = 1 - result;
            } else if (ip.X >= pt.X || ipNext.X > pt.X) {
                const double d = double(ip.X - pt.X) * double(ipNext.Y - pt.Y) - double(ipNext.X - pt.X) * double(ip.Y - pt.Y);
                if (d == 0)
                    return -1;
                if ((d > 0) == (ipNext.Y > ip.Y))
                    result = 1 - result;
            }
        }
    }
    return result;
}

} // namespace nesting
