/*
 * Holds a rectangle in two forms: as centre, width, height and radius, and as four corners with
 * eight nodes that show how it lies. Angle, shear and mirroring have no fields of their own;
 * CurrentOrientation reads them back from the corners. SetRectParams lays the points out upright
 * about the centre and then puts them into the orientation read beforehand. Transforms move the
 * points, and Shear and Scale also measure the sides again through RebuildFromCorners. MakeOutline
 * builds the polyline from either the corners or four arcs.
 */
#include "GRectangle.h"

#include <cmath>

#include "filter/core/GGroup.h"
#include "filter/platform/DrawContext.h"
#include "ArcParams.h"
#include "GEllipse.h"
#include "GLine.h"
#include "ShapeDevice.h"
#include "ShapeRecordIO.h"
#include "ShapeTransform.h"
#include "FlatRectangleRecord.h"
#include "filter/platform/FilterAngles.h"

namespace {
using Rec = FlatRectangleRecord;
static_assert(GRectangle::kFlatSize == sizeof(Rec), "rectangle record size");
} // namespace

using namespace shaperec;
using namespace drawfilter::platform;

namespace {
GPoint Mid(const GPoint& a, const GPoint& b) { return GPoint((a.x + b.x) / 2, (a.y + b.y) / 2, 0.0, kFullStrength); }

// Nearest node to p, starting from index first; a later one wins only when strictly nearer.
uint32_t NearestNode(const GPoint* nodes, uint32_t first, const GPoint& p)
{
    uint32_t best = first;
    for (uint32_t i = 0; i < 8; ++i)
        if (shapexf::Dist(nodes[i], p) < shapexf::Dist(nodes[best], p))
            best = i;
    return best;
}
} // namespace

RectParams* GRectangle::InitRectParams(RectParams* p)
{
    if (!p)
        return p;
    p->center = GPoint(0, 0, 0, kFullStrength);
    p->height = p->width = p->radius = 0.0;
    p->CircleToLine = 0;
    p->EnableCorner = kAllCorners;
    return p;
}

GRectangle::GRectangle()
{
    StoreType(GT_RECTANGLE);
    StoreExplodeMask(0xFA);
    StoreClosed(1);
    SetCombinationFlagBase(1);
    StoreMovable(1);
}

GRectangle::GRectangle(const GRectangle& other) : GRectangle() { CopyFrom(other); }

GRectangle::GRectangle(const uint8_t* r) : GOutlineShape(r)
{
    for (int i = 0; i < 4; ++i)
        m_adjust[i] = Point(r, offsetof(Rec, adjust) + sizeof(FlatPoint) * i);
    for (int i = 0; i < 8; ++i)
        m_node[i] = Point(r, offsetof(Rec, node) + sizeof(FlatPoint) * i);
    m_startNode = U32(r, offsetof(Rec, start_node));
    m_center = Point(r, offsetof(Rec, center));
    const double w = F64(r, offsetof(Rec, width)), h = F64(r, offsetof(Rec, height)), rad = F64(r, offsetof(Rec, radius));
    m_width = w > 0.0 ? w : 0.0;
    m_height = h > 0.0 ? h : 0.0;
    // A radius up to 50 counts as none, and a larger one is limited to half the shorter side so
    // that two arcs on one side cannot overlap: 400 by 120 with radius 80 gives 60.
    m_radius = rad > kMinRoundRadius ? rad : 0.0;
    m_radius = std::fmin(m_radius, 0.5 * std::fmin(m_width, m_height));
    m_circleToLine = U32(r, offsetof(Rec, CircleToLine));
    m_enableCorner = r[offsetof(Rec, EnableCorner)];
    m_cornerGeometry = 1;
    InvalidateBox();
}

// The size is tested first, so the start node is read only from a record of full length. The
// caller owns the result.
GRectangle* GRectangle::FromFlat(const uint8_t* record, uint32_t size, int)
{
    // A start node names one of eight nodes; anything else is no rectangle of ours.
    if (!record || size != kFlatSize || U32(record, offsetof(Rec, start_node)) > 7)
        return nullptr;
    return new GRectangle(record);
}

GRectangle::~GRectangle() = default;

void GRectangle::CopyFrom(const GRectangle& o)
{
    if (this == &o)
        return;
    CopyBaseInPlace(o);
    m_center = o.m_center;
    m_height = o.m_height;
    m_width = o.m_width;
    m_radius = o.m_radius;
    m_circleToLine = o.m_circleToLine;
    m_enableCorner = o.m_enableCorner;
    for (int i = 0; i < 4; ++i)
        m_adjust[i] = o.m_adjust[i];
    for (int i = 0; i < 8; ++i)
        m_node[i] = o.m_node[i];
    m_startNode = o.m_startNode;
    m_cornerGeometry = 1;
    DropOutline();
}

