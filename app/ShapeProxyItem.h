#pragma once

#include <QGraphicsItem>

class CanvasShapeRecord;

// The item of Qt's that paints a shape's record while Qt's scene paints the shapes
// (the canvas's squares off), with Qt's cache of its painting in device pixels. The
// scene makes one per record then, and drops them all when the squares come back.
class ShapeProxyItem : public QGraphicsItem
{
public:
    explicit ShapeProxyItem(const CanvasShapeRecord *record);

    enum { Type = UserType + 1 };
    int type() const override { return Type; }
    const CanvasShapeRecord *record() const { return m_record; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // The record's rectangle is about to change.
    void aboutToMove() { prepareGeometryChange(); }

private:
    const CanvasShapeRecord *m_record;
};
