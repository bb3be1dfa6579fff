/*
 * Works out the entry and exit strokes of a contour, straight or as arcs. BuildLeadPaths may first
 * move the contour's start; GetLeadAnchors then finds where the strokes meet the contour, the
 * angles come from the parameters or from ComputeAutoLeadAngles, and the points go into two lists.
 * The lead-out list receives overlap points first and the stroke after them. The line itself can
 * change on the way, since its start may move and trim cuts back its tail.
 */
#include "GLine.h"

#include <cmath>
#include <vector>

#include "PolylineGeometry.h"
#include "filter/platform/FilterAngles.h"

namespace {
constexpr double kLeadStep = kPi / 36;       // 5 degrees
constexpr int kMaxLeadSteps = 10000;         // bounds an arc lead of a tiny radius

double Dir(const GPoint& from, const GPoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }
// Maps atan2's range onto (0, 2 pi], so -pi/2 becomes 3 pi/2 and 0 becomes 2 pi.
double Norm(double x) { return x <= 0 ? x + kTwoPi : x; }
double Dist(const GPoint& a, const GPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }
GPoint Plain(double x, double y) { return GPoint(x, y, 0, kFullStrength); }

// The arc's sample parameters: delta, 2 delta, ... below phi, then phi itself.
std::vector<double> ArcSteps(double length, double radius)
{
    std::vector<double> ts;
    // The negated tests also catch NaN; an empty result means that no arc is drawn.
    if (!(radius > 0) || !(length > 0) || !std::isfinite(length / radius))
        return ts;
    const double phi = length / radius;
    // For length 0.2 and radius 1, phi is 0.2 and the step about 0.0873, giving 0.0873, 0.1745 and
    // then 0.2. Parameter 0 is left out because it is the anchor itself.
    for (int i = 1; i <= kMaxLeadSteps && i * kLeadStep < phi; ++i)
        ts.push_back(i * kLeadStep);
    ts.push_back(phi);
    return ts;
}
} // namespace

void GLine::LeadAnchor::Release()
{
    anchor.reset();
    prev.reset();
    next.reset();
    direction = angle = 0.0;
}

int GLine::GetOrientationSign() const { return PolylineGeometry::OrientationSign(Vertices()); }

