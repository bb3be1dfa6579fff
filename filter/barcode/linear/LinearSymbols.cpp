// Linear symbologies: bar routine, check characters, start/stop and set switching.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filter/barcode/GBarcode.h"
#include "filter/barcode/content/Gs1Elements.h"
#include "LinearTables.h"
#include "filter/core/GGroup.h"
#include "filter/shapes/GLine.h"
#include "filter/core/NumberCast.h"

namespace {
size_t TextLength(const char16_t* t)
{
    size_t n = 0;
    while (n < GBarcode::kTextUnits && t[n]) ++n;
    return n;
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The values of one Code 128 symbol, its start value first.
struct Code128Values {
    std::vector<int> v;
    int set = 0;   // 'B' or 'C'
    void ToC() { if (set != 'C') { v.push_back(99); set = 'C'; } }
    void ToB() { if (set != 'B') { v.push_back(100); set = 'B'; } }
    int Check() const
    {
        long sum = v[0];
        for (size_t i = 1; i < v.size(); ++i) sum += static_cast<long>(v[i]) * static_cast<long>(i);
        return static_cast<int>(sum % 103);
    }
};
}  // namespace

std::unique_ptr<GLine> GBarcode::NewLine() const
{
    auto line = std::make_unique<GLine>();
    line->SetLayerId(LayerId());
    line->SetColor(Color());
    line->SetProcess(Process());
    line->SetDomain(Domain());
    line->SetUnit(Unit());
    return line;
}

void GBarcode::AddBars(GGroup* group, const char* pattern, uint32_t& x, int mode, double h, double y0)
{
    const uint32_t m = NarrowWidth;
    const double yb = m * Bottom_Space - (h - Height);
    const double yt = m * Bottom_Space + Height;
    for (int k = 0; pattern[k]; ++k) {
        const uint32_t d = static_cast<uint32_t>(pattern[k] - '0');
        const uint32_t w = d * m;
        const bool bar = mode == 2 ? d != 0 : (k % 2) == 0;
        if (mode == 2 && d == 0) {
            x += m;
            continue;
        }
        if (bar) {
            std::unique_ptr<GLine> line = NewLine();
            const double x0 = x, x1 = static_cast<double>(x) + w;
            if (mode == 3) {
                const double top = y0 + h;
                const GPoint pts[5] = {{x0, top}, {x1, top}, {x1, y0}, {x0, y0}, {x0, top}};
                for (const GPoint& p : pts) line->AddPointValue(p);
            } else {
                const GPoint pts[5] = {{x0, yb}, {x1, yb}, {x1, yt}, {x0, yt}, {x0, yb}};
                for (const GPoint& p : pts) line->AddPointValue(p);
            }
            line->SetClosed(1);
            group->Adopt(std::move(line));
        }
        x += w;
    }
}

int GBarcode::Code39Value(uint32_t i) const
{
    if (Type != BARCODE_CODE39 && Type != BARCODE_CODE93) return -1;
    const char16_t c = Text[i];
    if (IsDigit(c)) return c - u'0';
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    switch (c) {
    case u'-': return 36;
    case u'.': return 37;
    case u' ': return 38;
    case u'$': return 39;
    case u'/': return 40;
    case u'+': return 41;
    case u'%': return 42;
    case u'*': return 47;
    default: return -1;
    }
}

uint32_t GBarcode::EncodeCode39(GGroup* g, const char16_t* work)
{
    uint32_t x = ClampedCast<uint32_t>(NarrowWidth * Left_Space);
    const uint32_t m = NarrowWidth;
    AddBars(g, kCode39Patterns[43], x, 1, Height, 0);
    x += m;
    std::memset(ResultText, 0, sizeof ResultText);
    const size_t n = TextLength(Text);
    int sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const int v = Code39Value(static_cast<uint32_t>(i));
        // "*" (47) is the start/stop character, never data.
        if (v < 0 || v > 42) return 0;
        AddBars(g, kCode39Patterns[v], x, 1, Height, 0);
        x += m;
        sum += v;
        ResultText[i] = Text[i];
    }
    (void)work;
    if (Code39Checksum) {
        AddBars(g, kCode39Patterns[sum % 43], x, 1, Height, 0);
        x += m;
    }
    AddBars(g, kCode39Patterns[43], x, 1, Height, 0);
    return x;
}

