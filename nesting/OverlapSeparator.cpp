#include "nesting/OverlapSeparator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace nesting {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::IntRect;

namespace {

constexpr float kWeightGrowth = 1.3f;
constexpr float kWeightDecay = 0.95f;
constexpr float kMostWeight = 1e4f;
constexpr int kGlobalSamples = 24;
constexpr int kLocalSamples = 24;
// Of each kind of samples, those measured exactly (the best by rough loss).
constexpr std::size_t kConfirmedGlobal = 4;
constexpr std::size_t kConfirmedLocal = 3;
// Pieces with at least so many edges on average have their samples ranked
// and slivers left pushed apart.
constexpr double kEdgesWorthRanking = 32.0;
constexpr int kMostDescentSteps = 400;
constexpr int kMostStaleRounds = 40;
constexpr int kStrikes = 3;
// A separation that ends overlapping by less than this share of the pieces'
// mean size in all is pushed apart, its pieces out of their neighbours, for
// at most so many rounds.
constexpr double kSliverShare = 1e-3;
constexpr int kMostPushRounds = 300;
constexpr int kMostStalePushes = 20;
constexpr int kMostSlides = 4;
// The descent's last step, of the piece's size: the slides out of its
// neighbours then take it to touching them exactly.
constexpr double kFinestStep = 1e-3;
// Pieces trade places with those next to them in size order (so many either
// way) whose least boxes differ by at most the ratio.
constexpr std::size_t kPeerWindow = 6;
constexpr double kPeerRatio = 1.3;

// The place nearest at within the range r of a piece's places.
IntPoint within(const IntPoint &at, const IntRect &r)
{
    return IntPoint(std::min(std::max(at.X, r.left), r.right), std::min(std::max(at.Y, r.top), r.bottom));
}

} // namespace

OverlapSeparator::OverlapSeparator(const StripPlacer &placer, std::vector<std::vector<int>> choices, std::vector<IntRect> shapeBoxes,
                                   std::vector<IntRect> extents, cInt width, unsigned seed)
    : placer(placer)
    , choices(std::move(choices))
    , boxes(std::move(shapeBoxes))
    , extents(std::move(extents))
    , strip(this->extents, width)
    , rng(seed)
    , weights(this->choices.size() * this->choices.size(), 1.0f)
    , stripWeights(this->choices.size(), 1.0f)
    , tracker(placer, boxes, strip)
{
    double sizes = 0.0;
    for (const IntRect &e : this->extents)
        sizes += double(std::max(e.right - e.left, e.bottom - e.top));
    sliver = this->extents.empty() ? 0.0 : kSliverShare * sizes / double(this->extents.size());
    // Measured: on pieces of some 45 edges a move took 1.4 times as long
    // with every sample measured exactly; on pieces of 7-23 edges, whose
    // exact depths are cheap, ranking them first cost a third of the
    // separations. Slivers are pushed apart only there too: measured to pay
    // on those pieces, not shown either way on the others.
    manyEdged = placer.meanEdges() >= kEdgesWorthRanking;

    const std::size_t n = this->choices.size();
    std::vector<double> boxAreas(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        double smallest = std::numeric_limits<double>::infinity();
        for (int shape : this->choices[i]) {
            const IntRect &e = this->extents[std::size_t(shape)];
            smallest = std::min(smallest, double(e.right - e.left) * double(e.bottom - e.top));
        }
        boxAreas[i] = this->choices[i].empty() ? 0.0 : smallest;
    }
    std::vector<std::size_t> bySize(n);
    std::iota(bySize.begin(), bySize.end(), std::size_t(0));
    std::stable_sort(bySize.begin(), bySize.end(), [&](std::size_t a, std::size_t b) { return boxAreas[a] < boxAreas[b]; });
    peers.assign(n, {});
    for (std::size_t r = 0; r < n; ++r) {
        const std::size_t i = bySize[r];
        for (std::size_t q = r >= kPeerWindow ? r - kPeerWindow : 0; q < std::min(n, r + kPeerWindow + 1); ++q) {
            const std::size_t j = bySize[q];
            // The same piece again gains nothing by trading.
            if (j == i || this->choices[j] == this->choices[i] || boxAreas[i] <= 0.0 || boxAreas[j] <= 0.0)
                continue;
            if (std::max(boxAreas[i], boxAreas[j]) <= kPeerRatio * std::min(boxAreas[i], boxAreas[j]))
                peers[i].push_back(j);
        }
    }
}

