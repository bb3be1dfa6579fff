#pragma once

#include "svg/context/CSVGRect.h"
#include "ElementHighlight.h"

#include <QHash>
#include <QList>

// The document's highlights of selected and edited elements, and the nodes picked by a rectangle.
class ElementHighlightList
{
public:
    ElementHighlightList() = default;
    ~ElementHighlightList();
    ElementHighlightList(const ElementHighlightList &) = delete;
    ElementHighlightList &operator=(const ElementHighlightList &) = delete;

    ElementHighlight *addHighlight(CSVGElement *element, const QColor &colour);
    ElementHighlight *updateHighlight(CSVGElement *element, int activeIndex);
    void removeHighlight(CSVGElement *element);
    void rebuildAll();
    void clear();
    QList<ElementHighlight *> highlights() const { return m_highlights; }
    const ElementHighlight *highlightOf(const CSVGElement *element) const { return find(element); }
    HighlightNode handleAt(const CSVGPoint &point, double tolerance) const;
    void pickNodesInRect(const CSVGRect &rect);
    QVector<HighlightNode> pickedNodes() const { return m_picked; }
    void clearPicked() { m_picked.clear(); }
    // Drops every record of an element that is being destroyed, without touching it.
    void forgetElement(const CSVGElement *element);

private:
    ElementHighlight *find(const CSVGElement *element) const;
    void refreshPicked(const ElementHighlight *highlight);

    QList<ElementHighlight *> m_highlights;
    // The highlight of each element in m_highlights: a band of thousands of shapes
    // looks each one up once per selection.
    QHash<const CSVGElement *, ElementHighlight *> m_byElement;
    QVector<HighlightNode> m_picked;
};
