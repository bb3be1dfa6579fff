#include "CSVGScene.h"

#include "CanvasShapeRecord.h"
#include "CanvasHost.h"
#include "SVGGraphicsSelectionItem.h"
#include "ShapeLayerItem.h"
#include "ShapeProxyItem.h"
#include "svg/CSVGDocument.h"
#include "svg/DocumentToolState.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"
#include "svg/EditSession.h"

#include <QPainter>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {
// Sorts by address, by cache line: a radix sort on the lines from the lowest one,
// 16 bits a pass, as many passes as the addresses' span needs (two for 256 GB).
void putInAddressOrder(QVector<CanvasShapeRecord *> &records)
{
    const int count = records.size();
    if (count < 2)
        return;
    const auto [low, high] = std::minmax_element(records.cbegin(), records.cend());
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(*low);
    const std::uintptr_t span = (reinterpret_cast<std::uintptr_t>(*high) - base) >> 6;
    constexpr int kDigitBits = 16;
    constexpr std::size_t kDigits = std::size_t(1) << kDigitBits;
    std::vector<CanvasShapeRecord *> from(records.cbegin(), records.cend()), to(from.size());
    std::vector<int> starts(kDigits);
    for (int shift = 0; shift < int(sizeof(std::uintptr_t) * 8) && (span >> shift) != 0; shift += kDigitBits) {
        auto digit = [base, shift](const CanvasShapeRecord *r) {
            return ((reinterpret_cast<std::uintptr_t>(r) - base) >> 6 >> shift) & (kDigits - 1);
        };
        std::fill(starts.begin(), starts.end(), 0);
        for (const CanvasShapeRecord *r : from)
            ++starts[digit(r)];
        int at = 0;
        for (int &start : starts)
            at += std::exchange(start, at);
        for (CanvasShapeRecord *r : from)
            to[std::size_t(starts[digit(r)]++)] = r;
        from.swap(to);
    }
    std::copy(from.cbegin(), from.cend(), records.begin());
}

// The records come in the table's hashed order, each dropping a count on its id's
// text: at a million shapes nearly every record and every text is out of the caches.
// Taken in the order they lie in memory (the order they were made in, and their ids'
// texts were read in), each one's memory follows the last one's; asked for ahead, the
// misses left arrive together. area, where given, gathers their rectangles.
void deleteInMemoryOrder(QVector<CanvasShapeRecord *> &records, QRectF *area = nullptr)
{
    putInAddressOrder(records);
    constexpr int kAhead = 8;
    const int count = records.size();
    for (int i = 0; i < count; ++i) {
        if (i + 2 * kAhead < count)
            __builtin_prefetch(records[i + 2 * kAhead], 1);
        if (i + kAhead < count)
            records[i + kAhead]->prefetchForDelete();
        if (area)
            *area |= records[i]->boundingRect();
        delete records[i];
    }
    records.clear();
}
} // namespace

QMutex &CSVGScene::canvasMutex()
{
    static QMutex mutex;
    return mutex;
}

CSVGScene::CSVGScene(CanvasHost *frame, EditSession *session)
    : QGraphicsScene(nullptr), m_frame(frame), m_session(session)
{
    setSceneRect(-500000, -100000, 1000000, 200000);
    // Qt's index of 100,000 items takes seconds to build and is built again in parts
    // after each move of many; the canvas finds its records through its ShapeIndex.
    setItemIndexMethod(QGraphicsScene::NoIndex);
    m_shapeLayer = new ShapeLayerItem;
    addItem(m_shapeLayer);
}

