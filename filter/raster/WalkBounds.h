#pragma once
#include <algorithm>
#include <cmath>

// Lower bounds on the length of the generating walks (positions that step by a
// distance growing or shrinking by a gradient), so that a walk the work limit
// cannot finish is not started. Every count errs short.
namespace walkbound {

// Least count of k = 0, 1, ... with a + b k + g k (k - 1) / 2 < reach (b > 0, g >= 0),
// two short for rounding.
inline double PositionsBelow(double a, double b, double g, double reach)
{
    if (!(a < reach)) return 0;
    const double r = reach - a;
    double k;
    if (g == 0) {
        k = r / b;
    } else {
        const double B = b - g / 2, D = std::sqrt(B * B + 2 * g * r);
        k = B >= 0 ? 2 * r / (B + D) : (D - B) / g;
    }
    return std::max(std::floor(k) - 1, 0.0);
}

// Count of k = 0, 1, ... up to cap with base + k grads >= least; none when base is
// below least, cap when the values do not shrink.
inline double TermsAtLeast(double base, double grads, double least, double cap)
{
    if (!(base >= least)) return 0;
    if (grads >= 0) return cap;
    return std::min(std::floor((base - least) / -grads) + 1, cap);
}

// A count shortened for the running sums of a walk, which drift from their closed
// forms by about count squared times the rounding unit.
inline double Shy(double count) { return std::max(count * (1 - 1e-6) - 2, 0.0); }

} // namespace walkbound
