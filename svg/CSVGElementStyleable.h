#pragma once

#include "CSVGAttributeList.h"
#include "CSVGElement.h"

#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

// An element with presentation properties. Style properties live in a specified map
// apart from the other attributes; the computed map adds the inherited values and the
// defaults of fill and stroke and is rebuilt lazily when the style is dirty.
class CSVGElementStyleable : public CSVGElement
{
public:
    using PropertyMap = CSVGAttributeList;
    using Declarations = QVector<QPair<QString, QString>>;

    CSVGElementStyleable(CSVGDocument *document, const QString &tag, quint16 typeId);
    ~CSVGElementStyleable() override;

    CSVGElement *clone(bool deep) override;
    void setAttribute(const QString &name, const QString &value, bool markModified) override;
    QString getAttribute(const QString &name) const override;
    bool isStyleable() const override { return true; }
    std::set<QString> attributeNames() const override;

    PropertyMap &specifiedStyle();
    PropertyMap &computedStyle();
    // Without computing anything or entering empty entries.
    QString specifiedValue(quint16 id) const { return m_specified.value(id); }
    QString lastComputedValue(quint16 id) const { return m_computed.value(id); }
    // Whether computing the style would change the specified values too: a "style"
    // or "class" to take declarations from.
    bool declaresStyle() const { return !m_specified.value(StyleId).isEmpty() || !m_specified.value(ClassId).isEmpty(); }
    void recomputeStyle(CSVGElementStyleable *source = nullptr);
    void setStyleDirty(bool dirty);
    bool isStyleDirty() const { return m_styleDirty; }
    void flattenStyleAttributes();
    // Names not in the vocabulary go to "unknown" when given, else are left out.
    static void parseStyleDeclarations(PropertyMap &target, const QString &text, Declarations *unknown = nullptr);
    void applyClassRules(const QString &classText);

    // Attribute ids of the properties that the style steps name.
    enum : quint16 {
        FillId = 0,
        FillOpacityId = 1,
        OpacityId = 12,
        StyleId = 15,
        StrokeId = 16,
        StrokeOpacityId = 22,
        StrokeWidthId = 23,
        VisibilityId = 24,
        DisplayId = 25,
        ClassId = 27,
    };

protected:
    // The declarations of the first style rule of this name, in the rule's order;
    // empty while the drawing has no style sheet that declares it.
    QVector<QPair<QString, QString>> styleRuleDeclarations(const QString &name) const;

private:
    static QString buildStyleText(const PropertyMap &map, const Declarations &unknown);
    static void setDeclaration(Declarations &list, const QString &name, const QString &value);

    // Lookups enter empty entries, as the style steps expect; hence mutable.
    mutable PropertyMap m_specified;
    PropertyMap m_computed;
    bool m_styleDirty = true;
};
