#include "nesting/NestingEngine.h"

#include "nesting/NestingUnits.h"
#include "nesting/PlacementCheck.h"
#include "nesting/StripPlacer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

namespace nesting {

std::vector<double> rotationsForStep(double degrees)
{
    const double pi = 3.14159265358979323846;
    if (degrees == 90.0)
        return {0.0, pi / 2, pi, 3 * pi / 2};
    if (degrees == 180.0)
        return {0.0, pi};
    return {0.0};
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kOutlineTolerance = 0.1;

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
};

void douglasPeucker(const ClipperLib::Path &p, std::size_t a, std::size_t b, double tolerance, std::vector<bool> &keep)
{
    const double ax = double(p[a].X), ay = double(p[a].Y);
    const double dx = double(p[b % p.size()].X) - ax, dy = double(p[b % p.size()].Y) - ay;
    const double len = std::hypot(dx, dy);
    double worst = -1.0;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i) {
        const double px = double(p[i].X) - ax, py = double(p[i].Y) - ay;
        const double d = len > 0 ? std::fabs(px * dy - py * dx) / len : std::hypot(px, py);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    if (worst > tolerance) {
        keep[at] = true;
        douglasPeucker(p, a, at, tolerance, keep);
        douglasPeucker(p, at, b, tolerance, keep);
    }
}

ClipperLib::Path largest(ClipperLib::Paths &paths)
{
    ClipperLib::Path best;
    double bestArea = 0.0;
    for (ClipperLib::Path &p : paths) {
        const double a = std::fabs(ClipperLib::Area(p));
        if (a > bestArea) {
            bestArea = a;
            best = std::move(p);
        }
    }
    return best;
}

// Finely flattened arcs (a grown outline has hundreds of vertices per
// corner) make every no-fit polygon huge. Fewer vertices within a tolerance;
// the searched shape is then grown by it too, so it still holds the piece.
// Plain outlines stay exact (no tolerance).
ClipperLib::Path simplified(const ClipperLib::Path &ring, double &tolerance)
{
    tolerance = 0.0;
    if (ring.size() <= 64)
        return ring;
    const double t = double(toEngineUnits(kOutlineTolerance));
    std::vector<bool> keep(ring.size(), false);
    keep[0] = true;
    douglasPeucker(ring, 0, ring.size(), t, keep);
    ClipperLib::Path fewer;
    for (std::size_t i = 0; i < ring.size(); ++i)
        if (keep[i])
            fewer.push_back(ring[i]);
    if (fewer.size() < 3)
        return ring;
    tolerance = t;
    return fewer;
}

// The piece's outline in engine units, open; a self-crossing outline is
// nested by its largest simple part.
ClipperLib::Path contourOf(const NestPiece &piece)
{
    ClipperLib::Path path;
    for (const NestPoint &p : piece.outline) {
        const ClipperLib::IntPoint v(toEngineUnits(p.x), toEngineUnits(p.y));
        if (path.empty() || !(path.back() == v))
            path.push_back(v);
    }
    while (path.size() > 1 && path.front() == path.back())
        path.pop_back();
    if (path.size() < 3)
        return {};
    ClipperLib::Paths simple;
    ClipperLib::SimplifyPolygon(path, simple, ClipperLib::pftNonZero);
    ClipperLib::Path best = largest(simple);
    return best.size() < 3 ? ClipperLib::Path() : best;
}

// Turned about the origin, rounded to the nearest engine unit: quarter turns
// of integer outlines stay exact (libnest2d's own turn truncates, which put
// the checked outline one unit off the reported one).
ClipperLib::Path turned(const ClipperLib::Path &ring, double angle)
{
    if (angle == 0.0)
        return ring;
    const double c = std::cos(angle), s = std::sin(angle);
    ClipperLib::Path out;
    out.reserve(ring.size());
    for (const ClipperLib::IntPoint &v : ring)
        out.emplace_back(std::llround(double(v.X) * c - double(v.Y) * s), std::llround(double(v.X) * s + double(v.Y) * c));
    return out;
}

ClipperLib::Path moved(const ClipperLib::Path &ring, ClipperLib::cInt dx, ClipperLib::cInt dy)
{
    ClipperLib::Path out;
    out.reserve(ring.size());
    for (const ClipperLib::IntPoint &v : ring)
        out.emplace_back(v.X + dx, v.Y + dy);
    return out;
}

ClipperLib::IntRect boundsOf(const ClipperLib::Path &ring)
{
    ClipperLib::IntRect r{ring.front().X, ring.front().Y, ring.front().X, ring.front().Y};
    for (const ClipperLib::IntPoint &v : ring) {
        r.left = std::min(r.left, v.X);
        r.right = std::max(r.right, v.X);
        r.top = std::min(r.top, v.Y);
        r.bottom = std::max(r.bottom, v.Y);
    }
    return r;
}

ClipperLib::Path closedClockwise(ClipperLib::Path ring)
{
    if (ring.size() < 3)
        return {};
    if (ClipperLib::Orientation(ring))
        ClipperLib::ReversePath(ring);
    ring.push_back(ring.front());
    return ring;
}

// ring grown by delta, cut to the bounds of `piece`, so that a sharp
// corner's mitre never makes it wider than the piece; closed and clockwise,
// as libnest2d expects.
ClipperLib::Path grownWithin(const ClipperLib::Path &ring, double delta, const ClipperLib::Path &piece)
{
    ClipperLib::ClipperOffset offset(4.0);
    offset.AddPath(ring, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offset.Execute(grown, delta);
    const ClipperLib::IntRect b = boundsOf(piece);
    const ClipperLib::Path box{{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
    ClipperLib::Clipper clipper;
    clipper.AddPaths(grown, ClipperLib::ptSubject, true);
    clipper.AddPath(box, ClipperLib::ptClip, true);
    ClipperLib::Paths cut;
    clipper.Execute(ClipperLib::ctIntersection, cut, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return closedClockwise(largest(cut));
}

} // namespace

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
        ClipperLib::Path guard;
    };

    NestingRequest request;
    std::vector<std::vector<Turn>> turns;
    std::vector<double> areas; // of the searched shapes, for the first order
    double pieceArea = 0.0;
    ClipperLib::cInt width = 0;
    // The same shapes twice: as convex hulls, fast and rough (the first
    // layout of many pieces comes from them), and as they are, exact.
    std::unique_ptr<StripPlacer> hullPlacer;
    std::unique_ptr<StripPlacer> exactPlacer;

    std::atomic<bool> stopping{false};
    std::atomic<int> active{0};
    std::atomic<bool> exactBusy{false};
    std::atomic<std::uint64_t> evaluations{0};
    Clock::time_point deadline;
    std::vector<std::thread> workers;
    bool started = false;

    mutable std::mutex mutex;
    std::vector<Evaluated> elite; // best first
    std::uint64_t serial = 0;
    std::string error;

    bool prepare(const NestingRequest &r);
    Candidate firstCandidate() const;
    Candidate mutate(const Candidate &parent, std::mt19937 &rng) const;
    bool evaluate(const Candidate &c, bool exact, NestingResult &out);
    void offer(const Candidate &c, const NestingResult &result);
    void work(unsigned index, unsigned threads);
};

bool NestingEngine::Impl::prepare(const NestingRequest &r)
{
    if (r.pieces.empty() || !(r.width > 0.0) || !(r.budgetSeconds > 0.0))
        return false;
    request = r;
    width = toEngineUnits(r.width);
    std::vector<ClipperLib::Path> shapes, hulls;
    for (const NestPiece &piece : r.pieces) {
        const ClipperLib::Path contour = contourOf(piece);
        if (contour.empty())
            return false;
        double tolerance = 0.0;
        const ClipperLib::Path fewer = simplified(contour, tolerance);
        std::vector<Turn> fit;
        for (double rot : piece.rotations.empty() ? std::vector<double>{0.0} : piece.rotations) {
            ClipperLib::Path outline = turned(contour, rot);
            const ClipperLib::IntRect b = boundsOf(outline);
            if (b.bottom - b.top > width)
                continue;
            ClipperLib::Path searched = tolerance > 0.0 ? grownWithin(turned(fewer, rot), tolerance, outline) : closedClockwise(outline);
            if (searched.empty())
                return false;
            searched.pop_back();
            ClipperLib::Path guard = overlapGuard(outline);
            fit.push_back({rot, int(shapes.size()), std::move(outline), std::move(guard)});
            hulls.push_back(StripPlacer::convexHull(searched));
            shapes.push_back(std::move(searched));
        }
        if (fit.empty())
            return false;
        areas.push_back(std::fabs(ClipperLib::Area(contour)));
        turns.push_back(std::move(fit));
        pieceArea += piece.area;
    }
    hullPlacer.reset(new StripPlacer(std::move(hulls), true, width));
    exactPlacer.reset(new StripPlacer(std::move(shapes), false, width));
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

bool NestingEngine::Impl::evaluate(const Candidate &c, bool exact, NestingResult &out)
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

    // Checked is what is reported: each piece's outline turned as reported,
    // moved by the placer's translation.
    std::vector<PlacedOutline> placed(request.pieces.size());
    NestingResult result;
    ClipperLib::cInt right = 0;
    for (std::size_t k = 0; k < where.size(); ++k) {
        const int index = c.order[k];
        const Turn &turn = *std::find_if(turns[index].begin(), turns[index].end(),
                                         [&](const Turn &t) { return t.shape == where[k].shape; });
        const ClipperLib::IntPoint t = where[k].at;
        placed[index] = {moved(turn.outline, t.X, t.Y), moved(turn.guard, t.X, t.Y)};
        for (const auto &v : placed[index].outline)
            right = std::max(right, v.X);
        result.placements[request.pieces[index].id] = {turn.angle, fromEngineUnits(double(t.X)), fromEngineUnits(double(t.Y))};
    }
    if (!checkPlacement(placed, width).sound())
        return false;
    result.valid = true;
    result.usedLength = fromEngineUnits(double(right));
    result.efficiency = result.usedLength > 0.0 ? pieceArea / (request.width * result.usedLength) : 0.0;
    out = std::move(result);
    return true;
}

void NestingEngine::Impl::offer(const Candidate &c, const NestingResult &result)
{
    std::lock_guard<std::mutex> lock(mutex);
    const bool better = elite.empty() || result.usedLength < elite.front().result.usedLength;
    elite.push_back({c, result});
    std::stable_sort(elite.begin(), elite.end(),
                     [](const Evaluated &a, const Evaluated &b) { return a.result.usedLength < b.result.usedLength; });
    if (elite.size() > 8)
        elite.pop_back();
    if (better)
        ++serial;
}

void NestingEngine::Impl::work(unsigned index, unsigned threads)
{
    std::mt19937 rng(12345u + index);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    try {
        const Candidate first = firstCandidate();
        // The first order on hulls comes first, then exactly; the rest are
        // variations of the best found, a few of them exact.
        int firstRuns = index == 0 ? (threads == 1 ? 2 : 1) : index == 1 ? 1 : 0;
        while (!stopping.load() && Clock::now() < deadline) {
            Candidate c;
            // Exact no-fit polygons of many curved pieces are slow: one
            // thread at a time searches with them.
            bool exact = unit(rng) < 0.3 && !exactBusy.exchange(true);
            if (firstRuns > 0) {
                c = first;
                if (exact)
                    exactBusy = false;
                exact = (index == 1 || (firstRuns == 1 && threads == 1)) && !exactBusy.exchange(true);
                --firstRuns;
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
            NestingResult result;
            bool sound = false;
            if (exact) {
                ExactTurn turn(exactBusy);
                sound = evaluate(c, true, result);
            } else {
                sound = evaluate(c, false, result);
            }
            ++evaluations;
            if (sound)
                offer(c, result);
        }
    } catch (const StripPlacer::Stopped &) {
    } catch (const std::exception &e) {
        std::lock_guard<std::mutex> lock(mutex);
        error = e.what();
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        error = "unknown error";
    }
    --active;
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
    d->deadline = Clock::now() + std::chrono::microseconds(std::int64_t(budget * 1e6));
    unsigned threads = request.threads > 0 ? unsigned(request.threads) : std::max(1u, std::thread::hardware_concurrency());
    d->active = int(threads);
    for (unsigned i = 0; i < threads; ++i)
        d->workers.emplace_back([this, i, threads] { d->work(i, threads); });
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

std::string NestingEngine::lastError() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->error;
}

} // namespace nesting
