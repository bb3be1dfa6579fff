#pragma once

#include <QPolygonF>

class CSVGElementShape;

// The outline polygon every vertex tool works on: the outer polygon of the shape's
// transformed outline in document coordinates, closing point dropped, so that marked
// indices name the same vertices for marking, cutting, deleting and expanding.
// closed (optional) tells whether the outline was closed. Empty for a null shape.
QPolygonF outlinePolygon(CSVGElementShape *shape, bool *closed = nullptr);
