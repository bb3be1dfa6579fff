// Encoders against known answers and against libzint as a second opinion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeTestSupport.h"
#include "ZintReference.h"
#include "filter/barcode/content/Gs1Elements.h"
#include "filter/barcode/linear/LinearEncoder.h"
#include "filter/barcode/linear/LinearTables.h"
#include "filter/barcode/output/BarRows.h"
#include "filter/barcode/pdf417/Pdf417Compaction.h"
#include "filter/barcode/qr/QrEncoder.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"

using namespace barcodetest;

namespace {
// The bars of a symbol as a row of modules, from its first bar to its last.
std::string ModuleRow(GGroup& g, uint32_t module)
{
    std::vector<std::pair<long, long>> bars;
    for (GGraph::Position pos = g.FirstMember(false); pos; pos = g.NextMember(pos, false)) {
        GLine* l = static_cast<GLine*>(*pos);
        const auto v = l->Vertices();
        long a = static_cast<long>(v[0].x), b = a;
        for (const ShapeVertex& p : v) {
            a = std::min(a, static_cast<long>(p.x));
            b = std::max(b, static_cast<long>(p.x));
        }
        bars.emplace_back(a / module, b / module);
    }
    if (bars.empty()) return "";
    long lo = bars[0].first, hi = bars[0].second;
    for (auto& b : bars) {
        lo = std::min(lo, b.first);
        hi = std::max(hi, b.second);
    }
    std::string row(static_cast<size_t>(hi - lo), '0');
    for (auto& b : bars)
        for (long k = b.first; k < b.second; ++k) row[static_cast<size_t>(k - lo)] = '1';
    return row;
}

std::string Encode(uint32_t type, const std::u16string& text, GBarcode* keep = nullptr)
{
    GBarcode b;
    b.SetLayerId(0);
    b.Type = type;
    SetText(b.Text, text);
    GGroup g;
    g.SetLayerId(0);
    if (!b.ValidateContent(b.Text, type)) return "refused";
    b.EncodedWidth = EncodeLinearSymbol(b, &g);
    if (keep) {
        keep->EncodedWidth = b.EncodedWidth;
        std::memcpy(keep->ResultText, b.ResultText, sizeof b.ResultText);
    }
    return ModuleRow(g, b.NarrowWidth);
}

}  // namespace