IntPoint OverlapSeparator::centreOf(const StripPlacer::Placed &p) const
{
    const IntRect &e = extents[std::size_t(p.shape)];
    return IntPoint(p.at.X + (e.left + e.right) / 2, p.at.Y + (e.top + e.bottom) / 2);
}

double OverlapSeparator::placedAt(const Layout &layout, std::size_t i, const IntPoint &centre, cInt length, std::size_t partner,
                                  double bound, StripPlacer::Placed &out) const
{
    // A turn that weighs the bound or more is of no use: its depths are
    // searched no deeper than that.
    double least = bound;
    for (int shape : choices[i]) {
        IntRect r;
        if (!strip.range(shape, length, r))
            continue;
        const IntRect &e = extents[std::size_t(shape)];
        const IntPoint at = within(IntPoint(centre.X - (e.left + e.right) / 2, centre.Y - (e.top + e.bottom) / 2), r);
        const double l = loss(layout, i, shape, at, length, least, partner);
        if (l < least) {
            least = l;
            out = {shape, at};
        }
    }
    return least;
}

std::size_t OverlapSeparator::tradePlaces(Layout &layout, std::size_t i, cInt length)
{
    const std::vector<std::size_t> &near = peers[i];
    if (near.empty())
        return kNone;
    const std::size_t n = layout.size();
    const std::size_t j = near[std::uniform_int_distribution<std::size_t>(0, near.size() - 1)(rng)];
    const double weight = double(weights[i * n + j]);
    // The pair's own overlap is in both pieces' losses.
    const double before = lossInPlace(layout, i) + lossInPlace(layout, j) - weight * tracker.pairOverlap(i, j);
    StripPlacer::Placed toI, toJ;
    const double li = placedAt(layout, i, centreOf(layout[j]), length, j, before, toI);
    if (li >= before)
        return kNone;
    const double rest = before - li;
    const double lj = placedAt(layout, j, centreOf(layout[i]), length, i, rest, toJ);
    if (lj >= rest || li + lj >= before)
        return kNone;
    const IntRect a = tracker.boxAt(toI.shape, toI.at), b = tracker.boxAt(toJ.shape, toJ.at);
    double between = 0.0;
    if (a.right > b.left && b.right > a.left && a.bottom > b.top && b.bottom > a.top)
        between = placer.penetration(toJ.shape, toI.shape, IntPoint(toI.at.X - toJ.at.X, toI.at.Y - toJ.at.Y));
    if (li + lj + weight * between >= before)
        return kNone;
    ++moveCount;
    layout[i] = toI;
    layout[j] = toJ;
    tracker.moved(layout, i);
    tracker.moved(layout, j);
    return j;
}

template <typename Depth>
double OverlapSeparator::weighed(const Layout &layout, std::size_t i, int shape, const IntPoint &at, cInt length, double bound,
                                 std::size_t partner, const Depth &depth) const
{
    // Only the pieces filed near the place: most pairs never come up.
    const IntRect own = tracker.boxAt(shape, at);
    const float *w = weights.data() + i * layout.size();
    double sum = double(stripWeights[i]) * strip.depth(shape, at, length);
    if (sum >= bound)
        return bound;
    tracker.grid().near(own, [&](std::size_t j) {
        const IntRect &b = tracker.box(j);
        if (j == i || j == partner || b.right <= own.left || own.right <= b.left || b.bottom <= own.top || own.bottom <= b.top)
            return true;
        const StripPlacer::Placed &f = layout[j];
        // A depth that takes the sum to the bound ends it: searched no deeper.
        const double weight = double(w[j]), cap = (bound - sum) / weight;
        const double d = depth(f.shape, IntPoint(at.X - f.at.X, at.Y - f.at.Y), cap);
        if (d >= cap) {
            sum = bound;
            return false;
        }
        sum += weight * d;
        return true;
    });
    return std::min(sum, bound);
}

