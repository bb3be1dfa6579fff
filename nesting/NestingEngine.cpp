#include "nesting/NestingEngine.h"

#include "nesting/FailedLayoutPool.h"
#include "nesting/LargeItemSwap.h"
#include "nesting/LeadFollowing.h"
#include "nesting/NestingUnits.h"
#include "nesting/LayoutReinsertion.h"
#include "nesting/OverlapSeparator.h"
#include "nesting/ShapeTurns.h"
#include "nesting/SplitMix64.h"
#include "nesting/StripEndTrim.h"
#include "nesting/PlacementCheck.h"
#include "nesting/SkeletonClimb.h"
#include "nesting/StripPlacer.h"
#include "svg/context/Angles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include <sched.h>

namespace nesting {

std::vector<double> rotationsForStep(double degrees)
{
    if (degrees == 90.0)
        return {0.0, kPi / 2, kPi, 3 * kPi / 2};
    if (degrees == 180.0)
        return {0.0, kPi};
    return {0.0};
}

namespace {

using Clock = std::chrono::steady_clock;

// A few kilobytes each for curved pieces: some hundred pieces in all turns.
constexpr std::size_t kMostPreparedPairs = 200000;

// Pieces at the strip's end put back elsewhere at once, at most.
constexpr std::size_t kMostTrimmed = 4;

// Layouts are trimmed where the first exact one took more than this share of
// the budget (on a few dozen pieces a trim costs about as much as a layout,
// and the separator shortens their ends anyway), and only those at most
// kTrimmedWithin times as long as the best.
constexpr int kSlowLayoutShare = 20;
constexpr double kTrimmedWithin = 1.01;

// Where layouts take long, the orders' threads search the order and turns of
// the largest pieces holding this share of the area by themselves, at most so
// many steps before trying the next piece of work.
constexpr double kSkeletonShare = 1.0 / 3.0;
constexpr int kSkeletonSteps = 100;
// One thread in so many searches them.
constexpr unsigned kSkeletonThreadsEvery = 2;

// Pieces with at least so many edges on average shorten by new cuts only.
constexpr double kEdgesBarringRestarts = 32.0;

// The strict check's grid, per engine unit.
constexpr ClipperLib::cInt kStrictScale = 1024;

// With a clearance, how much larger the exact placer's shapes are than those
// checked (engine units): a no-fit polygon's vertices and crossings are
// rounded to the unit more than once on the way, and pieces placed touching
// on them were seen to overlap by up to two units.
constexpr double kSearchMargin = 4.0;

// A ring turned back by quarter turns about the origin: exact.
ClipperLib::Path quarterTurnedBack(const ClipperLib::Path &ring, int quarters)
{
    ClipperLib::Path out;
    out.reserve(ring.size());
    for (const ClipperLib::IntPoint &v : ring) {
        switch (quarters & 3) {
        case 1: out.emplace_back(v.Y, -v.X); break;
        case 2: out.emplace_back(-v.X, -v.Y); break;
        case 3: out.emplace_back(-v.Y, v.X); break;
        default: out.push_back(v);
        }
    }
    return out;
}

struct Candidate
{
    std::vector<int> order;    // piece indexes in placing order
    std::vector<int> rotation; // per piece: index into its allowed rotations, -1 the best at its place
};

// Frees the exact search for the next thread, also when a stop unwinds.
struct ExactTurn
{
    explicit ExactTurn(std::atomic<bool> &busy)
        : busy(busy)
    {
    }
    ~ExactTurn() { busy = false; }
    std::atomic<bool> &busy;
};

struct Evaluated
{
    Candidate candidate;
    NestingResult result;
    std::vector<StripPlacer::Placed> layout; // per piece, in engine units
    int shortenedBy = -1; // the shortening thread that made it; -1 the orders
};

} // namespace

unsigned NestingEngine::usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

struct NestingEngine::Impl
{
    // Per piece and allowed rotation, turned about the origin in engine
    // units: the shape searched with, the piece's own outline and the guard
    // its neighbours must not reach.
    struct Turn
    {
        double angle;
        int shape; // index into the placers' shapes
        ClipperLib::Path outline;
        ClipperLib::Path grown; // by the clearance
        ClipperLib::Path guard; // of the grown outline
    };

