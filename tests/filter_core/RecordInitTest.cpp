/*
 * Pins the exact bytes and default values that the record and block initialisers produce. The
 * helpers read raw bytes at fixed offsets, so a field that moves or changes size fails here even
 * when struct and initialiser still agree with each other. Shape records go through one check of
 * the common part, which ends at byte 2424, and then have their own tails compared value by value,
 * with the remaining tail bytes required to be zero. Most blocks are filled with a junk pattern
 * first, so a default that the initialiser does not write shows up as leftover junk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "filter/core/ArrayParamBlock.h"
#include "filter/core/BarcodeParams.h"
#include "filter/core/FlatGraphRecord.h"
#include "filter/shapes/FlatArcRecord.h"
#include "filter/shapes/FlatDelayRecord.h"
#include "filter/shapes/FlatDrillRecord.h"
#include "filter/shapes/FlatLineRecord.h"
#include "filter/shapes/FlatPolygonRecord.h"
#include "filter/shapes/FlatRectangleRecord.h"
#include "filter/platform/FilterAngles.h"

namespace {

// Copying through memcpy avoids the alignment and aliasing trouble of a direct load at an
// arbitrary offset in a byte buffer. The value is taken in the host's byte order.
uint32_t U32(const uint8_t* r, size_t off) { uint32_t v; std::memcpy(&v, r + off, 4); return v; }
double F64(const uint8_t* r, size_t off) { double v; std::memcpy(&v, r + off, 8); return v; }

// Offsets of the common part, read from the bytes rather than the struct.
void ExpectCommonDefaults(const uint8_t* r, uint32_t type, uint32_t size, uint32_t mask, uint32_t closed,
                          uint32_t combination, uint32_t movable)
{
    // Compares four bytes only: the tag has no terminator, because the type follows directly at
    // offset 4.
    EXPECT_EQ(std::memcmp(r, "FLAT", 4), 0);
    EXPECT_EQ(U32(r, 4), type);
    // The stored size covers the whole record, tail included: 2632 for a line, not the 2424 of the
    // common part.
    EXPECT_EQ(U32(r, 8), size);
    EXPECT_EQ(U32(r, 16), 0xFFFFFFFFu);
    EXPECT_EQ(U32(r, 20), mask);
    EXPECT_EQ(U32(r, 32), 1u);    // NestLayerNum
    EXPECT_EQ(U32(r, 36), 1u);    // process
    EXPECT_EQ(U32(r, 40), closed);
    EXPECT_EQ(U32(r, 44), combination);
    EXPECT_EQ(U32(r, 48), movable);
    EXPECT_EQ(U32(r, 60), 1u);    // NestFlag
    EXPECT_EQ(U32(r, 64), 3u);    // NestAngleIdx
    EXPECT_EQ(F64(r, 72), 0.0);
    // Of the four doubles starting at 72 only the first is 0; those at 80, 88 and 96 hold 999999.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(F64(r, 72 + 8 * i), 999999.0);
    EXPECT_EQ(U32(r, 104), 30u);  // NestPriority
    EXPECT_EQ(U32(r, 136), 0u);
    // One point at 144 and five more from 176, 32 bytes apart, all carry 10000 at their offset 24.
    // The last word read by the loop is at 176 + 128 + 24 = 328.
    EXPECT_EQ(U32(r, 144 + 24), 10000u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(U32(r, 176 + 32 * i + 24), 10000u);
    EXPECT_EQ(U32(r, 360), 0u);
    EXPECT_EQ(U32(r, 2420), 1u);  // enablePathOpt
}

// A zero point takes 32 bytes: three doubles of 0, then the word 10000 at offset 24, then a zero
// word. The 10000 is why callers of ExpectZeroExcept list off + 24 with length 4 for each such
// point.
bool ZeroPoint(const uint8_t* r, size_t off)
{
    return F64(r, off) == 0 && F64(r, off + 8) == 0 && F64(r, off + 16) == 0 && U32(r, off + 24) == 10000 &&
           U32(r, off + 28) == 0;
}

// Bytes that the tail defaults do not name are zero.
void ExpectZeroExcept(const uint8_t* r, size_t from, size_t to, const std::vector<std::pair<size_t, size_t>>& named)
{
    // The range includes from and excludes to. The pairs are offset and length, not begin and end:
    // {2432, 8} exempts bytes 2432 to 2439.
    for (size_t i = from; i < to; ++i) {
        bool inside = false;
        for (auto& n : named) inside = inside || (i >= n.first && i < n.first + n.second);
        if (!inside) {
            EXPECT_EQ(r[i], 0) << "byte " << i;
        }
    }
}
} // namespace

TEST(RecordInit, GraphRecordCarriesTheCommonDefaults)
{
    FlatGraphRecord rec;
    // With every byte set to 0xAB, a zero found later must have been written by the initialiser.
    std::memset(&rec, 0xAB, sizeof rec);
    EXPECT_EQ(InitFlatGraphRecord(&rec), &rec);
    ExpectCommonDefaults(reinterpret_cast<const uint8_t*>(&rec), 2, 2424, 0, 0, 0, 1);
    EXPECT_EQ(rec.GraphName[0], 0);
    EXPECT_EQ(rec.GraphPathName[259], 0);
}

TEST(RecordInit, ShapeRecordsCarryTheirTailDefaults)
{
    // Each initialiser takes and returns a raw byte pointer, so one loop can drive them all. The
    // fields after the pointer follow the parameter order of ExpectCommonDefaults.
    struct Case {
        uint8_t* (*init)(uint8_t*);
        uint32_t type, size, mask, closed, combination, movable;
    };
    // The delay record is the only row that is not movable. Drill and delay are the two with
    // combination 0, and the closed shapes are arc, polygon and rectangle.
    const Case cases[] = {
        {InitFlatLineRecord, 11, 2632, 0xF8, 0, 1, 1},   {InitFlatArcRecord, 8, 2504, 0xFA, 1, 1, 1},
        {InitFlatDrillRecord, 7, 2464, 0xF0, 0, 0, 1},   {InitFlatDelayRecord, 18, 2440, 0xF0, 0, 0, 0},
        {InitFlatPolygonRecord, 12, 2480, 0xFA, 1, 1, 1}, {InitFlatRectangleRecord, 13, 2880, 0xFA, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // The 64 spare bytes keep a small overrun inside the allocation, where it changes the
        // first byte after the record instead of corrupting the heap.
        std::vector<uint8_t> buf(c.size + 64, 0xCD);
        EXPECT_EQ(c.init(buf.data()), buf.data());
        ExpectCommonDefaults(buf.data(), c.type, c.size, c.mask, c.closed, c.combination, c.movable);
        EXPECT_EQ(buf[c.size], 0xCD) << "wrote past its record, type " << c.type;
    }

    // The tail buffers from here on start out zeroed, so the sweep at the end of each block proves
    // that the initialiser puts nothing nonzero outside the listed ranges.
    std::vector<uint8_t> line(2632);
    const uint8_t* l = InitFlatLineRecord(line.data());
    EXPECT_EQ(F64(l, 2432), 1000.0);
    EXPECT_EQ(F64(l, 2440), 1000.0);
    EXPECT_EQ(U32(l, 2448), 1000u);
    EXPECT_EQ(U32(l, 2452), 1u);
    EXPECT_EQ(U32(l, 2456), 3u);
    EXPECT_EQ(F64(l, 2464), 0.1);
    EXPECT_EQ(F64(l, 2472), 0.003);
    EXPECT_EQ(U32(l, 2520), 1u);
    EXPECT_EQ(U32(l, 2556), 0u);
    EXPECT_EQ(U32(l, 2560), 0xFFFFFFFFu);
    // The last point ends exactly at the record's end, 2600 + 32 = 2632.
    EXPECT_TRUE(ZeroPoint(l, 2600));
    ExpectZeroExcept(l, 2424, 2632,
                     {{2432, 8}, {2440, 8}, {2448, 4}, {2452, 4}, {2456, 4}, {2464, 8}, {2472, 8}, {2520, 4},
                      {2560, 4}, {2600 + 24, 4}});

    std::vector<uint8_t> arc(2504);
    const uint8_t* a = InitFlatArcRecord(arc.data());
    EXPECT_TRUE(ZeroPoint(a, 2424));
    EXPECT_EQ(F64(a, 2480), kPi / 4);
    // This is the angle at 2480 plus one full turn: pi/4 + 2 pi = 2.25 pi. The comparison is
    // exact, so the initialiser has to arrive at the same double.
    EXPECT_EQ(F64(a, 2488), 2.25 * kPi);
    ExpectZeroExcept(a, 2424, 2504, {{2424 + 24, 4}, {2480, 8}, {2488, 8}});

    std::vector<uint8_t> drill(2464);
    const uint8_t* d = InitFlatDrillRecord(drill.data());
    EXPECT_TRUE(ZeroPoint(d, 2424));
    ExpectZeroExcept(d, 2424, 2464, {{2424 + 24, 4}});

    std::vector<uint8_t> delay(2440);
    const uint8_t* dl = InitFlatDelayRecord(delay.data());
    EXPECT_EQ(F64(dl, 2432), 100.0);
    ExpectZeroExcept(dl, 2424, 2440, {{2432, 8}});

    std::vector<uint8_t> poly(2480);
    const uint8_t* p = InitFlatPolygonRecord(poly.data());
    EXPECT_TRUE(ZeroPoint(p, 2424));
    EXPECT_EQ(U32(p, 2456), 5u);
    EXPECT_EQ(F64(p, 2472), kPi / 2);
    ExpectZeroExcept(p, 2424, 2480, {{2424 + 24, 4}, {2456, 4}, {2472, 8}});

    std::vector<uint8_t> rect(2880);
    const uint8_t* rc = InitFlatRectangleRecord(rect.data());
    std::vector<std::pair<size_t, size_t>> named;
    // Four points from 2424 to 2551 are followed by eight from 2552 to 2807. The next point starts
    // at 2816, so the sweep also requires the eight bytes between 2808 and 2815 to be zero.
    for (size_t off : {2424, 2456, 2488, 2520}) { EXPECT_TRUE(ZeroPoint(rc, off)); named.push_back({off + 24, 4}); }
    for (size_t i = 0; i < 8; ++i) { EXPECT_TRUE(ZeroPoint(rc, 2552 + 32 * i)); named.push_back({2552 + 32 * i + 24, 4}); }
    EXPECT_TRUE(ZeroPoint(rc, 2816));
    named.push_back({2816 + 24, 4});
    EXPECT_EQ(rc[2876], 15);
    // A length of one byte keeps the three bytes after it, 2877 to 2879, inside the zero check.
    named.push_back({2876, 1});
    ExpectZeroExcept(rc, 2424, 2880, named);
}

TEST(RecordInit, ArrayBlockIsOneCopyOfTheUnitFrame)
{
    ArrayParamBlock p;
    std::memset(static_cast<void*>(&p), 0x5A, sizeof p);
    InitPointBlock(&p);
    // The centre has strength 0 here, whereas the adjust points carry 10000.
    EXPECT_EQ(p.center.strength, 0u);
    EXPECT_EQ(p.adjust[2].x, 10000.0);
    EXPECT_EQ(p.adjust[2].y, 10000.0);
    EXPECT_EQ(p.adjust[3].strength, 10000u);
    EXPECT_EQ(p.row, 1u);
    EXPECT_EQ(p.column, 1u);
    EXPECT_EQ(p.row_interval, 0.0);
    EXPECT_EQ(p.coord_type, 0u);
    EXPECT_EQ(p.Array_offset[2], 0.0);
    EXPECT_EQ(p.Array_firstCut, 1u);
    EXPECT_EQ(p.CopyLeftOver, 0u);
}

TEST(RecordInit, FontBlockAndCharacterTableAtTheirOffsets)
{
    auto font = std::make_unique<FontAttr>();
    std::memset(font.get(), 0x77, sizeof *font);
    InitFontAttr(font.get());
    const uint8_t* f = reinterpret_cast<const uint8_t*>(font.get());
    EXPECT_EQ(U32(f, 0), 0u);
    const char16_t face[] = u"Courier New";
    // sizeof face counts the terminator as well: 12 units of 2 bytes, so bytes 4 to 27 are
    // compared.
    EXPECT_EQ(std::memcmp(f + 4, face, sizeof face), 0);
    EXPECT_EQ(F64(f, 2056), 3000.0);
    EXPECT_EQ(F64(f, 2064), 2000.0);
    EXPECT_EQ(U32(f, 2104), 1u);
    EXPECT_EQ(F64(f, 2112), 100.0);
    EXPECT_EQ(F64(f, 2120), 0.0);
    EXPECT_EQ(U32(f, 2128), 3u);
    EXPECT_EQ(F64(f, 2136), 0.0);
    EXPECT_EQ(F64(f, 2144), 10.0);
    EXPECT_EQ(F64(f, 2152), 10.0);
    EXPECT_EQ(U32(f, 3200), 0u);
    EXPECT_EQ(f[2160], 0);

    auto table = std::make_unique<CharTable>();
    std::memset(table.get(), 0x77, sizeof *table);
    InitCharTable(table.get());
    const uint8_t* t = reinterpret_cast<const uint8_t*>(table.get());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(U32(t, 4 * i), 0u);
    // The 256 words fill bytes 12 to 1035, which is why the zero check below begins at 1036.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(U32(t, 12 + 4 * i), 1u);
    // ASSERT stops at the first bad byte, so a wrong table does not produce thousands of failure
    // messages.
    for (size_t i = 1036; i < sizeof(CharTable); ++i) ASSERT_EQ(t[i], 0) << i;
}

TEST(RecordInit, BarcodeParamsTakeTheDefaultsAndFreeTheirElements)
{
    // No initialiser is called here: the constructor alone has to supply the defaults checked
    // below.
    auto p = std::make_unique<BarcodeParams>();
    EXPECT_EQ(p->Height, 25400u);
    EXPECT_EQ(p->NarrowWidth, 330u);
    EXPECT_EQ(std::u16string(p->Text), u"TEXT");
    EXPECT_EQ(p->center.strength, 10000u);
    EXPECT_EQ(p->adjust[1].x, 10000.0);
    EXPECT_EQ(p->Bottom_Space, 10.0);
    EXPECT_EQ(p->Pdf_Row, 3u);
    EXPECT_EQ(p->QRCode_MaskNo, -1);
    EXPECT_EQ(p->DM_Radius, 165u);
    EXPECT_EQ(p->DM_RectSize, 330u);
    EXPECT_EQ(p->QRCode_ContentIdx, 4u);
    EXPECT_EQ(p->IgnoreLB, 0u);
    EXPECT_EQ(p->QRCode_Radius, 165u);
    EXPECT_EQ(p->QRCode_Interval, 50u);
    EXPECT_EQ(p->Fill_Attr.sweep_prec, 100.0);
    EXPECT_EQ(p->Fill_Attr.start_corner, 3u);
    EXPECT_EQ(p->DefaultTableName, 1u);
    EXPECT_EQ(p->QRcode_DelBlock_Num, 5u);
    EXPECT_EQ(p->CustomRows, 5u);
    EXPECT_EQ(p->CustomCols, 5u);
    EXPECT_EQ(p->TextFont.size1, 3000.0);
    EXPECT_EQ(p->CharTable.flag2[127], 1u);

    // Elements are the record's; a new initialisation frees them (ASan sees leaks).
    for (int i = 0; i < 3; ++i) p->Elements.AddTail(static_cast<ContentElement*>(std::malloc(64)));
    // A changed Height shows that the second initialisation restores plain fields as well as
    // emptying the list.
    p->Height = 1;
    InitTextAttr(p.get());
    EXPECT_EQ(p->Elements.GetCount(), 0u);
    EXPECT_EQ(p->Height, 25400u);
    // This element is still in the list when p goes out of scope, so it falls to the destructor of
    // BarcodeParams to free it.
    p->Elements.AddTail(static_cast<ContentElement*>(std::malloc(16)));
}
