// PDF417: text, byte and numeric compaction, size, error correction, row
// indicators and the module rows; the barcode draws them as rows of bars.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "filter/barcode/AnsiText.h"
#include "filter/barcode/GBarcode.h"
#include "filter/barcode/output/BarRows.h"
#include "Pdf417Compaction.h"
#include "Pdf417Encoder.h"
#include "Pdf417Tables.h"
#include "filter/platform/NumberCast.h"

namespace {
// Codewords are the numbers 0 to 928. Since 929 is prime, the error correction can calculate with
// remainders modulo 929 as a field.
constexpr int kMod = 929;
// The largest codeword count a symbol may carry (the length descriptor is a codeword).
constexpr uint32_t kMaxCells = 928;

const char* const kAlpha = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char* const kLower = "abcdefghijklmnopqrstuvwxyz";
// Mixed and punctuation sub-modes by value; 0 marks a value without a character here.
const char16_t kMixed[26] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u'&', 13, 9,
                             u',', u':', u'#', u'-', u'.', u'$', u'/', u'+', u'%', u'*', u'=', u'^', 0};
// The index is the character's value. Characters that also stand in kMixed, such as the hyphen,
// are found there first and so never get their value from this table.
const char16_t kPunct[29] = {u';', u'<', u'>', u'@', u'[', u'\\', u']', u'_', u'`', u'~', u'!', 13, 9, u',', u':',
                             10, u'-', u'.', u'$', u'/', u'"', u'|', u'*', u'(', u')', u'?', u'{', u'}', u'\''};

enum SubMode { kAlphaMode, kLowerMode, kMixedMode, kPunctMode };

