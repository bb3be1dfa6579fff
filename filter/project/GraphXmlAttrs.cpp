/*
 * Moves the attributes that graph elements share between an SXmlElem and a GGraph, and holds the
 * encodings of the single values. WriteCommon sets the attributes in a sequence chosen by Order,
 * while ReadCommon looks them up by name, so the sequence shapes the saved text but not the
 * loading. Both sides take the parent graph: writing can leave out a flag that equals the
 * parent's, and reading fills a missing one from the parent, so the two must be changed together.
 * No state is kept here between calls; the results live in the element, the graph or the returned
 * value.
 */
#include "GraphXmlAttrs.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "filter/core/GGraph.h"
#include "filter/core/SString.h"
#include "ProjectXml.h"

namespace {
using A = GraphXmlAttrs;

// The text of the numbers of a list attribute: ',' and ';' end a token; a text after
// the last separator is not a token. Tokens longer than any number are cut.
template <typename F>
void ForEachToken(const char* text, size_t maxCount, F take)
{
    // An empty token is passed on too, so the positions of later values hold: "1,,2;" gives three
    // tokens with the middle one empty. The text must not be null.
    std::string token;
    size_t n = 0;
    for (const char* p = text; *p && n < maxCount; ++p) {
        if (*p == ',' || *p == ';') {
            take(token);
            ++n;
            token.clear();
        } else if (token.size() < 64) {
            token.push_back(*p);
        }
    }
}

// Flags are compared as truth values, so 1 and 4 count as equal. An equal flag can be left out
// because ReadCommon takes the parent's value for a missing one; without a parent there is nothing
// to inherit and the flag is written.
void WriteFlag(const GGraph* parent, SXmlElem& e, const char* name, uint32_t own, uint32_t parentValue, bool always)
{
    if (always || !parent || (own != 0) != (parentValue != 0))
        A::WriteBool(e, name, own);
}

void WriteFlags(const GGraph* parent, GGraph& g, SXmlElem& e, bool always, bool pathOpt)
{
    WriteFlag(parent, e, "lock", g.IsLocked(), parent ? parent->IsLocked() : 0, always);
    WriteFlag(parent, e, "process", g.Process(), parent ? parent->Process() : 0, always);
    if (pathOpt)
        WriteFlag(parent, e, "enablePathOpt", g.EnablePathOpt(), parent ? parent->EnablePathOpt() : 0, false);
    // Written whatever the parent holds, because ReadCommon reads a missing label flag as 0 and
    // not as the parent's value.
    A::WriteBool(e, "bShowTextFLAG", g.ShowTextFlag());
}

void WriteCounts(GGraph& g, SXmlElem& e)
{
    // A count above INT32_MAX goes out as a negative number; ReadCommon casts what it reads back
    // to uint32_t.
    A::WriteInt(e, "NumberLmt", int32_t(g.NumberLmt()));
    A::WriteInt(e, "TotalNumber", int32_t(g.TotalNumber()));
}

// Keeps "nan" and "inf" out of the number lists. Such a value therefore loads as 0, whereas
// ReadCommon would keep the graph's present value for a token that reads as non-finite.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

void WriteNesting(GGraph& g, SXmlElem& e)
{
    A::WriteBool(e, "NestFlag", g.NestFlag());
    A::WriteBool(e, "ManualNestFLAG", g.ManualNestFlag());
    double a[4];
    g.GetNestAngles(a);
    SString s;
    // The closing ";" is needed: RealList counts a number only when a separator follows it, so
    // without it the fourth angle would be lost on loading. Two decimals are kept.
    s.Format("%.2f, %.2f;%.2f, %.2f;", Finite(a[0]), Finite(a[1]), Finite(a[2]), Finite(a[3]));
    e.SetAttr("NestAngle", s.CStr());
    SString dots;
    // Five dots of three numbers make the 15 values that ReadCommon asks RealList for; the two
    // counts must change together.
    for (uint32_t i = 0; i < 5; ++i) {
        GPoint p;
        g.GetManualDot(i, p);
        SString one;
        one.Format("%.2f,%.2f,%d;", Finite(p.x), Finite(p.y), int32_t(p.strength));
        dots.Append(one);
    }
    e.SetAttr("ManualDot", dots.CStr());
    double m[3] = {0, 0, 0};
    for (uint32_t i = 0; i < 3; ++i)
        g.GetManualAngle(i, m[i]);
    s.Format("%.2f,%.2f,%.2f;", Finite(m[0]), Finite(m[1]), Finite(m[2]));
    e.SetAttr("ManualAngle", s.CStr());
    A::WriteInt(e, "NestPriority", int32_t(g.NestPriority()));
    A::WriteInt(e, "NestAngleIdx", int32_t(g.NestAngleIdx()));
    A::WriteInt(e, "NestType", int32_t(g.NestType()));
    A::WriteInt(e, "NestColor", int32_t(g.NestColor()));
    A::WriteInt(e, "NestLayerNum", int32_t(g.NestLayerNum()));
}

void SetText(GGraph& g, void (GGraph::*set)(const char16_t*), const SXmlElem& e, const char* name, uint32_t max)
{
    // A missing attribute gives an empty string, so the setter clears the field instead of leaving
    // it as it was. The string is local, so the pointer is valid only during the call.
    const std::u16string w = A::Text(e, name, max);
    (g.*set)(w.c_str());
}
} // namespace

