#include "nesting/StripPlacer.h"

#include "nesting/NoFitPolygon.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace nesting {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using Wide = long double; // products of two engine coordinates stay exact

Wide cross(const IntPoint &o, const IntPoint &a, const IntPoint &b)
{
    return Wide(a.X - o.X) * Wide(b.Y - o.Y) - Wide(a.Y - o.Y) * Wide(b.X - o.X);
}

struct Box
{
    cInt minX, minY, maxX, maxY;
};

Box boxOf(const Path &p)
{
    Box b{p.front().X, p.front().Y, p.front().X, p.front().Y};
    for (const IntPoint &v : p) {
        b.minX = std::min(b.minX, v.X);
        b.maxX = std::max(b.maxX, v.X);
        b.minY = std::min(b.minY, v.Y);
        b.maxY = std::max(b.maxY, v.Y);
    }
    return b;
}

// Where a shape's origin may not go around another shape at the origin.
struct Nfp
{
    Path outer;
    ClipperLib::Paths holes;
    Box box;
};

// Sum of two convex counter-clockwise rings: their edges merged by angle.
Path convexSum(Path p, Path q)
{
    auto lowest = [](Path &r) {
        const auto it = std::min_element(r.begin(), r.end(), [](const IntPoint &a, const IntPoint &b) {
            return a.Y < b.Y || (a.Y == b.Y && a.X < b.X);
        });
        std::rotate(r.begin(), it, r.end());
    };
    lowest(p);
    lowest(q);
    const std::size_t n = p.size(), m = q.size();
    p.push_back(p[0]);
    p.push_back(p[1]);
    q.push_back(q[0]);
    q.push_back(q[1]);
    Path out;
    out.reserve(n + m);
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        out.emplace_back(p[i].X + q[j].X, p[i].Y + q[j].Y);
        const Wide c = Wide(p[i + 1].X - p[i].X) * Wide(q[j + 1].Y - q[j].Y) - Wide(p[i + 1].Y - p[i].Y) * Wide(q[j + 1].X - q[j].X);
        if (c >= 0 && i < n)
            ++i;
        if (c <= 0 && j < m)
            ++j;
    }
    return out;
}

// Strictly inside a convex counter-clockwise ring: the fan triangle of the
// point's direction from the first vertex, found by bisection.
bool insideConvex(const Path &ring, const IntPoint &p)
{
    const std::size_t n = ring.size();
    if (n < 3 || !(cross(ring[0], ring[1], p) > 0) || !(cross(ring[0], ring[n - 1], p) < 0))
        return false;
    std::size_t lo = 1, hi = n - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (cross(ring[0], ring[mid], p) >= 0)
            lo = mid;
        else
            hi = mid;
    }
    return cross(ring[lo], ring[lo + 1], p) > 0;
}

// A point turned about the origin by quarter turns: exact.
IntPoint quarterTurned(const IntPoint &v, int quarters)
{
    switch (quarters & 3) {
    case 1: return IntPoint(-v.Y, v.X);
    case 2: return IntPoint(-v.X, -v.Y);
    case 3: return IntPoint(v.Y, -v.X);
    default: return v;
    }
}

Path quarterTurned(const Path &ring, int quarters)
{
    Path out;
    out.reserve(ring.size());
    for (const IntPoint &v : ring)
        out.push_back(quarterTurned(v, quarters));
    return out;
}

Box quarterTurned(const Box &b, int quarters)
{
    const IntPoint a = quarterTurned(IntPoint(b.minX, b.minY), quarters), c = quarterTurned(IntPoint(b.maxX, b.maxY), quarters);
    return {std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y)};
}

} // namespace

