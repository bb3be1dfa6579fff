/*
 * Turns a barcode into one contiguous record and back: a fixed FlatBarcodeRecord followed by the
 * content elements, packed back to back with no count or offsets. Reading runs from FromFlat,
 * which checks length and type, through the constructor, which lays the record's fields over the
 * defaults, to a loop that appends the elements. Writing measures the whole record first, fills a
 * zeroed fixed part and then appends the elements in list order. Both directions take an element's
 * length from ContentElementSize, and ReadFlatFields and WriteFlat must map each field to the same
 * place, so a change to one needs the matching change in the other.
 */
#include <cstring>
#include "filter/core/FlatSizeLimit.h"
#include <memory>

#include "filter/barcode/content/ContentFormat.h"
#include "GBarcode.h"
#include "filter/core/GGroup.h"

namespace {
constexpr uint32_t kFixedSize = sizeof(FlatBarcodeRecord);

// The fifth member of the flat point has no counterpart in GPoint; it is written as 0 and ignored
// on reading.
FlatPoint ToFlatPoint(const GPoint& p) { return FlatPoint{p.x, p.y, p.z, p.strength, 0}; }
GPoint FromFlatPoint(const FlatPoint& p) { return GPoint(p.x, p.y, p.z, p.strength); }

// Record size for the element list; 64-bit so that no list can wrap it.
uint64_t RecordSize(const GBarcode::ElementList& elements)
{
    uint64_t size = kFixedSize;
    // A type of size 0 adds nothing here, and WriteFlat skips the same elements, so the total
    // matches the bytes written.
    for (auto pos = elements.GetHeadPosition(); pos; pos = elements.GetNext(pos))
        size += ContentElementSize((*pos)->type);
    return size;
}
} // namespace

GBarcode::GBarcode(const uint8_t* record) : GGraph(record)
{
    // The defaults have to come first: in the other order they would replace the values just read
    // from the record.
    SetDefaults();
    ReadFlatFields(record);
}

GBarcode* GBarcode::FromFlat(const uint8_t* record, uint32_t size, int)
{
    // This length check covers the type read at offset 4 and also the constructor, which takes no
    // size and copies the whole fixed part.
    if (!record || size < kFixedSize) return nullptr;
    uint32_t type;
    std::memcpy(&type, record + 4, 4);
    if (type != GT_BARCODE) return nullptr;
    // The caller owns the returned barcode. In the loop below, off starts at no more than size and
    // grows by at most size - off, so the unsigned subtraction cannot wrap.
    GBarcode* b = new GBarcode(record);
    // Elements one after another while a whole known one fits.
    for (uint32_t off = kFixedSize; size - off >= sizeof(ContentElement);) {
        uint32_t elementType;
        std::memcpy(&elementType, record + off, 4);
        const uint32_t esize = ContentElementSize(elementType);
        // A size of 0 would keep off in place forever. Without a known length the next element
        // cannot be found either, so reading ends here and the barcode keeps the elements read so
        // far.
        if (!esize || esize > size - off) break;
        ContentElement* e = NewContentElement(elementType);
        if (!e) break;
        std::memcpy(static_cast<void*>(e), record + off, esize);
        b->Elements.AddTail(e);
        off += esize;
    }
    return b;
}