// The flags go before the names, after them or to the end, depending on the order. FlagsFirst, for
// instance, gives layer, flags, hook, name, label text, shop id, default name, counts, nesting.
// The name limit applies to "GraphName" alone; the other texts use kTextLimit.
void GraphXmlAttrs::WriteCommon(const GGraph* parent, GGraph& g, SXmlElem& e, Order order, uint32_t nameLimit,
                                void (*lineHook)(GGraph&, SXmlElem&))
{
    WriteInt(e, "layer_id", int32_t(g.LayerId()));
    // The hook runs for each of these three orders; FlagsLast, Compound and Delay ignore it.
    if (order == Order::FlagsFirst || order == Order::DefaultAfterName || order == Order::Group) {
        WriteFlags(parent, g, e, false, true);
        if (lineHook)
            lineHook(g, e);
    } else if (order == Order::Compound) {
        // Lock and process are written even when they equal the parent's, and path optimisation is
        // left out, as ReadCommon does not read it when rules.compound is set.
        WriteFlags(parent, g, e, true, false);
    }
    // Ends before the shop id, counts and nesting, which ReadCommon also passes over when
    // rules.delay is set.
    if (order == Order::Delay) {
        WriteText(e, "GraphName", g.Name(), nameLimit);
        WriteText(e, "ShowText", g.ShowText(), kTextLimit);
        WriteBool(e, "DefaultName", g.DefaultName());
        WriteFlags(parent, g, e, false, true);
        return;
    }
    WriteText(e, "GraphName", g.Name(), nameLimit);
    if (order == Order::DefaultAfterName)
        WriteBool(e, "DefaultName", g.DefaultName());
    WriteText(e, "ShowText", g.ShowText(), kTextLimit);
    WriteText(e, "GraphShopID", g.ShopId(), kTextLimit);
    if (order == Order::FlagsFirst || order == Order::FlagsLast)
        WriteBool(e, "DefaultName", g.DefaultName());
    WriteCounts(g, e);
    WriteNesting(g, e);
    if (order == Order::FlagsLast)
        WriteFlags(parent, g, e, false, true);
    // WriteGroupMembers sets the path name itself for table elements other than "Delay"; a nested
    // group does not pass through that step and relies on this one.
    if (order == Order::Compound || order == Order::Group)
        WritePathName(g, e);
}

