// The project-file elements "bezier", "NewBezier" and "ellipse" (members of ProjectXml).
#include <cstdint>
#include <vector>

#include "filter/core/FilterText.h"
#include "filter/core/SString.h"
#include "filter/shapes/GBezier.h"
#include "filter/shapes/GEllipse.h"
#include "filter/shapes/GNewBezier.h"
#include "GraphXmlAttrs.h"
#include "PointListXml.h"
#include "ProjectXml.h"

namespace {
using A = GraphXmlAttrs;

// Control points without the swapped form; closure from the first and last point.
template <typename Curve>
void ReadControlPoints(const SXmlElem& e, Curve& curve)
{
    // Without "points" no point is added. A missing "axis" is passed on as an empty string. Each
    // parsed point is copied to the heap for AddPoint.
    if (A::Has(e, "points"))
        pointlist::Read(A::Has(e, "axis") ? e.PickupAttr("axis").CStr() : "", e.PickupAttr("points").CStr(), false,
                        [&curve](const GPoint& p) { curve.AddPoint(new GPoint(p)); });
}

// Marks the shape closed when x, y and z of both points agree approximately; the strength is not
// compared. A curve with a single point is compared with itself and so counts as closed.
void Close(GGraph& g, const GPoint& a, const GPoint& b)
{
    g.SetClosed(ApproxEqual(a.x, b.x) && ApproxEqual(a.y, b.y) && ApproxEqual(a.z, b.z) ? 1 : 0);
}

// Common tail of both bezier writers, which differ only in where their points come from. The false
// given to pointlist::Write pairs with the false in ReadControlPoints.
void WriteControlPoints(const GGraph* parent, GGraph& g, const std::vector<GPoint>& points, SXmlElem& e)
{
    A::WriteCommon(parent, g, e, A::Order::FlagsLast);
    e.SetAttr("axis", "x,y,p");
    e.SetAttr("points", pointlist::Write(points, false).CStr());
}
} // namespace

// The control points are added after the common attributes, and closure is settled last because it
// needs the finished vertices. The result therefore replaces any closed state set before.
void ProjectXml::ReadBezierElement(const SXmlElem* e, const GGraph* parent, GBezier* bezier)
{
    if (!e || !bezier)
        return;
    A::ReadPathName(*e, *bezier);
    A::ReadCommon(*this, *e, parent, *bezier, A::ReadRules{});
    ReadControlPoints(*e, *bezier);
    const std::vector<ShapeVertex> v = bezier->Vertices();
    // The strength is passed as 0 because Close ignores it. A curve without vertices keeps its
    // closed state.
    if (!v.empty())
        Close(*bezier, GPoint(v.front().x, v.front().y, v.front().z, 0), GPoint(v.back().x, v.back().y, v.back().z, 0));
}

// Converts the vertices to points, strength included, and leaves the output to WriteControlPoints.
void ProjectXml::WriteBezierElement(const GGraph* parent, GBezier* bezier, SXmlElem* e)
{
    if (!bezier || !e)
        return;
    std::vector<GPoint> points;
    for (const ShapeVertex& v : bezier->Vertices())
        points.emplace_back(v.x, v.y, v.z, v.strength);
    WriteControlPoints(parent, *bezier, points, *e);
}

// Follows the same order as ReadBezierElement, but takes the end points from ControlPoints() and
// reads no path name.
void ProjectXml::ReadNewBezierElement(const SXmlElem* e, const GGraph* parent, GNewBezier* bezier)
{
    if (!e || !bezier)
        return;
    A::ReadCommon(*this, *e, parent, *bezier, A::ReadRules{});
    ReadControlPoints(*e, *bezier);
    const std::vector<GPoint> v = bezier->ControlPoints();
    if (!v.empty())
        Close(*bezier, v.front(), v.back());
}

void ProjectXml::WriteNewBezierElement(const GGraph* parent, GNewBezier* bezier, SXmlElem* e)
{
    if (!bezier || !e)
        return;
    WriteControlPoints(parent, *bezier, bezier->ControlPoints(), *e);
}

// Collects the geometry in one ArcParams and sets it with a single call, then reads the common
// attributes. It also serves as the reader for ellipse members of a mix.
void ProjectXml::ReadEllipseElement(const SXmlElem* element, const GGraph* parent, GEllipse* ellipse)
{
    if (!element || !ellipse)
        return;
    const SXmlElem& e = *element;
    ArcParams arc;
    // Supplies the values that remain when "center", "rotate", "begin", "end" or "deasil" is
    // missing.
    InitArcParams(&arc);
    if (A::Has(e, "center")) {
        int32_t xy[2];
        A::CommaInts(e.PickupAttr("center").CStr(), xy, 2);
        arc.center = GPoint(xy[0], xy[1], 0.0, kFullStrength);
    }
    // The radii do not fall back to the initial values; a missing one becomes 0.
    arc.radius_a = A::Int(e, "radius_a", 0);
    arc.radius_b = A::Int(e, "radius_b", 0);
    arc.rotate = A::Real(e, "rotate", arc.rotate);
    arc.angle1 = A::Real(e, "begin", arc.angle1);
    arc.angle2 = A::Real(e, "end", arc.angle2);
    arc.deasil = A::Bool(e, "deasil", arc.deasil);
    ellipse->SetArc(arc);
    // The flag is left as it is in the ellipse when the attribute is absent, unlike the arc, which
    // is replaced as a whole.
    if (A::Has(e, "ellipse_customize_flag"))
        ellipse->SetCustomizeFlag(uint32_t(A::Int(e, "ellipse_customize_flag", 0)));
    A::ReadCommon(*this, e, parent, *ellipse, A::ReadRules{});
}

// Centre and radii are written as whole numbers, matching the integer reads in ReadEllipseElement,
// while the angles keep six decimals. Fractions of a unit in position or size are therefore lost
// on a round trip.
void ProjectXml::WriteEllipseElement(const GGraph* parent, GEllipse* ellipse, SXmlElem* element)
{
    if (!ellipse || !element)
        return;
    SXmlElem& e = *element;
    A::WriteCommon(parent, *ellipse, e, A::Order::FlagsLast);
    SString centre;
    centre.Format("%d,%d", A::Truncate(ellipse->Center().x), A::Truncate(ellipse->Center().y));
    e.SetAttr("center", centre.CStr());
    A::WriteInt(e, "radius_a", A::Truncate(ellipse->RadiusA()));
    A::WriteInt(e, "radius_b", A::Truncate(ellipse->RadiusB()));
    A::WriteReal(e, "rotate", "%.6f", ellipse->RotateAngle());
    A::WriteReal(e, "begin", "%.6f", ellipse->Begin());
    A::WriteReal(e, "end", "%.6f", ellipse->End());
    A::WriteBool(e, "deasil", ellipse->Deasil());
    A::WriteInt(e, "ellipse_customize_flag", int32_t(ellipse->CustomizeFlag()));
}