double OverlapSeparator::loss(const Layout &layout, std::size_t i, int shape, const IntPoint &at, cInt length, double bound,
                              std::size_t partner) const
{
    return weighed(layout, i, shape, at, length, bound, partner, [&](int fixed, const IntPoint &offset, double cap) {
        return placer.penetration(fixed, shape, offset, nullptr, cap);
    });
}

double OverlapSeparator::lossInPlace(const Layout &layout, std::size_t i) const
{
    // Summed in loss()'s order, so that the sum is its to the bit; a pair
    // that does not overlap adds nothing.
    const StripPlacer::Placed &p = layout[i];
    const IntRect &own = tracker.box(i);
    const float *w = weights.data() + i * layout.size();
    double sum = double(stripWeights[i]) * tracker.overhang(i);
    tracker.grid().near(own, [&](std::size_t j) {
        const IntRect &b = tracker.box(j);
        if (j == i || b.right <= own.left || own.right <= b.left || b.bottom <= own.top || own.bottom <= b.top)
            return true;
        const StripPlacer::Placed &f = layout[j];
        const double d = placer.sameDepthEitherWay(f.shape, p.shape)
                             ? tracker.pairOverlap(i, j)
                             : placer.penetration(f.shape, p.shape, IntPoint(p.at.X - f.at.X, p.at.Y - f.at.Y));
        sum += double(w[j]) * d;
        return true;
    });
    return sum;
}

double OverlapSeparator::roughLoss(const Layout &layout, std::size_t i, int shape, const IntPoint &at, cInt length, double bound) const
{
    return weighed(layout, i, shape, at, length, bound, kNone,
                   [&](int fixed, const IntPoint &offset, double) { return placer.roughPenetration(fixed, shape, offset); });
}

void OverlapSeparator::exitsOf(const Layout &layout, std::size_t i, int shape, const IntPoint &at, cInt length,
                               std::vector<IntPoint> &out) const
{
    out.clear();
    const IntPoint inside = strip.exit(shape, at, length);
    if (inside.X != 0 || inside.Y != 0)
        out.push_back(inside);
    const IntRect own = tracker.boxAt(shape, at);
    tracker.grid().near(own, [&](std::size_t j) {
        const IntRect &b = tracker.box(j);
        if (j == i || b.right <= own.left || own.right <= b.left || b.bottom <= own.top || own.bottom <= b.top)
            return true;
        const StripPlacer::Placed &f = layout[j];
        IntPoint exit;
        if (placer.penetration(f.shape, shape, IntPoint(at.X - f.at.X, at.Y - f.at.Y), &exit) > 0.0)
            out.push_back(exit);
        return true;
    });
}

double OverlapSeparator::overlap(const Layout &layout) const
{
    double sum = 0.0;
    for (std::size_t i = 0; i < layout.size(); ++i)
        for (std::size_t j = i + 1; j < layout.size(); ++j)
            sum += tracker.pair(layout, j, layout[i].shape, layout[i].at);
    return sum;
}

double OverlapSeparator::overhang(const Layout &layout, cInt length) const
{
    double sum = 0.0;
    for (const StripPlacer::Placed &p : layout)
        sum += strip.depth(p.shape, p.at, length);
    return sum;
}

cInt OverlapSeparator::usedLength(const Layout &layout, const std::vector<ClipperLib::IntRect> &extents)
{
    cInt right = 0;
    for (const StripPlacer::Placed &p : layout)
        right = std::max(right, p.at.X + extents[std::size_t(p.shape)].right);
    return right;
}

