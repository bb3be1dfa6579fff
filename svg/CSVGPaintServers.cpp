/*
 * Turns the attributes of gradients, gradient stops and patterns into typed fields. A setAttribute
 * here picks the field by name, fills it, marks the geometry dirty if the change counts as a
 * modification, and then hands the name and the text to CSVGElement. A name without a field goes
 * up to the direct base class instead, so gradientUnits on a linear gradient is handled one level
 * higher, in the gradient base.
 */
#include "svg/context/CSVGContext.h"
#include "CSVGElementGradient.h"
#include "CSVGElementLinearGradient.h"
#include "CSVGElementPattern.h"
#include "CSVGElementRadialGradient.h"
#include "CSVGElementStop.h"

namespace {
// These values must equal the ids that knownAttributeId returns for the same names. If they drift
// apart, the switches below fall into their default branch and the typed field keeps its old
// value.
enum : int {
    kAttrX1 = 38,
    kAttrX2 = 39,
    kAttrY1 = 40,
    kAttrY2 = 41,
    kAttrOffset = 52,
    kAttrGradientUnits = 53,
    kAttrHref = 54,
    kAttrGradientTransform = 64,
};

int attributeIdOf(const QString &name)
{
    return CSVGContext::instance().knownAttributeId(name);
}
} // namespace

// ---- gradient base ----

CSVGElementGradient::CSVGElementGradient(CSVGDocument *document, const QString &tag, quint16 typeId)
    : CSVGElement(document, tag, typeId)
{
    // A gradient shows only through the fill or stroke that refers to it, so it is not drawn as an
    // element.
    setRendered(false);
}

CSVGElementGradient::~CSVGElementGradient() = default;

void CSVGElementGradient::setAttribute(const QString &name, const QString &value, bool markModified)
{
    switch (attributeIdOf(name)) {
    case kAttrGradientUnits:
        m_gradientUnits = value;
        break;
    case kAttrHref:
        m_href = value;
        break;
    case kAttrGradientTransform:
        m_gradientTransform = value;
        break;
    default:
        CSVGElement::setAttribute(name, value, markModified);
        // Returning here keeps CSVGElement from receiving the same attribute a second time below.
        return;
    }
    if (markModified)
        markGeometryDirty();
    CSVGElement::setAttribute(name, value, markModified);
}

// ---- linear gradient ----

CSVGElementLinearGradient::CSVGElementLinearGradient(CSVGDocument *document)
    : CSVGElementGradient(document, QStringLiteral("linearGradient"), CSVGElementType::LinearGradient)
{
}

CSVGElementLinearGradient::~CSVGElementLinearGradient() = default;

void CSVGElementLinearGradient::setAttribute(const QString &name, const QString &value, bool markModified)
{
    // Stays null only on the default path, which returns before the pointer is used. For x2="40"
    // it points at m_x2, which takes the number, while CSVGElement still receives the text "40".
    double *field = nullptr;
    switch (attributeIdOf(name)) {
    case kAttrX1:
        field = &m_x1;
        break;
    case kAttrX2:
        field = &m_x2;
        break;
    case kAttrY1:
        field = &m_y1;
        break;
    case kAttrY2:
        field = &m_y2;
        break;
    default:
        CSVGElementGradient::setAttribute(name, value, markModified);
        return;
    }
    *field = CSVGContext::textToNumber(value);
    if (markModified)
        markGeometryDirty();
    // Skips the gradient base on purpose of order: its switch has no case for these names and
    // would only pass them on.
    CSVGElement::setAttribute(name, value, markModified);
}

// ---- radial gradient ----

CSVGElementRadialGradient::CSVGElementRadialGradient(CSVGDocument *document)
    : CSVGElementGradient(document, QStringLiteral("radialGradient"), CSVGElementType::RadialGradient)
{
}

CSVGElementRadialGradient::~CSVGElementRadialGradient() = default;

void CSVGElementRadialGradient::setAttribute(const QString &name, const QString &value, bool markModified)
{
    // The values are kept as text, not as numbers, so a percentage such as "50%" survives until
    // somebody resolves it.
    QString *field = nullptr;
    if (name == QLatin1String("cx"))
        field = &m_cx;
    else if (name == QLatin1String("cy"))
        field = &m_cy;
    else if (name == QLatin1String("r"))
        field = &m_r;
    else if (name == QLatin1String("fx"))
        field = &m_fx;
    else if (name == QLatin1String("fy"))
        field = &m_fy;
    if (!field) {
        CSVGElementGradient::setAttribute(name, value, markModified);
        return;
    }
    *field = value;
    if (markModified)
        markGeometryDirty();
    CSVGElement::setAttribute(name, value, markModified);
}

// ---- stop ----

CSVGElementStop::CSVGElementStop(CSVGDocument *document) : CSVGElementStyleable(document, QStringLiteral("stop"), CSVGElementType::Stop) {}

CSVGElementStop::~CSVGElementStop() = default;

void CSVGElementStop::setAttribute(const QString &name, const QString &value, bool markModified)
{
    // Only the offset has a field here; other names, such as the stop colour, belong to the
    // styleable base.
    if (name != QLatin1String("offset")) {
        CSVGElementStyleable::setAttribute(name, value, markModified);
        return;
    }
    m_offset = value;
    if (markModified)
        markGeometryDirty();
    CSVGElement::setAttribute(name, value, markModified);
}

QString CSVGElementStop::getAttribute(const QString &name) const
{
    // Reads the field that setAttribute fills, so the offset comes back exactly as it was given:
    // "50%" stays "50%".
    if (attributeIdOf(name) == kAttrOffset)
        return m_offset;
    return CSVGElementStyleable::getAttribute(name);
}

// ---- pattern ----

CSVGElementPattern::CSVGElementPattern(CSVGDocument *document)
    : CSVGElementStyleable(document, QStringLiteral("pattern"), CSVGElementType::Pattern)
{
    setRendered(false);
}

CSVGElementPattern::~CSVGElementPattern() = default;

void CSVGElementPattern::setAttribute(const QString &name, const QString &value, bool markModified)
{
    // Doubles as the flag for a numeric attribute: non-null means the text is converted, null
    // leaves patternContentUnits or a name for the base class.
    double *number = nullptr;
    if (name == QLatin1String("x"))
        number = &m_x;
    else if (name == QLatin1String("y"))
        number = &m_y;
    else if (name == QLatin1String("width"))
        number = &m_width;
    else if (name == QLatin1String("height"))
        number = &m_height;
    if (number) {
        *number = CSVGContext::textToNumber(value);
    } else if (name == QLatin1String("patternContentUnits")) {
        m_patternContentUnits = value;
    } else {
        CSVGElementStyleable::setAttribute(name, value, markModified);
        return;
    }
    if (markModified)
        markGeometryDirty();
    CSVGElement::setAttribute(name, value, markModified);
}
