#include "FlatGraphRecord.h"

#include <cstring>

namespace {
constexpr double kPi = 3.141592653589793238463;

void PutU32(uint8_t* r, uint32_t off, uint32_t v) { std::memcpy(r + off, &v, 4); }
void PutF64(uint8_t* r, uint32_t off, double v) { std::memcpy(r + off, &v, 8); }
// A zero point with strength 10000.
void PutUnsetPoint(uint8_t* r, uint32_t off)
{
    std::memset(r + off, 0, sizeof(FlatPoint));
    PutU32(r, off + 24, 10000);
}

// Common part, then the graph initialiser's own head values; the tail is zeroed.
uint8_t* InitGraph(uint8_t* rec, uint32_t type, uint32_t size, uint32_t mask, uint32_t closed, uint32_t combination,
                   uint32_t movable)
{
    std::memset(rec, 0, size);
    FlatGraphRecord head;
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

FlatGraphRecord* InitFlatGraphRecord(FlatGraphRecord* r)
{
    std::memset(r, 0, sizeof *r);
    std::memcpy(r->tag, "FLAT", 4);
    r->type = 2;
    r->size = sizeof(FlatGraphRecord);
    r->layer_id = 0xFFFFFFFF;
    r->NestLayerNum = 1;
    r->process = 1;
    r->movable = 1;
    r->NestFlag = 1;
    r->NestAngleIdx = 3;
    r->NestAngle[0] = 0.0;
    r->NestAngle[1] = r->NestAngle[2] = r->NestAngle[3] = 999999.0;
    r->NestPriority = 30;
    r->labelPoint.strength = 10000;
    for (FlatPoint& d : r->ManualDot) d.strength = 10000;
    r->enablePathOpt = 1;
    return r;
}

uint8_t* InitFlatLineRecord(uint8_t* r)
{
    InitGraph(r, 11, kFlatLineInitSize, 0xF8, 0, 1, 1);
    PutF64(r, 2432, 1000.0);   // blank length
    PutF64(r, 2440, 1000.0);   // segment length
    PutU32(r, 2448, 1000);     // drill time
    PutU32(r, 2452, 1);        // Smooth_Dash
    PutU32(r, 2456, 3);        // CornerKP
    PutF64(r, 2464, 0.1);      // FitError
    PutF64(r, 2472, 0.003);    // FitLenError
    PutU32(r, 2520, 1);        // auto lead angle
    PutU32(r, 2560, 0xFFFFFFFF);
    PutUnsetPoint(r, 2600);
    return r;
}

uint8_t* InitFlatArcRecord(uint8_t* r)
{
    InitGraph(r, 8, kFlatArcSize, 0xFA, 1, 1, 1);
    PutUnsetPoint(r, 2424);
    PutF64(r, 2480, kPi / 4.0);
    PutF64(r, 2488, 2.25 * kPi);
    return r;
}

uint8_t* InitFlatDrillRecord(uint8_t* r)
{
    InitGraph(r, 7, kFlatDrillSize, 0xF0, 0, 0, 1);
    PutUnsetPoint(r, 2424);
    return r;
}

uint8_t* InitFlatDelayRecord(uint8_t* r)
{
    InitGraph(r, 18, kFlatDelaySize, 0xF0, 0, 0, 0);
    PutF64(r, 2432, 100.0);
    return r;
}

uint8_t* InitFlatPolygonRecord(uint8_t* r)
{
    InitGraph(r, 12, kFlatPolygonSize, 0xFA, 1, 1, 1);
    PutUnsetPoint(r, 2424);
    PutU32(r, 2456, 5);
    PutF64(r, 2472, kPi / 2.0);
    return r;
}

uint8_t* InitFlatRectangleRecord(uint8_t* r)
{
    InitGraph(r, 13, kFlatRectangleSize, 0xFA, 1, 1, 1);
    for (uint32_t i = 0; i < 4; ++i) PutUnsetPoint(r, 2424 + 32 * i);
    for (uint32_t i = 0; i < 8; ++i) PutUnsetPoint(r, 2552 + 32 * i);
    PutUnsetPoint(r, 2816);
    r[2876] = 15;
    return r;
}

void FlatGraphRecord::SetShowText(uint32_t flag, const char16_t* text)
{
    std::memset(ShowText, 0, sizeof ShowText);
    if (int32_t(flag) < 0) {
        bShowTextFLAG = 0;
        return;
    }
    bShowTextFLAG = flag;
    if (flag && text) std::memcpy(ShowText, text, sizeof ShowText);
}
