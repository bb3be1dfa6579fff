// Data Matrix ECC 200 through libdmtx.
#include <dmtx.h>

#include <memory>
#include <vector>

#include "DataMatrixEncoder.h"

// The size request goes to libdmtx unchanged, so this constant has to equal the library's own
// value.
static_assert(DataMatrixEncoder::kSmallestSquare == DmtxSymbolSquareAuto, "libdmtx's smallest square request");

namespace {
// The 30 ECC 200 sizes in libdmtx's index order, rows by columns.
const int kSizes[30][2] = {
    {10, 10},   {12, 12},   {14, 14},   {16, 16},   {18, 18},   {20, 20},  {22, 22},  {24, 24},
    {26, 26},   {32, 32},   {36, 36},   {40, 40},   {44, 44},   {48, 48},  {52, 52},  {64, 64},
    {72, 72},   {80, 80},   {88, 88},   {96, 96},   {104, 104}, {120, 120}, {132, 132}, {144, 144},
    {8, 18},    {8, 32},    {12, 26},   {12, 36},   {16, 36},   {16, 48},
};

struct EncoderDeleter {
    // dmtxEncodeDestroy wants the address of the pointer; the local parameter serves for that.
    void operator()(DmtxEncode* e) const { dmtxEncodeDestroy(&e); }
};
using Encoder = std::unique_ptr<DmtxEncode, EncoderDeleter>;

const int kLargestSize = 23;   // 144 x 144

// Bit places of the codewords in the mapping matrix (the standard's placement): each
// cell holds 10 * codeword number (from 1) + bit (1 the most significant), 1 for a
// dark filler module, 0 for a light one.
class ModulePlacement {
public:
    // Cells start at 0, which means free during placement and light afterwards.
    ModulePlacement(int rows, int cols) : m_rows(rows), m_cols(cols), m_cells(size_t(rows) * cols, 0) { Place(); }
    int Cell(int r, int c) const { return m_cells[size_t(r) * m_cols + c]; }

private:
    void Module(int r, int c, int chr, int bit)
    {
        if (r < 0) {
            // A place above the top edge returns at the bottom with a column shift: with 10 rows,
            // (-1, 3) becomes (9, 1). This comes first because the shift can make c negative,
            // which the column wrap then corrects.
            r += m_rows;
            c += 4 - ((m_rows + 4) % 8);
        }
        if (c < 0) {
            c += m_cols;
            r += 4 - ((m_cols + 4) % 8);
        }
        // Codewords count from 1, so the smallest value is 11 and cannot be confused with the
        // fillers 0 and 1. Bit 8 of codeword 3 is stored as 38.
        m_cells[size_t(r) * m_cols + c] = 10 * chr + bit;
    }
    // Lays one codeword with its least significant bit at (r, c) and the rest above and to the
    // left. Module wraps whatever falls outside the matrix.
    void Utah(int r, int c, int chr)
    {
        Module(r - 2, c - 2, chr, 1);
        Module(r - 2, c - 1, chr, 2);
        Module(r - 1, c - 2, chr, 3);
        Module(r - 1, c - 1, chr, 4);
        Module(r - 1, c, chr, 5);
        Module(r, c - 2, chr, 6);
        Module(r, c - 1, chr, 7);
        Module(r, c, chr, 8);
    }
    // The four corner shapes, each as eight (row, column) places; negative counts from the far edge.
    void Corner(const int (&at)[8][2], int chr)
    {
        for (int i = 0; i < 8; ++i) {
            const int r = at[i][0] < 0 ? m_rows + at[i][0] : at[i][0];
            const int c = at[i][1] < 0 ? m_cols + at[i][1] : at[i][1];
            // The position in the list is the bit number, so the order of the pairs in each shape
            // matters.
            Module(r, c, chr, i + 1);
        }
    }
    bool Free(int r, int c) const { return m_cells[size_t(r) * m_cols + c] == 0; }
    // Sweeps the matrix in diagonals, up to the right and then down to the left, numbering
    // codewords in the order they are laid. In an 8 x 8 matrix 1 to 3 end at (4, 0), (2, 2) and
    // (0, 4), then 4 to 7 at (1, 7), (3, 5), (5, 3) and (7, 1).
    void Place()
    {
        static const int k1[8][2] = {{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}};
        static const int k2[8][2] = {{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}};
        static const int k3[8][2] = {{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}};
        static const int k4[8][2] = {{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}};
        int chr = 1, r = 4, c = 0;
        do {
            // The corner shapes are tried before the sweep from the same position, because they
            // take the next codeword number and occupy cells that Free then skips.
            if (r == m_rows && c == 0) Corner(k1, chr++);
            if (r == m_rows - 2 && c == 0 && m_cols % 4) Corner(k2, chr++);
            if (r == m_rows - 2 && c == 0 && m_cols % 8 == 4) Corner(k3, chr++);
            if (r == m_rows + 4 && c == 2 && !(m_cols % 8)) Corner(k4, chr++);
            do {
                if (r < m_rows && c >= 0 && Free(r, c)) Utah(r, c, chr++);
                r -= 2;
                c += 2;
            } while (r >= 0 && c < m_cols);
            r += 1;
            c += 3;
            do {
                if (r >= 0 && c < m_cols && Free(r, c)) Utah(r, c, chr++);
                r += 2;
                c -= 2;
            } while (r < m_rows && c >= 0);
            r += 3;
            c += 1;
        } while (r < m_rows || c < m_cols);
        // If the last corner is still free, its lower right module and the one diagonally above it
        // become dark; the other two stay light. A 10 x 10 matrix has such a rest: 12 codewords
        // fill 96 of 100 cells.
        if (Free(m_rows - 1, m_cols - 1)) m_cells[size_t(m_rows) * m_cols - 1] = m_cells[size_t(m_rows) * m_cols - m_cols - 2] = 1;
    }

