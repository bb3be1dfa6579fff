/*
 * Keeps a dashed frame with a centre mark around the document's selected shapes. Each
 * selectionChanged signal makes the item measure the selection, add the offset of a held drag,
 * widen the result and store it as the rectangle that paint draws. The last union is remembered
 * with its element count and last element, so the next signal can often reuse it. Without an edit
 * session no drag is considered.
 */
#include "SVGGraphicsSelectionItem.h"

#include "CSVGScene.h"
#include "svg/CSVGElementShape.h"
#include "svg/CSVGDocument.h"
#include "svg/EditSession.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

SVGGraphicsSelectionItem::SVGGraphicsSelectionItem(CSVGDocument *document, const EditSession *session)
    : QObject(nullptr), QGraphicsRectItem(nullptr), m_document(document), m_session(session)
{
    setFlag(ItemSendsGeometryChanges, true);
    setZValue(CSVGScene::kOverlayZ);
    setAcceptDrops(false);
    setAcceptHoverEvents(false);
    connect(document, &CSVGDocument::selectionChanged, this, &SVGGraphicsSelectionItem::onItemChanged);
}

QRectF SVGGraphicsSelectionItem::selectionBounds()
{
    const QList<CSVGElement *> selected = m_document->selectedElements();
    // A band selection adds its shapes one by one, each with a signal: when the
    // selection only grew, the new shapes are united into the last result instead
    // of measuring the whole selection again.
    const int known = m_unitedCount;
    // A drag the canvas holds has not moved the shapes yet.
    const EditSession *session = m_session;
    // Same count and same last element during a held drag: the stored union still fits, and the
    // caller adds the drag offset.
    if (session && session->toolState().dragHeld && known > 0 && selected.size() == known && selected.last() == m_lastUnited)
        return m_united;
    // With 3 elements known and 5 now selected, the element at index 2 must still be the last one
    // united; then only indices 3 and 4 are measured. Otherwise measuring starts again from 0.
    const bool grew = known > 0 && selected.size() > known && selected.at(known - 1) == m_lastUnited;
    QRectF united = grew ? m_united : QRectF();
    bool any = grew;
    for (int i = grew ? known : 0; i < selected.size(); ++i) {
        CSVGElement *e = selected.at(i);
        if (!e->isShape())
            continue;
        const CSVGRect b = e->toShape()->bounds();
        const QRectF r(b.x, b.y, b.width, b.height);
        united = any ? united.united(r) : r;
        any = true;
    }
    m_united = united;
    m_unitedCount = selected.size();
    m_lastUnited = selected.isEmpty() ? nullptr : selected.last();
    return united;
}

void SVGGraphicsSelectionItem::onItemChanged()
{
    // A drag the canvas holds moves the frame with the shapes' image.
    const EditSession *session = m_session;
    const bool held = session && session->toolState().dragHeld;
    const QRectF bounds = selectionBounds().translated(held ? session->toolState().heldDrag : QPointF());
    QRectF r;
    QRectF b;
    if (!m_document->selectedElements().isEmpty()) {
        // The margin is 3% of the longer side: bounds of 100 x 40 give m = 3 and a frame of 106 x
        // 46. The further 2.54 per side makes b 111.08 x 51.08.
        const double m = 0.03 * std::max(bounds.width(), bounds.height());
        r = bounds.adjusted(-m, -m, m, m);
        b = r.adjusted(-2.54, -2.54, 2.54, 2.54);
    }
    if (b != m_bounds) {
        // Qt requires this call before an item's bounds change, or the scene's index goes stale.
        prepareGeometryChange();
        setRect(r);
        m_bounds = b;
    }
    update();
}

void SVGGraphicsSelectionItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r = rect();
    if (r.isEmpty())
        return;
    painter->save();
    const QColor colour(100, 170, 50, 255);
    QPen pen(colour, 0);
    pen.setDashPattern({5, 5});
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The centre is mapped to device coordinates before the transform is reset, so the mark sits
    // in the right place yet stays 4 x 4 device pixels at any zoom.
    const QPointF centre = painter->transform().map(r.center());
    painter->resetTransform();
    painter->fillRect(QRectF(centre.x() - 2, centre.y() - 2, 4, 4), colour);
    painter->restore();
}
