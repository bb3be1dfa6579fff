// Generated symbols read back by outside decoders from a rendered page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "SymbolRender.h"

using namespace barcodetest;

namespace {
// One symbol for two decoders. zbarText stands last and has a default, so a row names it just when
// zbarimg reports something other than expected.
struct DecodeCase {
    uint32_t type;
    std::u16string text;
    std::string expected;   // what the decoders report
    bool zbar;              // zbarimg reads this symbology too
    std::string zbarText = "";   // what zbarimg reports when it differs
};

// Flattens the barcode into a group, renders the group and returns the path of the PNG. An empty
// string means that nothing was drawn; the tests check LastError before the path, because the code
// tells more than the empty string. The caller deletes the file.
std::string Generate(GBarcode& b, const std::string& name, const RenderOptions& o = RenderOptions())
{
    GGroup target;
    target.SetLayerId(0);
    b.SetLayerId(0);
    b.Explode(&target, nullptr, ExplodeMode::Flatten);
    if (target.CountMembers(true) == 0) return "";
    return RenderPng(target, o, name);
}
}  // namespace

TEST(SymbolDecode, LinearSymbolsReadBack)
{
    // The expected texts include what the symbology adds. Code 128 C and Interleaved 2 of 5 code
    // digits in pairs, so 12345 gains a leading zero. The digits 123456789012, weighted 1 and 3 in
    // turn, sum to 92, so the EAN-13 check digit is 8. UPC-E 123456 gets system digit 0 and check
    // digit 5, and zbarimg reports it expanded to 13 digits.
    const DecodeCase cases[] = {
        {BARCODE_CODE39, u"CODE 39-$/+%.", "CODE 39-$/+%.", true},
        {BARCODE_CODE93, u"CODE93 TEST", "CODE93 TEST", true},
        {BARCODE_CODE128A, u"ABC 123", "ABC 123", true},
        {BARCODE_CODE128B, u"Hello, World!", "Hello, World!", true},
        {BARCODE_CODE128C, u"12345678", "12345678", true},
        {BARCODE_CODE128C, u"12345", "012345", true},
        {BARCODE_CODE128Auto, u"AB1234567cd", "AB1234567cd", true},
        {BARCODE_CODE128Auto, u"19x", "19x", true},
        {BARCODE_EAN_13, u"123456789012", "1234567890128", true},
        {BARCODE_EAN_8, u"1234567", "12345670", true},
        {BARCODE_UPC_A, u"03600029145", "036000291452", true},
        {BARCODE_UPC_E, u"123456", "01234565", true, "0012345000065"},
        {BARCODE_ITF25, u"12345", "012345", true},
        {BARCODE_ITF25, u"12345678", "12345678", true},
        {BARCODE_CODABAR, u"A40156B", "A40156B", true},
    };
    int i = 0;
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.expected);
        GBarcode b;
        b.Type = c.type;
        SetText(b.Text, c.text);
        // The running number gives each symbol its own file, which matters when the images are
        // kept.
        const std::string png = Generate(b, "linear" + std::to_string(i++));
        ASSERT_EQ(b.LastError, 0u);
        ASSERT_FALSE(png.empty());
        std::string text = ReadZxing(png);
        // A decoder may leave out Codabar's start and stop letters. They are put back when the
        // text is exactly two characters short, so a lost digit still fails.
        if (c.type == BARCODE_CODABAR && text.size() == c.expected.size() - 2) text = "A" + text + "B";
        EXPECT_EQ(text, c.expected);
        if (c.zbar) {
            std::string z = ReadZbar(png);
            // A UPC-A symbol is also an EAN-13 with a leading zero. If zbarimg reports those 13
            // digits, the first is cut off before comparing.
            if (c.type == BARCODE_UPC_A && z.size() == 13) z = z.substr(1);
            if (c.type == BARCODE_CODABAR && z.size() == c.expected.size() - 2) z = "A" + z + "B";
            EXPECT_EQ(z, c.zbarText.empty() ? c.expected : c.zbarText);
        }
        // Setting BARCODE_KEEP_PNG keeps the images for inspection. An ASSERT that fails earlier
        // leaves the test at once, so its image stays as well.
        if (!std::getenv("BARCODE_KEEP_PNG")) std::remove(png.c_str());
    }
}

