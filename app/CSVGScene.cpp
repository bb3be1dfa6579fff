#include "CSVGScene.h"

#include "CSVGGraphicsItem.h"
#include "CanvasHost.h"
#include "SVGGraphicsSelectionItem.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"

#include <QPainter>

namespace {
const QByteArray kSceneMark("CSVGScene");
}

QMutex &CSVGScene::canvasMutex()
{
    static QMutex mutex;
    return mutex;
}

CSVGScene::CSVGScene(CanvasHost *frame) : QGraphicsScene(nullptr), m_frame(frame)
{
    setSceneRect(-500000, -100000, 1000000, 200000);
}

CSVGScene::~CSVGScene()
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    for (CSVGGraphicsItem *item : qAsConst(m_items))
        delete item;
    m_items.clear();
    delete m_selectionFrame;
}

void CSVGScene::setDocument(CSVGDocument *document)
{
    if (document == m_document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_itemBounds = QRectF();
    if (!document)
        return;
    onDocumentChanged();
    connect(document, &CSVGElement::changed, this, &CSVGScene::onDocumentChanged, Qt::DirectConnection);
    connect(document, &CSVGDocument::stateChanged, this, &CSVGScene::forceClearDeviceCache);
    connect(document, &CSVGDocument::toolChanged, this, &CSVGScene::forceClearDeviceCache);
    delete m_selectionFrame;
    m_selectionFrame = new SVGGraphicsSelectionItem(document);
    addItem(m_selectionFrame);
    m_selectionFrame->onItemChanged();
}

void CSVGScene::onDocumentChanged()
{
    if (!m_document || !m_document->rootElement())
        return;
    QMutexLocker locker(&canvasMutex());
    // Ids, geometry and the spatial grid the tools' hit tests use follow the change.
    m_document->prepareForPainting();
    QMap<CSVGElementShape *, CSVGGraphicsItem *> kept;
    QVector<CSVGElementShape *> toCreate;
    for (CSVGElement *child : m_document->rootElement()->children()) {
        if (!child->isShape())
            continue;
        CSVGElementShape *shape = child->toShape();
        auto it = m_items.find(shape);
        if (it != m_items.end()) {
            kept.insert(shape, it.value());
            m_items.remove(shape);
        } else {
            toCreate.append(shape);
        }
    }
    for (CSVGGraphicsItem *item : qAsConst(m_items)) {
        noteShapeArea(item->boundingRect());
        delete item;
    }
    m_items.clear();
    for (CSVGElementShape *shape : toCreate) {
        if (CSVGGraphicsItem *item = createItem(shape, nullptr))
            m_items.insert(shape, item);
    }
    for (CSVGGraphicsItem *item : qAsConst(kept))
        item->update();
    emit allShapesChanged();
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        m_items.insert(it.key(), it.value());
    m_document->setSceneDirty(false, false);
}

CSVGGraphicsItem *CSVGScene::createItem(CSVGElementShape *shape, QGraphicsItem *parent)
{
    if (!shape || !shape->isShape())
        return nullptr;
    auto *item = new CSVGGraphicsItem(shape, parent, parent ? nullptr : this);
    item->setData(0, kSceneMark);
    noteShapeArea(item->boundingRect());
    const CSVGRect b = shape->bounds();
    const QRectF r = QRectF(b.x, b.y, b.width, b.height).adjusted(-25.4, -25.4, 25.4, 25.4);
    m_itemBounds = m_itemBounds.isEmpty() ? r : m_itemBounds.united(r);
    return item;
}

void CSVGScene::forceClearDeviceCache()
{
    // The move-point tool's handles (of selected shapes) and the comment display change
    // what an item's rectangle holds.
    const bool comments = m_document && m_document->isCommentShown();
    if (comments != m_commentsShown) {
        m_commentsShown = comments;
        for (CSVGGraphicsItem *item : qAsConst(m_items))
            item->refreshBounds();
    } else if (m_document) {
        for (CSVGElement *e : m_document->selectedElements()) {
            if (CSVGGraphicsItem *item = m_items.value(e->isShape() ? e->toShape() : nullptr))
                item->refreshBounds();
        }
    }
    for (QGraphicsItem *item : items()) {
        if (item->cacheMode() == QGraphicsItem::DeviceCoordinateCache)
            item->update();
    }
    emit allShapesChanged();
}

void CSVGScene::onElementAdded(CSVGElementShape *shape)
{
    if (CSVGGraphicsItem *item = createItem(shape, nullptr))
        m_items.insert(shape, item);
}

void CSVGScene::onElementRemoved(CSVGElementShape *shape)
{
    for (QGraphicsItem *item : items(Qt::DescendingOrder)) {
        auto *canvasItem = dynamic_cast<CSVGGraphicsItem *>(item);
        if (item->data(0).toByteArray() != kSceneMark || !canvasItem || canvasItem->element() != shape)
            break;
        m_items.remove(shape);
        noteShapeArea(item->boundingRect());
        removeItem(item);
        delete canvasItem;
        break;
    }
}

QRectF CSVGScene::canvasSceneRect() const
{
    if (m_frame) {
        const CSVGRect r = m_frame->canvasRect();
        return QRectF(r.x, r.y, r.width, r.height);
    }
    const QSize size = CSVGContext::instance().canvasSize();
    return QRectF(0, 0, size.width(), size.height());
}

void CSVGScene::drawBackground(QPainter *painter, const QRectF &exposed)
{
    QGraphicsScene::drawBackground(painter, exposed);
    painter->fillRect(exposed, Qt::white);
    painter->save();
    painter->setPen(QPen(QColor(Qt::black), 0));
    QRectF canvas = canvasSceneRect();
    if (canvas.width() < 0) {
        canvas.setLeft(exposed.left());
        canvas.setWidth(exposed.width());
    }
    painter->setOpacity(0.05);
    painter->fillRect(exposed, Qt::black);
    painter->setOpacity(1.0);
    painter->fillRect(canvas, Qt::white);
    painter->drawRect(canvas);
    painter->restore();
}
