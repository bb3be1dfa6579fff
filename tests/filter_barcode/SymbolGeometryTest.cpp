// Module geometry, placement, output stage and the refusals of generation, as
// tables of known answers; symbols drawn in every fill form read back by decoders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "SymbolRender.h"
#include "filter/barcode/aztec/AztecGenerator.h"
#include "filter/barcode/output/ModuleCells.h"
#include "filter/drawfilter.h"
#include "filter/platform/CodePage.h"
#include "filter/raster/GFill.h"
#include "filter/shapes/GLine.h"

using namespace barcodetest;

namespace {
std::vector<GLine*> Lines(GGroup& g)
{
    std::vector<GLine*> out;
    for (GGraph::Position pos = g.FirstMember(false); pos; pos = g.NextMember(pos, false)) {
        GGraph* m = *pos;
        if (!m) continue;
        if (m->Type() == GT_GROUP) {
            auto inner = Lines(*static_cast<GGroup*>(m));
            out.insert(out.end(), inner.begin(), inner.end());
        } else if (m->Type() == GT_LINE) {
            out.push_back(static_cast<GLine*>(m));
        }
    }
    return out;
}

std::vector<std::pair<double, double>> Points(GLine* l)
{
    std::vector<std::pair<double, double>> out;
    for (const ShapeVertex& v : l->Vertices()) out.emplace_back(v.x, v.y);
    return out;
}

// A custom matrix built directly into a group, unplaced.
uint32_t BuildMatrix(GBarcode& b, GGroup& out, const std::u16string& text, uint32_t rows, uint32_t cols)
{
    b.SetLayerId(0);
    out.SetLayerId(0);
    b.Type = BARCODE_CUSTOMIZE;
    b.CustomRows = rows;
    b.CustomCols = cols;
    SetText(b.Text, text);
    return b.BuildCustomMatrix(&out);
}

GBox BoxOf(GGroup& g)
{
    GBox box;
    bool any = false;
    CollectBox(g, box, any);
    return box;
}

void Explode(GBarcode& b, GGroup& target)
{
    b.SetLayerId(0);
    target.SetLayerId(0);
    b.Explode(&target, nullptr, ExplodeMode::Flatten);
}

std::vector<std::u16string> g_messages;
void RecordMessage(const std::u16string& text, const std::u16string&) { g_messages.push_back(text); }
}  // namespace

TEST(SymbolGeometry, OutlinesMergeSharedSidesInTheirPointOrder)
{
    using P = std::vector<std::pair<double, double>>;
    {
        // Two modules side by side: one line of seven points, the shared side gone.
        GBarcode b;
        GGroup out;
        EXPECT_EQ(BuildMatrix(b, out, u"11", 1, 2), 3960u);
        EXPECT_EQ(b.BarHeight, 330.0);
        const auto lines = Lines(out);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(Points(lines[0]), (P{{3300, 3630}, {3630, 3630}, {3960, 3630}, {3960, 3300}, {3630, 3300}, {3300, 3300}, {3300, 3630}}));
        EXPECT_TRUE(lines[0]->IsClosed());
    }
    {
        // Diagonal neighbours: two squares of five points meeting at a corner.
        GBarcode b;
        GGroup out;
        BuildMatrix(b, out, u"1001", 2, 2);
        const auto lines = Lines(out);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]->GetPointCount(), 5u);
        EXPECT_EQ(lines[1]->GetPointCount(), 5u);
    }
    {
        // A light module inside dark ones: the outer boundary and the hole.
        GBarcode b;
        GGroup out;
        BuildMatrix(b, out, u"111101111", 3, 3);
        const auto lines = Lines(out);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]->GetPointCount(), 13u);
        EXPECT_EQ(lines[1]->GetPointCount(), 5u);
    }
    {
        // Reversed "010": the ring around the row and the hole of the dark module.
        GBarcode b;
        b.BWReverse = 1;
        GGroup out;
        BuildMatrix(b, out, u"010", 1, 3);
        const auto lines = Lines(out);
        ASSERT_EQ(lines.size(), 2u);
        const GBox box = BoxOf(out);
        EXPECT_DOUBLE_EQ(box.max.x - box.min.x, 5 * 330.0);
        EXPECT_DOUBLE_EQ(box.max.y - box.min.y, 3 * 330.0);
    }
    {
        // No module marked: the outline group is still appended, empty.
        GBarcode b;
        GGroup out;
        BuildMatrix(b, out, u"0000", 2, 2);
        ASSERT_EQ(out.CountMembers(false), 1u);
        EXPECT_EQ(Lines(out).size(), 0u);
    }
}