void OverlapSeparator::move(Layout &layout, std::size_t i, cInt length)
{
    ++moveCount;
    StripPlacer::Placed best = layout[i];
    double bestLoss = lossInPlace(layout, i);
    if (bestLoss <= 0.0)
        return;
    const std::vector<int> &shapes = choices[i];
    const IntRect &own = extents[std::size_t(best.shape)];
    const double size = double(std::max(own.right - own.left, own.bottom - own.top));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> near(0.0, 1.0);
    // A piece moves only to places within the strip: one that sticks out
    // (the strip shortened under it) stays only while no place inside
    // weighs less.
    auto measure = [&](int shape, const IntPoint &at) {
        const double l = loss(layout, i, shape, at, length, bestLoss);
        if (l < bestLoss) {
            bestLoss = l;
            best = {shape, at};
        }
    };
    auto tryAt = [&](int shape, const IntPoint &at, const IntRect &r) { measure(shape, within(at, r)); };
    const auto byRough = [](const Sample &a, const Sample &b) { return a.rough < b.rough; };
    // Samples are ranked by their rough loss and only the few best measured
    // exactly: the exact depths of every sample took most of a move's time.
    // A rough loss of 0 means the sample overlaps nothing at all: such a
    // place is never passed over.
    auto confirmBest = [&](std::size_t count) {
        const std::size_t kept = std::min(count, samples.size());
        std::partial_sort(samples.begin(), samples.begin() + std::ptrdiff_t(kept), samples.end(), byRough);
        for (std::size_t k = 0; k < kept && bestLoss > 0.0; ++k)
            measure(samples[k].shape, samples[k].at);
        samples.clear();
    };
    // Only samples that could still be among the best few are summed in full.
    auto sample = [&](int shape, IntPoint at, const IntRect &r, std::size_t confirmed) {
        at = within(at, r);
        if (!manyEdged) {
            measure(shape, at);
            return;
        }
        // Nor one that already seems to weigh more than the place it leaves.
        double bound = bestLoss;
        if (samples.size() >= confirmed) {
            std::nth_element(samples.begin(), samples.begin() + std::ptrdiff_t(confirmed - 1), samples.end(), byRough);
            bound = std::min(bound, samples[confirmed - 1].rough);
        }
        const double rough = roughLoss(layout, i, shape, at, length, bound);
        if (rough < bound)
            samples.push_back({rough, shape, at});
    };
    // The k-th place far from the piece: touching another piece (every
    // other one: where a dense layout has room at all, it lies beside a
    // piece, seldom at a random point) or anywhere in the strip; false where
    // the turn drawn does not fit the strip.
    auto drawFar = [&](int k, Draw &d) {
        d.shape = shapes[std::uniform_int_distribution<std::size_t>(0, shapes.size() - 1)(rng)];
        if (!strip.range(d.shape, length, d.range))
            return false;
        d.touching = kNone;
        if (k % 2 == 1 && layout.size() > 1) {
            std::size_t j = std::uniform_int_distribution<std::size_t>(0, layout.size() - 2)(rng);
            d.touching = j + (j >= i ? 1 : 0);
            d.along = unit(rng);
        } else {
            const IntRect &r = d.range;
            d.at = IntPoint(r.left + cInt(unit(rng) * double(r.right - r.left)), r.top + cInt(unit(rng) * double(r.bottom - r.top)));
        }
        return true;
    };
    auto touchAt = [&](Draw &d) {
        if (d.touching == kNone)
            return;
        const StripPlacer::Placed &t = layout[d.touching];
        const IntPoint c = placer.contact(t.shape, d.shape, d.along);
        d.at = IntPoint(t.at.X + c.X, t.at.Y + c.Y);
    };
    samples.clear();
    int first = 0;
    if (manyEdged) {
        // The far places drawn first, in the order they always were; the
        // places touching another piece then looked up one after another,
        // so that their polygons' memory is fetched together instead of one
        // between two samples' losses.
        draws.clear();
        Draw d;
        for (int k = 0; k < kGlobalSamples; ++k)
            if (drawFar(k, d))
                draws.push_back(d);
        for (Draw &drawn : draws)
            touchAt(drawn);
        for (const Draw &drawn : draws)
            sample(drawn.shape, drawn.at, drawn.range, kConfirmedGlobal);
        first = kGlobalSamples;
    }
    for (int k = first; k < kGlobalSamples + kLocalSamples; ++k) {
        if (!manyEdged && bestLoss <= 0.0)
            break;
        if (k == kGlobalSamples) {
            confirmBest(kConfirmedGlobal);
            if (bestLoss <= 0.0)
                break;
        }
        if (k < kGlobalSamples) {
            Draw d;
            if (drawFar(k, d)) {
                touchAt(d);
                sample(d.shape, d.at, d.range, kConfirmedGlobal);
            }
            continue;
        }
        const int shape = shapes[std::uniform_int_distribution<std::size_t>(0, shapes.size() - 1)(rng)];
        IntRect r;
        if (!strip.range(shape, length, r))
            continue;
        const double spread = size * (k % 2 ? 0.25 : 0.03);
        sample(shape, IntPoint(best.at.X + cInt(near(rng) * spread), best.at.Y + cInt(near(rng) * spread)), r, kConfirmedLocal);
    }
    confirmBest(kConfirmedLocal);
    // From the best, out of one neighbour the shortest way (to touching it)
    // or out of all at once: exact where the steps below only come near.
    std::vector<IntPoint> exits;
    auto slide = [&] {
        IntRect r;
        if (!strip.range(best.shape, length, r))
            return;
        for (int k = 0; k < kMostSlides && bestLoss > 0.0; ++k) {
            exitsOf(layout, i, best.shape, best.at, length, exits);
            const StripPlacer::Placed before = best;
            IntPoint all(0, 0);
            for (const IntPoint &e : exits) {
                tryAt(before.shape, IntPoint(before.at.X + e.X, before.at.Y + e.Y), r);
                all = IntPoint(all.X + e.X, all.Y + e.Y);
            }
            if (exits.size() > 1)
                tryAt(before.shape, IntPoint(before.at.X + all.X, before.at.Y + all.Y), r);
            if (best.at == before.at)
                break;
        }
    };
    slide();
    // Descent from the best: steps along the axes and diagonals, longer
    // after one that helps (a long slide takes few), halved when none helps;
    // bounded, as a slide by single units could take millions.
    IntRect r;
    if (strip.range(best.shape, length, r)) {
        double step = size * 0.05;
        const double finest = std::max(1.0, size * kFinestStep);
        for (int k = 0; k < kMostDescentSteps && bestLoss > 0.0 && step >= finest; ++k) {
            const StripPlacer::Placed before = best;
            const cInt s = cInt(step);
            const IntPoint dirs[8] = {{s, 0}, {-s, 0}, {0, s}, {0, -s}, {s, s}, {-s, s}, {s, -s}, {-s, -s}};
            for (const IntPoint &d : dirs)
                tryAt(best.shape, IntPoint(before.at.X + d.X, before.at.Y + d.Y), r);
            step *= best.at == before.at ? 0.5 : 1.5;
        }
    }
    slide();
    layout[i] = best;
    tracker.moved(layout, i);
}