Path StripPlacer::convexHull(const Path &ring)
{
    Path pts = ring;
    std::sort(pts.begin(), pts.end(), [](const IntPoint &a, const IntPoint &b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3)
        return pts;
    Path hull(2 * pts.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0)
            --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

struct StripPlacer::Impl
{
    std::vector<Path> shapes;
    std::vector<Box> boxes;
    std::vector<ShapeTurn> turns;
    std::vector<Path> firstTurns; // per piece, its ring in the first turn
    bool convex = false;
    cInt width = 0;
    // Per ordered pair of pieces and quarter turn of the orbiter relative to
    // the stationary piece in its first turn.
    mutable std::vector<std::shared_ptr<const Nfp>> nfps;

    // A no-fit polygon as stored, and the quarter turns that make it the one
    // of the shapes asked for.
    struct Turned
    {
        std::shared_ptr<const Nfp> nfp;
        int quarters;
    };
    Turned nfp(int stationary, int orbiter) const;
    std::shared_ptr<const Nfp> stored(int stationary, int orbiter, int quarters) const;
};

StripPlacer::StripPlacer(std::vector<Path> shapes, bool convex, cInt width, std::vector<ShapeTurn> turns)
    : d(new Impl)
{
    d->convex = convex;
    d->width = width;
    for (Path &s : shapes) {
        if (!ClipperLib::Orientation(s))
            ClipperLib::ReversePath(s);
        d->boxes.push_back(boxOf(s));
    }
    if (turns.size() != shapes.size()) {
        turns.clear();
        for (std::size_t i = 0; i < shapes.size(); ++i)
            turns.push_back({int(i), 0});
    }
    int pieces = 0;
    for (const ShapeTurn &t : turns)
        pieces = std::max(pieces, t.piece + 1);
    d->firstTurns.resize(std::size_t(pieces));
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (d->firstTurns[turns[i].piece].empty())
            d->firstTurns[turns[i].piece] = quarterTurned(shapes[i], -turns[i].quarterTurns);
    d->shapes = std::move(shapes);
    d->turns = std::move(turns);
    d->nfps.resize(std::size_t(pieces) * std::size_t(pieces) * 4);
}

StripPlacer::~StripPlacer() = default;

StripPlacer::Impl::Turned StripPlacer::Impl::nfp(int stationary, int orbiter) const
{
    // With A in its first turn: NFP(turn_s A, turn_o B) = turn_s NFP(A, turn_(o-s) B),
    // and NFP(A, turn_r B) = turn_(r+2) NFP(B, turn_(-r) A).
    const ShapeTurn &s = turns[stationary], &o = turns[orbiter];
    const int r = (o.quarterTurns - s.quarterTurns) & 3;
    if (s.piece <= o.piece)
        return {stored(s.piece, o.piece, r), s.quarterTurns};
    return {stored(o.piece, s.piece, (4 - r) & 3), (s.quarterTurns + r + 2) & 3};
}

std::shared_ptr<const Nfp> StripPlacer::Impl::stored(int stationary, int orbiter, int quarters) const
{
    std::shared_ptr<const Nfp> &slot = nfps[(std::size_t(stationary) * firstTurns.size() + std::size_t(orbiter)) * 4 + std::size_t(quarters)];
    std::shared_ptr<const Nfp> known = std::atomic_load(&slot);
    if (known)
        return known;
    auto fresh = std::make_shared<Nfp>();
    const Path &a = firstTurns[stationary];
    const Path b = quarterTurned(firstTurns[orbiter], quarters);
    if (convex) {
        Path minusB;
        minusB.reserve(b.size());
        for (const IntPoint &v : b)
            minusB.emplace_back(-v.X, -v.Y);
        fresh->outer = convexSum(a, minusB);
    } else {
        // Positions of b's first vertex; moved to those of its origin.
        auto closed = [](Path r) {
            ClipperLib::ReversePath(r);
            r.push_back(r.front());
            return r;
        };
        const ClipperLib::Paths rings = computeNoFitPolygon(closed(a), closed(b));
        const Path cb = closed(b);
        for (std::size_t i = 0; i < rings.size(); ++i) {
            Path r;
            r.reserve(rings[i].size());
            for (std::size_t k = 0; k + 1 < rings[i].size(); ++k)
                r.emplace_back(rings[i][k].X - cb.front().X, rings[i][k].Y - cb.front().Y);
            if (i == 0)
                fresh->outer = std::move(r);
            else
                fresh->holes.push_back(std::move(r));
        }
    }
    if (fresh->outer.size() < 3)
        fresh->outer = {{0, 0}, {0, 0}, {0, 0}};
    fresh->box = boxOf(fresh->outer);
    std::shared_ptr<const Nfp> done = fresh;
    std::atomic_store(&slot, done);
    return done;
}

std::size_t StripPlacer::prepareNoFitPolygon(int stationary, int orbiter) const
{
    const Impl::Turned t = d->nfp(stationary, orbiter);
    std::size_t vertices = t.nfp->outer.size();
    for (const Path &h : t.nfp->holes)
        vertices += h.size();
    return vertices;
}

bool StripPlacer::place(const std::vector<std::vector<int>> &choices, std::vector<Placed> &out,
                        const std::function<bool()> &shouldStop) const
{
    out.clear();
    cInt pileRight = 0;
    struct Obstacle
    {
        std::shared_ptr<const Nfp> nfp;
        int quarters;
        IntPoint at;
        Box box;
    };
    std::vector<Obstacle> obstacles;
    std::vector<std::pair<double, IntPoint>> candidates;
    for (const std::vector<int> &turns : choices) {
        if (shouldStop())
            throw Stopped();
        Placed best;
        double bestScore = std::numeric_limits<double>::infinity();
        for (int shape : turns) {
            const Box &sb = d->boxes[shape];
            const cInt xlo = -sb.minX, ylo = -sb.minY, yhi = d->width - sb.maxY;
            if (yhi < ylo)
                continue;
            obstacles.clear();
            for (const Placed &p : out) {
                const Impl::Turned t = d->nfp(p.shape, shape);
                Obstacle o{t.nfp, t.quarters, p.at, quarterTurned(t.nfp->box, t.quarters)};
                o.box = {o.box.minX + p.at.X, o.box.minY + p.at.Y, o.box.maxX + p.at.X, o.box.maxY + p.at.Y};
                obstacles.push_back(std::move(o));
                if (shouldStop())
                    throw Stopped();
            }
            const double cx = 0.5 * double(sb.minX + sb.maxX), cy = 0.5 * double(sb.minY + sb.maxY);
            auto score = [&](const IntPoint &t) {
                const double right = double(std::max(pileRight, t.X + sb.maxX));
                return right + 0.25 * (double(t.X) + cx) + 0.05 * (double(t.Y) + cy);
            };
            candidates.clear();
            auto consider = [&](cInt x, cInt y) {
                if (x >= xlo && y >= ylo && y <= yhi) {
                    const IntPoint t(x, y);
                    const double s = score(t);
                    if (s < bestScore)
                        candidates.emplace_back(s, t);
                }
            };
            consider(xlo, ylo);
            consider(xlo, yhi);
            for (const Obstacle &o : obstacles) {
                auto ring = [&](const Path &r) {
                    for (std::size_t i = 0; i < r.size(); ++i) {
                        const IntPoint ra = quarterTurned(r[i], o.quarters), rb = quarterTurned(r[(i + 1) % r.size()], o.quarters);
                        const IntPoint a(ra.X + o.at.X, ra.Y + o.at.Y);
                        const IntPoint b(rb.X + o.at.X, rb.Y + o.at.Y);
                        consider(a.X, a.Y);
                        // Crossings of the strip's edges and the left end.
                        for (cInt line : {ylo, yhi}) {
                            if ((a.Y < line && b.Y > line) || (a.Y > line && b.Y < line)) {
                                const double x = double(a.X) + double(b.X - a.X) * double(line - a.Y) / double(b.Y - a.Y);
                                consider(cInt(std::floor(x)), line);
                                consider(cInt(std::ceil(x)), line);
                            }
                        }
                        if ((a.X < xlo && b.X > xlo) || (a.X > xlo && b.X < xlo)) {
                            const double y = double(a.Y) + double(b.Y - a.Y) * double(xlo - a.X) / double(b.X - a.X);
                            consider(xlo, cInt(std::floor(y)));
                            consider(xlo, cInt(std::ceil(y)));
                        }
                    }
                };
                ring(o.nfp->outer);
                for (const Path &h : o.nfp->holes)
                    ring(h);
            }
            std::sort(candidates.begin(), candidates.end(),
                      [](const auto &a, const auto &b) { return a.first < b.first; });
            std::size_t lastBlocker = 0;
            auto blockedBy = [&](const Obstacle &o, const IntPoint &t) {
                if (t.X <= o.box.minX || t.X >= o.box.maxX || t.Y <= o.box.minY || t.Y >= o.box.maxY)
                    return false;
                const IntPoint rel = quarterTurned(IntPoint(t.X - o.at.X, t.Y - o.at.Y), -o.quarters);
                if (d->convex)
                    return insideConvex(o.nfp->outer, rel);
                if (ClipperLib::PointInPolygon(rel, o.nfp->outer) != 1)
                    return false;
                for (const Path &h : o.nfp->holes)
                    if (ClipperLib::PointInPolygon(rel, h) != 0)
                        return false;
                return true;
            };
            std::size_t tested = 0;
            for (const auto &c : candidates) {
                if (c.first >= bestScore)
                    break;
                if ((++tested & 1023u) == 0 && shouldStop())
                    throw Stopped();
                bool blocked = lastBlocker < obstacles.size() && blockedBy(obstacles[lastBlocker], c.second);
                for (std::size_t k = 0; !blocked && k < obstacles.size(); ++k) {
                    if (k != lastBlocker && blockedBy(obstacles[k], c.second)) {
                        blocked = true;
                        lastBlocker = k;
                    }
                }
                if (!blocked) {
                    bestScore = c.first;
                    best = {shape, c.second};
                    break;
                }
            }
        }
        if (best.shape < 0)
            return false;
        pileRight = std::max(pileRight, best.at.X + d->boxes[best.shape].maxX);
        out.push_back(best);
    }
    return true;
}

} // namespace nesting