namespace {
// Element string (GS between fields) back to bracketed AI text, for the AIs of
// the GS1-128 cases: data length fixed by the GS1 table, or 0 for up to GS or end.
std::string AiText(const std::string& es)
{
    // No identifier here is the beginning of another, so the first match is the right one. Keep
    // that when adding entries, since the search does not look for the longest.
    static const struct {
        const char* ai;
        size_t length;
    } kAis[] = {{"00", 18}, {"01", 14}, {"10", 0}, {"11", 6}, {"15", 6}, {"17", 6},
                {"21", 0},  {"400", 0}, {"3103", 6}, {"8004", 0}};
    std::string out;
    // A turn reads one identifier with its data, or skips one GS. After 01 and its 14 digits, 10
    // takes AB1 up to the GS, the next turn skips the GS, and 17 takes six digits.
    for (size_t i = 0; i < es.size();) {
        if (es[i] == '\x1d') {
            ++i;
            continue;
        }
        bool known = false;
        for (const auto& a : kAis) {
            const std::string ai = a.ai;
            if (es.compare(i, ai.size(), ai) != 0) continue;
            i += ai.size();
            // If no GS follows, find returns npos and min turns it into the end of the string. A
            // fixed length is held to the end in the same way, so a truncated field comes out
            // short.
            const size_t end = a.length ? std::min(es.size(), i + a.length) : std::min(es.size(), es.find('\x1d', i));
            out += "(" + ai + ")" + es.substr(i, end - i);
            i = end;
            known = true;
            break;
        }
        // The question mark occurs in none of the expected texts, so unknown data fails the
        // comparison and shows where reading stopped.
        if (!known) return out + "?" + es.substr(i);
    }
    return out;
}

// Bytes and symbology identifier of the first symbol ZXingReader finds.
void ReadZxingBytes(const std::string& png, std::string& bytes, std::string& identifier)
{
    std::string out;
    // The hex dump is used rather than the printed text, so a GS arrives as the plain byte 1D that
    // AiText looks for.
    RunCommand("ZXingReader '" + png + "' 2>&1", &out);
    std::istringstream in(out);
    std::string line;
    bytes.clear();
    identifier.clear();
    bool haveBytes = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        // The first such line wins; those of further symbols are passed over.
        if (key == "Bytes:" && !haveBytes) {
            haveBytes = true;
            for (std::string hex; fields >> hex;) bytes.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
        } else if (key == "Identifier:" && identifier.empty()) {
            fields >> identifier;
        }
    }
}
}  // namespace

TEST(SymbolDecode, Gs1128ReadsBackAsGs1WithItsElements)
{
    // Variable-length fields before others end with GS; fixed-length ones need none.
    const char* const cases[] = {
        "(01)09501101530003(10)AB1(17)251231",
        "(00)123456789012345675(400)PO-12(21)SER9",
        "(3103)000750(15)261231(21)A1b2",
        "(8004)95011010X9(11)260101",
        "(21)1A",
    };
    int i = 0;
    for (const std::string text : cases) {
        SCOPED_TRACE(text);
        GBarcode b;
        b.Type = BARCODE_GS1_128;
        // Copying byte by byte into 16-bit units is enough, as the texts are ASCII.
        SetText(b.Text, std::u16string(text.begin(), text.end()));
        const std::string png = Generate(b, "gs1_128_" + std::to_string(i++));
        ASSERT_EQ(b.LastError, 0u);
        ASSERT_FALSE(png.empty());
        std::string bytes, identifier;
        ReadZxingBytes(png, bytes, identifier);
        EXPECT_EQ(identifier, "]C1");   // Code 128 with FNC1 first: GS1
        // If the GS after AB1 were missing, the field would run on as (10)AB117251231 and differ
        // from the text.
        EXPECT_EQ(AiText(bytes), text);
        EXPECT_EQ(AiText(ReadZbar(png)), text);
        std::string xml;
        RunCommand("zbarimg -q --xml '" + png + "' 2>/dev/null", &xml);
        EXPECT_NE(xml.find("modifiers='GS1'"), std::string::npos) << xml;
        if (!std::getenv("BARCODE_KEEP_PNG")) std::remove(png.c_str());
    }
}

namespace {
// Encodes each 16-bit unit by itself: the euro sign, 20AC, becomes E2 82 AC. That holds for text
// without surrogate pairs, as in these tests; the halves of a pair would come out as three bytes
// each, which is not valid UTF-8.
std::string Utf8(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}
}  // namespace