    NestingRequest request;
    std::vector<std::vector<Turn>> turns;
    std::vector<double> areas; // of the searched shapes, for the first order
    std::vector<int> kinds; // per piece: equal pieces, equal kinds
    double pieceArea = 0.0;
    ClipperLib::cInt width = 0;
    // Kept between pieces beyond touching, so that written coordinates do not
    // make them overlap.
    ClipperLib::cInt clearance = 0;
    // With written digits: no layout longer than the clearance was made for,
    // and where pieces may touch, no overlap at all.
    bool written = false;
    bool strict = false;
    double lengthBound = 0.0;
    // Per shape: the box of the ring the exact placer knows, and of the
    // piece's own outline (kept on the material).
    std::vector<ClipperLib::IntRect> shapeBoxes, extents;
    // The same shapes twice: as convex hulls, fast and rough (the first
    // layout of many pieces comes from them), and as they are, exact.
    // A no-fit polygon's crossings are rounded to the unit, and a piece
    // placed on one or slid along one to touching could overlap its
    // neighbour by a sliver, beyond what the check lets pass. With written
    // digits and a clearance, the exact shapes are therefore a few units
    // larger than those checked (the clearance keeps pieces apart anyway).
    std::unique_ptr<StripPlacer> hullPlacer;
    std::unique_ptr<StripPlacer> exactPlacer;
    // With written digits and no clearance, where pieces may touch exactly
    // (and a column of them may fill the width exactly, which shapes a unit
    // larger could not), only the separator moves pieces apart on shapes a
    // unit larger. Otherwise none: the separator uses the exact placer.
    std::unique_ptr<StripPlacer> separatorPlacer;
    std::vector<ClipperLib::IntRect> separatorBoxes;

    std::atomic<bool> stopping{false};
    std::atomic<int> active{0};
    std::atomic<bool> exactBusy{false};
    std::atomic<std::uint64_t> evaluations{0};
    mutable std::atomic<std::uint64_t> refused{0};
    std::atomic<std::uint64_t> separations{0}, shortenings{0}, pieceMoves{0};
    // When shortening last gave the best layout (the clock's count; 0 never).
    std::atomic<Clock::rep> shortenedAt{0};
    // The best layout's length (engine units), read without the lock.
    std::atomic<ClipperLib::cInt> shortest{std::numeric_limits<ClipperLib::cInt>::max()};
    Clock::time_point begun, deadline;
    std::vector<std::thread> workers;
    bool started = false;

    mutable std::mutex mutex;
    std::vector<Evaluated> elite; // best first
    std::uint64_t serial = 0;
    std::string error;

    bool prepare(const NestingRequest &r);
    // A thread's start of its random numbers: as given without a seed,
    // otherwise mixed with the request's seed.
    std::uint32_t seeded(std::uint32_t own) const
    {
        return request.seed == 0 ? own : std::uint32_t(SplitMix64(request.seed * 0x100000001b3ull + own)() >> 32);
    }
    Candidate firstCandidate() const;
    // Per piece, the shapes of all its turns.
    std::vector<std::vector<int>> allTurns() const;
    // The placer the separator and the reinsertion of pieces work with.
    const StripPlacer &movingPlacer() const { return separatorPlacer ? *separatorPlacer : *exactPlacer; }
    Candidate mutate(const Candidate &parent, std::mt19937 &rng) const;
    // The used length of the first count pieces of an order laid out
    // exactly, in engine units, ties broken below a unit; -1 if they do not fit.
    double skeletonLength(const std::vector<int> &order, const std::vector<int> &rotation, std::size_t count,
                          const std::function<bool()> &shouldStop) const;
    bool evaluate(const Candidate &c, bool exact, NestingResult &out, std::vector<StripPlacer::Placed> &layout);
    bool checked(const std::vector<StripPlacer::Placed> &layout, NestingResult &out) const;
    Candidate candidateOf(const std::vector<StripPlacer::Placed> &layout) const;
    // True when the layout is the best so far.
    bool offer(const Candidate &c, const NestingResult &result, const std::vector<StripPlacer::Placed> &layout,
               int shortenedBy = -1);
    void compress(unsigned index);
    void work(unsigned index);
    void prepareExact();

