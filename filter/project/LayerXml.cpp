// The project file's "layer_list" (members of ProjectXml).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "filter/core/FlatLayerRecord.h"
#include "filter/core/GDomain.h"
#include "filter/core/GLayer.h"
#include "filter/core/SString.h"
#include "GraphXmlAttrs.h"
#include "ProjectXml.h"

namespace {
using A = GraphXmlAttrs;

// The kind fixes the field width as well as the text form: Int, Bool, IntBool and Colour move four
// bytes, Byte moves one, and the ratio and real kinds move an eight-byte double. A row whose kind
// does not match its field would read or overwrite the neighbouring fields.
enum class Kind {
    Int,        // "%d", 32-bit field
    Byte,       // "%d", 8-bit field (low 8 bits read)
    Bool,       // "true"/"false"
    IntBool,    // written "%d", read as a boolean
    Colour,     // "0x%08X"
    RatioR4,    // "%.4f" of value x 1000, scale group R
    RatioK,     // "%f" of value x 1000, divided by 1000 on reading
    Real,       // "%f"
};

// One row ties an attribute name to a place in the record. Write and Read run over the same
// tables, so a row added there is saved and loaded without further code.
struct LayerAttr {
    const char* name;
    size_t offset;
    Kind kind;
    // No Byte row sets this, and none may as Read stands: its path for a missing attribute stores
    // four bytes for every kind that is not real.
    bool readerDefault;   // a missing attribute takes `missing` instead of the constructed value
    // Held as a double to serve both integer and real rows. Integer rows convert it to uint32_t,
    // so it must not be negative there.
    double missing;
};

#define F(field) offsetof(FlatLayerRecord, field)
// Every attribute but the name, the extension values and the laser enable mask, in writing order.
const LayerAttr kHead[] = {
    {"id", F(id), Kind::Int, false, 0},
    {"prior", F(prior), Kind::Int, false, 0},
    {"process", F(process), Kind::Bool, false, 0},
    {"visible", F(visible), Kind::Bool, false, 0},
    {"color", F(color), Kind::Colour, false, 0},
    {"frequency", F(frequency), Kind::Int, false, 0},
    {"speed", F(speed), Kind::Int, false, 0},
    {"acc", F(acc), Kind::Int, false, 0},
    {"begin_power", F(begin_power), Kind::Int, false, 0},
    {"end_power", F(end_power), Kind::Int, false, 0},
    {"process_media", F(process_media), Kind::Int, false, 0},
    {"laser_way", F(laser_way), Kind::Byte, false, 0},
    {"process_way", F(process_way), Kind::Byte, false, 0},
    {"ext_io", F(ext_io), Kind::Byte, false, 0},
    {"exhaust", F(exhaust), Kind::Bool, false, 0},
    {"laser_through", F(laser_through), Kind::Bool, false, 0},
    {"first_delay", F(first_delay), Kind::Int, false, 0},
    {"end_delay", F(end_delay), Kind::Int, false, 0},
    {"delay_power", F(delay_power), Kind::Int, false, 0},
    {"on_delay", F(on_delay), Kind::Int, false, 0},
    {"off_delay", F(off_delay), Kind::Int, false, 0},
    {"voltage", F(voltage), Kind::Int, false, 0},
    {"vel_ratio", F(vel_ratio), Kind::Int, false, 0},
    {"en_lmtvel", F(en_lmtvel), Kind::Bool, false, 0},
    {"vel_lmt", F(vel_lmt), Kind::Int, false, 0},
};
// "en_l1" to "en_l4" and "en_laser" stand here.
const LayerAttr kPowers[] = {
    {"laser_2_maxpower", F(laser_2_maxpower), Kind::Int, false, 0},
    {"laser_2_minpower", F(laser_2_minpower), Kind::Int, false, 0},
    {"laser_3_maxpower", F(laser_3_maxpower), Kind::Int, false, 0},
    {"laser_3_minpower", F(laser_3_minpower), Kind::Int, false, 0},
    {"laser_4_maxpower", F(laser_4_maxpower), Kind::Int, false, 0},
    {"laser_4_minpower", F(laser_4_minpower), Kind::Int, false, 0},
    {"laser_5_maxpower", F(laser_5_maxpower), Kind::Int, false, 0},
    {"laser_5_minpower", F(laser_5_minpower), Kind::Int, false, 0},
    {"SamePower", F(SamePower), Kind::IntBool, true, 1},
};
// "newRatioFlag" stands here.
const LayerAttr kCutting[] = {
    {"EnableUpliftFall", F(EnableUpliftFall), Kind::Bool, false, 0},
    {"UpliftPos", F(UpliftPos), Kind::RatioR4, false, 0},
    {"FallPos", F(FallPos), Kind::RatioR4, false, 0},
    {"nlaserInterval", F(nlaserInterval), Kind::Int, false, 0},
    {"frequency2", F(frequency2), Kind::Int, false, 0},
    {"nPWM", F(nPWM), Kind::Int, false, 0},
    {"nPWM2", F(nPWM2), Kind::Int, false, 0},
    {"nCutAccTime", F(nCutAccTime), Kind::Int, false, 0},
    {"nCutArcTime", F(nCutArcTime), Kind::Int, false, 0},
    {"fCutPrecision", F(fCutPrecision), Kind::RatioR4, false, 0},
    {"nZFollowMode", F(nZFollowMode), Kind::Int, false, 0},
    {"fCutGasPressure", F(fCutGasPressure), Kind::RatioR4, false, 0},
    {"nCupMode", F(nCupMode), Kind::Int, false, 0},
    {"bFaculaComp", F(bFaculaComp), Kind::Int, false, 0},
    {"dFaculaCompValue", F(dFaculaCompValue), Kind::RatioR4, false, 0},
};
// The extension values stand here.
const LayerAttr kTail[] = {
    {"_nGrayLevel", F(_nGrayLevel), Kind::Int, true, 256},
    {"_nIntervalX", F(_nIntervalX), Kind::Int, true, 300},
    {"_nIntervalY", F(_nIntervalY), Kind::Int, true, 300},
    {"_nOutputMode", F(_nOutputMode), Kind::Int, true, 0},
    {"_bInvert", F(_bInvert), Kind::Int, true, 0},
    {"_rAscent", F(_rAscent), Kind::Real, true, 0},
    {"_nSweepPrec", F(_nSweepPrec), Kind::Int, true, 100},
    {"_nSweepDir", F(_nSweepDir), Kind::Int, true, 1},
    {"_nSweepStartPos", F(_nSweepStartPos), Kind::Int, true, 1},
    {"_Relief", F(_Relief), Kind::Int, false, 0},
    {"_ReliefMargin", F(_ReliefMargin), Kind::RatioK, false, 0},
    {"_nFillMode", F(_nFillMode), Kind::Int, false, 0},
    {"_bDelOutline", F(_bDelOutline), Kind::Int, false, 0},
    {"_nScanCount", F(_nScanCount), Kind::Int, false, 0},
    {"_bHeadLead", F(_bHeadLead), Kind::Int, true, 0},
    {"_bTailLead", F(_bTailLead), Kind::Int, true, 0},
    {"_nHeadLeadType", F(_nHeadLeadType), Kind::Int, true, 0},
    {"_nTailLeadType", F(_nTailLeadType), Kind::Int, true, 0},
    {"_rHeadLeadLen", F(_rHeadLeadLen), Kind::Real, true, 0},
    {"_rTailLeadLen", F(_rTailLeadLen), Kind::Real, true, 0},
    {"_rHeadLeadRadius", F(_rHeadLeadRadius), Kind::Real, true, 0},
    {"_rTailLeadRadius", F(_rTailLeadRadius), Kind::Real, true, 0},
    {"_rHeadLeadAngle", F(_rHeadLeadAngle), Kind::Real, true, 0},
    {"_rTailLeadAngle", F(_rTailLeadAngle), Kind::Real, true, 0},
    {"_bAutoAngle", F(_bAutoAngle), Kind::Int, true, 1},
    {"_nLeadMethod", F(_nLeadMethod), Kind::Int, true, 0},
    {"_rOverlapLen", F(_rOverlapLen), Kind::Real, true, 0},
    {"nRepeatProTimes", F(nRepeatProTimes), Kind::Int, false, 0},
    {"dSpotCoe", F(dSpotCoe), Kind::RatioK, false, 0},
    {"dSpotAngle", F(dSpotAngle), Kind::RatioK, false, 0},
};
#undef F

// The record is reached by byte offset, and memcpy keeps that free of alignment and aliasing
// trouble. The caller vouches that a four-byte field starts at the offset.
uint32_t U32(const FlatLayerRecord& r, size_t off)
{
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + off, 4);
    return v;
}
double F64(const FlatLayerRecord& r, size_t off)
{
    double v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + off, 8);
    return v;
}
void PutU32(FlatLayerRecord& r, size_t off, uint32_t v) { std::memcpy(reinterpret_cast<uint8_t*>(&r) + off, &v, 4); }
void PutF64(FlatLayerRecord& r, size_t off, double v) { std::memcpy(reinterpret_cast<uint8_t*>(&r) + off, &v, 8); }

