/*
 * Gives one way to reach the end point of three segment types that each keep their own x and y.
 * segmentEnd picks the fields by type, and endPoint and setEndPoint read or write through its
 * pointers.
 */
#pragma once

#include "svg/CSVGPathSeg.h"
#include "svg/CSVGPathSegCurvetoCubic.h"
#include "svg/CSVGPathSegLineto.h"
#include "svg/CSVGPathSegMoveto.h"

#include <QPointF>

// Reading and moving the end points of moveto, lineto and cubic segments.
namespace PathSegments {

// Pointers to the segment's end point; false for other segment types.
inline bool segmentEnd(CSVGPathSeg *s, double *&x, double *&y)
{
    // On false x and y are left as they were, so callers must test the result before following
    // them. The pointers lead into the segment itself and last no longer than it does.
    if (!s)
        return false;
    switch (s->segType()) {
    case CSVGPathSeg::Moveto:
        x = &static_cast<CSVGPathSegMoveto *>(s)->x;
        y = &static_cast<CSVGPathSegMoveto *>(s)->y;
        return true;
    case CSVGPathSeg::Lineto:
        x = &static_cast<CSVGPathSegLineto *>(s)->x;
        y = &static_cast<CSVGPathSegLineto *>(s)->y;
        return true;
    case CSVGPathSeg::CurvetoCubic:
        x = &static_cast<CSVGPathSegCurvetoCubic *>(s)->x;
        y = &static_cast<CSVGPathSegCurvetoCubic *>(s)->y;
        return true;
    default:
        return false;
    }
}

inline bool endPoint(CSVGPathSeg *s, QPointF &p)
{
    double *x = nullptr, *y = nullptr;
    if (!segmentEnd(s, x, y))
        return false;
    p = QPointF(*x, *y);
    return true;
}

// Other segment types are silently left alone. For a cubic only the end moves; its control points
// stay.
inline void setEndPoint(CSVGPathSeg *s, const QPointF &p)
{
    double *x = nullptr, *y = nullptr;
    if (segmentEnd(s, x, y)) {
        *x = p.x();
        *y = p.y();
    }
}

inline CSVGPathSegCurvetoCubic *asCubic(CSVGPathSeg *s)
{
    return s && s->segType() == CSVGPathSeg::CurvetoCubic ? static_cast<CSVGPathSegCurvetoCubic *>(s) : nullptr;
}

} // namespace PathSegments
