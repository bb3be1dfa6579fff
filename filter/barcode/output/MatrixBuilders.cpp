// Module builders of the 2-D symbols: QR Code grid, the row-major module matrix
// of the custom and Aztec symbols, the Data Matrix grid. Each visits its cells in
// its own order and hands them to the one cell routine.
#include <cstring>

#include "filter/barcode/AnsiText.h"
#include "filter/barcode/aztec/AztecGenerator.h"
#include "filter/barcode/GBarcode.h"
#include "filter/barcode/content/Gs1Elements.h"
#include "filter/barcode/custom/CustomMatrixEncoder.h"
#include "filter/barcode/datamatrix/DataMatrixEncoder.h"
#include "ModuleCells.h"
#include "filter/core/GGroup.h"
#include "filter/platform/NumberCast.h"

namespace {
// The values are matched by position, so their order must follow the members of CellParams. The
// last one makes the spiral mode read the QR pitch and starting corner instead of the DM ones.
CellParams QrCellParams(const GBarcode& b)
{
    return {b.QRCode_FollMode, b.QRCode_DotBegin, b.QRCode_Interval, b.QRCode_PointDelay,
            b.QRCode_Radius,   b.QRCode_Size,     static_cast<int32_t>(b.QRCode_MultipleDotN), true};
}
}  // namespace

// Dots per side come from the same QRCode_MultipleDotN that the QR symbols use; the other settings
// are the DM ones.
CellParams MatrixCellParams(const GBarcode& b)
{
    return {b.DM_FillMode, b.DM_DotBegin, b.DM_FillInterval, b.DM_PointDelay,
            b.DM_Radius,   b.DM_RectSize, static_cast<int32_t>(b.QRCode_MultipleDotN), false};
}

int32_t GBarcode::BuildQrGeometry(GGroup* out)
{
    const uint32_t s = NarrowWidth;
    const int n = QrModuleCount;
    const uint32_t x0 = ClampedCast<uint32_t>(s * Left_Space);
    const double yB = s * Bottom_Space;
    const double yT = yB + static_cast<double>(static_cast<uint32_t>(n) * s);
    int k = 0, b = 0;
    if (QRcode_DelBlock) {
        // The cleared block is held to n - 2 modules, and the reduced number is written back to
        // the member. The outermost modules thus stay outside the block, which the reversed
        // drawing needs because they also emit the surrounding ring.
        if (static_cast<int64_t>(QRcode_DelBlock_Num) > n - 2) QRcode_DelBlock_Num = static_cast<uint32_t>(n - 2);
        b = static_cast<int>(QRcode_DelBlock_Num);
        // Centres the block, with any odd module left over on the right and bottom. For n = 21 and
        // b = 5, k is 8 and modules 8 to 12 are left out; for b = 6, k is 7 and modules 7 to 12
        // are.
        k = (n - b) / 2;
    }
    auto inBlock = [&](int i, int j) { return b > 0 && i >= k && i < k + b && j >= k && j < k + b; };
    ModuleCells cells(*this, out, QrCellParams(*this), n, n);
    // Here i is the column and j the row counted from the top, so y falls as j grows.
    auto cell = [&](int i, int j) {
        cells.Cell(static_cast<double>(x0) + static_cast<double>(i) * s, yT - static_cast<double>(j) * s, i, j);
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (inBlock(i, j)) continue;
            // The modules are stored column by column with a fixed stride of kQrMax, whatever the
            // size of the symbol.
            const bool dark = QrModules[i * kQrMax + j] != 0;
            if (!BWReverse) {
                if (dark) cell(i, j);
                continue;
            }
            // Reversed drawing fills the light modules and a ring one module wide around the
            // symbol. Each border module emits its outer neighbours, and those at the ends of the
            // first and last columns add the corners. For n = 21 the ring has 4 * 21 + 4 = 88
            // cells.
            if (i == 0 || i == n - 1) {
                const int side = i == 0 ? -1 : n;
                cell(side, j);
                if (j == 0) cell(side, -1);
                if (j == n - 1) cell(side, n);
            }
            if (j == 0) cell(i, -1);
            if (j == n - 1) cell(i, n);
            if (!dark) cell(i, j);
        }
    // In outline mode the cells are only collected until this call, which links them into lines
    // and hands them to the group.
    cells.Finish();
    BarHeight = static_cast<double>(static_cast<uint32_t>(n) * s);
    // The right edge of the symbol itself; the ring of a reversed symbol lies one module beyond
    // it.
    return static_cast<int32_t>(x0 + static_cast<uint32_t>(n) * s);
}

