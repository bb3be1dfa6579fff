// The project-file attributes of a "line" element (members of GDomain).
#include <cstdint>
#include <string>

#include "filter/core/FilterText.h"
#include "filter/core/GDomain.h"
#include "filter/core/SString.h"
#include "GLine.h"
#include "GraphXmlAttrs.h"

namespace {
// The reader and the writer both switch to the swapped order on this value, so they must keep
// sharing it.
constexpr uint32_t kSwapStrength = 10100;

// One field of a point group as "axis" names it: 'x', 'y', 'z', 'p' or 0 for none.
struct AxisSlot {
    char meaning = 0;
    // Set by an '@' before the letter: the stored strength is then relative to 10000.
    bool offset = false;
};

struct Axis {
    AxisSlot slot[4];
};

// Collects the axis letters in order and ignores characters such as commas. An '@' holds until the
// next known letter: "x,y,@p" gives x, y and p with offset. Letters past the fourth are dropped,
// and empty text leaves every slot without a meaning.
Axis ReadAxis(const char* text)
{
    Axis axis;
    uint32_t n = 0;
    bool offset = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '@') {
            offset = true;
        } else if (*p == 'x' || *p == 'y' || *p == 'z' || *p == 'p') {
            if (n < 4)
                axis.slot[n++] = AxisSlot{*p, offset};
            offset = false;
        }
    }
    return axis;
}

// A number counts only once a ',' or ';' ends it, and a point is added only at ';', so "1,2,3;4,5"
// gives one point. Fields past the fourth are read and ignored.
void ReadPoints(const char* text, const Axis& axis, GLine& line)
{
    // A group after a point of strength 10100 that starts with 10100 carries strength and x swapped.
    const bool swappable = axis.slot[0].meaning == 'x' && !axis.slot[0].offset;
    uint32_t lastStrength = 0;
    GPoint point;
    bool swapped = false;
    uint32_t field = 0;
    std::string digits;
    for (const char* p = text; *p; ++p) {
        if (*p != ',' && *p != ';') {
            if (digits.size() < 64)   // no number needs more; the rest cannot change the value
                digits.push_back(*p);
            continue;
        }
        const int32_t value = SString(digits.c_str()).ToInt();
        digits.clear();
        // The first number of a group settles the swap before its slot is applied. lastStrength
        // starts at 0, so the first group is never swapped.
        if (field == 0) {
            point = GPoint(0.0, 0.0, 0.0, 10000);
            swapped = swappable && lastStrength == kSwapStrength && value == int32_t(kSwapStrength);
        }
        if (field < 4) {
            const AxisSlot& s = axis.slot[field];
            const char meaning = swapped && s.meaning == 'x' ? 'p' : swapped && s.meaning == 'p' ? 'x' : s.meaning;
            // In a swapped group the leading 10100 is already the full strength, so the offset
            // must not be added again.
            const bool offset = !swapped && s.offset;
            if (meaning == 'x')
                point.x = value;
            else if (meaning == 'y')
                point.y = value;
            else if (meaning == 'z')
                point.z = value;
            else if (meaning == 'p')
                point.strength = uint32_t(int64_t(value) + (offset ? 10000 : 0));
        }
        ++field;
        if (*p == ';') {
            line.AddPointValue(point);
            lastStrength = point.strength;
            field = 0;
        }
    }
}

// Fractions are cut off, 12.9 to 12, and z is not written. Two points of strength 10100 at (1,2)
// and (3,4) give "1,2,10100;10100,4,3;", where the leading 10100 of the second group tells
// ReadPoints to swap the fields back.
void WritePoints(GLine& line, SXmlElem& e)
{
    SString text;
    uint32_t last = 0;
    for (auto pos = line.GetHeadPosition(); pos; pos = line.GetNextPosition(pos)) {
        const GPoint& pt = **pos;
        const int32_t x = GraphXmlAttrs::Truncate(pt.x), y = GraphXmlAttrs::Truncate(pt.y);
        const int32_t s = int32_t(pt.strength);
        SString group;
        if (pt.strength != last)
            group.Format("%d,%d,%d;", x, y, s);
        else if (pt.strength == kSwapStrength)
            group.Format("%d,%d,%d;", s, y, x);
        else
            group.Format("%d,%d;", x, y);
        text.Append(group);
        last = pt.strength;
    }
    e.SetAttr("points", text.CStr());
}
} // namespace