void GBarcode::ReadFlatFields(const uint8_t* record)
{
    // The fixed part is read through a copy, so no field is read at an odd address.
    std::unique_ptr<FlatBarcodeRecord> r(new FlatBarcodeRecord);
    std::memcpy(static_cast<void*>(r.get()), record, sizeof *r);
    StoreLabelPoint(LabelPointRef(), 0);
    InvalidateBox();
    for (int i = 0; i < 4; ++i) adjust[i] = FromFlatPoint(r->adjust[i]);
    center = GPoint(r->center[0], r->center[1], r->center[2], r->centerStrength);
    Type = r->Type;
    Height = r->Height;
    NarrowWidth = r->NarrowWidth;
    // The capacities differ: 1024 units in the record against 3072 in Text, so both are passed,
    // here and in WriteFlat.
    CopyField(Text, kTextUnits, r->Text, 1024);
    Code39Checksum = r->Code39Checksum;
    Reverse = r->Reverse;
    BWReverse = r->BWReverse;
    ShortPDF417 = r->ShortPDF417;
    // The order in the record is top, left, middle, right, bottom; WriteFlat uses the same
    // indices.
    Top_Space = r->spaces[0];
    Left_Space = r->spaces[1];
    Middle_Space = r->spaces[2];
    Right_Space = r->spaces[3];
    Bottom_Space = r->spaces[4];
    Pdf_ErrorLevel = r->Pdf_ErrorLevel;
    Pdf_Row = r->Pdf_Row;
    Pdf_Col = r->Pdf_Col;
    // The stored number is cast as it is. For a QR Code, OptionsInRange refuses a level above H
    // before anything is encoded.
    QRCode_Level = static_cast<QrLevel>(r->QRCode_Level);
    QRCode_Version = r->QRCode_Version;
    QRCode_AutoExtent = r->QRCode_AutoExtent;
    QRCode_MaskNo = r->QRCode_MaskNo;
    DM_Row = r->DM_Row;
    DM_Col = r->DM_Col;
    DM_AutoSize = r->DM_AutoSize;
    DM_FillMode = ModuleFillMode(r->DM_FillMode);
    DM_FillInterval = r->DM_FillInterval;
    DM_Radius = r->DM_Radius;
    DM_RectSize = r->DM_RectSize;
    DM_PointDelay = r->DM_PointDelay;
    DM_DotBegin = r->DM_DotBegin;
    QRCode_DotBegin = r->QRCode_DotBegin;
    QRCode_FollMode = ModuleFillMode(r->QRCode_FollMode);
    QRCode_PointDelay = r->QRCode_PointDelay;
    QRCode_Radius = r->QRCode_Radius;
    QRCode_Size = r->QRCode_Size;
    QRCode_Interval = r->QRCode_Interval;
    FixedSize = r->FixedSize;
    IgnoreLB = r->IgnoreLB;
    IgnoreSpace = r->IgnoreSpace;
    QRCode_ContentIdx = static_cast<QrMode>(r->QRCode_ContentIdx);
    QRCode_MultipleDotN = r->QRCode_MultipleDotN;
    QRcode_DelBlock = r->QRcode_DelBlock;
    QRcode_DelBlock_Num = r->QRcode_DelBlock_Num;
    Fill_Attr = r->Fill_Attr;
    Fill = r->Fill;
    for (int i = 0; i < 4; ++i) Barcode_RectMask[i] = r->Barcode_RectMask[i];
    ContentEnabled = r->ContentEnabled;
    ContentReserved1 = r->ContentReserved1;
    ContentReserved2 = r->ContentReserved2;
    SaveInDB = r->SaveInDB;
    CheckMarked = r->CheckMarked;
    DefaultTableName = r->DefaultTableName;
    // Copies all 256 units whatever they hold, so the array in the record must be at least as
    // large as TableName.
    std::memcpy(TableName, r->TableName, sizeof TableName);
    TextFont.CopyFrom(r->TextFont);
    CharTable.CopyFrom(r->CharTable);
    AztecFlag1 = r->AztecFlag1;
    AztecFlag2 = r->AztecFlag2;
    CustomRows = r->CustomRows;
    CustomCols = r->CustomCols;
    // Until it is generated, the readable text is what the record showed, else the text.
    if (r->common.bShowTextFLAG)
        CopyField(ResultText, kTextUnits, r->common.ShowText, 256);
    else
        CopyField(ResultText, kTextUnits, Text, kTextUnits);
}

