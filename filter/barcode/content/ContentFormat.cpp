/*
 * Measures, copies, formats and parses UTF-16 text in fixed-size buffers, with no state kept
 * between calls. FieldLength bounds the reads behind the field copy, the digit-table output and
 * both time parsers. FormatText256 sends its output through Out256, which stops at 255 units and
 * remembers the cut, and that decides the return value. The base 32, 34 and 36 formats share one
 * digit loop and fill exactly sixteen units, whereas FormatDigitTable appends to text already
 * there. Both time parsers end in ParseTimePart, working on half-open index ranges of the text.
 */
#include "ContentFormat.h"

#include <climits>
#include <cstdarg>
#include <cstring>

size_t FieldLength(const char16_t* field, size_t units)
{
    // The bound is tested before the unit is read, so a field without a terminator gives units and
    // nothing past it is read.
    size_t n = 0;
    while (n < units && field[n]) ++n;
    return n;
}

void CopyField(char16_t* dst, size_t dstUnits, const char16_t* src, size_t srcUnits)
{
    if (dstUnits == 0) return;
    size_t n = FieldLength(src, srcUnits);
    // One unit stays reserved for the terminator: six units copied into a field of four keep
    // three.
    if (n > dstUnits - 1) n = dstUnits - 1;
    // memmove allows source and destination to overlap. The length was taken before anything is
    // written.
    std::memmove(dst, src, n * sizeof(char16_t));
    std::memset(dst + n, 0, (dstUnits - n) * sizeof(char16_t));
}

namespace {
// Output of at most 255 units; remembers whether anything was cut.
struct Out256 {
    char16_t* buf;
    // Never passes 255, which leaves the last of the 256 units for the terminator.
    size_t n = 0;
    bool cut = false;
    void Put(char16_t c)
    {
        if (n < 255) buf[n++] = c; else cut = true;
    }
};

// The sign counts towards the width and stands before zeros but after spaces: -42 in width 5 gives
// "-0042" with the flag and two spaces then "-42" without it.
void PutPadded(Out256& out, const char* digits, size_t nd, bool negative, bool zero, uint32_t width)
{
    const size_t len = nd + (negative ? 1 : 0);
    const size_t pad = width > len ? width - len : 0;
    if (negative && zero) out.Put(u'-');
    for (size_t i = 0; i < pad; ++i) out.Put(zero ? u'0' : u' ');
    if (negative && !zero) out.Put(u'-');
    for (size_t i = 0; i < nd; ++i) out.Put(char16_t(digits[i]));
}
} // namespace

int FormatText256(char16_t* buffer, const char16_t* format, ...)
{
    if (!buffer) return -1;
    Out256 out{buffer};
    va_list ap;
    va_start(ap, format);
    for (const char16_t* p = format; p && *p; ++p) {
        if (*p != u'%') { out.Put(*p); continue; }
        ++p;
        // A lone '%' at the end of the format writes nothing.
        if (!*p) break;
        if (*p == u'%') { out.Put(u'%'); continue; }
        bool zero = false;
        if (*p == u'0') { zero = true; ++p; }
        uint32_t width = 0;
        while (*p >= u'0' && *p <= u'9') {
            width = width * 10 + uint32_t(*p - u'0');
            // Capping at each digit keeps a long run of digits from overflowing; a wider pad could
            // not fit the buffer anyway.
            if (width > 255) width = 255;
            ++p;
        }
        char digits[16];
        size_t nd = 0;
        switch (*p) {
        case u'd': {
            const int32_t v = va_arg(ap, int32_t);
            // Negating in unsigned arithmetic also works for INT32_MIN, whose magnitude 2147483648
            // has no int32_t form.
            uint32_t mag = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
            char rev[16];
            // Digits come out lowest first and are reversed below. The do-while gives 0 its single
            // digit.
            do { rev[nd++] = char('0' + mag % 10); mag /= 10; } while (mag);
            for (size_t i = 0; i < nd; ++i) digits[i] = rev[nd - 1 - i];
            PutPadded(out, digits, nd, v < 0, zero, width);
            break;
        }
        case u'x': case u'X': {
            uint32_t v = va_arg(ap, uint32_t);
            const char* set = *p == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            char rev[16];
            do { rev[nd++] = set[v & 0xF]; v >>= 4; } while (v);
            for (size_t i = 0; i < nd; ++i) digits[i] = rev[nd - 1 - i];
            PutPadded(out, digits, nd, false, zero, width);
            break;
        }
        case u'c':
            out.Put(char16_t(va_arg(ap, int) & 0xFFFF));
            break;
        case u's': {
            const char16_t* s = va_arg(ap, const char16_t*);
            for (; s && *s; ++s) out.Put(*s);
            break;
        }
        default:
            break;   // an unknown conversion writes nothing
        }
        // The format ended inside a conversion such as "%05"; without this the loop's ++p would
        // step over the terminator.
        if (!*p) break;
    }
    va_end(ap);
    // A high surrogate left without its partner by the cut goes too.
    if (out.cut && out.n && out.buf[out.n - 1] >= 0xD800 && out.buf[out.n - 1] <= 0xDBFF) --out.n;
    buffer[out.n] = 0;
    return out.cut ? -1 : int(out.n);
}