// What a missing attribute means differs by field: layer, lock, process and path optimisation come
// from the parent, or stay as they are without one; texts become empty; the label and nesting
// flags become 0; the remaining nesting values stay unchanged.
void GraphXmlAttrs::ReadCommon(const ProjectXml& project, const SXmlElem& e, const GGraph* parent, GGraph& g,
                               const ReadRules& rules)
{
    g.SetLayerId(Has(e, "layer_id") ? uint32_t(Int(e, "layer_id", 0)) : (parent ? parent->LayerId() : g.LayerId()));
    // Has to follow SetLayerId, since the call is given only the graph and not the layer id just
    // read.
    if (rules.colour)
        project.ApplyLayerColour(&g);
    g.SetLock(Bool(e, "lock", parent ? parent->IsLocked() : g.IsLocked()));
    g.SetProcess(Bool(e, "process", parent ? parent->Process() : g.Process()));
    if (!rules.compound)
        g.SetEnablePathOpt(Bool(e, "enablePathOpt", parent ? parent->EnablePathOpt() : g.EnablePathOpt()));
    g.SetShowTextFlag(Bool(e, "bShowTextFLAG", 0));
    SetText(g, &GGraph::SetName, e, "GraphName", kTextLimit);
    SetText(g, &GGraph::SetShowText, e, "ShowText", kTextLimit);
    if (!rules.compound)
        g.SetDefaultName(Bool(e, "DefaultName", 1));
    if (rules.delay)
        return;
    SetText(g, &GGraph::SetShopId, e, "GraphShopID", kTextLimit);
    // Without countsZero a missing count leaves the graph's own value in place.
    if (Has(e, "NumberLmt") || rules.countsZero)
        g.SetNumberLmt(uint32_t(Int(e, "NumberLmt", 0)));
    if (Has(e, "TotalNumber") || rules.countsZero)
        g.SetTotalNumber(uint32_t(Int(e, "TotalNumber", 0)));
    g.SetNestFlag(Bool(e, "NestFlag", 0));
    g.SetManualNestFlag(Bool(e, "ManualNestFLAG", 0));
    if (Has(e, "NestAngle")) {
        // Starts from the present angles so that a short list or a non-finite token replaces only
        // what it can: "10,20;" sets the first two and keeps the last two.
        double a[4];
        g.GetNestAngles(a);
        const std::vector<double> v = RealList(e.PickupAttr("NestAngle").CStr(), 4);
        for (size_t i = 0; i < v.size(); ++i)
            if (std::isfinite(v[i]))
                a[i] = v[i];
        g.SetNestAngles(a);
    }
    if (Has(e, "ManualDot")) {
        const std::vector<double> v = RealList(e.PickupAttr("ManualDot").CStr(), 15);
        // Only complete triples are taken: seven values give two dots and the seventh is dropped.
        // The cap of 15 values keeps the index at 4 or below.
        for (uint32_t i = 0; 3 * i + 2 < v.size(); ++i) {
            GPoint old;
            g.GetManualDot(i, old);
            const double x = std::isfinite(v[3 * i]) ? v[3 * i] : old.x;
            const double y = std::isfinite(v[3 * i + 1]) ? v[3 * i + 1] : old.y;
            const double s = v[3 * i + 2];
            // Strength is read as a real like the rest of its triple and then cut to a whole
            // number. A non-finite strength becomes 0, while a non-finite x or y keeps the old
            // coordinate.
            g.SetManualDot(i, GPoint(x, y, 0.0, uint32_t(std::isfinite(s) ? Truncate(s) : 0)));
        }
    }
    if (Has(e, "ManualAngle")) {
        const std::vector<double> v = RealList(e.PickupAttr("ManualAngle").CStr(), 3);
        for (uint32_t i = 0; i < v.size(); ++i)
            if (std::isfinite(v[i]))
                g.SetManualAngle(i, v[i]);
    }
    if (Has(e, "NestPriority"))
        g.SetNestPriority(uint32_t(Int(e, "NestPriority", 0)));
    if (Has(e, "NestAngleIdx"))
        g.SetNestAngleIdx(uint32_t(Int(e, "NestAngleIdx", 0)));
    if (Has(e, "NestType"))
        g.SetNestType(uint32_t(Int(e, "NestType", 0)));
    if (Has(e, "NestColor"))
        g.SetNestColor(uint32_t(Int(e, "NestColor", 0)));
    if (Has(e, "NestLayerNum"))
        g.SetNestLayerNum(uint32_t(Int(e, "NestLayerNum", 0)));
    if (rules.compound)
        ReadPathName(e, g);
}