CSVGScene::~CSVGScene()
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    // Qt's scene looks for a deleted item in its list of items still to polish (emptied
    // by the event loop after they were added) by a scan from the front: emptied first,
    // a scene closed before the event loop ran frees n shapes in n steps, not n * n.
    QMetaObject::invokeMethod(this, "_q_polishItems", Qt::DirectConnection);
    m_detached.clear();
    m_attachedUpTo = 0;
    // The records are the scene's; Qt's items painting them go with Qt's clear, before them.
    QVector<CanvasShapeRecord *> records = m_items.takeAll();
    for (CanvasShapeRecord *item : qAsConst(m_unmapped))
        records.append(item);
    m_unmapped.clear();
    m_proxies.clear();
    m_strayFollowers.clear();
    m_showingOthers.clear();
    m_roundItems.clear();
    m_roundItemsAt = 0;
    m_selectionFrame = nullptr;
    m_shapeLayer = nullptr;
    clear();
    deleteInMemoryOrder(records);
}

void CSVGScene::setDocument(CSVGDocument *document)
{
    if (document == m_document)
        return;
    if (m_document) {
        disconnect(m_document, nullptr, this, nullptr);
        // Its items stay until a pass drops them, following their shapes.
        if (m_shapesFollowed == m_document)
            followShapesOf(m_document);
    }
    m_document = document;
    m_marksRevision = ~quint64(0);
    m_itemBounds = QRectF();
    if (!document)
        return;
    if (m_session)
        m_session->setPaintChangeTracking(true);
    onDocumentChanged();
    connect(document, &CSVGElement::changed, this, &CSVGScene::onDocumentChanged, Qt::DirectConnection);
    connect(document, &CSVGDocument::shapesMoved, this, &CSVGScene::onShapesMoved, Qt::DirectConnection);
    connect(document, &CSVGDocument::intersectionMarksFlipped, this, &CSVGScene::onMarksFlipped,
            Qt::DirectConnection);
    connect(document, &CSVGDocument::stateChanged, this, &CSVGScene::forceClearDeviceCache);
    connect(document, &CSVGDocument::toolChanged, this, &CSVGScene::forceClearDeviceCache);
    delete m_selectionFrame;
    m_selectionFrame = new SVGGraphicsSelectionItem(document, m_session);
    addItem(m_selectionFrame);
    m_selectionFrame->onItemChanged();
}

void CSVGScene::followShapesFor(const CanvasShapeRecord *item)
{
    CSVGDocument *document = item->document();
    if (document && document != m_shapesFollowed)
        followShapesOf(document);
}

void CSVGScene::followShapesOf(CSVGDocument *document)
{
    connect(document, &CSVGDocument::shapeChanged, this, &CSVGScene::onShapeChanged, Qt::UniqueConnection);
    connect(document, &CSVGDocument::shapeDeleted, this, &CSVGScene::onShapeDeleted, Qt::UniqueConnection);
    m_shapesFollowed = document;
}

namespace {
// A shape that shows other elements ("use") paints differently when they change.
bool showsOtherElements(const CSVGElement *element)
{
    if (element->typeId() == CSVGElementType::Use)
        return true;
    for (const CSVGElement *child : element->children()) {
        if (showsOtherElements(child))
            return true;
    }
    return false;
}
} // namespace