TEST(SymbolGeometry, SpiralsDotsAndSquaresOfOneCell)
{
    using P = std::vector<std::pair<double, double>>;
    auto xy = [](const std::vector<GPoint>& v) {
        P out;
        for (const GPoint& p : v) out.emplace_back(p.x, p.y);
        return out;
    };
    EXPECT_EQ(xy(ModuleCells::SpiralPoints(0, 330, 330, 50, 0)),
              (P{{50, 50}, {25, 50}, {25, 305}, {305, 305}, {305, 25}, {75, 25}, {75, 255}, {255, 255}, {255, 75},
                 {125, 75}, {125, 205}, {205, 205}, {205, 125}, {175, 125}, {175, 155}}));
    const auto c1 = ModuleCells::SpiralPoints(0, 330, 330, 50, 1);
    ASSERT_EQ(c1.size(), 15u);
    EXPECT_EQ(xy({c1.front(), c1.back()}), (P{{50, 280}, {155, 155}}));
    // The same spiral around a centre at the origin.
    const auto centred = ModuleCells::SpiralPoints(-165, 165, 330, 50, 0);
    EXPECT_EQ(xy({centred.front(), centred.back()}), (P{{-115, -115}, {10, -10}}));
    EXPECT_TRUE(ModuleCells::SpiralPoints(0, 330, 330, 50, 4).empty());

    std::vector<GPoint> c;
    ModuleCells::ModuleDotCentres(0, 0, 330, 330, 3, c);
    ASSERT_EQ(c.size(), 9u);
    EXPECT_DOUBLE_EQ(c[0].x, 55);
    EXPECT_DOUBLE_EQ(c[0].y, 275);
    EXPECT_DOUBLE_EQ(c[4].x, 165);
    std::vector<GPoint> ten, twelve;
    ModuleCells::ModuleDotCentres(0, 0, 330, 330, 10, ten);
    ModuleCells::ModuleDotCentres(0, 0, 330, 330, 12, twelve);
    EXPECT_EQ(xy(ten), xy(twelve));
    for (int32_t m : {1, 0, -3}) {
        ModuleCells::ModuleDotCentres(0, 0, 330, 330, m, c);
        EXPECT_EQ(xy(c), (P{{165, 165}}));
    }

    // Circle dots: radius 200 / 3 = 66 per dot, nine per cell.
    GBarcode b;
    b.DM_FillMode = ModuleFillMode::CircleDots;
    b.QRCode_MultipleDotN = 3;
    GGroup out;
    BuildMatrix(b, out, u"1", 1, 1);
    const auto dots = Lines(out);
    ASSERT_EQ(dots.size(), 9u);
    double lo = 1e9, hi = -1e9;
    for (const ShapeVertex& v : dots[0]->Vertices()) {
        lo = std::min(lo, v.x);
        hi = std::max(hi, v.x);
    }
    EXPECT_NEAR(hi - lo, 132, 8);   // a polyline within the unit tolerance of the circle
    EXPECT_LE(hi - lo, 132.0);

    // Dots per side 0 counts as one: a single square of the full size.
    GBarcode sq;
    sq.DM_FillMode = ModuleFillMode::SmallSquares;
    sq.QRCode_MultipleDotN = 0;
    GGroup squares;
    BuildMatrix(sq, squares, u"1", 1, 1);
    ASSERT_EQ(Lines(squares).size(), 1u);
    EXPECT_DOUBLE_EQ(BoxOf(squares).max.x - BoxOf(squares).min.x, 330);
}

