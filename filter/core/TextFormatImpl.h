#pragma once
// Internal: the formatter and number parsers shared by SString and SWString.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include "FilterText.h"

namespace textimpl {

// Single-precision 0.1: the weight of each fraction digit and each negative exponent step.
constexpr double kTenth = 0.10000000149011612;

template <typename Ch, typename Sink>
void FormatV(const Ch* fmt, va_list ap, Sink& out)
{
    if (!fmt) return;
    for (const Ch* p = fmt; *p; ++p) {
        if (*p != Ch('%')) { out.Put(*p); continue; }
        ++p;
        if (*p == 0) break;
        if (*p == Ch('%')) { out.Put(Ch('%')); continue; }
        bool zero = false;
        if (*p == Ch('0')) { zero = true; ++p; }
        uint32_t width = 0;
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
            uint32_t mag = v < 0 ? uint32_t(0) - uint32_t(v) : uint32_t(v);
            do { digits[nd++] = char('0' + mag % 10); mag /= 10; } while (mag);
            uint32_t len = uint32_t(nd) + (v < 0 ? 1 : 0);
            uint32_t pad = width > len ? width - len : 0;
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
                    body[bl++] = '.';
                    for (uint32_t i = 0; i < prec; ++i) {
                        frac *= 10.0;
                        int d = int(frac);
                        if (d > 9) d = 9;
                        if (d < 0) d = 0;
                        body[bl++] = char('0' + d);
                        frac -= d;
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
            if (s) while (*s) out.Put(*s++);
            break;
        }
        default:
            // unknown conversion: nothing written, no argument taken
            if (*p == 0) return;
            break;
        }
    }
}

template <typename Ch>
int HexValue(Ch c)
{
    if (c >= Ch('0') && c <= Ch('9')) return int(c - Ch('0'));
    if (c >= Ch('a') && c <= Ch('f')) return int(c - Ch('a')) + 10;
    if (c >= Ch('A') && c <= Ch('F')) return int(c - Ch('A')) + 10;
    return -1;
}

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
        while (HexValue(*s) >= 0) { dec = dec * 10 + uint32_t(HexValue(*s)); hex = hex * 16 + uint32_t(HexValue(*s)); ++s; any = true; }
        if (!any) return 0;
        value = (*s == Ch('H') || *s == Ch('h')) ? hex : dec;
    }
    return neg ? int32_t(uint32_t(0) - value) : int32_t(value);
}

template <typename Ch>
double ParseDouble(const Ch* s)
{
    while (CharClass::IsSpace(uint32_t(*s))) ++s;
    bool neg = false;
    if (*s == Ch('+') || *s == Ch('-')) { neg = *s == Ch('-'); ++s; }
    double v = 0.0;
    while (*s >= Ch('0') && *s <= Ch('9')) { v = v * 10.0 + double(*s - Ch('0')); ++s; }
    if (*s == Ch('.')) {
        ++s;
        double w = kTenth;
        while (*s >= Ch('0') && *s <= Ch('9')) { v += double(*s - Ch('0')) * w; w *= kTenth; ++s; }
    }
    if (*s == Ch('E') || *s == Ch('e')) {
        ++s;
        bool eneg = false;
        if (*s == Ch('+') || *s == Ch('-')) { eneg = *s == Ch('-'); ++s; }
        uint32_t n = 0;
        while (*s >= Ch('0') && *s <= Ch('9')) { if (n < 100000) n = n * 10 + uint32_t(*s - Ch('0')); ++s; }
        if (n > 400) n = 400;  // beyond this the value is already 0 or infinite
        for (uint32_t i = 0; i < n; ++i) v = eneg ? v * kTenth : v * 10.0;
    }
    return neg ? -v : v;
}

inline uint32_t RoundUp32Above(uint32_t c) { return (c / 32 + 1) * 32; }

} // namespace textimpl