GGraph* GRectangle::Clone() const { return new GRectangle(*this); }

uint32_t GRectangle::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid())
        return 0;
    if (!buffer || capacity < kFlatSize)
        return kFlatSize;
    WriteFlatCommon(buffer, kFlatSize);
    for (int i = 0; i < 4; ++i)
        PutPoint(buffer, offsetof(Rec, adjust) + sizeof(FlatPoint) * i, m_adjust[i]);
    for (int i = 0; i < 8; ++i)
        PutPoint(buffer, offsetof(Rec, node) + sizeof(FlatPoint) * i, m_node[i]);
    PutU32(buffer, offsetof(Rec, start_node), m_startNode);
    PutPoint(buffer, offsetof(Rec, center), m_center);
    PutF64(buffer, offsetof(Rec, width), m_width);
    PutF64(buffer, offsetof(Rec, height), m_height);
    PutF64(buffer, offsetof(Rec, radius), m_radius);
    PutU32(buffer, offsetof(Rec, CircleToLine), m_circleToLine);
    buffer[offsetof(Rec, EnableCorner)] = m_enableCorner;
    return kFlatSize;
}

// These pointers lead into this object. The cached outline is not among them, so a transform has
// to move it too or drop it.
std::array<GPoint*, 14> GRectangle::MovingPoints()
{
    return {&LabelPointRef(), &m_center, &m_adjust[0], &m_adjust[1], &m_adjust[2], &m_adjust[3],
            &m_node[0],       &m_node[1], &m_node[2],   &m_node[3],   &m_node[4],   &m_node[5],
            &m_node[6],       &m_node[7]};
}

void GRectangle::ParamsChanged()
{
    DropOutline();
    InvalidateBoxes();
}

// ---------------------------------------------------------------- orientation

GRectangle::Orientation GRectangle::CurrentOrientation() const
{
    // Corner 0 to corner 1 is the width side and gives the angle. Turning corners 2 and 3 back by
    // that angle about corner 0 leaves the slant of the height side. Corners (0,0), (100,0),
    // (150,50), (50,50) give angle 0, no mirror and shear 50 / 50 = 1.
    Orientation o;
    const GPoint& P0 = m_adjust[0];
    o.angle = std::atan2(m_adjust[1].y - P0.y, m_adjust[1].x - P0.x);
    const double c = std::cos(kTwoPi - o.angle), s = std::sin(kTwoPi - o.angle);
    auto rotated = [&](const GPoint& p, double& x, double& y) {
        const double dx = p.x - P0.x, dy = p.y - P0.y;
        x = c * dx - s * dy;
        y = s * dx + c * dy;
    };
    double x2, y2, x3, y3;
    rotated(m_adjust[2], x2, y2);
    rotated(m_adjust[3], x3, y3);
    o.mirrored = y2 < 0;
    const double v = o.mirrored ? -y3 : y3;
    // Corners with no height side (or none at all) have no shear.
    o.shear = std::fabs(v) > 1e-9 && std::isfinite(x3 / v) ? x3 / v : 0.0;
    if (!std::isfinite(o.angle))
        o.angle = 0.0;
    return o;
}

// The steps run opposite to how CurrentOrientation takes them apart: shear, then mirror, then
// rotation. In another order the corners would read back differently.
void GRectangle::Orient(GLine& line, const Orientation& o) const
{
    // A shear lengthens the height side by sqrt(k*k + 1), so the height is shrunk by that first.
    // With shear 1 and height 100 it becomes 70.7, and the slanted side is 100 long again.
    line.Scale(m_center, 1.0, 1.0 / std::sqrt(o.shear * o.shear + 1.0));
    line.Shear(m_center, o.shear, 0.0);
    if (o.mirrored)
        line.Mirror(m_center, GPoint(m_center.x + 10000, m_center.y));
    line.Rotate(m_center, o.angle);
}

// ---------------------------------------------------------------- parameters

void GRectangle::GetRectParams(RectParams& p) const
{
    p.center = m_center;
    p.height = m_height;
    p.width = m_width;
    p.radius = m_radius;
    p.CircleToLine = m_circleToLine;
    p.EnableCorner = m_enableCorner;
}

