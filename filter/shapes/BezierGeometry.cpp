/*
 * Turns a list of points into a polyline that follows a smooth curve through them. Flatten walks
 * the neighbouring pairs, has ControlPoints derive the two inner control points of each cubic, and
 * passes the cubic to FlattenSegment, which halves it until the pieces are flat. Tangents,
 * flatness and spacing are judged in x and y alone, and computed points get z = 0. The functions
 * share no state beyond the vectors passed in.
 */
#include "BezierGeometry.h"

#include <cmath>

namespace {
bool Finite(const ShapeVertex& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool SameXYZ(const ShapeVertex& p, const ShapeVertex& q)
{
    return std::fabs(p.x - q.x) <= 1e-5 && std::fabs(p.y - q.y) <= 1e-5 && std::fabs(p.z - q.z) <= 1e-5;
}

double DistXY(const ShapeVertex& p, const ShapeVertex& q)
{
    return std::hypot(p.x - q.x, p.y - q.y);
}

ShapeVertex Mid(const ShapeVertex& p, const ShapeVertex& q)
{
    return ShapeVertex((p.x + q.x) / 2.0, (p.y + q.y) / 2.0, 0.0, kFullStrength);
}

// The cross product is the line's length times the distance of p, so its square over len2 is the
// squared distance without a root. For a = (0,0), b = (4,0), p = (1,2) it is 8, and 64 / 16 = 4.
// len2 must not be zero.
double SquaredLineDistance(const ShapeVertex& p, const ShapeVertex& a, const ShapeVertex& b, double len2)
{
    double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    return cross * cross / len2;
}

struct Piece {
    ShapeVertex q[4];
    int depth;
};
} // namespace

// The tangent at B runs along E - V and the one at E along N - B, both scaled to a quarter of the
// chord B-E. With V = (0,0), B = (4,0), E = (8,0), f is 4 / 32 and c1 becomes (5,0).
void BezierGeometry::ControlPoints(const ShapeVertex& V, const ShapeVertex& B, const ShapeVertex& E,
                                   const ShapeVertex& N, ShapeVertex& c1, ShapeVertex& c2)
{
    const double eb = DistXY(E, B);
    // A tangent with no length (the curve turns back onto a point) falls back
    // to the chord, as at the ends of an open curve.
    double ev = DistXY(E, V);
    double tx = E.x - V.x, ty = E.y - V.y;
    if (!(ev > 1e-9)) {
        tx = E.x - B.x;
        ty = E.y - B.y;
        ev = eb;
    }
    double f = ev > 0 ? eb / (4.0 * ev) : 0.0;
    c1 = ShapeVertex(B.x + tx * f, B.y + ty * f, 0.0, kFullStrength);

    double nb = DistXY(N, B);
    double ux = N.x - B.x, uy = N.y - B.y;
    if (!(nb > 1e-9)) {
        ux = E.x - B.x;
        uy = E.y - B.y;
        nb = eb;
    }
    double g = nb > 0 ? eb / (4.0 * nb) : 0.0;
    c2 = ShapeVertex(E.x - ux * g, E.y - uy * g, 0.0, kFullStrength);
}

bool BezierGeometry::FlattenSegment(std::vector<ShapeVertex>& out, const ShapeVertex& P0,
                                    const ShapeVertex& P1, const ShapeVertex& P2, const ShapeVertex& P3,
                                    double unit, bool loopsFromStart)
{
    // A NaN would make every flatness test fail, and the segment would be split down to kMaxDepth
    // everywhere.
    if (!Finite(P0) || !Finite(P1) || !Finite(P2) || !Finite(P3) || std::isnan(unit))
        return false;
    std::vector<Piece> stack;
    stack.reserve(1024);
    stack.push_back(Piece{{P0, P1, P2, P3}, 0});
    while (!stack.empty()) {
        // This has to be a copy: the references below point into it, and the element on the stack
        // is gone after pop_back.
        Piece pc = stack.back();
        stack.pop_back();
        const ShapeVertex& Q0 = pc.q[0];
        const ShapeVertex& Q1 = pc.q[1];
        const ShapeVertex& Q2 = pc.q[2];
        const ShapeVertex& Q3 = pc.q[3];
        double dx = Q3.x - Q0.x, dy = Q3.y - Q0.y;
        double len2 = dx * dx + dy * dy;
        // Repeated midpoints split the cubic at its middle parameter. mid lies on the curve, and
        // the two halves together trace the same curve as the whole piece.
        ShapeVertex m01 = Mid(Q0, Q1), m12 = Mid(Q1, Q2), m23 = Mid(Q2, Q3);
        ShapeVertex m012 = Mid(m01, m12), m123 = Mid(m12, m23);
        ShapeVertex mid = Mid(m012, m123);
        double d = 0.0;
        if (std::fabs(len2) > 1e-5) {
            double d1 = SquaredLineDistance(Q1, Q0, Q3, len2);
            double d2 = SquaredLineDistance(Q2, Q0, Q3, len2);
            d = d1 > d2 ? d1 : d2;
        } else if (loopsFromStart) {
            const double mx = mid.x - P0.x, my = mid.y - P0.y;
            d = mx * mx + my * my;
        }
        // Past the depth bound a piece is taken as flat so that the loop ends.
        bool flat = unit > d || pc.depth >= kMaxDepth;
        // d is a squared distance, so a unit of 0.01 accepts control points less than 0.1 from the
        // chord. A unit of zero or less accepts none, and the split then goes to full depth.
        if (flat) {
            const ShapeVertex& last = out.empty() ? P0 : out.back();
            // Ends no farther than unit from the last kept point are dropped, so even P3 can be
            // missing from the output.
            if (DistXY(Q3, last) > unit)
                out.push_back(Q3);
            continue;
        }
        int depth = pc.depth + 1;
        // The right half goes on the stack first so that the left one is taken next and points
        // come out in order from P0 to P3.
        stack.push_back(Piece{{mid, m123, m23, Q3}, depth});
        stack.push_back(Piece{{Q0, m01, m012, mid}, depth});
    }
    return true;
}

std::vector<ShapeVertex> BezierGeometry::Flatten(const std::vector<ShapeVertex>& pts, bool closed,
                                                 double unit)
{
    std::vector<ShapeVertex> out;
    const size_t n = pts.size();
    if (n < 2)
        return out;
    for (const ShapeVertex& p : pts)
        if (!Finite(p))
            return out;
    if (n == 2) {
        out = pts;
        return out;
    }
    if (closed && n == 3) {
        // Two distinct points and the closing copy: no tangent, so the
        // polyline runs there and back.
        out = pts;
        return out;
    }
    out.push_back(pts[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
        const ShapeVertex& B = pts[i];
        const ShapeVertex& E = pts[i + 1];
        // A closed list ends with a copy of its first point, so the neighbours across the seam are
        // pts[n - 2] and pts[1]. At the ends of an open list the end point is its own neighbour,
        // which makes the tangent the chord.
        const ShapeVertex& V = i == 0 ? (closed ? pts[n - 2] : pts[0]) : pts[i - 1];
        const ShapeVertex& N = i + 2 < n ? pts[i + 2] : (closed ? pts[1] : pts[n - 1]);
        if (SameXYZ(B, N))
            break;
        ShapeVertex c1, c2;
        ControlPoints(V, B, E, N, c1, c2);
        // The polyline's running last point decides what gets appended.
        std::vector<ShapeVertex> seg;
        seg.push_back(out.back());
        FlattenSegment(seg, B, c1, c2, E, unit);
        // The first element of seg is the seed already held in out, so copying starts behind it.
        out.insert(out.end(), seg.begin() + 1, seg.end());
    }
    // Spacing may have dropped the final point. The last kept one is moved onto it instead of
    // adding a very short piece.
    if (!SameXYZ(out.back(), pts[n - 1]))
        out.back() = pts[n - 1];
    return out;
}