// Row-major matrix, row 0 on top: the walk of the custom and Aztec symbols.
uint32_t BuildModuleMatrix(GBarcode& b, GGroup* out, const ModuleMatrix& matrix)
{
    const uint8_t* bytes = matrix.modules;
    const uint64_t width = matrix.width, height = matrix.height;
    const uint32_t m = b.NarrowWidth;
    const uint32_t x0 = ClampedCast<uint32_t>(m * b.Left_Space);
    // The upper edge of row 0. Rows are placed downward from it, so the last row ends on the
    // bottom margin.
    const double top = static_cast<double>(height) * m + m * b.Bottom_Space;
    const int64_t W = static_cast<int64_t>(width), H = static_cast<int64_t>(height);
    ModuleCells cells(b, out, MatrixCellParams(b), W, H);
    auto cell = [&](int64_t r, int64_t c) {
        cells.Cell(static_cast<double>(x0) + static_cast<double>(c) * m, top - static_cast<double>(r) * m, c, r);
    };
    for (int64_t r = 0; r < H; ++r)
        for (int64_t c = 0; c < W; ++c) {
            const uint8_t v = bytes[r * W + c];
            if (!b.BWReverse) {
                // Only the value 1 counts as dark here and only 0 as light below, so another value
                // draws nothing either way.
                if (v == 1) cell(r, c);
                continue;
            }
            if (r == 0) {
                cell(-1, c);
                if (c == 0) cell(-1, -1);
                if (c == W - 1) cell(-1, W);
            }
            // Tested apart from the first row, so a matrix of a single row gets its ring both
            // above and below.
            if (r == H - 1) {
                cell(H, c);
                if (c == 0) cell(H, -1);
                if (c == W - 1) cell(H, W);
            }
            if (c == 0) cell(r, -1);
            if (c == W - 1) cell(r, W);
            if (v == 0) cell(r, c);
        }
    b.BarHeight = static_cast<double>(height) * m;
    cells.Finish();
    return x0 + static_cast<uint32_t>(width) * m;
}

uint32_t GBarcode::BuildCustomMatrix(GGroup* out)
{
    if (!out) return 0;
    SymbolMatrix matrix;
    if (!CustomMatrixEncoder(CustomRows, CustomCols).Encode(TextOf(Text, kTextUnits), matrix)) {
        Fail(kBarcodeBadMatrix);
        return 0;
    }
    // The ModuleMatrix only points into matrix.modules, so matrix has to live until the walk is
    // over.
    return BuildModuleMatrix(*this, out, ModuleMatrix{matrix.modules.data(), matrix.width, matrix.height});
}

bool GBarcode::BuildAztec(GGroup* out, uint32_t* width)
{
    if (!out) return false;
    AztecGenerator gen;
    if (!gen.Load()) {
        ShowBarcodeMessage(u"Faile to load aztecgen.dll", u"Error");
        Fail(kBarcodeGeneratorFailed);
        return false;
    }
    std::string bytes;
    if (!ToAnsiBytes(TextOf(Text, kTextUnits - 1), bytes)) {
        Fail(kBarcodeCodePage);
        return false;
    }
    AztecMatrix matrix;
    // The flags are cut to their low eight bits before they reach the generator.
    if (!gen.Generate(bytes, static_cast<uint8_t>(AztecFlag1), static_cast<uint8_t>(AztecFlag2), matrix)) {
        Fail(kBarcodeGeneratorFailed);
        return false;
    }
    const uint32_t right = BuildModuleMatrix(*this, out, ModuleMatrix{matrix.data, matrix.width, matrix.height});
    // Released only after the geometry is built, because the walk reads the modules straight from
    // matrix.data.
    gen.Release(matrix);
    if (width) *width = right;
    return true;
}

