// Linear symbologies: check characters, start/stop and set switching, each
// symbol written as a row of modules.
#include "LinearEncoder.h"

#include <cstring>
#include <vector>

#include "filter/barcode/BarcodeSymbology.h"
#include "filter/barcode/content/Gs1Elements.h"
#include "LinearTables.h"

namespace {
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Appends a width pattern: elements alternate bar and space, bar first, each
// as many modules wide as its digit.
void AddWidths(LinearSymbol& s, const char* pattern, bool guard = false)
{
    for (int k = 0; pattern[k]; ++k) {
        const uint8_t dark = k % 2 == 0 ? 1 : 0;
        for (int i = 0; i < pattern[k] - '0'; ++i) {
            s.modules.push_back(dark);
            s.guards.push_back(dark && guard ? 1 : 0);
        }
    }
}

// Appends a module pattern: 0 one light module, d a bar d modules wide.
void AddModules(LinearSymbol& s, const char* pattern, bool guard = false)
{
    for (int k = 0; pattern[k]; ++k) {
        const int d = pattern[k] - '0';
        if (d == 0) {
            s.modules.push_back(0);
            s.guards.push_back(0);
            continue;
        }
        for (int i = 0; i < d; ++i) {
            s.modules.push_back(1);
            s.guards.push_back(guard ? 1 : 0);
        }
    }
}

void AddGap(LinearSymbol& s)
{
    s.modules.push_back(0);
    s.guards.push_back(0);
}

// Code 39 and Code 93 share their character values; "*" (47) is start/stop only.
int Code39Value(char16_t c)
{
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
    bool Write(LinearSymbol& s) const
    {
        for (int value : v)
            if (value < 0 || value > 105) return false;
        for (int value : v) AddWidths(s, kCode128Patterns[value]);
        AddWidths(s, kCode128Patterns[Check()]);
        AddWidths(s, "2331112");
        return true;
    }
};

// The digits 0-9 of the first count characters, false when one is not a digit.
bool DigitsOf(const std::u16string& text, size_t count, int* out)
{
    if (text.size() < count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!IsDigit(text[i])) return false;
        out[i] = text[i] - u'0';
    }
    return true;
}

int CheckDigit(const int* d, int count, int evenWeight, int oddWeight)
{
    int sum = 0;
    for (int p = 0; p < count; ++p) sum += d[p] * (p % 2 == 0 ? evenWeight : oddWeight);
    return (10 - sum % 10) % 10;
}

std::u16string DigitText(const int* d, int count)
{
    std::u16string s;
    for (int i = 0; i < count; ++i) s.push_back(static_cast<char16_t>(u'0' + d[i]));
    return s;
}
}  // namespace

bool LinearEncoder::Encode(const std::u16string& text, LinearSymbol& out) const
{
    out = LinearSymbol();
    bool ok = false;
    switch (m_type) {
    case BARCODE_CODE39: ok = Code39(text, out); break;
    case BARCODE_CODE93: ok = Code93(text, out); break;
    case BARCODE_CODE128A: case BARCODE_CODE128B: case BARCODE_CODE128C: case BARCODE_CODE128Auto:
    case BARCODE_EAN128A: case BARCODE_EAN128B: case BARCODE_EAN128C:
        ok = Code128(text, out);
        break;
    case BARCODE_GS1_128: ok = Gs1128(text, out); break;
    case BARCODE_EAN_13: case BARCODE_EAN_8: ok = Ean(text, out); break;
    case BARCODE_UPC_A: ok = UpcA(text, out); break;
    case BARCODE_UPC_E: ok = UpcE(text, out); break;
    case BARCODE_CODE25: ok = Code25(text, out); break;
    case BARCODE_ITF25: ok = Itf(text, out); break;
    case BARCODE_CODABAR: ok = Codabar(text, out); break;
    default: break;
    }
    if (!ok) out = LinearSymbol();
    return ok;
}