void GRectangle::SetRectParams(const RectParams& p)
{
    // Must come before the corners are overwritten, since the orientation is read from them.
    const Orientation o = CurrentOrientation();
    m_center = p.center;
    m_height = p.height;
    m_width = p.width;
    m_radius = p.radius;
    m_circleToLine = p.CircleToLine;
    m_enableCorner = p.EnableCorner;
    const double half = 0.5 * std::fmin(m_width, m_height);
    if (Unit() > m_radius)
        m_radius = 0.0;
    m_radius = std::fmin(m_radius, half);

    const double cx = m_center.x, cy = m_center.y, w = m_width, h = m_height, r = m_radius;
    GPoint P[4] = {m_adjust[0], m_adjust[1], m_adjust[2], m_adjust[3]};
    const double xs[4] = {cx - w / 2, cx + w / 2, cx + w / 2, cx - w / 2};
    const double ys[4] = {cy - h / 2, cy - h / 2, cy + h / 2, cy + h / 2};
    for (int i = 0; i < 4; ++i) {
        P[i].x = xs[i];
        P[i].y = ys[i];
    }
    // Nodes 2i and 2i+1 belong to corner i and sit one radius away from it along its two sides, in
    // the order the outline passes them. With corner 1 at (200, 0) and radius 60 they are (140, 0)
    // and (200, 60); with radius 0 both fall on the corner.
    const double off[8][2] = {{0, r}, {r, 0}, {-r, 0}, {0, r}, {0, -r}, {-r, 0}, {r, 0}, {0, -r}};
    GPoint N[8];
    for (int i = 0; i < 8; ++i) {
        const GPoint& corner = P[i / 2];
        N[i] = GPoint(corner.x + off[i][0], corner.y + off[i][1], corner.z, corner.strength);
    }
    // Zero until the corners have been set once; before that there is no orientation to restore
    // and the points stay upright.
    if (m_cornerGeometry) {
        GLine temp;
        for (const GPoint& q : P)
            temp.AddPointValue(q);
        for (const GPoint& q : N)
            temp.AddPointValue(q);
        // Corners and nodes go through the same Orient as the rounded outline, so they stay in
        // line with it. They are read back in the order they were added: four corners, then eight
        // nodes.
        Orient(temp, o);
        int i = 0;
        for (auto pos = temp.GetHeadPosition(); pos && i < 12; pos = temp.GetNextPosition(pos), ++i)
            (i < 4 ? P[i] : N[i - 4]) = **pos;
    }
    for (int i = 0; i < 4; ++i)
        m_adjust[i] = P[i];
    for (int i = 0; i < 8; ++i)
        m_node[i] = N[i];
    m_cornerGeometry = 1;
    ParamsChanged();
}

void GRectangle::RebuildFromCorners()
{
    const GPoint& c = m_center;
    RectParams p;
    GetRectParams(p);
    p.center = c;
    // Twice the distance from the centre to the middle of a side gives the length of the
    // neighbouring side, slant included. A 100 by 100 square sheared by 1 has the middle of its
    // lower side at (-50, -50) from the centre, so the height becomes 141.4.
    p.height = 2 * shapexf::Dist(c, Mid(m_adjust[0], m_adjust[1]));
    p.width = 2 * shapexf::Dist(c, Mid(m_adjust[1], m_adjust[2]));
    SetRectParams(p);
}

// Sets the radius from a dragged corner node. The target is turned, mirrored and sheared back so
// that u runs along the width and v up from corner 0, and the node tells which corner to measure
// from. A node that matches none changes nothing.
void GRectangle::DragCornerNode(const GPoint& node, const GPoint& target)
{
    const Orientation o = CurrentOrientation();
    const double c = std::cos(kTwoPi - o.angle), s = std::sin(kTwoPi - o.angle);
    const double dx = target.x - m_adjust[0].x, dy = target.y - m_adjust[0].y;
    const double rx = c * dx - s * dy, ry = s * dx + c * dy;
    const double v = o.mirrored ? -ry : ry;
    const double u = rx - o.shear * v;
    const double half = 0.5 * std::fmin(m_width, m_height);
    auto same = [&](int i) {
        return std::fabs(m_node[i].x - node.x) <= 1e-5 && std::fabs(m_node[i].y - node.y) <= 1e-5 &&
               std::fabs(m_node[i].z - node.z) <= 1e-5;
    };
    int corner = -1;
    if (same(0) || same(1))
        corner = 0;
    else if (same(2) || same(3))
        corner = 1;
    else if (same(6) || same(7))
        corner = 3;
    else if (same(4) || same(5))
        corner = 2;
    if (corner < 0)
        return;
    // du and dv are how far the target lies inwards from the corner, and the larger one becomes
    // the radius. For width 400, height 200, corner 1 and u = 330, v = 0 they are 70 and 0, so the
    // radius is 70; 100 or more would give the limit 100.
    const double du = (corner == 0 || corner == 3) ? u : m_width - u;
    const double dv = (corner == 0 || corner == 1) ? v : m_height - v;
    if (du <= 0 && dv <= 0)
        m_radius = 0.0;
    else if (du >= half || dv >= half)
        m_radius = half;
    else
        m_radius = std::fmax(du, dv);
    ParamsChanged();
}

