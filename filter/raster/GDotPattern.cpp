/*
 * Implements what dot patterns share: moving, hit testing, the choice of start corner, and upkeep
 * of the two caches, the dots and the group of output lines. GetGeometry fills the caches on
 * demand through the derived class's BuildGenerated, and m_patternBuilt tells whether that has
 * been done. A move shifts the caches along with the outline, while a new start corner discards
 * only the output lines. Corner numbers run round the box, so the diagonal of a corner is two
 * further on.
 */
#include "GDotPattern.h"

#include <cmath>

#include "OutlineInsideTest.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/ShapeDomain.h"

GDotPattern::GDotPattern() = default;

GDotPattern::GDotPattern(const uint8_t* record) : GEdgeOutline(record) {}

GDotPattern::~GDotPattern() { DropOutput(true); }

// Clearing the flag together with the group makes the next GetGeometry call build again.
void GDotPattern::DropOutput(bool points)
{
    m_outputGroup.reset();
    m_patternBuilt = 0;
    if (points) m_pointLine.reset();
}

bool GDotPattern::MultiHead(GGraph& g, uint32_t& laserWay, double& spacing, double& lift)
{
    return ShapeDomain::MultiHead(g.Domain(), g.LayerId(), laserWay, spacing, lift);
}

// A translation leaves the pattern's layout unchanged, so the cached dots and lines are shifted
// instead of being generated again.
void GDotPattern::Move(double dx, double dy, double dz)
{
    if (!IsValid() || IsLocked()) return;
    auto shift = [&](GPoint& p) {
        p.x += dx;
        p.y += dy;
        p.z += dz;
    };
    shift(LabelPointRef());
    for (auto pos = m_edges.GetHeadPosition(); pos; pos = m_edges.GetNext(pos)) {
        shift((*pos)->start);
        shift((*pos)->end);
    }
    shift(center);
    if (m_patternBuilt && m_outputGroup) m_outputGroup->Move(dx, dy, dz);
    if (m_pointLine) m_pointLine->Move(dx, dy, dz);
    // A measured box is shifted too, which saves walking the edges again. The owner's box is only
    // invalidated, as it may depend on other members.
    if (IsBoxValid()) {
        if (Owner()) Owner()->InvalidateBox();
        GBox b = CachedBox();
        shift(b.min);
        shift(b.max);
        StoreBox(b);
    }
}

int GDotPattern::InsideOutline(const GPoint& p) const
{
    return OutlineInsideTest::InsideByWalk(m_edges, p.x, p.y, false) ? 1 : 0;
}

// Bit 0 of flags asks for the inside test, and flags then carries the answer back as 1 or 0.
// Without that bit flags becomes 0, while an invalid object leaves it as it was.
int GDotPattern::HitTest(const GPoint& pt, double&, uint32_t& flags, GPoint*) const
{
    if (!IsValid()) return 0;
    if ((flags & 1) == 0) {
        flags = 0;
        return 0;
    }
    const int inside = InsideOutline(pt);
    flags = uint32_t(inside);
    return inside;
}

void GDotPattern::SetDomain(GDomain* domain)
{
    StoreDomain(domain);
    if (m_outputGroup) m_outputGroup->SetDomain(domain);
}

void GDotPattern::SetColor(uint32_t color)
{
    StoreColor(color);
    if (m_patternBuilt && m_outputGroup) {
        GGraph::Position pos = m_outputGroup->FirstMember();
        if (pos && *pos) (*pos)->SetColor(color);
    }
    if (m_pointLine) m_pointLine->SetColor(color);
}

void GDotPattern::SetLayerId(uint32_t layerId)
{
    StoreLayerId(layerId);
    if (m_patternBuilt && m_outputGroup) {
        GGraph::Position pos = m_outputGroup->FirstMember();
        if (pos && *pos) (*pos)->SetLayerId(layerId);
    }
}

void GDotPattern::OrientFrom(uint32_t mode, const GPoint& pt, double, GPoint& start, GPoint& end, double&, int)
{
    // Mode 2 makes GetEndPoints use start_corner, so with path optimisation off the reference
    // point has no influence.
    GetEndPoints(EnablePathOpt() == 0 ? 2 : mode, pt, start, end);
}

