/*
 * Converts the attributes shared by shapes, and the lead settings, to XML attributes and back.
 * WriteCommon pairs with ReadCommon and WriteLead with ReadLead, so an attribute name has to be
 * spelled the same on both sides, odd spellings included. Writing loses some precision through
 * fixed decimals, truncation and length limits. On reading, a missing attribute may be inherited
 * from the parent, reset or left unchanged, depending on the field.
 */
#include "GraphXmlAttrs.h"

#include <cstdint>
#include <string>
#include <vector>

#include "filter/core/FilterText.h"
#include "filter/core/GGraph.h"
#include "filter/core/SString.h"
#include "filter/core/SWString.h"

namespace {
// Null text is written as an empty attribute. The limit counts UTF-8 bytes, not characters, so 255
// bytes hold 85 characters of three bytes each. The extra zero byte in the buffer keeps it
// terminated even when the conversion fills it.
void SetText(SXmlElem& e, const char* name, const char16_t* text, uint32_t maxBytes)
{
    SWString w(text ? text : u"");
    std::string buf(maxBytes + 1, '\0');
    Utf16ToUtf8(w, &buf[0], maxBytes);
    e.SetAttr(name, buf.c_str());
}

void SetInt(SXmlElem& e, const char* name, int32_t v) { GraphXmlAttrs::WriteInt(e, name, v); }

void SetBool(SXmlElem& e, const char* name, uint32_t v) { GraphXmlAttrs::WriteBool(e, name, v); }

// An attribute as UTF-16 of at most maxUnits units; null when it is missing or empty.
std::u16string Wide(const SXmlElem& e, const char* name, uint32_t maxUnits)
{
    const SString& v = e.PickupAttr(name);
    // The first call has no buffer and just asks for the length; the second converts into a string
    // of that size.
    std::u16string out(v.ToWide(nullptr, 0), u'\0');
    v.ToWide(&out[0], uint32_t(out.size()));
    // Cuts at the first zero. A terminator counted in the length would otherwise remain in the
    // string, and ReadCommon would not see an empty attribute as empty.
    out.resize(std::char_traits<char16_t>::length(out.c_str()));
    if (out.size() > maxUnits)
        out.resize(maxUnits);
    return out;
}

// Values of a list attribute: ',' and ';' end a token; a value after the last separator is not read.
std::vector<std::string> ListTokens(const SString& text)
{
    // "1.00,2.00;3" gives "1.00" and "2.00" and drops the 3. Two separators in a row give an empty
    // token, so later values keep their places.
    std::vector<std::string> out;
    std::string token;
    for (const char* p = text.CStr(); *p; ++p) {
        if (*p == ',' || *p == ';') {
            out.push_back(token);
            token.clear();
        } else {
            token.push_back(*p);
        }
    }
    return out;
}

double ToDouble(const std::string& s) { return SString(s.c_str()).ToDouble(); }
int32_t ToInt(const std::string& s) { return SString(s.c_str()).ToInt(); }
} // namespace

void GraphXmlAttrs::WriteCommon(GGraph& g, SXmlElem& e, bool pathName)
{
    // Written as a signed number: the layer id 0xFFFFFFFF appears as -1, and the cast in
    // ReadCommon turns it back.
    SetInt(e, "layer_id", int32_t(g.LayerId()));
    SetBool(e, "lock", g.IsLocked());
    SetBool(e, "process", g.Process());
    SetBool(e, "bShowTextFLAG", g.ShowTextFlag());
    SetText(e, "GraphName", g.Name(), 255);
    SetText(e, "ShowText", g.ShowText(), 255);
    SetText(e, "GraphShopID", g.ShopId(), 255);
    SetInt(e, "NumberLmt", int32_t(g.NumberLmt()));
    SetInt(e, "TotalNumber", int32_t(g.TotalNumber()));
    SetBool(e, "NestFlag", g.NestFlag());
    SetBool(e, "ManualNestFLAG", g.ManualNestFlag());
    double a[4];
    g.GetNestAngles(a);
    SString s;
    // The closing ';' is needed, as ListTokens would drop the fourth angle without it. Two
    // decimals are kept, so 1.237 comes back as 1.24.
    s.Format("%.2f, %.2f;%.2f, %.2f;", a[0], a[1], a[2], a[3]);
    e.SetAttr("NestAngle", s.CStr());
    SString dots;
    // Each dot takes three values: x, y and strength. Its z is not written, and ReadCommon sets it
    // to 0.
    for (uint32_t i = 0; i < 5; ++i) {
        GPoint p;
        g.GetManualDot(i, p);
        SString one;
        one.Format("%.2f,%.2f,%d;", p.x, p.y, int32_t(p.strength));
        dots.Append(one);
    }
    e.SetAttr("ManualDot", dots.CStr());
    double m[3] = {0, 0, 0};
    for (uint32_t i = 0; i < 3; ++i)
        g.GetManualAngle(i, m[i]);
    s.Format("%.2f,%.2f,%.2f;", m[0], m[1], m[2]);
    e.SetAttr("ManualAngle", s.CStr());
    SetInt(e, "NestPriority", int32_t(g.NestPriority()));
    SetInt(e, "NestAngleIdx", int32_t(g.NestAngleIdx()));
    SetInt(e, "NestType", int32_t(g.NestType()));
    SetInt(e, "NestColor", int32_t(g.NestColor()));
    SetInt(e, "NestLayerNum", int32_t(g.NestLayerNum()));
    // A caller passing false leaves the path name out and can write it through WritePathName with
    // a limit of its own.
    if (pathName)
        WritePathName(g, e, 260);
}