// Rows from the bottom (row 0 holds the solid finder bar), columns from the left.
static uint32_t BuildDataMatrixGeometry(GBarcode& b, const DataMatrixGrid& grid, GGroup* out)
{
    const double s = b.NarrowWidth;
    const uint32_t x0 = ClampedCast<uint32_t>(b.NarrowWidth * b.Left_Space);
    const double yB = b.NarrowWidth * b.Bottom_Space;
    const double half = b.DM_RectSize / 2.0;
    const int rows = grid.rows, cols = grid.cols;
    ModuleCells cells(b, out, MatrixCellParams(b), cols, rows);
    // Grid rows count downward from the top row.
    auto cell = [&](int r, int c) {
        // The grid is placed by cell centres, the first one half a DM_RectSize in from the
        // margins. With s = 300 and DM_RectSize = 200, column 0 starts at x0 + 100 - 150 = x0 -
        // 50; when both are equal the shift cancels and it starts at x0.
        const double cx = x0 + half + c * s, cy = yB + half + r * s;
        // Cell counts rows from the top, so the row is flipped: of 10 rows, row 0 becomes 9. The
        // ring rows -1 and 10 become 10 and -1, still within the one-cell border that the outline
        // allows for.
        cells.Cell(cx - s / 2, cy + s / 2, c, rows - 1 - r);
    };
    if (!b.BWReverse) {
        // Dark modules are drawn from the top row down, while the reversed branch starts at the
        // bottom row. The order matters because it is the order in which shapes enter the group.
        for (int r = rows - 1; r >= 0; --r)
            for (int c = 0; c < cols; ++c)
                if (grid.dark[static_cast<size_t>(r) * cols + c]) cell(r, c);
    } else {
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
    return ClampedCast<uint32_t>(x0 + s * cols);
}

// A row and column pair that matches no known size falls back to the same request as automatic
// sizing, without an error.
static int SizeRequestOf(const GBarcode& b)
{
    if (b.DM_AutoSize) return DataMatrixEncoder::kSmallestSquare;
    const int idx = DataMatrixEncoder::SizeIndex(static_cast<int>(b.DM_Row), static_cast<int>(b.DM_Col));
    return idx >= 0 ? idx : DataMatrixEncoder::kSmallestSquare;
}

// EncodedWidth is set on success and failure alike, so no old width survives. Reporting the
// failure is left to the callers, which see it as 0.
static uint32_t EncodeDataMatrixMessage(GBarcode& b, GGroup* g, const std::string& bytes, int fnc1)
{
    DataMatrixGrid grid;
    if (!DataMatrixEncoder(SizeRequestOf(b), fnc1).Encode(bytes, grid)) {
        b.EncodedWidth = 0;
        return 0;
    }
    b.EncodedWidth = BuildDataMatrixGeometry(b, grid, g);
    return b.EncodedWidth;
}

uint32_t GBarcode::EncodeDataMatrix(GGroup* g, const char16_t* text)
{
    std::string bytes;
    if (!ToAnsiBytes(TextOf(text, kTextUnits), bytes)) {
        Fail(kBarcodeCodePage);
        EncodedWidth = 0;
        return 0;
    }
    // The -1 lies outside the range of byte values, so no character of the text is named as FNC1.
    const uint32_t w = EncodeDataMatrixMessage(*this, g, bytes, -1);
    if (!w) Fail(kBarcodeNothingEncoded);
    return w;
}

uint32_t GBarcode::EncodeGs1DataMatrix(GGroup* g)
{
    // FNC1 first and as the separator, so that readers see GS1 data.
    const std::u16string es = Gs1ElementString(Text, true);
    std::string bytes(1, '\x1d');
    // Each unit is narrowed by itself, keeping its low byte, instead of going through the code
    // page conversion of EncodeDataMatrix.
    for (char16_t c : es) bytes.push_back(static_cast<char>(c));
    // 29 is the 0x1d placed in front of the data, which tells the encoder which byte stands for
    // FNC1.
    const uint32_t w = EncodeDataMatrixMessage(*this, g, bytes, 29);
    if (!w) Fail(kBarcodeNothingEncoded);
    return w;
}
