// Data Matrix ECC 200 through libdmtx, and its module builder.
#include <dmtx.h>

#include <memory>
#include <vector>

#include "AnsiText.h"
#include "DataMatrixSymbol.h"
#include "GBarcode.h"
#include "Gs1Elements.h"
#include "ModuleCells.h"
#include "filter/core/GGroup.h"

CellParams MatrixCellParams(const GBarcode& b);

namespace {
// The 30 ECC 200 sizes in libdmtx's index order, rows by columns.
const int kSizes[30][2] = {
    {10, 10},   {12, 12},   {14, 14},   {16, 16},   {18, 18},   {20, 20},  {22, 22},  {24, 24},
    {26, 26},   {32, 32},   {36, 36},   {40, 40},   {44, 44},   {48, 48},  {52, 52},  {64, 64},
    {72, 72},   {80, 80},   {88, 88},   {96, 96},   {104, 104}, {120, 120}, {132, 132}, {144, 144},
    {8, 18},    {8, 32},    {12, 26},   {12, 36},   {16, 36},   {16, 48},
};

// dmtxEncodeDestroy takes the address of the pointer and nulls it; here that is the parameter's
// copy, which unique_ptr does not need back.
struct EncoderDeleter {
    void operator()(DmtxEncode* e) const { dmtxEncodeDestroy(&e); }
};
using Encoder = std::unique_ptr<DmtxEncode, EncoderDeleter>;

// Returns an empty pointer when libdmtx cannot allocate. sizeRequest is an index into kSizes or
// one of libdmtx's automatic constants; a negative fnc1 leaves the FNC1 property unset.
Encoder NewEncoder(int sizeRequest, int fnc1)
{
    Encoder enc(dmtxEncodeCreate());
    if (!enc) return enc;
    dmtxEncodeSetProp(enc.get(), DmtxPropScheme, DmtxSchemeAscii);
    // libdmtx always draws an image of the symbol, which nothing here reads (the
    // modules come from its module status): the smallest one is drawn fastest.
    dmtxEncodeSetProp(enc.get(), DmtxPropModuleSize, 1);
    dmtxEncodeSetProp(enc.get(), DmtxPropMarginSize, 0);
    dmtxEncodeSetProp(enc.get(), DmtxPropSizeRequest, sizeRequest);
    if (fnc1 >= 0) dmtxEncodeSetProp(enc.get(), DmtxPropFnc1, fnc1);
    return enc;
}
}  // namespace

// Rows come first: 24 by 24 gives 7 and 8 by 32 gives 25, but 32 by 8 gives -1.
int DataMatrixSizeIndex(int rows, int cols)
{
    for (int i = 0; i < 30; ++i)
        if (kSizes[i][0] == rows && kSizes[i][1] == cols) return i;
    return -1;
}

// Encodes the bytes and reads the symbol back module by module. The grid is written only after the
// last check, so a false result leaves it as it was.
bool DataMatrixModules(const std::string& bytes, int sizeRequest, int fnc1, DataMatrixGrid& grid)
{
    if (bytes.empty() || bytes.size() > 6144) return false;
    Encoder enc = NewEncoder(sizeRequest, fnc1);
    if (!enc) return false;
    // libdmtx takes a pointer to non-const bytes, hence the copy.
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    if (dmtxEncodeDataMatrix(enc.get(), static_cast<int>(data.size()), data.data()) != DmtxPass) return false;
    const int sizeIdx = enc->region.sizeIdx;
    if (sizeIdx < 0 || sizeIdx >= 30 || !enc->message) return false;
    grid.rows = dmtxGetSymbolAttribute(DmtxSymAttribSymbolRows, sizeIdx);
    grid.cols = dmtxGetSymbolAttribute(DmtxSymAttribSymbolCols, sizeIdx);
    // Row by row: with 24 columns, row 2 column 3 is at 2 * 24 + 3 = 51.
    grid.dark.assign(static_cast<size_t>(grid.rows) * grid.cols, 0);
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.cols; ++c) {
            // A module is dark only when all the bits of DmtxModuleOnRGB are set, so the whole
            // mask is compared.
            const int status = dmtxSymbolModuleStatus(enc->message, sizeIdx, r, c);
            grid.dark[static_cast<size_t>(r) * grid.cols + c] = (status & DmtxModuleOnRGB) == DmtxModuleOnRGB;
        }
    return true;
}