void CSVGScene::onDocumentChanged()
{
    if (!m_document || !m_document->rootElement())
        return;
    QMutexLocker locker(&canvasMutex());
    ++m_changeRound;
    // Ids, geometry and the shape index the tools' hit tests use follow the change.
    m_document->prepareForPainting();
    const EditSession::PaintChanges changes = m_session ? m_session->takePaintChanges() : EditSession::PaintChanges();
    QSet<const CSVGElement *> repaint = changes.shapes;
    // Shapes that entered or left the intersection marking.
    // Looked up one by one, not by sets built anew: the marks of a large drawing
    // change a few thousand at a time.
    // The whole sets are compared only when the marks were taken to be changed other
    // than flip by flip, which the scene follows as they come.
    const CSVGDocument &document = *m_document;
    const QSet<QString> &marked = document.intersectingIds();
    const bool looked = document.intersectingRevision() == m_marksRevision;
    m_marksRevision = document.intersectingRevision();
    if (!looked && marked != m_intersecting) {
        auto flip = [&](const QString &id) {
            if (const CSVGElement *e = m_document->getElementById(id))
                repaint.insert(e);
        };
        for (const QString &id : marked)
            if (!m_intersecting.contains(id))
                flip(id);
        for (const QString &id : qAsConst(m_intersecting))
            if (!marked.contains(id))
                flip(id);
        m_intersecting = marked;
    }
    if (!repaint.isEmpty()) {
        for (const CanvasShapeRecord *item : qAsConst(m_showingOthers)) {
            if (const CSVGElement *e = item->element())
                repaint.insert(e);
        }
    }

    // Detached items follow no signal: they join the scene before they take a change
    // (a change that touches no shape, such as an intersection check finding none, leaves them).
    if (changes.everything || !repaint.isEmpty())
        attachItems();
    if (!changes.everything && updateChangedItems(repaint)) {
        m_document->setSceneDirty(false, false);
        return;
    }
    attachItems();
    // A drawing read anew: its shapes may have taken the addresses of the last one's,
    // which the items are kept by.
    if (m_document->drawingGeneration() != m_listedDrawing)
        dropAllItems();

    ++m_pass;
    const QVector<CSVGElement *> &children = m_document->rootElement()->children();
    QVector<CSVGElementShape *> toCreate;
    // As many as the shapes without an item when none went: all of them in a first pass.
    toCreate.reserve(std::max(0, children.size() - m_items.size()));
    int seen = 0;
    for (CSVGElement *child : children) {
        if (!child->isShape())
            continue;
        CSVGElementShape *shape = child->toShape();
        CanvasShapeRecord *item = m_items.value(shape);
        // An item whose shape went and another took its address is made anew.
        if (item && repaint.contains(shape) && item->element() != shape) {
            dropItem(m_items.take(shape));
            item = nullptr;
        }
        if (!item) {
            toCreate.append(shape);
            continue;
        }
        item->setScenePass(m_pass);
        ++seen;
        if (!changes.everything && repaint.contains(shape)) {
            item->onElementChanged();
            if (showsOtherElements(shape))
                m_showingOthers.insert(item);
            else
                m_showingOthers.remove(item);
        }
    }
    if (seen != m_items.size()) {
        const quint32 pass = m_pass;
        const QVector<CanvasShapeRecord *> gone =
            m_items.takeIf([pass](const CanvasShapeRecord *item) { return item->scenePass() != pass; });
        for (CanvasShapeRecord *item : gone)
            dropItem(item);
    }
    const bool detached = toCreate.size() >= kDetachedItems;
    QVector<CanvasShapeRecord *> made;
    made.reserve(toCreate.size());
    if (detached)
        m_detached.reserve(m_detached.size() + toCreate.size());
    // A pass making many items notes their area once: the view keeps only a few
    // rectangles apart and takes one over all of them beyond.
    QRectF madeArea;
    for (CSVGElementShape *shape : qAsConst(toCreate)) {
        if (CanvasShapeRecord *item = createItem(shape, detached, detached ? &madeArea : nullptr)) {
            item->setScenePass(m_pass);
            made.append(item);
            if (detached)
                m_detached.append(item);
        }
    }
    if (!madeArea.isNull())
        noteShapeArea(madeArea);
    // Entered at the end, in one go: the map grows once, not step by step. They were
    // made for shapes without a record in the map, each once (a node lists a child once).
    m_items.insertNew(made);
    if (detached && !m_attachAsked) {
        m_attachAsked = true;
        QTimer::singleShot(0, this, &CSVGScene::attachSomeItems);
    }
    // A change of definitions or styles may reach any shape.
    if (changes.everything) {
        for (CanvasShapeRecord *item : m_items) {
            item->refreshBounds();
            item->updateIfShown();
        }
        emit allShapesChanged();
    }
    m_listedRoot = m_document->rootElement();
    m_listedDrawing = m_document->drawingGeneration();
    m_listedChildren = m_listedRoot->children().size();
    m_listedItems = m_items.size();
    m_document->setSceneDirty(false, false);
}

