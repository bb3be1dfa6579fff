/*
 * Formats text from a printf-like pattern and parses integers and doubles, for narrow and wide
 * characters. FormatV cuts the digits of %f off instead of rounding them, and ParseDouble answers
 * this by choosing the smallest double not below the magnitude it reads. To do so it gathers
 * digits into a DecimalValue, which either computes the result from exact operands or corrects an
 * estimate through BigUnsigned comparisons.
 */
#pragma once
// Internal: the formatter and number parsers shared by SString and SWString.
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>
#include "FilterText.h"

namespace textimpl {

// Reads %, an optional 0, a width, an optional precision and a letter. Other flags and length
// letters count as unknown conversions, so "%-5d" takes no argument and writes "5d".
template <typename Ch, typename Sink>
void FormatV(const Ch* fmt, va_list ap, Sink& out)
{
    if (!fmt) return;
    for (const Ch* p = fmt; *p; ++p) {
        if (*p != Ch('%')) { out.Put(*p); continue; }
        ++p;
        // A lone % at the end stops here, before the loop would step over the terminator.
        if (*p == 0) break;
        if (*p == Ch('%')) { out.Put(Ch('%')); continue; }
        bool zero = false;
        if (*p == Ch('0')) { zero = true; ++p; }
        uint32_t width = 0;
        // Capped while reading, so a long run of digits can't wrap.
        while (*p >= Ch('0') && *p <= Ch('9')) { width = width * 10 + uint32_t(*p - Ch('0')); if (width > 100000) width = 100000; ++p; }
        uint32_t prec = 6;
        if (*p == Ch('.')) {
            ++p; prec = 0;
            while (*p >= Ch('0') && *p <= Ch('9')) { prec = prec * 10 + uint32_t(*p - Ch('0')); if (prec > 1000) prec = 1000; ++p; }
        }
        const Ch fill = zero ? Ch('0') : Ch(' ');
        switch (*p) {
        case 'X': case 'x': {
            uint32_t v = va_arg(ap, uint32_t);
            const char* digits = (*p == Ch('X')) ? "0123456789ABCDEF" : "0123456789abcdef";
            // The width is the number of hex digits, taken from the low end: "%4X" of 0x12345
            // writes 2345. Without a width all 8 are written.
            uint32_t n = (width == 0 || width > 8) ? 8 : width;
            for (int i = int(n) - 1; i >= 0; --i) out.Put(Ch(digits[(v >> (4 * i)) & 0xF]));
            break;
        }
        case 'c': {
            int v = va_arg(ap, int);
            out.Put(Ch(sizeof(Ch) == 1 ? (v & 0xFF) : (v & 0xFFFF)));
            break;
        }
        case 'd': {
            int32_t v = va_arg(ap, int32_t);
            if (width > 10) width = 10;
            char digits[16]; int nd = 0;
            // Unsigned negation also covers the lowest int32_t, whose magnitude 2147483648 has no
            // signed form.
            uint32_t mag = v < 0 ? uint32_t(0) - uint32_t(v) : uint32_t(v);
            do { digits[nd++] = char('0' + mag % 10); mag /= 10; } while (mag);
            uint32_t len = uint32_t(nd) + (v < 0 ? 1 : 0);
            uint32_t pad = width > len ? width - len : 0;
            // Zeros go behind the sign, spaces before it: -5 gives "-005" for %04d and "  -5" for
            // %4d.
            if (v < 0 && zero) out.Put(Ch('-'));
            for (uint32_t i = 0; i < pad; ++i) out.Put(fill);
            if (v < 0 && !zero) out.Put(Ch('-'));
            while (nd) out.Put(Ch(digits[--nd]));
            break;
        }
        case 'f': {
            double v = va_arg(ap, double);
            if (width > 32) width = 32;
            if (prec > 16) prec = 16;
            bool neg = v < 0;
            double a = std::fabs(v);
            // Room for the up to 309 digits of a double's whole part, a point and 16 more digits.
            char body[400]; uint32_t bl = 0;
            if (!std::isfinite(a)) {
                const char* s = std::isnan(a) ? "nan" : "inf";
                while (*s) body[bl++] = *s++;
            } else {
                double ip = std::floor(a);
                double frac = a - ip;
                int n = std::snprintf(body, 330, "%.0f", ip);
                bl = n > 0 ? uint32_t(n) : 0;
                if (prec) {
                    // The digits of the fraction's exact binary value, cut off: multiplied by
                    // 10 in doubles it would round, and a digit could come out one too low.
                    body[bl++] = '.';
                    int e = 0;
                    // Here frac = m * 2^e with m from 0.5 to below 1, and m * 2^53 is a whole
                    // number. For 0.25 that gives r = 2^52 and k = 54.
                    const double m = std::frexp(frac, &e);
                    const bool zero = frac == 0.0 || e < -60;  // below 2^-60 every digit is 0
                    const uint32_t k = zero ? 0 : uint32_t(53 - e);  // frac = r / 2^k, 53 <= k <= 113
                    unsigned __int128 r = zero ? 0 : uint64_t(std::ldexp(m, 53));
                    const unsigned __int128 mask = zero ? 0 : (unsigned __int128)1 << k;
                    for (uint32_t i = 0; i < prec; ++i) {
                        int d = 0;
                        if (!zero) {
                            // Each step lifts the next digit above bit k: for 0.25, 10 * 2^52 >>
                            // 54 is 2, and the rest gives 5. r stays below 2^k, so ten times r is
                            // under 2^117 and fits.
                            r *= 10;
                            d = int(r >> k);
                            r &= mask - 1;
                        }
                        body[bl++] = char('0' + d);
                    }
                }
            }
            uint32_t len = bl + (neg ? 1 : 0);
            uint32_t pad = width > len ? width - len : 0;
            if (neg && zero) out.Put(Ch('-'));
            for (uint32_t i = 0; i < pad; ++i) out.Put(fill);
            if (neg && !zero) out.Put(Ch('-'));
            for (uint32_t i = 0; i < bl; ++i) out.Put(Ch(body[i]));
            break;
        }
        case 's': {
            const Ch* s = va_arg(ap, const Ch*);
            // Width and precision have no effect on strings, and null writes nothing.
            if (s) while (*s) out.Put(*s++);
            break;
        }
        // A pattern such as "%5" ends inside the conversion; returning then keeps the loop from
        // stepping past the terminator.
        default:
            // unknown conversion: nothing written, no argument taken
            if (*p == 0) return;
            break;
        }
    }
}

// Gives -1 for other characters, the terminator included, which ends the digit loops in ParseInt.
template <typename Ch>
int HexValue(Ch c)
{
    if (c >= Ch('0') && c <= Ch('9')) return int(c - Ch('0'));
    if (c >= Ch('a') && c <= Ch('f')) return int(c - Ch('a')) + 10;
    if (c >= Ch('A') && c <= Ch('F')) return int(c - Ch('A')) + 10;
    return -1;
}

// Skips leading space and one sign; text without digits gives 0. The sums are unsigned and wrap,
// so "4294967295" gives -1.
template <typename Ch>
int32_t ParseInt(const Ch* s)
{
    while (CharClass::IsSpace(uint32_t(*s))) ++s;
    bool neg = false;
    if (*s == Ch('+') || *s == Ch('-')) { neg = *s == Ch('-'); ++s; }
    uint32_t value = 0;
    if (s[0] == Ch('0') && (s[1] == Ch('b') || s[1] == Ch('B') || s[1] == Ch('x') || s[1] == Ch('X'))) {
        uint32_t base = (s[1] == Ch('b') || s[1] == Ch('B')) ? 2 : 16;
        s += 2;
        if (HexValue(*s) < 0) return 0;
        while (HexValue(*s) >= 0) { value = value * base + uint32_t(HexValue(*s)); ++s; }
    } else {
        uint32_t dec = 0, hex = 0;
        bool any = false;
        // Both readings are kept, because an H comes only after the digits: "12" is 12, "12h" is
        // 18.
        while (HexValue(*s) >= 0) { dec = dec * 10 + uint32_t(HexValue(*s)); hex = hex * 16 + uint32_t(HexValue(*s)); ++s; any = true; }
        if (!any) return 0;
        value = (*s == Ch('H') || *s == Ch('h')) ? hex : dec;
    }
    return neg ? int32_t(uint32_t(0) - value) : int32_t(value);
}

// Unsigned integer of little-endian 32-bit limbs, for exact comparisons of a decimal
// text with a double.
class BigUnsigned {
public:
    // Zero has no limbs, and the top limb is never 0. Compare relies on this when it goes by the
    // number of limbs first.
    explicit BigUnsigned(uint64_t v = 0) { if (v) m_limbs.push_back(uint32_t(v)); if (v >> 32) m_limbs.push_back(uint32_t(v >> 32)); }
    void MulAdd(uint32_t mul, uint32_t add)
    {
        uint64_t carry = add;
        for (uint32_t& l : m_limbs) {
            const uint64_t t = uint64_t(l) * mul + carry;
            l = uint32_t(t);
            carry = t >> 32;
        }
        if (carry) m_limbs.push_back(uint32_t(carry));
    }
    void MulPow5(uint32_t n)
    {
        // 5^13 is the largest power of five that fits 32 bits.
        for (; n >= 13; n -= 13) MulAdd(1220703125u, 0);  // 5^13
        uint32_t p = 1;
        while (n--) p *= 5;
        MulAdd(p, 0);
    }
    void ShiftLeft(uint32_t n)
    {
        if (m_limbs.empty()) return;
        m_limbs.insert(m_limbs.begin(), n / 32, 0u);
        // Without this return the loop would shift a 32-bit limb by 32, which is undefined. For n
        // = 35 one limb is inserted and 3 bits are shifted.
        if (n % 32 == 0) return;
        uint32_t carry = 0;
        for (uint32_t& l : m_limbs) {
            const uint32_t next = l >> (32 - n % 32);
            l = (l << (n % 32)) | carry;
            carry = next;
        }
        if (carry) m_limbs.push_back(carry);
    }
    int Compare(const BigUnsigned& o) const
    {
        if (m_limbs.size() != o.m_limbs.size()) return m_limbs.size() < o.m_limbs.size() ? -1 : 1;
        for (size_t i = m_limbs.size(); i-- > 0;)
            if (m_limbs[i] != o.m_limbs[i]) return m_limbs[i] < o.m_limbs[i] ? -1 : 1;
        return 0;
    }

private:
    std::vector<uint32_t> m_limbs;
};

// Decimal digits d (most significant first, no leading zero) times 10^exp10; above:
// digits beyond those kept were not all 0.
struct DecimalValue {
    static constexpr uint32_t kMaxDigits = 800;  // a double's decision needs at most 767
    char digits[kMaxDigits];
    uint32_t count = 0;
    int32_t exp10 = 0;
    bool above = false;

