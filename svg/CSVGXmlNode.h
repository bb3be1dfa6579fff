#pragma once

#include <QString>
#include <QVector>

// A plain XML element record (name, attributes, text, children) that the fill dialogs
// assemble and write as SVG text; it knows nothing of the document model.
class CSVGXmlNode
{
public:
    CSVGXmlNode() = default;
    explicit CSVGXmlNode(const QString &name) : name(name) {}

    void setName(const QString &n) { name = n; }
    // Replaces an attribute of the same name; the attribute moves to the end of the list.
    void setAttribute(const QString &attrName, const QString &value);
    QString write() const;

    QVector<CSVGXmlNode> children;
    QString name;
    QString text;
    QVector<QString> attributeNames;
    QVector<QString> attributeValues;
};
