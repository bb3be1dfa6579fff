/*
 * Fixes the byte layout of a layer's processing parameters inside a FLAT stream. GDomain copies
 * such a record out of the stream in one piece, so member order and widths are the format itself.
 * Reserved members fill the gaps where a double needs an 8-byte offset, and the assertions after
 * the struct stop the build when an edit moves a checked member. A new value can only take over
 * reserved room; inserting one shifts what follows.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include "FlatHeader.h"

// Record of one processing layer (type 1), 1088 bytes.
struct FlatLayerRecord {
    char tag[4];
    uint32_t type;
    // GDomain::ReadFlat refuses a layer record smaller than 1088 bytes; a larger one is accepted
    // and the bytes past 1088 are skipped.
    uint32_t size;
    uint32_t reserved12;
    // Key of the layer: ReadFlat drops a record whose id the domain or an earlier record of the
    // same stream already has.
    uint32_t id;                 // 16
    uint32_t process;
    uint32_t visible;
    uint32_t color;
    uint32_t prior;              // 32
    uint32_t frequency;
    uint32_t speed;
    uint32_t acc;
    uint32_t begin_power;        // 48
    uint32_t end_power;
    uint32_t process_media;
    uint32_t reservedParam60;
    uint32_t reserved64;         // 64
    // Four single bytes, 68 to 71, share one 32-bit word, so the next member starts at 72.
    uint8_t laser_way;           // 68
    uint8_t process_way;
    uint8_t ext_io;
    uint8_t reserved71;
    uint32_t exhaust;            // 72
    uint32_t laser_through;
    uint32_t first_delay;        // 80
    uint32_t end_delay;
    uint32_t delay_power;
    uint32_t on_delay;
    uint32_t off_delay;          // 96
    uint32_t vel_ratio;
    uint32_t en_lmtvel;
    uint32_t vel_lmt;
    uint32_t en_l1;              // 112
    uint32_t en_l2;
    uint32_t voltage;            // 120
    uint32_t laser_2_maxpower;
    uint32_t laser_2_minpower;   // 128
    uint32_t en_l3;
    uint32_t en_l4;              // 136
    uint32_t laser_3_maxpower;
    uint32_t laser_3_minpower;   // 144
    uint32_t laser_4_maxpower;
    uint32_t laser_4_minpower;   // 152
    uint32_t reserved156;
    uint32_t SamePower;          // 160
    uint32_t reservedParam164;
    double reservedParam168;     // 168
    uint32_t EnableUpliftFall;   // 176
    // Brings the offset from 180 to 184, a multiple of 8, for the double that follows.
    uint32_t reserved180;
    double FallPos;              // 184
    double UpliftPos;            // 192
    uint32_t nlaserInterval;     // 200
    uint32_t frequency2;
    uint32_t nPWM;               // 208
    uint32_t nPWM2;
    uint32_t nCutAccTime;        // 216
    uint32_t nCutArcTime;
    double fCutPrecision;        // 224
    uint32_t nZFollowMode;       // 232
    uint32_t reserved236;
    double fCutGasPressure;      // 240
    uint32_t nCupMode;           // 248
    uint32_t bFaculaComp;
    double dFaculaCompValue;     // 256
    // 256 units take 512 bytes, 264 to 775. A name that fills the field has no terminator, so a
    // reader must stop at 256.
    char16_t name[256];          // 264
    uint32_t en_l5;              // 776
    uint32_t laser_5_maxpower;
    uint32_t laser_5_minpower;   // 784
    uint32_t dwExtendValue[10];  // 788
    // Ten words from 788 end at 828; four more bytes align the doubles at 832.
    uint32_t reserved828;
    double doubleExtendValue[10];// 832
    uint32_t _nFillMode;         // 912
    uint32_t _bDelOutline;
    uint32_t _nScanCount;        // 920
    uint32_t _Relief;
    double _ReliefMargin;        // 928
    uint32_t _nSweepDir;         // 936
    uint32_t _nSweepStartPos;
    uint32_t _nSweepPrec;        // 944
    uint32_t reserved948;
    double _rAscent;             // 952
    uint32_t _nGrayLevel;        // 960
    uint32_t _nIntervalX;
    uint32_t _nIntervalY;        // 968
    uint32_t _nOutputMode;
    uint32_t _bInvert;           // 976
    uint32_t _bAutoAngle;
    uint32_t _bHeadLead;         // 984
    uint32_t _bTailLead;
    uint32_t _nHeadLeadType;     // 992
    uint32_t _nTailLeadType;
    double _rHeadLeadLen;        // 1000
    double _rTailLeadLen;
    double _rHeadLeadRadius;
    double _rTailLeadRadius;
    double _rHeadLeadAngle;
    double _rTailLeadAngle;
    double _rOverlapLen;         // 1048
    uint32_t _nLeadMethod;       // 1056
    uint32_t reservedParam1060;
    uint32_t nRepeatProTimes;    // 1064
    uint32_t reserved1068;
    double dSpotCoe;             // 1072
    double dSpotAngle;           // 1080
};
// GDomain::WriteFlat multiplies the layer count by this size to allocate the stream, so it must
// match what a layer writes.
static_assert(sizeof(FlatLayerRecord) == 1088, "layer record is 1088 bytes");
// The offsets catch what the size check misses, such as two members of different width changing
// places.
static_assert(offsetof(FlatLayerRecord, laser_way) == 68, "laser_way at 68");
static_assert(offsetof(FlatLayerRecord, reservedParam168) == 168, "offset 168");
static_assert(offsetof(FlatLayerRecord, nlaserInterval) == 200, "offset 200");
static_assert(offsetof(FlatLayerRecord, dFaculaCompValue) == 256, "offset 256");
static_assert(offsetof(FlatLayerRecord, name) == 264, "name at 264");
static_assert(offsetof(FlatLayerRecord, en_l5) == 776, "fifth laser at 776");
static_assert(offsetof(FlatLayerRecord, dwExtendValue) == 788, "extend values at 788");
static_assert(offsetof(FlatLayerRecord, doubleExtendValue) == 832, "extend doubles at 832");
static_assert(offsetof(FlatLayerRecord, _ReliefMargin) == 928, "offset 928");
static_assert(offsetof(FlatLayerRecord, _rAscent) == 952, "offset 952");
static_assert(offsetof(FlatLayerRecord, _rHeadLeadLen) == 1000, "offset 1000");
static_assert(offsetof(FlatLayerRecord, _nLeadMethod) == 1056, "offset 1056");
static_assert(offsetof(FlatLayerRecord, dSpotCoe) == 1072, "offset 1072");

// Fills a layer record with the import's defaults; returns it.
FlatLayerRecord* InitFlatLayerRecord(FlatLayerRecord* rec);
