#pragma once
#include "filter/core/GBox.h"
#include "filter/core/GGraph.h"

// The cheap first test of a crossing walk: the other object's box, moved by the
// offset when asked, against the box of what is walked (asked in that order).
inline bool BoundsMeet(const GGraph& mine, const GGraph& other, int useOffset, const GVector& offset)
{
    GBox theirs, ours;
    other.GetBoundRect(theirs);
    if (useOffset)
        theirs.Offset(offset.x, offset.y);
    mine.GetBoundRect(ours);
    return ours.Overlaps(theirs);
}