// Sub-mode and value of a character, the first table that holds it; false when none.
bool TextValue(char16_t c, int& mode, int& value)
{
    if (c >= u'A' && c <= u'Z') { mode = kAlphaMode; value = c - u'A'; return true; }
    if (c >= u'a' && c <= u'z') { mode = kLowerMode; value = c - u'a'; return true; }
    // The test for 0 keeps a NUL character from matching the placeholder at value 25.
    for (int v = 0; v < 26; ++v)
        if (kMixed[v] && kMixed[v] == c) { mode = kMixedMode; value = v; return true; }
    for (int v = 0; v < 29; ++v)
        if (kPunct[v] == c) { mode = kPunctMode; value = v; return true; }
    return false;
}
bool IsText(char16_t c)
{
    // A space is asked for separately because TextValue has no entry for it; CompactText writes it
    // as 26.
    int m, v;
    return c == u' ' || TextValue(c, m, v);
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

class Pdf417Builder {
public:
    // Only a reference is kept, so the text must outlive the builder. Segment fills cw, without
    // the length descriptor.
    explicit Pdf417Builder(const std::u16string& t) : text(t) {}

    size_t DigitRun(size_t i) const
    {
        size_t n = 0;
        while (i + n < text.size() && IsDigit(text[i + n])) ++n;
        return n;
    }
    // Shorter digit runs count as text; the run ends where 13 or more digits begin, since Segment
    // gives those to numeric compaction.
    size_t CountTextRun(size_t i) const
    {
        size_t n = 0;
        while (i + n < text.size() && IsText(text[i + n]) && DigitRun(i + n) < 13) ++n;
        return n;
    }
    void CompactNumeric(size_t pos, size_t count)
    {
        cw.push_back(902);
        for (size_t g = 0; g < count; g += 44) {
            const size_t len = count - g < 44 ? count - g : 44;
            // The leading 1 preserves leading zeros: 007 is treated as 1007, which gives the
            // codewords 1 and 107. A full group of 44 digits gives 15 codewords.
            std::string digits = "1";
            for (size_t k = 0; k < len; ++k) digits.push_back(static_cast<char>(text[pos + g + k]));
            // Repeated division of the decimal number by 900.
            std::vector<int> base900;
            // Each pass divides the whole number by 900 and yields one base-900 digit, the lowest
            // first; the insertion below therefore runs backwards.
            while (!(digits.size() == 1 && digits[0] == '0')) {
                std::string quotient;
                int rem = 0;
                for (char d : digits) {
                    // The remainder stays below 900, so this is at most 8999 and q is a single
                    // decimal digit.
                    rem = rem * 10 + (d - '0');
                    const int q = rem / 900;
                    rem %= 900;
                    if (!quotient.empty() || q) quotient.push_back(static_cast<char>('0' + q));
                }
                base900.push_back(rem);
                digits = quotient.empty() ? "0" : quotient;
            }
            cw.insert(cw.end(), base900.rbegin(), base900.rend());
        }
    }
    void CompactBytes(size_t pos, size_t count)
    {
        // 924 announces a byte count divisible by six, 901 any other count.
        cw.push_back(count % 6 == 0 ? 924 : 901);
        size_t k = 0;
        for (; k + 6 <= count; k += 6) {
            // Six bytes form a 48-bit number, which fits in five base-900 digits because 2^48 is
            // less than 900^5. A value of 1024 becomes 0, 0, 0, 1, 124.
            uint64_t v = 0;
            for (size_t j = 0; j < 6; ++j) v = v * 256 + (text[pos + k + j] & 0xFF);
            int out[5];
            for (int j = 4; j >= 0; --j) {
                out[j] = static_cast<int>(v % 900);
                v /= 900;
            }
            cw.insert(cw.end(), out, out + 5);
        }
        // The remaining one to five bytes take one codeword each, so 8 bytes need 901, five
        // codewords and two more.
        for (; k < count; ++k) cw.push_back(text[pos + k] & 0xFF);
    }
    // Turns characters into values 0 to 29 and packs them in pairs. For Ab1 the values are 0, 27,
    // 1, 28, 1 and the filler 29, which gives the codewords 27, 58 and 59.
    void CompactText(size_t pos, size_t count)
    {
        std::vector<int> values;
        // Each text stretch begins in the upper-case sub-mode, which matches the start of the
        // symbol and the 900 latch that Segment writes before later stretches.
        int current = kAlphaMode;
        for (size_t k = 0; k < count; ++k) {
            const char16_t c = text[pos + k];
            if (c == u' ') {
                values.push_back(26);
                continue;
            }
            int mode = 0, v = 0;
            TextValue(c, mode, v);
            if (mode == current) {
                values.push_back(v);
                continue;
            }
            // Punctuation is reached by a shift for one character only, so current stays as it is
            // and never becomes the punctuation mode.
            if (mode == kPunctMode) {
                values.push_back(29);
                values.push_back(v);
                continue;
            }
            switch (current) {
            case kAlphaMode:
                values.push_back(mode == kLowerMode ? 27 : 28);
                current = mode;
                break;
            case kLowerMode:
                if (mode == kAlphaMode) {
                    values.push_back(27);   // shift: the sub-mode stays lower
                } else {
                    values.push_back(28);
                    current = kMixedMode;
                }
                break;
            default:
                // From the mixed sub-mode, 28 leads back to upper case and 27 to lower case.
                values.push_back(mode == kAlphaMode ? 28 : 27);
                current = mode;
                break;
            }
            values.push_back(v);
        }
        // An odd number of values is filled up with 29, because the packing below reads two at a
        // time.
        if (values.size() % 2) values.push_back(29);
        for (size_t k = 0; k < values.size(); k += 2) cw.push_back(30 * values[k] + values[k + 1]);
    }
    // Goes through the text once: 13 or more digits become numeric, five or more text characters
    // become text, and what lies between becomes bytes.
    void Segment()
    {
        enum { kText, kByte, kNumeric } mode = kText;
        size_t i = 0;
        while (i < text.size()) {
            const size_t d = DigitRun(i);
            if (d >= 13) {
                CompactNumeric(i, d);
                mode = kNumeric;
                i += d;
                continue;
            }
            const size_t t = CountTextRun(i);
            if (t >= 5) {
                // A symbol starts in text mode, so a latch is needed only later on.
                if (i != 0) cw.push_back(900);
                CompactText(i, t);
                mode = kText;
                i += t;
                continue;
            }
            size_t b = 1;
            while (i + b < text.size() && DigitRun(i + b) < 13 && CountTextRun(i + b) < 5) ++b;
            // A single byte within text uses the shift 913 and needs no latch. The text A alone
            // has a run of one and becomes 913, 65.
            if (b == 1 && mode == kText) {
                cw.push_back(913);
                cw.push_back(text[i] & 0xFF);
            } else {
                CompactBytes(i, b);
            }
            mode = kByte;
            i += b;
        }
    }

    const std::u16string& text;
    std::vector<int> cw;
};

std::vector<int> BuildPdfGenerator(int k)
{
    // Product of (x - 3^j), j = 1..k, coefficients from the constant term up (monic).
    std::vector<int> g{1};
    int root = 1;
    for (int j = 1; j <= k; ++j) {
        root = root * 3 % kMod;
        std::vector<int> next(g.size() + 1, 0);
        for (size_t i = 0; i < g.size(); ++i) {
            // Multiplies by (x - root): the old coefficient moves up one place, and root times it
            // is subtracted. Adding kMod keeps the difference from going negative. For k = 2 the
            // result is x^2 - 12x + 27.
            next[i + 1] = (next[i + 1] + g[i]) % kMod;
            next[i] = (next[i] + kMod - root * g[i] % kMod) % kMod;
        }
        g = next;
    }
    // The leading 1 is dropped, because the division below implies it; k = 2 leaves 27 and 917.
    g.pop_back();
    return g;
}

// Divides the data by the generator in a shift register of k remainders; k must be at least 1. For
// the data 5 and k = 1 the result is 914, and 5 * 3 + 914 is divisible by 929.
std::vector<int> ComputePdfErrorCorrection(const std::vector<int>& data, int k)
{
    const std::vector<int> coef = BuildPdfGenerator(k);
    std::vector<int> ec(k, 0);
    for (int d : data) {
        const int t1 = (d + ec[k - 1]) % kMod;
        // Runs downward so that ec[j - 1] still holds the value from before this codeword.
        for (int j = k - 1; j > 0; --j) ec[j] = (ec[j - 1] + kMod - t1 * coef[j] % kMod) % kMod;
        ec[0] = (kMod - t1 * coef[0] % kMod) % kMod;
    }
    std::vector<int> out;
    // The remainder is negated and given out with the highest power first, the order in which it
    // follows the data.
    for (int j = k - 1; j >= 0; --j) out.push_back((kMod - ec[j]) % kMod);
    return out;
}
}  // namespace