// Formats one field as its row says. It writes the attribute whatever the value, so a saved layer
// holds every row of the tables.
void Write(const FlatLayerRecord& r, const LayerAttr& a, SXmlElem& e)
{
    switch (a.kind) {
    // The signed cast makes a stored 0xFFFFFFFF come out as -1, which the reader's cast back to
    // uint32_t turns into the same bits.
    case Kind::Int: case Kind::IntBool: A::WriteInt(e, a.name, int32_t(U32(r, a.offset))); break;
    case Kind::Byte: A::WriteInt(e, a.name, reinterpret_cast<const uint8_t*>(&r)[a.offset]); break;
    case Kind::Bool: A::WriteBool(e, a.name, U32(r, a.offset)); break;
    case Kind::Colour: A::WriteColour(e, a.name, U32(r, a.offset)); break;
    // A stored 0.0125 is written as "12.5000". The reader gets 0.0125 back only through the ratio
    // 0.001, which it picks when "newRatioFlag" is present.
    case Kind::RatioR4: A::WriteReal(e, a.name, "%.4f", F64(r, a.offset) * 1000); break;
    case Kind::RatioK: A::WriteReal(e, a.name, "%f", F64(r, a.offset) * 1000); break;
    case Kind::Real: A::WriteReal(e, a.name, "%f", F64(r, a.offset)); break;
    }
}