uint32_t GBarcode::EncodeCode93(GGroup* g)
{
    uint32_t x = ClampedCast<uint32_t>(NarrowWidth * Left_Space);
    AddBars(g, "111141", x, 1, Height, 0);
    const size_t n = TextLength(Text);
    std::vector<int> values;
    for (size_t i = 0; i < n; ++i) {
        const int v = Code39Value(static_cast<uint32_t>(i));
        if (v < 0 || v > 42) return 0;
        AddBars(g, kCode93Patterns[v], x, 1, Height, 0);
        values.push_back(v);
    }
    auto weighted = [&](int maxWeight) {
        long sum = 0;
        for (size_t k = 0; k < values.size(); ++k) {
            const size_t fromEnd = values.size() - 1 - k;
            sum += values[k] * static_cast<long>(fromEnd % maxWeight + 1);
        }
        return static_cast<int>(sum % 47);
    };
    const int c = weighted(20);
    values.push_back(c);
    const int k = weighted(15);
    AddBars(g, kCode93Patterns[c], x, 1, Height, 0);
    AddBars(g, kCode93Patterns[k], x, 1, Height, 0);
    AddBars(g, "1111411", x, 1, Height, 0);
    return x;
}

uint32_t GBarcode::EncodeCode128(GGroup* g)
{
    const size_t n = TextLength(Text);
    Code128Values cv;
    const bool ean = Type >= BARCODE_EAN128A && Type <= BARCODE_EAN128C;
    if (Type == BARCODE_CODE128Auto) {
        const bool startC = n >= 2 && IsDigit(Text[0]) && IsDigit(Text[1]);
        cv.v.push_back(startC ? 105 : 104);
        cv.set = startC ? 'C' : 'B';
        for (size_t i = 0; i < n;) {
            const bool pair = i + 1 < n && IsDigit(Text[i]) && IsDigit(Text[i + 1]);
            const bool four = pair && i + 3 < n && IsDigit(Text[i + 2]) && IsDigit(Text[i + 3]);
            if (four) {
                cv.ToC();
                cv.v.push_back((Text[i] - u'0') * 10 + (Text[i + 1] - u'0'));
                cv.v.push_back((Text[i + 2] - u'0') * 10 + (Text[i + 3] - u'0'));
                i += 4;
            } else if (pair && cv.set == 'C') {
                cv.v.push_back((Text[i] - u'0') * 10 + (Text[i + 1] - u'0'));
                i += 2;
            } else {
                cv.ToB();
                cv.v.push_back(Text[i] - 32);
                i += 1;
            }
        }
    } else {
        const uint32_t t = ean ? Type - 4 : Type;   // 2 A, 3 B, 4 C
        cv.v.push_back(t == BARCODE_CODE128A ? 103 : t == BARCODE_CODE128B ? 104 : 105);
        if (ean) cv.v.push_back(102);
        if (t == BARCODE_CODE128C) {
            size_t i = 0;
            if (n % 2) cv.v.push_back(Text[i++] - u'0');
            for (; i + 1 < n; i += 2) cv.v.push_back((Text[i] - u'0') * 10 + (Text[i + 1] - u'0'));
        } else {
            for (size_t i = 0; i < n; ++i) cv.v.push_back(Text[i] - 32);
        }
    }
    uint32_t x = ClampedCast<uint32_t>(NarrowWidth * Left_Space);
    for (int v : cv.v) AddBars(g, kCode128Patterns[v], x, 1, Height, 0);
    AddBars(g, kCode128Patterns[cv.Check()], x, 1, Height, 0);
    AddBars(g, "2331112", x, 1, Height, 0);
    return x;
}

