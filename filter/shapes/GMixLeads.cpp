// The head and tail leads of a mix, built from its first member.
#include <cmath>

#include "filter/core/GGroup.h"
#include "ArcParams.h"
#include "GEllipse.h"
#include "GLine.h"
#include "GMix.h"
#include "Vec2.h"
#include "filter/platform/FilterAngles.h"

namespace {
GPoint Direction(double dx, double dy)
{
    // A zero vector comes back as (0, 0), not a division by zero, so a caller that scales and adds
    // the result simply stays at its starting point.
    const double len = std::hypot(dx, dy);
    return len > 0 ? GPoint(dx / len, dy / len) : GPoint(0, 0);
}

GPoint Rotated(const GPoint& v, double a)
{
    // Turns v about the origin by a radians, counterclockwise for positive a in axes with y
    // upwards: (1, 0) turned by kPi / 2 gives (0, 1). The z of v is not carried over, so callers
    // set z again when they build the final point.
    return GPoint(v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a));
}

double Dist(const GPoint& a, const GPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }
} // namespace

std::unique_ptr<GLine> GMix::NewLeadLine() const
{
    auto l = std::make_unique<GLine>();
    l->SetLayerId(LayerId());
    l->SetDomain(Domain());
    return l;
}

std::unique_ptr<GGraph> GMix::NewArcLead(const GPoint& q, double z, double radius, double start, double end, uint32_t dir) const
{
    // Equal radii and a zero rotation make the ellipse a plain circle, so start and end are
    // ordinary polar angles in radians about q. The height comes from z alone; q.z is ignored.
    auto e = std::make_unique<GEllipse>();
    ArcParams ap;
    InitArcParams(&ap);
    ap.center = GPoint(q.x, q.y, z, kFullStrength);
    ap.radius_a = ap.radius_b = radius;
    ap.rotate = 0;
    ap.angle1 = start;
    ap.angle2 = end;
    ap.deasil = dir;
    e->SetArc(ap);
    e->SetLayerId(LayerId());
    e->SetDomain(Domain());
    return e;
}

std::unique_ptr<GGraph> GMix::CircleLead(GEllipse& E, bool head) const
{
    GPoint S, T;
    if (!E.GetEndPoints(S, T))
        return nullptr;
    const GPoint O = E.Center();
    const double Ra = E.RadiusA();
    const uint32_t d = E.Deasil();
    const double sigma = d ? 1.0 : -1.0;
    const uint32_t method = m_lead.lead_method;
    if (method > kLeadInside)
        return nullptr;
    // These are references into the mutable m_lead, so a length or angle corrected below is stored
    // in the mix's parameters although the method is const, and GetMixParams then reports the
    // corrected values.
    double& length = head ? m_lead.head_lead_length : m_lead.tail_lead_length;
    double& angle = head ? m_lead.head_lead_angle : m_lead.tail_lead_angle;
    const double R = head ? m_lead.head_lead_redius : m_lead.tail_lead_redius;
    const uint32_t type = head ? m_lead.head_lead_type : m_lead.tail_lead_type;
    if (!(length > 0))
        return nullptr;
    if (type == kLeadStraight) {
        double turn;
        if (method == kLeadInside) {
            // An inside lead of a diameter or more would reach the far side of the circle, so it
            // is cut to one radius: with Ra 1000, a length of 2500 becomes 1000. Angles outside
            // the open range 0 to kPi are replaced as well.
            if (length >= 2 * Ra)
                length = Ra;
            if (angle <= 0)
                angle = 0.15;
            else if (angle >= kPi)
                angle = 2.356194490192345;
            // The turn is measured from the direction S to centre. Inside, an angle of kPi / 2
            // gives turn 0, a lead lying on the radius; outside, the same angle gives a half turn,
            // pointing straight away from the centre.
            turn = (head ? -sigma : sigma) * (kPi / 2 - angle);
        } else {
            turn = (head ? -sigma : sigma) * (angle + kPi / 2);
        }
        const GPoint u = Direction(O.x - S.x, O.y - S.y);
        const GPoint v = Rotated(GPoint(u.x * length, u.y * length), turn);
        GPoint P(S.x + v.x, S.y + v.y, S.z, kFullStrength);
        // An inside start point that comes within 500 units of the circle, or beyond it, is
        // replaced by its foot on the line through the centre and S, which pulls the lead onto the
        // radius.
        if (method == kLeadInside && Dist(P, O) >= Ra - 500)
            P = Vec2::FootOnLine(O, S, P);
        std::unique_ptr<GLine> l = NewLeadLine();
        l->AddPointValue(P);
        l->AddPointValue(S);
        return l;
    }
    if (!(R > 0) || (method == kLeadInside && !(R < Ra)))
        return nullptr;
    const GPoint& at = head ? S : T;
    const GPoint u = Direction(at.x - O.x, at.y - O.y);
    // Puts the lead circle's centre on the ray through the contact point so that both circles
    // touch there. With Ra 1000 and R 300 the centre lies 700 from O inside and 1300 outside;
    // hence the earlier demand that R be below Ra inside.
    const double off = method == kLeadInside ? Ra - R : Ra + R;
    GPoint Q(O.x + u.x * off, O.y + u.y * off);
    if (std::fabs(angle) > 1e-5) {
        double by;
        if (method == kLeadInside)
            by = head ? sigma * angle : -sigma * angle;
        else
            by = head ? -sigma * angle : sigma * std::fabs(angle);
        // Turning the centre about the contact point keeps it at distance R, so the arc still
        // meets the contour there, only no longer tangentially.
        Vec2::RotateAbout(Q, at, by);
    }
    // e is the contact point's polar angle seen from the lead centre, and w is the sweep, arc
    // length over radius: length 600 with R 300 sweeps 2 radians. A head arc ends at e and a tail
    // arc starts at e.
    const double e = std::atan2(at.y - Q.y, at.x - Q.x), w = std::fabs(length / R);
    double start, end;
    if (method == kLeadInside) {
        start = head ? e + sigma * w : e;
        end = head ? e : e - sigma * w;
    } else {
        start = head ? e - sigma * w : e;
        end = head ? e : e + sigma * w;
    }
    // A nonzero direction goes with falling angles. For d nonzero, the inside head arc runs from e
    // + w down to e and keeps d; the outside one runs from e - w up to e and needs the opposite
    // value.
    return NewArcLead(Q, O.z, R, start, end, method == kLeadInside ? d : (d ? 0 : 1));
}

