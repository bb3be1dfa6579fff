/*
 * Maps a type id to a newly allocated shape element that is constructed with the given document.
 */
#include "CSVGShapeFactory.h"

#include "CSVGElementCircle.h"
#include "CSVGElementEllipse.h"
#include "CSVGElementImage.h"
#include "CSVGElementLine.h"
#include "CSVGElementPath.h"
#include "CSVGElementPolygon.h"
#include "CSVGElementPolyline.h"
#include "CSVGElementRect.h"
#include "CSVGElementSVG.h"

// The caller receives a raw pointer from new and has to take care of it; nothing here adds the
// element to a tree.
CSVGElement *createShapeElement(CSVGDocument *document, int typeId)
{
    switch (typeId) {
    case CSVGElementType::Circle:
        return new CSVGElementCircle(document);
    case CSVGElementType::Ellipse:
        return new CSVGElementEllipse(document);
    case CSVGElementType::Image:
        return new CSVGElementImage(document);
    case CSVGElementType::Line:
        return new CSVGElementLine(document);
    case CSVGElementType::Path:
        return new CSVGElementPath(document);
    case CSVGElementType::Polygon:
        return new CSVGElementPolygon(document);
    case CSVGElementType::Polyline:
        return new CSVGElementPolyline(document);
    case CSVGElementType::Rect:
        return new CSVGElementRect(document);
    case CSVGElementType::Svg:
        return new CSVGElementSVG(document);
    // Ids of other elements, such as Tspan, end here, so the result needs a null check before use.
    default:
        return nullptr;
    }
}