TEST(SymbolGeometry, DataMatrixPlacementAndQrDeletedBlock)
{
    // 10 x 10 symbol, squares of DM_RectSize centred on the cells.
    for (uint32_t rect : {330u, 660u}) {
        GBarcode b;
        b.SetLayerId(0);
        b.Type = BARCODE_DATAMATRIX;
        b.DM_FillMode = ModuleFillMode::SmallSquares;
        b.DM_RectSize = rect;
        SetText(b.Text, u"123456");
        GGroup out;
        out.SetLayerId(0);
        EXPECT_EQ(b.EncodeDataMatrix(&out, b.Text), 6600u);
        EXPECT_EQ(b.BarHeight, 3300.0);
        const GBox box = BoxOf(out);
        EXPECT_DOUBLE_EQ(box.min.x, rect == 330 ? 3300 : 3300);
        EXPECT_DOUBLE_EQ(box.min.y, 3300);
        EXPECT_DOUBLE_EQ(box.max.x, rect == 330 ? 6600 : 6600 + 330);
    }
    // Normal polarity visits the top row first; reversed starts with the ring below.
    GBarcode b;
    b.SetLayerId(0);
    b.Type = BARCODE_DATAMATRIX;
    b.DM_FillMode = ModuleFillMode::SmallSquares;
    b.BWReverse = 1;
    SetText(b.Text, u"123456");
    GGroup out;
    out.SetLayerId(0);
    b.EncodeDataMatrix(&out, b.Text);
    const auto lines = Lines(out);
    ASSERT_GT(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0]->Vertices()[0].x, 3300 - 0.0);     // ring cell below (0, 0)
    EXPECT_DOUBLE_EQ(lines[0]->Vertices()[0].y, 3300 - 0.0);
    EXPECT_DOUBLE_EQ(lines[1]->Vertices()[0].x, 3300 - 330.0);   // then the corner left of it

    // Deleted block: 25 becomes n - 2 = 19 on a version-1 symbol.
    GBarcode q;
    q.SetLayerId(0);
    q.Type = BARCODE_QRCODE;
    q.QRCode_Version = 1;
    q.QRcode_DelBlock = 1;
    q.QRcode_DelBlock_Num = 25;
    q.QRCode_FollMode = ModuleFillMode::SmallSquares;
    SetText(q.Text, u"12345");
    GGroup qout;
    qout.SetLayerId(0);
    q.EncodeQrCode(&qout);
    EXPECT_EQ(q.QRcode_DelBlock_Num, 19u);
    for (GLine* l : Lines(qout)) {
        const double cx = (l->Vertices()[0].x + l->Vertices()[1].x) / 2;
        const double cy = (l->Vertices()[1].y + l->Vertices()[2].y) / 2;
        const int col = static_cast<int>((cx - 3300) / 330), row = static_cast<int>((3300 + 21 * 330 - cy) / 330);
        EXPECT_TRUE(col == 0 || col == 20 || row == 0 || row == 20) << col << ' ' << row;
    }
    // Reversed polarity, form 4: (n + 2)^2 minus the dark modules.
    GBarcode r;
    r.SetLayerId(0);
    r.Type = BARCODE_QRCODE;
    r.QRCode_FollMode = ModuleFillMode::SmallSquares;
    r.BWReverse = 1;
    SetText(r.Text, u"12345");
    GGroup rout;
    rout.SetLayerId(0);
    EXPECT_EQ(r.EncodeQrCode(&rout), 3300u + 21 * 330);
    int dark = 0;
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j) dark += r.QrModules[i * GBarcode::kQrMax + j] ? 1 : 0;
    EXPECT_EQ(static_cast<int>(Lines(rout).size()), 23 * 23 - dark);
}