// Appends a width pattern (bar first) as modules.
static void AppendModules(const char* pattern, std::vector<uint8_t>& row)
{
    // Each digit is a run length, dark at even positions and light at odd ones: 81111113 becomes
    // 17 modules, starting with eight dark ones.
    for (int k = 0; pattern[k]; ++k) row.insert(row.end(), size_t(pattern[k] - '0'), uint8_t(k % 2 == 0));
}

bool Pdf417Encoder::Encode(const std::u16string& text, uint32_t& rows, uint32_t& cols, SymbolMatrix& out) const
{
    // Level 0 gives 2 correction codewords, and each further level doubles the number, up to 512
    // at level 8.
    const int k = 1 << (m_level + 1);
    Pdf417Builder builder(text);
    builder.Segment();
    const uint32_t n = static_cast<uint32_t>(builder.cw.size()) + 1 + k;
    if (static_cast<uint64_t>(rows) * cols < n) {
        // Chooses a roughly square grid that holds at least n cells: n = 100 gives 11 rows and 10
        // columns. A size of 0 also ends up here, since 0 cells are fewer than n.
        rows = static_cast<uint32_t>(std::sqrt(static_cast<double>(n))) + 1;
        cols = n / rows + 1;
    }
    const uint64_t cells = static_cast<uint64_t>(rows) * cols;
    if (rows > 90 || cols > 30 || cells > kMaxCells) return false;
    // The length descriptor counts itself, the data and the padding, but not the correction
    // codewords.
    const int m = static_cast<int>(cells) - k;
    std::vector<int> data{m};
    data.insert(data.end(), builder.cw.begin(), builder.cw.end());
    while (static_cast<int>(data.size()) < m) data.push_back(900);
    const std::vector<int> ecc = ComputePdfErrorCorrection(data, k);
    data.insert(data.end(), ecc.begin(), ecc.end());

    const uint32_t L = m_level;
    out.modules.clear();
    for (uint32_t r = 0; r < rows; ++r) {
        const uint32_t t = r / 3;
        uint32_t left, right;
        // The indicators spread the row count, the column count and the level over three rows in
        // turn. With 11 rows, 10 columns and level 2, row 4 has left 30 + 6 + 1 = 37 and right 30
        // + 3 = 33.
        switch (r % 3) {
        case 0: left = 30 * t + (rows - 1) / 3; right = 30 * t + cols - 1; break;
        case 1: left = 30 * t + 3 * L + (rows - 1) % 3; right = 30 * t + (rows - 1) / 3; break;
        default: left = 30 * t + cols - 1; right = 30 * t + 3 * L + (rows - 1) % 3; break;
        }
        const int cluster = static_cast<int>(r % 3);
        AppendModules("81111113", out.modules);
        AppendModules(kPdf417Patterns[cluster][left % kMod], out.modules);
        for (uint32_t c = 0; c < cols; ++c) AppendModules(kPdf417Patterns[cluster][data[r * cols + c]], out.modules);
        AppendModules(kPdf417Patterns[cluster][right % kMod], out.modules);
        AppendModules(m_truncated ? "1" : "711311121", out.modules);
    }
    out.height = rows;
    out.width = out.modules.size() / rows;
    return true;
}