bool OverlapSeparator::separate(Layout &layout, cInt length, int rounds, const std::function<bool()> &shouldStop)
{
    const std::size_t n = layout.size();
    std::fill(weights.begin(), weights.end(), 1.0f);
    std::fill(stripWeights.begin(), stripWeights.end(), 1.0f);
    tracker.reset(layout, length);
    if (tracker.clear())
        return true;
    Layout best = layout;
    double bestOverlap = tracker.total();
    std::vector<std::size_t> colliding;
    int stale = 0, strikes = 0;
    for (int round = 0; round < rounds && !shouldStop(); ++round) {
        // The overlaps as the moves left them: colliding pieces and the
        // weights' change.
        const double total = tracker.total();
        if (total < bestOverlap) {
            bestOverlap = total;
            best = layout;
            stale = 0;
        } else if (++stale > kMostStaleRounds) {
            // Back to the least overlapping layout, the weights kept: the
            // pairs that kept colliding are avoided from there.
            if (++strikes >= kStrikes)
                break;
            layout = best;
            tracker.reset(layout, length);
            stale = 0;
            continue;
        }
        if (tracker.clear())
            return true;
        colliding.clear();
        auto reweigh = [](float &w, bool hit) { w = hit ? std::min(kMostWeight, w * kWeightGrowth) : std::max(1.0f, w * kWeightDecay); };
        for (std::size_t i = 0; i < n; ++i) {
            if (tracker.colliding(i))
                colliding.push_back(i);
            reweigh(stripWeights[i], tracker.overhang(i) > 0.0);
            float *row = weights.data() + i * n;
            for (std::size_t j = 0; j < n; ++j)
                reweigh(row[j], tracker.pairOverlap(i, j) > 0.0);
        }
        std::shuffle(colliding.begin(), colliding.end(), rng);
        // Polled every move: a round of many pieces' moves could delay a stop.
        for (std::size_t k = 0; k < colliding.size() && !shouldStop(); ++k) {
            const std::size_t i = colliding[k];
            move(layout, i, length);
            // Still wedged after its best move alone: traded with a piece of
            // its size, both then settled from their new places. Only where
            // pieces have many edges: on the film pieces (some 45 edges) the
            // trades took the strip 0.5 % shorter in 10 s; on the public
            // instances of 7-23 edges they cost most separations and lost.
            if (!manyEdged || !tracker.colliding(i))
                continue;
            const std::size_t j = tradePlaces(layout, i, length);
            if (j != kNone) {
                move(layout, i, length);
                move(layout, j, length);
            }
        }
    }
    if (overlap(layout) <= 0.0 && overhang(layout, length) <= 0.0)
        return true;
    layout = best;
    if (manyEdged && bestOverlap > 0.0 && bestOverlap < sliver && !shouldStop()) {
        tracker.reset(layout, length);
        Layout pushed = layout;
        if (pushApart(pushed, length, shouldStop))
            layout = std::move(pushed);
        return overlap(layout) <= 0.0 && overhang(layout, length) <= 0.0;
    }
    return bestOverlap <= 0.0;
}

