// Referenced ids of a drawing, and the definitions that a copied element takes along:
// the gradients, patterns and clip paths it points at and its class rules.
#include "svg/context/CSVGContext.h"
#include "CSVGDocument.h"
#include "CSVGElementShape.h"
#include "CSVGElementStyle.h"
#include "CSVGStyleRule.h"

#include <QRegularExpression>

#include <algorithm>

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

} // namespace

namespace {
// The references of the elements below an element as their computed styles give them,
// without computing the style of a shape that declares none ("style", "class") and is
// still to be computed: its values are then its own, else the ones it inherits, which
// is what computing would give. Writing a large drawing computed every shape's style
// for this alone.
class ReferenceWalk
{
public:
    explicit ReferenceWalk(QSet<QString> &ids) : m_ids(ids)
    {
        auto &ctx = CSVGContext::instance();
        for (int k = 0; k < kKeys; ++k) {
            m_names[k] = QString::fromLatin1(kReferenceAttributes[k]);
            m_keys[k] = static_cast<quint16>(ctx.attributeId(m_names[k]));
        }
    }

    void visit(CSVGElement *element, const QString *inherited)
    {
        QString values[kKeys];
        // What computing the element's style would give for the four names, when it
        // is computed (or to be) at all.
        bool styled = false;
        if (CSVGElementShape *shape = element->toShape()) {
            styled = true;
            if (element->isShape() && shape->isStyleDirty() && !shape->declaresStyle()) {
                for (int k = 0; k < kKeys; ++k) {
                    values[k] = shape->specifiedValue(m_keys[k]);
                    if (values[k].isEmpty() && inherited)
                        values[k] = inherited[k];
                }
            } else {
                const CSVGElementStyleable::PropertyMap &computed = shape->computedStyle();
                for (int k = 0; k < kKeys; ++k)
                    values[k] = computed.value(m_keys[k]);
            }
        }
        for (int k = 0; k < kKeys; ++k) {
            // Only shapes resolve paint; any element may link with xlink:href.
            if (!element->isShape() && k != kHref)
                continue;
            QString value = values[k];
            if (value.isEmpty())
                value = element->getAttribute(m_names[k]);
            const QString id = referencedId(m_names[k], value);
            if (!id.isEmpty())
                m_ids.insert(id);
        }
        // What a child's style inherits: a style of the element's own, computed above
        // or left as it is (as computing a child's style leaves it).
        const QString *passed = nullptr;
        QString kept[kKeys];
        if (styled) {
            passed = values;
        } else if (element->isStyleable()) {
            const auto *styleable = static_cast<const CSVGElementStyleable *>(element);
            for (int k = 0; k < kKeys; ++k)
                kept[k] = styleable->lastComputedValue(m_keys[k]);
            passed = kept;
        }
        for (CSVGElement *child : element->children())
            visit(child, passed);
    }

private:
    static constexpr int kKeys = 4;
    static constexpr int kHref = 3;
    QSet<QString> &m_ids;
    QString m_names[kKeys];
    quint16 m_keys[kKeys] = {};
};
} // namespace

void CSVGDocument::collectReferences()
{
    m_referencedIds.clear();
    if (m_root)
        ReferenceWalk(m_referencedIds).visit(m_root, nullptr);
    for (CSVGElementStyle *style : qAsConst(m_styleElements)) {
        for (CSVGStyleRule *rule : style->rules()) {
            for (const QString &id : rule->referencedIds())
                m_referencedIds.insert(id);
        }
    }
}

namespace {
// Writes the definitions that copied elements need ahead of them, each once.
class FragmentWriter
{
public:
    FragmentWriter(CSVGDocument *document, const QList<CSVGElement *> &copied, QString &text)
        : m_document(document), m_copied(copied), m_text(text)
    {
        // Definitions already in the text are not written again.
        static const QString marker = QStringLiteral(" id=\"");
        for (int at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + 1)) {
            const int start = at + marker.size();
            const int end = text.indexOf(QLatin1Char('"'), start);
            if (end > start)
                m_written.insert(text.mid(start, end - start));
        }
        for (int at = text.indexOf(QStringLiteral("\n.")); at >= 0; at = text.indexOf(QStringLiteral("\n."), at + 1)) {
            const int end = text.indexOf(QLatin1Char('{'), at);
            const QString name = end > at + 2 ? text.mid(at + 2, end - at - 2) : QString();
            if (!name.isEmpty() && !name.contains(QRegularExpression(QStringLiteral("[\\s<>]"))))
                m_writtenClasses.insert(name);
        }
    }

    void writeDependencies(CSVGElement *element)
    {
        for (const char *attribute : kReferenceAttributes) {
            const QString name = QString::fromLatin1(attribute);
            writeDefinition(referencedId(name, referenceValue(element, name)), 0);
        }
        const QStringList classes =
            element->getAttribute(QStringLiteral("class")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString rules;
        QStringList ruleIds;
        for (const QString &className : classes) {
            CSVGStyleRule *rule = m_document->findStyleRule(className);
            if (!rule || m_writtenClasses.contains(className))
                continue;
            m_writtenClasses.insert(className);
            rules += QLatin1Char('.') + className + QLatin1Char('{') + rule->bodyText() + QStringLiteral("}\n");
            ruleIds += rule->referencedIds();
        }
        if (!rules.isEmpty()) {
            m_text += QStringLiteral("<style type=\"text/css\">\n");
            m_text += rules;
            m_text += QStringLiteral("</style>\n");
        }
        for (const QString &id : qAsConst(ruleIds))
            writeDefinition(id, 0);
        for (CSVGElement *child : element->children()) {
            if (child->isShape())
                writeDependencies(child);
        }
    }

private:
    void writeDefinition(const QString &id, int depth)
    {
        if (id.isEmpty() || depth > 16 || m_written.contains(id))
            return;
        CSVGElement *target = m_document->getElementById(id);
        if (!target)
            return;
        // An element inside a copied one is written with it.
        for (const CSVGElement *copied : m_copied) {
            if (isInside(target, copied))
                return;
        }
        m_written.insert(id);
        // A gradient may take its stops from another one.
        const QString href = target->getAttribute(QStringLiteral("xlink:href"));
        writeDefinition(referencedId(QStringLiteral("xlink:href"), href), depth + 1);
        // Inside "defs": a referenced shape drawn at the top level would be pasted,
        // mirrored and nested as one more piece.
        m_text += QStringLiteral("<defs>");
        target->writeXml(m_text, 1, CSVGRect());
        m_text += QStringLiteral("</defs>\n");
    }

    CSVGDocument *m_document;
    QList<CSVGElement *> m_copied;
    QString &m_text;
    QSet<QString> m_written;
    QSet<QString> m_writtenClasses;
};
} // namespace

void CSVGDocument::writeElementDependencies(CSVGElement *element, QString &text)
{
    collectReferences();
    if (!element)
        return;
    FragmentWriter writer(this, {element}, text);
    writer.writeDependencies(element);
}

QString CSVGDocument::selectionToSvgText()
{
    QString text;
    if (m_selection.isEmpty())
        return text;
    // Copying gives no element of the drawing an id.
    numberInDocumentOrder();
    m_selection.sort(lessByOrder);
    collectReferences();
    QList<CSVGElement *> copied;
    for (CSVGElement *element : m_selection.elements()) {
        if (!element->isTearLine())
            copied.append(element);
    }
    FragmentWriter writer(this, copied, text);
    for (CSVGElement *element : qAsConst(copied)) {
        writer.writeDependencies(element);
        element->writeXml(text, 0, CSVGRect());
        text += QLatin1Char('\n');
    }
    return text;
}