    // Whether the positive finite double c is not below the value.
    bool AtMost(double c) const
    {
        int e2 = 0;
        const double m = std::frexp(c, &e2);
        BigUnsigned a(uint64_t(std::ldexp(m, 53)));
        BigUnsigned b;
        for (uint32_t i = 0; i < count; ++i) b.MulAdd(10, uint32_t(digits[i] - '0'));
        // c is a * 2^q. Each negative power moves to the other side as a factor, so both sides are
        // whole numbers: for c and value 2.5 both become 25 * 2^51. Equality is enough only when
        // no nonzero digit was dropped.
        const int32_t q = e2 - 53;
        if (q >= 0) a.ShiftLeft(uint32_t(q)); else b.ShiftLeft(uint32_t(-q));
        if (exp10 >= 0) { b.MulPow5(uint32_t(exp10)); b.ShiftLeft(uint32_t(exp10)); }
        else { a.MulPow5(uint32_t(-exp10)); a.ShiftLeft(uint32_t(-exp10)); }
        const int cmp = a.Compare(b);
        return cmp > 0 || (cmp == 0 && !above);
    }

    // The smallest double not below the value: a text written with its digits cut off
    // reads back as a double that writes the same text again.
    double SmallestDoubleAtOrAbove() const
    {
        if (count == 0) return above ? std::nextafter(0.0, 1.0) : 0.0;
        const int32_t lead = int32_t(count) + exp10;  // the value lies below 10^lead
        // A value of 10^310 or more exceeds every finite double, and one under 10^-331 lies below
        // the smallest positive double.
        if (lead > 310) return HUGE_VAL;
        if (lead < -330) return std::nextafter(0.0, 1.0);
        uint64_t top = 0;
        // 19 decimal digits fit a uint64_t.
        const uint32_t k = count < 19 ? count : 19;
        for (uint32_t i = 0; i < k; ++i) top = top * 10 + uint32_t(digits[i] - '0');
        const int32_t e = exp10 + int32_t(count - k);
        // Whole numbers under 2^53 and powers up to 10^22 are exact doubles. The sign of the fma
        // tells whether r fell below the true value: "0.3" is 3 / 10, which rounds down, so the
        // next double up is returned.
        if (count == k && !above && top < (uint64_t(1) << 53) && e >= -22 && e <= 22) {
            // Exact operands: one rounding, whose error fma gives exactly.
            static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            const double d = double(top), p = kPow10[e < 0 ? -e : e];
            if (e >= 0) {
                const double r = d * p;
                return std::fma(d, p, -r) > 0 ? std::nextafter(r, HUGE_VAL) : r;
            }
            const double r = d / p;
            return std::fma(r, p, -d) < 0 ? std::nextafter(r, HUGE_VAL) : r;
        }
        // Only a starting guess. The power is split in halves, since 10^e alone can underflow
        // where the product doesn't.
        double c = double(top) * std::pow(10.0, e / 2) * std::pow(10.0, e - e / 2);
        if (!(c > 0)) c = std::nextafter(0.0, 1.0);
        if (std::isinf(c)) c = DBL_MAX;
        while (!std::isinf(c) && !AtMost(c)) c = std::nextafter(c, HUGE_VAL);
        for (double below = std::nextafter(c, 0.0); below > 0 && AtMost(below); below = std::nextafter(c, 0.0)) c = below;
        return c;
    }
};

template <typename Ch>
double ParseDouble(const Ch* s)
{
    while (CharClass::IsSpace(uint32_t(*s))) ++s;
    bool neg = false;
    if (*s == Ch('+') || *s == Ch('-')) { neg = *s == Ch('-'); ++s; }
    DecimalValue d;
    // Far beyond every double's range the scale stops counting (texts can be gigabytes).
    const int32_t kScaleLimit = 100000000;
    auto take = [&d, kScaleLimit](Ch c, bool fraction) {
        // Leading zeros are not stored but count for the scale after the point: "0.0025" becomes
        // the digits 25 with exp10 -4.
        if (d.count == 0 && c == Ch('0')) { if (fraction && d.exp10 > -kScaleLimit) --d.exp10; return; }
        if (d.count < DecimalValue::kMaxDigits) {
            d.digits[d.count++] = char('0' + (c - Ch('0')));
            if (fraction) --d.exp10;
        } else {
            d.above = d.above || c != Ch('0');
            // A dropped digit before the point still makes the kept ones worth ten times more; one
            // after the point leaves the scale alone.
            if (!fraction && d.exp10 < kScaleLimit) ++d.exp10;
        }
    };
    while (*s >= Ch('0') && *s <= Ch('9')) take(*s++, false);
    if (*s == Ch('.')) {
        ++s;
        while (*s >= Ch('0') && *s <= Ch('9')) take(*s++, true);
    }
    if (*s == Ch('E') || *s == Ch('e')) {
        ++s;
        bool eneg = false;
        if (*s == Ch('+') || *s == Ch('-')) { eneg = *s == Ch('-'); ++s; }
        int32_t n = 0;
        // n stays below 1000000, so adding it to exp10 can't overflow.
        while (*s >= Ch('0') && *s <= Ch('9')) { if (n < 100000) n = n * 10 + int32_t(*s - Ch('0')); ++s; }
        d.exp10 += eneg ? -n : n;
    }
    // Fewer digits make the short path with exact operands likelier: "1500" becomes 15 with exp10
    // 2.
    while (d.count > 0 && d.digits[d.count - 1] == '0') { --d.count; ++d.exp10; }
    const double v = d.SmallestDoubleAtOrAbove();
    // The sign is applied last, so negative numbers too are rounded up in magnitude, which matches
    // FormatV cutting the magnitude.
    return neg ? -v : v;
}

// A multiple of 32 also moves up: 31 gives 32, and 32 gives 64.
inline uint32_t RoundUp32Above(uint32_t c) { return (c / 32 + 1) * 32; }

} // namespace textimpl
