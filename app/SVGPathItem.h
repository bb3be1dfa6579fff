#pragma once

#include <QGraphicsItem>
#include <QPointer>

class CSVGElementPath;
class CSVGView;

// The path being drawn with the path tool, with the tangent handle of its
// last curve node.
class SVGPathItem : public QGraphicsItem
{
public:
    SVGPathItem(CSVGElementPath *element, CSVGView *view);
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    CSVGElementPath *element() const { return m_element; }
    bool moved() const { return m_moved; }
    void setMoved(bool moved) { m_moved = moved; }

private:
    CSVGView *m_view;
    bool m_moved = false;
    CSVGElementPath *m_element;
};