TEST(SymbolGeometry, PlacementReverseFrameAndFixedSize)
{
    // Default frame: the symbol's box is centred on the centre point.
    GBarcode b;
    b.center = GPoint(5000, 7000, 0, 0);
    SetText(b.Text, u"ABC");
    GGroup t;
    Explode(b, t);
    ASSERT_EQ(b.LastError, 0u);
    GBox box = BoxOf(t);
    EXPECT_NEAR((box.min.x + box.max.x) / 2, 5000, 1e-6);
    EXPECT_NEAR((box.min.y + box.max.y) / 2, 7000, 1e-6);
    const double width = box.max.x - box.min.x, height = box.max.y - box.min.y;

    // A frame turned by 90 degrees turns the symbol.
    GBarcode r;
    SetText(r.Text, u"ABC");
    r.adjust[0] = GPoint(0, 0);
    r.adjust[1] = GPoint(0, 10000);
    r.adjust[2] = GPoint(-10000, 10000);
    r.adjust[3] = GPoint(-10000, 0);
    GGroup rt;
    Explode(r, rt);
    box = BoxOf(rt);
    EXPECT_NEAR(box.max.x - box.min.x, height, 1e-6);
    EXPECT_NEAR(box.max.y - box.min.y, width, 1e-6);

    // Reverse frame: EncodedWidth + 3300 wide, 31100 high, from the symbol's origin.
    GBarcode f;
    f.Reverse = 1;
    SetText(f.Text, u"ABC");
    GGroup ft;
    Explode(f, ft);
    box = BoxOf(ft);
    EXPECT_NEAR(box.max.x - box.min.x, f.EncodedWidth + 3300.0, 1e-6);
    EXPECT_NEAR(box.max.y - box.min.y, 31100, 1e-6);

    // Fixed size: Code 39 takes its table size; EAN-13 has none.
    GBarcode fixed;
    fixed.FixedSize = 1;
    SetText(fixed.Text, u"ABC");
    GGroup xt;
    Explode(fixed, xt);
    box = BoxOf(xt);
    EXPECT_NEAR(box.max.x - box.min.x, 25410, 1e-6);
    EXPECT_NEAR(box.max.y - box.min.y, 24500, 1e-6);
    GBarcode ean;
    ean.Type = BARCODE_EAN_13;
    ean.FixedSize = 1;
    SetText(ean.Text, u"123456789012");
    GGroup et;
    Explode(ean, et);
    GBarcode plain;
    plain.Type = BARCODE_EAN_13;
    SetText(plain.Text, u"123456789012");
    GGroup pt;
    Explode(plain, pt);
    EXPECT_NEAR(BoxOf(et).max.x - BoxOf(et).min.x, BoxOf(pt).max.x - BoxOf(pt).min.x, 1e-6);

    // IgnoreLB: encoded without the break, Text keeps it afterwards.
    GBarcode lb;
    SetText(lb.Text, u"AB\r\nC");
    GGroup lt;
    Explode(lb, lt);
    EXPECT_EQ(lb.LastError, 0u);
    EXPECT_EQ(std::u16string(lb.Text), u"AB\r\nC");
    EXPECT_EQ(std::u16string(lb.ResultText), u"ABC");
}

