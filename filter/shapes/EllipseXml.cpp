// The project-file attributes of an "ellipse" element (members of GDomain).
#include <cstdint>
#include <string>

#include "filter/core/GDomain.h"
#include "filter/core/SString.h"
#include "GEllipse.h"
#include "GraphXmlAttrs.h"

// Starts from the values InitArcParams gives and overwrites just the ones whose attribute is
// present, so an element without "rotate" keeps the initial rotation. The arc is collected in one
// ArcParams and handed to SetArc once, complete.
void GDomain::ReadEllipseElement(const SXmlElem& e, const GGraph* parent, GEllipse& ellipse)
{
    auto has = [&](const char* n) { return e.HasAttr(n) != 0; };
    auto text = [&](const char* n) -> const SString& { return e.PickupAttr(n); };
    ArcParams arc;
    InitArcParams(&arc);
    if (has("center")) {
        // "," and the end each end a number: x, then y; more numbers are ignored.
        double* coord[2] = {&arc.center.x, &arc.center.y};
        uint32_t n = 0;
        std::string number;
        // The loop has no end condition because the terminating zero must still pass through the
        // body: it closes the last number before the break. "12,34" stores x = 12 at the comma and
        // y = 34 at the end; "12" alone leaves y at its initial value.
        for (const char* p = text("center").CStr();; ++p) {
            if (*p && *p != ',') {
                if (number.size() < 64)
                    number.push_back(*p);
                continue;
            }
            // The index is raised only while it is below 2, so a third number cannot write past
            // the two coordinates.
            if (n < 2)
                *coord[n++] = SString(number.c_str()).ToInt();
            number.clear();
            if (!*p)
                break;
        }
    }
    if (has("radius_a"))
        arc.radius_a = text("radius_a").ToInt();
    if (has("radius_b"))
        arc.radius_b = text("radius_b").ToInt();
    if (has("rotate"))
        arc.rotate = text("rotate").ToDouble();
    if (has("begin"))
        arc.angle1 = text("begin").ToDouble();
    if (has("end"))
        arc.angle2 = text("end").ToDouble();
    if (has("deasil"))
        arc.deasil = uint32_t(text("deasil").ToBool());
    ellipse.SetArc(arc);
    if (has("ellipse_customize_flag"))
        ellipse.SetCustomizeFlag(uint32_t(text("ellipse_customize_flag").ToInt()));
    GraphXmlAttrs::ReadCommon(e, parent, ellipse);
}

void GDomain::WriteEllipseElement(const GGraph* /*parent*/, GEllipse& ellipse, SXmlElem& e)
{
    GraphXmlAttrs::WriteCommon(ellipse, e, false);
    SString centre;
    // Centre and radii go out as whole numbers because the reader takes them back with ToInt;
    // fractions of a unit do not survive a round trip.
    centre.Format("%d,%d", GraphXmlAttrs::Truncate(ellipse.Center().x), GraphXmlAttrs::Truncate(ellipse.Center().y));
    e.SetAttr("center", centre.CStr());
    GraphXmlAttrs::WriteInt(e, "radius_a", GraphXmlAttrs::Truncate(ellipse.RadiusA()));
    GraphXmlAttrs::WriteInt(e, "radius_b", GraphXmlAttrs::Truncate(ellipse.RadiusB()));
    // Angles keep six decimals, so a quarter turn is written as 1.570796.
    GraphXmlAttrs::WriteNumber(e, "rotate", "%.6f", ellipse.RotateAngle());
    GraphXmlAttrs::WriteNumber(e, "begin", "%.6f", ellipse.Begin());
    GraphXmlAttrs::WriteNumber(e, "end", "%.6f", ellipse.End());
    GraphXmlAttrs::WriteBool(e, "deasil", ellipse.Deasil());
    // The signed cast pairs with the unsigned one in ReadEllipseElement: 0xFFFFFFFF goes out as
    // -1.
    GraphXmlAttrs::WriteInt(e, "ellipse_customize_flag", int32_t(ellipse.CustomizeFlag()));
}
