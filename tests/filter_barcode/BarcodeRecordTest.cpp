// The barcode's type-4 record: byte-identical round trips checked by an outside
// reader, the size rule, and records that must be refused or cut short safely.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BarcodeTestSupport.h"
#include "filter/barcode/BarcodeRegistry.h"
#include "filter/barcode/GBarcode.h"
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/GLayer.h"
#include "filter/shapes/GArray.h"
#include "filter/shapes/GLine.h"
#include "filter/shapes/ShapeRegistry.h"

using namespace barcodetest;

namespace {
// Asks for the size first, then writes into a buffer of exactly that size and expects the same
// number back. The 0xEE fill makes a byte the writer skips stand out, so tests that look for zeros
// prove that the writer put them there.
std::vector<uint8_t> Write(GBarcode& b)
{
    const uint32_t size = b.WriteFlat(0, nullptr);
    std::vector<uint8_t> out(size, 0xEE);
    EXPECT_EQ(b.WriteFlat(size, out.data()), size);
    return out;
}

// Passes the record through a temporary file to a separate Python script, so a mistake shared by
// WriteFlat and FromFlat cannot hide behind a matching round trip. A non-zero exit is recorded as
// a failure with the script's output, but parsing goes on with whatever was printed.
std::map<std::string, std::string> OutsideReader(const std::vector<uint8_t>& record)
{
    const std::string path = TempPath("barcode_record.bin");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(record.data(), 1, record.size(), f);
    std::fclose(f);
    std::string out;
    const int rc = RunCommand(std::string("/usr/bin/python3 ") + DRAVO_SOURCE_DIR +
                                  "/tests/filter_barcode/barcode_record.py " + path,
                              &out);
    EXPECT_EQ(rc, 0) << out;
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first '=' only, so a value may itself contain one; a line without any is
        // dropped.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    std::remove(path.c_str());
    return fields;
}
} // namespace

