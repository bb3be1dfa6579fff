#pragma once

#include <QGraphicsItem>

// The one parent of a canvas scene's shape items. Qt's pass over changed items walks
// the top-level items, and goes below one only when something under it changed: with
// the shapes behind this item, a change of the selection frame or a ruler looks at a
// handful of items, not at every shape of the drawing.
class ShapeLayerItem : public QGraphicsItem
{
public:
    ShapeLayerItem() { setFlag(ItemHasNoContents, true); }

    enum { Type = UserType + 2 };
    int type() const override { return Type; }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};
