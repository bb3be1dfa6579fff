#pragma once
#include <cstdint>

#include "CharTable.h"
#include "ContentElementList.h"
#include "FillAttr.h"
#include "FontAttr.h"
#include "GPoint.h"

struct BarcodeParams;

// The barcode defaults with a 25400 high symbol, text "TEXT" and an empty element
// list (elements already there are freed), the font block and character table
// from their initialisers.
BarcodeParams* InitTextAttr(BarcodeParams* p);

// Every attribute of a barcode, set and read in one piece. The record owns the
// elements of its list (blocks from std::malloc) and frees them when it goes.
struct BarcodeParams {
    GPoint adjust[4];
    GPoint center;
    uint32_t Type;
    uint32_t Height;
    uint32_t NarrowWidth;
    char16_t Text[3072];
    uint32_t Code39Checksum;
    uint32_t Reverse;
    uint32_t BWReverse;
    uint32_t FixedSize;
    uint32_t ShortPDF417;
    double Top_Space;
    double Left_Space;
    double Middle_Space;
    double Right_Space;
    double Bottom_Space;
    uint32_t Pdf_ErrorLevel;
    uint32_t Pdf_Row;
    uint32_t Pdf_Col;
    uint32_t QRCode_Level;
    uint32_t QRCode_Version;
    uint32_t QRCode_AutoExtent;
    int32_t QRCode_MaskNo;
    uint32_t DM_Row;
    uint32_t DM_Col;
    uint32_t DM_AutoSize;
    uint32_t DM_FillMode;
    uint32_t DM_FillInterval;
    uint32_t DM_Radius;
    uint32_t DM_RectSize;
    uint32_t DM_PointDelay;
    uint32_t DM_DotBegin;
    uint32_t QRCode_ContentIdx;
    uint32_t IgnoreLB;
    uint32_t IgnoreSpace;
    uint32_t QRCode_DotBegin;
    uint32_t QRCode_FollMode;
    uint32_t QRCode_PointDelay;
    uint32_t QRCode_Radius;
    uint32_t QRCode_Size;
    uint32_t QRCode_Interval;
    uint32_t QRCode_MultipleDotN;
    FillAttr Fill_Attr;
    uint32_t Fill;
    double Barcode_RectMask[4];  // left, top, right, bottom
    uint32_t SaveInDB;
    uint32_t CheckMarked;
    uint32_t DefaultTableName;
    char16_t TableName[256];
    uint32_t QRcode_DelBlock;
    uint32_t QRcode_DelBlock_Num;
    uint32_t ContentEnabled;
    uint32_t ContentReserved1;
    uint32_t ContentReserved2;
    ContentElementList Elements;
    FontAttr TextFont;
    struct CharTable CharTable;
    uint32_t AztecFlag1;
    uint32_t AztecFlag2;
    uint32_t CustomRows;
    uint32_t CustomCols;

    BarcodeParams() { InitTextAttr(this); }
    BarcodeParams(const BarcodeParams&) = delete;
    BarcodeParams& operator=(const BarcodeParams&) = delete;
};