// Two checks back each other up. Writing the read-back barcode again must give the same bytes, and
// the outside reader must find the values set here, which catches a field that writer and reader
// both skip or swap alike.
TEST(BarcodeRecord, EveryFieldAndEveryElementTypeRoundTripsByteForByte)
{
    GBarcode b;
    FillEveryField(b);
    // Elements are added in type order, so the outside reader's element N has type N + 1. Type 11
    // shows up as element10 with category 11 % 9 = 2, and type 18 as element17 with category 0.
    for (uint32_t t = 1; t <= 20; ++t) {
        ContentElement* e = NewContentElement(t);
        ASSERT_NE(e, nullptr) << t;
        e->category = int32_t(t % 9);
        if (t == CT_TEXT) SetText(reinterpret_cast<TextElement*>(e)->text, u"piece");
        if (t == CT_COUNTER) reinterpret_cast<CounterElement*>(e)->value = 77;
        if (t == CT_RANDOM) SetText(reinterpret_cast<RandomElement*>(e)->text, u"QWERT");
        b.Elements.AddTail(e);
    }
    const std::vector<uint8_t> first = Write(b);
    // The record is the fixed part of 77680 bytes followed by the elements back to back, with
    // nothing between or after them.
    uint32_t expected = 77680;
    for (uint32_t t = 1; t <= 20; ++t) expected += ContentElementSize(t);
    ASSERT_EQ(first.size(), expected);

    std::unique_ptr<GBarcode> back(GBarcode::FromFlat(first.data(), uint32_t(first.size())));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Elements.GetCount(), 20u);
    const std::vector<uint8_t> second = Write(*back);
    EXPECT_EQ(first, second);

    auto f = OutsideReader(first);
    ASSERT_FALSE(f.empty());
    // These strings mirror FillEveryField, so a value changed there must change here too. The unit
    // of 50 is an exception: FillEveryField does not set it.
    const std::map<std::string, std::string> want = {
        {"layer", "7"}, {"color", "255"}, {"flags", "114"}, {"showflag", "1"}, {"showtext", "READABLE"},
        {"name", "bar one"}, {"adjust0", "1,2,3,10000"}, {"adjust1", "11001,2,0,10000"},
        {"adjust2", "11001,9002,0,10000"}, {"adjust3", "1,9002,0,10000"}, {"center", "5001,4502,6,7"},
        {"Type", "18"}, {"Height", "12345"}, {"NarrowWidth", "250"}, {"Text", "HELLO 123"},
        {"Code39Checksum", "1"}, {"Reverse", "1"}, {"BWReverse", "1"}, {"ShortPDF417", "1"}, {"Top_Space", "1.5"},
        {"Left_Space", "2.5"}, {"Middle_Space", "3.5"}, {"Right_Space", "4.5"}, {"Bottom_Space", "5.5"},
        {"Pdf_ErrorLevel", "4"}, {"Pdf_Row", "9"}, {"Pdf_Col", "8"}, {"QRCode_Level", "2"},
        {"QRCode_Version", "7"}, {"QRCode_AutoExtent", "0"}, {"QRCode_MaskNo", "3"}, {"unit", "50"},
        {"DM_Row", "20"}, {"DM_Col", "22"}, {"DM_AutoSize", "0"}, {"DM_FillMode", "3"},
        {"DM_FillInterval", "60"}, {"DM_Radius", "170"}, {"DM_RectSize", "300"}, {"DM_PointDelay", "900"},
        {"DM_DotBegin", "2"}, {"QRCode_DotBegin", "3"}, {"QRCode_FollMode", "4"}, {"QRCode_PointDelay", "800"},
        {"QRCode_Radius", "120"}, {"QRCode_Size", "340"}, {"QRCode_Interval", "40"}, {"FixedSize", "1"},
        {"IgnoreLB", "0"}, {"IgnoreSpace", "1"}, {"QRCode_ContentIdx", "6"}, {"QRCode_MultipleDotN", "3"},
        {"QRcode_DelBlock", "1"}, {"QRcode_DelBlock_Num", "9"}, {"Fill_Attr", "3,200,5,2"}, {"Fill", "1"},
        {"Barcode_RectMask", "10,90,80,20"}, {"ContentEnabled", "1"}, {"ContentReserved1", "41"},
        {"ContentReserved2", "42"}, {"SaveInDB", "1"}, {"CheckMarked", "1"}, {"DefaultTableName", "0"},
        {"TableName", "table"}, {"font", "1,DejaVu Sans,4000,2500,1.5,2.5,3,7,4"}, {"fontfill", "2,150,1,4"},
        {"fontvalues", "6.5,11,12,5"}, {"fontpaths", "/fonts/a.ttf|/fonts/b.ttf"}, {"chars", "3,5,0,0,1,letter A"},
        {"AztecFlag1", "17"}, {"AztecFlag2", "18"}, {"CustomRows", "6"}, {"CustomCols", "7"},
        {"element0", "1,1,piece"}, {"element10", "11,2,77"}, {"element17", "18,0,QWERT"}, {"element19", "20,2,"}};
    // Looking up a missing name yields an empty string, so a field the script did not print fails
    // the comparison. Names the script prints beyond this table are not checked.
    for (const auto& [key, value] : want) EXPECT_EQ(f[key], value) << key;
}

// A fill mode must survive writing, reading and the copy through BarcodeParams as a plain 32-bit
// number. Clamping or mapping it to a known mode anywhere on that path would change records that
// hold other values.
TEST(BarcodeRecord, FillModesOutsideTheNamedOnesAreCarriedAsTheyCame)
{
    GBarcode b;
    b.DM_FillMode = ModuleFillMode(7);
    // All bits set shows that the number stays unsigned: the outside reader must print 4294967295,
    // not -1.
    b.QRCode_FollMode = ModuleFillMode(0xFFFFFFFFu);
    const std::vector<uint8_t> record = Write(b);
    auto f = OutsideReader(record);
    EXPECT_EQ(f["DM_FillMode"], "7");
    EXPECT_EQ(f["QRCode_FollMode"], "4294967295");

    std::unique_ptr<GBarcode> back(GBarcode::FromFlat(record.data(), uint32_t(record.size())));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->DM_FillMode, ModuleFillMode(7));
    EXPECT_EQ(back->QRCode_FollMode, ModuleFillMode(0xFFFFFFFFu));

    BarcodeParams p;
    back->GetBarcodeParams(p);
    EXPECT_EQ(p.DM_FillMode, 7u);
    EXPECT_EQ(p.QRCode_FollMode, 0xFFFFFFFFu);
    // The other direction: SetBarcodeParams must take an unnamed mode as well, here into the first
    // barcode, which held 7 before.
    p.DM_FillMode = 12;
    b.SetBarcodeParams(p);
    EXPECT_EQ(b.DM_FillMode, ModuleFillMode(12));
}