void GDotPattern::SetStartNear(const GPoint& pt)
{
    const uint32_t before = start_corner;
    start_corner = NearestCorner(pt);
    // A new corner changes the output lines, never the dots.
    if (m_patternBuilt && start_corner != before) DropOutput(false);
}

// Works on a const object because the caches are mutable. The group stays owned by this object,
// and the result is null when nothing could be built.
GGroup* GDotPattern::GetGeometry() const
{
    // What Explode with Generate and no target builds.
    if (!m_patternBuilt && IsValid()) {
        GBox box;
        // The local box is not read; the call is made so that the cached box is measured before
        // building starts.
        GetBoundRect(box);
        if (Answers(ExplodeMode::Generate)) BuildGenerated(nullptr, nullptr);
    }
    return m_outputGroup.get();
}

GPoint GDotPattern::CornerPoint(const GBox& b, uint32_t corner)
{
    // Corners 0 and 2 are the box's own points and keep their z, while 1 and 3 are composed with z
    // 0. Any number above 2 is taken as corner 3.
    switch (corner) {
    case 0: return b.min;
    case 1: return GPoint(b.min.x, b.max.y, 0, kFullStrength);
    case 2: return b.max;
    default: return GPoint(b.max.x, b.min.y, 0, kFullStrength);
    }
}

uint32_t GDotPattern::NearestOf(const GBox& box, const GPoint& p, const uint32_t order[4])
{
    auto dist = [&](uint32_t c) {
        const GPoint q = CornerPoint(box, c);
        return std::hypot(q.x - p.x, q.y - p.y);
    };
    uint32_t best = order[0];
    double bestDist = dist(best);
    for (int i = 1; i < 4; ++i) {
        const double d = dist(order[i]);
        // The comparison is strict, so the earlier corner wins a tie: from the middle of the box
        // all four distances are equal and order[0] is returned.
        if (d < bestDist) {
            bestDist = d;
            best = order[i];
        }
    }
    return best;
}

uint32_t GDotPattern::NearestCorner(const GPoint& pt) const
{
    GBox b;
    GetBoundRect(b);
    static const uint32_t order[4] = {0, 1, 2, 3};
    return NearestOf(b, pt, order);
}

void GDotPattern::GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const
{
    GBox b;
    GetBoundRect(b);
    uint32_t corner = start_corner;
    if (mode != 2 && EnablePathOpt() != 0) corner = NearestCorner(ref);
    // A corner number outside 0 to 3 leaves start and end untouched, so callers should set them
    // beforehand.
    if (corner > 3) return;
    start = CornerPoint(b, corner);
    // The end is the diagonal corner: 3 gives (3 + 2) % 4 = 1.
    end = CornerPoint(b, (corner + 2) % 4);
}

std::unique_ptr<GLine> GDotPattern::MakeOutputLine(uint32_t flagsWord, uint32_t workMethod, uint32_t lineType, bool withDomain) const
{
    auto line = std::make_unique<GLine>();
    line->SetWorkMethod(workMethod);
    line->SetLineTypeValue(lineType);
    line->SetLayerId(LayerId());
    line->SetProcess(Process());
    line->SetColor(Color());
    line->SetExplodeMaskValue(flagsWord);
    line->SetCombinationFlag(0);
    if (withDomain) line->SetDomain(Domain());
    line->SetClosed(0);
    return line;
}

bool GDotPattern::ExplodeEndsBeforeOutput(GGroup* target, Position after, ExplodeMode mask)
{
    if (!IsValid()) return true;
    GBox box;
    GetBoundRect(box);
    // A mode this object does not answer passes it on unchanged, as a clone in the target; without
    // a target no clone is made.
    if (!Answers(mask)) {
        if (target) AppendTo(target, after, Clone());
        return true;
    }
    if (mask == ExplodeMode::Generate) {
        BuildGenerated(target, after);
        return true;
    }
    // False, meaning that the caller goes on to produce output lines, is returned only for Lines,
    // Exact and Machine.
    return mask != ExplodeMode::Lines && mask != ExplodeMode::Exact && mask != ExplodeMode::Machine;
}
