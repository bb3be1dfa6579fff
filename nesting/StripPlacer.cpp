#include "nesting/StripPlacer.h"

#include "nesting/BoxPairSweep.h"
#include "nesting/DepthField.h"
#include "nesting/InscribedCircles.h"
#include "nesting/NoFitPolygon.h"
#include "nesting/PreparedOutline.h"
#include "nesting/QuarterTurn.h"
#include "nesting/RingBands.h"
#include "nesting/SharedArena.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>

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

template<typename Ring>
Box boxOf(const Ring &p)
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

using Ring = std::pmr::vector<IntPoint>;

// Where a shape's origin may not go around another shape at the origin.
struct Nfp
{
    explicit Nfp(std::pmr::memory_resource *memory)
        : outer(memory)
        , holes(memory)
        , bands(memory)
    {
    }

    ~Nfp()
    {
        if (const DepthField *f = field.load())
            f->~DepthField();
    }

    Ring outer;
    std::pmr::vector<Ring> holes;
    Box box;
    // Exact ones only: the outer ring's bands, then each hole's.
    std::pmr::vector<RingBands> bands;
    // Exact ones only, made when a depth is first asked of it (the placer
    // alone never does): the depth sampled, to end most tests early.
    mutable std::atomic<const DepthField *> field{nullptr};
    mutable std::atomic<bool> withoutField{false}; // none made: too long, or the memory for them spent
    mutable std::atomic<std::uint32_t> asked{0}; // depths asked before a field is made
};

// Sum of two convex counter-clockwise rings: their edges merged by angle,
// from the lowest (then leftmost) vertex of each.
Path convexSum(const Path &p, const Path &q)
{
    auto lowest = [](const Path &r) {
        return std::size_t(std::min_element(r.begin(), r.end(), [](const IntPoint &a, const IntPoint &b) {
                               return a.Y < b.Y || (a.Y == b.Y && a.X < b.X);
                           }) -
                           r.begin());
    };
    const std::size_t n = p.size(), m = q.size(), p0 = lowest(p), q0 = lowest(q);
    auto at = [](const Path &r, std::size_t first, std::size_t k) -> const IntPoint & {
        k += first;
        return r[k < r.size() ? k : k - r.size()];
    };
    Path out;
    out.reserve(n + m);
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        const IntPoint &pi = at(p, p0, i), &pn = at(p, p0, (i + 1) % n), &qj = at(q, q0, j), &qn = at(q, q0, (j + 1) % m);
        out.emplace_back(pi.X + qj.X, pi.Y + qj.Y);
        const Wide c = Wide(pn.X - pi.X) * Wide(qn.Y - qj.Y) - Wide(pn.Y - pi.Y) * Wide(qn.X - qj.X);
        if (c >= 0 && i < n)
            ++i;
        if (c <= 0 && j < m)
            ++j;
    }
    return out;
}

// Strictly inside a convex counter-clockwise ring: the fan triangle of the
// point's direction from the first vertex, found by bisection.
bool insideConvex(const Ring &ring, const IntPoint &p)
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

// The point's turn beside the ring's and the box's below.
using nesting::quarterTurned;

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

// A placed piece as the shape being placed meets it: its no-fit polygon,
// turned and moved to where the piece lies.
struct Obstacle
{
    const Nfp *nfp;
    int quarters;
    IntPoint at;
    Box box;
};

IntPoint turnedAndMoved(const IntPoint &v, const Obstacle &o)
{
    const IntPoint t = quarterTurned(v, o.quarters);
    return IntPoint(t.X + o.at.X, t.Y + o.at.Y);
}

struct Candidate
{
    double score;
    IntPoint at;

    bool operator<(const Candidate &o) const
    {
        return score < o.score || (score == o.score && (at.X < o.at.X || (at.X == o.at.X && at.Y < o.at.Y)));
    }
};

// An edge of an obstacle's no-fit polygon, placed (its box and obstacle
// filed beside it for the sweep).
struct Edge
{
    IntPoint a, b;
};

