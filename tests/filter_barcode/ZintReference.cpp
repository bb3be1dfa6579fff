/*
 * Encodes data with libzint and returns the modules as strings of '0' and '1'. Each call creates
 * its own symbol, reads the rows out of it and deletes it before returning.
 */
#include "ZintReference.h"

#include <zint.h>

namespace {
int SymbologyOf(const std::string& kind)
{
    if (kind == "ean") return BARCODE_EANX;
    if (kind == "upca") return BARCODE_UPCA;
    if (kind == "upce") return BARCODE_UPCE;
    if (kind == "code93") return BARCODE_CODE93;
    return BARCODE_CODE128;
}
std::string Row(const zint_symbol* s, int row)
{
    std::string out;
    // Modules are packed eight to a byte, lowest bit first: c = 10 is bit 2 of byte 1.
    for (int c = 0; c < s->width; ++c) out.push_back(((s->encoded_data[row][c >> 3] >> (c & 7)) & 1) ? '1' : '0');
    return out;
}
}  // namespace

std::string ZintRow(const std::string& kind, const std::string& data)
{
    zint_symbol* s = ZBarcode_Create();
    s->symbology = SymbologyOf(kind);
    s->input_mode = DATA_MODE;
    std::string out = "error";
    // Results below ZINT_ERROR include warnings, whose symbol still counts.
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) < ZINT_ERROR) {
        out = Row(s, 0);
        const size_t a = out.find('1'), b = out.rfind('1');
        out = a == std::string::npos ? "" : out.substr(a, b - a + 1);
    }
    ZBarcode_Delete(s);
    return out;
}

std::vector<std::string> ZintQr(const std::string& data, int level, int version, int mask)
{
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_QRCODE;
    s->option_1 = level + 1;
    s->option_2 = version;
    // Zint takes mask + 1 in the second byte: mask 3 gives 1024, and -1 gives 0, which leaves the
    // choice to zint.
    s->option_3 = (mask + 1) << 8;
    std::vector<std::string> rows;
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) < ZINT_ERROR)
        for (int r = 0; r < s->rows; ++r) rows.push_back(Row(s, r));
    ZBarcode_Delete(s);
    return rows;
}