void GraphXmlAttrs::WritePathName(GGraph& g, SXmlElem& e, uint32_t maxBytes)
{
    SetText(e, "GraphPathName", g.PathName(), maxBytes);
}

// Missing attributes are treated in three ways. Layer, lock and process come from the parent or,
// without one, stay as they are; texts, counters and flags are cleared; the nesting values further
// down keep what g already holds. An element without layer_id under a parent on layer 4 thus lands
// on layer 4.
void GraphXmlAttrs::ReadCommon(const SXmlElem& e, const GGraph* parent, GGraph& g)
{
    auto has = [&](const char* n) { return e.HasAttr(n) != 0; };
    auto text = [&](const char* n) -> const SString& { return e.PickupAttr(n); };
    g.SetLayerId(has("layer_id") ? uint32_t(text("layer_id").ToInt()) : (parent ? parent->LayerId() : g.LayerId()));
    g.SetLock(has("lock") ? uint32_t(text("lock").ToBool()) : (parent ? parent->IsLocked() : g.IsLocked()));
    g.SetProcess(has("process") ? uint32_t(text("process").ToBool()) : (parent ? parent->Process() : g.Process()));
    g.SetShowTextFlag(has("bShowTextFLAG") ? uint32_t(text("bShowTextFLAG").ToBool()) : 0);
    auto name = [&](const char* n, uint32_t max) {
        // A missing attribute and an empty one both give an empty string, which the setters below
        // receive as null.
        std::u16string w = has(n) ? Wide(e, n, max) : std::u16string();
        return w;
    };
    std::u16string w = name("GraphName", 127);
    g.SetName(w.empty() ? nullptr : w.c_str());
    w = name("ShowText", 127);
    g.SetShowText(w.empty() ? nullptr : w.c_str());
    w = name("GraphShopID", 127);
    g.SetShopId(w.empty() ? nullptr : w.c_str());
    g.SetNumberLmt(has("NumberLmt") ? uint32_t(text("NumberLmt").ToInt()) : 0);
    g.SetTotalNumber(has("TotalNumber") ? uint32_t(text("TotalNumber").ToInt()) : 0);
    g.SetNestFlag(has("NestFlag") ? uint32_t(text("NestFlag").ToBool()) : 0);
    g.SetManualNestFlag(has("ManualNestFLAG") ? uint32_t(text("ManualNestFLAG").ToBool()) : 0);
    if (has("NestAngle")) {
        double a[4];
        // Starts from the present angles so that a short list replaces just the leading ones:
        // "10.00,20.00;" changes the first two and keeps the rest.
        g.GetNestAngles(a);
        const auto t = ListTokens(text("NestAngle"));
        for (size_t i = 0; i < t.size() && i < 4; ++i)
            a[i] = ToDouble(t[i]);
        g.SetNestAngles(a);
    }
    if (has("ManualDot")) {
        const auto t = ListTokens(text("ManualDot"));
        // ListTokens does not tell ',' from ';', so dots are picked by index in steps of three.
        // Only complete triples count: seven tokens give two dots, since the third would need
        // token 8.
        for (uint32_t i = 0; i < 5 && 3 * i + 2 < t.size(); ++i)
            g.SetManualDot(i, GPoint(ToDouble(t[3 * i]), ToDouble(t[3 * i + 1]), 0.0, uint32_t(ToInt(t[3 * i + 2]))));
    }
    if (has("ManualAngle")) {
        const auto t = ListTokens(text("ManualAngle"));
        for (uint32_t i = 0; i < 3 && i < t.size(); ++i)
            g.SetManualAngle(i, ToDouble(t[i]));
    }
    if (has("NestPriority"))
        g.SetNestPriority(uint32_t(text("NestPriority").ToInt()));
    if (has("NestAngleIdx"))
        g.SetNestAngleIdx(uint32_t(text("NestAngleIdx").ToInt()));
    if (has("NestType"))
        g.SetNestType(uint32_t(text("NestType").ToInt()));
    if (has("NestColor"))
        g.SetNestColor(uint32_t(text("NestColor").ToInt()));
    if (has("NestLayerNum"))
        g.SetNestLayerNum(uint32_t(text("NestLayerNum").ToInt()));
    // Unlike the nesting values above, a missing path name clears the one in g.
    w = name("GraphPathName", 129);
    g.SetPathName(w.empty() ? nullptr : w.c_str());
}