void CSVGScene::onMarksFlipped(const QVector<QString> &ids)
{
    if (!m_document || !m_document->rootElement())
        return;
    QMutexLocker locker(&canvasMutex());
    QSet<const CSVGElement *> repaint;
    repaint.reserve(ids.size());
    for (const QString &id : ids) {
        if (const CSVGElement *e = m_document->getElementById(id))
            repaint.insert(e);
    }
    // Flips not followed here: the next change's pass compares the sets.
    if (repaint.isEmpty()) {
        m_marksRevision = ~quint64(0);
        return;
    }
    // Detached items join before they take a change; a new round, so that every
    // flipped item is repainted, none taken as announced already.
    attachItems();
    ++m_changeRound;
    if (!updateChangedItems(repaint)) {
        m_marksRevision = ~quint64(0);
        return;
    }
    const QSet<QString> &marked = qAsConst(*m_document).intersectingIds();
    // As much room as the document's: it was given the size the marks grow to.
    if (m_intersecting.capacity() < marked.capacity())
        m_intersecting.reserve(marked.capacity());
    for (const QString &id : ids) {
        if (marked.contains(id))
            m_intersecting.insert(id);
        else
            m_intersecting.remove(id);
    }
}

void CSVGScene::onShapesMoved(const QVector<CSVGElement *> &shapes)
{
    if (!m_document || !m_document->rootElement())
        return;
    QMutexLocker locker(&canvasMutex());
    // Detached items follow no signal: they join before they take the move.
    attachItems();
    for (CSVGElement *e : shapes) {
        CSVGElementShape *shape = e->toShape();
        CanvasShapeRecord *item = shape ? m_items.value(shape) : nullptr;
        // A shape without its item yet is made at its new place by the next pass.
        if (!item || item->element() != shape)
            continue;
        item->followChange(false);
    }
    // Shapes showing others ("use") may show one of the moved shapes.
    for (CanvasShapeRecord *item : qAsConst(m_showingOthers))
        item->onElementChanged();
}

bool CSVGScene::updateChangedItems(const QSet<const CSVGElement *> &changed)
{
    const CSVGElement *root = m_document->rootElement();
    if (root != m_listedRoot || m_document->drawingGeneration() != m_listedDrawing ||
        root->children().size() != m_listedChildren || m_items.size() != m_listedItems)
        return false;
    QVector<CanvasShapeRecord *> items;
    const bool roundKnown = m_roundItemsAt == m_changeRound;
    for (const CSVGElement *e : changed) {
        // The pass looks at the top-level shapes only.
        if (e->parent() != root || !e->isShape())
            continue;
        CSVGElementShape *shape = const_cast<CSVGElement *>(e)->toShape();
        CanvasShapeRecord *item = roundKnown ? m_roundItems.value(e) : nullptr;
        if (!item)
            item = m_items.value(shape);
        // A new shape, or one that took the address of a shape gone.
        if (!item || item->element() != shape)
            return false;
        // Announced by the shape index's pass and showing nothing of other shapes: done.
        if (item->refreshedRound() == m_changeRound && !showsOtherElements(shape)) {
            if (!m_showingOthers.isEmpty())
                m_showingOthers.remove(item);
            continue;
        }
        items.append(item);
    }
    // In stacking order, the order the items were made and lie in memory.
    std::sort(items.begin(), items.end(), CanvasShapeRecord::stacksBelow);
    for (CanvasShapeRecord *item : qAsConst(items)) {
        // The shape index's pass announced most of them already; a shape showing others may
        // have been announced before those moved.
        const bool showsOthers = showsOtherElements(item->element());
        // The round's map is only read before this loop: the items need not enter it.
        if (item->refreshedRound() != m_changeRound || showsOthers)
            item->followChange(false);
        if (showsOthers)
            m_showingOthers.insert(item);
        else
            m_showingOthers.remove(item);
    }
    return true;
}