// The limit counts UTF-8 bytes here but UTF-16 units in ReadPathName. With three-byte characters,
// 86 units fill 258 bytes, the 87th is still begun below 259, and the text ends at 261 bytes.
void GraphXmlAttrs::WritePathName(const GGraph& g, SXmlElem& e) { WriteText(e, "GraphPathName", g.PathName(), kPathLimit); }

void GraphXmlAttrs::ReadPathName(const SXmlElem& e, GGraph& g) { SetText(g, &GGraph::SetPathName, e, "GraphPathName", kPathLimit); }

void GraphXmlAttrs::WriteLead(const LeadParams& p, SXmlElem& e)
{
    // Lengths lose their fraction here, matching ReadLead, which reads them as integers; angles
    // and radii keep six decimals.
    WriteInt(e, "overlap_length", Truncate(p.overlap_length));
    WriteInt(e, "head_lead_length", Truncate(p.head_lead_length));
    WriteInt(e, "tail_lead_length", Truncate(p.tail_lead_length));
    WriteBool(e, "auto_lead", p.auto_lead);
    WriteBool(e, "head_lead", p.head_lead);
    WriteBool(e, "tail_lead", p.tail_lead);
    WriteBool(e, "auto_angle", p.auto_angle);
    WriteInt(e, "lead_method", int32_t(p.lead_method));
    WriteReal(e, "head_lead_angle", "%.6f", p.head_lead_angle);
    WriteReal(e, "tail_lead_angle", "%.6f", p.tail_lead_angle);
    WriteReal(e, "head_lead_redius", "%.6f", p.head_lead_redius);
    WriteReal(e, "tail_lead_redius", "%.6f", p.tail_lead_redius);
    WriteInt(e, "head_lead_type", int32_t(p.head_lead_type));
    WriteInt(e, "tail_lead_type", int32_t(p.tail_lead_type));
}

LeadParams GraphXmlAttrs::ReadLead(const SXmlElem& e)
{
    LeadParams p;
    // Gives a defined value to any field that has no attribute below. The fields that follow are
    // all overwritten, so their value for a missing attribute is the one in each call, 0 except
    // for auto_angle, and not the one set here.
    InitLeadParams(&p);
    p.overlap_length = Int(e, "overlap_length", 0);
    p.head_lead_length = Int(e, "head_lead_length", 0);
    p.tail_lead_length = Int(e, "tail_lead_length", 0);
    p.auto_lead = Bool(e, "auto_lead", 0);
    p.head_lead = Bool(e, "head_lead", 0);
    p.tail_lead = Bool(e, "tail_lead", 0);
    p.auto_angle = Bool(e, "auto_angle", 1);
    p.lead_method = uint32_t(Int(e, "lead_method", 0));
    p.head_lead_angle = Real(e, "head_lead_angle", 0.0);
    p.tail_lead_angle = Real(e, "tail_lead_angle", 0.0);
    p.head_lead_redius = Real(e, "head_lead_redius", 0.0);
    p.tail_lead_redius = Real(e, "tail_lead_redius", 0.0);
    p.head_lead_type = uint32_t(Int(e, "head_lead_type", 0));
    p.tail_lead_type = uint32_t(Int(e, "tail_lead_type", 0));
    return p;
}