TEST(SymbolGeometry, RefusalsSetTheirCodeAndNeverHang)
{
    struct Case {
        const char* what;
        void (*setup)(GBarcode&);
        uint32_t code;
    };
    const Case cases[] = {
        {"star in code 39", [](GBarcode& b) { SetText(b.Text, u"A*B"); }, 16},
        {"star in code 93", [](GBarcode& b) { b.Type = BARCODE_CODE93; SetText(b.Text, u"*"); }, 16},
        {"narrow width 0", [](GBarcode& b) { b.NarrowWidth = 0; }, 18},
        {"negative left space", [](GBarcode& b) { b.Left_Space = -1; }, 18},
        {"left space past 2^31", [](GBarcode& b) { b.Left_Space = 1e7; }, 18},
        {"NaN space", [](GBarcode& b) { b.Bottom_Space = std::nan(""); }, 18},
        {"QR level", [](GBarcode& b) { b.Type = BARCODE_QRCODE; b.QRCode_Level = QrLevel(4); }, 18},
        {"QR version", [](GBarcode& b) { b.Type = BARCODE_QRCODE; b.QRCode_Version = 41; }, 18},
        {"QR mask", [](GBarcode& b) { b.Type = BARCODE_QRCODE; b.QRCode_MaskNo = 8; }, 18},
        {"QR content", [](GBarcode& b) { b.Type = BARCODE_QRCODE; b.QRCode_ContentIdx = QrMode(5); }, 18},
        {"QR numeric content", [](GBarcode& b) { b.Type = BARCODE_QRCODE; b.QRCode_ContentIdx = QrMode::Numeric; SetText(b.Text, u"12a"); }, 16},
        {"QR too small, no extent", [](GBarcode& b) { b.Type = BARCODE_QRCODE; b.QRCode_Version = 1; b.QRCode_AutoExtent = 0; SetText(b.Text, u"a text far too long for version one at level L"); }, 17},
        {"spiral pitch 0", [](GBarcode& b) { b.Type = BARCODE_QRCODE; b.QRCode_FollMode = ModuleFillMode::Spiral; b.QRCode_Interval = 0; }, 18},
        {"spiral far finer than the cell", [](GBarcode& b) {
             b.Type = BARCODE_QRCODE; b.QRCode_FollMode = ModuleFillMode::Spiral; b.QRCode_Interval = 1; b.NarrowWidth = 100000; }, 18},
        {"PDF417 level 9", [](GBarcode& b) { b.Type = BARCODE_PDF417; b.Pdf_ErrorLevel = 9; }, 18},
        {"flat frame", [](GBarcode& b) { b.adjust[3] = GPoint(0, 0); b.adjust[2] = GPoint(10000, 0); }, 19},
        {"GS1 refused", [](GBarcode& b) { b.Type = BARCODE_GS1_128; SetText(b.Text, u"(01)123"); }, 20},
        {"GS1 AI 37", [](GBarcode& b) { b.Type = BARCODE_GS1_DATAMATRIX; SetText(b.Text, u"(37)1"); }, 20},
        {"GS1-128 control", [](GBarcode& b) { b.Type = BARCODE_GS1_128; SetText(b.Text, u"(10)A\tB"); }, 16},
        {"DM fixed 8x32 by area", [](GBarcode& b) { b.Type = BARCODE_DATAMATRIX; b.DM_AutoSize = 0; b.DM_Row = 8; b.DM_Col = 32; SetText(b.Text, u"ABCDEFGHIJKLMNOPQRSTUV"); }, 21},
        {"DM 10x10 for 8 digits", [](GBarcode& b) { b.Type = BARCODE_DATAMATRIX; b.DM_AutoSize = 0; SetText(b.Text, u"12345678"); }, 21},
        {"DM code page", [](GBarcode& b) { b.Type = BARCODE_DATAMATRIX; SetText(b.Text, u"\u0E01\u0E02"); }, 24},
        {"custom default text", [](GBarcode& b) { b.Type = BARCODE_CUSTOMIZE; }, 23},
        {"custom bad character", [](GBarcode& b) { b.Type = BARCODE_CUSTOMIZE; b.CustomRows = b.CustomCols = 2; SetText(b.Text, u"0120"); }, 23},
        {"custom zero rows", [](GBarcode& b) { b.Type = BARCODE_CUSTOMIZE; b.CustomRows = 0; SetText(b.Text, u"1"); }, 23},
        {"type 23", [](GBarcode& b) { b.Type = 23; }, 16},
    };
    ModuleCells::SetPointBudget(20000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GBarcode b;
        c.setup(b);
        GGroup t;
        Explode(b, t);
        EXPECT_EQ(b.LastError, c.code);
        if (c.code != kBarcodeBadOption || b.Type != BARCODE_QRCODE || b.QRCode_Interval != 1) {
            EXPECT_EQ(BoxOf(t).max.x - BoxOf(t).min.x, 0.0);
        }
    }
    ModuleCells::SetPointBudget(4000000);
    // A refused text gets its line breaks back.
    GBarcode lb;
    lb.Type = BARCODE_GS1_128;
    SetText(lb.Text, u"(01)123\r\n");
    GGroup lt;
    Explode(lb, lt);
    EXPECT_EQ(lb.LastError, uint32_t(kBarcodeGs1Refused));
    EXPECT_EQ(std::u16string(lb.Text), u"(01)123\r\n");
    // Pdf_Row below 3 is raised and written back.
    GBarcode p;
    p.Type = BARCODE_PDF417;
    p.Pdf_Row = 1;
    GGroup pt;
    Explode(p, pt);
    EXPECT_EQ(p.Pdf_Row, 3u);
}