void CSVGScene::dropAllItems()
{
    // Records kept apart from the table (following a shape by id) or painted by Qt's
    // items leave one by one, as they entered.
    if (!m_unmapped.isEmpty() || !m_strayFollowers.isEmpty() || !m_proxies.isEmpty()) {
        for (CanvasShapeRecord *item : m_items.takeAll())
            dropItem(item);
        return;
    }
    // Otherwise the index holds the table's records only and goes whole, with one area
    // noted for all of them.
    QVector<CanvasShapeRecord *> records = m_items.takeAll();
    m_roundItemsAt = 0;
    m_roundItems.clear();
    m_itemIndex.clear();
    m_showingOthers.clear();
    QRectF area;
    deleteInMemoryOrder(records, &area);
    if (!area.isNull())
        noteShapeArea(area);
}

void CSVGScene::dropItem(CanvasShapeRecord *item)
{
    // The round's map may hold it: the items still found there are noted afresh.
    m_roundItemsAt = 0;
    m_roundItems.clear();
    noteShapeArea(item->boundingRect());
    m_itemIndex.remove(item, item->boundingRect());
    m_showingOthers.remove(item);
    if (!m_strayFollowers.isEmpty() && item->followedShape())
        m_strayFollowers.remove(item->followedShape(), item);
    // The table reads the items it passes: one it still holds (an item removed for a
    // shape its id led to, not the one it was made for) goes from it first.
    if (m_items.value(item->madeFor()) == item)
        m_items.take(item->madeFor());
    m_unmapped.remove(item);
    if (!m_proxies.isEmpty())
        delete m_proxies.take(item);
    delete item;
}

CanvasShapeRecord *CSVGScene::createItem(CSVGElementShape *shape, bool detached, QRectF *area)
{
    if (!shape || !shape->isShape())
        return nullptr;
    auto *item = new CanvasShapeRecord(shape, this, detached);
    item->setStackOrder(++m_made);
    if (item->isAttached())
        itemJoined(item);
    const QRectF itemRect = item->boundingRect();
    m_itemIndex.insert(item, itemRect);
    if (area)
        *area |= itemRect;
    else
        noteShapeArea(itemRect);
    if (showsOtherElements(shape))
        m_showingOthers.insert(item);
    const CSVGRect b = shape->bounds();
    const QRectF r = QRectF(b.x, b.y, b.width, b.height).adjusted(-25.4, -25.4, 25.4, 25.4);
    m_itemBounds = m_itemBounds.isEmpty() ? r : m_itemBounds.united(r);
    return item;
}

const ShapeRecordTable &CSVGScene::itemMap()
{
    attachItems();
    return m_items;
}

void CSVGScene::attachItems()
{
    while (m_attachedUpTo < m_detached.size())
        attachItem(m_detached.at(m_attachedUpTo++));
    releaseDetachedList();
}

void CSVGScene::attachItem(CanvasShapeRecord *item)
{
    item->attach();
    itemJoined(item);
    noteIfStray(item);
}

void CSVGScene::itemJoined(CanvasShapeRecord *item)
{
    followShapesFor(item);
    if (m_shapeItemsCached)
        addProxy(item);
}

void CSVGScene::addProxy(const CanvasShapeRecord *item)
{
    auto *proxy = new ShapeProxyItem(item);
    proxy->setParentItem(m_shapeLayer);
    m_proxies.insert(item, proxy);
}

