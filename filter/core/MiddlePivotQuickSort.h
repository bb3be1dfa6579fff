#pragma once
#include <cstdint>
#include <utility>

// The point list's sort: partitioning as the classic middle-pivot scheme over
// entries lo..hi (inclusive, 1-based) of a, ending in descending key order;
// greater(x, y) is true when y's key is strictly greater than x's. The smaller
// part is sorted by recursion and the larger one by the loop, so the depth stays
// logarithmic; each part is sorted independently, so the order equals left-first
// recursion. Callers that must give the list's order bit for bit (zeros of either
// sign, keys that do not compare) sort with this one.
template <typename T, typename Greater>
void MiddlePivotQuickSort(T* a, uint32_t lo, uint32_t hi, const Greater& greater)
{
    while (lo < hi) {
        const uint32_t mid = uint32_t((uint64_t(lo) + hi) / 2);
        std::swap(a[mid], a[lo]);
        const T pivot = a[lo];
        uint64_t i = lo;
        int64_t j = int64_t(hi) + 1;
        for (;;) {
            do { ++i; } while (i <= hi && greater(pivot, a[i]));
            do { --j; } while (j >= int64_t(lo) && greater(a[j], pivot));
            if (int64_t(i) >= j) break;
            std::swap(a[i], a[j]);
        }
        a[lo] = a[j];
        a[j] = pivot;
        const uint32_t pj = uint32_t(j);
        // Left part lo..pj-1, right part pj+1..hi.
        if (pj - lo < hi - pj) {
            if (lo < pj) MiddlePivotQuickSort(a, lo, pj - 1, greater);
            lo = pj + 1;
        } else {
            if (pj < hi) MiddlePivotQuickSort(a, pj + 1, hi, greater);
            if (pj == lo) return;
            hi = pj - 1;
        }
    }
}
