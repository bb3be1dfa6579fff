#include "CanvasTileCache.h"

#include "CSVGGraphicsItem.h"
#include "CSVGScene.h"
#include "CSVGView.h"

#include <QGraphicsScene>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {

quint64 tileKey(int column, int row)
{
    return (quint64(quint32(column)) << 32) | quint32(row);
}

int columnOf(quint64 key)
{
    return int(qint32(quint32(key >> 32)));
}

int rowOf(quint64 key)
{
    return int(qint32(quint32(key)));
}

int floorDiv(int value, int step)
{
    return value >= 0 ? value / step : -((-value + step - 1) / step);
}

// The square range covering a pixel rectangle.
QRect tileRange(const QRect &pixels)
{
    const int t = CanvasTileCache::kTileSize;
    return QRect(QPoint(floorDiv(pixels.left(), t), floorDiv(pixels.top(), t)),
                 QPoint(floorDiv(pixels.right(), t), floorDiv(pixels.bottom(), t)));
}

QStyleOptionGraphicsItem optionFor(const QGraphicsItem *item, QWidget *widget)
{
    QStyleOptionGraphicsItem option;
    option.exposedRect = item->boundingRect();
    option.rect = option.exposedRect.toAlignedRect();
    option.state = QStyle::State_None;
    if (item->isEnabled())
        option.state |= QStyle::State_Enabled;
    if (item->isSelected())
        option.state |= QStyle::State_Selected;
    if (widget)
        option.palette = widget->palette();
    return option;
}

// An item and its children in stacking order, as the scene paints items without a cache.
void paintItemTree(QPainter *painter, QGraphicsItem *item, const QTransform &viewTransform, QWidget *widget)
{
    if (!item->isVisible())
        return;
    const QList<QGraphicsItem *> children = item->childItems();
    auto behind = [](const QGraphicsItem *child) {
        return (child->flags() & QGraphicsItem::ItemStacksBehindParent) || child->zValue() < 0;
    };
    for (QGraphicsItem *child : children) {
        if (behind(child))
            paintItemTree(painter, child, viewTransform, widget);
    }
    painter->save();
    painter->setWorldTransform(item->deviceTransform(viewTransform));
    painter->setOpacity(item->effectiveOpacity());
    const QStyleOptionGraphicsItem option = optionFor(item, widget);
    item->paint(painter, &option, widget);
    painter->restore();
    for (QGraphicsItem *child : children) {
        if (!behind(child))
            paintItemTree(painter, child, viewTransform, widget);
    }
}

} // namespace

CanvasTileCache::CanvasTileCache(CSVGView *view) : m_view(view) {}

bool CanvasTileCache::isTiledItem(const QGraphicsItem *item)
{
    return item && item->type() == CSVGGraphicsItem::Type;
}

void CanvasTileCache::paint(const QRegion &exposed)
{
    QWidget *viewport = m_view->viewport();
    QPainter painter(viewport);
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(m_view->renderHints(), true);
    painter.setClipRegion(exposed);
    CSVGScene *scene = m_view->svgScene();
    if (!scene)
        return;

    const QTransform zoom = m_view->transform();
    const QRectF page = scene->canvasSceneRect();
    if (zoom != m_zoom || m_view->renderHints() != m_hints || page != m_page) {
        m_tiles.clear();
        m_zoom = zoom;
        m_hints = m_view->renderHints();
        m_page = page;
    }
    // The view scrolls by whole pixels: the viewport shows the zoomed drawing moved by offset.
    const QTransform viewTransform = m_view->viewportTransform();
    const QPoint offset(qRound(viewTransform.dx() - zoom.dx()), qRound(viewTransform.dy() - zoom.dy()));
    const QRect area = exposed.boundingRect().intersected(viewport->rect());
    if (area.isEmpty())
        return;
    const QRect range = tileRange(area.translated(-offset));
    ItemImages shared;
    for (int row = range.top(); row <= range.bottom(); ++row) {
        for (int column = range.left(); column <= range.right(); ++column) {
            const quint64 key = tileKey(column, row);
            auto it = m_tiles.find(key);
            if (it == m_tiles.end()) {
                it = m_tiles.insert(key, buildTile(column, row, shared));
                ++m_built;
            }
            painter.drawImage(QPoint(column * kTileSize, row * kTileSize) + offset, it.value());
        }
    }
    dropFarTiles(range);

    const QRectF exposedScene = viewTransform.inverted().mapRect(QRectF(area));
    painter.setWorldTransform(viewTransform);
    paintOverlays(&painter, viewTransform, exposedScene);
    m_view->drawForeground(&painter, exposedScene);
}

CanvasTileCache::ItemImage CanvasTileCache::paintItem(QGraphicsItem *item, const QRect &square) const
{
    const QTransform itemToPixels = item->deviceTransform(m_zoom);
    ItemImage own;
    own.pixels = itemToPixels.mapRect(item->boundingRect()).toRect().adjusted(-1, -1, 1, 1);
    // A shape far larger than the viewport is painted near this square only, as the
    // scene paints only the visible part of such an item.
    const QSize limit = m_view->viewport()->size() * 1.2;
    if (own.pixels.width() > limit.width() || own.pixels.height() > limit.height()) {
        own.pixels &= square.adjusted(-kTileSize, -kTileSize, kTileSize, kTileSize);
        own.whole = false;
    }
    if (own.pixels.isEmpty())
        return own;
    own.image = QImage(own.pixels.size(), QImage::Format_ARGB32_Premultiplied);
    own.image.fill(Qt::transparent);
    QPainter painter(&own.image);
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(m_hints, true);
    painter.setWorldTransform(itemToPixels * QTransform::fromTranslate(-own.pixels.left(), -own.pixels.top()));
    const QStyleOptionGraphicsItem option = optionFor(item, nullptr);
    item->paint(&painter, &option, nullptr);
    return own;
}

