#pragma once

#include <QGraphicsItem>
#include <QObject>
#include <QPointer>

class CSVGDocument;
class CSVGElementShape;

// The canvas item of one top-level shape. It finds its shape again by id each
// time, so an item whose shape has gone paints nothing.
class CSVGGraphicsItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    CSVGGraphicsItem(CSVGElementShape *shape, QGraphicsItem *parent, QGraphicsScene *scene);

    enum { Type = UserType + 1 };
    int type() const override { return Type; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    CSVGElementShape *element() const;
    QString elementId() const { return m_elementId; }
    // Recomputes the cached rectangle from the shape, the tool and the display flags.
    void refreshBounds();
    // The scene's last rebuild that found this item's shape in the drawing.
    quint32 scenePass() const { return m_scenePass; }
    void setScenePass(quint32 pass) { m_scenePass = pass; }
    // The place among the items of one height: the order they were made in.
    quint64 stackOrder() const { return m_stackOrder; }
    void setStackOrder(quint64 order) { m_stackOrder = order; }

signals:
    void itemChanged(QGraphicsItem::GraphicsItemChange change);

public slots:
    void onElementChanged();
    void onElementDestroyed();

private:
    QRectF computeBounds() const;

    QString m_elementId;
    QPointer<CSVGDocument> m_document;
    QRectF m_bounds;
    quint32 m_scenePass = 0;
    quint64 m_stackOrder = 0;
};