bool LinearEncoder::Code39(const std::u16string& text, LinearSymbol& out) const
{
    AddWidths(out, kCode39Patterns[43]);
    AddGap(out);
    int sum = 0;
    for (char16_t c : text) {
        const int v = Code39Value(c);
        if (v < 0 || v > 42) return false;
        AddWidths(out, kCode39Patterns[v]);
        AddGap(out);
        sum += v;
    }
    if (m_code39Check) {
        AddWidths(out, kCode39Patterns[sum % 43]);
        AddGap(out);
    }
    AddWidths(out, kCode39Patterns[43]);
    out.readable = text;
    out.hasReadable = true;
    return true;
}

bool LinearEncoder::Code93(const std::u16string& text, LinearSymbol& out) const
{
    AddWidths(out, "111141");
    std::vector<int> values;
    for (char16_t ch : text) {
        const int v = Code39Value(ch);
        if (v < 0 || v > 42) return false;
        AddWidths(out, kCode93Patterns[v]);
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
    AddWidths(out, kCode93Patterns[c]);
    AddWidths(out, kCode93Patterns[k]);
    AddWidths(out, "1111411");
    return true;
}

bool LinearEncoder::Code128(const std::u16string& text, LinearSymbol& out) const
{
    const size_t n = text.size();
    Code128Values cv;
    const bool ean = m_type >= BARCODE_EAN128A && m_type <= BARCODE_EAN128C;
    if (m_type == BARCODE_CODE128Auto) {
        const bool startC = n >= 2 && IsDigit(text[0]) && IsDigit(text[1]);
        cv.v.push_back(startC ? 105 : 104);
        cv.set = startC ? 'C' : 'B';
        for (size_t i = 0; i < n;) {
            const bool pair = i + 1 < n && IsDigit(text[i]) && IsDigit(text[i + 1]);
            const bool four = pair && i + 3 < n && IsDigit(text[i + 2]) && IsDigit(text[i + 3]);
            if (four) {
                cv.ToC();
                cv.v.push_back((text[i] - u'0') * 10 + (text[i + 1] - u'0'));
                cv.v.push_back((text[i + 2] - u'0') * 10 + (text[i + 3] - u'0'));
                i += 4;
            } else if (pair && cv.set == 'C') {
                cv.v.push_back((text[i] - u'0') * 10 + (text[i + 1] - u'0'));
                i += 2;
            } else {
                cv.ToB();
                cv.v.push_back(text[i] - 32);
                i += 1;
            }
        }
    } else {
        const uint32_t t = ean ? m_type - 4 : m_type;   // 2 A, 3 B, 4 C
        cv.v.push_back(t == BARCODE_CODE128A ? 103 : t == BARCODE_CODE128B ? 104 : 105);
        if (ean) cv.v.push_back(102);
        if (t == BARCODE_CODE128C) {
            size_t i = 0;
            if (n % 2) cv.v.push_back(text[i++] - u'0');
            for (; i + 1 < n; i += 2) cv.v.push_back((text[i] - u'0') * 10 + (text[i + 1] - u'0'));
        } else {
            for (size_t i = 0; i < n; ++i) cv.v.push_back(text[i] - 32);
        }
    }
    return cv.Write(out);
}

bool LinearEncoder::Gs1128(const std::u16string& text, LinearSymbol& out) const
{
    const std::u16string es = Gs1ElementString(text.c_str(), false);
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
    return cv.Write(out);
}

bool LinearEncoder::Ean(const std::u16string& text, LinearSymbol& out) const
{
    const bool ean13 = m_type == BARCODE_EAN_13;
    const int count = ean13 ? 12 : 7;
    int digits[13];
    if (!DigitsOf(text, count, digits)) return false;
    digits[count] = ean13 ? CheckDigit(digits, 12, 1, 3) : CheckDigit(digits, 7, 3, 1);
    out.readable = DigitText(digits, count + 1);   // a 13th digit typed is not drawn
    out.hasReadable = true;
    AddModules(out, "101", true);
    if (ean13) {
        const char* parity = kEan13Parity[digits[0]];
        for (int i = 1; i <= 6; ++i) {
            const char* const* set = parity[i - 1] == '1' ? kEanSetA : kEanSetB;
            AddModules(out, set[digits[i]]);
        }
        AddModules(out, "01010", true);
        for (int i = 7; i <= 12; ++i) AddModules(out, kEanSetC[digits[i]]);
    } else {
        for (int i = 0; i < 4; ++i) AddModules(out, kEanSetA[digits[i]]);
        AddModules(out, "01010", true);
        for (int i = 4; i < 8; ++i) AddModules(out, kEanSetC[digits[i]]);
    }
    AddModules(out, "101", true);
    return true;
}

bool LinearEncoder::UpcA(const std::u16string& text, LinearSymbol& out) const
{
    int digits[12];
    if (!DigitsOf(text, 11, digits)) return false;
    const int check = CheckDigit(digits, 11, 3, 1);
    digits[11] = check;
    out.readable = DigitText(digits, 12);
    out.hasReadable = true;
    // The first and the last digit's bars reach down with the guards.
    AddModules(out, "101", true);
    AddModules(out, kEanSetA[digits[0]], true);
    for (int i = 1; i < 6; ++i) AddModules(out, kEanSetA[digits[i]]);
    AddModules(out, "01010", true);
    for (int i = 6; i < 11; ++i) AddModules(out, kEanSetC[digits[i]]);
    AddModules(out, kEanSetC[check], true);
    AddModules(out, "101", true);
    return true;
}

bool LinearEncoder::UpcE(const std::u16string& text, LinearSymbol& out) const
{
    int d[6];
    if (!DigitsOf(text, 6, d)) return false;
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
    const int check = CheckDigit(e, 11, 3, 1);
    // Number system 0, the six digits and the check digit of the expanded number.
    out.readable = u"0" + DigitText(d, 6) + static_cast<char16_t>(u'0' + check);
    out.hasReadable = true;
    AddModules(out, "101", true);
    const char* parity = kUpcEParity[check];
    for (int i = 0; i < 6; ++i) {
        const char* const* set = parity[i] == '1' ? kEanSetA : kEanSetB;
        AddModules(out, set[d[i]]);
    }
    AddModules(out, "010101", true);
    return true;
}

bool LinearEncoder::Itf(const std::u16string& text, LinearSymbol& out) const
{
    std::u16string digits;
    if (text.size() % 2) digits.push_back(u'0');
    digits += text;
    for (char16_t c : digits)
        if (!IsDigit(c)) return false;
    AddWidths(out, "1111");
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const char* bars = kTwoOfFive[digits[i] - u'0'];
        const char* spaces = kTwoOfFive[digits[i + 1] - u'0'];
        char pair[11];
        for (int k = 0; k < 5; ++k) {
            pair[2 * k] = bars[k];
            pair[2 * k + 1] = spaces[k];
        }
        pair[10] = 0;
        AddWidths(out, pair);
    }
    AddWidths(out, "211");
    return true;
}

bool LinearEncoder::Code25(const std::u16string& text, LinearSymbol& out) const
{
    AddWidths(out, "212111");
    for (char16_t c : text) {
        if (!IsDigit(c)) return false;
        const char* bars = kTwoOfFive[c - u'0'];
        char digit[11];
        for (int k = 0; k < 5; ++k) {
            digit[2 * k] = bars[k];
            digit[2 * k + 1] = '1';
        }
        digit[10] = 0;
        AddWidths(out, digit);
    }
    AddWidths(out, "21112");
    return true;
}

bool LinearEncoder::Codabar(const std::u16string& text, LinearSymbol& out) const
{
    for (char16_t c : text) {
        const int v = CodabarValue(c);
        if (v < 0) return false;
        AddWidths(out, kCodabarPatterns[v]);
    }
    return true;
}