bool OverlapSeparator::pushApart(Layout &layout, cInt length, const std::function<bool()> &shouldStop)
{
    // A piece wedged between two neighbours stays (their exits cancel) while
    // they move away from it, and theirs from them in turn: the slack the
    // layout has elsewhere travels along the chain.
    std::vector<IntPoint> exits;
    double least = tracker.total();
    for (int round = 0, stale = 0; round < kMostPushRounds && !tracker.clear() && !shouldStop(); ++round) {
        // Pushes that no longer bring the overlap down are given up.
        const double total = tracker.total();
        stale = total < least ? 0 : stale + 1;
        least = std::min(least, total);
        if (stale > kMostStalePushes)
            break;
        for (std::size_t i = 0; i < layout.size(); ++i) {
            if (!tracker.colliding(i))
                continue;
            StripPlacer::Placed &p = layout[i];
            exitsOf(layout, i, p.shape, p.at, length, exits);
            IntPoint all(0, 0);
            for (const IntPoint &e : exits)
                all = IntPoint(all.X + e.X, all.Y + e.Y);
            IntRect r;
            if ((all.X == 0 && all.Y == 0) || !strip.range(p.shape, length, r))
                continue;
            p.at = within(IntPoint(p.at.X + all.X, p.at.Y + all.Y), r);
            tracker.moved(layout, i);
        }
    }
    return tracker.clear();
}

} // namespace nesting