TEST(SymbolGeometry, AztecThroughTheGeneratorLibrary)
{
    SetBarcodeMessageSink(&RecordMessage);
    // CP936 text reaches the generator as its bytes and reads back as them.
    AztecGenerator::SetLibraryPath(AZTECGEN_PATH);
    for (uint32_t level : {0u, 3u}) {
        GBarcode b;
        b.Type = BARCODE_AZTEC;
        b.AztecFlag1 = level;
        SetText(b.Text, u"中文 Aztec 123");
        RenderOptions o;
        o.pixelsPerUnit = 0.03;
        GGroup t;
        Explode(b, t);
        ASSERT_EQ(b.LastError, 0u);
        ASSERT_GT(t.CountMembers(true), 0u);
        const std::string png = RenderPng(t, o, "aztec" + std::to_string(level));
        std::string out;
        RunCommand("ZXingReader '" + png + "' 2>&1", &out);
        const std::string cp936 = drawfilter::platform::CodePage("CP936").fromUtf16(u"中文 Aztec 123");
        std::string hex;
        char buf[4];
        for (unsigned char ch : cp936) {
            std::snprintf(buf, sizeof buf, "%02X ", ch);
            hex += buf;
        }
        hex.pop_back();
        EXPECT_NE(out.find("Bytes:      " + hex), std::string::npos) << out;
        EXPECT_NE(out.find("Aztec"), std::string::npos);
        if (!std::getenv("BARCODE_KEEP_PNG")) std::remove(png.c_str());
    }
    // A generator without one of its calls: the message, a code, width 0.
    g_messages.clear();
    AztecGenerator::SetLibraryPath(FAKE_AZTEC_MISSING);
    GBarcode m;
    m.Type = BARCODE_AZTEC;
    GGroup mt;
    Explode(m, mt);
    EXPECT_EQ(m.LastError, uint32_t(kBarcodeGeneratorFailed));
    EXPECT_EQ(m.EncodedWidth, 0u);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], u"Faile to load aztecgen.dll");
    // Success without a matrix, or with one without modules, is refused too.
    AztecGenerator::SetLibraryPath(FAKE_AZTEC_NOMATRIX);
    for (const char16_t* text : {u"A", u"B"}) {
        GBarcode n;
        n.Type = BARCODE_AZTEC;
        SetText(n.Text, text);
        GGroup nt;
        Explode(n, nt);
        EXPECT_EQ(n.LastError, uint32_t(kBarcodeGeneratorFailed));
    }
    AztecGenerator::SetLibraryPath("relative/aztecgen.so");   // never the search path
    GBarcode rel;
    rel.Type = BARCODE_AZTEC;
    GGroup rt;
    Explode(rel, rt);
    EXPECT_EQ(rel.LastError, uint32_t(kBarcodeGeneratorFailed));
    AztecGenerator::SetLibraryPath(AZTECGEN_PATH);
    SetBarcodeMessageSink(nullptr);
}

