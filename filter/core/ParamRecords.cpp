/*
 * Sets parameter blocks to their starting values and copies font and character tables. The
 * initialisers return the pointer they were given and do not accept null. Text fields have a fixed
 * size, so the copies end each text within its field and zero what follows.
 */
#include "ArrayParamBlock.h"
#include "BarcodeParams.h"
#include "CharTable.h"
#include "FontAttr.h"

#include <cstring>

namespace {
// Writes no terminator, so the field must already be zeroed and be longer than the text.
void PutText(char16_t* field, const char16_t* text)
{
    for (uint32_t i = 0; text[i]; ++i) field[i] = text[i];
}
} // namespace

ArrayParamBlock* InitPointBlock(ArrayParamBlock* p)
{
    *p = ArrayParamBlock{};
    // The centre has strength 0, while the corners below take the default full strength.
    p->center = GPoint(0, 0, 0, 0);
    p->adjust[0] = GPoint(0, 0);
    p->adjust[1] = GPoint(10000, 0);
    p->adjust[2] = GPoint(10000, 10000);
    p->adjust[3] = GPoint(0, 10000);
    p->row = 1;
    p->column = 1;
    p->Array_firstCut = 1;
    return p;
}

FontAttr* InitFontAttr(FontAttr* f)
{
    std::memset(f, 0, sizeof *f);
    PutText(f->face, u"Courier New");
    f->size1 = 3000.0;
    f->size2 = 2000.0;
    f->fill.sweep_dir = 1;
    f->fill.sweep_prec = 100.0;
    f->fill.start_corner = 3;
    f->value2144 = 10.0;
    f->value2152 = 10.0;
    return f;
}

CharTable* InitCharTable(CharTable* t)
{
    std::memset(t, 0, sizeof *t);
    for (uint32_t i = 0; i < 128; ++i) t->flag1[i] = t->flag2[i] = 1;
    return t;
}

BarcodeParams* InitTextAttr(BarcodeParams* p)
{
    // Fields are set one by one because the block contains Elements, an object with contents of
    // its own that must be emptied by DeleteAll and not overwritten with zeros.
    p->adjust[0] = GPoint(0, 0);
    p->adjust[1] = GPoint(10000, 0);
    p->adjust[2] = GPoint(10000, 10000);
    p->adjust[3] = GPoint(0, 10000);
    p->center = GPoint(0, 0, 0, kFullStrength);
    p->Type = 0;
    p->Height = 25400;
    p->NarrowWidth = 330;
    // The zeros left here terminate the text that PutText writes next.
    std::memset(p->Text, 0, sizeof p->Text);
    PutText(p->Text, u"TEXT");
    p->Code39Checksum = p->Reverse = p->BWReverse = p->FixedSize = p->ShortPDF417 = 0;
    p->Top_Space = p->Left_Space = p->Middle_Space = p->Right_Space = p->Bottom_Space = 10.0;
    p->Pdf_ErrorLevel = 0;
    p->Pdf_Row = p->Pdf_Col = 3;
    p->QRCode_Level = p->QRCode_Version = 0;
    p->QRCode_AutoExtent = 1;
    p->QRCode_MaskNo = -1;
    p->DM_Row = p->DM_Col = 10;
    p->DM_AutoSize = 1;
    p->DM_FillMode = 0;
    p->DM_FillInterval = 50;
    p->DM_Radius = 165;
    p->DM_RectSize = 330;
    p->DM_PointDelay = 10000;
    p->DM_DotBegin = 0;
    p->QRCode_ContentIdx = 4;
    p->IgnoreLB = p->IgnoreSpace = 0;
    p->QRCode_DotBegin = p->QRCode_FollMode = 0;
    p->QRCode_PointDelay = 10000;
    p->QRCode_Radius = 165;
    p->QRCode_Size = 330;
    p->QRCode_Interval = 50;
    p->QRCode_MultipleDotN = 1;
    p->Fill_Attr = FillAttr{1, 0, 100.0, 0.0, 3, 0};
    p->Fill = 0;
    for (double& m : p->Barcode_RectMask) m = 0.0;
    p->SaveInDB = p->CheckMarked = 0;
    p->DefaultTableName = 1;
    std::memset(p->TableName, 0, sizeof p->TableName);
    p->QRcode_DelBlock = 0;
    p->QRcode_DelBlock_Num = 5;
    p->ContentEnabled = p->ContentReserved1 = p->ContentReserved2 = 0;
    p->Elements.DeleteAll();
    InitFontAttr(&p->TextFont);
    InitCharTable(&p->CharTable);
    p->AztecFlag1 = p->AztecFlag2 = 0;
    p->CustomRows = p->CustomCols = 5;
    return p;
}

namespace {
// Up to the terminator within the field; the rest of the target field is zeroed.
void CopyFieldText(char16_t* dst, const char16_t* src, uint32_t units)
{
    uint32_t n = 0;
    while (n < units && src[n]) ++n;
    // A source with no terminator in the field loses its last unit to make room for one: with 260
    // units, 259 are copied and the last is zero.
    if (n == units) n = units - 1;
    std::memmove(dst, src, n * sizeof(char16_t));
    // Zeroing the tail keeps remains of a longer old text out of the field.
    std::memset(dst + n, 0, (units - n) * sizeof(char16_t));
}
} // namespace

void FontAttr::CopyFrom(const FontAttr& o)
{
    // Copying onto itself is skipped; there is nothing to do.
    if (this == &o) return;
    mode = o.mode;
    CopyFieldText(face, o.face, 1024);
    size1 = o.size1;
    size2 = o.size2;
    value2072 = o.value2072;
    value2080 = o.value2080;
    word2088 = o.word2088;
    layer_id = o.layer_id;
    word2096 = o.word2096;
    fill = o.fill;
    value2136 = o.value2136;
    value2144 = o.value2144;
    value2152 = o.value2152;
    CopyFieldText(font_path, o.font_path, 260);
    CopyFieldText(font_path2, o.font_path2, 260);
    word3200 = o.word3200;
}

void CharTable::CopyFrom(const CharTable& o)
{
    // This check is needed as well as quick, because memcpy must not be given overlapping source
    // and target.
    if (this == &o) return;
    std::memcpy(words, o.words, sizeof words);
    std::memcpy(flag1, o.flag1, sizeof flag1);
    std::memcpy(flag2, o.flag2, sizeof flag2);
    // Texts go through CopyFieldText and not memcpy, so whatever follows a terminator in the
    // source is not carried over.
    for (uint32_t i = 0; i < 128; ++i) CopyFieldText(texts[i], o.texts[i], 256);
}
