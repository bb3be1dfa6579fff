/*
 * Holds one layer's parameters in the stream's record layout and converts between that record and
 * the object. While the object lives, the laser enable state is kept in a bit mask: reading a
 * record folds its five enable words into the mask, and writing spreads them out again. Powers are
 * reached by laser index through two field tables, and the power getters answer with the first
 * laser's values while SamePower is set. The indexed setters ignore an index out of range.
 */
#include "GLayer.h"

#include <cstring>

#include "filter/platform/FilterAngles.h"

namespace {
// For a const record the fields come const too.
template <typename Record>
auto MaxPowerField(Record& p, uint32_t i)
{
    // The element type follows the field, so a const record yields pointers to const and getters
    // and setters can share one table. Index 0 is begin_power; 5 and above give null, which the
    // indexed accessors test.
    decltype(&p.begin_power) f[5] = {&p.begin_power, &p.laser_2_maxpower, &p.laser_3_maxpower, &p.laser_4_maxpower, &p.laser_5_maxpower};
    return i < 5 ? f[i] : nullptr;
}
template <typename Record>
auto MinPowerField(Record& p, uint32_t i)
{
    decltype(&p.end_power) f[5] = {&p.end_power, &p.laser_2_minpower, &p.laser_3_minpower, &p.laser_4_minpower, &p.laser_5_minpower};
    return i < 5 ? f[i] : nullptr;
}
} // namespace

// These starting values are separate from those of GLayer's default constructor: frequency is 10
// here and 1000 there, vel_lmt 50 and 5000, and en_l1 alone is set where the constructor enables
// four lasers.
FlatLayerRecord* InitFlatLayerRecord(FlatLayerRecord* r)
{
    std::memset(r, 0, sizeof *r);
    std::memcpy(r->tag, "FLAT", 4);
    r->type = 1; r->size = 1088;
    r->id = 0xFFFFFFFF; r->process = 1; r->visible = 1;
    r->frequency = 10; r->speed = 80000; r->acc = 200000; r->begin_power = 3000; r->end_power = 2000;
    r->laser_way = 15; r->exhaust = 1; r->vel_ratio = 10; r->vel_lmt = 50; r->en_l1 = 1; r->voltage = 4;
    r->laser_2_maxpower = r->laser_3_maxpower = r->laser_4_maxpower = r->laser_5_maxpower = 3000;
    r->laser_2_minpower = r->laser_3_minpower = r->laser_4_minpower = r->laser_5_minpower = 2000;
    r->SamePower = 1; r->nlaserInterval = 10; r->frequency2 = 10; r->nPWM = 30; r->nPWM2 = 30;
    r->nCutAccTime = 10; r->nCutArcTime = 10; r->fCutPrecision = 0.1; r->fCutGasPressure = 1.0;
    r->_nScanCount = 1; r->_ReliefMargin = 1000.0; r->_nSweepDir = 1; r->_nSweepStartPos = 1; r->_nSweepPrec = 508;
    r->_nGrayLevel = 256; r->_nIntervalX = 300; r->_nIntervalY = 300;
    r->reservedParam1060 = 200; r->nRepeatProTimes = 1; r->dSpotCoe = 1.0;
    return r;
}

GLayer::GLayer()
{
    FlatLayerRecord& p = m_p;
    std::memset(&p, 0, sizeof p);
    p.id = 0xFFFFFFFF; p.process = 1; p.visible = 1; p.reservedParam1060 = 200; p.frequency = 1000; p.frequency2 = 10;
    p.speed = 80000; p.acc = 200000; p.laser_way = 15; p.exhaust = 1; p.vel_ratio = 10; p.vel_lmt = 5000;
    for (uint32_t i = 0; i < 5; ++i) { *MaxPowerField(p, i) = 3000; *MinPowerField(p, i) = 2000; }
    p.SamePower = 1; p.voltage = 4; p.nlaserInterval = 10; p.nPWM = 30; p.nPWM2 = 30; p.nCutAccTime = 100; p.nCutArcTime = 100;
    p.fCutPrecision = 0.1; p.fCutGasPressure = 1.0; p._ReliefMargin = 1000.0; p._nScanCount = 1;
    p._nSweepDir = 1; p._nSweepStartPos = 1; p._nSweepPrec = 100;
    p._nGrayLevel = 256; p._nIntervalX = 100; p._nIntervalY = 100;
    p._rHeadLeadLen = p._rTailLeadLen = p._rHeadLeadRadius = p._rTailLeadRadius = 2000.0;
    p._rHeadLeadAngle = p._rTailLeadAngle = kHalfPi;
    p.nRepeatProTimes = 1; p.dSpotCoe = 1.0;
    // 15 is binary 1111, so lasers 0 to 3 start enabled and laser 4 does not.
    m_enLaser = 15;
}

