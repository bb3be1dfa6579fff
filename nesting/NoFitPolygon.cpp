#include "nesting/NoFitPolygon.h"

#include "nesting/RegionArea.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace nesting {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using Big = __int128; // products of two coordinate differences stay exact

struct Vec
{
    cInt x, y;
};

Big cross(const Vec &a, const Vec &b)
{
    return Big(a.x) * b.y - Big(a.y) * b.x;
}

int turnOf(const IntPoint &a, const IntPoint &b, const IntPoint &c)
{
    const Big t = cross({b.X - a.X, b.Y - a.Y}, {c.X - b.X, c.Y - b.Y});
    return t > 0 ? 1 : t < 0 ? -1 : 0;
}

Path open(const Path &closed)
{
    Path p = closed;
    if (p.size() > 1 && p.front() == p.back())
        p.pop_back();
    return p;
}

Path relativeTo(const Path &p, const IntPoint &origin)
{
    Path r;
    r.reserve(p.size());
    for (const IntPoint &v : p)
        r.push_back(IntPoint(v.X - origin.X, v.Y - origin.Y));
    return r;
}

Path reflected(const Path &p)
{
    Path r;
    r.reserve(p.size());
    for (const IntPoint &v : p)
        r.push_back(IntPoint(-v.X, -v.Y));
    return r;
}

Path translated(const Path &p, cInt dx, cInt dy)
{
    Path r;
    r.reserve(p.size());
    for (const IntPoint &v : p)
        r.push_back(IntPoint(v.X + dx, v.Y + dy));
    return r;
}

// A point well inside a ring, or false when the ring is too thin to matter.
bool interiorPoint(const Path &ring, IntPoint &out)
{
    double scale = 0.0;
    for (const IntPoint &v : ring)
        scale = std::max(scale, double(std::max(std::llabs(v.X), std::llabs(v.Y))));
    const double delta = std::max(1.0, scale * 1e-9);
    Path outer = ring;
    if (!ClipperLib::Orientation(outer))
        ClipperLib::ReversePath(outer);
    ClipperLib::ClipperOffset offset;
    offset.AddPath(outer, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    Paths inner;
    offset.Execute(inner, -delta);
    for (const Path &p : inner) {
        if (p.size() < 3 || !ClipperLib::Orientation(p))
            continue;
        // The centre of the first corner's triangle stays inside the shrunk ring.
        const IntPoint &a = p[p.size() - 1], &b = p[0], &c = p[1];
        out = IntPoint((a.X + b.X + c.X) / 3, (a.Y + b.Y + c.Y) / 3);
        if (ClipperLib::PointInPolygon(out, outer) == 1)
            return true;
        out = b;
        return true;
    }
    return false;
}

// Counter-clockwise, without the repeated first vertex, repeated points or
// vertices on a straight run; false when fewer than three remain.
bool prepared(const Path &closed, Path &ring)
{
    ring = open(closed);
    if (!ClipperLib::Orientation(ring))
        ClipperLib::ReversePath(ring);
    bool changed = true;
    while (changed && ring.size() >= 3) {
        changed = false;
        Path kept;
        kept.reserve(ring.size());
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
            const IntPoint &a = kept.empty() ? ring[(i + n - 1) % n] : kept.back();
            const IntPoint &b = ring[i], &c = ring[(i + 1) % n];
            if (b == a || turnOf(a, b, c) == 0)
                changed = true;
            else
                kept.push_back(b);
        }
        ring.swap(kept);
    }
    return ring.size() >= 3;
}

// The sweep or the convolution, merged, to the no-fit polygon: the largest
// ring outside, holes only where the orbiter really fits (rounded crossings
// can leave slivers).
NoFitPolygon fromMerged(const Paths &merged, const Path &s, const Path &o, const IntPoint &o0)
{
    int outerIndex = -1;
    double outerArea = 0.0;
    for (int i = 0; i < int(merged.size()); ++i) {
        const double a = ClipperLib::Area(merged[i]);
        if (a > outerArea) {
            outerArea = a;
            outerIndex = i;
        }
    }
    if (outerIndex < 0)
        return {};

    const double sArea = std::fabs(ClipperLib::Area(s));
    NoFitPolygon result;
    result.push_back(merged[outerIndex]);
    for (int i = 0; i < int(merged.size()); ++i) {
        if (i == outerIndex || ClipperLib::Area(merged[i]) >= 0.0)
            continue;
        IntPoint at;
        if (!interiorPoint(merged[i], at))
            continue;
        const Path placed = translated(relativeTo(o, o0), at.X, at.Y);
        if (clippedArea({s}, {placed}, ClipperLib::ctIntersection) <= sArea * 1e-9)
            result.push_back(merged[i]);
    }
    // libnest2d: outer clockwise, holes counter-clockwise, rings closed.
    for (Path &p : result) {
        ClipperLib::ReversePath(p);
        p.push_back(p.front());
    }
    return result;
}

