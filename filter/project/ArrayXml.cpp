// The project-file element "array" (members of ProjectXml).
#include <cstdint>
#include <string>
#include <vector>

#include "filter/core/ArrayParamBlock.h"
#include "filter/core/GGroup.h"
#include "filter/core/SString.h"
#include "filter/shapes/GArray.h"
#include "GraphXmlAttrs.h"
#include "ProjectXml.h"
#include "RecordXml.h"

namespace {
using A = GraphXmlAttrs;

// The "group" element right after the first child of the given name, or null.
const SXmlElem* MemberGroup(const SXmlElem& e, const char* marker)
{
    // The group must follow its marker directly. If "main" is followed at once by "leftover", as
    // the writer leaves it when there is no main group, the name test fails and the result is
    // null.
    const SXmlElem* m = e.FindChild(marker);
    const SXmlElem* next = m ? e.NextChild(m) : nullptr;
    return next && next->Kind() == SXmlElem::Element && next->Name().Compare("group") == 0 ? next : nullptr;
}
} // namespace

// Fills a parameter block from the attributes, puts it into the array, reads the common
// attributes, and last moves the member shapes in. A null element or array is ignored.
void ProjectXml::ReadArrayElement(const SXmlElem* element, const GGraph* parent, GArray* array)
{
    if (!element || !array)
        return;
    const SXmlElem& e = *element;
    ArrayParamBlock p;
    // Must come before the reads below, which use the block's present values as fallbacks for
    // missing attributes.
    InitPointBlock(&p);
    if (A::Has(e, "center")) {
        int32_t xy[2];
        A::CommaInts(e.PickupAttr("center").CStr(), xy, 2);
        p.center = GPoint(xy[0], xy[1], 0.0, kFullStrength);
    }
    p.column = uint32_t(A::Int(e, "column", int32_t(p.column)));
    // The count is unsigned in the block but goes through the signed reader, so it is cast both
    // ways.
    p.column_interval = A::Int(e, "column_interval", A::Truncate(p.column_interval));
    p.row = uint32_t(A::Int(e, "row", int32_t(p.row)));
    p.row_interval = A::Int(e, "row_interval", A::Truncate(p.row_interval));
    p.row_mismatch = A::Int(e, "row_mismatch", A::Truncate(p.row_mismatch));
    p.column_mismatch = A::Int(e, "column_mismatch", A::Truncate(p.column_mismatch));
    p.CopyLeftOver = A::Bool(e, "CopyLeftOver", p.CopyLeftOver);
    p.row_xmirror = A::Bool(e, "row_xmirror", p.row_xmirror);
    p.row_ymirror = A::Bool(e, "row_ymirror", p.row_ymirror);
    p.column_xmirror = A::Bool(e, "column_xmirror", p.column_xmirror);
    p.column_ymirror = A::Bool(e, "column_ymirror", p.column_ymirror);
    p.feed_height = A::Int(e, "feed_height", A::Truncate(p.feed_height));
    p.coord_type = uint32_t(A::Int(e, "coord_type", int32_t(p.coord_type)));
    if (A::Has(e, "adjust"))
        A::SemicolonPoints(e.PickupAttr("adjust").CStr(), p.adjust, 4);
    // Without the attribute the offsets become 0, whatever the block held before.
    int32_t offsets[3] = {0, 0, 0};
    if (A::Has(e, "Array_offset"))
        A::CommaInts(e.PickupAttr("Array_offset").CStr(), offsets, 3);
    for (uint32_t i = 0; i < 3; ++i)
        p.Array_offset[i] = offsets[i];
    // A file without this attribute gets 1, not the block's own value.
    p.Array_firstCut = A::Bool(e, "Array_firstCut", 1);
    {
        GArray temp;
        temp.SetArrayParams(p);
        // Done before ReadCommon, because temp carries none of the element's common attributes and
        // copying it later could overwrite them.
        array->CopyFrom(temp);
    }
    A::ReadCommon(*this, e, parent, *array, A::ReadRules{});
    // Without a "main" marker no members are read at all, not even those after "leftover".
    if (!e.FindChild("main"))
        return;
    for (const char* marker : {"main", "leftover"}) {
        const SXmlElem* members = MemberGroup(e, marker);
        if (!members)
            continue;
        GGroup temp;
        // Relies on ReadCommon having run, so that the members are read under the array's final
        // layer.
        temp.SetLayerId(array->LayerId());
        ReadGroupMembers(members, &temp);
        // The pointers are gathered before the group is emptied, since the walk needs its list
        // intact. Clear(false) has to leave the shapes alive, because they are handed to the array
        // next.
        std::vector<GGraph*> moved;
        for (GGraph::Position pos = temp.FirstMember(); pos; pos = temp.NextMember(pos))
            moved.push_back(*pos);
        temp.Clear(false);
        for (GGraph* m : moved) {
            // The first letter tells "main" from "leftover", so another marker starting with m
            // would also land among the main members.
            if (marker[0] == 'm')
                array->AddMember(m);
            else
                array->AddLeftover(m);
        }
    }
}

void ProjectXml::WriteArrayElement(const GGraph* parent, GArray* array, SXmlElem* element)
{
    if (!array || !element)
        return;
    SXmlElem& e = *element;
    ArrayParamBlock p;
    InitPointBlock(&p);
    array->GetArrayParams(p);
    A::WriteCommon(parent, *array, e, A::Order::FlagsLast);
    e.SetAttr("center", recordxml::PointText(p.center).CStr());
    A::WriteInt(e, "column", int32_t(p.column));
    A::WriteInt(e, "column_interval", A::Truncate(p.column_interval));
    A::WriteInt(e, "row", int32_t(p.row));
    A::WriteInt(e, "row_interval", A::Truncate(p.row_interval));
    A::WriteInt(e, "row_mismatch", A::Truncate(p.row_mismatch));
    A::WriteInt(e, "column_mismatch", A::Truncate(p.column_mismatch));
    A::WriteInt(e, "CopyLeftOver", int32_t(p.CopyLeftOver));
    A::WriteBool(e, "row_xmirror", p.row_xmirror);
    A::WriteBool(e, "row_ymirror", p.row_ymirror);
    A::WriteBool(e, "column_xmirror", p.column_xmirror);
    A::WriteBool(e, "column_ymirror", p.column_ymirror);
    A::WriteInt(e, "feed_height", A::Truncate(p.feed_height));
    A::WriteInt(e, "coord_type", int32_t(p.coord_type));
    e.SetAttr("adjust", A::PairsText(p.adjust, 4).CStr());
    // Both markers are written even when a group is absent. Nothing may be added between a marker
    // and its group, or MemberGroup will not find the group on reading.
    e.AddElement("main", "", SXmlElem::Element);
    if (GGroup* main = array->GetMainGroup())
        WriteGroupMembers(main, e.AddElement("group", "", SXmlElem::Element));
    e.AddElement("leftover", "", SXmlElem::Element);
    if (GGroup* leftover = array->GetLeftoverGroup())
        WriteGroupMembers(leftover, e.AddElement("group", "", SXmlElem::Element));
    SString offset;
    // Only whole numbers are stored, to match the CommaInts call that reads them back.
    offset.Format("%d,%d,%d", A::Truncate(p.Array_offset[0]), A::Truncate(p.Array_offset[1]),
                  A::Truncate(p.Array_offset[2]));
    e.SetAttr("Array_offset", offset.CStr());
    A::WriteBool(e, "Array_firstCut", p.Array_firstCut);
}
