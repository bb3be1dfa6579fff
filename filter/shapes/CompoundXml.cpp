// The project-file attributes of mixes and general paths (members of GDomain).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/core/SString.h"
#include "GGPath.h"
#include "GMix.h"
#include "GraphXmlAttrs.h"
#include "ProjectText.h"

namespace {
// Usual decimal conventions: leading blanks skipped, stops at the first character
// that does not fit, 0 when nothing fits. Independent of the process locale.
long ParseInt(const std::string& s) { return long(SString(s.c_str()).ToInt()); }
double ParseNumber(const std::string& s) { return SString(s.c_str()).ToDouble(); }
} // namespace

void GDomain::WriteMixElement(GMix& mix, SXmlElem& e)
{
    GraphXmlAttrs::WriteCommon(mix, e);
    SString s;
    s.Format("%d", int32_t(mix.GetMixGroupMode()));
    e.SetAttr("MixGroupMode", s.CStr());
    LeadParams p;
    mix.GetMixParams(p);
    GraphXmlAttrs::WriteLead(p, e);
}

void GDomain::ReadMixElement(uint32_t&, const SXmlElem& e, GGraph* parent, GMix& mix)
{
    GraphXmlAttrs::ReadCommon(e, parent, mix);
    if (e.HasAttr("MixGroupMode"))
        mix.SetMixGroupMode(uint32_t(e.PickupAttr("MixGroupMode").ToInt()));
    mix.SetMixParams(GraphXmlAttrs::ReadLead(e));
}

void GDomain::WritePathElement(GGPath& path, SXmlElem& e)
{
    GraphXmlAttrs::WriteCommon(path, e);
    LeadParams p;
    path.GetLeadParams(p);
    GraphXmlAttrs::WriteLead(p, e);
    e.SetAttr("pathDataVersion", "1");
    SString data;
    for (auto pos = path.Elements().GetHeadPosition(); pos; pos = path.Elements().GetNext(pos)) {
        const PathElement& el = **pos;
        SString item;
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
    const int32_t version = e.HasAttr("pathDataVersion") ? e.PickupAttr("pathDataVersion").ToInt() : 0;
    if (!e.HasAttr("pathData"))
        return;
    std::string text = e.PickupAttr("pathData").CStr();
    StripBlankEnds(text);
    std::vector<std::string> items;
    SplitText(text, ";", items);
    for (std::string item : items) {
        if (item.size() > 255)
            item.resize(255);
        std::vector<std::string> f;
        SplitText(item, ",", f);
        if (f.size() != 9)
            continue;
        PathElement* el = new PathElement{};
        el->direction = ParseInt(f[0]) == 1 ? 1 : 0;
        el->type = uint32_t(ParseInt(f[1]));
        double* v[7] = {&el->start_x, &el->start_y, &el->end_x, &el->end_y, &el->center_x, &el->center_y, &el->radius};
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
