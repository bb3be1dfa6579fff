/*
 * Forwards the scene's bounds and paint calls to a shape's record, which must outlive the item.
 */
#include "ShapeProxyItem.h"

#include "CanvasShapeRecord.h"

ShapeProxyItem::ShapeProxyItem(const CanvasShapeRecord *record) : m_record(record)
{
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
    setFlag(ItemSendsGeometryChanges, true);
    setAcceptDrops(false);
    setAcceptHoverEvents(false);
    // Read once here, so a later change of the record's value needs its own setZValue().
    setZValue(record->zValue());
    setCacheMode(DeviceCoordinateCache);
}

QRectF ShapeProxyItem::boundingRect() const
{
    return m_record->boundingRect();
}

void ShapeProxyItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    m_record->paint(painter);
}
