// The project-file elements "rectangle", "polygon", "drill" and "Delay" (members of ProjectXml).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "filter/core/FlatGraphRecord.h"
#include "filter/core/FlatPoint.h"
#include "filter/core/SString.h"
#include "filter/shapes/FlatDelayRecord.h"
#include "filter/shapes/FlatDrillRecord.h"
#include "filter/shapes/FlatPolygonRecord.h"
#include "filter/shapes/FlatRectangleRecord.h"
#include "filter/shapes/GDelay.h"
#include "filter/shapes/GDrill.h"
#include "filter/shapes/GPolygon.h"
#include "filter/shapes/GRectangle.h"
#include "GraphXmlAttrs.h"
#include "ProjectXml.h"
#include "RecordXml.h"

using namespace recordxml;

namespace {
using A = GraphXmlAttrs;

// An element without the attribute leaves the record's default centre alone. Otherwise the whole
// point is replaced, so z becomes 0 and the strength full whatever the record held before.
void ReadCentre(const SXmlElem& e, uint8_t* r, uint32_t offset)
{
    if (!A::Has(e, "center"))
        return;
    int32_t xy[2];
    A::CommaInts(e.PickupAttr("center").CStr(), xy, 2);
    PutPoint(r, offset, GPoint(xy[0], xy[1], 0.0, kFullStrength));
}

// Numbers paired regardless of the separator that ends them.
void ReadPairs(const SXmlElem& e, const char* name, uint8_t* r, uint32_t offset, uint32_t maxPoints)
{
    if (!A::Has(e, name))
        return;
    // The limit is two numbers for each point, so the 4 "adjust" points ask for at most 8 numbers.
    const std::vector<int32_t> v = A::IntList(e.PickupAttr(name).CStr(), 2 * maxPoints);
    // An unpaired last number is dropped: with 5 numbers i takes 0 and 1, and the fifth is
    // ignored. Points that the list does not reach keep what the record initialiser gave them.
    for (uint32_t i = 0; 2 * i + 1 < v.size(); ++i)
        PutPoint(r, offset + sizeof(FlatPoint) * i, GPoint(v[2 * i], v[2 * i + 1], 0.0, kFullStrength));
}

// Gathers count points that lie sizeof(FlatPoint) apart from offset on, and has them written as
// one attribute text.
SString Pairs(const uint8_t* r, uint32_t offset, uint32_t count)
{
    std::vector<GPoint> points;
    for (uint32_t i = 0; i < count; ++i)
        points.push_back(Point(r, offset + sizeof(FlatPoint) * i));
    return A::PairsText(points.data(), count);
}
} // namespace

// Coordinates go out as integers, the form in which ReadCentre takes them back, so a fraction does
// not survive a save and load.
SString recordxml::PointText(const GPoint& p)
{
    SString s;
    s.Format("%d,%d", A::Truncate(p.x), A::Truncate(p.y));
    return s;
}

// Starts from a default record, overwrites the fields whose attributes are present, and lets the
// class build an object from the result, so that its own record checks apply. The common
// attributes are read last, onto the object that already holds the copied geometry.
void ProjectXml::ReadRectangleElement(const SXmlElem* element, const GGraph* parent, GRectangle* rect)
{
    if (!element || !rect)
        return;
    const SXmlElem& e = *element;
    std::vector<uint8_t> rec(kFlatRectangleSize);
    uint8_t* r = InitFlatRectangleRecord(rec.data());
    if (A::Has(e, "start_node"))
        PutU32(r, offsetof(FlatRectangleRecord, start_node), uint32_t(A::Int(e, "start_node", 0)));
    // The loop relies on width, height and radius being consecutive doubles in the record, in the
    // order of these names: i = 2 writes "radius" at width + 16. Reordering either side alone
    // would mix up the lengths.
    const char* lengths[3] = {"width", "height", "radius"};
    for (uint32_t i = 0; i < 3; ++i)
        if (A::Has(e, lengths[i]))
            PutF64(r, offsetof(FlatRectangleRecord, width) + 8 * i, A::Int(e, lengths[i], 0));
    if (A::Has(e, "CircleToLine"))
        PutU32(r, offsetof(FlatRectangleRecord, CircleToLine), A::Bool(e, "CircleToLine", 0));
    // Just one byte is stored, so higher bits of the attribute are lost: 271 would end up as 15.
    if (A::Has(e, "EnableCorner"))
        r[offsetof(FlatRectangleRecord, EnableCorner)] = uint8_t(A::Int(e, "EnableCorner", 15));
    ReadCentre(e, r, offsetof(FlatRectangleRecord, center));
    ReadPairs(e, "adjust", r, offsetof(FlatRectangleRecord, adjust), 4);
    ReadPairs(e, "node", r, offsetof(FlatRectangleRecord, node), 8);
    // On refusal nothing has been copied, so rect stays as it was; the element is counted and its
    // common attributes are not read.
    if (!AssignFromRecord(r, kFlatRectangleSize, *rect)) {
        ++m_projectTally.refused;
        return;
    }
    A::ReadCommon(*this, e, parent, *rect, A::ReadRules{});
}

