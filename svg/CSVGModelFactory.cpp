#include "CSVGModelFactory.h"

#include "CSVGElementA.h"
#include "CSVGElementClipPath.h"
#include "CSVGElementComment.h"
#include "CSVGElementDataSection.h"
#include "CSVGElementDefs.h"
#include "CSVGElementDoctype.h"
#include "CSVGElementG.h"
#include "CSVGElementLinearGradient.h"
#include "CSVGElementPattern.h"
#include "CSVGElementRadialGradient.h"
#include "CSVGElementScript.h"
#include "CSVGElementStop.h"
#include "CSVGElementStyle.h"
#include "CSVGElementSwitch.h"
#include "CSVGElementSymbol.h"
#include "CSVGElementText.h"
#include "CSVGElementTextContent.h"
#include "CSVGElementTspan.h"
#include "CSVGElementUse.h"

CSVGElement *createModelElement(CSVGDocument *document, int typeId)
{
    switch (typeId) {
    case 3:
        return new CSVGElementDataSection(document);
    case 7:
        return new CSVGElementComment(document);
    case 9:
        return new CSVGElementDoctype(document);
    case 12:
        return new CSVGElementA(document);
    case 21:
        return new CSVGElementClipPath(document);
    case 25:
        return new CSVGElementDefs(document);
    case 60:
        return new CSVGElementG(document);
    case 66:
        return new CSVGElementLinearGradient(document);
    case 73:
        return new CSVGElementPattern(document);
    case 76:
        return new CSVGElementRadialGradient(document);
    case 78:
        return new CSVGElementScript(document);
    case 80:
        return new CSVGElementStop(document);
    case 81:
        return new CSVGElementStyle(document);
    case 83:
        return new CSVGElementSwitch(document);
    case 84:
        return new CSVGElementSymbol(document);
    case 85:
        return new CSVGElementText(document);
    case 89:
        return new CSVGElementTspan(document);
    case 90:
        return new CSVGElementUse(document);
    case 94:
        return new CSVGElementTextContent(document);
    default:
        return nullptr;
    }
}