void GDomain::ReadLineElement(const SXmlElem& e, const GGraph* parent, GLine& line)
{
    auto has = [&](const char* n) { return e.HasAttr(n) != 0; };
    auto text = [&](const char* n) -> const SString& { return e.PickupAttr(n); };
    GraphXmlAttrs::ReadCommon(e, parent, line);
    if (has("CornerKP")) {
        const int32_t kp = text("CornerKP").ToInt();
        // Held to at least 1, so -5 becomes 1; without the attribute the line keeps the value it
        // has.
        line.SetCornerKP(kp < 1 ? 1u : uint32_t(kp));
    }
    if (has("CustomizeFlag"))
        line.SetCustomizeFlag(uint32_t(text("CustomizeFlag").ToInt()));
    if (has("work_method"))
        line.SetWorkMethod(uint32_t(text("work_method").ToInt()));
    line.SetFitParams(has("FitError") ? text("FitError").ToDouble() : 0.1,
                      has("FitLenError") ? text("FitLenError").ToDouble() : 0.003,
                      has("SetSelfCorner") ? uint32_t(text("SetSelfCorner").ToInt()) : 0);

    // Before any point, so that a solid line's closure check sees an empty list.
    LineTypeParams lt{};
    // Without the attribute the line is solid, not the dashes that InitLineTypeParams sets.
    lt.line_type = has("line_type") ? uint32_t(text("line_type").ToInt()) : 0;
    lt.blank_length = has("blank_length") ? double(text("blank_length").ToInt()) : 1000.0;
    lt.segment_length = has("segment_length") ? double(text("segment_length").ToInt()) : 1000.0;
    lt.drill_time = has("drill_time") ? uint32_t(text("drill_time").ToInt()) : 1000000;
    lt.Smooth_Dash = has("Smooth_Dash") ? uint32_t(text("Smooth_Dash").ToBool()) : 1;
    line.SetLineType(lt);
    line.SetLeadParams(GraphXmlAttrs::ReadLead(e));

    // With no axis the slots have no meaning, so each group still adds a point, at the origin with
    // strength 10000.
    if (has("points"))
        ReadPoints(text("points").CStr(), ReadAxis(has("axis") ? text("axis").CStr() : ""), line);
    if (line.GetPointCount() == 0)
        return;
    const GPoint& a = **line.GetHeadPosition();
    const GPoint& b = **line.GetLastPoint();
    // Closure is worked out from the end points and not read from an attribute. Strength plays no
    // part in it.
    line.SetClosed(ApproxEqual(a.x, b.x) && ApproxEqual(a.y, b.y) && ApproxEqual(a.z, b.z) ? 1 : 0);
}

void GDomain::WriteLineElement(const GGraph* /*parent*/, GLine& line, SXmlElem& e)
{
    GraphXmlAttrs::WriteCommon(line, e, false);
    GraphXmlAttrs::WriteInt(e, "work_method", int32_t(line.GetWorkMethod()));
    GraphXmlAttrs::WriteInt(e, "CornerKP", int32_t(line.GetCornerKP()));
    GraphXmlAttrs::WriteNumber(e, "FitError", "%.3f", line.GetFitError());
    GraphXmlAttrs::WriteNumber(e, "FitLenError", "%.3f", line.GetFitLenError());
    GraphXmlAttrs::WriteInt(e, "SetSelfCorner", int32_t(line.GetSelfCorner()));
    GraphXmlAttrs::WriteInt(e, "CustomizeFlag", int32_t(line.GetCustomizeFlag()));
    LineTypeParams lt;
    line.GetLineType(lt);
    GraphXmlAttrs::WriteInt(e, "line_type", int32_t(lt.line_type));
    // The lengths are stored as whole numbers, 1500.7 as 1500, which matches the ToInt used on
    // reading.
    GraphXmlAttrs::WriteInt(e, "blank_length", GraphXmlAttrs::Truncate(lt.blank_length));
    GraphXmlAttrs::WriteInt(e, "segment_length", GraphXmlAttrs::Truncate(lt.segment_length));
    GraphXmlAttrs::WriteInt(e, "drill_time", int32_t(lt.drill_time));
    GraphXmlAttrs::WriteBool(e, "Smooth_Dash", lt.Smooth_Dash);
    LeadParams lead;
    line.GetLeadParams(lead);
    GraphXmlAttrs::WriteLead(lead, e);
    // Must match the field order of WritePoints. Its plain leading x is also what lets ReadPoints
    // recognise swapped groups.
    e.SetAttr("axis", "x,y,p");
    WritePoints(line, e);
}