void GLine::GetLeadAnchors(LeadAnchor& in, LeadAnchor& out, SPointList& overlap, PointPos* position, bool trim,
                           double* keptOutAngle)
{
    if (position)
        *position = nullptr;
    std::vector<PointPos> pos;
    for (PointPos p = Points().GetHeadPosition(); p; p = Points().GetNext(p))
        pos.push_back(p);
    const size_t n = pos.size();
    // Returns a copy, so a and b below stay usable after RemoveTail has freed the point they came
    // from.
    auto pt = [&](size_t i) { return **pos[i]; };
    const double tol = Unit();

    if (m_lead.head_lead && n >= 2) {
        in.anchor = GPoint(pt(0));
        in.next = GPoint(pt(1));
        in.direction = Dir(pt(0), pt(1));
        // The last point of a closed contour repeats the first, so the real predecessor is the one
        // before it.
        if (IsClosed() && n >= 3)
            in.prev = GPoint(pt(n - 2));
    }
    if (!m_lead.tail_lead || n < 2)
        return;
    if (!IsClosed()) {
        out.anchor = GPoint(pt(n - 1));
        out.prev = GPoint(pt(n - 2));
        out.direction = Dir(pt(n - 2), pt(n - 1));
        return;
    }
    const double ov = m_lead.overlap_length;
    // A positive overlap runs on past the closing point along the first segments. With 15 and two
    // segments of 10, the first is taken whole, acc is 10, and f = 5 / 10 puts the anchor halfway
    // along the second. acc stays at or below ov - tol, so len is not 0 where f is computed.
    if (ov > 0 && ov > tol) {
        double acc = 0;
        for (size_t i = 0; i + 1 < n; ++i) {
            const GPoint a = pt(i), b = pt(i + 1);
            const double len = Dist(a, b);
            if (acc + len <= ov - tol) {
                overlap.AddTail(b);
                acc += len;
                continue;
            }
            GPoint anchor;
            if (acc + len > ov + tol) {
                const double f = (ov - acc) / len;
                anchor = Plain(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f);
                out.next = GPoint(b);
            } else {
                anchor = b;
                if (i + 2 < n)
                    out.next = GPoint(pt(i + 2));
            }
            out.anchor = GPoint(anchor);
            out.prev = GPoint(a);
            overlap.AddTail(anchor);
            out.direction = Dir(a, anchor);
            return;
        }
        return; // the overlap is longer than the contour: no lead-out anchor
    }
    if (ov < 0 && -ov > tol && n >= 3) {
        const double len0 = -ov;
        // The angle is taken at the closing corner of the full contour, before trimming removes
        // it. head_lead is zeroed meanwhile so that only the tail angle is computed, then
        // restored.
        if (m_lead.auto_angle && keptOutAngle) {
            LeadAnchor tmpIn, tmpOut;
            tmpOut.anchor = GPoint(pt(n - 1));
            tmpOut.prev = GPoint(pt(n - 2));
            tmpOut.next = GPoint(pt(1));
            tmpOut.direction = Dir(pt(n - 2), pt(n - 1));
            uint32_t head = m_lead.head_lead;
            m_lead.head_lead = 0;
            ComputeAutoLeadAngles(tmpIn, tmpOut);
            m_lead.head_lead = head;
            *keptOutAngle = tmpOut.angle;
            tmpOut.Release();
        }
        double acc = 0;
        size_t ia = n - 1;
        // Walks back from the closing point to leave a gap. With trim, pt(ia) is the current tail:
        // a passed point is removed just before ia drops, so pos is read only where the points
        // still exist.
        while (ia >= 1) {
            const GPoint a = pt(ia), b = pt(ia - 1);
            const double len = Dist(a, b);
            if (acc + len <= len0 - tol) {
                if (trim)
                    RemoveTail();
                acc += len;
                --ia;
                continue;
            }
            if (acc + len > len0 + tol) {
                const double f = (len0 - acc) / len;
                GPoint cut = Plain(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f);
                out.anchor = GPoint(cut);
                out.prev = GPoint(b);
                out.next = GPoint(a);
                if (position)
                    *position = pos[ia - 1];
                // The cut replaces the point behind it; without trim the contour stays whole and
                // the cut goes to the lead-out list.
                if (trim) {
                    RemoveTail();
                    AddPointValue(GPoint(cut));
                } else {
                    overlap.AddTail(cut);
                }
            } else {
                out.anchor = GPoint(b);
                out.next = GPoint(a);
                if (ia >= 2) {
                    out.prev = GPoint(pt(ia - 2));
                    if (position)
                        *position = pos[ia - 2];
                }
                if (trim)
                    RemoveTail();
                else
                    overlap.AddTail(b);
            }
            if (out.prev)
                out.direction = Dir(*out.prev, *out.anchor);
            return;
        }
        return; // reaches back to the first point: no anchor
    }
    // Here the lead-out leaves from the closing point, and since that repeats pt(0), the contour
    // goes on to pt(1).
    out.anchor = GPoint(pt(n - 1));
    out.prev = GPoint(pt(n - 2));
    out.next = GPoint(pt(1));
    out.direction = Dir(pt(n - 2), pt(n - 1));
}

void GLine::ComputeAutoLeadAngles(LeadAnchor& in, LeadAnchor& out)
{
    const int s = GetOrientationSign();
    const double k = kPi / 12;
    // k is 15 degrees. With kLeadOutside and s = 1, a turn of 90 gives 105, while 170 gives 185,
    // which is over 180 and becomes (185 - 15 + 180) / 2 = 175. With another method, 90 gives -75,
    // raised to 0.
    auto limit = [&](double d) {
        double v = m_lead.lead_method == kLeadOutside ? s * d + k : k - s * d;
        if (v > kPi)
            v = (v - k + kPi) / 2;
        if (v < 0)
            v = 0;
        return v;
    };
    if (m_lead.head_lead) {
        in.angle = 0;
        if (m_lead.head_lead_type != kLeadArc && in.anchor && in.prev)
            in.angle = limit(Norm(in.direction) - Norm(Dir(*in.prev, *in.anchor)));
    }
    if (m_lead.tail_lead) {
        out.angle = 0;
        if (m_lead.tail_lead_type != kLeadArc && out.anchor && out.next)
            out.angle = limit(Norm(Dir(*out.anchor, *out.next)) - Norm(out.direction));
    }
}