// Directions by their angle from the positive x axis, counter-clockwise.
bool angleLess(const Vec &a, const Vec &b)
{
    const int ha = a.y < 0 || (a.y == 0 && a.x < 0), hb = b.y < 0 || (b.y == 0 && b.x < 0);
    return ha != hb ? ha < hb : cross(a, b) > 0;
}

// A ring's edge directions and their order by angle.
struct Directions
{
    std::vector<Vec> of;
    std::vector<std::uint32_t> sorted;

    Directions() = default;
    explicit Directions(const Path &ring)
    {
        const std::size_t n = ring.size();
        of.resize(n);
        sorted.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            of[i] = {ring[(i + 1) % n].X - ring[i].X, ring[(i + 1) % n].Y - ring[i].Y};
            sorted[i] = std::uint32_t(i);
        }
        std::sort(sorted.begin(), sorted.end(), [this](std::uint32_t a, std::uint32_t b) { return angleLess(of[a], of[b]); });
    }

    // Per direction of other, where it would go in this order: before the
    // equal ones (lower bound) or after them (upper bound). Both orders
    // walked together, as a merge.
    void ranks(const Directions &other, bool after, std::vector<std::uint32_t> &out) const
    {
        out.resize(other.of.size());
        std::size_t k = 0;
        for (std::uint32_t i : other.sorted) {
            const Vec &v = other.of[i];
            while (k < sorted.size() && (after ? !angleLess(v, of[sorted[k]]) : angleLess(of[sorted[k]], v)))
                ++k;
            out[i] = std::uint32_t(k);
        }
    }

    // Calls visit with every edge whose direction lies counter-clockwise from
    // a to b (less than half a turn), given where a and b go in the order.
    template<typename Visit>
    void between(const Vec &a, const Vec &b, std::size_t lo, std::size_t hi, const Visit &visit) const
    {
        if (angleLess(a, b)) {
            for (std::size_t k = lo; k < hi; ++k)
                visit(sorted[k]);
        } else {
            for (std::size_t k = lo; k < sorted.size(); ++k)
                visit(sorted[k]);
            for (std::size_t k = 0; k < hi; ++k)
                visit(sorted[k]);
        }
    }
};

struct Edge
{
    std::uint64_t from, to; // nodes: stationary vertex * orbiter size + orbiter vertex
};

// The convolution of two counter-clockwise rings as closed cycles; false
// when its edges do not close up (never for sound input).
bool convolution(const Path &p, const Directions &e, const Path &q, const Directions &f, Paths &cycles)
{
    const std::size_t n = p.size(), m = q.size();
    auto node = [m](std::size_t i, std::size_t j) { return std::uint64_t(i) * m + j; };
    // Scratch kept per thread: tens of thousands of pairs are computed.
    thread_local std::vector<Edge> edges;
    thread_local std::vector<char> used;
    thread_local std::vector<std::uint32_t> pInQ, qInP;
    edges.clear();
    edges.reserve(4 * (n + m));
    // Ties between equal directions are decided as an infinitesimal turn of q
    // would: a direction at the start of p's turns counts, at the start of
    // q's turns not. So every vertex has as many edges in as out.
    f.ranks(e, false, pInQ);
    e.ranks(f, true, qInP);
    for (std::size_t i = 0; i < n; ++i) {
        // q's edges swept at p's vertex i, backwards where p turns right.
        const std::size_t before = (i + n - 1) % n;
        const Vec &in = e.of[before], &out = e.of[i];
        if (cross(in, out) > 0)
            f.between(in, out, pInQ[before], pInQ[i], [&](std::size_t j) { edges.push_back({node(i, j), node(i, (j + 1) % m)}); });
        else
            f.between(out, in, pInQ[i], pInQ[before], [&](std::size_t j) { edges.push_back({node(i, (j + 1) % m), node(i, j)}); });
    }
    for (std::size_t j = 0; j < m; ++j) {
        const std::size_t before = (j + m - 1) % m;
        const Vec &in = f.of[before], &out = f.of[j];
        if (cross(in, out) > 0)
            e.between(in, out, qInP[before], qInP[j], [&](std::size_t i) { edges.push_back({node(i, j), node((i + 1) % n, j)}); });
        else
            e.between(out, in, qInP[j], qInP[before], [&](std::size_t i) { edges.push_back({node((i + 1) % n, j), node(i, j)}); });
    }
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.from < b.from; });
    used.assign(edges.size(), 0);
    // First unused edge leaving each node, found by bisection.
    auto leaving = [&](std::uint64_t from) -> std::size_t {
        auto it = std::lower_bound(edges.begin(), edges.end(), from, [](const Edge &e, std::uint64_t v) { return e.from < v; });
        for (std::size_t k = std::size_t(it - edges.begin()); k < edges.size() && edges[k].from == from; ++k)
            if (!used[k])
                return k;
        return edges.size();
    };
    auto point = [&](std::uint64_t v) {
        const IntPoint &a = p[v / m], &b = q[v % m];
        return IntPoint(a.X + b.X, a.Y + b.Y);
    };
    // A walk ends where no unused edge leaves; where each vertex has as many
    // edges in as out, that is where it began.
    for (std::size_t start = 0; start < edges.size(); ++start) {
        if (used[start])
            continue;
        Path cycle;
        std::size_t k = start, last = start;
        while (k < edges.size()) {
            used[k] = 1;
            cycle.push_back(point(edges[k].from));
            last = k;
            k = leaving(edges[k].to);
        }
        if (edges[last].to != edges[start].from)
            return false;
        cycles.push_back(std::move(cycle));
    }
    return true;
}

} // namespace

