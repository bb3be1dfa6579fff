/*
 * Fills parameter structures and flat shape records with their starting values. Each flat
 * initialiser first calls InitGraph, which clears the record and writes the common head, and then
 * sets the class's own fields by offset. The buffer must hold the full size given for that class,
 * and the same pointer is returned.
 */
#include "ArcParams.h"
#include "FlatArcRecord.h"
#include "FlatDelayRecord.h"
#include "FlatDrillRecord.h"
#include "FlatLineRecord.h"
#include "FlatPolygonRecord.h"
#include "FlatRectangleRecord.h"
#include "LeadParams.h"
#include "LineTypeParams.h"
#include "ShapeRecordIO.h"

#include <cstring>

#include "filter/platform/FilterAngles.h"
#include "filter/core/GraphType.h"

LineTypeParams* InitLineTypeParams(LineTypeParams* p)
{
    // Clearing all bytes first also zeroes the padding and each field not named below.
    std::memset(p, 0, sizeof(*p));
    p->line_type = uint32_t(LineTypeCode::Dashes);
    p->blank_length = 1000.0;
    p->segment_length = 1000.0;
    p->drill_time = 1000000;
    p->Smooth_Dash = 1;
    return p;
}

LeadParams* InitLeadParams(LeadParams* p)
{
    std::memset(p, 0, sizeof(*p));
    p->auto_angle = 1;
    return p;
}

ArcParams* InitArcParams(ArcParams* p)
{
    *p = ArcParams{};
    p->center = GPoint(0, 0, 0, kFullStrength);
    p->angle1 = kPi / 4.0;
    // The end lies one full turn after the start: 2.25 pi - 0.25 pi = 2 pi, a closed ellipse.
    p->angle2 = 2.25 * kPi;
    return p;
}

namespace {
// A zero point with full strength.
void PutUnsetPoint(uint8_t* r, size_t off)
{
    std::memset(r + off, 0, sizeof(FlatPoint));
    // Strength is written after the memset, which would otherwise leave it at 0.
    shaperec::PutU32(r, uint32_t(off + offsetof(FlatPoint, strength)), kFullStrength);
}

// Common part, then the class's own head values; the tail is zeroed.
uint8_t* InitGraph(uint8_t* rec, uint32_t type, uint32_t size, uint32_t mask, uint32_t closed, uint32_t combination,
                   uint32_t movable)
{
    // This wipes the whole record, so class fields may only be written after InitGraph has
    // returned.
    std::memset(rec, 0, size);
    FlatGraphRecord head;
    // The common defaults come first; the six assignments below then override them for the class.
    InitFlatGraphRecord(&head);
    head.type = type;
    head.size = size;
    head.explodeMask = mask;
    head.closed = closed;
    head.CombinationFlag = combination;
    head.movable = movable;
    std::memcpy(rec, &head, sizeof head);
    return rec;
}
} // namespace

using namespace shaperec;

uint8_t* InitFlatLineRecord(uint8_t* r)
{
    using R = FlatLineRecord;
    InitGraph(r, GT_LINE, kFlatLineInitSize, 0xF8, 0, 1, 1);
    PutF64(r, offsetof(R, blank_length), 1000.0);
    PutF64(r, offsetof(R, segment_length), 1000.0);
    PutU32(r, offsetof(R, drill_time), 1000);
    PutU32(r, offsetof(R, Smooth_Dash), 1);
    PutU32(r, offsetof(R, CornerKP), 3);
    PutF64(r, offsetof(R, FitError), 0.1);
    PutF64(r, offsetof(R, FitLenError), 0.003);
    PutU32(r, offsetof(R, auto_angle), 1);
    PutU32(r, offsetof(R, reserved1), 0xFFFFFFFF);
    // This point lies directly behind the fixed part, so the buffer needs sizeof(FlatPoint) bytes
    // beyond sizeof(R).
    PutUnsetPoint(r, sizeof(R));
    return r;
}

uint8_t* InitFlatArcRecord(uint8_t* r)
{
    InitGraph(r, GT_ELLIPSE, kFlatArcSize, 0xFA, 1, 1, 1);
    PutUnsetPoint(r, offsetof(FlatArcRecord, center));
    PutF64(r, offsetof(FlatArcRecord, begin), kPi / 4.0);
    PutF64(r, offsetof(FlatArcRecord, end), 2.25 * kPi);
    return r;
}

uint8_t* InitFlatDrillRecord(uint8_t* r)
{
    InitGraph(r, GT_DRILL, kFlatDrillSize, 0xF0, 0, 0, 1);
    PutUnsetPoint(r, offsetof(FlatDrillRecord, center));
    return r;
}

uint8_t* InitFlatDelayRecord(uint8_t* r)
{
    InitGraph(r, GT_DELAY, kFlatDelaySize, 0xF0, 0, 0, 0);
    PutF64(r, offsetof(FlatDelayRecord, reserved2432), 100.0);
    return r;
}

uint8_t* InitFlatPolygonRecord(uint8_t* r)
{
    InitGraph(r, GT_POLYGON, kFlatPolygonSize, 0xFA, 1, 1, 1);
    PutUnsetPoint(r, offsetof(FlatPolygonRecord, center));
    PutU32(r, offsetof(FlatPolygonRecord, edge), 5);
    PutF64(r, offsetof(FlatPolygonRecord, rotate), kPi / 2.0);
    return r;
}

uint8_t* InitFlatRectangleRecord(uint8_t* r)
{
    using R = FlatRectangleRecord;
    InitGraph(r, GT_RECTANGLE, kFlatRectangleSize, 0xFA, 1, 1, 1);
    // Each point needs its own call because full strength is not a zero pattern; the steps are
    // sizeof(FlatPoint) apart.
    for (uint32_t i = 0; i < 4; ++i) PutUnsetPoint(r, offsetof(R, adjust) + sizeof(FlatPoint) * i);
    for (uint32_t i = 0; i < 8; ++i) PutUnsetPoint(r, offsetof(R, node) + sizeof(FlatPoint) * i);
    PutUnsetPoint(r, offsetof(R, center));
    // 15 sets the four lowest bits of this one-byte field.
    r[offsetof(R, EnableCorner)] = 15;
    return r;
}