namespace {
void FormatBase(char16_t* out, int32_t value, const char* alphabet, uint32_t base)
{
    // A negative value is treated as 0, so all sixteen places get the alphabet's first character.
    uint32_t v = value < 0 ? 0 : uint32_t(value);
    // Fills from the right: 35 in base 34 gives remainder 1, then 1, so the text ends in "11"
    // behind fourteen zeros.
    for (int i = 15; i >= 0; --i) {
        out[i] = char16_t(alphabet[v % base]);
        v /= base;
    }
}
} // namespace

void FormatBase34(char16_t* out, int32_t value) { FormatBase(out, value, "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ", 34); }
void FormatBase32(char16_t* out, int32_t value) { FormatBase(out, value, "0123456789ABCDEFGHJKLMNPRSTUVWXY", 32); }
void FormatBase36(char16_t* out, int32_t value) { FormatBase(out, value, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", 36); }

void FormatDigitTable(char16_t* out, int32_t value, int32_t base, int32_t digits, const char16_t (*table)[17])
{
    if (base < 2 || base > 64 || digits < 1 || value < 0) return;
    // Powers beyond 2^40 exceed any 32-bit value: they only write leading zero
    // digits, and no more of those than the text can hold.
    const int64_t kBig = int64_t(1) << 40;
    auto power = [&](int32_t k) {
        int64_t p = 1;
        // p is below 2^40 before each multiplication and base is at most 64, so the product stays
        // under 2^46 and cannot overflow.
        for (int32_t i = 0; i < k && p < kBig; ++i) p *= base;
        return p < kBig ? p : kBig;
    };
    if (digits > 300) digits = 300;
    // New digits go after the existing text, so out must hold a terminated text on entry.
    size_t len = FieldLength(out, 256);
    auto append = [&](int64_t d) {
        // Keeps the index inside the base's part of the table; a larger quotient writes nothing.
        if (d >= base) return;
        const char16_t* t = table[d];
        for (size_t i = 0; i < 17 && t[i] && len < 255; ++i) out[len++] = t[i];
        out[len] = 0;
    };
    int64_t v = value;
    const int64_t p = power(digits);
    // A value just past the digit range loses one full range: 123 with two decimal digits becomes
    // 23.
    if (v >= p) v -= p;
    if (digits <= 1) {
        append(v);
        return;
    }
    for (int32_t k = digits - 1; k >= 1; --k) {
        const int64_t bk = power(k);
        const int64_t q = v / bk;
        append(q);
        if (q > 0) v -= q * bk;
    }
    append(v);
}

namespace {
// atoi of the units from..to (exclusive), saturating instead of overflowing.
int32_t AtoiRange(const char16_t* s, size_t from, size_t to)
{
    size_t i = from;
    while (i < to && (s[i] == u' ' || (s[i] >= 9 && s[i] <= 13))) ++i;
    bool neg = false;
    if (i < to && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
    int64_t v = 0;
    for (; i < to && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        v = v * 10 + (s[i] - u'0');
        // Holding at 2^31 lets a negative number still reach INT32_MIN; the positive case is
        // brought down to INT32_MAX below.
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
    }
    if (neg) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return int32_t(v);
}

// The hour comes from before the first ':', the second from after the last, and the minute is
// written only when there are two or more. With no ':' only the second is written, 0 for an empty
// range.
void ParseTimePart(const char16_t* s, size_t from, size_t to, int32_t* h, int32_t* m, int32_t* sec)
{
    size_t colons[2] = {to, to};   // first and second ':'
    size_t last = to, count = 0;
    for (size_t i = from; i < to; ++i) {
        if (s[i] != u':') continue;
        if (count < 2) colons[count] = i;
        last = i;
        ++count;
    }
    if (count == 0) {
        *sec = from < to ? AtoiRange(s, from, to) : 0;
        return;
    }
    *h = AtoiRange(s, from, colons[0]);
    if (count >= 2) *m = AtoiRange(s, colons[0] + 1, colons[1]);
    *sec = AtoiRange(s, last + 1, to);
}
} // namespace

int ParseTimeOfDay(const char16_t* text, int32_t* hour, int32_t* minute, int32_t* second)
{
    const size_t n = FieldLength(text, 255);
    ParseTimePart(text, 0, n, hour, minute, second);
    return 1;
}

int ParseTimeRange(const char16_t* text, int32_t* hour1, int32_t* minute1, int32_t* second1, int32_t* hour2,
                   int32_t* minute2, int32_t* second2)
{
    const size_t n = FieldLength(text, 255);
    // Without a '-' dash stays n, the whole text is the first time, and the second time's outputs
    // keep their values. "08:00:00-17:30:00" splits at index 8.
    size_t dash = n;
    for (size_t i = 0; i < n; ++i)
        if (text[i] == u'-') { dash = i; break; }
    ParseTimePart(text, 0, dash, hour1, minute1, second1);
    if (dash < n) ParseTimePart(text, dash + 1, n, hour2, minute2, second2);
    return 1;
}