// Loads one field. A missing attribute either leaves the value the GLayer constructor gave or
// takes the row's own default. The ratio matters to RatioR4 rows only.
void Read(const SXmlElem& e, const LayerAttr& a, double ratio, FlatLayerRecord& r)
{
    const bool real = a.kind == Kind::RatioR4 || a.kind == Kind::RatioK || a.kind == Kind::Real;
    if (!A::Has(e, a.name)) {
        if (!a.readerDefault)
            return;
        if (real)
            PutF64(r, a.offset, a.missing);
        else
            PutU32(r, a.offset, uint32_t(a.missing));
        return;
    }
    const SString& v = e.PickupAttr(a.name);
    switch (a.kind) {
    case Kind::Int: case Kind::Colour: PutU32(r, a.offset, uint32_t(v.ToInt())); break;
    // Only the low 8 bits are kept, so 257 becomes 1, and the bytes next to the field stay as they
    // are.
    case Kind::Byte: reinterpret_cast<uint8_t*>(&r)[a.offset] = uint8_t(v.ToInt()); break;
    case Kind::Bool: case Kind::IntBool: PutU32(r, a.offset, uint32_t(v.ToBool())); break;
    default: {
        double x = v.ToDouble();
        // RatioK is divided by 1000 whatever the file's flag says, and Real is taken as it stands.
        // RatioR4 follows the flag: "12.5000" gives 0.0125 with ratio 0.001 and 12.5 with ratio 1.
        x = a.kind == Kind::RatioK ? x / 1000.0 : a.kind == Kind::Real ? x : x * ratio;
        // An infinity or NaN never reaches the record: the field falls back just as it would for a
        // missing attribute.
        if (std::isfinite(x))
            PutF64(r, a.offset, x);
        else if (a.readerDefault)
            PutF64(r, a.offset, a.missing);
    }
    }
}

// The index is the bit number in the laser mask: "en_l1" is bit 0 and "en_l3" is bit 2, value 4.
// Reader and writer both depend on this order.
const char* const kEnable[4] = {"en_l1", "en_l2", "en_l3", "en_l4"};
} // namespace