// The obstacles whose boxes reach into each column of the strip, so that a
// point is tested only against the ones near it.
class ObstacleColumns
{
public:
    void build(const std::vector<Obstacle> &obstacles)
    {
        first.clear();
        items.clear();
        if (obstacles.empty())
            return;
        x0 = obstacles.front().box.minX;
        x1 = obstacles.front().box.maxX;
        for (const Obstacle &o : obstacles) {
            x0 = std::min(x0, o.box.minX);
            x1 = std::max(x1, o.box.maxX);
        }
        const std::size_t columns = std::min<std::size_t>(obstacles.size(), 4096);
        width = (x1 - x0) / cInt(columns) + 1;
        first.assign(columns + 1, 0);
        for (const Obstacle &o : obstacles)
            for (std::size_t c = column(o.box.minX), last = column(o.box.maxX); c <= last; ++c)
                ++first[c + 1];
        for (std::size_t c = 0; c < columns; ++c)
            first[c + 1] += first[c];
        items.resize(first[columns]);
        fill.assign(first.begin(), first.end() - 1);
        for (std::size_t k = 0; k < obstacles.size(); ++k)
            for (std::size_t c = column(obstacles[k].box.minX), last = column(obstacles[k].box.maxX); c <= last; ++c)
                items[fill[c]++] = std::uint32_t(k);
    }

    // The obstacles of the column holding x; none outside every box.
    const std::uint32_t *begin(cInt x) const { return inside(x) ? items.data() + first[column(x)] : nullptr; }
    const std::uint32_t *end(cInt x) const { return inside(x) ? items.data() + first[column(x) + 1] : nullptr; }

private:
    bool inside(cInt x) const { return !first.empty() && x >= x0 && x <= x1; }
    std::size_t column(cInt x) const { return std::size_t((x - x0) / width); }

    cInt x0 = 0, x1 = 0, width = 1;
    std::vector<std::uint32_t> first, items, fill;
};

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
    // Exact ones only, closed and clockwise: per piece in its first turn, and
    // per piece and quarter turn.
    std::vector<PreparedOutline> stationaryOutlines, orbiterOutlines;
    bool convex = false;
    cInt width = 0;
    // Per ordered pair of pieces and quarter turn of the orbiter relative to
    // the stationary piece in its first turn.
    // Written once each, by whichever thread computes it first; kept in
    // the arena, like all their rings.
    mutable SharedArena arena;
    std::unique_ptr<std::atomic<const Nfp *>[]> nfps;
    std::size_t nfpCount = 0;

    ~Impl()
    {
        for (std::size_t i = 0; i < nfpCount; ++i)
            if (const Nfp *n = nfps[i].load())
                n->~Nfp();
    }

    // A no-fit polygon as stored, and the quarter turns that make it the one
    // of the shapes asked for.
    struct Turned
    {
        const Nfp *nfp;
        int quarters;
    };
    // Convex ones are not kept: summed again in microseconds, they would
    // only fill memory; they live in scratch while one shape is placed.
    Turned nfp(int stationary, int orbiter, std::deque<Nfp> &scratch) const;
    // An exact one's depth field, made now unless known; none once the
    // fields' memory is spent.
    const DepthField *fieldOf(const Nfp &n) const;
    mutable std::atomic<std::size_t> fieldBytes{0};
    const Nfp *stored(int stationary, int orbiter, int quarters, std::deque<Nfp> &scratch) const;

    // Per shape, for rough depths: its inscribed circles and its ring's
    // box; made at the first rough depth asked.
    std::vector<InscribedCircles> circles;
    std::vector<Box> ringBoxes;
    std::once_flag circlesMade;
    void makeCircles();

    struct Workspace;
    // The best place and shape among turns for one more piece beside those
    // placed, scored against the pile's right end; within length when above 0.
    // No shape (-1) where it fits nowhere.
    Placed bestPlace(const std::vector<Placed> &placed, const std::vector<int> &turns, cInt pileRight, cInt length,
                     Workspace &w, const std::function<bool()> &shouldStop) const;
};

