/*
 * Turns a numeric type id into a newly allocated element of the matching class, so that callers
 * can create elements without knowing the classes. The document goes to the constructor, and
 * nothing here attaches the element to a parent.
 */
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

// The caller takes over the returned element and has to handle null, which an id without a case
// gives. A new class that is to be created by id needs its include above and a case here.
CSVGElement *createModelElement(CSVGDocument *document, int typeId)
{
    switch (typeId) {
    case CSVGElementType::Cdata:
        return new CSVGElementDataSection(document);
    case CSVGElementType::Comment:
        return new CSVGElementComment(document);
    case CSVGElementType::Doctype:
        return new CSVGElementDoctype(document);
    case CSVGElementType::A:
        return new CSVGElementA(document);
    case CSVGElementType::ClipPath:
        return new CSVGElementClipPath(document);
    case CSVGElementType::Defs:
        return new CSVGElementDefs(document);
    // The id picks the exact class, and with it the overrides that run later, so classes built on
    // a common base still need a case each.
    case CSVGElementType::G:
        return new CSVGElementG(document);
    case CSVGElementType::LinearGradient:
        return new CSVGElementLinearGradient(document);
    case CSVGElementType::Pattern:
        return new CSVGElementPattern(document);
    case CSVGElementType::RadialGradient:
        return new CSVGElementRadialGradient(document);
    case CSVGElementType::Script:
        return new CSVGElementScript(document);
    case CSVGElementType::Stop:
        return new CSVGElementStop(document);
    case CSVGElementType::Style:
        return new CSVGElementStyle(document);
    case CSVGElementType::Switch:
        return new CSVGElementSwitch(document);
    case CSVGElementType::Symbol:
        return new CSVGElementSymbol(document);
    case CSVGElementType::Text:
        return new CSVGElementText(document);
    case CSVGElementType::Tspan:
        return new CSVGElementTspan(document);
    case CSVGElementType::Use:
        return new CSVGElementUse(document);
    case CSVGElementType::TextContent:
        return new CSVGElementTextContent(document);
    // ElementNode and TextNode, for example, have no case and end here; a CSVGElementTextNode is
    // made through its own constructor.
    default:
        return nullptr;
    }
}
