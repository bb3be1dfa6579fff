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
constexpr int kMostDescentSteps = 400;
constexpr int kMostStaleRounds = 40;
constexpr int kStrikes = 3;
constexpr int kMostSlides = 4;
// The descent's last step, of the piece's size: the slides out of its
// neighbours then take it to touching them exactly.
constexpr double kFinestStep = 1e-3;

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
{
}

double OverlapSeparator::pair(const Layout &layout, std::size_t fixed, int shape, const IntPoint &at) const
{
    const StripPlacer::Placed &f = layout[fixed];
    const IntRect &a = boxes[std::size_t(f.shape)], &b = boxes[std::size_t(shape)];
    if (a.right + f.at.X <= b.left + at.X || b.right + at.X <= a.left + f.at.X || a.bottom + f.at.Y <= b.top + at.Y ||
        b.bottom + at.Y <= a.top + f.at.Y)
        return 0.0;
    return placer.penetration(f.shape, shape, IntPoint(at.X - f.at.X, at.Y - f.at.Y));
}

double OverlapSeparator::loss(const Layout &layout, std::size_t i, int shape, const IntPoint &at, cInt length, double bound) const
{
    // The placed boxes side by side in memory: most pairs end at the box test.
    const IntRect &own = boxes[std::size_t(shape)];
    const cInt left = own.left + at.X, right = own.right + at.X, top = own.top + at.Y, bottom = own.bottom + at.Y;
    const std::size_t n = layout.size();
    const float *w = weights.data() + i * n;
    double sum = double(stripWeights[i]) * strip.depth(shape, at, length);
    if (sum >= bound)
        return bound;
    for (std::size_t j = 0; j < n; ++j) {
        const IntRect &b = placedBoxes[j];
        if (j == i || b.right <= left || right <= b.left || b.bottom <= top || bottom <= b.top)
            continue;
        const StripPlacer::Placed &f = layout[j];
        // A depth that takes the sum to the bound ends it: searched no deeper.
        const double weight = double(w[j]), cap = (bound - sum) / weight;
        const double depth = placer.penetration(f.shape, shape, IntPoint(at.X - f.at.X, at.Y - f.at.Y), nullptr, cap);
        if (depth >= cap)
            return bound;
        sum += weight * depth;
    }
    return sum;
}

void OverlapSeparator::exitsOf(const Layout &layout, std::size_t i, int shape, const IntPoint &at, cInt length,
                               std::vector<IntPoint> &out) const
{
    out.clear();
    const IntPoint inside = strip.exit(shape, at, length);
    if (inside.X != 0 || inside.Y != 0)
        out.push_back(inside);
    const IntRect &own = boxes[std::size_t(shape)];
    const cInt left = own.left + at.X, right = own.right + at.X, top = own.top + at.Y, bottom = own.bottom + at.Y;
    for (std::size_t j = 0; j < layout.size(); ++j) {
        const IntRect &b = placedBoxes[j];
        if (j == i || b.right <= left || right <= b.left || b.bottom <= top || bottom <= b.top)
            continue;
        const StripPlacer::Placed &f = layout[j];
        IntPoint exit;
        if (placer.penetration(f.shape, shape, IntPoint(at.X - f.at.X, at.Y - f.at.Y), &exit) > 0.0)
            out.push_back(exit);
    }
}

void OverlapSeparator::placeBox(const Layout &layout, std::size_t i)
{
    const IntRect &b = boxes[std::size_t(layout[i].shape)];
    const IntPoint &at = layout[i].at;
    placedBoxes[i] = {b.left + at.X, b.top + at.Y, b.right + at.X, b.bottom + at.Y};
}

double OverlapSeparator::overlap(const Layout &layout) const
{
    double sum = 0.0;
    for (std::size_t i = 0; i < layout.size(); ++i)
        for (std::size_t j = i + 1; j < layout.size(); ++j)
            sum += pair(layout, j, layout[i].shape, layout[i].at);
    return sum;
}