TEST(SymbolEncoding, ModuleRowsEqualLibzint)
{
    struct Case {
        uint32_t type;
        std::u16string text;
        const char* zint;
        std::string zintData;
    };
    const Case cases[] = {
        {BARCODE_EAN_13, u"123456789012", "ean", "123456789012"},
        {BARCODE_EAN_13, u"400638133393", "ean", "400638133393"},
        {BARCODE_EAN_8, u"9638507", "ean", "9638507"},
        {BARCODE_UPC_A, u"03600029145", "upca", "03600029145"},
        {BARCODE_UPC_E, u"123456", "upce", "0123456"},
        {BARCODE_UPC_E, u"654321", "upce", "0654321"},
        {BARCODE_CODE93, u"TEST93", "code93", "TEST93"},
        {BARCODE_CODE93, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "code93", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {BARCODE_CODE128C, u"12345678", "code128", "12345678"},
        {BARCODE_CODE128Auto, u"0123456789", "code128", "0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zintData);
        EXPECT_EQ(Encode(c.type, c.text), ZintRow(c.zint, c.zintData));
    }
}

TEST(SymbolEncoding, LinearKnownAnswers)
{
    // Code 39 ABC with its check character X: 28710 wide with the defaults.
    GBarcode keep;
    {
        GBarcode b;
        b.SetLayerId(0);
        b.Code39Checksum = 1;
        SetText(b.Text, u"ABC");
        GGroup g;
        g.SetLayerId(0);
        EXPECT_EQ(EncodeLinearSymbol(b, &g), 28710u);
        EXPECT_EQ(std::u16string(b.ResultText), u"ABC");
    }
    Encode(BARCODE_EAN_13, u"1234567890128", &keep);   // the 13th digit is not drawn
    EXPECT_EQ(std::u16string(keep.ResultText), u"1234567890128");
    EXPECT_EQ(Encode(BARCODE_EAN_13, u"1234567890128"), Encode(BARCODE_EAN_13, u"1234567890120"));
    Encode(BARCODE_UPC_E, u"123456", &keep);
    EXPECT_EQ(std::u16string(keep.ResultText), u"01234565");

    // Code 2 of 5 against modules written from the published table.
    std::string expected = "11011011010";   // start 212111 as modules: 11 0 11 0 1 0
    expected = "110110101";
    const char* digits[] = {"11101010101110", "10111010101110"};   // not used: built below
    (void)digits;
    std::string row;
    auto add = [&](const char* widths) {
        for (int k = 0; widths[k]; ++k) row.append(static_cast<size_t>(widths[k] - '0'), k % 2 ? '0' : '1');
    };
    add("212111");
    for (const char* d : {"2111121111", "1121121111"})   // digits 1 (wide 1st, 5th) and 2 (wide 2nd, 5th)
        add(d);
    add("21112");
    // Published: 1 = WNNNW, 2 = NWNNW in bars, each bar followed by a narrow space.
    row.clear();
    add("212111");
    add("2111111121");
    add("1121111121");
    add("21112");
    EXPECT_EQ(Encode(BARCODE_CODE25, u"12"), row.substr(0, row.find_last_of('1') + 1));

    // Code 128 automatic switching, as values through the bars.
    auto values128 = [](const std::vector<int>& v) {
        std::string r;
        for (int x : v)
            for (int k = 0; kCode128Patterns[x][k]; ++k)
                r.append(static_cast<size_t>(kCode128Patterns[x][k] - '0'), k % 2 ? '0' : '1');
        return r;
    };
    auto withCheck = [&](std::vector<int> v) {
        long sum = v[0];
        for (size_t i = 1; i < v.size(); ++i) sum += v[i] * static_cast<long>(i);
        v.push_back(static_cast<int>(sum % 103));
        return values128(v) + "1100011101011";
    };
    EXPECT_EQ(Encode(BARCODE_CODE128Auto, u"1234"), withCheck({105, 12, 34}));
    EXPECT_EQ(Encode(BARCODE_CODE128Auto, u"12a"), withCheck({105, 12, 100, 'a' - 32}));
    EXPECT_EQ(Encode(BARCODE_CODE128Auto, u"1a"), withCheck({104, '1' - 32, 'a' - 32}));
    EXPECT_EQ(Encode(BARCODE_CODE128Auto, u"19x"), withCheck({105, 19, 100, 'x' - 32}));
    EXPECT_EQ(Encode(BARCODE_CODE128C, u"12345"), withCheck({105, 1, 23, 45}));
    EXPECT_EQ(Encode(BARCODE_EAN128C, u"1234"), withCheck({105, 102, 12, 34}));
    // GS1-128: no separator after the fixed 01 element, FNC1 after the variable 10.
    EXPECT_EQ(Encode(BARCODE_GS1_128, u"(01)12345678901231(10)AB1(17)251231"),
              withCheck({105, 102, 1, 12, 34, 56, 78, 90, 12, 31, 10, 100, 'A' - 32, 'B' - 32, '1' - 32, 99, 102, 17,
                         25, 12, 31}));
    EXPECT_EQ(Encode(BARCODE_GS1_128, u"(21)1A"), withCheck({105, 102, 21, 100, '1' - 32, 'A' - 32}));
}

TEST(SymbolEncoding, LinearEncoderRefusesWhatItCannotDraw)
{
    // Texts the content check refuses first; called directly the encoder answers
    // false with an empty pattern instead of reading past its tables.
    struct Case {
        uint32_t type;
        std::u16string text;
    };
    const Case cases[] = {
        {BARCODE_CODE39, u"AB*C"},          {BARCODE_CODE93, u"ab"},         {BARCODE_CODE128A, u"\u00e9"},
        {BARCODE_CODE128B, std::u16string(1, u'\x1f')}, {BARCODE_EAN_13, u"12345"}, {BARCODE_EAN_8, u"12a4567"},
        {BARCODE_UPC_A, u"0360002914"},     {BARCODE_UPC_E, u"12345x"},      {BARCODE_CODE25, u"12A"},
        {BARCODE_ITF25, u"1-2"},            {BARCODE_CODABAR, u"A12#B"},     {BARCODE_GS1_128, u"(10)A\u00e9"},
        {BARCODE_PDF417, u"123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        LinearSymbol s;
        s.modules = {1};
        EXPECT_FALSE(LinearEncoder(c.type, false).Encode(c.text, s));
        EXPECT_TRUE(s.modules.empty());
        EXPECT_TRUE(s.guards.empty());
    }
    // The pattern itself: Code 39 "A" is start, gap, A, gap, stop.
    LinearSymbol s;
    ASSERT_TRUE(LinearEncoder(BARCODE_CODE39, false).Encode(u"A", s));
    std::string row;
    for (uint8_t m : s.modules) row.push_back(m ? '1' : '0');
    auto widths = [](const char* w) {
        std::string r;
        for (int k = 0; w[k]; ++k) r.append(static_cast<size_t>(w[k] - '0'), k % 2 ? '0' : '1');
        return r;
    };
    EXPECT_EQ(row, widths(kCode39Patterns[43]) + "0" + widths(kCode39Patterns[10]) + "0" + widths(kCode39Patterns[43]));
    EXPECT_EQ(s.readable, u"A");
    // EAN-8: only the guard bars are marked to reach lower.
    ASSERT_TRUE(LinearEncoder(BARCODE_EAN_8, false).Encode(u"9638507", s));
    ASSERT_EQ(s.modules.size(), 67u);
    std::string guards;
    for (size_t i = 0; i < s.modules.size(); ++i)
        if (s.guards[i]) guards += std::to_string(i) + " ";
    EXPECT_EQ(guards, "0 2 32 34 64 66 ");
}

TEST(SymbolEncoding, Gs1TableAndChecks)
{
    EXPECT_EQ(std::u16string(u"1012AB\x1d" u"11123456"), Gs1ElementString(u"(10)12AB(11)123456", false));
    EXPECT_EQ(std::u16string(u"11123456" u"1012AB"), Gs1ElementString(u"(11)123456(10)12AB", false));
    // Prefixes, not "occurs in": 8003 and 400 are variable, 00 is not found in them.
    EXPECT_EQ(Gs1LookupAi(u"8003"), 1);
    EXPECT_EQ(Gs1LookupAi(u"400"), 1);
    EXPECT_EQ(Gs1LookupAi(u"3102"), 0);
    EXPECT_EQ(Gs1LookupAi(u"77"), -1);
    int flag = -1;
    EXPECT_EQ(GS1SeparatorFlag(u"77", &flag), 98);
    EXPECT_EQ(flag, -1);
    struct Case {
        const char16_t* text;
        int ok;
    };
    const Case cases[] = {
        {u"(01)1234567890123", 0},  {u"(01)12345678901234", 1}, {u"(3102)123456", 1}, {u"(3102)1234567", 0},
        {u"(8001)12345678901234", 1}, {u"(8001)123456789012345678", 0}, {u"(30)1", 1}, {u"(30)(10)1", 0},
        {u"(37)1", 0}, {u"(255)1", 0}, {u"(410)1234567890123", 0}, {u"(8002)1", 0},
        {u"(01)12345678901234)", 0}, {u"(10)A\u00e9", 0}, {u"10AB", 0}, {u"((10)AB", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GS1CheckText(c.text), c.ok) << std::string(c.text, c.text + 4);
}

TEST(SymbolEncoding, QrMatricesEqualLibzintAndVersionsAreChosen)
{
    struct Case {
        std::u16string text;
        int level, version, mask;
    };
    const Case cases[] = {
        {u"01234567", 0, 1, 2}, {u"HELLO WORLD", 1, 1, 0}, {u"hello world", 2, 2, 5},
        {u"12345678901234567890", 3, 7, 7}, {u"ABCDEFGHIJ", 0, 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        QrEncoder enc(QrLevel(c.level), QrMode::Automatic);
        ASSERT_TRUE(enc.SetText(c.text));
        ASSERT_GT(enc.FindQrVersion(c.version), 0);
        int mask = c.mask;
        const std::vector<uint8_t> ours = enc.FormatQrMatrix(c.version, mask);
        const std::vector<std::string> rows = ZintQr(std::string(c.text.begin(), c.text.end()), c.level, c.version, c.mask);
        const int n = 4 * c.version + 17;
        ASSERT_EQ(static_cast<int>(rows.size()), n);
        int differ = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) differ += (rows[y][x] == '1') != (ours[x * n + y] != 0);
        EXPECT_EQ(differ, 0);
    }
    // Versions: HELLO WORLD is version 1 at L, M, Q and 2 at H; numeric stays numeric.
    for (int level = 0; level < 4; ++level) {
        QrEncoder enc(QrLevel(level), QrMode::Automatic);
        enc.SetText(u"HELLO WORLD");
        EXPECT_EQ(enc.FindQrVersion(0), level == 3 ? 2 : 1);
    }
    QrEncoder digits(QrLevel::L, QrMode::Automatic);
    digits.SetText(u"01234567");
    EXPECT_EQ(digits.FindQrVersion(0), 1);
    // Kanji content takes Shift JIS pairs only: the euro sign is refused.
    QrEncoder kanji(QrLevel::L, QrMode::Kanji);
    EXPECT_FALSE(kanji.SetText(u"€"));
    EXPECT_TRUE(kanji.SetText(u"漢字"));
}

TEST(SymbolEncoding, Pdf417CompactionSizeAndRows)
{
    // 13 digits: numeric (902 and five codewords); 12 digits: text.
    std::vector<int> cw = Pdf417Compact(u"1234567890123");
    ASSERT_EQ(cw.size(), 6u);
    EXPECT_EQ(cw[0], 902);
    EXPECT_NE(Pdf417Compact(u"123456789012")[0], 902);
    // 90 digits: groups of 44, 44 and 2 digits (the last "177" is one codeword).
    cw = Pdf417Compact(std::u16string(90, u'7'));
    ASSERT_EQ(cw.size(), 1u + 15 + 15 + 1);
    EXPECT_EQ(cw.back(), 177);
    // One odd character between text runs: shift 913; two: byte latch 901.
    cw = Pdf417Compact(u"ABCDE\x80" u"FGHIJ");
    EXPECT_EQ(cw[3], 913);
    EXPECT_EQ(cw[4], 0x80);
    cw = Pdf417Compact(u"ABCDE\x80\x81" u"FGHIJ");
    EXPECT_EQ(cw[3], 901);
    // Six bytes: latch 924 and exactly five codewords, also with leading zeros.
    EXPECT_EQ(Pdf417Compact(std::u16string(u"\x01\x02\x03\x04\x05\x06")), (std::vector<int>{924, 1, 620, 89, 74, 846}));
    EXPECT_EQ(Pdf417Compact(std::u16string(u"\0\0\0\0\0\x01", 6)), (std::vector<int>{924, 0, 0, 0, 0, 1}));
    // aBcde: latch lower, a, shift alpha, B, still lower for c d e, padded with 29.
    EXPECT_EQ(Pdf417Compact(u"aBcde"), (std::vector<int>{27 * 30 + 0, 27 * 30 + 1, 2 * 30 + 3, 4 * 30 + 29}));

    // Defaults 3 x 3, level 0: nine compacted codewords become 4 x 4, written back.
    GBarcode b;
    b.SetLayerId(0);
    b.Type = BARCODE_PDF417;
    SetText(b.Text, u"ABCDEFGHIJKLMNOPQR");   // nine codewords
    ASSERT_EQ(Pdf417Compact(u"ABCDEFGHIJKLMNOPQR").size(), 9u);
    GGroup g;
    g.SetLayerId(0);
    b.EncodePdf417(&g);
    EXPECT_EQ(b.Pdf_Row, 4u);
    EXPECT_EQ(b.Pdf_Col, 4u);
    // Height 24500 over 3 rows: 8166 each, the lowest base line 2 above the margin.
    GBarcode h;
    h.SetLayerId(0);
    h.Type = BARCODE_PDF417;
    SetText(h.Text, u"AB");
    GGroup hg;
    hg.SetLayerId(0);
    h.EncodePdf417(&hg);
    double lowest = 1e9;
    for (GGraph::Position pos = hg.FirstMember(); pos; pos = hg.NextMember(pos))
        for (const ShapeVertex& v : static_cast<GLine*>(*pos)->Vertices()) lowest = std::min(lowest, v.y);
    EXPECT_DOUBLE_EQ(lowest, 3302);
    // More than 928 codewords: refused with a code, nothing drawn.
    GBarcode big;
    big.SetLayerId(0);
    big.Type = BARCODE_PDF417;
    std::u16string bytes;
    for (int i = 0; i < 1200; ++i) bytes.push_back(static_cast<char16_t>(0x80 + i % 100));
    SetText(big.Text, bytes);
    GGroup bg;
    bg.SetLayerId(0);
    EXPECT_EQ(big.EncodePdf417(&bg), 0u);
    EXPECT_EQ(big.LastError, uint32_t(kBarcodeNothingEncoded));
    EXPECT_EQ(bg.CountMembers(false), 0u);
}

namespace {
// Letters with runs of nine digits: the pairwise merge keeps each digit run a segment.
std::u16string NineDigitRuns(size_t n)
{
    std::u16string t;
    for (int k = 0; t.size() < n;) {
        t.push_back(static_cast<char16_t>(u'A' + k++ % 26));
        for (int j = 0; j < 9 && t.size() < n; ++j) t.push_back(static_cast<char16_t>(u'0' + k++ % 10));
    }
    return t;
}
}  // namespace

// A text the usual segmentation leaves too long for version 40-Q is segmented in the
// fewest bits instead of refused; one that fits keeps the usual segments (and version).
TEST(SymbolEncoding, QrAutomaticContentTakesShortestSegmentsBeforeRefusing)
{
    struct Case {
        size_t length;
        int usual, shortest;   // versions at level Q
    };
    for (const Case& c : {Case{2300, 0, 40}, Case{1000, 29, 25}}) {
        SCOPED_TRACE(c.length);
        const std::u16string text = NineDigitRuns(c.length);
        QrEncoder usual(QrLevel::Q, QrMode::Automatic), shortest(QrLevel::Q, QrMode::Automatic);
        ASSERT_TRUE(usual.SetText(text));
        ASSERT_TRUE(shortest.SetText(text));
        ASSERT_TRUE(shortest.UseShortestSegmentation());
        EXPECT_EQ(usual.FindQrVersion(0), c.usual);
        EXPECT_EQ(shortest.FindQrVersion(0), c.shortest);

        GBarcode b;
        b.Type = BARCODE_QRCODE;
        b.QRCode_Level = QrLevel::Q;
        b.QRCode_ContentIdx = QrMode::Automatic;
        SetText(b.Text, text);
        GGroup target;
        target.SetLayerId(0);
        b.SetLayerId(0);
        b.Explode(&target, nullptr, ExplodeMode::Flatten);
        EXPECT_EQ(b.LastError, 0u);
        EXPECT_EQ(b.QrModuleCount, 4 * (c.usual ? c.usual : c.shortest) + 17);
    }
}