TEST(SymbolGeometry, FillFormsPolarityFramesMaskAndHatchReadBack)
{
    struct Case {
        const char* what;
        void (*setup)(GBarcode&);
        RenderOptions render;
    };
    RenderOptions dots;
    dots.drillRadius = 200;
    dots.pixelsPerUnit = 0.02;
    RenderOptions spiral;
    spiral.strokeWidth = 60;
    RenderOptions reversed;
    reversed.reversed = true;
    const Case cases[] = {
        {"outline", [](GBarcode&) {}, RenderOptions()},
        {"drills", [](GBarcode& b) { b.QRCode_FollMode = ModuleFillMode::TimedDots; }, dots},
        {"circle dots", [](GBarcode& b) { b.QRCode_FollMode = ModuleFillMode::CircleDots; }, RenderOptions()},
        {"spiral", [](GBarcode& b) { b.QRCode_FollMode = ModuleFillMode::Spiral; }, spiral},
        {"squares", [](GBarcode& b) { b.QRCode_FollMode = ModuleFillMode::SmallSquares; }, RenderOptions()},
        {"reversed outline", [](GBarcode& b) { b.BWReverse = 1; }, reversed},
        {"reversed squares", [](GBarcode& b) { b.BWReverse = 1; b.QRCode_FollMode = ModuleFillMode::SmallSquares; }, reversed},
        {"rotated frame", [](GBarcode& b) {
             b.adjust[1] = GPoint(7071, 7071); b.adjust[2] = GPoint(0, 14142); b.adjust[3] = GPoint(-7071, 7071); }, RenderOptions()},
        {"mirrored frame", [](GBarcode& b) { b.adjust[2] = GPoint(10000, -10000); b.adjust[3] = GPoint(0, -10000); }, RenderOptions()},
        {"level H with a mask", [](GBarcode& b) {
             b.QRCode_Level = QrLevel::H;
             b.center = GPoint(0, 0);
             b.Barcode_RectMask[0] = -700; b.Barcode_RectMask[2] = 700;
             b.Barcode_RectMask[1] = 700; b.Barcode_RectMask[3] = -700; }, RenderOptions()},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GBarcode b;
        b.Type = BARCODE_QRCODE;
        c.setup(b);
        SetText(b.Text, u"FILL FORMS 0123");
        GGroup t;
        Explode(b, t);
        ASSERT_EQ(b.LastError, 0u);
        const std::string png = RenderPng(t, c.render, "form" + std::to_string(i++));
        // ZXing does not take drill dots; zbarimg does.
        std::string text = std::string(c.what) == "drills" ? ReadZbar(png) : ReadZxing(png);
        if (std::string(c.what) == "mirrored frame" && text.empty()) {
            // A mirror image: flip the page back before reading.
            RunCommand("convert '" + png + "' -flip '" + png + "'", nullptr);
            text = ReadZxing(png);
        }
        EXPECT_EQ(text, "FILL FORMS 0123");
        if (!std::getenv("BARCODE_KEEP_PNG")) std::remove(png.c_str());
    }
    // The mask empties its area: no drawn point of the masked symbol lies inside.
    GBarcode m;
    m.Type = BARCODE_QRCODE;
    SetText(m.Text, u"FILL FORMS 0123");
    m.Barcode_RectMask[0] = -700;
    m.Barcode_RectMask[2] = 700;
    m.Barcode_RectMask[1] = 700;
    m.Barcode_RectMask[3] = -700;
    GGroup mt;
    Explode(m, mt);
    for (GLine* l : Lines(mt))
        for (const ShapeVertex& v : l->Vertices())
            EXPECT_FALSE(v.x > -699 && v.x < 699 && v.y > -699 && v.y < 699);
    // A mask on another symbology is reset by generation.
    GBarcode lin;
    lin.Barcode_RectMask[2] = lin.Barcode_RectMask[1] = 100;
    GGroup lt;
    Explode(lin, lt);
    EXPECT_EQ(lin.Barcode_RectMask[2], 0.0);

    // Hatch path: one fill whose hatch reads back.
    GBarcode h;
    h.Type = BARCODE_CODE128B;
    h.Fill = 1;
    h.Fill_Attr.sweep_prec = 60;
    h.Fill_Attr.sweep_dir = 1;
    SetText(h.Text, u"Hatch 42");
    GGroup ht;
    Explode(h, ht);
    ASSERT_EQ(h.LastError, 0u);
    ASSERT_EQ(ht.CountMembers(false), 1u);
    GGroup* out = static_cast<GGroup*>(*ht.FirstMember());
    ASSERT_EQ(out->CountMembers(false), 1u);
    GGraph* fill = *out->FirstMember();
    ASSERT_EQ(fill->Type(), uint32_t(GT_FILL));
    GGroup hatch;
    hatch.SetLayerId(0);
    fill->Explode(&hatch, nullptr, ExplodeMode::Lines);
    RenderOptions hr;
    hr.strokeWidth = 80;
    const std::string png = RenderPng(hatch, hr, "hatch");
    EXPECT_EQ(ReadZxing(png), "Hatch 42");
    std::remove(png.c_str());
}

