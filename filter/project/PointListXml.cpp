/*
 * Converts between "points" text such as "100,200;300,400;" and GPoint values. Reading turns the
 * axis text into up to four slots, then walks the text once, storing each number through its slot
 * and passing a point to the callback at each ';'. Both directions remember the previous point's
 * strength, because the swapped form depends on it.
 */
#include "PointListXml.h"

#include <string>

#include "GraphXmlAttrs.h"

namespace {
constexpr uint32_t kSwapStrength = 10100;

// One field of a point group as "axis" names it: 'x', 'y', 'z', 'p' or 0 for none.
struct AxisSlot {
    char meaning = 0;
    bool offset = false;
};

struct Axis {
    AxisSlot slot[4];
};

// An '@' marks the next axis letter as an offset, so "x,y,@p" flags only the third slot. Other
// characters are skipped, as are letters after the fourth.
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
} // namespace

void pointlist::Read(const char* axisText, const char* text, bool swapForm, const std::function<void(const GPoint&)>& add)
{
    const Axis axis = ReadAxis(axisText);
    // A group after a point of strength 10100 that starts with 10100 carries strength and x swapped.
    const bool swappable = swapForm && axis.slot[0].meaning == 'x' && !axis.slot[0].offset;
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
        if (field == 0) {
            // Fields the group leaves out keep these values: zero coordinates and full strength.
            point = GPoint(0.0, 0.0, 0.0, kFullStrength);
            // After a point of strength 10100, "10100,200,100;" gives strength 10100, y 200 and x
            // 100.
            swapped = swappable && lastStrength == kSwapStrength && value == int32_t(kSwapStrength);
        }
        if (field < 4) {
            const AxisSlot& s = axis.slot[field];
            const char meaning = swapped && s.meaning == 'x' ? 'p' : swapped && s.meaning == 'p' ? 'x' : s.meaning;
            // An offset strength counts from kFullStrength, so -500 means kFullStrength - 500.
            const bool offset = !swapped && s.offset;
            if (meaning == 'x')
                point.x = value;
            else if (meaning == 'y')
                point.y = value;
            else if (meaning == 'z')
                point.z = value;
            else if (meaning == 'p')
                point.strength = uint32_t(int64_t(value) + (offset ? kFullStrength : 0u));
        }
        ++field;
        // Only a ';' completes a point.
        if (*p == ';') {
            add(point);
            lastStrength = point.strength;
            field = 0;
        }
    }
}

SString pointlist::Write(const std::vector<GPoint>& points, bool swapForm)
{
    SString text;
    // Starting at 0 makes the first group carry its strength unless that is 0.
    uint32_t last = 0;
    for (const GPoint& pt : points) {
        const int32_t x = GraphXmlAttrs::Truncate(pt.x), y = GraphXmlAttrs::Truncate(pt.y);
        const int32_t s = int32_t(pt.strength);
        SString group;
        if (pt.strength != last)
            group.Format("%d,%d,%d;", x, y, s);
        else if (swapForm && pt.strength == kSwapStrength)
            group.Format("%d,%d,%d;", s, y, x);
        else
            group.Format("%d,%d;", x, y);
        text.Append(group);
        last = pt.strength;
    }
    return text;
}