TEST(SymbolDecode, QrCodesReadBackAtEveryLevelContentTypeAndVersion)
{
    struct QrCase {
        uint32_t level, version, content;
        int32_t mask;
        std::u16string text;
        bool zbar = true;   // zbarimg takes the UTF-8 bytes beside Kanji for Shift JIS
    };
    // Version 0 and mask -1 leave the choice to the encoder. Version 7 is the smallest that
    // carries version information in the symbol, so the row that fixes it covers those modules
    // too.
    const QrCase cases[] = {
        {0, 0, 4, -1, u"HELLO WORLD"},
        {1, 0, 4, -1, u"https://example.com/a?b=c"},
        {2, 0, 0, -1, u"0123456789012345"},
        {3, 0, 1, -1, u"ABC $%*+-./:"},
        {0, 0, 2, -1, u"bytes_only_here"},
        {1, 0, 3, -1, u"漢字テスト"},
        {2, 0, 4, -1, u"中文条码测试 mixed 12345"},
        {3, 7, 4, 5, u"version seven at level H"},
        {0, 0, 4, -1, u"a1234567890"},
        {1, 0, 4, 3, u"Grüße € 日本", false},
    };
    int i = 0;
    for (const QrCase& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        GBarcode b;
        b.Type = BARCODE_QRCODE;
        b.QRCode_Level = QrLevel(c.level);
        b.QRCode_Version = c.version;
        b.QRCode_ContentIdx = QrMode(c.content);
        b.QRCode_MaskNo = c.mask;
        SetText(b.Text, c.text);
        const std::string png = Generate(b, "qr" + std::to_string(i++));
        ASSERT_EQ(b.LastError, 0u);
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(b.QRCode_Version, c.version);   // automatic choices return to automatic
        EXPECT_EQ(b.QRCode_MaskNo, c.mask);
        // The decoder's output is compared as bytes, so the 16-bit text is converted to UTF-8
        // first.
        EXPECT_EQ(ReadZxing(png), Utf8(c.text));
        if (c.zbar) {
            EXPECT_EQ(ReadZbar(png), Utf8(c.text));
        }
        if (!std::getenv("BARCODE_KEEP_PNG")) std::remove(png.c_str());
    }
}

TEST(SymbolDecode, LargestQrCodeReadsBack)
{
    GBarcode b;
    b.Type = BARCODE_QRCODE;
    std::u16string text;
    // Small letters are outside the alphanumeric set of QR Codes, so each takes a whole byte, and
    // 2953 bytes are all that version 40 holds at level L.
    for (int i = 0; i < 2953; ++i) text.push_back(static_cast<char16_t>(u'a' + i % 26));
    SetText(b.Text, text);
    b.IgnoreLB = 0;
    RenderOptions o;
    // At 330 units a module this gives 6.6 pixels a module, about 1,170 for the whole side.
    o.pixelsPerUnit = 0.02;
    const std::string png = Generate(b, "qr40", o);
    ASSERT_EQ(b.LastError, 0u);
    // Version 40 has 17 + 4 x 40 = 177 modules a side.
    EXPECT_EQ(b.BarHeight, 177.0 * 330);
    EXPECT_EQ(ReadZxing(png), Utf8(text));
    std::remove(png.c_str());

    // One byte more than version 40-L holds: nothing, with a code.
    text.push_back(u'z');
    SetText(b.Text, text);
    // A new barcode, so that nothing of the symbol drawn before can take part in the result.
    GBarcode longer;
    longer.Type = BARCODE_QRCODE;
    SetText(longer.Text, text);
    GGroup target;
    longer.Explode(&target, nullptr, ExplodeMode::Flatten);
    EXPECT_EQ(longer.GeometryValid, 1u);   // cached, empty
    EXPECT_EQ(longer.LastError, uint32_t(kBarcodeNothingEncoded));
}

// Letters with nine-digit runs, 2,300 characters at level Q: it fits version 40 only
// when segmented in the fewest bits.
TEST(SymbolDecode, LongAutomaticQrCodeReadsBack)
{
    std::u16string text;
    // k runs on through letters and digits, ten a round, so the text reads A123456789K123456789U
    // and so on. Kept in alphanumeric mode it takes 17 + 1150 x 11 = 12667 bits: within the 13328
    // of version 40 at level Q, above the 12656 of version 39. Changing mode for each digit run
    // would cost 71 bits a round, 16330 in all.
    for (int k = 0; text.size() < 2300;) {
        text.push_back(static_cast<char16_t>(u'A' + k++ % 26));
        for (int j = 0; j < 9 && text.size() < 2300; ++j) text.push_back(static_cast<char16_t>(u'0' + k++ % 10));
    }
    GBarcode b;
    b.Type = BARCODE_QRCODE;
    b.QRCode_Level = QrLevel::Q;
    b.QRCode_ContentIdx = QrMode::Automatic;
    SetText(b.Text, text);
    RenderOptions o;
    o.pixelsPerUnit = 0.02;
    const std::string png = Generate(b, "qr40q", o);
    ASSERT_EQ(b.LastError, 0u);
    // 177 modules is version 40, and there is no larger one for a longer encoding to fall back on.
    EXPECT_EQ(b.QrModuleCount, 177);
    EXPECT_EQ(ReadZxing(png), Utf8(text));
    if (!std::getenv("BARCODE_KEEP_PNG")) std::remove(png.c_str());
}