// WriteFlat returns the size it needs even when it cannot write, and sets LastError to 4 both for
// a plain size query and for a buffer that is too small. A caller therefore cannot take a non-zero
// result as proof that something was written.
TEST(BarcodeRecord, SizesAndTheShortBuffer)
{
    GBarcode b;
    EXPECT_EQ(b.WriteFlat(0, nullptr), 77680u);
    EXPECT_EQ(b.LastError, 4u);
    b.Elements.AddTail(NewContentElement(CT_TEXT));
    b.Elements.AddTail(NewContentElement(CT_COUNTER));
    const uint32_t size = b.WriteFlat(0, nullptr);
    EXPECT_EQ(size, 77680u + 520u + 4372u);

    // One byte too few is the tightest failing case. The 0xAB count below must still cover the
    // whole buffer, so the writer has to compare sizes before it stores its first byte.
    std::vector<uint8_t> buf(size - 1, 0xAB);
    EXPECT_EQ(b.WriteFlat(size - 1, buf.data()), size);
    EXPECT_EQ(b.LastError, 4u);
    EXPECT_EQ(std::count(buf.begin(), buf.end(), 0xAB), std::ptrdiff_t(buf.size()));

    // For an invalid barcode the result is 0 with LastError 1, which sets it apart from the size
    // query above.
    b.SetValid(0);
    EXPECT_EQ(b.WriteFlat(0, nullptr), 0u);
    EXPECT_EQ(b.LastError, 1u);
}

TEST(BarcodeRecord, ShowTextFieldTakesTheReadableTextOnlyWithItsFlag)
{
    GBarcode b;
    SetText(b.ResultText, u"SHOWN TEXT");
    std::vector<uint8_t> r = Write(b);
    // The field takes 512 bytes from offset 364, right after the flag at 360. Without the flag it
    // must be all zeros although ResultText is set.
    for (int i = 364; i < 364 + 512; ++i) ASSERT_EQ(r[i], 0) << i;
    b.SetShowTextFlag(0xFFFFFFFFu);   // negative: written as 0 with an empty field
    r = Write(b);
    EXPECT_EQ(r[360], 0);
    for (int i = 364; i < 364 + 512; ++i) ASSERT_EQ(r[i], 0) << i;
    b.SetShowTextFlag(1);
    r = Write(b);
    // Ten characters of two bytes each make the 20 bytes compared; the terminator is not part of
    // the comparison.
    EXPECT_EQ(0, std::memcmp(r.data() + 364, u"SHOWN TEXT", 20));
}

TEST(BarcodeRecord, TextOfMoreThan1023UnitsIsCutAndRecordsReadWithinTheirFields)
{
    GBarcode b;
    // Fills 3071 units, about three times what the record's 1024-unit text field can hold.
    for (uint32_t i = 0; i < 3071; ++i) b.Text[i] = u'A' + i % 26;
    std::vector<uint8_t> r = Write(b);
    // The last of the field's 1024 units, at bytes 4642 and 4643, must be zero: the writer keeps
    // 1023 units and ends the text itself.
    EXPECT_EQ(r[2596 + 2 * 1023], 0);
    EXPECT_EQ(r[2596 + 2 * 1023 + 1], 0);

    // A record whose text, face name, font paths and character texts fill their
    // fields without a terminator: the reader stops at each field's end.
    for (int i = 0; i < 1024; ++i) std::memcpy(&r[2596 + 2 * i], u"T", 2);
    for (int i = 0; i < 1024; ++i) std::memcpy(&r[7880 + 4 + 2 * i], u"F", 2);
    // 520 units run across both font path fields of 260 units each, so the first has no terminator
    // before the second begins.
    for (int i = 0; i < 520; ++i) std::memcpy(&r[7880 + 2160 + 2 * i], u"P", 2);
    for (int i = 0; i < 128 * 256; ++i) std::memcpy(&r[11088 + 1036 + 2 * i], u"C", 2);
    std::unique_ptr<GBarcode> back(GBarcode::FromFlat(r.data(), uint32_t(r.size())));
    ASSERT_NE(back, nullptr);
    // Text comes back with all 1024 units because the array in memory is longer than the field.
    // The face name, font path and character texts come back one unit short of their fields, at
    // 1023, 259 and 255, with the terminator in the last place.
    EXPECT_EQ(std::u16string(back->Text).size(), 1024u);
    EXPECT_EQ(std::u16string(back->TextFont.face).size(), 1023u);
    EXPECT_EQ(std::u16string(back->TextFont.font_path).size(), 259u);
    EXPECT_EQ(std::u16string(back->CharTable.texts[127]).size(), 255u);
}

