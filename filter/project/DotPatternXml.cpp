// The project-file elements "fill", "lattice" and "LightGuide" (members of ProjectXml).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "filter/core/FilterText.h"
#include "filter/core/FlatGraphRecord.h"
#include "filter/core/GraphType.h"
#include "filter/core/SString.h"
#include "filter/raster/FlatDotEdge.h"
#include "filter/raster/FlatFillRecord.h"
#include "filter/raster/FlatLatticeRecord.h"
#include "filter/raster/FlatLightGuideRecord.h"
#include "filter/raster/GFill.h"
#include "filter/raster/GLattice.h"
#include "filter/raster/GLightGuide.h"
#include "GraphXmlAttrs.h"
#include "ProjectXml.h"
#include "RecordXml.h"

using namespace recordxml;

namespace {
using A = GraphXmlAttrs;
// Distance between consecutive edges in a fill or lattice record. An edge's first point is at its
// start and the second at offsetof(FlatDotEdge, end).
constexpr uint32_t kEdgeBytes = sizeof(FlatDotEdge);
constexpr uint32_t kPointBytes = sizeof(FlatPoint);

// A zeroed record with the common part preset, or empty when the size does not fit 32 bits.
std::vector<uint8_t> NewRecord(uint64_t size, uint32_t type, uint32_t movable)
{
    // The empty vector is the failure signal. The callers test for it together with their own
    // count check, so both cases end in the same refusal.
    if (size > UINT32_MAX)
        return {};
    std::vector<uint8_t> rec(size_t(size), 0);
    // Requires a size that covers at least the common part; the callers start from the size of a
    // full record type.
    FlatGraphRecord& c = *reinterpret_cast<FlatGraphRecord*>(rec.data());
    std::memcpy(c.tag, "FLAT", 4);
    c.type = type;
    c.size = uint32_t(size);
    c.explodeMask = 0xF1;
    c.movable = movable;
    return rec;
}

// A count the list text can really hold: not negative, at most one entry per
// `perEntry` characters plus one.
bool CountFits(int32_t count, const SXmlElem& e, const char* list, uint32_t perEntry)
{
    // Keeps a count in the file from causing an allocation far larger than its list justifies. The
    // shortest edge, "0,0,0,0;", has eight characters, and the added one admits a last edge
    // without its semicolon: seven characters give 7 / 8 + 1 = 1. With no list at all, a count of
    // 0 or 1 still passes.
    const uint64_t length = A::Has(e, list) ? e.PickupAttr(list).Length() : 0;
    return count >= 0 && uint64_t(count) <= length / perEntry + 1;
}

// Fills the edge array that starts at `at`. The record must already have room for `count` edges,
// because the number of values requested is derived from it.
void ReadEdges(const SXmlElem& e, uint8_t* r, uint32_t at, uint32_t count)
{
    if (!A::Has(e, "edges"))
        return;
    const std::vector<int32_t> v = A::IntList(e.PickupAttr("edges").CStr(), size_t(count) * 4);
    // Only complete groups of four are stored, so ten numbers give two edges. Edges the text does
    // not supply stay zero from NewRecord.
    for (uint32_t k = 0; 4 * k + 3 < v.size(); ++k) {
        PutPoint(r, at + kEdgeBytes * k, GPoint(v[4 * k], v[4 * k + 1], 0.0, kFullStrength));
        PutPoint(r, at + kEdgeBytes * k + offsetof(FlatDotEdge, end), GPoint(v[4 * k + 2], v[4 * k + 3], 0.0, kFullStrength));
    }
}

// Writes each edge as "x1,y1,x2,y2;", the form ReadEdges takes. It does no bounds check, so the
// caller has to limit `count` to the edges the record really holds.
SString EdgesText(const uint8_t* r, uint32_t at, uint32_t count)
{
    SString s;
    for (uint32_t k = 0; k < count; ++k) {
        const GPoint a = Point(r, at + kEdgeBytes * k), b = Point(r, at + kEdgeBytes * k + offsetof(FlatDotEdge, end));
        SString one;
        one.Format("%d,%d,%d,%d;", A::Truncate(a.x), A::Truncate(a.y), A::Truncate(b.x), A::Truncate(b.y));
        s.Append(one);
    }
    return s;
}

// Without the attribute the point stays all zero, strength included.
void ReadCentre(const SXmlElem& e, uint8_t* r, uint32_t at)
{
    if (!A::Has(e, "center"))
        return;
    int32_t xy[2];
    A::CommaInts(e.PickupAttr("center").CStr(), xy, 2);
    PutPoint(r, at, GPoint(xy[0], xy[1], 0.0, kFullStrength));
}

// The temporary built from the record, its label point at the centre of its edges'
// bounding rectangle, copied into the target.
template <typename T>
bool Build(const std::vector<uint8_t>& rec, T& target)
{
    // The temporary is released on every path, since the target receives its contents through
    // CopyFrom. A null result means the record was not accepted.
    std::unique_ptr<T> temp(T::FromFlat(rec.data(), uint32_t(rec.size()), 0));
    if (!temp)
        return false;
    GBox box;
    temp->GetBoundRect(box);
    // For a box from (0, 20) to (100, 60) the label point becomes (50, 40).
    temp->SetLabelPoint(GPoint((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, 0.0, kFullStrength));
    // The target changes only here, after the temporary was built, so a failed build leaves it as
    // it was.
    target.CopyFrom(*temp);
    return true;
}

// Hundredths: the value x 100 written as a whole number.
void WriteHundredths(SXmlElem& e, const char* name, double v) { A::WriteInt(e, name, A::Truncate(v * 100.0)); }
// Counterpart of WriteHundredths: 1.25 is stored as 125 and read back as 125 / 100.0. A missing
// attribute gives 0.
double ReadHundredths(const SXmlElem& e, const char* name) { return A::Int(e, name, 0) / 100.0; }

// The position in this list ties a name to its offset in kLatticeRealAt. Both lists must be
// changed together, along with the loop bound of 14 in the reader and the index list of the
// writer.
const char* const kLatticeReals[] = {
    "speck_width_base", "speck_height_base", "speck_width_grads", "speck_height_grads", "urow_interval_base",
    "urow_interval_grads", "drow_interval_base", "drow_interval_grads", "lcolumn_interval_base",
    "lcolumn_interval_grads", "rcolumn_interval_base", "rcolumn_interval_grads", "center_offset_x", "center_offset_y"};
// Their record offsets, in the same order.
constexpr uint32_t kLatticeRealAt[] = {
    offsetof(FlatLatticeRecord, speck_width_base),      offsetof(FlatLatticeRecord, speck_height_base),
    offsetof(FlatLatticeRecord, speck_width_grads),     offsetof(FlatLatticeRecord, speck_height_grads),
    offsetof(FlatLatticeRecord, urow_interval_base),    offsetof(FlatLatticeRecord, urow_interval_grads),
    offsetof(FlatLatticeRecord, drow_interval_base),    offsetof(FlatLatticeRecord, drow_interval_grads),
    offsetof(FlatLatticeRecord, lcolumn_interval_base), offsetof(FlatLatticeRecord, lcolumn_interval_grads),
    offsetof(FlatLatticeRecord, rcolumn_interval_base), offsetof(FlatLatticeRecord, rcolumn_interval_grads),
    offsetof(FlatLatticeRecord, center_offset_x),       offsetof(FlatLatticeRecord, center_offset_y)};
// The order in which the writer sets them.
const uint32_t kLatticeRealOrder[] = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// These have no offset table. They are addressed as consecutive doubles from blank_base, so the
// order must follow the record layout.
const char* const kLatticeTail[] = {"blank_base", "blank_grads", "speck_base", "speck_grads", "interval_base",
                                    "interval_grads"};

// Addressed as six consecutive doubles starting at the record's width field, so the order is bound
// to the layout.
const char* const kGuideReals[] = {"width", "height", "sizex", "sizey", "intervalx", "intervaly"};
// Stored as nine consecutive 32-bit values from the record's areas field, in this order.
const char* const kAreas[] = {"area_ld", "area_dc", "area_rd", "area_lc", "area_c",
                              "area_rc", "area_lu", "area_uc", "area_ru"};
// Stored as consecutive 32-bit values from edge_count. The first entry is special: each edge takes
// two points in the "dots" list, while one unit of the other counts takes one.
const char* const kGuideCounts[] = {"edge_count", "sizex_count", "sizey_count", "intervalx_count",
                                    "intervaly_count", "size_count", "blank_count", "interval_count"};
} // namespace

// Builds a flat fill record with its edges behind the fixed part, lets Build turn it into the
// fill, and reads the common attributes afterwards. A refused count, size or record leaves the
// fill unchanged and raises the refused tally.
void ProjectXml::ReadFillElement(const SXmlElem* element, const GGraph* parent, GFill* fill)
{
    if (!element || !fill)
        return;
    const SXmlElem& e = *element;
    const int32_t count = A::Int(e, "count", 0);
    std::vector<uint8_t> rec;
    // The size is computed only for a count that passed the check, so the conversion to unsigned
    // never sees a negative number.
    if (CountFits(count, e, "edges", 8))
        rec = NewRecord(sizeof(FlatFillRecord) + uint64_t(kEdgeBytes) * uint32_t(count), GT_FILL, 1);
    if (rec.empty()) {
        ++m_projectTally.refused;
        return;
    }
    uint8_t* r = rec.data();
    PutU32(r, offsetof(FlatFillRecord, edge_count), uint32_t(count));
    PutU32(r, offsetof(FlatFillRecord, start_corner), uint32_t(A::Int(e, "start_corner", 2)));
    // The record holds these two as doubles although the file has whole numbers.
    PutF64(r, offsetof(FlatFillRecord, ascent), A::Int(e, "ascent", 0));
    PutF64(r, offsetof(FlatFillRecord, sweep_prec), A::Int(e, "sweep_prec", 0));
    PutU32(r, offsetof(FlatFillRecord, sweep_dir), uint32_t(A::Int(e, "sweep_dir", 0)));
    // The colour goes into the common part before the build, since the fill is created from this
    // record.
    PutU32(r, offsetof(FlatGraphRecord, color), uint32_t(A::Int(e, "color", 0)));
    // The edges start directly behind the fixed part, where the size computed above reserved room
    // for them.
    ReadEdges(e, r, sizeof(FlatFillRecord), uint32_t(count));
    if (!Build(rec, *fill)) {
        ++m_projectTally.refused;
        return;
    }
    // Unlike the lattice and light guide readers, this one does not use the default rules.
    A::ReadRules rules;
    rules.countsZero = true;
    A::ReadCommon(*this, e, parent, *fill, rules);
}

// Works from the fill's flat record. The common attributes are written before the size check, so a
// fill with too short a record still gets those.
void ProjectXml::WriteFillElement(const GGraph* parent, GFill* fill, SXmlElem* element)
{
    if (!fill || !element)
        return;
    SXmlElem& e = *element;
    const std::vector<uint8_t> rec = RecordOf(*fill);
    A::WriteCommon(parent, *fill, e, A::Order::FlagsFirst);
    if (rec.size() < sizeof(FlatFillRecord))
        return;
    const uint8_t* r = rec.data();
    // Number of whole edges that fit behind the fixed part; the subtraction relies on the size
    // check above.
    const uint32_t fit = uint32_t((rec.size() - sizeof(FlatFillRecord)) / kEdgeBytes);
    // The stored count is not used beyond what the record holds, which keeps EdgesText inside the
    // buffer.
    const uint32_t count = std::min<uint32_t>(U32(r, offsetof(FlatFillRecord, edge_count)), fit);
    A::WriteInt(e, "start_corner", int32_t(U32(r, offsetof(FlatFillRecord, start_corner))));
    A::WriteInt(e, "ascent", A::Truncate(F64(r, offsetof(FlatFillRecord, ascent))));
    A::WriteInt(e, "sweep_prec", A::Truncate(F64(r, offsetof(FlatFillRecord, sweep_prec))));
    A::WriteInt(e, "sweep_dir", int32_t(U32(r, offsetof(FlatFillRecord, sweep_dir))));
    // Taken from the object, unlike the values around it, which come from the record.
    A::WriteColour(e, "color", fill->Color());
    // The limited count is written, so it agrees with the number of edges in the text that
    // follows.
    A::WriteInt(e, "count", int32_t(count));
    e.SetAttr("edges", EdgesText(r, sizeof(FlatFillRecord), count).CStr());
}

// Same path as the fill reader: check the count, fill the record, build, then read the common
// attributes. The many spacing values are handled through the name and offset tables.
void ProjectXml::ReadLatticeElement(const SXmlElem* element, const GGraph* parent, GLattice* lattice)
{
    if (!element || !lattice)
        return;
    const SXmlElem& e = *element;
    const int32_t count = A::Int(e, "count", 0);
    std::vector<uint8_t> rec;
    if (CountFits(count, e, "edges", 8))
        rec = NewRecord(sizeof(FlatLatticeRecord) + uint64_t(kEdgeBytes) * uint32_t(count), GT_LATTICE, 0);
    if (rec.empty()) {
        ++m_projectTally.refused;
        return;
    }
    uint8_t* r = rec.data();
    PutU32(r, offsetof(FlatLatticeRecord, edge_count), uint32_t(count));
    PutU32(r, offsetof(FlatLatticeRecord, head.start_corner), uint32_t(A::Int(e, "start_corner", 2)));
    PutU32(r, offsetof(FlatLatticeRecord, head.work_mode), uint32_t(A::Int(e, "work_mode", 0)));
    // A sweep_prec that is present but approximately zero is replaced by 1016. A missing attribute
    // leaves 0, so the two cases give different records.
    double prec = A::Real(e, "sweep_prec", 0.0);
    if (A::Has(e, "sweep_prec") && ApproxEqual(prec, 0.0))
        prec = 1016.0;
    PutF64(r, offsetof(FlatLatticeRecord, sweep_prec), prec);
    PutU32(r, offsetof(FlatLatticeRecord, sweep_dir), uint32_t(A::Int(e, "sweep_dir", 0)));
    // Both tables are walked with the same index, so name i always lands at offset i.
    for (uint32_t i = 0; i < 14; ++i)
        PutF64(r, kLatticeRealAt[i], ReadHundredths(e, kLatticeReals[i]));
    PutU32(r, offsetof(FlatLatticeRecord, row_mismatch), A::Bool(e, "row_mismatch", 0));
    PutU32(r, offsetof(FlatLatticeRecord, column_mismatch), A::Bool(e, "column_mismatch", 0));
    // Reads two coordinates; z is set to 0 and the strength to kFullStrength.
    ReadCentre(e, r, offsetof(FlatLatticeRecord, center));
    PutU32(r, offsetof(FlatLatticeRecord, can_circle), A::Bool(e, "can_circle", 0));
    PutF64(r, offsetof(FlatLatticeRecord, radius), A::Int(e, "radius", 0));
    PutF64(r, offsetof(FlatLatticeRecord, rotate), A::Real(e, "rotate", 0.0));
    PutU32(r, offsetof(FlatLatticeRecord, edge), uint32_t(A::Int(e, "edge", 0)));
    // The step of 8 bytes is the size of one double in the record.
    for (uint32_t i = 0; i < 6; ++i)
        PutF64(r, offsetof(FlatLatticeRecord, blank_base) + 8 * i, ReadHundredths(e, kLatticeTail[i]));
    PutU32(r, offsetof(FlatGraphRecord, color), uint32_t(A::Int(e, "color", 0)));
    ReadEdges(e, r, sizeof(FlatLatticeRecord), uint32_t(count));
    // A refused record returns before the common attributes, so the lattice keeps its previous
    // state entirely.
    if (!Build(rec, *lattice)) {
        ++m_projectTally.refused;
        return;
    }
    A::ReadCommon(*this, e, parent, *lattice, A::ReadRules{});
}

// Mirrors the lattice reader from the flat record, with the edge count limited in the same way as
// for a fill.
void ProjectXml::WriteLatticeElement(const GGraph* parent, GLattice* lattice, SXmlElem* element)
{
    if (!lattice || !element)
        return;
    SXmlElem& e = *element;
    const std::vector<uint8_t> rec = RecordOf(*lattice);
    A::WriteCommon(parent, *lattice, e, A::Order::FlagsLast);
    if (rec.size() < sizeof(FlatLatticeRecord))
        return;
    const uint8_t* r = rec.data();
    const uint32_t fit = uint32_t((rec.size() - sizeof(FlatLatticeRecord)) / kEdgeBytes);
    const uint32_t count = std::min<uint32_t>(U32(r, offsetof(FlatLatticeRecord, edge_count)), fit);
    A::WriteInt(e, "start_corner", int32_t(U32(r, offsetof(FlatLatticeRecord, head.start_corner))));
    A::WriteInt(e, "work_mode", int32_t(U32(r, offsetof(FlatLatticeRecord, head.work_mode))));
    // Three decimals are kept here because the lattice reader takes sweep_prec as a real number,
    // whereas the fill reader takes an integer.
    A::WriteReal(e, "sweep_prec", "%.3f", F64(r, offsetof(FlatLatticeRecord, sweep_prec)));
    A::WriteInt(e, "sweep_dir", int32_t(U32(r, offsetof(FlatLatticeRecord, sweep_dir))));
    // The index list emits entry 2 before entry 1 and covers each of the 14 entries once. It
    // affects only the attribute order, as the reader finds values by name.
    for (uint32_t i : kLatticeRealOrder)
        WriteHundredths(e, kLatticeReals[i], F64(r, kLatticeRealAt[i]));
    A::WriteBool(e, "row_mismatch", U32(r, offsetof(FlatLatticeRecord, row_mismatch)));
    A::WriteBool(e, "column_mismatch", U32(r, offsetof(FlatLatticeRecord, column_mismatch)));
    e.SetAttr("center", PointText(Point(r, offsetof(FlatLatticeRecord, center))).CStr());
    A::WriteBool(e, "can_circle", U32(r, offsetof(FlatLatticeRecord, can_circle)));
    // Whole units only, in line with the integer read; the rotation below keeps six decimals.
    A::WriteInt(e, "radius", A::Truncate(F64(r, offsetof(FlatLatticeRecord, radius))));
    A::WriteReal(e, "rotate", "%.6f", F64(r, offsetof(FlatLatticeRecord, rotate)));
    A::WriteInt(e, "edge", int32_t(U32(r, offsetof(FlatLatticeRecord, edge))));
    // Same addressing as in the reader: six consecutive doubles from blank_base.
    for (uint32_t i = 0; i < 6; ++i)
        WriteHundredths(e, kLatticeTail[i], F64(r, offsetof(FlatLatticeRecord, blank_base) + 8 * i));
    A::WriteColour(e, "color", lattice->Color());
    A::WriteInt(e, "count", int32_t(count));
    e.SetAttr("edges", EdgesText(r, sizeof(FlatLatticeRecord), count).CStr());
}

// The record ends in one point array shared by eight groups, whose lengths are the eight counts.
// The counts are therefore read first to size the record, and the points from "dots" are filled in
// last, before the build.
void ProjectXml::ReadLightGuideElement(const SXmlElem* element, const GGraph* parent, GLightGuide* guide)
{
    if (!element || !guide)
        return;
    const SXmlElem& e = *element;
    int32_t counts[8];
    uint64_t entries = 0;
    bool fits = true;
    // Sums the points of all groups. Counts of 3, 4 and 5 with the rest 0 give 2 * 3 + 4 + 5 = 15.
    // A negative count adds nothing and clears `fits`, which refuses the element below. The sum is
    // in 64 bits and cannot wrap.
    for (uint32_t i = 0; i < 8; ++i) {
        counts[i] = A::Int(e, kGuideCounts[i], 0);
        fits = fits && counts[i] >= 0;
        entries += (i == 0 ? 2 : 1) * uint64_t(counts[i] < 0 ? 0 : counts[i]);
    }
    const uint64_t length = A::Has(e, "dots") ? e.PickupAttr("dots").Length() : 0;
    std::vector<uint8_t> rec;
    // The shortest point, "0,0;", has four characters, and the added one allows for a last point
    // without a semicolon. Twelve characters thus admit at most 12 / 4 + 1 = 4 points.
    if (fits && entries <= length / 4 + 1)
        rec = NewRecord(sizeof(FlatLightGuideRecord) + uint64_t(kPointBytes) * entries, GT_LIGHTGUIDE, 0);
    if (rec.empty()) {
        ++m_projectTally.refused;
        return;
    }
    uint8_t* r = rec.data();
    // The counts are stored as read; together they describe how the point array is divided.
    for (uint32_t i = 0; i < 8; ++i)
        PutU32(r, offsetof(FlatLightGuideRecord, edge_count) + 4 * i, uint32_t(counts[i]));
    PutU32(r, offsetof(FlatLightGuideRecord, head.start_corner), uint32_t(A::Int(e, "start_corner", 2)));
    PutU32(r, offsetof(FlatLightGuideRecord, head.work_mode), uint32_t(A::Int(e, "work_mode", 0)));
    for (uint32_t i = 0; i < 6; ++i)
        PutF64(r, offsetof(FlatLightGuideRecord, width) + 8 * i, A::Int(e, kGuideReals[i], 0));
    // A missing area value becomes 100, not 0 as for most other attributes.
    for (uint32_t i = 0; i < 9; ++i)
        PutU32(r, offsetof(FlatLightGuideRecord, areas) + 4 * i, uint32_t(A::Int(e, kAreas[i], 100)));
    PutU32(r, offsetof(FlatLightGuideRecord, row_mismatch), A::Bool(e, "row_mismatch", 0));
    PutU32(r, offsetof(FlatLightGuideRecord, column_mismatch), A::Bool(e, "column_mismatch", 0));
    PutU32(r, offsetof(FlatLightGuideRecord, can_circle), A::Bool(e, "can_circle", 0));
    // These are whole numbers in the file and doubles in the record.
    PutF64(r, offsetof(FlatLightGuideRecord, radius), A::Int(e, "radius", 0));
    PutF64(r, offsetof(FlatLightGuideRecord, size), A::Int(e, "size", 0));
    PutF64(r, offsetof(FlatLightGuideRecord, blank), A::Int(e, "blank", 0));
    PutF64(r, offsetof(FlatLightGuideRecord, interval), A::Int(e, "interval", 0));
    ReadCentre(e, r, offsetof(FlatLightGuideRecord, center));
    PutU32(r, offsetof(FlatGraphRecord, color), uint32_t(A::Int(e, "color", 0)));
    if (A::Has(e, "dots")) {
        // At most two numbers per reserved point are requested, which ties the loop below to the
        // record's size.
        const std::vector<int32_t> v = A::IntList(e.PickupAttr("dots").CStr(), size_t(entries) * 2);
        // An unpaired last number is ignored, and points that the text does not supply remain
        // zero.
        for (uint32_t k = 0; 2 * k + 1 < v.size(); ++k)
            PutPoint(r, sizeof(FlatLightGuideRecord) + kPointBytes * k, GPoint(v[2 * k], v[2 * k + 1], 0.0, kFullStrength));
    }
    if (!Build(rec, *guide)) {
        ++m_projectTally.refused;
        return;
    }
    A::ReadCommon(*this, e, parent, *guide, A::ReadRules{});
}

// Writes the guide from its flat record in the reader's units: lengths as whole numbers, flags
// through WriteBool, and all groups of points as one "dots" list.
void ProjectXml::WriteLightGuideElement(const GGraph* parent, GLightGuide* guide, SXmlElem* element)
{
    if (!guide || !element)
        return;
    SXmlElem& e = *element;
    const std::vector<uint8_t> rec = RecordOf(*guide);
    A::WriteCommon(parent, *guide, e, A::Order::FlagsLast);
    if (rec.size() < sizeof(FlatLightGuideRecord))
        return;
    const uint8_t* r = rec.data();
    A::WriteInt(e, "start_corner", int32_t(U32(r, offsetof(FlatLightGuideRecord, head.start_corner))));
    A::WriteInt(e, "work_mode", int32_t(U32(r, offsetof(FlatLightGuideRecord, head.work_mode))));
    // Consecutive doubles from the width field, in the order of kGuideReals.
    for (uint32_t i = 0; i < 6; ++i)
        A::WriteInt(e, kGuideReals[i], A::Truncate(F64(r, offsetof(FlatLightGuideRecord, width) + 8 * i)));
    for (uint32_t i = 0; i < 9; ++i)
        A::WriteInt(e, kAreas[i], int32_t(U32(r, offsetof(FlatLightGuideRecord, areas) + 4 * i)));
    A::WriteBool(e, "can_circle", U32(r, offsetof(FlatLightGuideRecord, can_circle)));
    A::WriteInt(e, "radius", A::Truncate(F64(r, offsetof(FlatLightGuideRecord, radius))));
    A::WriteInt(e, "size", A::Truncate(F64(r, offsetof(FlatLightGuideRecord, size))));
    A::WriteInt(e, "blank", A::Truncate(F64(r, offsetof(FlatLightGuideRecord, blank))));
    A::WriteInt(e, "interval", A::Truncate(F64(r, offsetof(FlatLightGuideRecord, interval))));
    A::WriteBool(e, "row_mismatch", U32(r, offsetof(FlatLightGuideRecord, row_mismatch)));
    A::WriteBool(e, "column_mismatch", U32(r, offsetof(FlatLightGuideRecord, column_mismatch)));
    e.SetAttr("center", PointText(Point(r, offsetof(FlatLightGuideRecord, center))).CStr());
    A::WriteColour(e, "color", guide->Color());
    // Rebuilds the number of points from the counts with the same weighting as the reader, where
    // an edge needs two.
    uint64_t entries = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        A::WriteInt(e, kGuideCounts[i], int32_t(U32(r, offsetof(FlatLightGuideRecord, edge_count) + 4 * i)));
        entries += (i == 0 ? 2 : 1) * uint64_t(U32(r, offsetof(FlatLightGuideRecord, edge_count) + 4 * i));
    }
    // Limited to the whole points behind the fixed part, so neither the allocation nor the loop
    // below depends on the stored counts alone.
    entries = std::min<uint64_t>(entries, (rec.size() - sizeof(FlatLightGuideRecord)) / kPointBytes);
    std::vector<GPoint> dots(entries);
    for (uint64_t k = 0; k < entries; ++k)
        dots[k] = Point(r, uint32_t(sizeof(FlatLightGuideRecord) + kPointBytes * k));
    e.SetAttr("dots", A::PairsText(dots.data(), uint32_t(entries)).CStr());
}
