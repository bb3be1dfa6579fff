/*
 * Turns a piece's drawn outline into the integer rings the placer works with, one set for each
 * rotation that fits the width. The outline is rounded to engine units and reduced to one simple
 * ring; a ring of many vertices is thinned and grown for searching, while the exact ring is kept
 * beside it. A clearance then grows both, and rotations come last, each applied to the unturned
 * rings, so rounding does not add up from turn to turn. An unusable outline shows as an empty ring
 * and ends in an empty list of turns. The clearance is worked out separately, from the whole
 * request.
 */
#include "nesting/ShapeTurns.h"

#include "nesting/NestingUnits.h"
#include "nesting/RegionArea.h"
#include "svg/context/Angles.h"

#include <algorithm>
#include <cmath>

namespace nesting {

namespace {

// In drawing units; converted to engine units where it is used.
constexpr double kOutlineTolerance = 0.1;

// Marks the vertices between a and b that must stay: the one farthest from the chord, if beyond
// the tolerance, then the same on either side of it. The ends are not marked here, and b may be
// p.size(), which stands for vertex 0 again.
void douglasPeucker(const ClipperLib::Path &p, std::size_t a, std::size_t b, double tolerance, std::vector<bool> &keep)
{
    const double ax = double(p[a].X), ay = double(p[a].Y);
    const double dx = double(p[b % p.size()].X) - ax, dy = double(p[b % p.size()].Y) - ay;
    const double len = std::hypot(dx, dy);
    double worst = -1.0;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i) {
        const double px = double(p[i].X) - ax, py = double(p[i].Y) - ay;
        // In the first call both ends are vertex 0 and the chord has no length, so the distance
        // from that vertex counts and the ring is split at the vertex farthest from it.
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
    // Too little is left: the full ring goes back with the tolerance still 0, so pieceTurns treats
    // it as exact.
    if (fewer.size() < 3)
        return ring;
    tolerance = t;
    return fewer;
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
    return closedClockwise(largestRing(cut));
}

} // namespace

ClipperLib::Path contourOf(const NestPiece &piece)
{
    ClipperLib::Path path;
    for (const NestPoint &p : piece.outline) {
        const ClipperLib::IntPoint v(toEngineUnits(p.x), toEngineUnits(p.y));
        // Neighbouring points that round to the same position would make an edge of no length.
        if (path.empty() || !(path.back() == v))
            path.push_back(v);
    }
    // A drawn outline may repeat its first point at the end; the ring here is open.
    while (path.size() > 1 && path.front() == path.back())
        path.pop_back();
    if (path.size() < 3)
        return {};
    ClipperLib::Paths simple;
    ClipperLib::SimplifyPolygon(path, simple, ClipperLib::pftNonZero);
    ClipperLib::Path best = largestRing(simple);
    return best.size() < 3 ? ClipperLib::Path() : best;
}

ClipperLib::Path turned(const ClipperLib::Path &ring, double angle)
{
    if (angle == 0.0)
        return ring;
    // The cosine of a quarter turn comes out near 6e-17, not 0, but rounding absorbs it: (1000, 0)
    // turned by pi / 2 gives (0, 1000).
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

// The ring must not be empty, as its first vertex starts the bounds. top is the least Y and bottom
// the greatest.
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

ClipperLib::Path largestRing(ClipperLib::Paths &paths)
{
    ClipperLib::Path best;
    double bestArea = 0.0;
    for (ClipperLib::Path &p : paths) {
        const double a = std::fabs(ClipperLib::Area(p));
        // Strictly greater, so a ring of no area is never chosen.
        if (a > bestArea) {
            bestArea = a;
            best = std::move(p);
        }
    }
    return best;
}

ClipperLib::cInt writtenClearance(const NestingRequest &request, int digits, double &lengthBound)
{
    double area = 0.0, extent = 0.0;
    bool offGrid = false; // coordinates the engine rounds, or turns it rounds
    for (const NestPiece &piece : request.pieces) {
        area += piece.area;
        for (const NestPoint &p : piece.outline) {
            // Twice the farthest vertex's distance from the origin: no two vertices of the piece
            // are farther apart, in any turn.
            extent = std::max(extent, 2.0 * std::hypot(p.x, p.y));
            for (double v : {p.x, p.y})
                offGrid = offGrid || std::fabs(v * kEngineUnitsPerUnit - std::round(v * kEngineUnitsPerUnit)) > 1e-6;
        }
        for (double r : piece.rotations) {
            const double quarters = r / (kPi / 2);
            offGrid = offGrid || std::fabs(quarters - std::round(quarters)) > 1e-9;
        }
    }
    // The length at which the pieces fill a third of the material, plus the largest extent;
    // without a width only the extent remains.
    lengthBound = request.width > 0.0 ? 3.0 * area / request.width + extent : extent;
    const double largest = std::max(request.width, lengthBound) + extent;
    ClipperLib::cInt clearance = offGrid ? 1 : 0;
    // With largest 2500 and 6 digits, the last digit written is worth 10^(3 + 1 - 6) = 0.01
    // drawing units.
    if (largest > 0.0 && std::isfinite(largest) && digits > 0) {
        // d significant digits write a coordinate below 10^(e+1) to 10^(e+1-d).
        const double step = std::pow(10.0, std::floor(std::log10(largest)) + 1.0 - double(digits)) * kEngineUnitsPerUnit;
        // A step no coarser than the engine's own grid needs no addition.
        if (step > 1.0 + 1e-9)
            clearance += ClipperLib::cInt(std::ceil(step)); // twice half a step
    }
    // Off the grid with a step of 9.5 this gives 1 + 10 + 1 = 12; zero stays zero, so exact
    // layouts are not grown.
    return clearance > 0 ? clearance + 1 : 0;
}

std::vector<PieceTurn> pieceTurns(const NestPiece &piece, ClipperLib::cInt width, ClipperLib::cInt clearance)
{
    ClipperLib::Path contour = contourOf(piece);
    if (contour.empty())
        return {};
    double tolerance = 0.0;
    const ClipperLib::Path fewer = simplified(contour, tolerance);
    ClipperLib::Path searched = tolerance > 0.0 ? grownWithin(fewer, tolerance, contour) : closedClockwise(contour);
    if (searched.empty())
        return {};
    // closedClockwise repeated the first vertex, but the searched ring is kept open.
    searched.pop_back();
    ClipperLib::Path grown = contour;
    if (clearance > 0) {
        auto grownBy = [clearance](const ClipperLib::Path &ring) {
            ClipperLib::ClipperOffset offset(2.0);
            offset.AddPath(ring, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            ClipperLib::Paths out;
            offset.Execute(out, double(clearance));
            return largestRing(out);
        };
        searched = grownBy(searched);
        grown = grownBy(contour);
        if (searched.size() < 3 || grown.size() < 3)
            return {};
    }
    std::vector<PieceTurn> fit;
    // No rotations listed means the drawn position only.
    for (double rot : piece.rotations.empty() ? std::vector<double>{0.0} : piece.rotations) {
        ClipperLib::Path outline = turned(contour, rot);
        const ClipperLib::IntRect b = boundsOf(outline);
        // Judged by the piece's own outline, not the grown one: a piece exactly as wide as the
        // material still fits, though its grown ring then reaches past the edges.
        if (b.bottom - b.top > width)
            continue;
        fit.push_back({rot, std::move(outline), turned(searched, rot), turned(grown, rot)});
    }
    return fit;
}

} // namespace nesting