// Damage to the fixed part refuses the whole record, while damage among the elements only ends the
// list: the barcode is still returned with the elements read before that point.
TEST(BarcodeRecord, ShortRecordsAndBadElementsAreHandledSafely)
{
    GBarcode b;
    b.Elements.AddTail(NewContentElement(CT_TEXT));
    b.Elements.AddTail(NewContentElement(CT_LETTER));
    const std::vector<uint8_t> good = Write(b);

    EXPECT_EQ(GBarcode::FromFlat(good.data(), 77679), nullptr);   // shorter than the fixed part
    EXPECT_EQ(GBarcode::FromFlat(good.data(), 2424), nullptr);
    std::vector<uint8_t> other = good;
    // Changes one header byte and leaves the size whole, so the refusal comes from the header
    // check and not from the length.
    other[4] = 9;
    EXPECT_EQ(GBarcode::FromFlat(other.data(), uint32_t(other.size())), nullptr);

    struct Case {
        const char* what;
        uint32_t size;          // bytes handed to the reader
        uint32_t patchOffset;   // where the element type is replaced (0: none)
        uint32_t patchType;
        uint32_t elements;
    };
    // The text element takes 520 bytes, so the second element starts at 78200, and its type is the
    // first word there.
    const uint32_t second = 77680 + 520;
    const Case cases[] = {
        {"whole", uint32_t(good.size()), 0, 0, 2},
        {"exactly the fixed part", 77680, 0, 0, 0},
        {"second element cut short", uint32_t(good.size()) - 1, 0, 0, 1},
        {"head only of an element", 77680 + 7, 0, 0, 0},
        {"type 0 ends the list", uint32_t(good.size()), 77680, 0, 0},
        {"type 21 ends the list", uint32_t(good.size()), second, 21, 1},
        {"huge type ends the list", uint32_t(good.size()), second, 0xFFFFFFFFu, 1},
        {"a larger type reaches past the record", uint32_t(good.size()), second, CT_SHIFT, 1},
    };
    for (const Case& c : cases) {
        // Copies just the bytes of the case, so the vector ends where the reader has to stop.
        std::vector<uint8_t> r(good.begin(), good.begin() + c.size);
        // Offset 0 can stand for no patch because elements start only at 77680. The type is
        // swapped without moving any bytes, so a type with a larger size reaches past the end.
        if (c.patchOffset) std::memcpy(&r[c.patchOffset], &c.patchType, 4);
        std::unique_ptr<GBarcode> back(GBarcode::FromFlat(r.data(), c.size));
        ASSERT_NE(back, nullptr) << c.what;
        EXPECT_EQ(back->Elements.GetCount(), c.elements) << c.what;
    }
}

