// The project-file attributes of mixes and general paths (members of GDomain).
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/core/SString.h"
#include "filter/core/GraphType.h"
#include "GEllipse.h"
#include "GGPath.h"
#include "GLine.h"
#include "GMix.h"
#include "GraphXmlAttrs.h"
#include "ProjectText.h"

namespace {
// Usual decimal conventions: leading blanks skipped, stops at the first character
// that does not fit, 0 when nothing fits. Independent of the process locale.
long ParseInt(const std::string& s) { return long(SString(s.c_str()).ToInt()); }
double ParseNumber(const std::string& s) { return SString(s.c_str()).ToDouble(); }

bool Finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A member read from a child is kept only with finite decimals: "1e999" reads as
// infinity, which no later geometry of the mix could use.
bool UsableLine(GLine& line)
{
    // A line without points is dropped as well, whatever its other attributes say.
    if (line.GetPointCount() == 0)
        return false;
    LeadParams p;
    line.GetLeadParams(p);
    return Finite({line.GetFitError(), line.GetFitLenError(), p.head_lead_angle, p.tail_lead_angle,
                   p.head_lead_redius, p.tail_lead_redius});
}

bool UsableEllipse(const GEllipse& e) { return Finite({e.RotateAngle(), e.Begin(), e.End()}); }

// The caller owns the result. Other element names and unusable values give a null pointer, and an
// object already built for them is deleted here.
GGraph* ReadMember(const SXmlElem& child, GGraph* parent)
{
    const std::string name = child.Name().CStr();
    if (name == "line") {
        GLine* line = new GLine();
        GDomain::ReadLineElement(child, parent, *line);
        if (UsableLine(*line))
            return line;
        delete line;
    } else if (name == "ellipse") {
        GEllipse* ellipse = new GEllipse();
        GDomain::ReadEllipseElement(child, parent, *ellipse);
        if (UsableEllipse(*ellipse))
            return ellipse;
        delete ellipse;
    }
    return nullptr;
}
} // namespace

// The mix's own attributes are followed by one child element per line or ellipse. Invalid members
// and other types are skipped, so the names written are just those ReadMember accepts.
void GDomain::WriteMixElement(GMix& mix, SXmlElem& e)
{
    GraphXmlAttrs::WriteCommon(mix, e);
    SString s;
    s.Format("%d", int32_t(mix.GetMixGroupMode()));
    e.SetAttr("MixGroupMode", s.CStr());
    LeadParams p;
    mix.GetMixParams(p);
    GraphXmlAttrs::WriteLead(p, e);
    for (auto pos = mix.Members().GetHeadPosition(); pos; pos = mix.Members().GetNext(pos)) {
        GGraph* m = *pos;
        if (!m || !m->IsValid())
            continue;
        // This type test is also what makes the static casts below valid.
        const char* name = m->Type() == GT_LINE ? "line" : m->Type() == GT_ELLIPSE ? "ellipse" : nullptr;
        if (!name)
            continue;
        SXmlElem* child = e.AddElement(name, "", SXmlElem::Element);
        GraphXmlAttrs::WritePathName(*m, *child, 259);
        if (m->Type() == GT_LINE)
            WriteLineElement(nullptr, static_cast<GLine&>(*m), *child);
        else
            WriteEllipseElement(nullptr, static_cast<GEllipse&>(*m), *child);
    }
}

// objectCount is the caller's running number and advances only for members the mix has accepted.
// Starting at 7 with three children, the second of them refused, the others get 8 and 9.
void GDomain::ReadMixElement(uint32_t& objectCount, const SXmlElem& e, GGraph* parent, GMix& mix)
{
    GraphXmlAttrs::ReadCommon(e, parent, mix);
    // Without the attribute the mix keeps the mode it already had.
    if (e.HasAttr("MixGroupMode"))
        mix.SetMixGroupMode(uint32_t(e.PickupAttr("MixGroupMode").ToInt()));
    mix.SetMixParams(GraphXmlAttrs::ReadLead(e));
    for (const SXmlElem* child = e.FirstChild(); child; child = e.NextChild(child)) {
        if (child->Kind() != SXmlElem::Element)
            continue;
        GGraph* member = ReadMember(*child, parent);
        if (!member)
            continue;
        // An accepted member is left to the mix; a refused one still belongs to this loop and must
        // be deleted.
        if (mix.AddMember(member))
            member->SetObjectId(int32_t(++objectCount));
        else
            delete member;
    }
}