void CSVGScene::setShapeItemsCached(bool cached)
{
    if (cached == m_shapeItemsCached)
        return;
    m_shapeItemsCached = cached;
    if (!cached) {
        // Freed in the order they joined: Qt looks for each in its lists from the front.
        const QHash<const CanvasShapeRecord *, ShapeProxyItem *> proxies = std::exchange(m_proxies, {});
        std::vector<const CanvasShapeRecord *> joined(proxies.keyBegin(), proxies.keyEnd());
        std::sort(joined.begin(), joined.end(), CanvasShapeRecord::stacksBelow);
        for (const CanvasShapeRecord *item : joined)
            delete proxies.value(item);
        return;
    }
    // Attached records only: detached ones are given theirs when they join. Qt stacks
    // items of one height in the order they joined their parent: the records' order.
    std::vector<const CanvasShapeRecord *> shown;
    shown.reserve(size_t(m_items.size() + m_unmapped.size()));
    for (const CanvasShapeRecord *item : m_items) {
        if (item->isAttached())
            shown.push_back(item);
    }
    for (const CanvasShapeRecord *item : qAsConst(m_unmapped)) {
        if (item->isAttached())
            shown.push_back(item);
    }
    std::sort(shown.begin(), shown.end(), CanvasShapeRecord::stacksBelow);
    m_proxies.reserve(int(shown.size()));
    for (const CanvasShapeRecord *item : shown)
        addProxy(item);
}

void CSVGScene::noteIfStray(CanvasShapeRecord *item)
{
    // Its shape's id went to another shape before it joined.
    if (item->followedShape() && item->followedShape() != item->madeFor())
        m_strayFollowers.insert(item->followedShape(), item);
}

CanvasShapeRecord *CSVGScene::followerInMap(const CSVGElementShape *shape) const
{
    CanvasShapeRecord *item = m_items.value(shape);
    return item && item->followedShape() == shape ? item : nullptr;
}

void CSVGScene::onShapeChanged(CSVGElementShape *shape)
{
    if (!m_strayFollowers.isEmpty()) {
        const QList<CanvasShapeRecord *> strays = m_strayFollowers.values(shape);
        for (CanvasShapeRecord *item : strays)
            item->onElementChanged();
    }
    if (CanvasShapeRecord *item = followerInMap(shape))
        item->onElementChanged();
}

void CSVGScene::onShapeDeleted(CSVGElementShape *shape)
{
    if (!m_strayFollowers.isEmpty()) {
        const QList<CanvasShapeRecord *> strays = m_strayFollowers.values(shape);
        m_strayFollowers.remove(shape);
        for (CanvasShapeRecord *item : strays)
            item->onElementDestroyed();
    }
    if (CanvasShapeRecord *item = followerInMap(shape))
        item->onElementDestroyed();
}

void CSVGScene::attachSomeItems()
{
    m_attachAsked = false;
    QMutexLocker locker(&canvasMutex());
    // A batch is bounded by time too: on a busy machine a full batch of complex shapes
    // would hold the window for several frames.
    QElapsedTimer clock;
    clock.start();
    const int end = std::min<int>(m_detached.size(), m_attachedUpTo + kAttachBatch);
    while (m_attachedUpTo < end) {
        attachItem(m_detached.at(m_attachedUpTo++));
        if ((m_attachedUpTo & 63) == 0 && clock.nsecsElapsed() > kAttachSliceNs)
            break;
    }
    if (m_attachedUpTo < m_detached.size()) {
        m_attachAsked = true;
        QTimer::singleShot(0, this, &CSVGScene::attachSomeItems);
    } else {
        releaseDetachedList();
    }
}

void CSVGScene::releaseDetachedList()
{
    // Its room too (clear() keeps it): a word per item of the drawing, held for nothing.
    m_detached = QVector<CanvasShapeRecord *>();
    m_attachedUpTo = 0;
}

void CSVGScene::forceClearDeviceCache()
{
    // The move-point tool's handles (of selected shapes) and the comment display change
    // what an item's rectangle holds.
    const bool comments = m_session && m_session->isCommentShown();
    // A detached item would not tell the item index of its new rectangle.
    if (comments != m_commentsShown || (m_document && !m_document->selectedElements().isEmpty()))
        attachItems();
    if (comments != m_commentsShown) {
        m_commentsShown = comments;
        for (CanvasShapeRecord *item : m_items)
            item->refreshBounds();
    } else if (m_document) {
        for (CSVGElement *e : m_document->selectedElements()) {
            if (CanvasShapeRecord *item = m_items.value(e->isShape() ? e->toShape() : nullptr))
                item->refreshBounds();
        }
    }
    for (ShapeProxyItem *proxy : qAsConst(m_proxies))
        proxy->update();
    emit allShapesChanged();
}

