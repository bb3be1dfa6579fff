// The project file's "group_list": the group tree and the element factory (members of ProjectXml).
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "filter/barcode/GBarcode.h"
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/GraphType.h"
#include "filter/core/SXmlDoc.h"
#include "filter/raster/GBitmap.h"
#include "filter/raster/GFill.h"
#include "filter/raster/GLattice.h"
#include "filter/raster/GLightGuide.h"
#include "filter/shapes/GArray.h"
#include "filter/shapes/GBezier.h"
#include "filter/shapes/GDelay.h"
#include "filter/shapes/GDrill.h"
#include "filter/shapes/GEllipse.h"
#include "filter/shapes/GGPath.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/GMix.h"
#include "filter/shapes/GNewBezier.h"
#include "filter/shapes/GPolygon.h"
#include "filter/shapes/GRectangle.h"
#include "filter/shapes/GText.h"
#include "GraphXmlAttrs.h"
#include "ProjectXml.h"

namespace {
using A = GraphXmlAttrs;

// One row of the element table: name, type, creation, reader and writer.
struct ElementKind {
    // Serves both as the tag that WriteGroupMembers gives the element and as the name the reader
    // matches, so changing it makes elements saved under the old name count as skipped.
    const char* name;
    // Must be the type code that objects of the row's class report, because the writer picks the
    // row by it and then casts without a check.
    uint32_t type;
    // The caller owns the new object; ReadGroupMembers puts it straight into a unique_ptr.
    GGraph* (*create)();
    void (*read)(ProjectXml&, const SXmlElem*, const GGraph*, GGraph*);
    void (*write)(ProjectXml&, const GGraph*, GGraph*, SXmlElem*);
};

// The member functions are template arguments, so the lambdas capture nothing and can convert to
// the plain function pointers of ElementKind. The static_casts are unchecked: T has to be the
// class that belongs to the type code given.
template <typename T, void (ProjectXml::*R)(const SXmlElem*, const GGraph*, T*),
          void (ProjectXml::*W)(const GGraph*, T*, SXmlElem*)>
constexpr ElementKind Kind(const char* name, uint32_t type)
{
    return ElementKind{name, type, []() -> GGraph* { return new T(); },
                       [](ProjectXml& x, const SXmlElem* e, const GGraph* p, GGraph* g) { (x.*R)(e, p, static_cast<T*>(g)); },
                       [](ProjectXml& x, const GGraph* p, GGraph* g, SXmlElem* e) { (x.*W)(p, static_cast<T*>(g), e); }};
}

// In the order in which the reader tests the names ("group" is handled apart).
const ElementKind kKinds[] = {
    Kind<GLine, &ProjectXml::ReadLineElement, &ProjectXml::WriteLineElement>("line", GT_LINE),
    Kind<GBezier, &ProjectXml::ReadBezierElement, &ProjectXml::WriteBezierElement>("bezier", GT_BEZIER),
    Kind<GNewBezier, &ProjectXml::ReadNewBezierElement, &ProjectXml::WriteNewBezierElement>("NewBezier", GT_NEWBEZIER),
    Kind<GEllipse, &ProjectXml::ReadEllipseElement, &ProjectXml::WriteEllipseElement>("ellipse", GT_ELLIPSE),
    Kind<GBitmap, &ProjectXml::ReadBitmapElement, &ProjectXml::WriteBitmapElement>("bitmap", GT_BITMAP),
    Kind<GText, &ProjectXml::ReadTextElement, &ProjectXml::WriteTextElement>("text", GT_TEXT),
    Kind<GRectangle, &ProjectXml::ReadRectangleElement, &ProjectXml::WriteRectangleElement>("rectangle", GT_RECTANGLE),
    Kind<GPolygon, &ProjectXml::ReadPolygonElement, &ProjectXml::WritePolygonElement>("polygon", GT_POLYGON),
    Kind<GFill, &ProjectXml::ReadFillElement, &ProjectXml::WriteFillElement>("fill", GT_FILL),
    Kind<GBarcode, &ProjectXml::ReadBarcodeElement, &ProjectXml::WriteBarcodeElement>("barcode", GT_BARCODE),
    Kind<GDrill, &ProjectXml::ReadDrillElement, &ProjectXml::WriteDrillElement>("drill", GT_DRILL),
    Kind<GDelay, &ProjectXml::ReadDelayElement, &ProjectXml::WriteDelayElement>("Delay", GT_DELAY),
    Kind<GArray, &ProjectXml::ReadArrayElement, &ProjectXml::WriteArrayElement>("array", GT_ARRAY),
    Kind<GLattice, &ProjectXml::ReadLatticeElement, &ProjectXml::WriteLatticeElement>("lattice", GT_LATTICE),
    Kind<GLightGuide, &ProjectXml::ReadLightGuideElement, &ProjectXml::WriteLightGuideElement>("LightGuide", GT_LIGHTGUIDE),
    Kind<GMix, &ProjectXml::ReadMixElement, &ProjectXml::WriteMixElement>("Mix", GT_MIX),
    Kind<GGPath, &ProjectXml::ReadGGPathElement, &ProjectXml::WriteGGPathElement>("GGPath", GT_GPATH),
};

const ElementKind* KindByName(const SString& name)
{
    for (const ElementKind& k : kKinds)
        if (name.Compare(k.name) == 0)
            return &k;
    return nullptr;
}

// Null for a type without a row, GT_GROUP among them; WriteGroupMembers deals with groups before
// it asks here.
const ElementKind* KindByType(uint32_t type)
{
    for (const ElementKind& k : kKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

// Whether a group element is too deep for its members: the one limit for reading
// and writing, so that whatever loads also saves.
bool MembersTooDeep(const SXmlElem& group)
{
    // Members one level below, their own child elements one more.
    return group.Depth() + 2 > SXmlDoc::kMaxDepth;
}

// The label point at the centre of the group's bounding rectangle.
void CentreLabel(GGroup& g)
{
    // The rectangle depends on the members, so this is called once they are in. Corners 10,20 and
    // 30,60 give the label point 20,40.
    GBox box;
    g.GetBoundRect(box);
    g.SetLabelPoint(GPoint((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, 0.0, kFullStrength));
}

// The root group's attributes, all written.
void WriteRootFlags(GGroup& g, SXmlElem& e)
{
    // The root has no parent to inherit from, so no flag is left out. ReadGroupList does not read
    // "type" back.
    A::WriteInt(e, "type", int32_t(g.Type()));
    A::WriteInt(e, "layer_id", int32_t(g.LayerId()));
    A::WriteBool(e, "lock", g.IsLocked());
    A::WriteBool(e, "process", g.Process());
    A::WriteBool(e, "enablePathOpt", g.EnablePathOpt());
    A::WriteBool(e, "bShowTextFLAG", g.ShowTextFlag());
}
} // namespace

// Loads each "group" of the list as a root group and then takes the list out of the document. If
// the root, its top element or the list is missing, nothing changes.
void ProjectXml::ReadGroupList(SXmlElem* root)
{
    SXmlElem* top = root ? root->FindChild("tolvandrix") : nullptr;
    SXmlElem* list = top ? top->FindChild("group_list") : nullptr;
    if (!list)
        return;
    for (const SXmlElem* ge = list->FindChild("group"); ge; ge = list->FindNextChild(ge, "group")) {
        const SXmlElem& e = *ge;
        GGroup* group = new GGroup();
        // Fixed values stand in for missing attributes, since there is no parent: process and path
        // optimisation are on, the rest 0.
        group->SetLayerId(uint32_t(A::Int(e, "layer_id", 0)));
        group->SetLock(A::Bool(e, "lock", 0));
        group->SetProcess(A::Bool(e, "process", 1));
        group->SetEnablePathOpt(A::Bool(e, "enablePathOpt", 1));
        group->SetShowTextFlag(A::Bool(e, "bShowTextFLAG", 0));
        ReadGroupMembers(ge, group);
        m_domain.SetRootGroup(group);
    }
    // Only after the loop, because ge points into this list. WriteGroupList adds a new list on
    // saving, so the old one must not stay behind.
    top->RemoveChild(list);
    // Further lists of the same name would come back in place of the one the next save writes.
    while (SXmlElem* extra = top->FindChild("group_list")) {
        top->RemoveChild(extra);
        ++m_projectTally.skipped;
    }
}

// Builds the members of one group and calls itself for nested groups, so a subtree is complete
// before its parent adopts it. Problems do not stop the load; they are noted in m_projectTally.
void ProjectXml::ReadGroupMembers(const SXmlElem* element, GGroup* group)
{
    if (!element || !group)
        return;
    // Tested before any member is made, which also bounds the recursion. A group that is too deep
    // stays without members, and its label point is not set.
    if (MembersTooDeep(*element)) {
        m_projectTally.tooDeep = true;
        return;
    }
    for (const SXmlElem* child = element->FirstChild(); child; child = element->NextChild(child)) {
        // Nodes that are not elements are passed over without being counted as skipped.
        if (child->Kind() != SXmlElem::Element)
            continue;
        const SXmlElem& e = *child;
        std::unique_ptr<GGraph> object;
        if (e.Name().Compare("group") == 0) {
            auto sub = std::make_unique<GGroup>();
            A::ReadRules rules;
            // A nested group gets no layer colour step, and its missing counts read as 0.
            rules.colour = false;
            rules.countsZero = true;
            A::ReadCommon(*this, e, group, *sub, rules);
            // ReadCommon reads the path name only under the compound rule, which is not set for
            // groups.
            A::ReadPathName(e, *sub);
            sub->SetCombinationFlag(A::Bool(e, "CombinationFlag", 0));
            ReadGroupMembers(child, sub.get());
            object = std::move(sub);
        } else {
            const ElementKind* kind = KindByName(e.Name());
            if (!kind) {
                ++m_projectTally.skipped;
                continue;
            }
            object.reset(kind->create());
            if (kind->type != GT_LINE && kind->type != GT_BEZIER && kind->type != GT_DELAY)
                A::ReadPathName(e, *object);
            // Readers return nothing, so a refusal shows only as a rise of this count while the
            // reader runs. The continue below then drops the object, and unique_ptr frees it.
            const uint32_t refusedBefore = m_projectTally.refused;
            kind->read(*this, child, group, object.get());
            if (m_projectTally.refused != refusedBefore ||
                (kind->type == GT_LINE && static_cast<GLine*>(object.get())->GetPointCount() == 0))
                continue;
        }
        // Taken after the checks above, so a dropped object uses up no id. It must come before
        // Adopt, which takes the object away. Members of a nested group get their ids before the
        // group itself.
        object->SetObjectId(m_domain.NextGraphId());
        if (!group->Adopt(std::move(object)))
            ++m_projectTally.refused;
    }
    CentreLabel(*group);
}

void ProjectXml::WriteGroupList(SXmlElem* root)
{
    SXmlElem* top = root ? root->FindChild("tolvandrix") : nullptr;
    if (!top)
        return;
    // Added even when there is no root group, which leaves an empty list in the document.
    SXmlElem* list = top->AddElement("group_list", "", SXmlElem::Element);
    GGroup* group = m_domain.GetRootGroup();
    if (!group)
        return;
    SXmlElem* e = list->AddElement("group", "", SXmlElem::Element);
    WriteRootFlags(*group, *e);
    WriteGroupMembers(group, e);
}

// The counterpart of ReadGroupMembers: the group is passed on as the parent, so flags equal to its
// own can be left out and are filled in again on loading.
void ProjectXml::WriteGroupMembers(GGroup* group, SXmlElem* element)
{
    if (!group || !element)
        return;
    // Deeper trees would not read back.
    if (MembersTooDeep(*element)) {
        m_projectTally.tooDeep = true;
        return;
    }
    for (GGraph::Position pos = group->FirstMember(); pos; pos = group->NextMember(pos)) {
        GGraph* m = *pos;
        // Null and invalid members are left out without a note in the tally.
        if (!m || !m->IsValid())
            continue;
        if (m->Type() == GT_GROUP) {
            GGroup& sub = static_cast<GGroup&>(*m);
            SXmlElem& e = *element->AddElement("group", "", SXmlElem::Element);
            // sub.Type() is GT_GROUP here, so "type" appears only when the containing object has
            // another type.
            if (sub.Type() != group->Type())
                A::WriteInt(e, "type", int32_t(sub.Type()));
            A::WriteCommon(group, sub, e, A::Order::Group);
            A::WriteBool(e, "CombinationFlag", sub.GroupCombinationFlag());
            WriteGroupMembers(&sub, &e);
            continue;
        }
        const ElementKind* kind = KindByType(m->Type());
        // A bitmap without a record has nothing to write.
        if (!kind || (kind->type == GT_BITMAP && m->WriteFlat(0, nullptr) == 0))
            continue;
        SXmlElem* e = element->AddElement(kind->name, "", SXmlElem::Element);
        // Set before the kind's own writer runs; "Delay" elements carry no path name.
        if (kind->type != GT_DELAY)
            A::WritePathName(*m, *e);
        kind->write(*this, group, m, e);
    }
}
