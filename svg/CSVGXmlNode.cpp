/*
 * Turns a tree of element records into SVG text, depth first, with attributes kept in two parallel
 * lists that pair a name with the value at the same index.
 */
#include "CSVGXmlNode.h"

namespace {
// Layout helpers of the dialogs that never belong in the written text.
bool isBoxAttribute(const QString &name)
{
    return name == QLatin1String("boxx") || name == QLatin1String("boxy") || name == QLatin1String("boxwidth") ||
        name == QLatin1String("boxheight");
}
} // namespace

void CSVGXmlNode::setAttribute(const QString &attrName, const QString &value)
{
    const int at = attributeNames.indexOf(attrName);
    if (at >= 0) {
        attributeNames.remove(at);
        // Both lists are public and can differ in length, so a name may have no value to remove.
        if (at < attributeValues.size())
            attributeValues.remove(at);
    }
    attributeNames.append(attrName);
    attributeValues.append(value);
}

QString CSVGXmlNode::write() const
{
    QString out = QLatin1Char('<') + name;
    for (int i = 0; i < attributeNames.size(); ++i) {
        if (isBoxAttribute(attributeNames.at(i)))
            continue;
        out += QLatin1Char(' ') + attributeNames.at(i) + QLatin1String("=\"") + attributeValues.value(i) +
            QLatin1Char('"');
    }
    // No line feed is added after a start tag with text, since it would become part of that text.
    if (text.isEmpty())
        out += QLatin1String(">\n");
    else
        out += QLatin1Char('>') + text;
    for (const CSVGXmlNode &child : children)
        out += child.write();
    out += QLatin1String("</") + name + QLatin1String(">\n");
    return out;
}