void CSVGScene::onElementAdded(CSVGElementShape *shape)
{
    attachItems();
    if (CanvasShapeRecord *item = createItem(shape)) {
        // An item the map held for the shape stays in the scene, following it.
        CanvasShapeRecord *replaced = m_items.insert(item);
        if (replaced)
            m_unmapped.insert(replaced);
        if (replaced && replaced->followedShape() == shape)
            m_strayFollowers.insert(shape, replaced);
    }
}

void CSVGScene::onElementRemoved(CSVGElementShape *shape)
{
    attachItems();
    CanvasShapeRecord *item = m_items.value(shape);
    if (!item || item->element() != shape)
        return;
    m_items.take(shape);
    dropItem(item);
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
    const bool coloured = m_session && m_session->toolState().canvasBackground;
    painter->fillRect(canvas, coloured ? m_session->toolState().canvasColour : QColor(Qt::white));
    // Four lines, not a rectangle: Qt's clipped closed outline drops a corner pixel, so a
    // canvas square cutting the outline would show it without that corner.
    painter->drawLine(canvas.topLeft(), canvas.topRight());
    painter->drawLine(canvas.topRight(), canvas.bottomRight());
    painter->drawLine(canvas.bottomRight(), canvas.bottomLeft());
    painter->drawLine(canvas.bottomLeft(), canvas.topLeft());
    painter->restore();
}

void CSVGScene::noteItemRefreshed(CanvasShapeRecord *item, const CSVGElement *shape)
{
    if (m_roundItemsAt != m_changeRound) {
        m_roundItems.clear();
        m_roundItemsAt = m_changeRound;
    }
    if (shape)
        m_roundItems.insert(shape, item);
}

void CSVGScene::noteItemMoving(const CanvasShapeRecord *item)
{
    // Qt's scene keeps the rectangle it last painted the item in for its next repaint.
    if (!m_proxies.isEmpty()) {
        if (ShapeProxyItem *proxy = m_proxies.value(item))
            proxy->aboutToMove();
    }
}

void CSVGScene::updateItemShown(const CanvasShapeRecord *item)
{
    if (!m_proxies.isEmpty()) {
        if (ShapeProxyItem *proxy = m_proxies.value(item))
            proxy->update();
    }
}

void CSVGScene::noteItemMoved(CanvasShapeRecord *item, const QRectF &old)
{
    m_itemIndex.remove(item, old);
    m_itemIndex.insert(item, item->boundingRect());
}

bool CSVGScene::hasShapeItemIn(const QRectF &sceneRect) const
{
    bool found = false;
    m_itemIndex.forRect(sceneRect, [&](const CanvasShapeRecord *item) {
        found = found || sceneRect.intersects(item->boundingRect());
    });
    return found;
}

QList<CanvasShapeRecord *> CSVGScene::shapeItemsIn(const QRectF &sceneRect) const
{
    QVector<CanvasShapeRecord *> found = m_itemIndex.candidates(sceneRect);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&sceneRect](const CanvasShapeRecord *item) {
                                   return !sceneRect.intersects(item->boundingRect());
                               }),
                found.end());
    // Each item's place read once: a sort asks many times.
    struct Placed
    {
        qreal z;
        quint64 order;
        CanvasShapeRecord *item;
    };
    std::vector<Placed> placed;
    placed.reserve(size_t(found.size()));
    for (CanvasShapeRecord *item : qAsConst(found))
        placed.push_back({item->zValue(), item->stackOrder(), item});
    std::sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        return a.z != b.z ? a.z < b.z : a.order < b.order;
    });
    QList<CanvasShapeRecord *> items;
    items.reserve(int(placed.size()));
    for (const Placed &p : placed)
        items.append(p.item);
    return items;
}
