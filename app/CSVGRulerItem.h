#pragma once

#include <QGraphicsLineItem>

class CSVGView;

// The measuring line of the ruler tool with its length label and end ticks.
class CSVGRulerItem : public QGraphicsLineItem
{
public:
    CSVGRulerItem(const QLineF &line, CSVGView *view);
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // The label: the line's length in the unit setting, two decimals.
    QString lengthText() const;
    // The two ends of the tick at end, 10 scene units to each side.
    static QLineF tickAt(const QPointF &end, const QPointF &towards);

private:
    CSVGView *m_view;
};
