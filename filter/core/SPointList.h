#pragma once
#include "GPoint.h"
#include "SList.h"

// List of filter points held by value; a new node's point starts as 0, 0, 0, 10000.
class SPointList : public SList<GPoint> {
public:
    GPoint* AddHead(const GPoint& p) { return SList<GPoint>::AddHead(p); }
    GPoint* AddTail(const GPoint& p) { return SList<GPoint>::AddTail(p); }
};
