// Referenced ids of a drawing, and the definitions that a copied element takes along:
// the gradients, patterns and clip paths it points at and its class rules.
#include "svg/context/CSVGContext.h"
#include "CSVGDocument.h"
#include "CSVGElementShape.h"
#include "CSVGElementStyle.h"
#include "CSVGStyleRule.h"

namespace {
// Attributes whose url(#id) or #id names another element of the drawing.
const char *const kReferenceAttributes[] = {"fill", "stroke", "clip-path", "xlink:href"};

QString referenceValue(CSVGElement *element, const QString &name)
{
    QString value;
    // Paint may come from "style" or a class rule: the shape's resolved value covers both.
    if (CSVGElementShape *shape = element->toShape())
        value = shape->styleValue(name);
    if (value.isEmpty())
        value = element->getAttribute(name);
    return value;
}

// The id an attribute value refers to, or an empty text.
QString referencedId(const QString &name, const QString &value)
{
    if (value.isEmpty())
        return QString();
    if (name == QLatin1String("xlink:href")) {
        if (!value.startsWith(QLatin1Char('#')))
            return QString(); // a file or data reference
        return value.mid(1);
    }
    if (value.size() < 4 || !value.contains(QLatin1String("url(")))
        return QString();
    return CSVGContext::urlTarget(value);
}

bool isInside(const CSVGElement *element, const CSVGElement *ancestor)
{
    for (const CSVGElement *e = element; e; e = e->parent()) {
        if (e == ancestor)
            return true;
    }
    return false;
}

bool textHoldsId(const QString &text, const QString &id)
{
    return text.contains(QStringLiteral(" id=\"") + id + QLatin1Char('"'));
}
} // namespace

void CSVGDocument::collectReferences()
{
    m_referencedIds.clear();
    for (CSVGElement *element : collectElements()) {
        for (const char *attribute : kReferenceAttributes) {
            const QString name = QString::fromLatin1(attribute);
            // Only shapes resolve paint; any element may link with xlink:href.
            if (!element->isShape() && name != QLatin1String("xlink:href"))
                continue;
            const QString id = referencedId(name, referenceValue(element, name));
            if (!id.isEmpty())
                m_referencedIds.insert(id);
        }
    }
    for (CSVGElementStyle *style : qAsConst(m_styleElements)) {
        for (CSVGStyleRule *rule : style->rules()) {
            for (const QString &id : rule->referencedIds())
                m_referencedIds.insert(id);
        }
    }
}

namespace {
// Writes the element the id names ahead of what needs it, after its own references, once.
void writeDefinition(CSVGDocument *document, const QString &id, const CSVGElement *user, QString &text, int depth)
{
    if (id.isEmpty() || depth > 16 || textHoldsId(text, id))
        return;
    CSVGElement *target = document->getElementById(id);
    // An element inside the copied one is written with it.
    if (!target || isInside(target, user))
        return;
    // A gradient may take its stops from another one.
    const QString href = target->getAttribute(QStringLiteral("xlink:href"));
    writeDefinition(document, referencedId(QStringLiteral("xlink:href"), href), user, text, depth + 1);
    if (!textHoldsId(text, id))
        target->writeXml(text, 0, CSVGRect());
}

void writeDependencies(CSVGDocument *document, CSVGElement *element, const CSVGElement *copied, QString &text)
{
    for (const char *attribute : kReferenceAttributes) {
        const QString name = QString::fromLatin1(attribute);
        writeDefinition(document, referencedId(name, referenceValue(element, name)), copied, text, 0);
    }
    const QStringList classes =
        element->getAttribute(QStringLiteral("class")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString rules;
    QStringList ruleIds;
    for (const QString &className : classes) {
        CSVGStyleRule *rule = document->findStyleRule(className);
        const QString written = QLatin1Char('.') + className + QLatin1Char('{');
        if (!rule || text.contains(QLatin1Char('\n') + written) || rules.contains(written))
            continue;
        rules += written + rule->bodyText() + QStringLiteral("}\n");
        ruleIds += rule->referencedIds();
    }
    if (!rules.isEmpty()) {
        text += QStringLiteral("<style type=\"text/css\">\n");
        text += rules;
        text += QStringLiteral("</style>\n");
    }
    for (const QString &id : qAsConst(ruleIds))
        writeDefinition(document, id, copied, text, 0);
    for (CSVGElement *child : element->children()) {
        if (child->isShape())
            writeDependencies(document, child, copied, text);
    }
}
} // namespace

void CSVGDocument::writeElementDependencies(CSVGElement *element, QString &text)
{
    collectReferences();
    if (element)
        writeDependencies(this, element, element, text);
}