uint32_t GBarcode::EncodeGs1128(GGroup* g)
{
    const std::u16string es = Gs1ElementString(Text, false);
    Code128Values cv;
    cv.v = {105, 102};
    cv.set = 'C';
    const size_t n = es.size();
    for (size_t i = 0; i < n;) {
        const char16_t c = es[i];
        const char16_t next = i + 1 < n ? es[i + 1] : 0;
        if (c == 29) {
            cv.ToC();
            cv.v.push_back(102);
            i += 1;
        } else if (IsDigit(c) && IsDigit(next)) {
            cv.ToC();
            cv.v.push_back((c - u'0') * 10 + (next - u'0'));
            i += 2;
        } else if (IsDigit(c) && next == 29) {
            cv.ToB();
            cv.v.push_back(c - 32);
            cv.ToC();
            cv.v.push_back(102);
            i += 2;
        } else {
            cv.ToB();
            cv.v.push_back(c - 32);
            i += 1;
        }
    }
    uint32_t x = ClampedCast<uint32_t>(NarrowWidth * Left_Space);
    for (int v : cv.v) AddBars(g, kCode128Patterns[v], x, 1, Height, 0);
    AddBars(g, kCode128Patterns[cv.Check()], x, 1, Height, 0);
    AddBars(g, "2331112", x, 1, Height, 0);
    return x;
}

namespace {
int CheckDigit(const char16_t* d, int count, int evenWeight, int oddWeight)
{
    int sum = 0;
    for (int p = 0; p < count; ++p) sum += (d[p] - u'0') * (p % 2 == 0 ? evenWeight : oddWeight);
    return (10 - sum % 10) % 10;
}
void WriteResult(char16_t* result, const char16_t* digits, int count, int check)
{
    std::memset(result, 0, GBarcode::kTextUnits * sizeof(char16_t));
    for (int i = 0; i < count; ++i) result[i] = digits[i];
    result[count] = static_cast<char16_t>(u'0' + check);
}
}  // namespace

uint32_t GBarcode::EncodeEan(GGroup* g, const char16_t* work)
{
    const bool ean13 = Type == BARCODE_EAN_13;
    const int count = ean13 ? 12 : 7;
    const int check = ean13 ? CheckDigit(Text, 12, 1, 3) : CheckDigit(Text, 7, 3, 1);
    (void)work;   // the readable text is what was encoded
    WriteResult(ResultText, Text, count, check);
    const double hg = TextFont.mode == 1 ? Height + 1650.0 : Height;
    uint32_t x = ClampedCast<uint32_t>(NarrowWidth * Left_Space);
    char16_t digits[13];
    for (int i = 0; i < count; ++i) digits[i] = Text[i];
    digits[count] = static_cast<char16_t>(u'0' + check);
    AddBars(g, "101", x, 2, hg, 0);
    if (ean13) {
        const char* parity = kEan13Parity[digits[0] - u'0'];
        for (int i = 1; i <= 6; ++i) {
            const char* const* set = parity[i - 1] == '1' ? kEanSetA : kEanSetB;
            AddBars(g, set[digits[i] - u'0'], x, 2, Height, 0);
        }
        AddBars(g, "01010", x, 2, hg, 0);
        for (int i = 7; i <= 12; ++i) AddBars(g, kEanSetC[digits[i] - u'0'], x, 2, Height, 0);
    } else {
        for (int i = 0; i < 4; ++i) AddBars(g, kEanSetA[digits[i] - u'0'], x, 2, Height, 0);
        AddBars(g, "01010", x, 2, hg, 0);
        for (int i = 4; i < 8; ++i) AddBars(g, kEanSetC[digits[i] - u'0'], x, 2, Height, 0);
    }
    AddBars(g, "101", x, 2, hg, 0);
    return x;
}

uint32_t GBarcode::EncodeUpcA(GGroup* g, const char16_t* work)
{
    const int check = CheckDigit(Text, 11, 3, 1);
    (void)work;
    WriteResult(ResultText, Text, 11, check);
    const double hg = TextFont.mode == 1 ? Height + 1650.0 : Height;
    uint32_t x = ClampedCast<uint32_t>(NarrowWidth * Left_Space);
    AddBars(g, "101", x, 2, hg, 0);
    AddBars(g, kEanSetA[Text[0] - u'0'], x, 2, hg, 0);
    for (int i = 1; i < 6; ++i) AddBars(g, kEanSetA[Text[i] - u'0'], x, 2, Height, 0);
    AddBars(g, "01010", x, 2, hg, 0);
    for (int i = 6; i < 11; ++i) AddBars(g, kEanSetC[Text[i] - u'0'], x, 2, Height, 0);
    AddBars(g, kEanSetC[check], x, 2, hg, 0);
    AddBars(g, "101", x, 2, hg, 0);
    return x;
}