void GraphXmlAttrs::WriteInt(SXmlElem& e, const char* name, int32_t v)
{
    SString s;
    s.Format("%d", v);
    e.SetAttr(name, s.CStr());
}

void GraphXmlAttrs::WriteBool(SXmlElem& e, const char* name, uint32_t v) { e.SetAttr(name, v ? "true" : "false"); }

// The format is handed on as it stands and must take exactly one double.
void GraphXmlAttrs::WriteReal(SXmlElem& e, const char* name, const char* format, double v)
{
    SString s;
    s.Format(format, Finite(v));
    e.SetAttr(name, s.CStr());
}

void GraphXmlAttrs::WriteColour(SXmlElem& e, const char* name, uint32_t v)
{
    SString s;
    // Padded to eight digits, so 255 becomes "0x000000FF".
    s.Format("0x%08X", v);
    e.SetAttr(name, s.CStr());
}

// Null text gives an empty string. A surrogate pair comes out as two three-byte sequences, which
// Text turns back into the same two units.
std::string GraphXmlAttrs::Utf8(const char16_t* text, uint32_t limit, bool wholeUnits)
{
    std::string out;
    for (const char16_t* p = text; p && *p && out.size() < limit; ++p) {
        const uint32_t u = *p;
        // With a limit of 4 and two three-byte units, the plain rule writes 6 bytes and this one
        // stops after 3. It ends the text at the first unit that does not fit, even if a shorter
        // one follows.
        if (wholeUnits && out.size() + (u < 0x80 ? 1 : u < 0x800 ? 2 : 3) > limit)
            break;
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else {
            // The 16 bits are split 4, 6 and 6: 0x20AC gives E2 82 AC.
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

void GraphXmlAttrs::WriteText(SXmlElem& e, const char* name, const char16_t* text, uint32_t limit)
{
    e.SetAttr(name, Utf8(text, limit).c_str());
}

int32_t GraphXmlAttrs::Truncate(double v)
{
    // NaN has to be caught first: it fails both range tests below and would reach the cast.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}

// High digit first and upper case, so 0x3F gives "3F"; HexBytes reads the same layout.
std::string GraphXmlAttrs::Hex(const uint8_t* bytes, size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out(count * 2, '0');
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return out;
}

// A point at 1.9, -2.7 gives "1,-2;". Only x and y are kept. The ";" after the last point matters,
// as SemicolonPoints stores a point only on reaching it.
SString GraphXmlAttrs::PairsText(const GPoint* points, uint32_t count)
{
    SString s;
    for (uint32_t i = 0; i < count; ++i) {
        SString one;
        one.Format("%d,%d;", Truncate(points[i].x), Truncate(points[i].y));
        s.Append(one);
    }
    return s;
}

// The missing value stands in only for an absent attribute; one that is present but holds no
// number gets whatever ToInt makes of it.
int32_t GraphXmlAttrs::Int(const SXmlElem& e, const char* name, int32_t missing)
{
    return Has(e, name) ? e.PickupAttr(name).ToInt() : missing;
}

uint32_t GraphXmlAttrs::Bool(const SXmlElem& e, const char* name, uint32_t missing)
{
    return Has(e, name) ? uint32_t(e.PickupAttr(name).ToBool()) : missing;
}

double GraphXmlAttrs::Real(const SXmlElem& e, const char* name, double missing)
{
    if (!Has(e, name))
        return missing;
    const double v = e.PickupAttr(name).ToDouble();
    return std::isfinite(v) ? v : missing;
}

std::u16string GraphXmlAttrs::Text(const SXmlElem& e, const char* name, uint32_t maxUnits)
{
    if (!Has(e, name))
        return std::u16string();
    // UTF-8 of one to four bytes; a three-byte sequence may hold a surrogate half,
    // as the writer makes it. A byte that starts no valid sequence gives U+FFFD.
    const SString& v = e.PickupAttr(name);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(v.CStr());
    const unsigned char* end = p + v.Length();
    // Skips a UTF-8 byte order mark, which would otherwise become the first character.
    if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        p += 3;
    std::u16string out;
    while (p < end && out.size() < maxUnits) {
        const uint32_t b = *p;
        // The sequence length comes from the lead byte; 0 marks a byte that cannot lead, such as a
        // stray continuation byte.
        const uint32_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        // The length test comes before any p[i] is read, which keeps the loop below within the
        // text.
        bool ok = n != 0 && end - p >= n;
        uint32_t cp = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (uint32_t i = 1; ok && i < n; ++i) {
            ok = (p[i] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (!ok || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
            out.push_back(u'\uFFFD');
            // Moves on by one byte only, so that a valid character after a broken sequence is not
            // swallowed: E2 82 41 gives two U+FFFD and then "A".
            ++p;
            continue;
        }
        p += n;
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600, which gives D83D and DE00. With one place left only
            // the first half is stored, so the result never exceeds maxUnits.
            out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            if (out.size() < maxUnits)
                out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::vector<int32_t> GraphXmlAttrs::IntList(const char* text, size_t maxCount)
{
    std::vector<int32_t> out;
    ForEachToken(text, maxCount, [&](const std::string& t) { out.push_back(SString(t.c_str()).ToInt()); });
    return out;
}

std::vector<double> GraphXmlAttrs::RealList(const char* text, size_t maxCount)
{
    std::vector<double> out;
    ForEachToken(text, maxCount, [&](const std::string& t) { out.push_back(SString(t.c_str()).ToDouble()); });
    return out;
}

// Unlike the list readers, this one counts a last number without a separator, and ";" does not end
// a number. "5,7" with a count of 4 gives 5, 7, 0, 0.
void GraphXmlAttrs::CommaInts(const char* text, int32_t* out, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        out[i] = 0;
    uint32_t n = 0;
    std::string number;
    // The loop has no end test because the terminating zero must itself close the last number; the
    // break below then stops before p moves past it.
    for (const char* p = text;; ++p) {
        if (*p && *p != ',') {
            if (number.size() < 64)
                number.push_back(*p);
            continue;
        }
        if (n < count)
            out[n++] = SString(number.c_str()).ToInt();
        number.clear();
        if (!*p || n >= count)
            break;
    }
}

uint32_t GraphXmlAttrs::SemicolonPoints(const char* text, GPoint* out, uint32_t maxPoints)
{
    uint32_t stored = 0;
    int32_t xy[2] = {0, 0};
    uint32_t field = 0;
    std::string number;
    for (const char* p = text; *p && stored < maxPoints; ++p) {
        if (*p != ',' && *p != ';') {
            if (number.size() < 64)
                number.push_back(*p);
            continue;
        }
        // Fields after the second are read over: "1,2,9;3,4" gives the single point 1,2, as no ";"
        // follows the second pair.
        if (field < 2)
            xy[field] = SString(number.c_str()).ToInt();
        ++field;
        number.clear();
        if (*p == ';') {
            out[stored++] = GPoint(xy[0], xy[1], 0.0, kFullStrength);
            // Cleared so that a point lacking y gets 0 and not the y before it: "8;" gives 8,0.
            xy[0] = xy[1] = 0;
            field = 0;
        }
    }
    return stored;
}

size_t GraphXmlAttrs::HexBytes(const char* text, size_t length, uint8_t* out, size_t count)
{
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    // A single digit left at the end is ignored: five characters give two bytes.
    size_t n = 0;
    for (; n < count && 2 * n + 1 < length; ++n) {
        const int hi = digit(text[2 * n]), lo = digit(text[2 * n + 1]);
        // As a "0x" number: it stops at the first character that is no digit.
        out[n] = uint8_t(hi < 0 ? 0 : lo < 0 ? hi : hi * 16 + lo);
    }
    return n;
}