double OverlapSeparator::overhang(const Layout &layout, cInt length) const
{
    double sum = 0.0;
    for (const StripPlacer::Placed &p : layout)
        sum += strip.depth(p.shape, p.at, length);
    return sum;
}

cInt OverlapSeparator::usedLength(const Layout &layout) const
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
    double bestLoss = loss(layout, i, best.shape, best.at, length, std::numeric_limits<double>::infinity());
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
    auto tryAt = [&](int shape, IntPoint at, const IntRect &r) {
        at.X = std::min(std::max(at.X, r.left), r.right);
        at.Y = std::min(std::max(at.Y, r.top), r.bottom);
        const double l = loss(layout, i, shape, at, length, bestLoss);
        if (l < bestLoss) {
            bestLoss = l;
            best = {shape, at};
        }
    };
    for (int k = 0; k < kGlobalSamples + kLocalSamples && bestLoss > 0.0; ++k) {
        const int shape = shapes[std::uniform_int_distribution<std::size_t>(0, shapes.size() - 1)(rng)];
        IntRect r;
        if (!strip.range(shape, length, r))
            continue;
        if (k < kGlobalSamples) {
            tryAt(shape, IntPoint(r.left + cInt(unit(rng) * double(r.right - r.left)), r.top + cInt(unit(rng) * double(r.bottom - r.top))), r);
        } else {
            const double spread = size * (k % 2 ? 0.25 : 0.03);
            tryAt(shape, IntPoint(best.at.X + cInt(near(rng) * spread), best.at.Y + cInt(near(rng) * spread)), r);
        }
    }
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
    placeBox(layout, i);
}

bool OverlapSeparator::separate(Layout &layout, cInt length, int rounds, const std::function<bool()> &shouldStop)
{
    const std::size_t n = layout.size();
    std::fill(weights.begin(), weights.end(), 1.0f);
    std::fill(stripWeights.begin(), stripWeights.end(), 1.0f);
    Layout best = layout;
    double bestOverlap = overlap(layout) + overhang(layout, length);
    if (bestOverlap <= 0.0)
        return true;
    std::vector<std::size_t> colliding;
    std::vector<double> pen(n * n, 0.0), out(n, 0.0);
    int stale = 0, strikes = 0;
    placedBoxes.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        placeBox(layout, i);
    for (int round = 0; round < rounds && !shouldStop(); ++round) {
        // Every pair's overlap: colliding pieces and the weights' change.
        colliding.clear();
        double total = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = strip.depth(layout[i].shape, layout[i].at, length);
            total += out[i];
            bool hit = out[i] > 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                if (j == i)
                    continue;
                const double p = j > i ? pair(layout, j, layout[i].shape, layout[i].at) : pen[j * n + i];
                pen[i * n + j] = p;
                hit = hit || p > 0.0;
                if (j > i)
                    total += p;
            }
            if (hit)
                colliding.push_back(i);
        }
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
            for (std::size_t i = 0; i < n; ++i)
                placeBox(layout, i);
            stale = 0;
            continue;
        }
        if (colliding.empty())
            return true;
        auto reweigh = [](float &w, bool hit) { w = hit ? std::min(kMostWeight, w * kWeightGrowth) : std::max(1.0f, w * kWeightDecay); };
        for (std::size_t i = 0; i < n; ++i) {
            reweigh(stripWeights[i], out[i] > 0.0);
            for (std::size_t j = 0; j < n; ++j)
                reweigh(weights[i * n + j], pen[i * n + j] > 0.0);
        }
        std::shuffle(colliding.begin(), colliding.end(), rng);
        for (std::size_t i : colliding)
            move(layout, i, length);
    }
    if (overlap(layout) <= 0.0 && overhang(layout, length) <= 0.0)
        return true;
    layout = best;
    return bestOverlap <= 0.0;
}

} // namespace nesting
