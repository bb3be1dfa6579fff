/*
 * Prepares the common part of a graph record: one routine zeroes it and sets defaults, the other
 * fills the show-text fields.
 */
#include "FlatGraphRecord.h"

#include <cstring>

#include "GPoint.h"

FlatGraphRecord* InitFlatGraphRecord(FlatGraphRecord* r)
{
    std::memset(r, 0, sizeof *r);
    std::memcpy(r->tag, "FLAT", 4);
    r->type = 2;
    // Covers the common part only; a record with a tail needs its full size stored afterwards.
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
    r->labelPoint.strength = kFullStrength;
    for (FlatPoint& d : r->ManualDot) d.strength = kFullStrength;
    r->enablePathOpt = 1;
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
    // Copies 512 bytes whatever the text's length, so the source must have 256 readable units.
    if (flag && text) std::memcpy(ShowText, text, sizeof ShowText);
}