// ---------------------------------------------------------------- transforms

void GRectangle::Move(double dx, double dy, double dz)
{
    if (!Transformable())
        return;
    for (GPoint* p : MovingPoints())
        shapexf::Translate(*p, dx, dy, dz);
    MoveOutline(dx, dy, dz);
}

void GRectangle::Rotate(const GPoint& c, const double& angle)
{
    if (!Transformable())
        return;
    const double ca = std::cos(angle), sa = std::sin(angle);
    for (GPoint* p : MovingPoints())
        shapexf::Rotate(*p, c, ca, sa);
    RotateOutline(c, angle);
}

void GRectangle::Shear(const GPoint& c, double kx, double ky)
{
    if (!Transformable() || (shapexf::NearZero(kx) && shapexf::NearZero(ky)))
        return;
    for (GPoint* p : MovingPoints()) {
        if (!shapexf::NearZero(kx))
            p->x += (p->y - c.y) * kx;
        if (!shapexf::NearZero(ky))
            p->y += (p->x - c.x) * ky;
    }
    RebuildFromCorners();
}

void GRectangle::Mirror(const GPoint& p1, const GPoint& p2)
{
    if (!Transformable() || PointsEqual(p1, p2))
        return;
    for (GPoint* p : MovingPoints())
        shapexf::Mirror(*p, p1, p2);
    // Width, height and radius hold under mirroring, and the flip shows in the corners, so the
    // cached outline can be mirrored rather than rebuilt.
    if (m_cache.Valid())
        m_cache.Group()->Mirror(p1, p2);
    InvalidateBoxes();
    UpdateShowText();
}

void GRectangle::Scale(const GPoint& c, double sx, double sy)
{
    if (!Transformable() || (shapexf::NearZero(sx) && shapexf::NearZero(sy)))
        return;
    for (GPoint* p : MovingPoints())
        shapexf::Scale(*p, c, sx, sy);
    RebuildFromCorners();
}

// ---------------------------------------------------------------- outline

std::unique_ptr<GLine> GRectangle::MakeOutline() const
{
    std::unique_ptr<GLine> line = NewOutlineLine();
    line->SetClosed(1);
    // The corners already carry the orientation, so unlike the arcs below they need no Orient.
    if (!(m_radius > kMinRoundRadius)) {
        for (int i = 0; i < 4; ++i)
            line->AddPointValue(m_adjust[i]);
        line->AddPointValue(m_adjust[0]);
    } else {
        const double cx = m_center.x, cy = m_center.y, w2 = m_width / 2, h2 = m_height / 2, r = m_radius;
        const double centres[4][2] = {{cx - w2 + r, cy - h2 + r}, {cx + w2 - r, cy - h2 + r},
                                      {cx + w2 - r, cy + h2 - r}, {cx - w2 + r, cy + h2 - r}};
        // Each quarter arc starts on the side where the one before it ended, so the arcs join
        // counter-clockwise from the lower left.
        const double angles[4][2] = {{kPi, 1.5 * kPi}, {1.5 * kPi, kTwoPi}, {0, kPi / 2}, {kPi / 2, kPi}};
        const uint8_t cornerBit[4] = {kCornerLowerLeft, kCornerLowerRight, kCornerUpperRight, kCornerUpperLeft};
        for (int k = 0; k < 4; ++k) {
            GEllipse arc;
            arc.SetLayerId(LayerId());
            arc.SetUnit(Unit());
            ArcParams ap;
            InitArcParams(&ap);
            ap.center = GPoint(centres[k][0], centres[k][1]);
            ap.radius_a = ap.radius_b = r;
            ap.rotate = 0;
            ap.angle1 = angles[k][0];
            ap.angle2 = angles[k][1];
            ap.deasil = 0;
            arc.SetArc(ap);
            arc.SetClosed(0);
            GLine* arcLine = arc.GeneratedLine();
            if (!arcLine || !arcLine->GetHeadPosition())
                continue;
            const GPoint first = **arcLine->GetHeadPosition(), last = **arcLine->GetLastPoint();
            if (!(m_enableCorner & cornerBit[k])) {
                // The square corner takes x from one end of the arc and y from the other, and the
                // roles swap from corner to corner. With corner 0 at (0, 0) and radius 60 the ends
                // are (0, 60) and (60, 0), giving (0, 0).
                const bool evenCorner = (k % 2) == 0;
                line->AddPointValue(GPoint(evenCorner ? first.x : last.x, evenCorner ? last.y : first.y, 0, kFullStrength));
            } else if (m_circleToLine) {
                line->AddPointValue(first);
                line->AddPointValue(last);
            } else {
                for (auto pos = arcLine->GetHeadPosition(); pos; pos = arcLine->GetNextPosition(pos))
                    line->AddPointValue(**pos);
            }
        }
        if (line->GetHeadPosition())
            line->AddPointValue(**line->GetHeadPosition());
        Orient(*line, CurrentOrientation());
    }
    line->SetClosed(1);
    if (m_startNode < 8)
        line->SetStartNear(m_node[m_startNode]);
    return line;
}

