// Generated symbols read back by outside decoders from a rendered page.
#include <gtest/gtest.h>

#include <cstdlib>

#include "SymbolRender.h"

using namespace barcodetest;

namespace {
struct DecodeCase {
    uint32_t type;
    std::u16string text;
    std::string expected;   // what the decoders report
    bool zbar;              // zbarimg reads this symbology too
    std::string zbarText = "";   // what zbarimg reports when it differs
};

std::string Generate(GBarcode& b, const std::string& name, const RenderOptions& o = RenderOptions())
{
    GGroup target;
    target.SetLayerId(0);
    b.SetLayerId(0);
    b.Explode(&target, nullptr, 2);
    if (target.CountMembers(true) == 0) return "";
    return RenderPng(target, o, name);
}
}  // namespace

TEST(SymbolDecode, LinearSymbolsReadBack)
{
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
        const std::string png = Generate(b, "linear" + std::to_string(i++));
        ASSERT_EQ(b.LastError, 0u);
        ASSERT_FALSE(png.empty());
        std::string text = ReadZxing(png);
        if (c.type == BARCODE_CODABAR && text.size() == c.expected.size() - 2) text = "A" + text + "B";
        EXPECT_EQ(text, c.expected);
        if (c.zbar) {
            std::string z = ReadZbar(png);
            if (c.type == BARCODE_UPC_A && z.size() == 13) z = z.substr(1);
            if (c.type == BARCODE_CODABAR && z.size() == c.expected.size() - 2) z = "A" + z + "B";
            EXPECT_EQ(z, c.zbarText.empty() ? c.expected : c.zbarText);
        }
        if (!std::getenv("BARCODE_KEEP_PNG")) std::remove(png.c_str());
    }
}