// Elements are written in path order as one text, nine comma-separated fields each and a ";" after
// each. ReadPathElement relies on this field order, so the two must change together.
void GDomain::WritePathElement(GGPath& path, SXmlElem& e)
{
    GraphXmlAttrs::WriteCommon(path, e);
    LeadParams p;
    path.GetLeadParams(p);
    GraphXmlAttrs::WriteLead(p, e);
    // Version 1 tells the reader that all seven decimals are stored times 1000.
    e.SetAttr("pathDataVersion", "1");
    SString data;
    for (auto pos = path.Elements().GetHeadPosition(); pos; pos = path.Elements().GetNext(pos)) {
        const PathElement& el = **pos;
        SString item;
        // A start of (1.5, 0) is written as "1500.000000,0.000000". Six decimals after the scaling
        // keep steps of 1e-9 in the path's own units.
        item.Format("%d,%d,%f,%f,%f,%f,%f,%f,%f;", el.direction ? 1 : 0, int32_t(el.type), el.start_x * 1000,
                    el.start_y * 1000, el.end_x * 1000, el.end_y * 1000, el.center_x * 1000, el.center_y * 1000,
                    el.radius * 1000);
        data.Append(item);
    }
    e.SetAttr("pathData", data.CStr());
}

void GDomain::ReadPathElement(const SXmlElem& e, GGraph* parent, GGPath& path)
{
    GraphXmlAttrs::ReadCommon(e, parent, path);
    path.SetLeadParams(GraphXmlAttrs::ReadLead(e));
    // A missing version counts as 0 and so selects the second layout below.
    const int32_t version = e.HasAttr("pathDataVersion") ? e.PickupAttr("pathDataVersion").ToInt() : 0;
    if (!e.HasAttr("pathData"))
        return;
    std::string text = e.PickupAttr("pathData").CStr();
    StripBlankEnds(text);
    std::vector<std::string> items;
    SplitText(text, ";", items);
    for (std::string item : items) {
        // The cut comes before the split, so an overlong item may lose fields and then fail the
        // count of nine, or keep nine with a shortened last number.
        if (item.size() > 255)
            item.resize(255);
        std::vector<std::string> f;
        SplitText(item, ",", f);
        // A malformed item is skipped and the rest are still read. An empty piece after a final
        // ";" drops out here too.
        if (f.size() != 9)
            continue;
        PathElement* el = new PathElement{};
        el->direction = ParseInt(f[0]) == 1 ? 1 : 0;
        el->type = uint32_t(ParseInt(f[1]));
        // The targets stand in the order of the text, so field 2 + i belongs to v[i]; fields 0 and
        // 1 are the direction and type.
        double* v[7] = {&el->start_x, &el->start_y, &el->end_x, &el->end_y, &el->center_x, &el->center_y, &el->radius};
        // In version 1 a field "1500" gives 1.5 wherever it stands. In the other layout a
        // coordinate "1500" stays 1500, and only the radius, read as a whole number, is scaled to
        // 1.5.
        if (version == 1) {
            for (int i = 0; i < 7; ++i)
                *v[i] = ParseNumber(f[2 + i]) * 0.001;
        } else {
            for (int i = 0; i < 6; ++i)
                *v[i] = ParseNumber(f[2 + i]);
            el->radius = double(ParseInt(f[8])) * 0.001;
        }
        path.AddElement(el);
    }
}