namespace {
// Printable text of the given length that no encodation packs tighter than ASCII much.
std::u16string MixedText(size_t n)
{
    std::u16string t;
    // Steps of 7 through the 90 characters from ! to z meet all of them before repeating, as 7 and
    // 90 share no factor. Capitals, small letters, digits and signs keep alternating, so no long
    // run of one kind arises.
    for (size_t i = 0; i < n; ++i) t.push_back(static_cast<char16_t>(u'!' + (i * 7) % 90));
    return t;
}

// The text bench/filter_barcode times at 144 x 144: its figures are of a symbol ZXing reads.
std::u16string BenchmarkText()
{
    std::u16string t;
    // The operators * and % bind alike from the left, so this is (i * 5) % 26: A, F, K, P, U, Z,
    // E. Capitals alone can be packed three to two codewords, unlike the signs and small letters
    // of MixedText.
    for (size_t i = 0; i < 1556; ++i) t.push_back(static_cast<char16_t>(u'A' + i * 5 % 26));
    return t;
}
}  // namespace

// Every kind of size: the smallest, rectangles, several regions, several blocks, and
// 144 x 144, whose error words interleave unlike all others. ZXing reads the standard
// layout; dmtxread reads all sizes below 144 x 144 (it takes only libdmtx's own layout
// of the largest size).
TEST(SymbolDecode, DataMatrixReadsBackAtEverySizeKind)
{
    struct DmCase {
        uint32_t type;
        uint32_t rows, cols;   // 0: automatic size
        std::u16string text;
        std::string expected;  // ZXing's text; GS1 symbols are checked for their element string
    };
    // The literal is split after the GS because a hex escape takes in all hex digits that follow,
    // and 17251231 would be among them.
    const std::string gs1 = "0109501101530003" "10AB1\x1d" "17251231";
    // In ASCII encodation a character takes one codeword and a pair of digits shares one, so
    // MixedText(1556) comes near the 1558 data codewords of a 144 x 144 symbol.
    const DmCase cases[] = {
        {BARCODE_DATAMATRIX, 0, 0, u"123456789012", "123456789012"},
        {BARCODE_DATAMATRIX, 8, 18, u"Rect", "Rect"},
        {BARCODE_DATAMATRIX, 12, 36, u"Rect 12x36", "Rect 12x36"},
        {BARCODE_DATAMATRIX, 16, 48, u"Rectangular symbol", "Rectangular symbol"},
        {BARCODE_DATAMATRIX, 32, 32, u"Square 32", "Square 32"},
        {BARCODE_DATAMATRIX, 64, 64, u"Sixteen regions", "Sixteen regions"},
        {BARCODE_DATAMATRIX, 132, 132, MixedText(1000), Utf8(MixedText(1000))},
        {BARCODE_DATAMATRIX, 144, 144, u"Largest size", "Largest size"},
        {BARCODE_DATAMATRIX, 0, 0, MixedText(1500), Utf8(MixedText(1500))},
        {BARCODE_DATAMATRIX, 144, 144, MixedText(1556), Utf8(MixedText(1556))},
        {BARCODE_DATAMATRIX, 144, 144, BenchmarkText(), Utf8(BenchmarkText())},
        {BARCODE_GS1_DATAMATRIX, 0, 0, u"(01)09501101530003(10)AB1(17)251231", gs1},
        {BARCODE_GS1_DATAMATRIX, 144, 144, u"(01)09501101530003(10)AB1(17)251231", gs1},
    };
    int i = 0;
    for (const DmCase& c : cases) {
        SCOPED_TRACE("case " + std::to_string(i) + " " + std::to_string(c.rows) + "x" + std::to_string(c.cols));
        GBarcode b;
        b.Type = c.type;
        b.DM_AutoSize = c.rows ? 0 : 1;
        b.DM_Row = c.rows;
        b.DM_Col = c.cols;
        SetText(b.Text, c.text);
        const std::string png = Generate(b, "dm" + std::to_string(i++));
        ASSERT_EQ(b.LastError, 0u);
        ASSERT_FALSE(png.empty());
        // Read from the drawn height at 330 units a module, so the size of an automatic symbol is
        // known too and decides below whether dmtxread is asked.
        const double rows = b.BarHeight / 330.0;
        if (c.rows) {
            EXPECT_EQ(rows, c.rows);
        }
        std::string format;
        const std::string z = ReadZxing(png, &format);
        EXPECT_EQ(format, "DataMatrix");
        if (c.type == BARCODE_GS1_DATAMATRIX) {
            std::string out;
            RunCommand("ZXingReader '" + png + "' 2>&1", &out);
            EXPECT_NE(out.find("]d2"), std::string::npos) << out;   // read as GS1
            // Just the first element is looked for, so the check does not depend on how the GS is
            // printed.
            EXPECT_NE(z.find("0109501101530003"), std::string::npos) << z;
        } else {
            EXPECT_EQ(z, c.expected);
        }
        if (rows < 144) {
            // Searched for rather than compared, so a line end or other output around the text
            // does no harm.
            EXPECT_NE(ReadDmtx(png).find(c.type == BARCODE_GS1_DATAMATRIX ? "0109501101530003" : c.expected),
                      std::string::npos);
        }
        if (!std::getenv("BARCODE_KEEP_PNG")) std::remove(png.c_str());
    }
}