    int m_rows, m_cols;
    std::vector<int> m_cells;
};

// libdmtx interleaves the error words of 144 x 144 like every other size; the readers
// (and the symbols other encoders make) start each round of error words with the two
// blocks of 155 data words, so block b's words stand at place (b + 2) mod 10.
void RelayLargestSize(const DmtxMessage& message, DataMatrixGrid& grid)
{
    const int idx = kLargestSize;
    const int blocks = dmtxGetSymbolAttribute(DmtxSymAttribInterleavedBlocks, idx);
    const int dataWords = dmtxGetSymbolAttribute(DmtxSymAttribSymbolDataWords, idx);
    const int totalWords = dataWords + dmtxGetSymbolAttribute(DmtxSymAttribSymbolErrorWords, idx);
    // Works on a copy, so each error word is still read from its original place while the order
    // changes.
    std::vector<unsigned char> code(message.code, message.code + totalWords);
    for (int i = dataWords; i < totalWords; ++i) {
        const int round = (i - dataWords) / blocks, block = (i - dataWords) % blocks;
        // Within each round, block 0's word moves to place 2 and block 8's to place 0.
        code[size_t(dataWords + round * blocks + (block + 2) % blocks)] = message.code[i];
    }
    const int regionRows = dmtxGetSymbolAttribute(DmtxSymAttribDataRegionRows, idx);
    const int regionCols = dmtxGetSymbolAttribute(DmtxSymAttribDataRegionCols, idx);
    const int mapRows = dmtxGetSymbolAttribute(DmtxSymAttribMappingMatrixRows, idx);
    const int mapCols = dmtxGetSymbolAttribute(DmtxSymAttribMappingMatrixCols, idx);
    const ModulePlacement placement(mapRows, mapCols);
    for (int r = 0; r < grid.rows; ++r) {
        // Grid rows count from the bottom, as libdmtx's do, but the placement counts from the top.
        const int fromTop = grid.rows - 1 - r;
        const int inRegionRow = fromTop % (regionRows + 2);
        if (inRegionRow == 0 || inRegionRow == regionRows + 1) continue;   // finder and clock rows
        // Removes the border lines passed so far. With regions of 22 rows, row 25 from the top
        // lies in the second region and maps to 25 - 1 - 2 = 22.
        const int mr = fromTop - 1 - 2 * (fromTop / (regionRows + 2));
        for (int c = 0; c < grid.cols; ++c) {
            const int inRegionCol = c % (regionCols + 2);
            if (inRegionCol == 0 || inRegionCol == regionCols + 1) continue;
            const int mc = c - 1 - 2 * (c / (regionCols + 2));
            const int cell = placement.Cell(mr, mc);
            // Splits a cell into codeword and bit: 38 reads code[2] with shift 0, and 11 reads
            // code[0] with shift 7. Values below 10 are fillers, dark only for 1.
            const bool dark = cell >= 10 ? (code[size_t(cell / 10 - 1)] >> (8 - cell % 10)) & 1 : cell == 1;
            grid.dark[size_t(r) * grid.cols + c] = dark;
        }
    }
}

// Gives an empty pointer when libdmtx cannot create the encoder. A negative fnc1 leaves the
// library's FNC1 property as it was created.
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

// The place in kSizes is also libdmtx's size index, so the order of the rows must not change. Rows
// come first: 8 by 18 is found, 18 by 8 gives -1.
int DataMatrixEncoder::SizeIndex(int rows, int cols)
{
    for (int i = 0; i < 30; ++i)
        if (kSizes[i][0] == rows && kSizes[i][1] == cols) return i;
    return -1;
}

// Each failure returns before grid is written, so the caller's grid then keeps its contents.
bool DataMatrixEncoder::Encode(const std::string& bytes, DataMatrixGrid& grid) const
{
    if (bytes.empty() || bytes.size() > 6144) return false;
    Encoder enc = NewEncoder(m_sizeRequest, m_fnc1);
    if (!enc) return false;
    // libdmtx takes a pointer to non-const bytes, hence the copy.
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    if (dmtxEncodeDataMatrix(enc.get(), static_cast<int>(data.size()), data.data()) != DmtxPass) return false;
    const int sizeIdx = enc->region.sizeIdx;
    if (sizeIdx < 0 || sizeIdx >= 30 || !enc->message) return false;
    grid.rows = dmtxGetSymbolAttribute(DmtxSymAttribSymbolRows, sizeIdx);
    grid.cols = dmtxGetSymbolAttribute(DmtxSymAttribSymbolCols, sizeIdx);
    grid.dark.assign(static_cast<size_t>(grid.rows) * grid.cols, 0);
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.cols; ++c) {
            const int status = dmtxSymbolModuleStatus(enc->message, sizeIdx, r, c);
            // The mask covers several colour bits, and a module is dark only when all of them are
            // set.
            grid.dark[static_cast<size_t>(r) * grid.cols + c] = (status & DmtxModuleOnRGB) == DmtxModuleOnRGB;
        }
    // Has to follow the fill above: it rewrites only the data modules and relies on the finder and
    // clock modules already being in the grid.
    if (sizeIdx == kLargestSize) RelayLargestSize(*enc->message, grid);
    return true;
}