// Barcodes must also come through the containers: a domain's root group, an array's main group,
// and a group whose member states a wrong size.
TEST(BarcodeRecord, GroupsAndArraysReadTheirBarcodeMembers)
{
    RegisterShapeClasses();
    RegisterBarcodeClasses();
    GDomain d;
    GLayer* layer = new GLayer();
    layer->SetId(0);
    d.AddLayer(layer);
    GGroup* root = new GGroup();
    root->SetLayerId(0);
    GBarcode* bar = new GBarcode();
    bar->SetLayerId(0);
    SetText(bar->Text, u"IN A GROUP");
    bar->ContentEnabled = 1;
    bar->Elements.AddTail(NewContentElement(CT_COUNTER));
    GLine* line = new GLine();
    line->SetLayerId(0);
    line->AddPoint(new GPoint(0, 0));
    line->AddPoint(new GPoint(100, 0));
    ASSERT_TRUE(root->AddTail(line));
    ASSERT_TRUE(root->AddTail(bar));
    d.SetRootGroup(root);
    uint8_t* first = nullptr;
    ASSERT_EQ(d.WriteFlat(&first), FLAT_OK);
    uint32_t size;
    // The total size of the domain's record is the 32-bit word at offset 8.
    std::memcpy(&size, first + 8, 4);

    GDomain back;
    // ReadFlat receives the address of the pointer, so a copy is passed and first stays usable for
    // the comparison and for free.
    const uint8_t* p = first;
    ASSERT_EQ(back.ReadFlat(&p, size), FLAT_OK);
    GGroup* g = back.GetRootGroup();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->CountMembers(false), 2u);
    GBarcode* read = nullptr;
    // Finds the barcode by its type, so the test does not depend on the order of the two members.
    for (GGraph::Position pos = g->FirstMember(); pos; pos = g->NextMember(pos))
        if ((*pos)->Type() == GT_BARCODE) read = static_cast<GBarcode*>(*pos);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::u16string(read->Text), u"IN A GROUP");
    EXPECT_EQ(read->Elements.GetCount(), 1u);
    uint8_t* second = nullptr;
    ASSERT_EQ(back.WriteFlat(&second), FLAT_OK);
    EXPECT_EQ(0, std::memcmp(first, second, size));
    std::free(first);
    std::free(second);

    GArray array;
    array.SetLayerId(0);
    GBarcode* member = new GBarcode();
    member->SetLayerId(0);
    SetText(member->Text, u"IN AN ARRAY");
    array.AddMember(member);
    std::vector<uint8_t> rec(array.WriteFlat(0, nullptr));
    // The array's record must be larger than a bare barcode, since it holds the member's full
    // record besides its own data.
    ASSERT_GT(rec.size(), 77680u);
    array.WriteFlat(uint32_t(rec.size()), rec.data());
    std::unique_ptr<GArray> arrayBack(GArray::FromFlat(rec.data(), uint32_t(rec.size()), 0));
    ASSERT_NE(arrayBack, nullptr);
    GGroup* main = arrayBack->GetMainGroup();
    ASSERT_NE(main, nullptr);
    GGraph::Position pos = main->FirstMember();
    ASSERT_NE(pos, nullptr);
    ASSERT_EQ((*pos)->Type(), uint32_t(GT_BARCODE));
    EXPECT_EQ(std::u16string(static_cast<GBarcode*>(*pos)->Text), u"IN AN ARRAY");

    // A barcode member shorter than its fixed part refuses the group that holds it.
    std::vector<uint8_t> group(GGroup::kFlatSize + 77680);
    GGroup holder;
    holder.SetLayerId(0);
    GBarcode* inner = new GBarcode();
    inner->SetLayerId(0);
    holder.AddTail(inner);
    // The exact total shows that the barcode's record directly follows the group's fixed part,
    // which puts its size word at kFlatSize + 8.
    ASSERT_EQ(holder.WriteFlat(uint32_t(group.size()), group.data()), group.size());
    const uint32_t shortSize = 77000;
    std::memcpy(&group[GGroup::kFlatSize + 8], &shortSize, 4);
    // The group's own size shrinks by the same 680 bytes, so the two sizes agree and only the
    // member's length is left to refuse.
    const uint32_t outer = GGroup::kFlatSize + shortSize;
    std::memcpy(&group[8], &outer, 4);
    EXPECT_EQ(GGroup::FromFlat(group.data(), outer, 0), nullptr);
    // One that claims more bytes than its group has left refuses it too.
    const uint32_t longSize = 77680 + 520;
    // The member now claims 78200 bytes while 77680 are left, 520 too many; the group's size is
    // set back to its true value below.
    std::memcpy(&group[GGroup::kFlatSize + 8], &longSize, 4);
    const uint32_t whole = uint32_t(group.size());
    std::memcpy(&group[8], &whole, 4);
    EXPECT_EQ(GGroup::FromFlat(group.data(), whole, 0), nullptr);
}
