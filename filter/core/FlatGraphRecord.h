#pragma once
#include <cstddef>
#include <cstdint>
#include "FlatHeader.h"
#include "FlatPoint.h"

// Common part of every graph record, 2424 bytes; the class's tail follows at 2424.
struct FlatGraphRecord {
    char tag[4];
    uint32_t type;
    uint32_t size;
    uint32_t reserved12;
    uint32_t layer_id;           // 16
    uint32_t explodeMask;
    uint32_t color;              // 24
    uint32_t NestColor;
    uint32_t NestLayerNum;       // 32
    uint32_t process;
    uint32_t closed;             // 40
    uint32_t CombinationFlag;
    uint32_t movable;            // 48
    uint32_t copyNumber;
    uint32_t ManualNestFLAG;     // 56
    uint32_t NestFlag;
    uint32_t NestAngleIdx;       // 64
    uint32_t NestType;
    double NestAngle[4];         // 72
    uint32_t NestPriority;       // 104
    uint32_t reserved108;
    uint8_t reserved112[24];     // 112: the master of a copy is not stored
    uint32_t labelPointSet;      // 136
    uint32_t reserved140;
    FlatPoint labelPoint;        // 144
    FlatPoint ManualDot[5];      // 176
    double ManualAngle[3];       // 336
    uint32_t bShowTextFLAG;      // 360
    char16_t ShowText[256];      // 364
    char16_t GraphName[256];     // 876
    char16_t GraphPathName[260]; // 1388
    char16_t GraphShopID[256];   // 1908
    uint32_t enablePathOpt;      // 2420

    // Show-text flag and the ShowText field from a text block of 256 units: the
    // field is cleared, then filled when the flag is set; a negative flag becomes 0.
    void SetShowText(uint32_t flag, const char16_t* text);
};
static_assert(sizeof(FlatGraphRecord) == 2424, "common part is 2424 bytes");
static_assert(offsetof(FlatGraphRecord, NestAngle) == 72, "NestAngle at 72");
static_assert(offsetof(FlatGraphRecord, NestPriority) == 104, "NestPriority at 104");
static_assert(offsetof(FlatGraphRecord, labelPointSet) == 136, "label flag at 136");
static_assert(offsetof(FlatGraphRecord, labelPoint) == 144, "label point at 144");
static_assert(offsetof(FlatGraphRecord, ManualDot) == 176, "ManualDot at 176");
static_assert(offsetof(FlatGraphRecord, ManualAngle) == 336, "ManualAngle at 336");
static_assert(offsetof(FlatGraphRecord, bShowTextFLAG) == 360, "bShowTextFLAG at 360");
static_assert(offsetof(FlatGraphRecord, ShowText) == 364, "ShowText at 364");
static_assert(offsetof(FlatGraphRecord, GraphName) == 876, "GraphName at 876");
static_assert(offsetof(FlatGraphRecord, GraphPathName) == 1388, "GraphPathName at 1388");
static_assert(offsetof(FlatGraphRecord, GraphShopID) == 1908, "GraphShopID at 1908");
static_assert(offsetof(FlatGraphRecord, enablePathOpt) == 2420, "enablePathOpt at 2420");

// Record of a group (type 10): common part, its tail, then the member records.
struct FlatGroupRecord {
    FlatGraphRecord common;
    uint32_t CombinationFlag;    // 2424
    uint32_t reserved2428;
};
static_assert(sizeof(FlatGroupRecord) == 2432, "group record head is 2432 bytes");
static_assert(offsetof(FlatGroupRecord, CombinationFlag) == 2424, "group flag at 2424");

// Fills the record with the common defaults (every byte not named is 0) and
// returns it; the initialisers of the class records apply it first.
FlatGraphRecord* InitFlatGraphRecord(FlatGraphRecord* rec);