void GLine::BuildLeadPaths(SPointList& leadIn, SPointList& leadOut, PointPos* position, bool trim)
{
    // This can reorder the points, so it has to come before the search for anchors.
    if (m_lead.auto_lead == 0)
        SetStartAtTurn(m_lead.lead_method == kLeadOutside);
    LeadAnchor in, out;
    double kept = 0;
    bool haveKept = false;
    {
        // NaN stands for no angle handed back; GetLeadAnchors writes one only for a gap with
        // auto_angle set.
        double k = std::nan("");
        GetLeadAnchors(in, out, leadOut, position, trim, &k);
        if (!std::isnan(k)) {
            kept = k;
            haveKept = true;
        }
    }
    if (m_lead.auto_angle == 0) {
        in.angle = m_lead.head_lead_angle;
        out.angle = m_lead.tail_lead_angle;
    } else {
        ComputeAutoLeadAngles(in, out);
        if (haveKept)
            out.angle = kept;
    }
    const int s = GetOrientationSign();
    const uint32_t method = m_lead.lead_method;

    if (m_lead.head_lead && in.anchor && m_lead.head_lead_length > 0) {
        const double L = m_lead.head_lead_length, th = in.direction, la = in.angle;
        const double x0 = in.anchor->x, y0 = in.anchor->y;
        if (m_lead.head_lead_type == kLeadStraight) {
            double a = method == kLeadOutside ? th - s * la : th + s * la;
            // The point lies L behind the anchor along a: with a = 0 and L = 10 it is (x0 - 10,
            // y0).
            leadIn.AddHead(Plain(x0 - L * std::cos(a), y0 - L * std::sin(a)));
        } else if (m_lead.head_lead_type == kLeadArc) {
            const double R = m_lead.head_lead_redius;
            // Rising t moves away from the anchor, so AddHead leaves the farthest point first. The
            // centre lies R to one side of the direction, and the other branch mirrors it.
            for (double t : ArcSteps(L, R)) {
                if (method == kLeadOutside) {
                    double a = th - s * la;
                    double cx = x0 - s * R * std::sin(a), cy = y0 + s * R * std::cos(a);
                    leadIn.AddHead(Plain(cx - R * std::sin(t - s * a), cy - s * R * std::cos(t - s * a)));
                } else {
                    double a = th + s * la;
                    double cx = x0 + s * R * std::sin(a), cy = y0 - s * R * std::cos(a);
                    leadIn.AddHead(Plain(cx - R * std::sin(s * a + t), cy + s * R * std::cos(s * a + t)));
                }
            }
        }
    }
    if (m_lead.tail_lead && out.anchor && m_lead.tail_lead_length > 0) {
        const double L = m_lead.tail_lead_length, th = out.direction, la = out.angle;
        const double x0 = out.anchor->x, y0 = out.anchor->y;
        if (m_lead.tail_lead_type == kLeadStraight) {
            double a = method == kLeadOutside ? th + s * la : th - s * la;
            leadOut.AddTail(Plain(x0 + L * std::cos(a), y0 + L * std::sin(a)));
        } else if (m_lead.tail_lead_type == kLeadArc) {
            const double R = m_lead.tail_lead_redius;
            // Here t runs forward from the anchor, so AddTail keeps the drawing order after any
            // overlap points.
            for (double t : ArcSteps(L, R)) {
                if (method == kLeadOutside) {
                    double a = th + s * la;
                    double cx = x0 - s * R * std::sin(a), cy = y0 + s * R * std::cos(a);
                    leadOut.AddTail(Plain(cx + R * std::sin(s * a + t), cy - s * R * std::cos(s * a + t)));
                } else {
                    double a = th - s * la;
                    double cx = x0 + s * R * std::sin(a), cy = y0 - s * R * std::cos(a);
                    leadOut.AddTail(Plain(cx + R * std::sin(t - s * a), cy + s * R * std::cos(t - s * a)));
                }
            }
        }
    }
    in.Release();
    out.Release();
}
