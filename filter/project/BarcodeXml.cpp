// The project-file element "barcode" (members of ProjectXml).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "filter/barcode/BarcodeSymbology.h"
#include "filter/barcode/GBarcode.h"
#include "filter/core/BarcodeParams.h"
#include "filter/core/SString.h"
#include "GraphXmlAttrs.h"
#include "ProjectXml.h"

namespace {
using A = GraphXmlAttrs;

// The symbology names of the "Type" attribute: the enumerators' own names, in their order.
const char* const kSymbologyNames[] = {
    "BARCODE_CODE39",     "BARCODE_CODE93",       "BARCODE_CODE128A",  "BARCODE_CODE128B",
    "BARCODE_CODE128C",   "BARCODE_CODE128Auto",  "BARCODE_EAN128A",   "BARCODE_EAN128B",
    "BARCODE_EAN128C",    "BARCODE_EAN_13",       "BARCODE_EAN_8",     "BARCODE_UPC_A",
    "BARCODE_UPC_E",      "BARCODE_CODE25",       "BARCODE_ITF25",     "BARCODE_CODABAR",
    "BARCODE_PDF417",     "BARCODE_DATAMATRIX",   "BARCODE_QRCODE",    "BARCODE_AZTEC",
    "BARCODE_GS1_DATAMATRIX", "BARCODE_GS1_128",  "BARCODE_CUSTOMIZE",
};
constexpr uint32_t kSymbologyCount = sizeof kSymbologyNames / sizeof kSymbologyNames[0];
// Stops the build when an enumerator is added without a name. It checks only the count, so the
// order of the table has to be kept by hand.
static_assert(kSymbologyCount == BARCODE_CUSTOMIZE + 1, "one name per symbology");

// A name, or a number n read as n below 5 and n + 1 from 5 on; anything else, and an
// index past the table, gives 0.
uint32_t SymbologyIndex(const SString& value)
{
    bool digits = true;
    // A sign is not a digit, so "-1" is compared with the names and ends as 0.
    for (const char* p = value.CStr(); *p; ++p)
        digits = digits && *p >= '0' && *p <= '9';
    if (digits) {
        const int64_t n = value.ToInt();
        // Index 5, BARCODE_CODE128Auto, cannot be reached by number: 4 gives BARCODE_CODE128C and
        // 5 gives index 6, BARCODE_EAN128A. The highest usable number is 21, which gives 22,
        // BARCODE_CUSTOMIZE; 22 becomes 23, past the table, and so 0.
        const int64_t index = n < 5 ? n : n + 1;
        return index >= 0 && index < int64_t(kSymbologyCount) ? uint32_t(index) : 0;
    }
    for (uint32_t i = 0; i < kSymbologyCount; ++i)
        if (value.Compare(kSymbologyNames[i]) == 0)
            return i;
    return 0;
}

// Capacity counts char16_t units, not bytes, and must be at least 1. A missing attribute leaves
// the field as it was.
void ReadText(const SXmlElem& e, const char* name, char16_t* field, uint32_t capacity)
{
    if (!A::Has(e, name))
        return;
    // One unit is held back for the terminating zero: a field of 256 takes at most 255 units of
    // text.
    const std::u16string w = A::Text(e, name, capacity - 1);
    // Clearing the whole field first supplies the terminator and removes the tail of a longer
    // earlier text.
    std::memset(field, 0, capacity * sizeof(char16_t));
    std::memcpy(field, w.data(), w.size() * sizeof(char16_t));
}

// These helpers pass the field's present value as the fallback, so a missing attribute changes
// nothing. The casts carry the full unsigned range through a signed reader: 0xFFFFFFFF travels as
// -1 and comes back unchanged.
void U32(const SXmlElem& e, const char* name, uint32_t& field) { field = uint32_t(A::Int(e, name, int32_t(field))); }
void Flag(const SXmlElem& e, const char* name, uint32_t& field) { field = A::Bool(e, name, field); }
void Real(const SXmlElem& e, const char* name, double& field) { field = A::Real(e, name, field); }
} // namespace

