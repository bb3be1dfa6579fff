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

CSVGElement *createShapeElement(CSVGDocument *document, int typeId)
{
    switch (typeId) {
    case 20:
        return new CSVGElementCircle(document);
    case 27:
        return new CSVGElementEllipse(document);
    case 64:
        return new CSVGElementImage(document);
    case 65:
        return new CSVGElementLine(document);
    case 72:
        return new CSVGElementPath(document);
    case 74:
        return new CSVGElementPolygon(document);
    case 75:
        return new CSVGElementPolyline(document);
    case 77:
        return new CSVGElementRect(document);
    case 82:
        return new CSVGElementSVG(document);
    default:
        return nullptr;
    }
}
