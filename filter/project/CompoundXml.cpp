// The project-file elements "Mix" and "GGPath" (members of ProjectXml).
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/core/GraphType.h"
#include "filter/core/SString.h"
#include "filter/shapes/GEllipse.h"
#include "filter/shapes/GGPath.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/GMix.h"
#include "GraphXmlAttrs.h"
#include "ProjectText.h"
#include "ProjectXml.h"

namespace {
using A = GraphXmlAttrs;

// Shared by the Mix and GGPath readers so that both treat the common attributes alike. The writers
// of both elements use Order::Compound in the same way.
A::ReadRules CompoundRules()
{
    A::ReadRules r;
    r.colour = false;
    r.countsZero = true;
    r.compound = true;
    return r;
}
} // namespace

// Writes the mix's own attributes first, then one child element for each member that is a line or
// an ellipse, using the same writers as stand-alone shapes.
void ProjectXml::WriteMixElement(const GGraph* parent, GMix* mix, SXmlElem* element)
{
    if (!mix || !element)
        return;
    SXmlElem& e = *element;
    A::WriteCommon(parent, *mix, e, A::Order::Compound);
    A::WriteInt(e, "MixGroupMode", int32_t(mix->GetMixGroupMode()));
    LeadParams p;
    mix->GetMixParams(p);
    A::WriteLead(p, e);
    for (auto pos = mix->Members().GetHeadPosition(); pos; pos = mix->Members().GetNext(pos)) {
        GGraph* m = *pos;
        if (!m || !m->IsValid())
            continue;
        // Members of other types have no element here and are left out. These two names are also
        // the ones the reader accepts.
        const char* name = m->Type() == GT_LINE ? "line" : m->Type() == GT_ELLIPSE ? "ellipse" : nullptr;
        if (!name)
            continue;
        SXmlElem* child = e.AddElement(name, "", SXmlElem::Element);
        // Written here for both kinds, because WriteEllipseElement does not write the path name
        // itself.
        A::WritePathName(*m, *child);
        if (m->Type() == GT_LINE)
            WriteLineElement(parent, static_cast<GLine*>(m), child);
        else
            WriteEllipseElement(parent, static_cast<GEllipse*>(m), child);
    }
}

// Reads the common attributes, mode and lead parameters, then turns the child elements into
// members in document order. Each member is fully read before it is offered to the mix.
void ProjectXml::ReadMixElement(const SXmlElem* element, const GGraph* parent, GMix* mix)
{
    if (!element || !mix)
        return;
    const SXmlElem& e = *element;
    A::ReadCommon(*this, e, parent, *mix, CompoundRules());
    if (A::Has(e, "MixGroupMode"))
        mix->SetMixGroupMode(uint32_t(A::Int(e, "MixGroupMode", 0)));
    mix->SetMixParams(A::ReadLead(e));
    for (const SXmlElem* child = e.FirstChild(); child; child = e.NextChild(child)) {
        // Text and CDATA nodes between the members are passed over without being counted.
        if (child->Kind() != SXmlElem::Element)
            continue;
        // Owns the member until the mix accepts it, so the early exits below release it.
        std::unique_ptr<GGraph> member;
        if (child->Name().Compare("line") == 0) {
            auto line = std::make_unique<GLine>();
            ReadLineElement(child, parent, line.get());
            // A line that ended up without points is dropped without touching either tally.
            if (line->GetPointCount() == 0)
                continue;
            member = std::move(line);
        } else if (child->Name().Compare("ellipse") == 0) {
            auto ellipse = std::make_unique<GEllipse>();
            // Needed here because ReadEllipseElement does not read the path name.
            A::ReadPathName(*child, *ellipse);
            ReadEllipseElement(child, parent, ellipse.get());
            member = std::move(ellipse);
        } else {
            ++m_projectTally.skipped;
            continue;
        }
        // Assigned only now, so children that were dropped above use up no id.
        member->SetObjectId(m_domain.NextGraphId());
        // The mix takes the member only when it files it.
        if (mix->AddMember(member.get()))
            member.release();
        else
            ++m_projectTally.refused;
    }
}

// Packs the path elements into one "pathData" string, with nine comma-separated numbers per
// element and a semicolon after each.
void ProjectXml::WriteGGPathElement(const GGraph* parent, GGPath* path, SXmlElem* element)
{
    if (!path || !element)
        return;
    SXmlElem& e = *element;
    A::WriteCommon(parent, *path, e, A::Order::Compound);
    LeadParams p;
    path->GetLeadParams(p);
    A::WriteLead(p, e);
    // Tells the reader that the coordinates are stored multiplied by 1000.
    e.SetAttr("pathDataVersion", "1");
    SString data;
    for (auto pos = path->Elements().GetHeadPosition(); pos; pos = path->Elements().GetNext(pos)) {
        const PathElement& el = **pos;
        // This order is part of the text format and must match the pointer array in
        // ReadGGPathElement.
        const double v[7] = {el.start_x, el.start_y, el.end_x, el.end_y, el.center_x, el.center_y, el.radius};
        double s[7];
        // The test is made on the product, since a large finite value can still overflow when
        // scaled. Values that are not finite become 0, and 12.5 becomes 12500.
        for (int i = 0; i < 7; ++i)
            s[i] = std::isfinite(v[i] * 1000) ? v[i] * 1000 : 0.0;
        SString item;
        item.Format("%d,%d,%f,%f,%f,%f,%f,%f,%f;", el.direction ? 1 : 0, int32_t(el.type), s[0], s[1], s[2], s[3], s[4],
                    s[5], s[6]);
        data.Append(item);
    }
    e.SetAttr("pathData", data.CStr());
}

// Parses the string written by WriteGGPathElement and appends one PathElement per valid item.
void ProjectXml::ReadGGPathElement(const SXmlElem* element, const GGraph* parent, GGPath* path)
{
    if (!element || !path)
        return;
    const SXmlElem& e = *element;
    A::ReadCommon(*this, e, parent, *path, CompoundRules());
    path->SetLeadParams(A::ReadLead(e));
    // The common attributes and lead parameters are already applied by then; only the elements are
    // absent.
    if (!A::Has(e, "pathData"))
        return;
    // Version 1 brings 12500 back to 12.5. With any other version, or none, the numbers are taken
    // unscaled.
    const double scale = A::Has(e, "pathDataVersion") && A::Int(e, "pathDataVersion", 0) == 1 ? 0.001 : 1.0;
    std::string text = e.PickupAttr("pathData").CStr();
    // Done before splitting so that the pieces reach the number conversion without blanks.
    RemoveBlanks(text);
    std::vector<std::string> items;
    SplitText(text, ";", items);
    std::vector<std::string> f;
    for (const std::string& item : items) {
        SplitText(item, ",", f);
        // Items without exactly nine fields are ignored and not counted. An empty piece after the
        // final semicolon would fail here too.
        if (f.size() != 9)
            continue;
        PathElement* el = new PathElement{};
        // Any number other than 1 is stored as 0, so the field holds only these two values.
        el->direction = SString(f[0].c_str()).ToInt() == 1 ? 1 : 0;
        el->type = uint32_t(SString(f[1].c_str()).ToInt());
        double* v[7] = {&el->start_x, &el->start_y, &el->end_x, &el->end_y, &el->center_x, &el->center_y, &el->radius};
        for (int i = 0; i < 7; ++i) {
            const double x = SString(f[2 + i].c_str()).ToDouble() * scale;
            *v[i] = std::isfinite(x) ? x : 0.0;
        }
        path->AddElement(el);
    }
}