StripPlacer::StripPlacer(std::vector<Path> shapes, bool convex, cInt width, std::vector<ShapeTurn> turns,
                         const std::vector<ClipperLib::IntRect> &extents)
    : d(new Impl)
{
    d->convex = convex;
    d->width = width;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        Path &s = shapes[i];
        if (!ClipperLib::Orientation(s))
            ClipperLib::ReversePath(s);
        if (extents.size() == shapes.size())
            d->boxes.push_back({extents[i].left, extents[i].top, extents[i].right, extents[i].bottom});
        else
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
    if (!convex) {
        auto closed = [](Path r) {
            ClipperLib::ReversePath(r);
            r.push_back(r.front());
            return r;
        };
        for (const Path &first : d->firstTurns) {
            d->stationaryOutlines.emplace_back(closed(first));
            for (int q = 0; q < 4; ++q)
                d->orbiterOutlines.emplace_back(closed(quarterTurned(first, q)));
        }
    }
    d->shapes = std::move(shapes);
    d->turns = std::move(turns);
    d->nfpCount = convex ? 0 : std::size_t(pieces) * std::size_t(pieces) * 4;
    d->nfps.reset(new std::atomic<const Nfp *>[d->nfpCount]);
    for (std::size_t i = 0; i < d->nfpCount; ++i)
        d->nfps[i].store(nullptr, std::memory_order_relaxed);
}

StripPlacer::~StripPlacer() = default;

StripPlacer::Impl::Turned StripPlacer::Impl::nfp(int stationary, int orbiter, std::deque<Nfp> &scratch) const
{
    // With A in its first turn: NFP(turn_s A, turn_o B) = turn_s NFP(A, turn_(o-s) B),
    // and NFP(A, turn_r B) = turn_(r+2) NFP(B, turn_(-r) A).
    const ShapeTurn &s = turns[stationary], &o = turns[orbiter];
    const int r = (o.quarterTurns - s.quarterTurns) & 3;
    if (s.piece <= o.piece)
        return {stored(s.piece, o.piece, r, scratch), s.quarterTurns};
    return {stored(o.piece, s.piece, (4 - r) & 3, scratch), (s.quarterTurns + r + 2) & 3};
}