NoFitPolygon sweptNoFitPolygon(const Path &stationaryClosed, const Path &orbiterClosed)
{
    // Counter-clockwise for Clipper, so that the union below adds up.
    Path s = open(stationaryClosed);
    Path o = open(orbiterClosed);
    if (!ClipperLib::Orientation(s))
        ClipperLib::ReversePath(s);
    if (!ClipperLib::Orientation(o))
        ClipperLib::ReversePath(o);
    if (s.size() < 3 || o.size() < 3)
        return {};
    // Orbiter positions are those of its first vertex: A ⊕ (−(B − b0)).
    // Relative to the orbiter's first vertex as given, whatever the turning.
    const IntPoint o0 = orbiterClosed.front();
    const Path minusO = reflected(relativeTo(o, o0));

    Paths sweep;
    ClipperLib::MinkowskiSum(minusO, s, sweep, true);
    // The edge sweep leaves the inside of either outline open when the other
    // is smaller; both outlines placed once close it.
    ClipperLib::Clipper clipper;
    clipper.AddPaths(sweep, ClipperLib::ptSubject, true);
    clipper.AddPath(translated(s, minusO.front().X, minusO.front().Y), ClipperLib::ptSubject, true);
    clipper.AddPath(translated(minusO, s.front().X, s.front().Y), ClipperLib::ptSubject, true);
    Paths merged;
    clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return fromMerged(merged, s, o, o0);
}

struct PreparedOutline::Data
{
    Path closed; // as given
    bool usable = false;
    Path ring;   // counter-clockwise, cleaned
    IntPoint first;
    Path reflected; // the ring reflected through the first vertex as given
    Directions ringDirections, reflectedDirections;
};

PreparedOutline::PreparedOutline(const Path &closed)
    : d(new Data)
{
    d->closed = closed;
    d->usable = !closed.empty() && prepared(closed, d->ring);
    if (!d->usable)
        return;
    d->first = closed.front();
    // Reflected through a point, the orbiter keeps its orientation.
    d->reflected = reflected(relativeTo(d->ring, d->first));
    d->ringDirections = Directions(d->ring);
    d->reflectedDirections = Directions(d->reflected);
}

const Path &PreparedOutline::closed() const
{
    return d->closed;
}

PreparedOutline::~PreparedOutline() = default;
PreparedOutline::PreparedOutline(PreparedOutline &&) noexcept = default;
PreparedOutline &PreparedOutline::operator=(PreparedOutline &&) noexcept = default;

NoFitPolygon computeNoFitPolygon(const Path &stationaryClosed, const Path &orbiterClosed)
{
    return computeNoFitPolygon(PreparedOutline(stationaryClosed), PreparedOutline(orbiterClosed));
}

NoFitPolygon computeNoFitPolygon(const PreparedOutline &stationary, const PreparedOutline &orbiter)
{
    const PreparedOutline::Data &s = stationary.data(), &o = orbiter.data();
    if (!o.usable || !s.usable)
        return {};
    Paths cycles;
    if (!convolution(s.ring, s.ringDirections, o.reflected, o.reflectedDirections, cycles))
        return sweptNoFitPolygon(s.closed, o.closed);
    // Points the convolution winds around, however often, are in the sum.
    ClipperLib::Clipper clipper;
    clipper.AddPaths(cycles, ClipperLib::ptSubject, true);
    Paths merged;
    clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return fromMerged(merged, s.ring, o.ring, o.first);
}

} // namespace nesting
