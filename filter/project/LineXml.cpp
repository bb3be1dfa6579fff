// The project-file element "line" (members of ProjectXml).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "filter/core/FilterText.h"
#include "filter/core/SString.h"
#include "filter/shapes/GLine.h"
#include "GraphXmlAttrs.h"
#include "PointListXml.h"
#include "ProjectXml.h"

namespace {
using A = GraphXmlAttrs;

// Handed to WriteCommon as a callback, whose signature knows only GGraph. The cast holds because
// WriteLineElement passes a GLine along with it.
void WriteWorkMethod(GGraph& g, SXmlElem& e) { A::WriteInt(e, "work_method", int32_t(static_cast<GLine&>(g).GetWorkMethod())); }
} // namespace

// Fills a line from its element. Missing attributes are treated in two ways: "CornerKP",
// "CustomizeFlag" and "work_method" leave the line's own value, while the fit and line type values
// are set to the defaults given here.
void ProjectXml::ReadLineElement(const SXmlElem* element, const GGraph* parent, GLine* line)
{
    if (!element || !line)
        return;
    const SXmlElem& e = *element;
    A::ReadPathName(e, *line);
    A::ReadCommon(*this, e, parent, *line, A::ReadRules{});
    // Clamped before the cast: "0" and "-3" both give 1, whereas a bare cast would turn -3 into
    // 4294967293.
    if (A::Has(e, "CornerKP"))
        line->SetCornerKP(uint32_t(std::max(A::Int(e, "CornerKP", 1), 1)));
    if (A::Has(e, "CustomizeFlag"))
        line->SetCustomizeFlag(uint32_t(A::Int(e, "CustomizeFlag", 0)));
    if (A::Has(e, "work_method"))
        line->SetWorkMethod(uint32_t(A::Int(e, "work_method", 0)));
    line->SetFitParams(A::Real(e, "FitError", 0.1), A::Real(e, "FitLenError", 0.003),
                       uint32_t(A::Int(e, "SetSelfCorner", 0)));

    // Before any point, so that a solid line's closure check sees an empty list.
    LineTypeParams lt{};
    lt.line_type = uint32_t(A::Int(e, "line_type", 0));
    lt.blank_length = A::Int(e, "blank_length", 1000);
    lt.segment_length = A::Int(e, "segment_length", 1000);
    lt.drill_time = uint32_t(A::Int(e, "drill_time", 1000000));
    lt.Smooth_Dash = A::Bool(e, "Smooth_Dash", 1);
    line->SetLineType(lt);
    line->SetLeadParams(A::ReadLead(e));

    // With no "axis" every slot is empty, so each group still adds a point, at the origin and with
    // full strength.
    if (A::Has(e, "points"))
        pointlist::Read(A::Has(e, "axis") ? e.PickupAttr("axis").CStr() : "", e.PickupAttr("points").CStr(), true,
                        [line](const GPoint& p) { line->AddPointValue(p); });
    // The head and last positions are dereferenced below, so a line without points has to leave
    // here.
    if (line->GetPointCount() == 0)
        return;
    const GPoint& a = **line->GetHeadPosition();
    const GPoint& b = **line->GetLastPoint();
    // Closure is worked out from the end points rather than read as an attribute here. A line of
    // one point compares that point with itself and counts as closed.
    line->SetClosed(ApproxEqual(a.x, b.x) && ApproxEqual(a.y, b.y) && ApproxEqual(a.z, b.z) ? 1 : 0);
}

void ProjectXml::WriteLineElement(const GGraph* parent, GLine* line, SXmlElem* element)
{
    if (!line || !element)
        return;
    SXmlElem& e = *element;
    A::WriteCommon(parent, *line, e, A::Order::FlagsFirst, A::kTextLimit, WriteWorkMethod);
    A::WriteInt(e, "CornerKP", int32_t(line->GetCornerKP()));
    A::WriteReal(e, "FitError", "%.3f", line->GetFitError());
    A::WriteReal(e, "FitLenError", "%.3f", line->GetFitLenError());
    A::WriteInt(e, "SetSelfCorner", int32_t(line->GetSelfCorner()));
    A::WriteInt(e, "CustomizeFlag", int32_t(line->GetCustomizeFlag()));
    LineTypeParams lt;
    line->GetLineType(lt);
    A::WriteInt(e, "line_type", int32_t(lt.line_type));
    // Both lengths lose their fraction here, in keeping with the reader, which takes them as
    // integers.
    A::WriteInt(e, "blank_length", A::Truncate(lt.blank_length));
    A::WriteInt(e, "segment_length", A::Truncate(lt.segment_length));
    A::WriteInt(e, "drill_time", int32_t(lt.drill_time));
    A::WriteBool(e, "Smooth_Dash", lt.Smooth_Dash);
    LeadParams lead;
    line->GetLeadParams(lead);
    A::WriteLead(lead, e);
    // Must name the fields in the order pointlist::Write emits them. The plain leading "x" is also
    // what lets the reader recognise swapped groups.
    e.SetAttr("axis", "x,y,p");
    std::vector<GPoint> points;
    for (auto pos = line->GetHeadPosition(); pos; pos = line->GetNextPosition(pos))
        points.push_back(**pos);
    e.SetAttr("points", pointlist::Write(points, true).CStr());
}
