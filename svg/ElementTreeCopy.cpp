#include "ElementTreeCopy.h"

#include "svg/context/CSVGContext.h"
#include "svg/context/CSVGElementType.h"
#include "CSVGDocument.h"
#include "CSVGElementTextNode.h"

namespace {

bool isBlank(QChar c)
{
    const ushort u = c.unicode();
    return u == 9 || u == 10 || u == 13 || u == 32;
}

bool keepsMarkup(quint16 type)
{
    return type == CSVGElementType::Cdata || type == CSVGElementType::Comment || type == CSVGElementType::Doctype;
}

// Text and tspan hold their characters in line children, never as their own text.
bool holdsTextInLines(quint16 type)
{
    return type == CSVGElementType::Text || type == CSVGElementType::Tspan;
}

} // namespace

ElementTreeCopy::ElementTreeCopy(CSVGDocument &target) : m_target(target), m_ids(target.ids()) {}

CSVGElement *ElementTreeCopy::copy(const CSVGElement &source, CSVGDocument &target, CSVGElement *parent)
{
    if (!parent || parent->ownerDocument() != &target)
        return nullptr;
    // Below itself the copy would join the subtree it is copying.
    for (const CSVGElement *above = parent; above; above = above->parent()) {
        if (above == &source)
            return nullptr;
    }
    // Generated ids wait for each start tag's own, as while reading.
    DocumentIds &ids = target.ids();
    const bool deferred = ids.defersGenerated();
    ids.setDefersGenerated(true);
    CSVGElement *copied = ElementTreeCopy(target).copyElement(source, parent, false);
    ids.settlePending();
    ids.setDefersGenerated(deferred);
    return copied;
}

CSVGElement *ElementTreeCopy::copyElement(const CSVGElement &source, CSVGElement *parent, bool preserving)
{
    const quint16 type = source.m_typeId;
    if (type == CSVGElementType::TextNode) {
        CSVGElement *node = new CSVGElementTextNode(&m_target);
        parent->addChild(node, false, false);
        node->setText(source.m_text, false);
        return node;
    }
    // Markup kept as text is made by the name its kind is read under (a comment's
    // element is not named as it is read).
    const QString tag = keepsMarkup(type) ? CSVGContext::instance().tagName(type) : source.m_tag;
    CSVGElement *element = m_target.createElement(tag);
    if (!element)
        return nullptr;
    parent->addChild(element, false, false);
    if (keepsMarkup(type)) {
        element->setText(source.m_text, false);
        return element;
    }
    // A root carries the page size only where the source gives it.
    if (element->typeId() == CSVGElementType::Svg) {
        element->removeAttribute(QStringLiteral("width"));
        element->removeAttribute(QStringLiteral("height"));
    }
    copyAttributes(source, *element);
    // The id the source gives, or else a generated one, before the children's.
    m_ids.settlePending();

    const bool inLines = holdsTextInLines(type);
    QString text = inLines ? QString() : source.m_text;
    // Blanks in front of a first run are layout to a reader, except in a line.
    if (!preserving && type != CSVGElementType::TextContent) {
        int blanks = 0;
        while (blanks < text.size() && isBlank(text.at(blanks)))
            ++blanks;
        text.remove(0, blanks);
    }
    if (!text.isEmpty())
        element->setText(text, false);

    const bool preservesChildren = preserving ||
        (type == CSVGElementType::Text && element->getAttribute(QStringLiteral("xml:space")) == QLatin1String("preserve"));
    for (const CSVGElement *child : source.m_children)
        copyElement(*child, element, preservesChildren);
    // Written with an end tag, read up to the end of its content.
    if (!source.m_children.isEmpty() || !source.m_text.isEmpty())
        element->finishParsing();
    return element;
}

void ElementTreeCopy::copyAttributes(const CSVGElement &source, CSVGElement &element)
{
    // In the order of their keys, as they are written and read.
    CSVGContext &ctx = CSVGContext::instance();
    for (auto it = source.m_attributes.constBegin(); it != source.m_attributes.constEnd(); ++it) {
        if (it.entry().isEmpty())
            continue;
        const QString name = ctx.attributeName(it.key());
        if (!name.isEmpty())
            element.setAttribute(name, it.value(), false);
    }
    if (source.m_namedAttributes) {
        for (const NamedAttributeList::Entry &entry : source.m_namedAttributes->entries()) {
            if (!entry.value.isEmpty())
                element.setAttribute(entry.name, entry.value, false);
        }
    }
}