// Collects everything in a fresh BarcodeParams and gives it to the barcode in one call at the end;
// only the common attributes go to the barcode directly. Attributes that are missing mostly keep
// the value of the new block, and the exceptions are marked below.
void ProjectXml::ReadBarcodeElement(const SXmlElem* element, const GGraph* parent, GBarcode* barcode)
{
    if (!element || !barcode)
        return;
    const SXmlElem& e = *element;
    // Kept on the heap because the block is large: its Text field alone has 3072 units, or 6144
    // bytes.
    std::unique_ptr<BarcodeParams> p(new BarcodeParams);
    A::ReadCommon(*this, e, parent, *barcode, A::ReadRules{});
    if (A::Has(e, "center")) {
        int32_t xyz[3];
        A::CommaInts(e.PickupAttr("center").CStr(), xyz, 3);
        p->center = GPoint(xyz[0], xyz[1], xyz[2], kFullStrength);
    }
    if (A::Has(e, "adjust"))
        A::SemicolonPoints(e.PickupAttr("adjust").CStr(), p->adjust, 4);
    // Without this child the symbology and all its settings keep their initial values, while Fill
    // and Fill_Attr are still read.
    if (const SXmlElem* b = e.FindChild("Barcode_Attr")) {
        if (A::Has(*b, "Type"))
            p->Type = SymbologyIndex(b->PickupAttr("Type"));
        U32(*b, "Height", p->Height);
        U32(*b, "NarrowWidth", p->NarrowWidth);
        U32(*b, "QRCode_MultipleDotN", p->QRCode_MultipleDotN);
        ReadText(*b, "Text", p->Text, 3072);
        // Text may also stand on the barcode element itself. Being read second, that one wins when
        // both are present.
        ReadText(e, "Text", p->Text, 3072);
        Flag(*b, "Code39Checksum", p->Code39Checksum);
        Flag(*b, "Reverse", p->Reverse);
        Flag(*b, "BWReverse", p->BWReverse);
        // Falls back to 0, not to the block's present value.
        p->FixedSize = A::Bool(*b, "FixedSize", 0);
        Flag(*b, "ShortPDF417", p->ShortPDF417);
        Flag(*b, "CheckMarked", p->CheckMarked);
        // A file without SaveInDB takes the value of CheckMarked, so this line must stay after the
        // one that reads CheckMarked. With CheckMarked set to 1 and no SaveInDB, both end as 1.
        p->SaveInDB = A::Bool(*b, "SaveInDB", p->CheckMarked);
        Flag(*b, "DefaultTableName", p->DefaultTableName);
        ReadText(*b, "TableName", p->TableName, 256);
        Flag(*b, "IgnoreLB", p->IgnoreLB);
        Flag(*b, "IgnoreSpace", p->IgnoreSpace);
        Real(*b, "Top_Space", p->Top_Space);
        Real(*b, "Left_Space", p->Left_Space);
        Real(*b, "Middle_Space", p->Middle_Space);
        Real(*b, "Right_Space", p->Right_Space);
        Real(*b, "Bottom_Space", p->Bottom_Space);
        U32(*b, "Pdf_ErrorLevel", p->Pdf_ErrorLevel);
        U32(*b, "Pdf_Row", p->Pdf_Row);
        U32(*b, "Pdf_Col", p->Pdf_Col);
        U32(*b, "QRCode_Level", p->QRCode_Level);
        U32(*b, "QRCode_Version", p->QRCode_Version);
        Flag(*b, "QRCode_AutoExtent", p->QRCode_AutoExtent);
        p->QRCode_MaskNo = A::Int(*b, "QRCode_MaskNo", p->QRCode_MaskNo);
        U32(*b, "QRCode_FollMode", p->QRCode_FollMode);
        U32(*b, "QRCode_PointDelay", p->QRCode_PointDelay);
        U32(*b, "QRCode_Radius", p->QRCode_Radius);
        U32(*b, "QRCode_Size", p->QRCode_Size);
        U32(*b, "QRCode_Interval", p->QRCode_Interval);
        U32(*b, "QRCode_DotBegin", p->QRCode_DotBegin);
        U32(*b, "QRCode_ContentIdx", p->QRCode_ContentIdx);
        U32(*b, "DM_Row", p->DM_Row);
        U32(*b, "DM_Col", p->DM_Col);
        Flag(*b, "DM_AutoSize", p->DM_AutoSize);
        U32(*b, "DM_FillMode", p->DM_FillMode);
        U32(*b, "DM_FillInterval", p->DM_FillInterval);
        U32(*b, "DM_Radius", p->DM_Radius);
        U32(*b, "DM_PointDelay", p->DM_PointDelay);
        U32(*b, "DM_RectSize", p->DM_RectSize);
        U32(*b, "DM_DotBegin", p->DM_DotBegin);
        if (A::Has(*b, "Barcode_RectMask")) {
            // Parsed as integers and then copied one by one into the mask's own number type.
            int32_t m[4];
            A::CommaInts(b->PickupAttr("Barcode_RectMask").CStr(), m, 4);
            for (uint32_t i = 0; i < 4; ++i)
                p->Barcode_RectMask[i] = m[i];
        }
        Flag(*b, "QRcode_DelBlock", p->QRcode_DelBlock);
        U32(*b, "QRcode_DelBlock_Num", p->QRcode_DelBlock_Num);
    }
    // Fill is an attribute of the barcode element, not of Barcode_Attr, and counts as off when
    // missing.
    p->Fill = A::Bool(e, "Fill", 0);
    if (const SXmlElem* f = e.FindChild("Fill_Attr")) {
        U32(*f, "sweep_dir", p->Fill_Attr.sweep_dir);
        // The fallback is truncated too because the reader works in integers, so this setting ends
        // up whole with or without the attribute.
        p->Fill_Attr.sweep_prec = A::Int(*f, "sweep_prec", A::Truncate(p->Fill_Attr.sweep_prec));
        p->Fill_Attr.ascent = A::Int(*f, "ascent", A::Truncate(p->Fill_Attr.ascent));
        U32(*f, "start_corner", p->Fill_Attr.start_corner);
    }
    barcode->SetBarcodeParams(*p);
}