void GraphXmlAttrs::WriteLead(const LeadParams& p, SXmlElem& e)
{
    // Lengths are stored as whole numbers, so 12.9 is written as 12 and the fraction is lost; the
    // angles and radii below keep six decimals.
    SetInt(e, "overlap_length", Truncate(p.overlap_length));
    SetInt(e, "head_lead_length", Truncate(p.head_lead_length));
    SetInt(e, "tail_lead_length", Truncate(p.tail_lead_length));
    SetBool(e, "auto_lead", p.auto_lead);
    SetBool(e, "head_lead", p.head_lead);
    SetBool(e, "tail_lead", p.tail_lead);
    SetBool(e, "auto_angle", p.auto_angle);
    SetInt(e, "lead_method", int32_t(p.lead_method));
    const std::pair<const char*, double> doubles[] = {{"head_lead_angle", p.head_lead_angle},
                                                      {"tail_lead_angle", p.tail_lead_angle},
                                                      {"head_lead_redius", p.head_lead_redius},
                                                      {"tail_lead_redius", p.tail_lead_redius}};
    for (const auto& [name, v] : doubles)
        WriteNumber(e, name, "%.6f", v);
    SetInt(e, "head_lead_type", int32_t(p.head_lead_type));
    SetInt(e, "tail_lead_type", int32_t(p.tail_lead_type));
}

LeadParams GraphXmlAttrs::ReadLead(const SXmlElem& e)
{
    LeadParams p;
    // Gives a defined value to any field not read below. Those that are read get their own default
    // when the attribute is missing, which replaces the one set here.
    InitLeadParams(&p);
    auto has = [&](const char* n) { return e.HasAttr(n) != 0; };
    auto i32 = [&](const char* n, uint32_t def) { return has(n) ? uint32_t(e.PickupAttr(n).ToInt()) : def; };
    auto b = [&](const char* n, uint32_t def) { return has(n) ? uint32_t(e.PickupAttr(n).ToBool()) : def; };
    auto d = [&](const char* n) { return has(n) ? e.PickupAttr(n).ToDouble() : 0.0; };
    // Parsed as an integer to match the whole numbers that WriteLead produces.
    p.overlap_length = has("overlap_length") ? double(e.PickupAttr("overlap_length").ToInt()) : 0.0;
    p.head_lead_length = has("head_lead_length") ? double(e.PickupAttr("head_lead_length").ToInt()) : 0.0;
    p.tail_lead_length = has("tail_lead_length") ? double(e.PickupAttr("tail_lead_length").ToInt()) : 0.0;
    p.auto_lead = b("auto_lead", 0);
    p.head_lead = b("head_lead", 0);
    p.tail_lead = b("tail_lead", 0);
    // The one switch here that is on when its attribute is missing.
    p.auto_angle = b("auto_angle", 1);
    p.lead_method = i32("lead_method", 0);
    p.head_lead_angle = d("head_lead_angle");
    p.tail_lead_angle = d("tail_lead_angle");
    p.head_lead_redius = d("head_lead_redius");
    p.tail_lead_redius = d("tail_lead_redius");
    p.head_lead_type = i32("head_lead_type", 0);
    p.tail_lead_type = i32("tail_lead_type", 0);
    return p;
}

void GraphXmlAttrs::WriteInt(SXmlElem& e, const char* name, int32_t v)
{
    SString s;
    s.Format("%d", v);
    e.SetAttr(name, s.CStr());
}

// Any nonzero value is written as "true", so a flag holding 2 does not come back as 2.
void GraphXmlAttrs::WriteBool(SXmlElem& e, const char* name, uint32_t v) { e.SetAttr(name, v ? "true" : "false"); }

// The format has to contain exactly one conversion, and one for a double, because v is passed on
// as a double whatever the format says.
void GraphXmlAttrs::WriteNumber(SXmlElem& e, const char* name, const char* format, double v)
{
    SString s;
    s.Format(format, v);
    e.SetAttr(name, s.CStr());
}

// Drops the fraction towards zero and clamps to the int32 range, because casting a double outside
// that range is undefined in C++. So -2.7 gives -2 and 3000000000.0 gives 2147483647.
int32_t GraphXmlAttrs::Truncate(double v)
{
    // Only NaN differs from itself. It has to be caught first, since both range tests below are
    // false for it and it would reach the cast.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}