// Reads the geometry out of the object's own FLAT record, so that saving and loading depend on the
// same field offsets.
void ProjectXml::WriteRectangleElement(const GGraph* parent, GRectangle* rect, SXmlElem* element)
{
    if (!rect || !element)
        return;
    SXmlElem& e = *element;
    A::WriteCommon(parent, *rect, e, A::Order::FlagsFirst);
    const std::vector<uint8_t> rec = RecordOf(*rect);
    // RecordOf gives an empty vector when the object writes no record or fails to write the size
    // it announced. The offsets below need a full record, so in that case the element keeps just
    // its common attributes.
    if (rec.size() < kFlatRectangleSize)
        return;
    const uint8_t* r = rec.data();
    e.SetAttr("center", PointText(Point(r, offsetof(FlatRectangleRecord, center))).CStr());
    // The unsigned field is printed as signed: 4294967295 goes out as -1, and the uint32_t cast in
    // the reader turns -1 into 4294967295 again.
    A::WriteInt(e, "start_node", int32_t(U32(r, offsetof(FlatRectangleRecord, start_node))));
    A::WriteInt(e, "width", A::Truncate(F64(r, offsetof(FlatRectangleRecord, width))));
    A::WriteInt(e, "height", A::Truncate(F64(r, offsetof(FlatRectangleRecord, height))));
    A::WriteInt(e, "radius", A::Truncate(F64(r, offsetof(FlatRectangleRecord, radius))));
    A::WriteInt(e, "CircleToLine", int32_t(U32(r, offsetof(FlatRectangleRecord, CircleToLine))));
    A::WriteInt(e, "EnableCorner", r[offsetof(FlatRectangleRecord, EnableCorner)]);
    // The counts 4 and 8 must match the limits that ReadRectangleElement passes to ReadPairs.
    e.SetAttr("adjust", Pairs(r, offsetof(FlatRectangleRecord, adjust), 4).CStr());
    e.SetAttr("node", Pairs(r, offsetof(FlatRectangleRecord, node), 8).CStr());
}

// Works like the rectangle reader: default record, present attributes, object built from the
// record, then the common attributes.
void ProjectXml::ReadPolygonElement(const SXmlElem* element, const GGraph* parent, GPolygon* polygon)
{
    if (!element || !polygon)
        return;
    const SXmlElem& e = *element;
    std::vector<uint8_t> rec(kFlatPolygonSize);
    uint8_t* r = InitFlatPolygonRecord(rec.data());
    if (A::Has(e, "edge"))
        PutU32(r, offsetof(FlatPolygonRecord, edge), uint32_t(A::Int(e, "edge", 5)));
    if (A::Has(e, "radius"))
        PutF64(r, offsetof(FlatPolygonRecord, radius), A::Int(e, "radius", 0));
    // Stored without a check for the attribute, because the record's own default is handed over as
    // the fallback.
    PutF64(r, offsetof(FlatPolygonRecord, rotate), A::Real(e, "rotate", F64(r, offsetof(FlatPolygonRecord, rotate))));
    ReadCentre(e, r, offsetof(FlatPolygonRecord, center));
    if (!AssignFromRecord(r, kFlatPolygonSize, *polygon)) {
        ++m_projectTally.refused;
        return;
    }
    A::ReadCommon(*this, e, parent, *polygon, A::ReadRules{});
}