std::unique_ptr<GGraph> GMix::LineLead(GLine& M, bool head) const
{
    const bool ccw = M.IsCounterClockwise();
    GLine::PointPos first = M.GetHeadPosition();
    if (!first)
        return nullptr;
    if ((*first)->z != 9000.0)
        M.SetStartAtTurn(m_lead.lead_method == kLeadOutside);
    // Positions are fetched only after SetStartAtTurn, since that call works on the member itself
    // and may leave another point at its start.
    GLine::PointPos sPos = head ? M.GetHeadPosition() : M.GetLastPoint();
    if (!sPos)
        return nullptr;
    const GPoint S = **sPos;
    GLine::PointPos nPos = head ? M.GetNextPosition(sPos) : M.GetPrevPosition(sPos);
    // Points lying on S are skipped because they give no direction. If the whole line collapses
    // onto S, no lead is built.
    while (nPos && PointsEqual(**nPos, S))
        nPos = head ? M.GetNextPosition(nPos) : M.GetPrevPosition(nPos);
    if (!nPos)
        return nullptr;
    const GPoint N = **nPos;
    const uint32_t method = m_lead.lead_method;
    if (method > kLeadInside)
        return nullptr;
    const uint32_t type = head ? m_lead.head_lead_type : m_lead.tail_lead_type;
    if (type == kLeadArc)
        return ArcLeadOnLine(M, head, S, N, ccw);

    double& length = head ? m_lead.head_lead_length : m_lead.tail_lead_length;
    const double angle = head ? m_lead.head_lead_angle : m_lead.tail_lead_angle;
    if (!(length > 0))
        return nullptr;
    // Points from the neighbour through S and on past the contour's end, so an angle of 0 prolongs
    // the end segment in a straight line.
    const GPoint dir = Direction(S.x - N.x, S.y - N.y);
    GPoint v(dir.x * length, dir.y * length);
    if (head) {
        const double s = ((method == kLeadOutside && ccw) || (method == kLeadInside && !ccw)) ? 1.0 : -1.0;
        v = Rotated(v, s * angle);
    } else if (std::fabs(angle) > 1e-5) {
        v = Rotated(v, method == kLeadOutside ? (ccw ? -1.0 : 1.0) * angle : angle);
    }
    GPoint P(S.x + v.x, S.y + v.y, S.z, kFullStrength);
    // Keep clear of the contour: a lead that would cross it ends short of the crossing.
    const double span = Dist(P, S);
    if (span > 100) {
        const GPoint toS = Direction(S.x - P.x, S.y - P.y);
        // The test segment stops 100 units short of S, otherwise the lead's own contact with the
        // contour would count as a crossing. With a span of 5000 it covers the outer 4900.
        const GPoint B(P.x + toS.x * (span - 100), P.y + toS.y * (span - 100));
        GPoint X;
        if (M.IntersectsSegment(B, P, &X)) {
            const double dx = Dist(X, S);
            // Ends the lead 1000 units before the crossing, or halfway when there is less room: a
            // crossing at 3000 gives 2000, one at 600 gives 300. The shortened length is written
            // back to m_lead through the reference.
            length = dx - 1000 >= 0 ? dx - 1000 : dx / 2;
            const GPoint u = Direction(X.x - S.x, X.y - S.y);
            P = GPoint(S.x + u.x * length, S.y + u.y * length, S.z, kFullStrength);
        }
    }
    std::unique_ptr<GLine> l = NewLeadLine();
    // Point order follows the path: a head lead runs towards the contour and a tail lead away from
    // it.
    if (head) {
        l->AddPointValue(P);
        l->AddPointValue(S);
    } else {
        l->AddPointValue(S);
        l->AddPointValue(P);
    }
    return l;
}