QImage CanvasTileCache::buildTile(int column, int row, ItemImages &shared) const
{
    const int t = kTileSize;
    const QTransform toTile = m_zoom * QTransform::fromTranslate(-column * t, -row * t);
    const QTransform fromTile = toTile.inverted();
    QImage image(t, t, QImage::Format_RGB32);
    QPainter painter(&image);
    // The page as the view's cached background holds it: the viewport's ground, then
    // the scene's background with a fresh painter's settings.
    QWidget *viewport = m_view->viewport();
    painter.fillRect(image.rect(), viewport->palette().brush(viewport->backgroundRole()));
    painter.save();
    painter.setTransform(toTile);
    m_view->drawBackground(&painter, fromTile.mapRect(QRectF(-1, -1, t + 2, t + 2)));
    painter.restore();

    // Each shape alone on a transparent ground, blended in stacking order. The stroker
    // and rasterizer clip to the painted image, which changes antialiased edges a little:
    // a shape is painted on an image of all its pixels, as the scene's device cache does,
    // and one reaching past this square is kept for the next squares of this repaint.
    const QList<QGraphicsItem *> items = m_view->scene()->items(
        fromTile.mapRect(QRectF(-2, -2, t + 4, t + 4)), Qt::IntersectsItemBoundingRect, Qt::AscendingOrder, m_zoom);
    const QRect square(column * t, row * t, t, t);
    for (QGraphicsItem *item : items) {
        if (!isTiledItem(item) || !item->isVisible())
            continue;
        auto known = shared.constFind(item);
        const ItemImage own = known != shared.cend() ? known.value() : paintItem(item, square);
        if (own.pixels.intersects(square))
            painter.drawImage(own.pixels.topLeft() - square.topLeft(), own.image);
        // Whole and reaching into other squares: they take it as it is.
        if (known == shared.cend() && own.whole && !square.contains(own.pixels))
            shared.insert(item, own);
    }
    return image;
}

void CanvasTileCache::paintOverlays(QPainter *painter, const QTransform &viewTransform,
                                    const QRectF &exposedScene) const
{
    // The scene's list without its ordering pass: the overlays are few, the shapes many.
    QList<QGraphicsItem *> overlays;
    for (QGraphicsItem *item : m_view->scene()->items(Qt::SortOrder(-1))) {
        if (!item->parentItem() && !isTiledItem(item) && item->isVisible() &&
            item->sceneBoundingRect().intersects(exposedScene))
            overlays.append(item);
    }
    std::stable_sort(overlays.begin(), overlays.end(),
                     [](const QGraphicsItem *a, const QGraphicsItem *b) { return a->zValue() < b->zValue(); });
    for (QGraphicsItem *item : qAsConst(overlays))
        paintItemTree(painter, item, viewTransform, m_view->viewport());
}

void CanvasTileCache::dropFarTiles(const QRect &visible)
{
    const int keep = visible.width() * visible.height() + kSpareTiles;
    if (m_tiles.size() <= keep)
        return;
    const QPointF centre = QRectF(visible).center();
    QVector<QPair<double, quint64>> byDistance;
    byDistance.reserve(m_tiles.size());
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        const double dx = columnOf(it.key()) - centre.x(), dy = rowOf(it.key()) - centre.y();
        byDistance.append({dx * dx + dy * dy, it.key()});
    }
    std::sort(byDistance.begin(), byDistance.end());
    for (int i = keep; i < byDistance.size(); ++i)
        m_tiles.remove(byDistance.at(i).second);
}

void CanvasTileCache::invalidate(const QRectF &sceneRect)
{
    if (m_tiles.isEmpty() || sceneRect.isNull())
        return;
    const QRectF mapped = m_zoom.mapRect(sceneRect);
    // Beyond the range of pixel coordinates (or not numbers): everything goes.
    const double limit = 1e9;
    if (!(std::fabs(mapped.left()) < limit && std::fabs(mapped.right()) < limit && std::fabs(mapped.top()) < limit &&
          std::fabs(mapped.bottom()) < limit)) {
        m_tiles.clear();
        return;
    }
    // A device cache reaches one pixel beyond the rounded bounds; one more for rounding.
    const QRect range = tileRange(mapped.toAlignedRect().adjusted(-2, -2, 2, 2));
    if (qint64(range.width()) * range.height() > m_tiles.size()) {
        for (auto it = m_tiles.begin(); it != m_tiles.end();) {
            if (range.contains(columnOf(it.key()), rowOf(it.key())))
                it = m_tiles.erase(it);
            else
                ++it;
        }
        return;
    }
    for (int row = range.top(); row <= range.bottom(); ++row) {
        for (int column = range.left(); column <= range.right(); ++column)
            m_tiles.remove(tileKey(column, row));
    }
}