GLayer::GLayer(const FlatLayerRecord& record)
{
    m_p = record;
    uint32_t words[5] = {record.en_l1, record.en_l2, record.en_l3, record.en_l4, record.en_l5};
    m_enLaser = 0;
    // A nonzero word sets its bit whatever its value: words 1, 0, 7, 0, 0 give 1 | 4 = 5, which
    // WriteFlat turns back into 1, 0, 1, 0, 0.
    for (uint32_t i = 0; i < 5; ++i)
        if (words[i]) m_enLaser = uint16_t(m_enLaser | (1u << i));
    // The words are cleared so that the mask is the one holder of the enable state.
    m_p.en_l1 = m_p.en_l2 = m_p.en_l3 = m_p.en_l4 = m_p.en_l5 = 0;
    m_autoLead = 0;
}

// CopyFrom does not touch m_autoLead, so a copy starts with 0 while an assigned layer keeps its
// own value.
GLayer::GLayer(const GLayer& other) { CopyFrom(other); m_autoLead = 0; }
GLayer::~GLayer() = default;

void GLayer::CopyFrom(const GLayer& o)
{
    if (this == &o) return;
    m_p = o.m_p;
    m_enLaser = o.m_enLaser;
    m_reserved254 = o.m_reserved254;
}

uint32_t GLayer::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    // A null buffer serves as a size query. The result is the same whether or not anything was
    // written, so the caller must check its capacity itself.
    if (!buffer || capacity < sizeof(FlatLayerRecord)) return sizeof(FlatLayerRecord);
    // The header, reserved and enable fields are filled in on a local copy, which leaves the layer
    // unchanged.
    FlatLayerRecord r = m_p;
    std::memcpy(r.tag, "FLAT", 4);
    r.type = 1;
    r.size = sizeof(FlatLayerRecord);
    r.reserved12 = r.reserved64 = r.reserved71 = r.reserved156 = r.reserved180 = r.reserved236 = 0;
    r.reserved828 = r.reserved948 = r.reserved1068 = 0;
    r.en_l1 = m_enLaser & 1; r.en_l2 = (m_enLaser >> 1) & 1; r.en_l3 = (m_enLaser >> 2) & 1;
    r.en_l4 = (m_enLaser >> 3) & 1; r.en_l5 = (m_enLaser >> 4) & 1;
    std::memcpy(buffer, &r, sizeof r);
    return sizeof(FlatLayerRecord);
}

void GLayer::SetLaserEnabled(uint32_t i, bool on)
{
    if (i > 15) return;
    m_enLaser = on ? uint16_t(m_enLaser | (1u << i)) : uint16_t(m_enLaser & ~(1u << i));
}

bool GLayer::IsLaserEnabled(uint32_t i) const { return i < 16 && (m_enLaser >> i) & 1; }

void GLayer::SetMaxPower(uint32_t i, uint32_t v) { if (uint32_t* f = MaxPowerField(m_p, i)) *f = v; }
void GLayer::SetMinPower(uint32_t i, uint32_t v) { if (uint32_t* f = MinPowerField(m_p, i)) *f = v; }

uint32_t GLayer::GetMaxPower(uint32_t i) const
{
    // SamePower is tested before the index, so with it set a value stored by SetMaxPower(2, 2500)
    // is kept but reads back as begin_power until SamePower is cleared.
    if (m_p.SamePower) return m_p.begin_power;
    const uint32_t* f = MaxPowerField(m_p, i);
    return f ? *f : 0;
}

uint32_t GLayer::GetMinPower(uint32_t i) const
{
    if (m_p.SamePower) return m_p.end_power;
    const uint32_t* f = MinPowerField(m_p, i);
    return f ? *f : 0;
}

uint32_t GLayer::GetExtendValue(uint32_t i) const { return i < 10 ? m_p.dwExtendValue[i] : 0; }
void GLayer::SetExtendValue(uint32_t i, uint32_t v) { if (i < 10) m_p.dwExtendValue[i] = v; }
double GLayer::GetExtendDouble(uint32_t i) const { return i < 10 ? m_p.doubleExtendValue[i] : 0.0; }
void GLayer::SetExtendDouble(uint32_t i, double v) { if (i < 10) m_p.doubleExtendValue[i] = v; }

void GLayer::GetName(char16_t* buffer, uint32_t size) const
{
    if (!buffer) return;
    // The size counts char16_t units, not bytes: 32 copies 64 bytes. Beyond 256 units a larger
    // buffer is left as it was.
    uint32_t n = size < 256 ? size : 256;
    std::memcpy(buffer, m_p.name, n * sizeof(char16_t));
}

void GLayer::SetName(const char16_t* text)
{
    // Clearing the whole field first removes the tail of a longer old name; null text therefore
    // leaves the name empty.
    std::memset(m_p.name, 0, sizeof m_p.name);
    if (!text) return;
    for (uint32_t i = 0; i < 256 && text[i]; ++i) m_p.name[i] = text[i];
}