std::vector<int> Pdf417Compact(const std::u16string& text)
{
    Pdf417Builder builder(text);
    builder.Segment();
    return builder.cw;
}

std::vector<int> Pdf417ErrorCorrection(const std::vector<int>& data, int count) { return ComputePdfErrorCorrection(data, count); }

// Rows of height rh from the top T, each drawn as bars; the x reached.
static uint32_t DrawPdf417Rows(GBarcode& b, GGroup* g, double T, uint32_t rh, const SymbolMatrix& symbol)
{
    uint32_t x = 0;
    for (uint64_t r = 0; r < symbol.height; ++r) {
        // The lower edge of row r, counted down from the top: with T = 30 and rh = 10 the rows
        // start at 20, 10 and 0 above the bottom space.
        const double y0 = b.NarrowWidth * b.Bottom_Space + T - rh - static_cast<double>(r) * rh;
        x = BuildBarRow(b, g, symbol.modules.data() + r * symbol.width, symbol.width, y0, rh);
    }
    return x;
}

uint32_t GBarcode::EncodePdf417(GGroup* g)
{
    SymbolMatrix symbol;
    if (!Pdf417Encoder(Pdf_ErrorLevel, ShortPDF417 != 0).Encode(TextOf(Text, kTextUnits), Pdf_Row, Pdf_Col, symbol)) {
        Fail(kBarcodeNothingEncoded);
        return 0;
    }
    // Encode may have written a new size into Pdf_Row and Pdf_Col, so the row count is read only
    // after the call.
    const uint32_t rows = Pdf_Row, L = Pdf_ErrorLevel;
    const uint32_t minHeight = (L >= 2 && L <= 5 ? 3 : 4) * NarrowWidth;
    uint32_t rh = Height / rows;
    double T = Height;
    // Rows that would become too low are raised to the minimum, and the symbol grows beyond
    // Height. Otherwise the remainder of the division stays free at the bottom: a height of 100
    // with 11 rows uses 99.
    if (rh < minHeight) {
        rh = minHeight;
        T = static_cast<double>(rh) * rows;
        BarHeight = T;
    }
    return DrawPdf417Rows(*this, g, T, rh, symbol);
}