void ProjectXml::WritePolygonElement(const GGraph* parent, GPolygon* polygon, SXmlElem* element)
{
    if (!polygon || !element)
        return;
    SXmlElem& e = *element;
    A::WriteCommon(parent, *polygon, e, A::Order::FlagsLast);
    const std::vector<uint8_t> rec = RecordOf(*polygon);
    if (rec.size() < kFlatPolygonSize)
        return;
    const uint8_t* r = rec.data();
    e.SetAttr("center", PointText(Point(r, offsetof(FlatPolygonRecord, center))).CStr());
    A::WriteInt(e, "edge", int32_t(U32(r, offsetof(FlatPolygonRecord, edge))));
    A::WriteInt(e, "radius", A::Truncate(F64(r, offsetof(FlatPolygonRecord, radius))));
    // Rotation keeps six decimals, so 0.78539816 is saved as 0.785398, while the centre, edge and
    // radius are saved as whole numbers.
    A::WriteReal(e, "rotate", "%.6f", F64(r, offsetof(FlatPolygonRecord, rotate)));
}

void ProjectXml::ReadDrillElement(const SXmlElem* element, const GGraph* parent, GDrill* drill)
{
    if (!element || !drill)
        return;
    const SXmlElem& e = *element;
    std::vector<uint8_t> rec(kFlatDrillSize);
    uint8_t* r = InitFlatDrillRecord(rec.data());
    if (A::Has(e, "delay_time"))
        PutU32(r, offsetof(FlatDrillRecord, delay_time), uint32_t(A::Int(e, "delay_time", 0)));
    ReadCentre(e, r, offsetof(FlatDrillRecord, center));
    // The temporary object is built before drill is touched, so a refused record changes nothing
    // but the tally.
    if (!AssignFromRecord(r, kFlatDrillSize, *drill)) {
        ++m_projectTally.refused;
        return;
    }
    A::ReadCommon(*this, e, parent, *drill, A::ReadRules{});
}

void ProjectXml::WriteDrillElement(const GGraph* parent, GDrill* drill, SXmlElem* element)
{
    if (!drill || !element)
        return;
    SXmlElem& e = *element;
    A::WriteCommon(parent, *drill, e, A::Order::FlagsFirst);
    const std::vector<uint8_t> rec = RecordOf(*drill);
    // Guards the two field reads below against a record that is empty or too short.
    if (rec.size() < kFlatDrillSize)
        return;
    e.SetAttr("center", PointText(Point(rec.data(), offsetof(FlatDrillRecord, center))).CStr());
    A::WriteInt(e, "delay_time", int32_t(U32(rec.data(), offsetof(FlatDrillRecord, delay_time))));
}

void ProjectXml::ReadDelayElement(const SXmlElem* element, const GGraph* parent, GDelay* delay)
{
    if (!element || !delay)
        return;
    const SXmlElem& e = *element;
    std::vector<uint8_t> rec(kFlatDelaySize);
    uint8_t* r = InitFlatDelayRecord(rec.data());
    // Stored even when the attribute is absent, so a missing delay_time is read with the fallback
    // 0 and not with the initialiser's value.
    PutU32(r, offsetof(FlatDelayRecord, delay_time), uint32_t(A::Int(e, "delay_time", 0)));
    if (!AssignFromRecord(r, kFlatDelaySize, *delay)) {
        ++m_projectTally.refused;
        return;
    }
    // The delay element is the one reader here that departs from the default rules; its writer has
    // a matching order of its own, A::Order::Delay.
    A::ReadRules rules;
    rules.delay = true;
    A::ReadCommon(*this, e, parent, *delay, rules);
}

void ProjectXml::WriteDelayElement(const GGraph* parent, GDelay* delay, SXmlElem* element)
{
    if (!delay || !element)
        return;
    SXmlElem& e = *element;
    A::WriteCommon(parent, *delay, e, A::Order::Delay);
    // The time comes from the object's getter and not from a FLAT record, so no size check is
    // needed. Starting at 0 keeps t defined whatever the getter does.
    uint32_t t = 0;
    delay->GetDelayTime(t);
    A::WriteInt(e, "delay_time", int32_t(t));
}
