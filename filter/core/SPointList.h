#pragma once
#include <cstdint>

#include "GPoint.h"
#include "SList.h"

// Key test of a point sort: non-zero when b's key is strictly greater than a's.
using PointCompareFn = int (*)(const GPoint* a, const GPoint* b);
int ComparePointX(const GPoint* a, const GPoint* b);
int ComparePointY(const GPoint* a, const GPoint* b);

// List of filter points held by value; a new node's point starts as 0, 0, 0, 10000.
class SPointList : public SList<GPoint> {
public:
    GPoint* AddHead(const GPoint& p) { return SList<GPoint>::AddHead(p); }
    GPoint* AddTail(const GPoint& p) { return SList<GPoint>::AddTail(p); }

    // Relinks the nodes by key: ascending non-zero gives ascending key order,
    // zero descending. Not stable; positions keep addressing their points.
    void Sort(int32_t ascending, PointCompareFn cmp);
    // Sorts entries lo..hi (inclusive) of sortArray with compare; the
    // entries end in descending key order.
    void QuickSort(uint32_t lo, uint32_t hi);
    // Empties the list without freeing nodes and appends sortArray[1..count]
    // in array order (ascending zero) or reverse order; frees the array.
    void RelinkSorted(uint32_t count, int32_t ascending);

    Node** sortArray = nullptr;
    PointCompareFn compare = nullptr;
};