const Nfp *StripPlacer::Impl::stored(int stationary, int orbiter, int quarters, std::deque<Nfp> &scratch) const
{
    const Path &a = firstTurns[stationary];
    if (convex) {
        // Turned half a turn more is the orbiter reflected through its origin.
        const Path sum = convexSum(a, quarterTurned(firstTurns[orbiter], quarters + 2));
        Nfp &fresh = scratch.emplace_back(std::pmr::get_default_resource());
        fresh.outer.assign(sum.begin(), sum.end());
        if (fresh.outer.size() < 3)
            fresh.outer.assign(3, IntPoint(0, 0));
        fresh.box = boxOf(fresh.outer);
        return &fresh;
    }
    std::atomic<const Nfp *> &slot = nfps[(std::size_t(stationary) * firstTurns.size() + std::size_t(orbiter)) * 4 + std::size_t(quarters)];
    if (const Nfp *known = slot.load(std::memory_order_acquire))
        return known;
    Nfp *fresh = new (arena.allocate(sizeof(Nfp), alignof(Nfp))) Nfp(&arena);
    {
        // Positions of the orbiter's first vertex; moved to those of its origin.
        const PreparedOutline &b = orbiterOutlines[std::size_t(orbiter) * 4 + std::size_t(quarters)];
        const ClipperLib::Paths rings = computeNoFitPolygon(stationaryOutlines[stationary], b);
        const IntPoint first = b.closed().front();
        if (rings.size() > 1)
            fresh->holes.reserve(rings.size() - 1);
        for (std::size_t i = 0; i < rings.size(); ++i) {
            Ring &r = i == 0 ? fresh->outer : fresh->holes.emplace_back();
            r.reserve(rings[i].size());
            for (std::size_t k = 0; k + 1 < rings[i].size(); ++k)
                r.emplace_back(rings[i][k].X - first.X, rings[i][k].Y - first.Y);
        }
    }
    if (fresh->outer.size() < 3)
        fresh->outer.assign(3, IntPoint(0, 0));
    fresh->box = boxOf(fresh->outer);
    fresh->bands.reserve(1 + fresh->holes.size());
    fresh->bands.emplace_back(fresh->outer.data(), fresh->outer.size(), &arena);
    for (const Ring &h : fresh->holes)
        fresh->bands.emplace_back(h.data(), h.size(), &arena);
    // Two threads may compute the same pair at once; the first one kept (the
    // other's memory stays in the arena, unused).
    const Nfp *earlier = nullptr;
    if (slot.compare_exchange_strong(earlier, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        return fresh;
    fresh->~Nfp();
    return earlier;
}

namespace {

// Cells across a depth field: a field of some 16 kB ends most depth tests.
constexpr int kFieldCells = 32;
// Memory for the fields of one placer (some 4,000 pairs).
constexpr std::size_t kMostFieldBytes = std::size_t(64) << 20;
// Edges of the no-fit polygons given a field, at most.
constexpr std::size_t kMostFieldEdges = 600;
// Depths asked of a no-fit polygon before it is given a field.
constexpr std::uint32_t kAskedBeforeField = 1000;

} // namespace

const DepthField *StripPlacer::Impl::fieldOf(const Nfp &n) const
{
    if (const DepthField *known = n.field.load(std::memory_order_acquire))
        return known;
    if (n.withoutField.load(std::memory_order_relaxed))
        return nullptr;
    // Made only for a pair asked about often: a field costs as much as some
    // thousand exact tests, and of many pieces most pairs meet a few times.
    if (n.asked.fetch_add(1, std::memory_order_relaxed) < kAskedBeforeField)
        return nullptr;
    // A long ring's samples would take milliseconds (each a walk over many
    // edges), more than its tests gain within a stop's wait.
    std::size_t edges = n.outer.size();
    for (const Ring &h : n.holes)
        edges += h.size();
    if (edges > kMostFieldEdges) {
        n.withoutField.store(true, std::memory_order_relaxed);
        return nullptr;
    }
    const std::size_t bytes = DepthField::bytesFor(kFieldCells);
    if (fieldBytes.fetch_add(bytes) + bytes > kMostFieldBytes) {
        n.withoutField.store(true, std::memory_order_relaxed);
        return nullptr;
    }
    // Positive inside, negative outside, 0 on the boundary.
    auto signedDistance = [&n](const IntPoint &p) {
        int inside = n.bands[0].pointIn(n.outer.data(), n.outer.size(), p);
        for (std::size_t h = 0; h < n.holes.size() && inside == 1; ++h) {
            const int inHole = n.bands[h + 1].pointIn(n.holes[h].data(), n.holes[h].size(), p);
            inside = inHole == 1 ? 0 : (inHole == -1 ? -1 : 1);
        }
        if (inside == -1)
            return 0.0;
        double nearest = n.bands[0].nearestSquared(n.outer.data(), n.outer.size(), p, std::numeric_limits<double>::infinity());
        for (std::size_t h = 0; h < n.holes.size(); ++h)
            nearest = n.bands[h + 1].nearestSquared(n.holes[h].data(), n.holes[h].size(), p, nearest);
        return inside == 1 ? std::sqrt(nearest) : -std::sqrt(nearest);
    };
    const ClipperLib::IntRect box{n.box.minX, n.box.minY, n.box.maxX, n.box.maxY};
    DepthField *fresh = new (arena.allocate(sizeof(DepthField), alignof(DepthField))) DepthField(box, kFieldCells, signedDistance, &arena);
    // Two threads may make the same one at once; the first one kept.
    const DepthField *earlier = nullptr;
    if (n.field.compare_exchange_strong(earlier, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        return fresh;
    fresh->~DepthField();
    return earlier;
}

std::size_t StripPlacer::prepareNoFitPolygon(int stationary, int orbiter) const
{
    std::deque<Nfp> scratch;
    const Impl::Turned t = d->nfp(stationary, orbiter, scratch);
    std::size_t vertices = t.nfp->outer.size();
    for (const Ring &h : t.nfp->holes)
        vertices += h.size();
    return vertices;
}

bool StripPlacer::sameDepthEitherWay(int a, int b) const
{
    // Convex sums are made again each way round, not stored.
    if (d->convex)
        return false;
    const ShapeTurn &s = d->turns[std::size_t(a)], &o = d->turns[std::size_t(b)];
    return s.piece != o.piece || ((o.quarterTurns - s.quarterTurns) & 3) == 2;
}

double StripPlacer::meanEdges() const
{
    std::size_t edges = 0;
    for (const Path &ring : d->firstTurns)
        edges += ring.size();
    return d->firstTurns.empty() ? 0.0 : double(edges) / double(d->firstTurns.size());
}

std::size_t StripPlacer::storedNoFitPolygons() const
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < d->nfpCount; ++i)
        count += d->nfps[i].load(std::memory_order_acquire) ? 1 : 0;
    return count;
}

double StripPlacer::penetration(int stationary, int orbiter, IntPoint offset, IntPoint *exit, double cap) const
{
    // Called millions of times: exact polygons are kept, so no scratch is
    // made or cleared for them.
    thread_local std::deque<Nfp> scratch;
    if (d->convex)
        scratch.clear();
    const Impl::Turned t = d->nfp(stationary, orbiter, scratch);
    const IntPoint rel = quarterTurned(offset, -t.quarters);
    const Box &b = t.nfp->box;
    if (rel.X <= b.minX || rel.X >= b.maxX || rel.Y <= b.minY || rel.Y >= b.maxY)
        return 0.0;
    const Nfp &n = *t.nfp;
    // Edges farther than the cap are not searched (none with a way out asked).
    // A cap within the touching tolerance is not taken (touching is 0).
    const bool capping = !exit && cap > 1.0 && cap < std::numeric_limits<double>::infinity();
    const double capped = capping ? cap * cap : std::numeric_limits<double>::infinity();
    // How far the nearest edge lies at most, when the field knows.
    double within = std::numeric_limits<double>::infinity();
    if (d->convex) {
        if (!insideConvex(n.outer, rel))
            return 0.0;
    } else {
        // The field's answer where it is sure, the exact test elsewhere.
        const DepthField *field = d->fieldOf(n);
        const double sampled = field ? field->at(rel) : 0.0, slack = field ? field->slack() : 0.0;
        if (field && sampled <= -slack)
            return 0.0;
        if (field && capping && sampled - slack >= cap)
            return cap;
        if (!field || sampled < slack) {
            if (n.bands[0].pointIn(n.outer.data(), n.outer.size(), rel) != 1)
                return 0.0;
            for (std::size_t h = 0; h < n.holes.size(); ++h)
                if (n.bands[h + 1].pointIn(n.holes[h].data(), n.holes[h].size(), rel) != 0)
                    return 0.0;
        }
        if (field)
            within = std::max(sampled, 0.0) + slack + 1.0;
    }
    // The nearest boundary point, over every ring's edges.
    const double px = double(rel.X), py = double(rel.Y);
    double nearest = std::min(capped, within * within);
    // The nearest edge: its ring and first vertex.
    const Ring *nearRing = &n.outer;
    std::size_t nearEdge = 0;
    auto ring = [&](const Ring &r) {
        for (std::size_t i = 0; i < r.size(); ++i) {
            const double d = nearerSquared(r[i], r[i + 1 == r.size() ? 0 : i + 1], px, py, nearest);
            if (d < nearest)
                nearEdge = i;
            nearest = d;
        }
    };
    if (d->convex) {
        ring(n.outer);
    } else {
        nearest = n.bands[0].nearestSquared(n.outer.data(), n.outer.size(), rel, nearest, exit ? &nearEdge : nullptr);
        for (std::size_t h = 0; h < n.holes.size(); ++h) {
            std::size_t edge = n.holes[h].size();
            nearest = n.bands[h + 1].nearestSquared(n.holes[h].data(), n.holes[h].size(), rel, nearest, exit ? &edge : nullptr);
            if (edge < n.holes[h].size()) {
                nearRing = &n.holes[h];
                nearEdge = edge;
            }
        }
    }
    // Within half a unit: touching (the polygon's crossings are rounded to
    // the unit).
    if (nearest >= capped)
        return cap;
    const double distance = std::sqrt(nearest);
    if (!(distance > 0.5))
        return 0.0;
    if (exit) {
        // To the nearest boundary point and a unit beyond, turned back.
        const IntPoint &a = (*nearRing)[nearEdge], &c = (*nearRing)[nearEdge + 1 == nearRing->size() ? 0 : nearEdge + 1];
        const double dx = double(c.X - a.X), dy = double(c.Y - a.Y), len2 = dx * dx + dy * dy;
        const double u = len2 > 0 ? std::min(1.0, std::max(0.0, ((px - double(a.X)) * dx + (py - double(a.Y)) * dy) / len2)) : 0.0;
        const double scale = (distance + 1.0) / distance;
        const double vx = (double(a.X) + u * dx - px) * scale, vy = (double(a.Y) + u * dy - py) * scale;
        *exit = quarterTurned(IntPoint(cInt(std::llround(vx)), cInt(std::llround(vy))), t.quarters);
    }
    return distance;
}

namespace {

// Circles a shape, and the smallest of them by the shape's longer side: a
// few cover most of a piece and keep a rough depth to some dozens of
// distances.
constexpr int kMostCircles = 8;
constexpr double kLeastCircle = 0.04;
// A rough depth where the boxes overlap but no circles do: they may touch
// or overlap by a sliver.
constexpr double kUnsureDepth = 0.5;

} // namespace

void StripPlacer::Impl::makeCircles()
{
    std::vector<InscribedCircles> perPiece;
    perPiece.reserve(firstTurns.size());
    for (const Path &ring : firstTurns) {
        const Box b = boxOf(ring);
        const double side = double(std::max(b.maxX - b.minX, b.maxY - b.minY));
        perPiece.emplace_back(ring, kMostCircles, side * kLeastCircle);
    }
    circles.reserve(shapes.size());
    ringBoxes.reserve(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        circles.push_back(perPiece[std::size_t(turns[i].piece)].turned(turns[i].quarterTurns));
        ringBoxes.push_back(boxOf(shapes[i]));
    }
}

double StripPlacer::roughPenetration(int stationary, int orbiter, IntPoint offset) const
{
    // Convex pairs are tested in linear time: exact is as cheap.
    if (d->convex)
        return penetration(stationary, orbiter, offset);
    std::call_once(d->circlesMade, [this] { d->makeCircles(); });
    const Box &a = d->ringBoxes[std::size_t(stationary)], &b = d->ringBoxes[std::size_t(orbiter)];
    if (b.maxX + offset.X <= a.minX || a.maxX <= b.minX + offset.X || b.maxY + offset.Y <= a.minY || a.maxY <= b.minY + offset.Y)
        return 0.0;
    return std::max(kUnsureDepth, d->circles[std::size_t(stationary)].overlapDepth(d->circles[std::size_t(orbiter)], offset));
}

IntPoint StripPlacer::contact(int stationary, int orbiter, double u) const
{
    thread_local std::deque<Nfp> scratch;
    if (d->convex)
        scratch.clear();
    const Impl::Turned t = d->nfp(stationary, orbiter, scratch);
    const Ring &r = t.nfp->outer;
    if (r.empty())
        return IntPoint(0, 0);
    const double along = std::min(std::max(u, 0.0), 1.0) * double(r.size());
    const std::size_t k = std::min(r.size() - 1, std::size_t(along));
    const IntPoint &a = r[k], &b = r[k + 1 == r.size() ? 0 : k + 1];
    const double f = along - double(k);
    const IntPoint at(a.X + cInt(std::llround(f * double(b.X - a.X))), a.Y + cInt(std::llround(f * double(b.Y - a.Y))));
    return quarterTurned(at, t.quarters);
}

// What placing one piece needs, kept from piece to piece.
struct StripPlacer::Impl::Workspace
{
    std::vector<Obstacle> obstacles;
    std::deque<Nfp> scratch;
    std::vector<Candidate> candidates, crossings;
    std::vector<Edge> edges;
    std::vector<BoxPairSweep::Item> edgeBoxes;
    BoxPairSweep sweep;
    ObstacleColumns columns;
};

StripPlacer::Placed StripPlacer::Impl::bestPlace(const std::vector<Placed> &out, const std::vector<int> &turns, cInt pileRight,
                                                 cInt length, Workspace &w, const std::function<bool()> &shouldStop) const
{
    std::vector<Obstacle> &obstacles = w.obstacles;
    std::deque<Nfp> &scratch = w.scratch;
    std::vector<Candidate> &candidates = w.candidates, &crossings = w.crossings;
    std::vector<Edge> &edges = w.edges;
    std::vector<BoxPairSweep::Item> &edgeBoxes = w.edgeBoxes;
    BoxPairSweep &sweep = w.sweep;
    ObstacleColumns &columns = w.columns;
    const Impl *d = this;
    Placed best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (int shape : turns) {
        const Box &sb = d->boxes[shape];
        const cInt xlo = -sb.minX, ylo = -sb.minY, yhi = d->width - sb.maxY;
        // Within the length when one is given.
        const cInt xhi = length > 0 ? length - sb.maxX : std::numeric_limits<cInt>::max();
        if (yhi < ylo || xhi < xlo)
            continue;
        obstacles.clear();
        scratch.clear();
        for (const Placed &p : out) {
            const Impl::Turned t = d->nfp(p.shape, shape, scratch);
            const Box b = quarterTurned(t.nfp->box, t.quarters);
            obstacles.push_back({t.nfp, t.quarters, p.at, {b.minX + p.at.X, b.minY + p.at.Y, b.maxX + p.at.X, b.maxY + p.at.Y}});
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
            if (x >= xlo && x <= xhi && y >= ylo && y <= yhi) {
                const IntPoint t(x, y);
                const double s = score(t);
                if (s < bestScore)
                    candidates.push_back({s, t});
            }
        };
        consider(xlo, ylo);
        consider(xlo, yhi);
        if (length > 0) {
            consider(xhi, ylo);
            consider(xhi, yhi);
        }
        for (const Obstacle &o : obstacles) {
            auto ring = [&](const Ring &r) {
                IntPoint a = turnedAndMoved(r.front(), o);
                for (std::size_t i = 0; i < r.size(); ++i) {
                    const IntPoint b = turnedAndMoved(r[i + 1 == r.size() ? 0 : i + 1], o);
                    consider(a.X, a.Y);
                    // Crossings of the strip's edges and the left end.
                    for (cInt line : {ylo, yhi}) {
                        if ((a.Y < line && b.Y > line) || (a.Y > line && b.Y < line)) {
                            const double x = double(a.X) + double(b.X - a.X) * double(line - a.Y) / double(b.Y - a.Y);
                            consider(cInt(std::floor(x)), line);
                            consider(cInt(std::ceil(x)), line);
                        }
                    }
                    for (cInt line : {xlo, xhi}) {
                        if ((a.X < line && b.X > line) || (a.X > line && b.X < line)) {
                            const double y = double(a.Y) + double(b.Y - a.Y) * double(line - a.X) / double(b.X - a.X);
                            consider(line, cInt(std::floor(y)));
                            consider(line, cInt(std::ceil(y)));
                        }
                    }
                    a = b;
                }
            };
            ring(o.nfp->outer);
            for (const Ring &h : o.nfp->holes)
                ring(h);
        }
        columns.build(obstacles);
        std::size_t lastBlocker = obstacles.size();
        auto blockedBy = [&](std::size_t k, const IntPoint &t) {
            const Obstacle &o = obstacles[k];
            if (t.X <= o.box.minX || t.X >= o.box.maxX || t.Y <= o.box.minY || t.Y >= o.box.maxY)
                return false;
            const IntPoint rel = quarterTurned(IntPoint(t.X - o.at.X, t.Y - o.at.Y), -o.quarters);
            if (d->convex)
                return insideConvex(o.nfp->outer, rel);
            if (o.nfp->bands[0].pointIn(o.nfp->outer.data(), o.nfp->outer.size(), rel) != 1)
                return false;
            for (std::size_t h = 0; h < o.nfp->holes.size(); ++h)
                if (o.nfp->bands[h + 1].pointIn(o.nfp->holes[h].data(), o.nfp->holes[h].size(), rel) != 0)
                    return false;
            return true;
        };
        auto blocked = [&](const IntPoint &t) {
            // Neighbouring candidates are mostly blocked by the same piece.
            if (lastBlocker < obstacles.size() && blockedBy(lastBlocker, t))
                return true;
            for (const std::uint32_t *k = columns.begin(t.X), *end = columns.end(t.X); k != end; ++k) {
                if (*k != lastBlocker && blockedBy(*k, t)) {
                    lastBlocker = *k;
                    return true;
                }
            }
            return false;
        };
        // The free candidate scoring lowest (then left, then low) wins.
        // Every candidate scoring lower must be shown blocked anyway, so
        // they are tested as they came, no sorting: the newest pieces'
        // candidates (at the pile's front) come last, and tested first
        // they bound the rest early.
        const Candidate *winner = nullptr;
        std::size_t tested = 0;
        for (auto c = candidates.rbegin(); c != candidates.rend(); ++c) {
            if (winner && !(*c < *winner))
                continue;
            if ((++tested & 1023u) == 0 && shouldStop())
                throw Stopped();
            if (!blocked(c->at))
                winner = &*c;
        }
        // Where the shape touches two placed pieces at once: crossings of
        // their no-fit polygons' edges, tried only where they would score
        // below the winner so far (the lowest first).
        Candidate crossingWinner{std::numeric_limits<double>::infinity(), IntPoint()};
        const double bound = winner ? winner->score : bestScore;
        edges.clear();
        edgeBoxes.clear();
        for (std::size_t k = 0; k < obstacles.size(); ++k) {
            const Obstacle &o = obstacles[k];
            if (o.box.maxY < ylo || o.box.minY > yhi || o.box.maxX < xlo || o.box.minX > xhi)
                continue;
            auto ring = [&](const Ring &r) {
                IntPoint a = turnedAndMoved(r.front(), o);
                for (std::size_t i = 0; i < r.size(); ++i) {
                    const IntPoint b = turnedAndMoved(r[i + 1 == r.size() ? 0 : i + 1], o);
                    const Box e{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
                    if (e.maxY >= ylo && e.minY <= yhi && e.maxX >= xlo && e.minX <= xhi &&
                        score(IntPoint(std::max(e.minX, xlo), std::max(e.minY, ylo))) < bound) {
                        edges.push_back({a, b});
                        edgeBoxes.push_back({e.minX, e.minY, e.maxX, e.maxY, std::uint32_t(k)});
                    }
                    a = b;
                }
            };
            ring(o.nfp->outer);
            for (const Ring &h : o.nfp->holes)
                ring(h);
        }
        crossings.clear();
        sweep.file(edgeBoxes, ylo, yhi);
        sweep.forEachPair(edgeBoxes, [&](std::uint32_t i, std::uint32_t j) {
            const Edge &e = edges[i], &f = edges[j];
            const Wide dx1 = Wide(e.b.X - e.a.X), dy1 = Wide(e.b.Y - e.a.Y);
            const Wide dx2 = Wide(f.b.X - f.a.X), dy2 = Wide(f.b.Y - f.a.Y);
            const Wide den = dx1 * dy2 - dy1 * dx2;
            if (den == 0)
                return;
            const Wide ex = Wide(f.a.X - e.a.X), ey = Wide(f.a.Y - e.a.Y);
            const Wide t = (ex * dy2 - ey * dx2) / den, u = (ex * dy1 - ey * dx1) / den;
            if (t < 0 || t > 1 || u < 0 || u > 1)
                return;
            const double x = double(Wide(e.a.X) + t * dx1), y = double(Wide(e.a.Y) + t * dy1);
            // The crossing rounded every way: one of them lies on or
            // outside both polygons, to a unit.
            for (cInt cx : {cInt(std::floor(x)), cInt(std::ceil(x))})
                for (cInt cy : {cInt(std::floor(y)), cInt(std::ceil(y))})
                    if (cx >= xlo && cx <= xhi && cy >= ylo && cy <= yhi) {
                        const IntPoint at(cx, cy);
                        const double sc = score(at);
                        if (sc < bound)
                            crossings.push_back({sc, at});
                    }
        });
        std::sort(crossings.begin(), crossings.end());
        for (const Candidate &c : crossings) {
            if ((++tested & 1023u) == 0 && shouldStop())
                throw Stopped();
            if (!blocked(c.at)) {
                crossingWinner = c;
                break;
            }
        }
        if (crossingWinner.score < bound) {
            bestScore = crossingWinner.score;
            best = {shape, crossingWinner.at};
        } else if (winner) {
            bestScore = winner->score;
            best = {shape, winner->at};
        }
    }
    return best;
}

bool StripPlacer::place(const std::vector<std::vector<int>> &choices, std::vector<Placed> &out,
                        const std::function<bool()> &shouldStop) const
{
    out.clear();
    cInt pileRight = 0;
    Impl::Workspace workspace;
    for (const std::vector<int> &turns : choices) {
        if (shouldStop())
            throw Stopped();
        const Placed best = d->bestPlace(out, turns, pileRight, 0, workspace, shouldStop);
        if (best.shape < 0)
            return false;
        pileRight = std::max(pileRight, best.at.X + d->boxes[best.shape].maxX);
        out.push_back(best);
    }
    return true;
}

bool StripPlacer::insert(const std::vector<Placed> &placed, const std::vector<int> &shapes, cInt length, Placed &where,
                         const std::function<bool()> &shouldStop) const
{
    if (shouldStop())
        throw Stopped();
    Impl::Workspace workspace;
    // Scored as if the pile already reached the length: the leftmost free place, then the lowest.
    where = d->bestPlace(placed, shapes, length, length, workspace, shouldStop);
    return where.shape >= 0;
}

} // namespace nesting