std::unique_ptr<GGraph> GMix::ArcLeadOnLine(GLine& M, bool head, const GPoint& S, const GPoint& N, bool ccw) const
{
    const uint32_t method = m_lead.lead_method;
    const double R = head ? m_lead.head_lead_redius : m_lead.tail_lead_redius;
    const double L = head ? m_lead.head_lead_length : m_lead.tail_lead_length;
    const double angle = head ? m_lead.head_lead_angle : m_lead.tail_lead_angle;
    if (!(R > 0) || !(L > 0))
        return nullptr;
    GPoint v(N.x - S.x, N.y - S.y);
    GPoint n = Vec2::UnitNormal(v);
    n.x *= R;
    n.y *= R;
    // Tells on which side of S to N the normal lies. For a head, N follows S along the contour, so
    // a side matching ccw points inwards; for a tail, N precedes S and the sense is reversed,
    // which is why the two negate rules mirror each other.
    const bool tri = Vec2::IsCounterClockwise(S, N, GPoint(S.x + n.x, S.y + n.y)) != 0;
    const bool same = tri == ccw;
    const bool negate = head ? ((method == kLeadOutside && same) || (method == kLeadInside && !same))
                             : ((method == kLeadOutside && !same) || (method == kLeadInside && same));
    if (negate) {
        n.x = -n.x;
        n.y = -n.y;
    }
    GPoint Q(S.x + n.x, S.y + n.y);
    double k = ((method == kLeadOutside && ccw) || (method == kLeadInside && !ccw)) ? 1.0 : -1.0;
    if (!head)
        k = -k;
    if (angle > 0)
        Vec2::RotateAbout(Q, S, k * angle);
    double e = std::atan2(S.y - Q.y, S.x - Q.x);
    const double w = std::fabs(L / R);
    double far = e + k * w;
    const uint32_t dir = method == kLeadOutside ? (ccw ? 1 : 0) : (ccw ? 0 : 1);
    // Tries up to four shapes until one clears the contour: the full sweep, half of it, then the
    // centre turned further about S, and last a half sweep from the new contact angle. Unlike the
    // straight lead, nothing is written back to m_lead.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt == 1 || attempt == 3) {
            far = e + k * w / 2;
        } else if (attempt == 2) {
            // This turn adds to the one made before the loop: an angle of 0.2 gets a further 0.22
            // radians. The contact angle e must then be taken again, as S is seen from a new
            // centre.
            Vec2::RotateAbout(Q, S, angle > 0 ? k * 1.1 * angle : k * 0.3141592653589793);
            e = std::atan2(S.y - Q.y, S.x - Q.x);
        }
        std::unique_ptr<GGraph> arc = head ? NewArcLead(Q, 0, R, far, e, dir) : NewArcLead(Q, 0, R, e, far, dir);
        GLine* poly = static_cast<GEllipse*>(arc.get())->GeneratedLine();
        if (!poly)
            return nullptr;
        // The two points at the contour touch it by construction; they are not tested.
        GLine probe(*poly);
        for (int i = 0; i < 2; ++i) {
            if (head)
                probe.RemoveTail();
            else if (probe.GetHeadPosition())
                probe.RemoveAt(probe.GetHeadPosition());
        }
        // With fewer than two points left there is no segment to test, so the arc is accepted as
        // it is.
        if (probe.GetPointCount() < 2 || !probe.Intersects(&M, 0, GVector(), nullptr))
            return arc;
    }
    return nullptr;
}
