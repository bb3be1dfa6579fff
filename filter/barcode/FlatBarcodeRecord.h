/*
 * Lays out a barcode record as one block of fields at fixed byte offsets, with a second graph
 * record embedded in the middle. The assertions at the end pin the offsets, so a resized type or
 * an inserted field stops the build instead of shifting the data behind it. EmbeddedRecord is the
 * separate form of the embedded part: its three words match ContentReserved1, ContentReserved2 and
 * zero7344, since 4912 + 2436 = 7348.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "filter/core/CharTable.h"
#include "filter/core/FillAttr.h"
#include "filter/core/FlatGraphRecord.h"
#include "filter/core/FlatPoint.h"
#include "filter/core/FontAttr.h"

// The common part of a graph record that a barcode carries inside its own
// record, with three words: 2436 bytes (and padding in memory).
struct EmbeddedRecord {
    FlatGraphRecord common;
    uint32_t words[3];
    EmbeddedRecord();
    void CopyFrom(const EmbeddedRecord& other);
};
// Measured to the end of words, because sizeof would also count the padding after them.
static_assert(offsetof(EmbeddedRecord, words) + sizeof(EmbeddedRecord::words) == 2436,
              "embedded record carries 2436 bytes");

// Record of a barcode (type 4): the common part, every attribute, the text, the
// font block and character table; the content elements follow at 77680.
struct FlatBarcodeRecord {
    FlatGraphRecord common;
    // Four points of 32 bytes each, 128 in all, reach 2552.
    FlatPoint adjust[4];              // 2424
    double center[3];                 // 2552
    uint32_t centerStrength;
    // Brings the words that follow to 2584. The reserved fields make gaps visible that the
    // compiler would otherwise fill silently.
    uint32_t reserved2580;
    uint32_t Type;                    // 2584
    uint32_t Height;
    uint32_t NarrowWidth;
    // 1024 units take 2048 bytes, so the next word is at 4644.
    char16_t Text[1024];              // 2596
    uint32_t Code39Checksum;          // 4644
    uint32_t Reverse;
    uint32_t BWReverse;
    uint32_t ShortPDF417;
    // The four flags before it end at 4660, which is no multiple of 8; this word moves the doubles
    // to 4664.
    uint32_t reserved4660;
    double spaces[5];                 // 4664: top, left, middle, right, bottom
    uint32_t Pdf_ErrorLevel;          // 4704
    uint32_t Pdf_Row;
    uint32_t Pdf_Col;
    uint32_t QRCode_Level;
    uint32_t QRCode_Version;
    uint32_t QRCode_AutoExtent;
    // Signed, unlike the words around it, so it can carry a negative number.
    int32_t QRCode_MaskNo;            // 4728
    uint32_t reserved4732;
    double unit;                      // 4736
    uint32_t DM_Row;                  // 4744
    uint32_t DM_Col;
    uint32_t DM_AutoSize;
    uint32_t DM_FillMode;
    uint32_t DM_FillInterval;
    uint32_t DM_Radius;
    uint32_t DM_RectSize;
    uint32_t DM_PointDelay;
    uint32_t DM_DotBegin;
    uint32_t QRCode_DotBegin;         // 4780
    uint32_t QRCode_FollMode;
    uint32_t QRCode_PointDelay;
    uint32_t QRCode_Radius;
    uint32_t QRCode_Size;
    uint32_t QRCode_Interval;         // 4800
    uint32_t FixedSize;
    uint32_t IgnoreLB;
    uint32_t IgnoreSpace;
    uint32_t QRCode_ContentIdx;       // 4816
    uint32_t QRCode_MultipleDotN;
    uint32_t QRcode_DelBlock;
    uint32_t QRcode_DelBlock_Num;
    // Takes 32 bytes, up to Fill at 4864.
    FillAttr Fill_Attr;               // 4832
    uint32_t Fill;                    // 4864
    uint32_t reserved4868;
    // Two opposite corners as x, y, x, y. GBarcode treats the mask as empty when the two x or the
    // two y values are equal.
    double Barcode_RectMask[4];       // 4872
    uint32_t ContentEnabled;          // 4904
    uint32_t reserved4908;
    // 2424 bytes, the same type as common at the start, so the next word is at 7336.
    FlatGraphRecord embedded;         // 4912
    uint32_t ContentReserved1;        // 7336
    uint32_t ContentReserved2;
    uint32_t zero7344;
    uint32_t reserved7348;
    uint32_t SaveInDB;                // 7352
    uint32_t CheckMarked;
    uint32_t DefaultTableName;
    // 512 bytes, ending at 7876; the reserved word then brings TextFont to a multiple of 8.
    char16_t TableName[256];          // 7364
    uint32_t reserved7876;
    FontAttr TextFont;                // 7880
    // The word struct is needed because the member has the name of its type and hides it inside
    // this record.
    struct CharTable CharTable;       // 11088
    uint32_t AztecFlag1;              // 77660
    uint32_t AztecFlag2;
    uint32_t CustomRows;
    uint32_t CustomCols;
    // Fills the record up to 77680, a multiple of 8, so no hidden padding lies between it and the
    // elements.
    uint32_t reserved77676;
};
// The elements start where this struct ends, so its size is part of the layout just as the offsets
// are.
static_assert(sizeof(FlatBarcodeRecord) == 77680, "barcode record is 77680 bytes before its elements");
static_assert(offsetof(FlatBarcodeRecord, adjust) == 2424, "adjust at 2424");
static_assert(offsetof(FlatBarcodeRecord, center) == 2552, "center at 2552");
static_assert(offsetof(FlatBarcodeRecord, Type) == 2584, "Type at 2584");
static_assert(offsetof(FlatBarcodeRecord, Text) == 2596, "Text at 2596");
static_assert(offsetof(FlatBarcodeRecord, Code39Checksum) == 4644, "Code39Checksum at 4644");
static_assert(offsetof(FlatBarcodeRecord, spaces) == 4664, "spaces at 4664");
static_assert(offsetof(FlatBarcodeRecord, Pdf_ErrorLevel) == 4704, "Pdf_ErrorLevel at 4704");
static_assert(offsetof(FlatBarcodeRecord, QRCode_MaskNo) == 4728, "QRCode_MaskNo at 4728");
static_assert(offsetof(FlatBarcodeRecord, unit) == 4736, "unit at 4736");
static_assert(offsetof(FlatBarcodeRecord, DM_Row) == 4744, "DM_Row at 4744");
static_assert(offsetof(FlatBarcodeRecord, QRCode_DotBegin) == 4780, "QRCode_DotBegin at 4780");
static_assert(offsetof(FlatBarcodeRecord, QRCode_Interval) == 4800, "QRCode_Interval at 4800");
static_assert(offsetof(FlatBarcodeRecord, QRCode_ContentIdx) == 4816, "QRCode_ContentIdx at 4816");
static_assert(offsetof(FlatBarcodeRecord, Fill_Attr) == 4832, "Fill_Attr at 4832");
static_assert(offsetof(FlatBarcodeRecord, Fill) == 4864, "Fill at 4864");
static_assert(offsetof(FlatBarcodeRecord, Barcode_RectMask) == 4872, "mask at 4872");
static_assert(offsetof(FlatBarcodeRecord, ContentEnabled) == 4904, "ContentEnabled at 4904");
static_assert(offsetof(FlatBarcodeRecord, embedded) == 4912, "embedded record at 4912");
static_assert(offsetof(FlatBarcodeRecord, ContentReserved1) == 7336, "ContentReserved1 at 7336");
static_assert(offsetof(FlatBarcodeRecord, zero7344) == 7344, "zero word at 7344");
static_assert(offsetof(FlatBarcodeRecord, SaveInDB) == 7352, "SaveInDB at 7352");
static_assert(offsetof(FlatBarcodeRecord, TableName) == 7364, "TableName at 7364");
static_assert(offsetof(FlatBarcodeRecord, TextFont) == 7880, "TextFont at 7880");
static_assert(offsetof(FlatBarcodeRecord, CharTable) == 11088, "CharTable at 11088");
static_assert(offsetof(FlatBarcodeRecord, AztecFlag1) == 77660, "AztecFlag1 at 77660");
static_assert(offsetof(FlatBarcodeRecord, CustomCols) == 77672, "CustomCols at 77672");