// Writes the layout that ReadBarcodeElement expects: placement and Fill on the element itself,
// symbology settings in Barcode_Attr and hatch settings in Fill_Attr. A null barcode or element
// writes nothing.
void ProjectXml::WriteBarcodeElement(const GGraph* parent, GBarcode* barcode, SXmlElem* element)
{
    if (!barcode || !element)
        return;
    SXmlElem& e = *element;
    std::unique_ptr<BarcodeParams> p(new BarcodeParams);
    barcode->GetBarcodeParams(*p);
    A::WriteCommon(parent, *barcode, e, A::Order::DefaultAfterName);
    SString s;
    s.Format("%d,%d,%d", A::Truncate(p->center.x), A::Truncate(p->center.y), A::Truncate(p->center.z));
    e.SetAttr("center", s.CStr());
    e.SetAttr("adjust", A::PairsText(p->adjust, 4).CStr());
    SXmlElem& b = *e.AddElement("Barcode_Attr", "", SXmlElem::Element);
    // The 64-bit parameter accepts signed and unsigned fields alike. Values above 0x7FFFFFFF come
    // out negative, and U32 turns them back on reading.
    auto i32 = [&](const char* name, int64_t v) { A::WriteInt(b, name, int32_t(v)); };
    // Any nonzero value is written as 1, so a stored 2 comes back as 1.
    auto flag = [&](const char* name, uint32_t v) { A::WriteInt(b, name, v ? 1 : 0); };
    // The name is written, never the number, so the shifted numbering in SymbologyIndex matters
    // only for reading. A type past the table is written as the first name, BARCODE_CODE39, which
    // keeps the lookup within bounds.
    b.SetAttr("Type", kSymbologyNames[p->Type < kSymbologyCount ? p->Type : 0]);
    i32("Height", p->Height);
    i32("NarrowWidth", p->NarrowWidth);
    i32("QRCode_MultipleDotN", p->QRCode_MultipleDotN);
    A::WriteText(b, "Text", p->Text, 1024);
    flag("Code39Checksum", p->Code39Checksum);
    flag("Reverse", p->Reverse);
    flag("BWReverse", p->BWReverse);
    flag("FixedSize", p->FixedSize);
    flag("SaveInDB", p->SaveInDB);
    flag("CheckMarked", p->CheckMarked);
    flag("DefaultTableName", p->DefaultTableName);
    A::WriteText(b, "TableName", p->TableName, 256);
    flag("IgnoreLB", p->IgnoreLB);
    flag("IgnoreSpace", p->IgnoreSpace);
    flag("ShortPDF417", p->ShortPDF417);
    // The spaces keep three decimals: 1.23456 is stored as 1.235.
    A::WriteReal(b, "Top_Space", "%.3f", p->Top_Space);
    A::WriteReal(b, "Left_Space", "%.3f", p->Left_Space);
    A::WriteReal(b, "Middle_Space", "%.3f", p->Middle_Space);
    A::WriteReal(b, "Right_Space", "%.3f", p->Right_Space);
    A::WriteReal(b, "Bottom_Space", "%.3f", p->Bottom_Space);
    i32("Pdf_ErrorLevel", p->Pdf_ErrorLevel);
    i32("Pdf_Row", p->Pdf_Row);
    i32("Pdf_Col", p->Pdf_Col);
    i32("QRCode_Level", p->QRCode_Level);
    i32("QRCode_Version", p->QRCode_Version);
    flag("QRCode_AutoExtent", p->QRCode_AutoExtent);
    i32("QRCode_MaskNo", p->QRCode_MaskNo);
    i32("QRCode_FollMode", p->QRCode_FollMode);
    i32("QRCode_PointDelay", p->QRCode_PointDelay);
    i32("QRCode_Radius", p->QRCode_Radius);
    i32("QRCode_Size", p->QRCode_Size);
    i32("QRCode_Interval", p->QRCode_Interval);
    i32("QRCode_DotBegin", p->QRCode_DotBegin);
    i32("QRCode_ContentIdx", p->QRCode_ContentIdx);
    i32("DM_Row", p->DM_Row);
    i32("DM_Col", p->DM_Col);
    flag("DM_AutoSize", p->DM_AutoSize);
    i32("DM_FillMode", p->DM_FillMode);
    i32("DM_FillInterval", p->DM_FillInterval);
    i32("DM_Radius", p->DM_Radius);
    i32("DM_PointDelay", p->DM_PointDelay);
    i32("DM_RectSize", p->DM_RectSize);
    i32("DM_DotBegin", p->DM_DotBegin);
    // The four values share one attribute, in index order, as the reader's loop expects. Fractions
    // are dropped.
    s.Format("%d,%d,%d,%d", A::Truncate(p->Barcode_RectMask[0]), A::Truncate(p->Barcode_RectMask[1]),
             A::Truncate(p->Barcode_RectMask[2]), A::Truncate(p->Barcode_RectMask[3]));
    b.SetAttr("Barcode_RectMask", s.CStr());
    flag("QRcode_DelBlock", p->QRcode_DelBlock);
    i32("QRcode_DelBlock_Num", p->QRcode_DelBlock_Num);
    A::WriteBool(e, "Fill", p->Fill);
    // Written even when Fill is off, so the settings are still there when filling is turned on
    // again.
    SXmlElem& f = *e.AddElement("Fill_Attr", "", SXmlElem::Element);
    A::WriteInt(f, "sweep_dir", int32_t(p->Fill_Attr.sweep_dir));
    A::WriteInt(f, "sweep_prec", A::Truncate(p->Fill_Attr.sweep_prec));
    A::WriteInt(f, "ascent", A::Truncate(p->Fill_Attr.ascent));
    A::WriteInt(f, "start_corner", int32_t(p->Fill_Attr.start_corner));
}