uint32_t GBarcode::EncodeUpcE(GGroup* g)
{
    int d[6];
    for (int i = 0; i < 6; ++i) d[i] = Text[i] - u'0';
    int e[11];
    if (d[5] <= 2) {
        const int v[11] = {0, d[0], d[1], d[5], 0, 0, 0, 0, d[2], d[3], d[4]};
        std::memcpy(e, v, sizeof e);
    } else if (d[5] == 3) {
        const int v[11] = {0, d[0], d[1], d[2], 0, 0, 0, 0, 0, d[3], d[4]};
        std::memcpy(e, v, sizeof e);
    } else if (d[5] == 4) {
        const int v[11] = {0, d[0], d[1], d[2], d[3], 0, 0, 0, 0, 0, d[4]};
        std::memcpy(e, v, sizeof e);
    } else {
        const int v[11] = {0, d[0], d[1], d[2], d[3], d[4], 0, 0, 0, 0, d[5]};
        std::memcpy(e, v, sizeof e);
    }
    char16_t expanded[11];
    for (int i = 0; i < 11; ++i) expanded[i] = static_cast<char16_t>(u'0' + e[i]);
    const int check = CheckDigit(expanded, 11, 3, 1);
    std::memset(ResultText, 0, sizeof ResultText);
    ResultText[0] = u'0';
    for (int i = 0; i < 6; ++i) ResultText[i + 1] = Text[i];
    ResultText[7] = static_cast<char16_t>(u'0' + check);
    const double hg = TextFont.mode == 1 ? Height + 1650.0 : Height;
    uint32_t x = ClampedCast<uint32_t>(NarrowWidth * Left_Space);
    AddBars(g, "101", x, 2, hg, 0);
    const char* parity = kUpcEParity[check];
    for (int i = 0; i < 6; ++i) {
        const char* const* set = parity[i] == '1' ? kEanSetA : kEanSetB;
        AddBars(g, set[d[i]], x, 2, Height, 0);
    }
    AddBars(g, "010101", x, 2, hg, 0);
    return x;
}

uint32_t GBarcode::EncodeItf(GGroup* g)
{
    const size_t n = TextLength(Text);
    std::string digits;
    if (n % 2) digits.push_back('0');
    for (size_t i = 0; i < n; ++i) digits.push_back(static_cast<char>(Text[i]));
    uint32_t x = ClampedCast<uint32_t>(NarrowWidth * Left_Space);
    AddBars(g, "1111", x, 1, Height, 0);
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const char* bars = kTwoOfFive[digits[i] - '0'];
        const char* spaces = kTwoOfFive[digits[i + 1] - '0'];
        char pair[11];
        for (int k = 0; k < 5; ++k) {
            pair[2 * k] = bars[k];
            pair[2 * k + 1] = spaces[k];
        }
        pair[10] = 0;
        AddBars(g, pair, x, 1, Height, 0);
    }
    AddBars(g, "211", x, 1, Height, 0);
    return x;
}

uint32_t GBarcode::EncodeCode25(GGroup* g)
{
    const size_t n = TextLength(Text);
    uint32_t x = ClampedCast<uint32_t>(NarrowWidth * Left_Space);
    AddBars(g, "212111", x, 1, Height, 0);
    for (size_t i = 0; i < n; ++i) {
        const char* bars = kTwoOfFive[Text[i] - u'0'];
        char digit[11];
        for (int k = 0; k < 5; ++k) {
            digit[2 * k] = bars[k];
            digit[2 * k + 1] = '1';
        }
        digit[10] = 0;
        AddBars(g, digit, x, 1, Height, 0);
    }
    AddBars(g, "21112", x, 1, Height, 0);
    return x;
}

uint32_t GBarcode::EncodeCodabar(GGroup* g)
{
    const size_t n = TextLength(Text);
    uint32_t x = ClampedCast<uint32_t>(NarrowWidth * Left_Space);
    for (size_t i = 0; i < n; ++i) {
        const int v = CodabarValue(Text[i]);
        if (v < 0) return 0;
        AddBars(g, kCodabarPatterns[v], x, 1, Height, 0);
    }
    return x;
}