TEST(SymbolGeometry, MaskClippingKeepsMovesAndEnds)
{
    GBarcode b;
    b.SetLayerId(0);
    b.Type = BARCODE_QRCODE;
    b.Barcode_RectMask[0] = -100;
    b.Barcode_RectMask[1] = 100;
    b.Barcode_RectMask[2] = 100;
    b.Barcode_RectMask[3] = -100;
    GGroup g;
    g.SetLayerId(0);
    GLine* line = b.NewLine().release();
    // A drawn stretch across the mask, then a move back across it.
    line->AddPointValue(GPoint(-1000, 0, 0, 0));
    line->AddPointValue(GPoint(1000, 0, 0, 10000));
    line->AddPointValue(GPoint(-1000, 50, 0, 0));
    line->AddPointValue(GPoint(-1000, 60, 0, 10000));
    ASSERT_TRUE(g.AddTail(line));
    b.ClipHatchByMask(&g);
    ASSERT_EQ(g.CountMembers(false), 1u);
    const auto v = static_cast<GLine*>(*g.FirstMember())->Vertices();
    // Drawn up to the mask, a move across it, drawn after it; the move stays a move.
    std::vector<std::pair<double, uint32_t>> got;
    for (const ShapeVertex& p : v) got.emplace_back(p.x, p.strength);
    EXPECT_EQ(got, (std::vector<std::pair<double, uint32_t>>{{-1000, 0}, {-100, 10000}, {100, 0}, {1000, 10000}, {-1000, 0}, {-1000, 10000}}));
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i].strength == 0) continue;
        const double mx = (v[i - 1].x + v[i].x) / 2, my = (v[i - 1].y + v[i].y) / 2;
        EXPECT_FALSE(mx > -100 && mx < 100 && my > -100 && my < 100);
    }
}

namespace {
std::vector<std::u16string> g_hostMessages;
int32_t HostMessageBox(void*, const uint16_t* text, const uint16_t* caption, uint32_t)
{
    g_hostMessages.push_back(std::u16string(reinterpret_cast<const char16_t*>(text)) + u"|" +
                             std::u16string(reinterpret_cast<const char16_t*>(caption)));
    return FLT_IDOK;
}
}  // namespace

TEST(SymbolGeometry, GeneratorLoadFailureReachesTheConfiguredHost)
{
    FltHostWindow host{};
    host.structSize = sizeof host;
    host.messageBox = &HostMessageBox;
    fltConfigure(&host, 0, nullptr, 0, nullptr, 0);
    AztecGenerator::SetLibraryPath(FAKE_AZTEC_MISSING);
    GBarcode b;
    b.Type = BARCODE_AZTEC;
    GGroup t;
    Explode(b, t);
    EXPECT_EQ(b.LastError, uint32_t(kBarcodeGeneratorFailed));
    ASSERT_EQ(g_hostMessages.size(), 1u);
    EXPECT_EQ(g_hostMessages[0], u"Faile to load aztecgen.dll|Error");
    // Without a host nothing is shown.
    fltConfigure(nullptr, 0, nullptr, 0, nullptr, 0);
    GBarcode again;
    again.Type = BARCODE_AZTEC;
    GGroup t2;
    Explode(again, t2);
    EXPECT_EQ(g_hostMessages.size(), 1u);
    AztecGenerator::SetLibraryPath(AZTECGEN_PATH);
    SetBarcodeMessageSink(nullptr);
}
