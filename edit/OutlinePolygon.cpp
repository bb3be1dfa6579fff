/*
 * Forwards to the shape's own outline; a null shape gives an empty, open polygon.
 */
#include "OutlinePolygon.h"

#include "svg/CSVGElementShape.h"

QPolygonF outlinePolygon(CSVGElementShape *shape, bool *closed)
{
    if (closed)
        *closed = false;
    if (!shape)
        return QPolygonF();
    return shape->outlinePolygon(closed);
}
