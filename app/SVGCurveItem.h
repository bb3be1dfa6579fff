#pragma once

#include <QGraphicsPathItem>

class CSVGView;

// The bend preview of the move-point tool: a quadratic curve through the
// three points of its path (first end, dragged middle, second end).
class SVGCurveItem : public QGraphicsPathItem
{
public:
    explicit SVGCurveItem(CSVGView *view) : m_view(view) {}
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    CSVGView *m_view;
};