// Can be called twice: a null or short buffer yields the size needed with LastError 4, and a
// second call with that capacity writes the record. A return of 0 means that no record can be
// made, because the barcode is invalid or its record too large.
uint32_t GBarcode::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    LastError = 0;
    if (!IsValid()) {
        LastError = 1;
        return 0;
    }
    const uint64_t size64 = RecordSize(Elements);
    // The limit is tested on the 64-bit sum, before the narrowing on the next line could cut it.
    if (flatsize::Exceeds(size64)) return 0;
    const uint32_t size = uint32_t(size64);
    if (!buffer || capacity < size) {
        LastError = 4;
        return size;
    }
    // Built zeroed, so reserved bytes and text tails carry nothing stale.
    std::unique_ptr<FlatBarcodeRecord> r(new FlatBarcodeRecord());
    // The common part receives the full size, elements included, not just that of the fixed part.
    WriteFlatCommon(reinterpret_cast<uint8_t*>(&r->common), size);
    r->common.SetShowText(ShowTextFlag(), ResultText);
    for (int i = 0; i < 4; ++i) r->adjust[i] = ToFlatPoint(adjust[i]);
    r->center[0] = center.x;
    r->center[1] = center.y;
    r->center[2] = center.z;
    r->centerStrength = center.strength;
    r->Type = Type;
    r->Height = Height;
    r->NarrowWidth = NarrowWidth;
    CopyField(r->Text, 1024, Text, kTextUnits);
    r->Code39Checksum = Code39Checksum;
    r->Reverse = Reverse;
    r->BWReverse = BWReverse;
    r->ShortPDF417 = ShortPDF417;
    r->spaces[0] = Top_Space;
    r->spaces[1] = Left_Space;
    r->spaces[2] = Middle_Space;
    r->spaces[3] = Right_Space;
    r->spaces[4] = Bottom_Space;
    r->Pdf_ErrorLevel = Pdf_ErrorLevel;
    r->Pdf_Row = Pdf_Row;
    r->Pdf_Col = Pdf_Col;
    r->QRCode_Level = static_cast<uint32_t>(QRCode_Level);
    r->QRCode_Version = QRCode_Version;
    r->QRCode_AutoExtent = QRCode_AutoExtent;
    r->QRCode_MaskNo = QRCode_MaskNo;
    r->unit = Unit();
    r->DM_Row = DM_Row;
    r->DM_Col = DM_Col;
    r->DM_AutoSize = DM_AutoSize;
    r->DM_FillMode = uint32_t(DM_FillMode);
    r->DM_FillInterval = DM_FillInterval;
    r->DM_Radius = DM_Radius;
    r->DM_RectSize = DM_RectSize;
    r->DM_PointDelay = DM_PointDelay;
    r->DM_DotBegin = DM_DotBegin;
    r->QRCode_DotBegin = QRCode_DotBegin;
    r->QRCode_FollMode = uint32_t(QRCode_FollMode);
    r->QRCode_PointDelay = QRCode_PointDelay;
    r->QRCode_Radius = QRCode_Radius;
    r->QRCode_Size = QRCode_Size;
    r->QRCode_Interval = QRCode_Interval;
    r->FixedSize = FixedSize;
    r->IgnoreLB = IgnoreLB;
    r->IgnoreSpace = IgnoreSpace;
    r->QRCode_ContentIdx = static_cast<uint32_t>(QRCode_ContentIdx);
    r->QRCode_MultipleDotN = QRCode_MultipleDotN;
    r->QRcode_DelBlock = QRcode_DelBlock;
    r->QRcode_DelBlock_Num = QRcode_DelBlock_Num;
    r->Fill_Attr = Fill_Attr;
    r->Fill = Fill;
    for (int i = 0; i < 4; ++i) r->Barcode_RectMask[i] = Barcode_RectMask[i];
    r->ContentEnabled = ContentEnabled;
    r->embedded = EmbeddedRecord.common;
    r->ContentReserved1 = ContentReserved1;
    r->ContentReserved2 = ContentReserved2;
    r->zero7344 = 0;
    r->SaveInDB = SaveInDB;
    r->CheckMarked = CheckMarked;
    r->DefaultTableName = DefaultTableName;
    std::memcpy(r->TableName, TableName, sizeof TableName);
    r->TextFont.CopyFrom(TextFont);
    r->CharTable.CopyFrom(CharTable);
    r->AztecFlag1 = AztecFlag1;
    r->AztecFlag2 = AztecFlag2;
    r->CustomRows = CustomRows;
    r->CustomCols = CustomCols;
    // The record is assembled apart and copied in one go, so the caller's buffer needs no
    // particular alignment.
    std::memcpy(buffer, r.get(), kFixedSize);
    uint8_t* out = buffer + kFixedSize;
    for (auto pos = Elements.GetHeadPosition(); pos; pos = Elements.GetNext(pos)) {
        const uint32_t esize = ContentElementSize((*pos)->type);
        // Skipped just as RecordSize counts it, as 0 bytes, so out ends exactly at buffer + size.
        if (!esize) continue;
        std::memcpy(out, *pos, esize);
        out += esize;
    }
    return size;
}