// ---------------------------------------------------------------- queries

int GRectangle::HitTest(const GPoint& P, double& tolerance, uint32_t& flags, GPoint* Q) const
{
    if (!IsValid())
        return 0;
    if (flags & 1)
        return HitOutline(P, tolerance, flags, Q);
    // A candidate must be strictly nearer than the tolerance and the best so far, so on a tie the
    // centre wins over a node and a node over a side's middle. A miss leaves tolerance as it was
    // and sets flags to 0.
    double best = tolerance;
    uint32_t kind = 0;
    auto take = [&](const GPoint& p, uint32_t k) {
        const double d = shapexf::Dist(P, p);
        if (d < best) {
            best = d;
            kind = k;
            if (Q)
                *Q = p;
        }
    };
    if (flags & 2)
        take(m_center, 2);
    if (flags & 4)
        for (const GPoint& n : m_node)
            take(n, 4);
    if (flags & 8)
        for (int i = 0; i < 4; ++i)
            take(Mid(m_adjust[i], m_adjust[(i + 1) % 4]), 8);
    tolerance = best;
    flags = kind;
    return kind ? 1 : 0;
}

void GRectangle::DrawHandles(int32_t scale, DrawContext* dc, double ox, double oy, int32_t w, int32_t h, int32_t mode,
                             uint32_t colour, const double*)
{
    if (!IsValid() || mode == 0 || !dc || !Owner() || m_startNode > 7)
        return;
    GBox box;
    GetBoundRect(box);
    const shapedev::View view{scale / 1000.0, ox, oy, w, h};
    if (!view.Sees(box.min.x, box.min.y, box.max.x, box.max.y))
        return;
    const Pen old = dc->selectPen(Pen{PenStyle::Solid, 0, shapedev::Inverse(colour)});
    auto square = [&](const GPoint& p, int32_t half) {
        const int32_t X = view.X(p.x), Y = view.Y(p.y);
        dc->rectangle(X - half, Y - half, X + half, Y + half);
    };
    // The start node gets a square twice as wide as the others, which are drawn just when mode is
    // not 1 and at most one shape is selected.
    square(m_node[m_startNode], 4);
    if (mode != 1 && Owner()->SelectedCount() <= 1)
        for (uint32_t i = 0; i < 8; ++i)
            if (i != m_startNode)
                square(m_node[i], 2);
    dc->selectPen(old);
}

void GRectangle::SetUnit(double unit)
{
    StoreUnit(unit);
    // Rounded corners are built with the unit, so the old outline no longer fits.
    DropOutline();
}

void GRectangle::GetEndPoints(uint32_t mode, const GPoint& ref, GPoint& start, GPoint& end) const
{
    // The outline is closed, so start and end are one node: the nearest to ref, or the stored
    // start node when mode is 2 or EnablePathOpt() is false.
    if (mode != 2 && EnablePathOpt())
        start = end = m_node[NearestNode(m_node, 0, ref)];
    else
        start = end = m_node[m_startNode & 7];
}

void GRectangle::OrientFrom(uint32_t mode, const GPoint& pt, double, GPoint& start, GPoint& end, double&, int)
{
    GetEndPoints(EnablePathOpt() ? mode : 2, pt, start, end);
}

void GRectangle::SetStartNear(const GPoint& pt)
{
    // Searching from the present start node keeps it when another is equally near. The shape
    // itself stays put, so the outline is dropped but the boxes are not.
    m_startNode = NearestNode(m_node, m_startNode & 7, pt);
    DropOutline();
}