// Rows from the bottom (row 0 holds the solid finder bar), columns from the left.
static uint32_t BuildDataMatrixGeometry(GBarcode& b, const DataMatrixGrid& grid, GGroup* out)
{
    const double s = b.NarrowWidth;
    // The left offset loses its fraction and the bottom one keeps it: a NarrowWidth of 3 and
    // spaces of 2.5 give 7 and 7.5.
    const uint32_t x0 = static_cast<uint32_t>(b.NarrowWidth * b.Left_Space);
    const double yB = b.NarrowWidth * b.Bottom_Space;
    const double half = b.DM_RectSize / 2.0;
    const int rows = grid.rows, cols = grid.cols;
    ModuleCells cells(b, out, MatrixCellParams(b), cols, rows);
    // Grid rows count downward from the top row.
    auto cell = [&](int r, int c) {
        // Centres lie one NarrowWidth apart, whatever DM_RectSize is. With NarrowWidth 100,
        // DM_RectSize 80 and no spaces, column 2 of row 0 has its centre at (240, 40), and Cell
        // receives (190, 90).
        const double cx = x0 + half + c * s, cy = yB + half + r * s;
        // The row number is flipped: of 10 rows, row 0 becomes 9. The frame rows -1 and 10 of the
        // reversed symbol become 10 and -1, just outside the grid.
        cells.Cell(cx - s / 2, cy + s / 2, c, rows - 1 - r);
    };
    if (!b.BWReverse) {
        for (int r = rows - 1; r >= 0; --r)
            for (int c = 0; c < cols; ++c)
                if (grid.dark[static_cast<size_t>(r) * cols + c]) cell(r, c);
    } else {
        // Reversed, the light modules are drawn, together with a frame one module wide that closes
        // the symbol's outline. The frame cells are added while passing the edge modules, each
        // corner once; a 10 by 10 symbol gets 4 * 10 + 4 = 44 of them.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (r == 0) {
                    cell(-1, c);
                    if (c == 0) cell(-1, -1);
                    if (c == cols - 1) cell(-1, cols);
                }
                if (r == rows - 1) {
                    cell(rows, c);
                    if (c == 0) cell(rows, -1);
                    if (c == cols - 1) cell(rows, cols);
                }
                if (c == 0) cell(r, -1);
                if (c == cols - 1) cell(r, cols);
                if (!grid.dark[static_cast<size_t>(r) * cols + c]) cell(r, c);
            }
    }
    cells.Finish();
    b.BarHeight = rows * s;
    // The width runs from 0 and so includes the left space, but neither the right space nor the
    // reversed frame. An x0 of 200 with 24 columns of 100 gives 2600.
    return static_cast<uint32_t>(x0 + s * cols);
}

// A fixed size that is not in the table, such as 25 by 25, falls back to the automatic square
// size.
static int SizeRequestOf(const GBarcode& b)
{
    if (b.DM_AutoSize) return DmtxSymbolSquareAuto;
    const int idx = DataMatrixSizeIndex(static_cast<int>(b.DM_Row), static_cast<int>(b.DM_Col));
    return idx >= 0 ? idx : DmtxSymbolSquareAuto;
}

// Stores the width in EncodedWidth and returns it. Zero means no symbol was made; the callers turn
// that into an error code.
static uint32_t EncodeDataMatrixMessage(GBarcode& b, GGroup* g, const std::string& bytes, int fnc1)
{
    DataMatrixGrid grid;
    if (!DataMatrixModules(bytes, SizeRequestOf(b), fnc1, grid)) {
        b.EncodedWidth = 0;
        return 0;
    }
    b.EncodedWidth = BuildDataMatrixGeometry(b, grid, g);
    return b.EncodedWidth;
}

uint32_t GBarcode::EncodeDataMatrix(GGroup* g, const char16_t* text)
{
    std::string bytes;
    // Checked apart from the encoding, so that a character the code page lacks gets its own error
    // code.
    if (!ToAnsiBytes(TextOf(text, kTextUnits), bytes)) {
        Fail(kBarcodeCodePage);
        EncodedWidth = 0;
        return 0;
    }
    const uint32_t w = EncodeDataMatrixMessage(*this, g, bytes, -1);
    if (!w) Fail(kBarcodeNothingEncoded);
    return w;
}

uint32_t GBarcode::EncodeGs1DataMatrix(GGroup* g)
{
    // FNC1 first and as the separator, so that readers see GS1 data.
    const std::u16string es = Gs1ElementString(Text, true);
    // 0x1d is 29, the value passed as fnc1 below: libdmtx encodes that byte as FNC1, at the front
    // and wherever the element string holds it.
    std::string bytes(1, '\x1d');
    for (char16_t c : es) bytes.push_back(static_cast<char>(c));
    const uint32_t w = EncodeDataMatrixMessage(*this, g, bytes, 29);
    if (!w) Fail(kBarcodeNothingEncoded);
    return w;
}