    // The pairs of shapes whose exact no-fit polygons the workers compute
    // first, together (empty when there are too many).
    std::vector<std::pair<int, int>> exactPairs;
    std::atomic<std::size_t> nextPair{0};
    std::atomic<bool> firstDone{false}; // the first layout on hulls has ended
    std::atomic<bool> exactFirstDone{false}; // the first order laid out exactly has ended
    std::atomic<bool> slowLayouts{false}; // it took more than a share of the budget
    unsigned threadCount = 1;
};

bool NestingEngine::Impl::prepare(const NestingRequest &r)
{
    if (r.pieces.empty() || !(r.width > 0.0) || !(r.budgetSeconds > 0.0))
        return false;
    request = r;
    width = toEngineUnits(r.width);
    if (r.writtenDigits > 0) {
        written = true;
        clearance = writtenClearance(r, r.writtenDigits, lengthBound);
        if (clearance > width)
            return false;
        // Without a clearance, pieces touch exactly as written: no overlap
        // at all may pass. With one, the check's unit is within it.
        strict = clearance == 0;
    }
    std::vector<ClipperLib::Path> shapes, hulls;
    std::vector<StripPlacer::ShapeTurn> shapeTurns;
    // Equal pieces share their no-fit polygons: a shape is known by its ring
    // turned back to the piece's first turn (quarter turns are exact), or by
    // itself when it is no quarter turn of it.
    std::map<std::vector<ClipperLib::cInt>, int> distinct;
    auto classOf = [&distinct](bool lonely, const ClipperLib::Path &ring) {
        std::vector<ClipperLib::cInt> key{lonely ? 1 : 0};
        for (const ClipperLib::IntPoint &v : ring) {
            key.push_back(v.X);
            key.push_back(v.Y);
        }
        return distinct.emplace(std::move(key), int(distinct.size())).first->second;
    };
    for (const NestPiece &piece : r.pieces) {
        std::vector<Turn> fit;
        for (PieceTurn &t : pieceTurns(piece, width, clearance)) {
            const double quarters = t.angle / (kPi / 2);
            if (std::fabs(quarters - std::round(quarters)) < 1e-9) {
                const int q = int(std::lround(quarters)) & 3;
                shapeTurns.push_back({classOf(false, quarterTurnedBack(t.searched, q)), q});
            } else {
                shapeTurns.push_back({classOf(true, t.searched), 0});
            }
            ClipperLib::Path guard = strict ? t.grown : overlapGuard(t.grown);
            extents.push_back(boundsOf(t.outline));
            fit.push_back({t.angle, int(shapes.size()), std::move(t.outline), std::move(t.grown), std::move(guard)});
            hulls.push_back(StripPlacer::convexHull(t.searched));
            shapes.push_back(std::move(t.searched));
        }
        if (fit.empty())
            return false;
        areas.push_back(std::fabs(ClipperLib::Area(fit.front().outline)));
        kinds.push_back(shapeTurns[std::size_t(fit.front().shape)].piece);
        turns.push_back(std::move(fit));
        pieceArea += piece.area;
    }
    // Every pair a layout can need, once, in the order the first layout
    // needs them: each piece's first turn against all turns of itself and
    // the pieces after it (the placer turns and reflects them for the others).
    // Pairs of equal shapes and relative turns are one pair.
    std::set<std::tuple<int, int, int>> seen;
    auto pairKey = [&shapeTurns](int a, int b) {
        const StripPlacer::ShapeTurn &s = shapeTurns[std::size_t(a)], &o = shapeTurns[std::size_t(b)];
        const int r = (o.quarterTurns - s.quarterTurns) & 3;
        return s.piece <= o.piece ? std::make_tuple(s.piece, o.piece, r) : std::make_tuple(o.piece, s.piece, (4 - r) & 3);
    };
    const std::vector<int> order = firstCandidate().order;
    for (std::size_t k = 0; k < order.size() && exactPairs.size() <= kMostPreparedPairs; ++k)
        for (std::size_t i = 0; i <= k; ++i)
            for (const Turn &t : turns[order[k]])
                if (seen.insert(pairKey(turns[order[i]].front().shape, t.shape)).second)
                    exactPairs.emplace_back(turns[order[i]].front().shape, t.shape);
    if (exactPairs.size() > kMostPreparedPairs)
        exactPairs.clear();
    hullPlacer.reset(new StripPlacer(std::move(hulls), true, width, shapeTurns, extents));
    // Grown in the piece's first turn and turned again, so that the shapes
    // of one piece stay exact quarter turns of each other.
    auto grownBy = [&shapeTurns](const std::vector<ClipperLib::Path> &rings, double by) {
        std::vector<ClipperLib::Path> larger;
        for (std::size_t i = 0; i < rings.size(); ++i) {
            const int q = shapeTurns[i].quarterTurns;
            ClipperLib::ClipperOffset offset(2.0);
            offset.AddPath(quarterTurnedBack(rings[i], q), ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            ClipperLib::Paths out;
            offset.Execute(out, by);
            const ClipperLib::Path ring = largestRing(out);
            larger.push_back(ring.size() < 3 ? rings[i] : quarterTurnedBack(ring, (4 - q) & 3));
        }
        return larger;
    };
    auto boxesOf = [](const std::vector<ClipperLib::Path> &rings) {
        std::vector<ClipperLib::IntRect> boxes;
        for (const ClipperLib::Path &ring : rings)
            boxes.push_back(boundsOf(ring));
        return boxes;
    };
    if (written && !strict)
        shapes = grownBy(shapes, kSearchMargin);
    shapeBoxes = boxesOf(shapes);
    if (strict) {
        std::vector<ClipperLib::Path> larger = grownBy(shapes, 1.0);
        separatorBoxes = boxesOf(larger);
        separatorPlacer.reset(new StripPlacer(std::move(larger), false, width, shapeTurns, extents));
    }
    exactPlacer.reset(new StripPlacer(std::move(shapes), false, width, shapeTurns, extents));
    return true;
}

Candidate NestingEngine::Impl::firstCandidate() const
{
    Candidate c;
    c.order.resize(turns.size());
    std::iota(c.order.begin(), c.order.end(), 0);
    std::stable_sort(c.order.begin(), c.order.end(), [this](int a, int b) { return areas[a] > areas[b]; });
    c.rotation.assign(turns.size(), -1);
    return c;
}

std::vector<std::vector<int>> NestingEngine::Impl::allTurns() const
{
    std::vector<std::vector<int>> choices;
    for (const std::vector<Turn> &fit : turns) {
        std::vector<int> shapes;
        for (const Turn &t : fit)
            shapes.push_back(t.shape);
        choices.push_back(std::move(shapes));
    }
    return choices;
}

Candidate NestingEngine::Impl::mutate(const Candidate &parent, std::mt19937 &rng) const
{
    Candidate c = parent;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double rate = 0.02 + 0.13 * unit(rng);
    for (std::size_t i = 0; i + 1 < c.order.size(); ++i)
        if (unit(rng) < rate)
            std::swap(c.order[i], c.order[i + 1]);
    for (std::size_t i = 0; i < c.rotation.size(); ++i)
        if (turns[i].size() > 1 && unit(rng) < rate)
            c.rotation[i] = std::uniform_int_distribution<int>(-1, int(turns[i].size()) - 1)(rng);
    return c;
}

double NestingEngine::Impl::skeletonLength(const std::vector<int> &order, const std::vector<int> &rotation, std::size_t count,
                                           const std::function<bool()> &shouldStop) const
{
    std::vector<std::vector<int>> choices;
    choices.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::vector<Turn> &fit = turns[std::size_t(order[k])];
        const int r = rotation[std::size_t(order[k])];
        std::vector<int> shapes;
        if (r >= 0)
            shapes.push_back(fit[std::size_t(r)].shape);
        else
            for (const Turn &t : fit)
                shapes.push_back(t.shape);
        choices.push_back(std::move(shapes));
    }
    std::vector<StripPlacer::Placed> where;
    if (!exactPlacer->place(choices, where, shouldStop))
        return -1.0;
    // In engine units, ties broken by the pieces' mean right end (a share
    // below one unit): the end alone rests on one piece and seldom moves.
    const ClipperLib::cInt used = OverlapSeparator::usedLength(where, extents);
    double rights = 0.0;
    for (const StripPlacer::Placed &p : where)
        rights += double(extents[std::size_t(p.shape)].right + p.at.X);
    return double(used) + rights / double(where.size()) / (double(used) + 1.0);
}

bool NestingEngine::Impl::evaluate(const Candidate &c, bool exact, NestingResult &out, std::vector<StripPlacer::Placed> &layout)
{
    std::vector<std::vector<int>> choices;
    choices.reserve(c.order.size());
    for (int index : c.order) {
        std::vector<int> shapes;
        const std::vector<Turn> &fit = turns[index];
        if (c.rotation[index] >= 0)
            shapes.push_back(fit[c.rotation[index]].shape);
        else
            for (const Turn &t : fit)
                shapes.push_back(t.shape);
        choices.push_back(std::move(shapes));
    }
    std::vector<StripPlacer::Placed> where;
    const auto shouldStop = [this] { return stopping.load() || Clock::now() >= deadline; };
    if (!(exact ? exactPlacer : hullPlacer)->place(choices, where, shouldStop))
        return false;
    layout.assign(request.pieces.size(), StripPlacer::Placed());
    for (std::size_t k = 0; k < where.size(); ++k)
        layout[std::size_t(c.order[k])] = where[k];
    return checked(layout, out);
}

bool NestingEngine::Impl::checked(const std::vector<StripPlacer::Placed> &layout, NestingResult &out) const
{
    // Checked is what is reported: each piece's outline turned as reported,
    // moved by the placer's translation.
    std::vector<PlacedOutline> placed(request.pieces.size());
    NestingResult result;
    ClipperLib::cInt right = 0;
    for (std::size_t index = 0; index < layout.size(); ++index) {
        const auto turn = std::find_if(turns[index].begin(), turns[index].end(),
                                       [&](const Turn &t) { return t.shape == layout[index].shape; });
        if (turn == turns[index].end())
            return false;
        const ClipperLib::IntPoint t = layout[index].at;
        // The grown outlines must not overlap; the pieces' own must lie on the material.
        placed[index] = {moved(turn->grown, t.X, t.Y), moved(turn->guard, t.X, t.Y)};
        if (strict) {
            // On a finer grid, so that no sliver of overlap (a no-fit
            // polygon's crossing rounded to the unit) rounds away.
            for (ClipperLib::Path *ring : {&placed[index].outline, &placed[index].guard})
                for (ClipperLib::IntPoint &v : *ring)
                    v = ClipperLib::IntPoint(v.X * kStrictScale, v.Y * kStrictScale);
        }
        const ClipperLib::IntRect own = boundsOf(turn->outline);
        if (own.left + t.X < 0 || own.top + t.Y < 0 || own.bottom + t.Y > width) {
            ++refused;
            return false;
        }
        right = std::max(right, own.right + t.X);
        result.placements[request.pieces[index].id] = {turn->angle, fromEngineUnits(double(t.X)), fromEngineUnits(double(t.Y))};
    }
    const ClipperLib::cInt scale = strict ? kStrictScale : 1;
    if (!checkPlacement(placed, width * scale, (2 * clearance + 2) * scale).sound() ||
        (written && fromEngineUnits(double(right)) > lengthBound)) {
        ++refused;
        return false;
    }
    result.valid = true;
    result.usedLength = fromEngineUnits(double(right));
    result.efficiency = result.usedLength > 0.0 ? pieceArea / (request.width * result.usedLength) : 0.0;
    out = std::move(result);
    return true;
}

// The order of a layout from left to right, each piece in its turn: where
// the evolutionary search goes on from a layout it did not build.
Candidate NestingEngine::Impl::candidateOf(const std::vector<StripPlacer::Placed> &layout) const
{
    Candidate c;
    c.order.resize(layout.size());
    std::iota(c.order.begin(), c.order.end(), 0);
    std::stable_sort(c.order.begin(), c.order.end(), [&](int a, int b) {
        const ClipperLib::IntPoint &p = layout[std::size_t(a)].at, &q = layout[std::size_t(b)].at;
        return p.X < q.X || (p.X == q.X && p.Y < q.Y);
    });
    c.rotation.assign(layout.size(), -1);
    for (std::size_t i = 0; i < layout.size(); ++i)
        for (std::size_t k = 0; k < turns[i].size(); ++k)
            if (turns[i][k].shape == layout[i].shape)
                c.rotation[i] = int(k);
    return c;
}

bool NestingEngine::Impl::offer(const Candidate &c, const NestingResult &result, const std::vector<StripPlacer::Placed> &layout,
                                int shortenedBy)
{
    std::lock_guard<std::mutex> lock(mutex);
    const bool better = elite.empty() || result.usedLength < elite.front().result.usedLength;
    elite.push_back({c, result, layout, shortenedBy});
    std::stable_sort(elite.begin(), elite.end(),
                     [](const Evaluated &a, const Evaluated &b) { return a.result.usedLength < b.result.usedLength; });
    if (elite.size() > 8)
        elite.pop_back();
    if (better) {
        ++serial;
        shortest = OverlapSeparator::usedLength(layout, extents);
    }
    return better;
}

void NestingEngine::Impl::prepareExact()
{
    for (std::size_t k; !stopping.load() && Clock::now() < deadline && (k = nextPair.fetch_add(1)) < exactPairs.size();)
        exactPlacer->prepareNoFitPolygon(exactPairs[k].first, exactPairs[k].second);
}

void NestingEngine::Impl::work(unsigned index)
{
    std::mt19937 rng(seeded(12345u + index));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    try {
        const auto shouldStop = [this] { return stopping.load() || Clock::now() >= deadline; };
        const LayoutReinsertion reinsertion(movingPlacer(), allTurns(), areas);
        const StripEndTrim trimmer(reinsertion, extents, kMostTrimmed);
        const Candidate first = firstCandidate();
        // The first order laid out exactly is the result that counts on any
        // machine, so it comes first: the first thread lays it out at once,
        // the second lays it out on hulls (fast and rough, something to show
        // early) and the others compute the exact no-fit polygons in the
        // order that layout needs them. Nothing else runs before it has
        // ended, so that a loaded or small machine gives it the processor.
        // Alone, the one thread lays the order out on hulls, then exactly.
        // The rest are variations of the best found.
        const bool alone = threadCount == 1;
        std::unique_ptr<SkeletonClimb> skeleton; // made once layouts are known to be slow
        bool hullFirst = alone ? index == 0 : index == 1;
        bool exactFirst = index == 0;
        if (!alone && index != 0) {
            if (hullFirst) {
                hullFirst = false;
                NestingResult result;
                std::vector<StripPlacer::Placed> layout;
                if (evaluate(first, false, result, layout))
                    offer(first, result, layout);
                ++evaluations;
            }
            prepareExact();
            while (!exactFirstDone.load() && !stopping.load() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Orders and turns find most of their better layouts early; once
        // they have found none for a quarter of the budget while shortening
        // has, this thread shortens too (where shortening finds nothing,
        // the orders are what improves).
        const Clock::duration fruitless = (deadline - begun) / 4;
        Clock::time_point lastBetter = Clock::now();
        while (!stopping.load() && Clock::now() < deadline) {
            // Once the first order is laid out exactly, three threads in
            // four shorten a layout by moving pieces apart, each from the best
            // and then its own, with its own seed; the others (the first
            // among them) go on with orders and turns, whose better layouts
            // the others take up. Where layouts are slow, every other thread
            // searches the largest pieces' skeletons instead: on 200 film
            // pieces their layouts gained more than those threads shortening.
            // Alone, the one thread shortens.
            const bool ordersDone = Clock::now() - lastBetter > fruitless && shortenedAt.load() > lastBetter.time_since_epoch().count();
            const unsigned searchEvery = slowLayouts.load() ? kSkeletonThreadsEvery : 4;
            if ((alone ? !hullFirst && !exactFirst : (index % searchEvery != 0 || ordersDone) && !hullFirst) && exactFirstDone.load()) {
                compress(index);
                break;
            }
            Candidate c;
            bool exact = true;
            if (hullFirst || exactFirst) {
                c = first;
                exact = !hullFirst;
                (hullFirst ? hullFirst : exactFirst) = false;
            } else if (slowLayouts.load() && !exactPairs.empty()) {
                // A full layout costs a second here: the largest pieces'
                // order and turns are searched by themselves, and only a
                // shorter skeleton is laid out with the rest after it.
                if (!skeleton) {
                    std::vector<int> turnCounts;
                    for (const std::vector<Turn> &fit : turns)
                        turnCounts.push_back(int(fit.size()));
                    skeleton.reset(new SkeletonClimb(first.order, first.rotation, SkeletonClimb::countHolding(first.order, areas, kSkeletonShare),
                                                     std::move(turnCounts), rng()));
                }
                const SkeletonClimb::Measure measure = [&](const std::vector<int> &order, const std::vector<int> &rotation, std::size_t count) {
                    return skeletonLength(order, rotation, count, shouldStop);
                };
                bool shorter = false;
                for (int k = 0; k < kSkeletonSteps && !shorter && !shouldStop(); ++k)
                    shorter = skeleton->step(measure);
                if (!shorter)
                    continue;
                c.order = skeleton->order();
                c.rotation = skeleton->turn();
            } else {
                std::unique_lock<std::mutex> lock(mutex);
                if (elite.empty()) {
                    lock.unlock();
                    c = mutate(first, rng);
                } else {
                    const std::size_t pick = std::uniform_int_distribution<std::size_t>(0, elite.size() - 1)(rng);
                    const Candidate parent = elite[std::min(pick, std::uniform_int_distribution<std::size_t>(0, elite.size() - 1)(rng))].candidate;
                    lock.unlock();
                    c = mutate(parent, rng);
                }
            }
            // Too many pieces to compute every pair first: exact no-fit
            // polygons come as needed, one thread at a time searches with them.
            const bool gated = exact && exactPairs.empty();
            if (gated)
                exact = (c.order == first.order || unit(rng) < 0.3) && !exactBusy.exchange(true);
            NestingResult result;
            std::vector<StripPlacer::Placed> layout;
            bool sound = false;
            if (gated && exact) {
                ExactTurn turn(exactBusy);
                sound = evaluate(c, true, result, layout);
            } else if (exact) {
                sound = evaluate(c, true, result, layout);
            } else {
                sound = evaluate(c, false, result, layout);
            }
            if (index == 0 && exact && !exactFirstDone.load())
                slowLayouts = Clock::now() - begun > (deadline - begun) / kSlowLayoutShare;
            if (sound && exact && !gated && slowLayouts.load()) {
                // Where a layout takes long (many pieces of many shapes), the
                // orders lay out few, each ending ragged: the pieces at its
                // end into holes further left, where that could make it the
                // best (a trim gains some tenths of a percent).
                bool nearBest = true;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    nearBest = elite.empty() || result.usedLength <= elite.front().result.usedLength * kTrimmedWithin;
                }
                std::vector<StripPlacer::Placed> trimmed = layout;
                NestingResult shorter;
                if (nearBest && trimmer.trim(trimmed, shouldStop) && checked(trimmed, shorter)) {
                    layout = std::move(trimmed);
                    result = std::move(shorter);
                }
            }
            ++evaluations;
            if (sound && offer(c, result, layout))
                lastBetter = Clock::now();
            firstDone = true;
            if (index == 0 && !hullFirst && !exactFirst)
                exactFirstDone = true;
        }
    } catch (const StripPlacer::Stopped &) {
    } catch (const std::exception &e) {
        std::lock_guard<std::mutex> lock(mutex);
        error = e.what();
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        error = "unknown error";
    }
    firstDone = true;
    if (index == 0)
        exactFirstDone = true;
    --active;
}

void NestingEngine::Impl::compress(unsigned index)
{
    std::mt19937 rng(seeded(7919u * (index + 1)));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto shouldStop = [this] { return stopping.load() || Clock::now() >= deadline; };
    const std::vector<std::vector<int>> choices = allTurns();
    // Swapped when separating fails.
    const LargeItemSwap swap(areas, kinds);
    SplitMix64 swapRng(rng());
    OverlapSeparator separator(separatorPlacer ? *separatorPlacer : *exactPlacer, choices, separatorPlacer ? separatorBoxes : shapeBoxes,
                               extents, width, rng());
    using Layout = OverlapSeparator::Layout;
    int bestBy = -1;
    auto bestLayout = [this, &bestBy] {
        std::lock_guard<std::mutex> lock(mutex);
        bestBy = elite.empty() ? -1 : elite.front().shortenedBy;
        return elite.empty() ? Layout() : elite.front().layout;
    };
    Layout current = bestLayout();
    if (current.empty())
        return;
    ClipperLib::cInt length = separator.usedLength(current);
    auto disrupt = [&](Layout &layout) { swap.apply(layout, extents, swapRng); };
    // Shorter by a step: the pieces right of a random cut move left by it.
    auto shortened = [&](const Layout &from, ClipperLib::cInt cut) {
        const ClipperLib::cInt split = ClipperLib::cInt(unit(rng) * double(separator.usedLength(from)));
        Layout trial = from;
        for (StripPlacer::Placed &p : trial) {
            const ClipperLib::IntRect &e = extents[std::size_t(p.shape)];
            if (p.at.X + (e.left + e.right) / 2 > split)
                p.at.X -= cut;
        }
        return trial;
    };
    // Each thread keeps a layout of its own: better orders are taken up at
    // once, another thread's shorter layout only once this one lags behind
    // or is stuck. Where layouts take long, a thread makes a handful of
    // shorter layouts in the budget, and apart they add up to little (200
    // film pieces, eight threads: the best 0.5 % shorter where the threads'
    // own had gained 2.6 % between them); there any shorter layout is taken
    // up at once, so that every thread's success shortens the one layout.
    LeadFollowing lead = slowLayouts.load() ? LeadFollowing::closely() : LeadFollowing(0.01, 2);
    auto separate = [&](Layout &layout, ClipperLib::cInt at, int rounds) {
        const std::uint64_t movedBefore = separator.moves();
        // Given up once another thread's best makes its success moot.
        const auto outrun = [&] { return shouldStop() || lead.overtaken(at, shortest.load()); };
        const bool separated = separator.separate(layout, at, rounds, outrun);
        ++evaluations;
        ++separations;
        pieceMoves += separator.moves() - movedBefore;
        return separated;
    };
    auto accept = [&](const Layout &trial) {
        NestingResult result;
        if (!checked(trial, result))
            return false;
        ++shortenings;
        if (offer(candidateOf(trial), result, trial, int(index)))
            shortenedAt = Clock::now().time_since_epoch().count();
        current = trial;
        length = separator.usedLength(trial);
        return true;
    };
    auto followBest = [&] {
        Layout best = bestLayout();
        if (best.empty())
            return false;
        const ClipperLib::cInt bestLength = separator.usedLength(best);
        if (bestLength >= length || (bestBy >= 0 && !lead.follows(length, bestLength)))
            return false;
        current = std::move(best);
        length = bestLength;
        lead.moved();
        return true;
    };

    // Exploring: the strip shortened after every success, by a step that
    // grows after a success and halves after a length that failed. A failed
    // separation goes to a pool of the least overlapping layouts at that
    // length; the attempts that follow start from a new cut of the shortest
    // layout, then from one of the pool (the better ones likelier) with two
    // large pieces swapped. Where even the least step fails, the thread stays
    // at that length, its pool kept, and goes on the same way (two new cuts,
    // then a pooled layout shaken). Counted there on shirts, new cuts
    // succeeded about as seldom as pooled layouts shaken (2-3 %), but a
    // failing cut costs a third of the time: four times the successes a
    // second of separating.
    // Every other thread (or a thread alone) keeps the last
    // fifth to compress the best layout; the others explore to the deadline,
    // which gained more than compressing did on every thread.
    const bool compressesLast = index % 2 == 1 || threadCount == 1;
    const Clock::time_point exploreUntil = compressesLast ? begun + (deadline - begun) * 4 / 5 : deadline;
    constexpr double kLeastShrink = 0.0002;
    double shrink = 0.002;
    constexpr int kAttemptsPerLength = 3;
    // Where the pieces have many edges (the film pieces), pooled layouts
    // shaken never succeeded (0 of 86 in ten 10 s runs on two threads) and
    // cost more than new cuts, which do: only new cuts there.
    const bool restarts = movingPlacer().meanEdges() < kEdgesBarringRestarts;
    FailedLayoutPool pool(6);
    auto pooled = [&](const Layout &failed, ClipperLib::cInt at) {
        pool.add(separator.overlap(failed) + separator.overhang(failed, at), failed);
    };
    auto restart = [&] {
        Layout from = pool.pick(unit(rng));
        disrupt(from);
        return from;
    };
    ClipperLib::cInt target = length - std::max<ClipperLib::cInt>(1, ClipperLib::cInt(double(length) * shrink));
    Layout trial = shortened(current, length - target);
    int attempts = 0;
    while (!shouldStop() && Clock::now() < exploreUntil) {
        const bool separated = separate(trial, target, 200);
        if (separated && accept(trial)) {
            lead.moved();
            followBest();
            shrink = std::min(0.005, shrink * 1.25);
        } else if (followBest()) {
        } else {
            if (restarts)
                pooled(trial, target);
            if (++attempts < kAttemptsPerLength) {
                trial = attempts % 2 == 1 || !restarts ? shortened(current, length - target) : restart();
                continue;
            }
            if (shrink <= kLeastShrink) {
                // Stuck: the pool is kept, and another thread's shorter
                // layout taken up once this one has been stuck a while.
                lead.stuck();
                attempts = 0;
                trial = shortened(current, length - target);
                continue;
            }
            // Too short for now: a smaller step from the shortest layout.
            shrink = std::max(kLeastShrink, shrink * 0.5);
        }
        pool.clear();
        attempts = 0;
        target = length - std::max<ClipperLib::cInt>(1, ClipperLib::cInt(double(length) * shrink));
        trial = shortened(current, length - target);
    }
    if (!compressesLast)
        return;

    // The last fifth: the best layout of all threads compressed by ever
    // smaller steps, each tried a few times.
    auto adoptBest = [&] {
        Layout best = bestLayout();
        if (best.empty() || separator.usedLength(best) >= length)
            return;
        current = std::move(best);
        length = separator.usedLength(current);
    };
    adoptBest();
    double step = 0.0005;
    int failures = 0;
    while (!shouldStop()) {
        const ClipperLib::cInt cut = std::max<ClipperLib::cInt>(1, ClipperLib::cInt(double(length) * step));
        Layout shorter = shortened(current, cut);
        const bool separated = separate(shorter, length - cut, 100);
        if (separated && accept(shorter)) {
            failures = 0;
        } else if (++failures >= 3) {
            failures = 0;
            step = std::max(0.00002, step * 0.5);
        }
        adoptBest();
    }
}

NestingEngine::NestingEngine()
    : d(new Impl)
{
}

NestingEngine::~NestingEngine()
{
    stop();
}

bool NestingEngine::fitsWidth(const NestPiece &piece, double rotation, double width)
{
    const ClipperLib::Path contour = contourOf(piece);
    if (contour.empty())
        return false;
    const ClipperLib::IntRect b = boundsOf(turned(contour, rotation));
    return b.bottom - b.top <= toEngineUnits(width);
}

bool NestingEngine::start(const NestingRequest &request)
{
    if (d->started)
        return false;
    if (!d->prepare(request)) {
        d.reset(new Impl);
        return false;
    }
    d->started = true;
    const double budget = std::min(request.budgetSeconds, 1e7);
    d->begun = Clock::now();
    d->deadline = d->begun + std::chrono::microseconds(std::int64_t(budget * 1e6));
    // One per core this process may run on (a machine's cores may be shared out).
    unsigned threads = request.threads > 0 ? unsigned(request.threads) : std::max(1u, usableCores());
    d->threadCount = threads;
    d->active = int(threads);
    for (unsigned i = 0; i < threads; ++i)
        d->workers.emplace_back([this, i] { d->work(i); });
    return true;
}

void NestingEngine::stop(const std::function<void()> &whileWaiting)
{
    d->stopping = true;
    while (whileWaiting && d->active.load() > 0) {
        whileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (std::thread &t : d->workers)
        if (t.joinable())
            t.join();
    d->workers.clear();
}

bool NestingEngine::started() const
{
    return d->started;
}

bool NestingEngine::running() const
{
    return d->started && d->active.load() > 0;
}

NestingResult NestingEngine::best() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->elite.empty() ? NestingResult() : d->elite.front().result;
}

std::uint64_t NestingEngine::bestSerial() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->serial;
}

std::uint64_t NestingEngine::evaluations() const
{
    return d->evaluations.load();
}

std::uint64_t NestingEngine::refusedLayouts() const
{
    return d->refused.load();
}

std::uint64_t NestingEngine::separations() const
{
    return d->separations.load();
}

std::uint64_t NestingEngine::shortenings() const
{
    return d->shortenings.load();
}

std::uint64_t NestingEngine::pieceMoves() const
{
    return d->pieceMoves.load();
}

std::string NestingEngine::lastError() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->error;
}

} // namespace nesting