// Symbols drawn, filled, through the library's raster drawing context. A QR Code's
// finder patterns are outlines inside outlines: their light rings must stay light.
TEST(SymbolDecode, SymbolsDrawnByTheRasterContextReadBack)
{
    struct Case {
        uint32_t type;
        std::u16string text;
        std::string expected;
        double pixelsPerUnit;
    };
    // For the matrix symbols 330 units at 0.009 are 2.97 pixels a module, so module edges do not
    // fall on whole pixels and the filling has to place them well enough to be read.
    const Case cases[] = {
        {BARCODE_CODE128B, u"Hello, World!", "Hello, World!", 0.009},
        {BARCODE_EAN_13, u"123456789012", "1234567890128", 0.009},
        {BARCODE_DATAMATRIX, u"raster DM", "raster DM", 0.009},
        {BARCODE_PDF417, u"raster PDF", "raster PDF", 0.01},
        {BARCODE_QRCODE, u"raster QR", "raster QR", 0.009},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        GBarcode b;
        b.Type = c.type;
        SetText(b.Text, c.text);
        GGroup target;
        target.SetLayerId(0);
        b.SetLayerId(0);
        // Drawn here without Generate, since the group goes to the raster context and not to the
        // PNG renderer.
        b.Explode(&target, nullptr, ExplodeMode::Flatten);
        ASSERT_EQ(b.LastError, 0u);
        RenderOptions o;
        o.pixelsPerUnit = c.pixelsPerUnit;
        const std::string ppm = RenderThroughContext(target, o, "context" + std::to_string(i++));
        ASSERT_FALSE(ppm.empty());
        EXPECT_EQ(ReadZxing(ppm), c.expected);
        if (!std::getenv("BARCODE_KEEP_PNG")) std::remove(ppm.c_str());
    }
}

TEST(SymbolDecode, Pdf417ReadsBackAtItsLevelsTruncatedAndWithLatinLetters)
{
    struct Case {
        uint32_t level;
        uint32_t shortForm;
        std::u16string text;
    };
    // Level n adds 2^(n+1) error codewords, 2 at level 0 and 512 at level 8, so the level 8 symbol
    // is mostly correction. The short form leaves out the right row indicators, so the reader has
    // to find its rows from the left side alone.
    const Case cases[] = {
        {0, 0, u"PDF417 level 0 text"},
        {2, 0, u"Mixed: 1234567890123456 and bytes ~|{}"},
        {8, 0, u"Level eight"},
        {2, 1, u"Truncated symbol"},
        {3, 0, u"Grüße aus Köln, très élevé"},
        {1, 0, u"aB"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        GBarcode b;
        b.Type = BARCODE_PDF417;
        b.Pdf_ErrorLevel = c.level;
        b.ShortPDF417 = c.shortForm;
        SetText(b.Text, c.text);
        RenderOptions o;
        o.pixelsPerUnit = 0.01;
        const std::string png = Generate(b, "pdf" + std::to_string(i++), o);
        ASSERT_EQ(b.LastError, 0u);
        ASSERT_FALSE(png.empty());
        std::string format;
        EXPECT_EQ(ReadZxing(png, &format), Utf8(c.text));
        // Checking the format as well makes sure that the text came from a symbol of the wanted
        // kind.
        EXPECT_EQ(format, "PDF417");
        if (!std::getenv("BARCODE_KEEP_PNG")) std::remove(png.c_str());
    }
}
