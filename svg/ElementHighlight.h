#pragma once

#include "HighlightNode.h"

#include <QPair>
#include <QVector>

// The edit nodes and frame lines of one element, mapped into document coordinates.
class ElementHighlight
{
public:
    using FrameLine = QPair<CSVGPoint, CSVGPoint>;

    ElementHighlight(CSVGElement *element, const QColor &colour);

    // Replaces nodes and frame lines from the element's current geometry; activeIndex names
    // the path segment whose control points are shown (-1 for none).
    void rebuild(int activeIndex);
    CSVGElement *element() const { return m_element; }
    QColor colour() const { return m_colour; }
    QVector<HighlightNode> nodes() const { return m_nodes; }
    QVector<FrameLine> frameLines() const { return m_frameLines; }

private:
    CSVGElement *m_element;
    QColor m_colour;
    QVector<HighlightNode> m_nodes;
    QVector<FrameLine> m_frameLines;
};