// Builds a GLayer from each "layer" child, hands it to the domain, then takes the list out of the
// tree. The removal matters to saving: SaveProject copies the read document and WriteLayerList
// appends a fresh list, so one left behind would be saved beside the new one.
void ProjectXml::ReadLayerList(SXmlElem* root)
{
    SXmlElem* top = root ? root->FindChild("tolvandrix") : nullptr;
    SXmlElem* list = top ? top->FindChild("layer_list") : nullptr;
    if (!list)
        return;
    for (const SXmlElem* le = list->FindChild("layer"); le; le = list->FindNextChild(le, "layer")) {
        const SXmlElem& e = *le;
        GLayer* layer = new GLayer();
        // A reference, so the Read calls below fill the layer's parameters directly and nothing
        // has to be copied back.
        FlatLayerRecord& r = layer->Params();
        const std::u16string name = A::Text(e, "name", 255);
        layer->SetName(name.c_str());
        // Only the presence of the flag counts, not its value: even "0" selects 0.001. Files
        // without it hold these values unscaled.
        const double ratio = A::Has(e, "newRatioFlag") ? 0.001 : 1.0;
        for (const LayerAttr& a : kHead)
            Read(e, a, ratio, r);
        // Starts from the constructed mask, so a switch missing from the file leaves its bit
        // alone.
        uint16_t mask = layer->EnLaser();
        // Each switch present sets or clears one bit. From mask 1, "en_l1" false gives 0, and
        // "en_l2" true then gives 2.
        for (uint32_t i = 0; i < 4; ++i)
            if (A::Has(e, kEnable[i]))
                mask = A::Bool(e, kEnable[i], 0) ? uint16_t(mask | (1u << i)) : uint16_t(mask & ~(1u << i));
        // Read after the single switches, so it overrides them when both are present. It replaces
        // the whole 16-bit mask, including the bits above the fourth that no switch can reach.
        if (A::Has(e, "en_laser"))
            mask = uint16_t(A::Int(e, "en_laser", 0));
        layer->SetEnLaser(mask);
        for (const LayerAttr& a : kPowers)
            Read(e, a, ratio, r);
        for (const LayerAttr& a : kCutting)
            Read(e, a, ratio, r);
        // The keys run from "dwExtendValue_0" to "dwExtendValue_9", and likewise for the doubles.
        // Both the count and the format must stay equal to those in WriteLayerList, or saved
        // values would not be found again.
        for (uint32_t i = 0; i < 10; ++i) {
            SString key;
            key.Format("%s_%01d", "dwExtendValue", int32_t(i));
            if (A::Has(e, key.CStr()))
                r.dwExtendValue[i] = uint32_t(A::Int(e, key.CStr(), 0));
            key.Format("%s_%01d", "doubleExtendValue", int32_t(i));
            if (A::Has(e, key.CStr())) {
                // Scaled by the file's ratio just like a RatioR4 row, although these values have
                // no row in a table.
                const double x = e.PickupAttr(key.CStr()).ToDouble() * ratio;
                if (std::isfinite(x))
                    r.doubleExtendValue[i] = x;
            }
        }
        for (const LayerAttr& a : kTail)
            Read(e, a, ratio, r);
        // Added only once every attribute is in, so the domain receives the layer with its id and
        // colour already set.
        m_domain.AddLayer(layer);
    }
    // Must wait until the loop is done, because the loop steps through children of this list.
    top->RemoveChild(list);
    // Further lists of the same name would come back in place of the one the next save writes.
    while (SXmlElem* extra = top->FindChild("layer_list")) {
        // Removing the match lets the next FindChild reach the following one, which is what ends
        // the loop.
        top->RemoveChild(extra);
        // The layers in such a list are not loaded. The count reaches the host through the status
        // that LoadProject returns.
        ++m_projectTally.skipped;
    }
}

// Appends a new "layer_list" to the "tolvandrix" element without looking for an old one, relying
// on ReadLayerList having removed it. SaveProject adds a missing "tolvandrix" element before this
// call. A drawing without layers still gets an empty list.
void ProjectXml::WriteLayerList(SXmlElem* root)
{
    SXmlElem* top = root ? root->FindChild("tolvandrix") : nullptr;
    if (!top)
        return;
    SXmlElem* list = top->AddElement("layer_list", "", SXmlElem::Element);
    for (GDomain::LayerPosition p = m_domain.FirstLayer(); p; p = m_domain.NextLayer(p)) {
        const GLayer& layer = **p;
        const FlatLayerRecord& r = layer.Params();
        SXmlElem& e = *list->AddElement("layer", "", SXmlElem::Element);
        // The limit of 255 is the one the reader applies to the name.
        e.SetAttr("name", A::Utf8(layer.Name(), 255, true).c_str());
        for (const LayerAttr& a : kHead)
            Write(r, a, e);
        // These repeat the low four bits of the mask written below. Mask 5 gives true, false,
        // true, false and then "en_laser" 5.
        for (uint32_t i = 0; i < 4; ++i)
            A::WriteBool(e, kEnable[i], (layer.EnLaser() >> i) & 1u);
        A::WriteInt(e, "en_laser", layer.EnLaser());
        for (const LayerAttr& a : kPowers)
            Write(r, a, e);
        // Belongs to the values scaled by 1000 that follow. Without it the reader would use ratio
        // 1 and load 12.5 where 0.0125 was stored.
        e.SetAttr("newRatioFlag", "1");
        for (const LayerAttr& a : kCutting)
            Write(r, a, e);
        for (uint32_t i = 0; i < 10; ++i) {
            SString key;
            key.Format("%s_%01d", "dwExtendValue", int32_t(i));
            // Values from 0x80000000 upwards appear as negative numbers, and the reader's cast to
            // uint32_t restores them.
            A::WriteInt(e, key.CStr(), int32_t(r.dwExtendValue[i]));
            key.Format("%s_%01d", "doubleExtendValue", int32_t(i));
            // The factor 1000 is undone by the ratio 0.001 on reading, so this line too depends on
            // "newRatioFlag".
            A::WriteReal(e, key.CStr(), "%f", r.doubleExtendValue[i] * 1000);
        }
        for (const LayerAttr& a : kTail)
            Write(r, a, e);
    }
}
