#include "CanvasTileCache.h"

#include "CanvasDragLayer.h"
#include "CanvasShapeRecord.h"
#include "CSVGScene.h"
#include "CSVGView.h"
#include "ShapeLayerItem.h"
#include "ShapePaintPass.h"
#include "ShapeProxyItem.h"
#include "svg/context/SliceWorkers.h"
#include "svg/context/SettingsFileHold.h"

#include <QBackingStore>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QPaintEngine>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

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

// The option's item fields, set on an option kept for many items: making one makes a
// palette and font metrics (the font through the application's lock), which cost more
// than painting a small shape.
void setOptionFor(QStyleOptionGraphicsItem &option, const QGraphicsItem *item)
{
    option.exposedRect = item->boundingRect();
    option.rect = option.exposedRect.toAlignedRect();
    option.state = QStyle::State_None;
    if (item->isEnabled())
        option.state |= QStyle::State_Enabled;
    if (item->isSelected())
        option.state |= QStyle::State_Selected;
}

QStyleOptionGraphicsItem optionFor(const QGraphicsItem *item, QWidget *widget)
{
    QStyleOptionGraphicsItem option;
    setOptionFor(option, item);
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

CanvasTileCache::CanvasTileCache(CSVGView *view) : m_view(view), m_workers(&SliceWorkers::shared()) {}

bool CanvasTileCache::isTiledItem(const QGraphicsItem *item)
{
    return item && item->type() == ShapeProxyItem::Type;
}

bool CanvasTileCache::useLevel(const QTransform &zoom, QPainter::RenderHints hints)
{
    if (!m_levels.isEmpty() && m_levels.first().zoom == zoom && m_levels.first().hints == hints)
        return false;
    // The level left keeps the squares it showed last, without stand-ins.
    if (!m_levels.isEmpty()) {
        Level &left = m_levels.first();
        left.stale.clear();
        left.shapes.clear();
        left.shapeBytes = 0;
        for (auto it = left.tiles.begin(); it != left.tiles.end();) {
            if (left.shown.contains(columnOf(it.key()), rowOf(it.key())))
                ++it;
            else
                it = left.tiles.erase(it);
        }
    }
    int found = -1;
    for (int i = 0; i < m_levels.size() && found < 0; ++i) {
        if (m_levels.at(i).zoom == zoom && m_levels.at(i).hints == hints)
            found = i;
    }
    if (found >= 0) {
        m_levels.move(found, 0);
    } else {
        Level level;
        level.zoom = zoom;
        level.hints = hints;
        m_levels.prepend(level);
    }
    for (int i = m_levels.size() - 1; i >= 1; --i) {
        if (i > kOtherLevels || m_levels.at(i).tiles.isEmpty())
            m_levels.removeAt(i);
    }
    m_zoom = zoom;
    m_hints = hints;
    return true;
}

void CanvasTileCache::paint(const QRegion &exposed)
{
    QElapsedTimer clock;
    clock.start();
    QWidget *viewport = m_view->viewport();
    QPainter painter(viewport);
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(m_view->renderHints(), true);
    painter.setClipRegion(exposed);
    CSVGScene *scene = m_view->svgScene();
    if (!scene)
        return;

    const QRectF page = scene->canvasSceneRect();
    if (page != m_page) {
        m_levels.clear();
        m_page = page;
        dropKeptWork();
    }
    const bool zoomed = useLevel(m_view->transform(), m_view->renderHints());
    if (zoomed)
        dropKeptWork();
    // The view scrolls by whole pixels: the viewport shows the zoomed drawing moved by offset.
    const QTransform viewTransform = m_view->viewportTransform();
    const QPoint offset(qRound(viewTransform.dx() - m_zoom.dx()), qRound(viewTransform.dy() - m_zoom.dy()));
    const QRect area = exposed.boundingRect().intersected(viewport->rect());
    if (area.isEmpty())
        return;
    const QRect range = tileRange(area.translated(-offset));
    QVector<QPoint> missing;
    for (int row = range.top(); row <= range.bottom(); ++row) {
        for (int column = range.left(); column <= range.right(); ++column) {
            if (!m_levels.first().tiles.contains(tileKey(column, row)))
                missing.append(QPoint(column, row));
        }
    }
    // Squares of nothing but ground cost no painting: all are entered now, so that
    // the time goes to squares with shapes and the stand-ins cover those alone.
    missing = takeGroundSquares(missing);
    QRect missingRange;
    for (const QPoint &tile : qAsConst(missing))
        missingRange |= QRect(tile, QSize(1, 1));
    // A grab of the canvas (painting into another image than the window's) wants the
    // finished picture.
    QBackingStore *store = viewport->window()->backingStore();
    const bool onScreen = store && painter.paintEngine() && painter.paintEngine()->paintDevice() == store->paintDevice();
    if (!onScreen) {
        // Squares close together are painted in one pass over their shapes; scattered
        // ones each on their own, so that one pass does not walk the shapes between them.
        if (missingRange.width() * missingRange.height() <= 2 * missing.size()) {
            buildTiles(missing);
        } else {
            for (const QPoint &tile : qAsConst(missing))
                buildTiles({tile});
        }
    } else {
        // The middle of the view first; the rest waits for the next repaints. The first
        // repaint at another zoom shows the other levels' squares scaled at once.
        const QPointF centre = QRectF(range).center() - QPointF(0.5, 0.5);
        std::sort(missing.begin(), missing.end(), [&centre](const QPoint &a, const QPoint &b) {
            const QPointF da = a - centre, db = b - centre;
            return QPointF::dotProduct(da, da) < QPointF::dotProduct(db, db);
        });
        const bool scaledOnly = zoomed && m_levels.size() > 1;
        bool first = !scaledOnly;
        for (const QPoint &tile : qAsConst(missing)) {
            if (scaledOnly || (!first && clock.elapsed() >= m_budgetMs))
                break;
            // The first square has its whole time, so that a repaint late to start on a
            // loaded machine still finishes squares; the others end with the frame.
            const qint64 squareBudget =
                first ? m_squareBudgetMs
                      : std::min<qint64>(m_squareBudgetMs, std::max<qint64>(0, kFrameMs - clock.elapsed()));
            if (!buildTiles({tile}, &clock, squareBudget))
                break;
            first = false;
        }
    }
    m_pending = 0;
    const Level &level = m_levels.first();
    QRegion standIns;
    for (int row = range.top(); row <= range.bottom(); ++row) {
        for (int column = range.left(); column <= range.right(); ++column) {
            const QPoint at(column * kTileSize + offset.x(), row * kTileSize + offset.y());
            const quint64 key = tileKey(column, row);
            auto it = level.tiles.constFind(key);
            if (it != level.tiles.cend()) {
                painter.drawImage(at, it.value());
                continue;
            }
            ++m_pending;
            auto old = level.stale.constFind(key);
            if (old != level.stale.cend())
                painter.drawImage(at, old.value());
            else
                standIns += QRect(at, QSize(kTileSize, kTileSize));
        }
    }
    if (!standIns.isEmpty())
        paintStandIns(&painter, standIns, offset);
    m_levels.first().shown = range;
    dropFarTiles(range);
    if (m_pending > 0)
        askForSharpening();
    else
        dropKeptWork();

    m_view->dragLayer()->paint(&painter);
    const QRectF exposedScene = viewTransform.inverted().mapRect(QRectF(area));
    painter.setWorldTransform(viewTransform);
    paintOverlays(&painter, viewTransform, exposedScene);
    m_view->drawForeground(&painter, exposedScene);
}

void CanvasTileCache::paintStandIns(QPainter *painter, const QRegion &targets, const QPoint &offset)
{
    // The other levels' squares are scaled once into a picture of the view, kept until
    // the view moves or zooms; the repaints that sharpen the squares copy from it. Its
    // memory is kept too: fresh pages for it cost more than the scaling.
    QWidget *viewport = m_view->viewport();
    if (m_levels.size() == 1) {
        // No other zoom to scale (the first paint of a drawing): the page itself, straight
        // onto the view, without a picture's fresh memory, with a fresh painter's settings
        // as its squares will show it.
        painter->save();
        painter->setRenderHints(painter->renderHints(), false);
        painter->setClipRegion(targets, Qt::IntersectClip);
        const QRect bounds = targets.boundingRect();
        painter->fillRect(bounds, viewport->palette().brush(viewport->backgroundRole()));
        const QTransform toView = m_zoom * QTransform::fromTranslate(offset.x(), offset.y());
        painter->setTransform(toView);
        m_view->drawBackground(painter, toView.inverted().mapRect(QRectF(bounds)));
        painter->restore();
        return;
    }
    if (m_standIn.size() != viewport->size())
        m_standIn = QImage(viewport->size(), QImage::Format_RGB32);
    if (m_standInOffset != offset) {
        m_standInOffset = offset;
        m_standInMade = QRegion();
    }
    const QRegion missing = targets.intersected(QRect(QPoint(), viewport->size())) - m_standInMade;
    if (!missing.isEmpty()) {
        const QRect bounds = missing.boundingRect();
        QPainter picture(&m_standIn);
        picture.setRenderHints(painter->renderHints());
        picture.setClipRect(bounds);
        picture.fillRect(bounds, viewport->palette().brush(viewport->backgroundRole()));
        const QTransform toView = m_zoom * QTransform::fromTranslate(offset.x(), offset.y());
        const QRectF scene = toView.inverted().mapRect(QRectF(bounds));
        picture.setTransform(toView);
        m_view->drawBackground(&picture, scene);
        // The squares of the other zoom levels scaled, each once, the latest level on top.
        for (int i = m_levels.size() - 1; i >= 1; --i) {
            const Level &other = m_levels.at(i);
            const QRect reach = tileRange(other.zoom.mapRect(scene).toAlignedRect());
            picture.setTransform(other.zoom.inverted() * toView);
            for (auto it = other.tiles.cbegin(); it != other.tiles.cend(); ++it) {
                const int column = columnOf(it.key()), row = rowOf(it.key());
                if (reach.contains(column, row))
                    picture.drawImage(QPoint(column * kTileSize, row * kTileSize), it.value());
            }
        }
        m_standInMade += bounds;
    }
    for (const QRect &rect : targets)
        painter->drawImage(rect.topLeft(), m_standIn, rect);
}

void CanvasTileCache::dropKeptWork()
{
    m_unfinished = Unfinished();
    m_standInMade = QRegion();
    dropEdgeShapes();
}

void CanvasTileCache::dropEdgeShapes()
{
    m_edgeShapes.clear();
    m_edgeShapeBytes = 0;
    // The records stamped with the last round are kept no more; round 0 is none's.
    if (++m_edgeRound == 0)
        m_edgeRound = 1;
}

void CanvasTileCache::askForSharpening()
{
    if (m_sharpeningAsked)
        return;
    m_sharpeningAsked = true;
    // Queued, so that input waiting meanwhile is handled between the repaints.
    QWidget *viewport = m_view->viewport();
    QTimer::singleShot(0, viewport, [this, viewport] {
        m_sharpeningAsked = false;
        viewport->update();
    });
}

namespace {

// The shared image of a shape small enough to be painted whole.
const quint64 kWholeShape = tileKey(std::numeric_limits<int>::min(), std::numeric_limits<int>::min());

// The block of squares holding a square, in pixels, with a square's margin about it.
QRect blockAround(const QRect &square, quint64 *key)
{
    const int side = CanvasTileCache::kTileSize * CanvasTileCache::kBlockTiles;
    const int column = floorDiv(square.left(), side), row = floorDiv(square.top(), side);
    if (key)
        *key = tileKey(column, row);
    const int margin = CanvasTileCache::kTileSize;
    return QRect(column * side, row * side, side, side).adjusted(-margin, -margin, margin, margin);
}

// The part of an image holding painted pixels; a pixel of nothing but zeros leaves
// whatever it is drawn on as it was.
QRect paintedPart(const QImage &image)
{
    const int w = image.width(), h = image.height();
    auto row = [&image](int y) { return reinterpret_cast<const quint32 *>(image.constScanLine(y)); };
    auto blank = [w](const quint32 *line) { return std::all_of(line, line + w, [](quint32 p) { return p == 0; }); };
    int top = 0;
    while (top < h && blank(row(top)))
        ++top;
    if (top == h)
        return QRect();
    int bottom = h - 1;
    while (blank(row(bottom)))
        --bottom;
    int left = w, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const quint32 *line = row(y);
        for (int x = 0; x < left; ++x) {
            if (line[x]) {
                left = x;
                break;
            }
        }
        for (int x = w - 1; x > right; --x) {
            if (line[x]) {
                right = x;
                break;
            }
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The pixels of the zoomed drawing an item's painting may reach: its rectangle mapped,
// with a pixel about it for antialiased edges.
QRect pixelsOf(const CanvasShapeRecord *item, const QTransform &itemToPixels)
{
    return itemToPixels.mapRect(item->boundingRect()).toRect().adjusted(-1, -1, 1, 1);
}

// x times alpha / 255 in each of the four bytes, rounded as the raster engine rounds.
inline quint32 byteTimes(quint32 x, quint32 alpha)
{
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * alpha;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return quint32(t) | quint32(t >> 24);
}

// Premultiplied pixels at source (rows of sourceStride pixels, lying at from) drawn over
// the square's pixels, as a painter draws an image over another at whole pixels.
void blendOver(uchar *square, qsizetype squareBytesPerLine, const QRect &squareRect, const quint32 *source,
               int sourceStride, const QRect &from)
{
    const QRect area = from & squareRect;
    if (area.isEmpty())
        return;
    const int width = area.width();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const quint32 *s = source + qsizetype(y - from.top()) * sourceStride + (area.left() - from.left());
        quint32 *d = reinterpret_cast<quint32 *>(square + qsizetype(y - squareRect.top()) * squareBytesPerLine) +
                     (area.left() - squareRect.left());
        for (int x = 0; x < width; ++x) {
            const quint32 p = s[x];
            if (p >= 0xff000000u)
                d[x] = p;
            else if (p)
                d[x] = p + byteTimes(d[x], 255 - (p >> 24));
        }
    }
}

// Shapes painted ahead by each worker in one run. Each run costs a wake-up and a wait
// of the threads, worth more than a small shape's painting, and far more on a busy
// machine, where a woken worker waits its turn for a processor; the workers look at
// the square's time before every shape, so a long run still ends with the square's time.
constexpr int kAheadPerSlice = 512;
// The first run of a pass over squares, made ready while the workers wait.
constexpr int kFirstRunPerSlice = 32;

// Kept memory is given back past this size (a shape as large as a very large viewport).
constexpr int kScratchKeptBytes = 32 * 1024 * 1024;

} // namespace

bool CanvasTileCache::paintedWhole(const QRect &pixels) const
{
    // A shape far larger than the viewport is painted near the squares asked for only,
    // as the scene paints only the visible part of such an item.
    const QSize limit = m_view->viewport()->size() * 1.2;
    return pixels.width() <= limit.width() && pixels.height() <= limit.height();
}

bool CanvasTileCache::paintedAlone(const QRect &pixels) const
{
    return paintedWhole(pixels) && qint64(pixels.width()) * pixels.height() < kSharedShapeArea;
}

CanvasTileCache::ItemImage CanvasTileCache::paintItem(CanvasShapeRecord *item, const QRect &square)
{
    // A record lies in scene coordinates: the zoom alone places it.
    const QTransform itemToPixels = m_zoom;
    ItemImage own;
    own.scene = item->sceneBoundingRect();
    own.pixels = pixelsOf(item, itemToPixels);
    if (!paintedWhole(own.pixels))
        own.pixels &= blockAround(square, nullptr);
    if (own.pixels.isEmpty())
        return own;
    paintShape(m_canvas, item, itemToPixels, m_hints, own);
    ++m_shapesPainted;
    return own;
}

void CanvasTileCache::paintShape(ShapeCanvas &canvas, CanvasShapeRecord *item, const QTransform &itemToPixels,
                                 QPainter::RenderHints hints, ItemImage &own)
{
    // On transparent memory kept from the last shape: a fresh image of a large shape
    // costs more in new memory than in painting. A small shape is painted on the pool's
    // own image, not on a copy sharing it: painting copies a shared image, engine and all.
    // Its painter stays open from shape to shape, each shape leaving its state as it found it.
    const ShapeImagePool::Canvas kept = canvas.images.clearedCanvas(own.pixels.size());
    std::optional<QPainter> ownPainter;
    QPainter *painter = kept.painter;
    if (!painter) {
        const qsizetype stride = qsizetype(own.pixels.width()) * 4;
        const qsizetype bytes = stride * own.pixels.height();
        if (canvas.scratch.size() < bytes || canvas.scratch.size() > kScratchKeptBytes)
            canvas.scratch = QVector<uchar>(int(bytes));
        std::memset(canvas.scratch.data(), 0, size_t(bytes));
        own.image = QImage(canvas.scratch.data(), own.pixels.width(), own.pixels.height(), stride,
                           QImage::Format_ARGB32_Premultiplied);
        painter = &ownPainter.emplace(&own.image);
    }
    if (painter->renderHints() != hints) {
        painter->setRenderHints(painter->renderHints(), false);
        painter->setRenderHints(hints, true);
    }
    painter->setWorldTransform(itemToPixels * QTransform::fromTranslate(-own.pixels.left(), -own.pixels.top()));
    item->paint(painter);
    if (kept.image)
        own.image = *kept.image;
}

CanvasTileCache::AheadJobs CanvasTileCache::aheadJobs(const QList<CanvasShapeRecord *> &items, int from, int to,
                                                      const QVector<QRect> &squares)
{
    AheadJobs made;
    made.from = from;
    made.to = to;
    made.jobs.reserve(to - from);
    for (int i = from; i < to; ++i) {
        CanvasShapeRecord *item = items.at(i);
        const QTransform itemToPixels = m_zoom;
        const QRect reach = pixelsOf(item, itemToPixels);
        if (reach.isEmpty() || !paintedAlone(reach))
            continue;
        const QRect *first = nullptr;
        for (const QRect &square : squares) {
            if (reach.intersects(square)) {
                first = &square;
                break;
            }
        }
        if (!first)
            continue;
        // Across the edge of the first square it meets: painted for a square next to it already.
        const QRectF scene = item->sceneBoundingRect();
        if (!first->contains(reach) && keptEdgeShape(item, scene))
            continue;
        if (!item->readyToPaintOnAnyThread())
            continue;
        made.jobs.append({i, item, itemToPixels, ItemImage{reach, QImage(), scene}});
    }
    return made;
}

int CanvasTileCache::paintAhead(const QList<CanvasShapeRecord *> &items, int from, int to,
                                const QVector<QRect> &squares, std::vector<std::optional<ItemImage>> &ahead,
                                const QElapsedTimer *squareClock, qint64 squareBudgetMs,
                                const std::function<void()> &meanwhile, AheadJobs *prepared)
{
    ahead.assign(size_t(to - from), std::nullopt);
    QVector<AheadJob> jobs;
    if (prepared && prepared->from == from && prepared->to == to)
        jobs = std::move(prepared->jobs);
    else
        jobs = aheadJobs(items, from, to, squares).jobs;
    if (prepared)
        *prepared = AheadJobs();
    const int slices = m_workers->sliceCount();
    // Too few to be worth waking the workers for.
    if (jobs.size() < 2 * slices)
        return to;
    while (int(m_sliceCanvases.size()) < slices)
        m_sliceCanvases.push_back(std::make_unique<ShapeCanvas>());
    const QPainter::RenderHints hints = m_hints;
    const qint64 budget = squareBudgetMs;
    // The shapes are taken in order, one at a time, by whichever thread is free: one
    // the kernel keeps waiting holds up a shape at most. Every shape before the first
    // one left when the square's time ran out is painted.
    std::atomic<int> nextJob{0};
    std::atomic<int> firstLeftJob{int(jobs.size())};
    const ShapePaintPass *windowPass = ShapePaintPass::current();
    m_workers->run([&](int slice) {
        // The calling thread takes the first slice, before any other.
        if (slice == 0 && meanwhile)
            meanwhile();
        ShapePaintPass paintPass(windowPass);
        ShapeCanvas &canvas = *m_sliceCanvases[size_t(slice)];
        for (;;) {
            const int j = nextJob.fetch_add(1, std::memory_order_relaxed);
            if (j >= jobs.size())
                break;
            if (squareClock && squareClock->elapsed() >= budget) {
                int first = firstLeftJob.load(std::memory_order_relaxed);
                while (j < first && !firstLeftJob.compare_exchange_weak(first, j, std::memory_order_relaxed)) {
                }
                break;
            }
            AheadJob &job = jobs[j];
            paintShape(canvas, job.item, job.itemToPixels, hints, job.image);
            // Off the slice's memory, which its next shape is painted on.
            keepPaintedPartIn(canvas, slice, job);
        }
    });
    // The painted parts are read in place: an image of its own for each shape, made on
    // a worker and let go here, cost more than painting a small shape.
    std::vector<std::shared_ptr<const std::vector<quint32>>> memories(static_cast<size_t>(slices));
    for (int s = 0; s < slices; ++s) {
        std::vector<quint32> &painted = m_sliceCanvases[size_t(s)]->painted;
        if (!painted.empty()) {
            memories[size_t(s)] = std::make_shared<std::vector<quint32>>(std::move(painted));
            painted = std::vector<quint32>();
        }
    }
    const int firstLeft = firstLeftJob.load(std::memory_order_relaxed);
    for (int j = 0; j < firstLeft; ++j) {
        AheadJob &job = jobs[j];
        if (job.slice >= 0) {
            job.image.memory = memories[size_t(job.slice)];
            job.image.bits = job.image.memory->data() + job.offset;
        }
        ahead[size_t(job.index - from)] = std::move(job.image);
    }
    return firstLeft < jobs.size() ? jobs[firstLeft].index : to;
}

bool CanvasTileCache::blendsWithoutPainting(const CanvasShapeRecord *item, const QVector<QRect> &squares,
                                            const std::optional<ItemImage> *ahead) const
{
    if (ahead && *ahead)
        return true;
    const QRect reach = pixelsOf(item, m_zoom);
    const QRect *first = nullptr;
    for (const QRect &square : squares) {
        if (reach.intersects(square)) {
            first = &square;
            break;
        }
    }
    // As itemImageFor takes it: across the edge of the first square it meets, kept.
    return !first || (paintedAlone(reach) && !first->contains(reach) &&
                      keptEdgeShape(item, item->sceneBoundingRect()) != nullptr);
}

void CanvasTileCache::keepPaintedPart(ItemImage &image)
{
    if (image.image.isNull())
        return;
    const QRect used = paintedPart(image.image);
    image.image = used.isEmpty() ? QImage() : image.image.copy(used);
    image.pixels = QRect(image.pixels.topLeft() + used.topLeft(), used.size());
}

void CanvasTileCache::keepPaintedPartIn(ShapeCanvas &canvas, int slice, AheadJob &job)
{
    ItemImage &image = job.image;
    if (image.image.isNull())
        return;
    const QRect used = paintedPart(image.image);
    // A large one keeps an image of its own, so that the run's memory stays small.
    if (qint64(used.width()) * used.height() > ShapeImagePool::kKeptArea) {
        image.image = image.image.copy(used);
        image.pixels = QRect(image.pixels.topLeft() + used.topLeft(), used.size());
        return;
    }
    if (!used.isEmpty()) {
        job.slice = slice;
        job.offset = canvas.painted.size();
        const int width = used.width();
        for (int y = used.top(); y <= used.bottom(); ++y) {
            const quint32 *line = reinterpret_cast<const quint32 *>(image.image.constScanLine(y)) + used.left();
            canvas.painted.insert(canvas.painted.end(), line, line + width);
        }
    }
    image.image = QImage();
    image.pixels = QRect(image.pixels.topLeft() + used.topLeft(), used.size());
}

const CanvasTileCache::ItemImage *CanvasTileCache::keptEdgeShape(const CanvasShapeRecord *item,
                                                                  const QRectF &scene) const
{
    // Most shapes were kept by no square: their stamp spares a look into the table.
    if (item->keptRound() != m_edgeRound)
        return nullptr;
    auto kept = m_edgeShapes.constFind(item);
    return kept != m_edgeShapes.cend() && kept->scene == scene ? &kept.value() : nullptr;
}

const CanvasTileCache::ItemImage *CanvasTileCache::itemImageFor(CanvasShapeRecord *item, const QRect &reach,
                                                                 const QRect &square,
                                                                 std::optional<ItemImage> &own,
                                                                 std::optional<ItemImage> *ahead)
{
    // Small shapes are painted again for each pass over squares they reach: sharing
    // them all would make every change look through thousands of images.
    if (paintedAlone(reach)) {
        if (own)
            return &*own;
        // Painted ahead: as paintItem paints it, only without the blank border.
        auto painted = [&]() {
            if (!ahead || !*ahead)
                return paintItem(item, square);
            ++m_shapesPainted;
            ItemImage image = std::move(**ahead);
            ahead->reset();
            return image;
        };
        if (square.contains(reach)) {
            own = painted();
            return &*own;
        }
        // Across the square's edge: the squares next to it find it painted.
        if (const ItemImage *kept = keptEdgeShape(item, item->sceneBoundingRect())) {
            own = *kept;
            return &*own;
        }
        const bool fromAhead = ahead && *ahead;
        own = painted();
        if (!fromAhead)
            keepPaintedPart(*own);
        if (m_edgeShapeBytes > kEdgeShapeBytes)
            dropEdgeShapes();
        // Kept past the run whose memory a shape painted ahead reads.
        ItemImage kept = *own;
        if (kept.bits) {
            kept.image = kept.runPixels().copy();
            kept.bits = nullptr;
            kept.memory.reset();
        }
        m_edgeShapeBytes += kept.image.sizeInBytes();
        m_edgeShapes.insert(item, std::move(kept));
        item->setKeptRound(m_edgeRound);
        return &*own;
    }
    quint64 block = kWholeShape;
    if (!paintedWhole(reach))
        blockAround(square, &block);
    Level &level = m_levels.first();
    const SharedKey key(quintptr(item), block);
    auto it = level.shapes.find(key);
    if (it != level.shapes.end()) {
        if (it->scene == item->sceneBoundingRect())
            return &it.value();
        level.shapeBytes -= it->image.sizeInBytes();
        level.shapes.erase(it);
    }
    ItemImage painted = paintItem(item, square);
    keepPaintedPart(painted);
    it = level.shapes.insert(key, painted);
    level.shapeBytes += it->image.sizeInBytes();
    return &it.value();
}

QImage CanvasTileCache::pageSquare(const QRect &square) const
{
    // The viewport's ground, then the scene's background with a fresh painter's settings.
    const int t = kTileSize;
    QWidget *viewport = m_view->viewport();
    QImage image(t, t, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), viewport->palette().brush(viewport->backgroundRole()));
    const QTransform toTile = m_zoom * QTransform::fromTranslate(-square.left(), -square.top());
    painter.setTransform(toTile);
    m_view->drawBackground(&painter, toTile.inverted().mapRect(QRectF(-1, -1, t + 2, t + 2)));
    painter.end();
    return image;
}

QVector<QPoint> CanvasTileCache::takeGroundSquares(const QVector<QPoint> &tiles)
{
    // The ground is the same everywhere when every brush painting it is plain: the
    // viewport's, the view's background (which stands for the scene's) and the scene's.
    QWidget *viewport = m_view->viewport();
    const GroundBrushes brushes{viewport->palette().brush(viewport->backgroundRole()), m_view->backgroundBrush(),
                                m_view->scene()->backgroundBrush()};
    auto plain = [](const QBrush &brush) { return brush.style() == Qt::NoBrush || brush.style() == Qt::SolidPattern; };
    // A page of no width stretches over the whole width painted.
    const QRectF page = m_zoom.mapRect(m_page);
    const double limit = 1e9;
    if (!plain(brushes.viewport) || !plain(brushes.view) || !plain(brushes.scene) || !(m_page.width() >= 0) ||
        !(std::fabs(page.left()) < limit && std::fabs(page.right()) < limit && std::fabs(page.top()) < limit &&
          std::fabs(page.bottom()) < limit))
        return tiles;
    // The page's outline is a pixel wide; one more for rounding.
    const QRect pagePixels = page.toAlignedRect().adjusted(-2, -2, 2, 2);
    if (!(m_groundBrushes == brushes))
        m_ground = QImage();
    const int t = kTileSize;
    QVector<QPoint> rest;
    Level &level = m_levels.first();
    for (const QPoint &tile : tiles) {
        const QRect square(tile.x() * t, tile.y() * t, t, t);
        if (square.intersects(pagePixels) ||
            m_view->svgScene()->hasShapeItemIn(m_zoom.inverted().mapRect(QRectF(square.adjusted(-2, -2, 2, 2))))) {
            rest.append(tile);
            continue;
        }
        if (m_ground.isNull()) {
            m_ground = pageSquare(square);
            m_groundBrushes = brushes;
        }
        const quint64 key = tileKey(tile.x(), tile.y());
        level.tiles.insert(key, m_ground);
        level.stale.remove(key);
    }
    return rest;
}

qint64 CanvasTileCache::squareBytes() const
{
    if (m_levels.isEmpty())
        return 0;
    QSet<qint64> counted;
    qint64 bytes = 0;
    for (const QImage &image : m_levels.first().tiles) {
        if (!counted.contains(image.cacheKey())) {
            counted.insert(image.cacheKey());
            bytes += image.sizeInBytes();
        }
    }
    return bytes;
}

bool CanvasTileCache::buildTiles(const QVector<QPoint> &tiles, const QElapsedTimer *clock, qint64 squareBudgetMs)
{
    // Without squares the pass below would still ask the scene for shapes about the origin.
    if (tiles.isEmpty())
        return true;
    Level &level = m_levels.first();
    if (level.shapeBytes > kSharedShapeBytes) {
        level.shapes.clear();
        level.shapeBytes = 0;
        // The shapes just let go are not painted again and again: this pass ends.
        clock = nullptr;
    }
    // A square left unfinished by the last repaint goes on from the shape it reached.
    const bool resumed = clock && tiles.size() == 1 && m_unfinished.tile == tiles.first() && !m_unfinished.image.isNull();
    // Every shape reads the line width: one look at the settings file for all of them,
    // and the width read once for the pass.
    SettingsFileHold settingsHold;
    ShapePaintPass paintPass;
    const int t = kTileSize;
    QVector<QRect> squares;
    QVector<QImage> images;
    QRect covered;
    // The square's own time: a repaint slow before it (a loaded machine) still finishes
    // squares, not one shape a repaint.
    QElapsedTimer squareClock;
    squareClock.start();
    if (!resumed)
        m_unfinished = Unfinished();
    for (const QPoint &tile : tiles) {
        if (resumed) {
            const QRect square(tile.x() * t, tile.y() * t, t, t);
            squares.append(square);
            covered |= square;
            images.append(m_unfinished.image);
            break;
        }
        const QRect square(tile.x() * t, tile.y() * t, t, t);
        squares.append(square);
        covered |= square;
        images.append(pageSquare(square));
    }

    // Each shape alone on a transparent ground, blended in stacking order. The stroker
    // and rasterizer clip to the painted image, which changes antialiased edges a little:
    // a shape is painted on an image of all its pixels, as the scene's device cache
    // does, once for all the squares of the zoom it reaches.
    QVector<QPainter *> painters;
    for (QImage &image : images)
        painters.append(new QPainter(&image));
    // Blended here without the painters where the formats allow: a painter's image
    // drawing costs more than blending the few pixels of a small shape. The painters
    // made the images their own already, so their memory stays where it is.
    QVector<uchar *> squareBits;
    for (QImage &image : images) {
        const bool plain = image.format() == QImage::Format_RGB32 ||
                           image.format() == QImage::Format_ARGB32_Premultiplied;
        squareBits.append(plain ? image.bits() : nullptr);
    }
    const QList<CanvasShapeRecord *> items =
        resumed ? m_unfinished.items
                : m_view->svgScene()->shapeItemsIn(m_zoom.inverted().mapRect(QRectF(covered.adjusted(-2, -2, 2, 2))));
    // Shapes painted on the worker threads, a run of them at a time, ahead of the loop.
    const bool workersHelp = m_workers && m_workers->sliceCount() > 1;
    const int aheadRun = kAheadPerSlice * (workersHelp ? m_workers->sliceCount() : 1);
    std::vector<std::optional<ItemImage>> ahead;
    int aheadFrom = 0, aheadTo = 0;
    if (resumed) {
        ahead = std::move(m_unfinished.ahead);
        aheadFrom = m_unfinished.aheadFrom;
        aheadTo = m_unfinished.aheadTo;
    }
    const int start = resumed ? m_unfinished.next : 0;
    int next = start;
    auto outOfTime = [&]() {
        return clock && next > start && tiles.size() == 1 && squareClock.elapsed() >= squareBudgetMs;
    };
    auto aheadOf = [&](int index) -> std::optional<ItemImage> * {
        const int at = index - aheadFrom;
        return workersHelp && at >= 0 && at < int(ahead.size()) ? &ahead[size_t(at)] : nullptr;
    };
    // Blends the shape into the squares it meets, in stacking order.
    auto blend = [&](int index) {
        CanvasShapeRecord *item = items.at(index);
        std::optional<ItemImage> *paintedAhead = aheadOf(index);
        const QRect reach = pixelsOf(item, m_zoom);
        std::optional<ItemImage> own;
        for (int i = 0; i < squares.size(); ++i) {
            if (!reach.intersects(squares.at(i)))
                continue;
            const ItemImage *image = itemImageFor(item, reach, squares.at(i), own, paintedAhead);
            const QImage &own = image->image;
            if (image->bits && squareBits.at(i)) {
                blendOver(squareBits.at(i), images.at(i).bytesPerLine(), squares.at(i), image->bits,
                          image->pixels.width(), image->pixels);
            } else if (image->bits) {
                painters.at(i)->drawImage(image->pixels.topLeft() - squares.at(i).topLeft(), image->runPixels());
            } else if (!own.isNull() && squareBits.at(i) && own.format() == QImage::Format_ARGB32_Premultiplied) {
                blendOver(squareBits.at(i), images.at(i).bytesPerLine(), squares.at(i),
                          reinterpret_cast<const quint32 *>(own.constBits()), own.bytesPerLine() / 4,
                          QRect(image->pixels.topLeft(), own.size()));
            } else if (!own.isNull()) {
                painters.at(i)->drawImage(image->pixels.topLeft() - squares.at(i).topLeft(), own);
            }
        }
    };
    // A run of the workers that painted nothing (out of time) starts no other while blending.
    bool aheadStopped = false;
    // The shapes of the next run, made ready while the workers painted the last.
    AheadJobs ready;
    while (next < items.size()) {
        // Out of time: the square waits for the next repaint with the shapes painted so far.
        if (outOfTime()) {
            qDeleteAll(painters);
            m_unfinished.tile = tiles.first();
            m_unfinished.image = images.first();
            m_unfinished.items = items;
            m_unfinished.next = next;
            m_unfinished.ahead = std::move(ahead);
            m_unfinished.aheadFrom = aheadFrom;
            m_unfinished.aheadTo = aheadTo;
            return false;
        }
        if (workersHelp && next >= aheadTo) {
            // A short run, so that the workers start after little making ready: this
            // thread makes the next run ready while they paint it, as for the runs after.
            aheadFrom = next;
            aheadTo = std::min(int(items.size()), next + kFirstRunPerSlice * m_workers->sliceCount());
            const int nextEnd = std::min(int(items.size()), aheadTo + aheadRun);
            AheadJobs readyNext;
            auto meanwhile = [&]() {
                if (aheadTo < nextEnd && !outOfTime())
                    readyNext = aheadJobs(items, aheadTo, nextEnd, squares);
            };
            // Out of the square's time, the workers leave the rest for the next run.
            const int runTo = paintAhead(items, aheadFrom, aheadTo, squares, ahead, clock ? &squareClock : nullptr,
                                         squareBudgetMs, meanwhile, &ready);
            ready = std::move(readyNext);
            aheadTo = runTo;
        } else if (workersHelp && !aheadStopped && aheadTo < items.size() && aheadTo - next <= aheadRun) {
            // The workers paint the next run while this thread blends the shapes painted
            // ahead of it, in order, up to the first it would have to paint itself.
            ahead.erase(ahead.begin(), ahead.begin() + (next - aheadFrom));
            ahead.resize(size_t(aheadTo - next));
            aheadFrom = next;
            const int blendTo = aheadTo;
            auto blendPainted = [&]() {
                while (next < blendTo && !outOfTime() &&
                       blendsWithoutPainting(items.at(next), squares, aheadOf(next))) {
                    blend(next);
                    ++next;
                }
            };
            // Then it makes the shapes of the run after this one ready for the workers.
            const int runEnd = std::min(int(items.size()), aheadTo + aheadRun);
            const int afterEnd = std::min(int(items.size()), runEnd + aheadRun);
            AheadJobs readyAfter;
            auto meanwhile = [&]() {
                blendPainted();
                if (runEnd < afterEnd && !outOfTime())
                    readyAfter = aheadJobs(items, runEnd, afterEnd, squares);
            };
            std::vector<std::optional<ItemImage>> more;
            const int runTo = paintAhead(items, aheadTo, runEnd, squares, more, clock ? &squareClock : nullptr,
                                         squareBudgetMs, meanwhile, &ready);
            ready = std::move(readyAfter);
            aheadStopped = runTo == aheadTo;
            for (int i = 0; i < runTo - aheadTo; ++i)
                ahead.push_back(std::move(more[size_t(i)]));
            aheadTo = runTo;
            continue;
        }
        blend(next);
        ++next;
    }
    qDeleteAll(painters);
    m_unfinished = Unfinished();
    for (int i = 0; i < tiles.size(); ++i) {
        const quint64 key = tileKey(tiles.at(i).x(), tiles.at(i).y());
        level.tiles.insert(key, images.at(i));
        level.stale.remove(key);
    }
    m_built += tiles.size();
    return true;
}

void CanvasTileCache::paintOverlays(QPainter *painter, const QTransform &viewTransform, const QRectF &exposedScene)
{
    // The scene's list without its ordering pass: while the squares paint the shapes
    // Qt's scene holds no item for them, only these few. The overlays found are kept
    // until an item comes or goes, which changes the count or the hash of the addresses.
    const QList<QGraphicsItem *> all = m_view->scene()->items(Qt::SortOrder(-1));
    quint64 hash = 0;
    for (const QGraphicsItem *item : all) {
        quint64 h = quint64(quintptr(item)) * 0x9E3779B97F4A7C15ULL;
        hash += h ^ (h >> 29);
    }
    if (all.size() != m_listedCount || hash != m_listedHash) {
        m_overlays.clear();
        for (QGraphicsItem *item : all) {
            if (!item->parentItem() && !isTiledItem(item) && item->type() != ShapeLayerItem::Type)
                m_overlays.append(item);
        }
        m_listedCount = all.size();
        m_listedHash = hash;
    }
    QList<QGraphicsItem *> overlays;
    for (QGraphicsItem *item : qAsConst(m_overlays)) {
        if (!item->parentItem() && item->isVisible() && item->sceneBoundingRect().intersects(exposedScene))
            overlays.append(item);
    }
    std::stable_sort(overlays.begin(), overlays.end(),
                     [](const QGraphicsItem *a, const QGraphicsItem *b) { return a->zValue() < b->zValue(); });
    for (QGraphicsItem *item : qAsConst(overlays))
        paintItemTree(painter, item, viewTransform, m_view->viewport());
}

void CanvasTileCache::dropFarTiles(const QRect &visible)
{
    Level &level = m_levels.first();
    for (auto it = level.stale.begin(); it != level.stale.end();) {
        if (visible.contains(columnOf(it.key()), rowOf(it.key())))
            ++it;
        else
            it = level.stale.erase(it);
    }
    const int keep = visible.width() * visible.height() + kSpareTiles;
    if (level.tiles.size() <= keep)
        return;
    const QPointF centre = QRectF(visible).center();
    QVector<QPair<double, quint64>> byDistance;
    byDistance.reserve(level.tiles.size());
    for (auto it = level.tiles.cbegin(); it != level.tiles.cend(); ++it) {
        const double dx = columnOf(it.key()) - centre.x(), dy = rowOf(it.key()) - centre.y();
        byDistance.append({dx * dx + dy * dy, it.key()});
    }
    std::sort(byDistance.begin(), byDistance.end());
    for (int i = keep; i < byDistance.size(); ++i)
        level.tiles.remove(byDistance.at(i).second);
}

namespace {

// Takes the squares a painting within the rectangle reaches out of the level's
// squares; into stand-ins when given.
void takeTilesUnder(QHash<quint64, QImage> &tiles, const QTransform &zoom, const QRectF &sceneRect,
                    QHash<quint64, QImage> *standIns)
{
    if (tiles.isEmpty())
        return;
    auto take = [&](QHash<quint64, QImage>::iterator it) {
        if (standIns)
            standIns->insert(it.key(), it.value());
        return tiles.erase(it);
    };
    const QRectF mapped = zoom.mapRect(sceneRect);
    // Beyond the range of pixel coordinates (or not numbers): everything goes.
    const double limit = 1e9;
    const bool inRange = std::fabs(mapped.left()) < limit && std::fabs(mapped.right()) < limit &&
                         std::fabs(mapped.top()) < limit && std::fabs(mapped.bottom()) < limit;
    // A device cache reaches one pixel beyond the rounded bounds; one more for rounding.
    const QRect range = inRange ? tileRange(mapped.toAlignedRect().adjusted(-2, -2, 2, 2)) : QRect();
    if (!inRange || qint64(range.width()) * range.height() > tiles.size()) {
        for (auto it = tiles.begin(); it != tiles.end();) {
            if (!inRange || range.contains(columnOf(it.key()), rowOf(it.key())))
                it = take(it);
            else
                ++it;
        }
        return;
    }
    for (int row = range.top(); row <= range.bottom(); ++row) {
        for (int column = range.left(); column <= range.right(); ++column) {
            auto it = tiles.find(tileKey(column, row));
            if (it != tiles.end())
                take(it);
        }
    }
}

} // namespace

void CanvasTileCache::invalidate(const QRectF &sceneRect)
{
    if (sceneRect.isNull())
        return;
    dropKeptWork();
    // The level in view shows its old squares until they are painted again.
    for (int i = 0; i < m_levels.size(); ++i) {
        Level &level = m_levels[i];
        takeTilesUnder(level.tiles, level.zoom, sceneRect, i == 0 ? &level.stale : nullptr);
        dropSharedShapes(level, sceneRect);
    }
}

void CanvasTileCache::forgetDrawing()
{
    dropKeptWork();
    m_levels.clear();
}

void CanvasTileCache::invalidateAll()
{
    dropKeptWork();
    if (m_levels.isEmpty())
        return;
    while (m_levels.size() > 1)
        m_levels.removeLast();
    Level &level = m_levels.first();
    for (auto it = level.tiles.cbegin(); it != level.tiles.cend(); ++it)
        level.stale.insert(it.key(), it.value());
    level.tiles.clear();
    level.shapes.clear();
    level.shapeBytes = 0;
}

void CanvasTileCache::dropSharedShapes(Level &level, const QRectF &sceneRect)
{
    // A changed shape notes its own rectangle (before and after), which meets the one
    // it was painted with; a rectangle of no size still meets what it touches.
    if (level.shapes.isEmpty())
        return;
    const QRectF changed = sceneRect.normalized().adjusted(-1, -1, 1, 1);
    for (auto it = level.shapes.begin(); it != level.shapes.end();) {
        if (it->scene.intersects(changed) || !std::isfinite(changed.width()) || !std::isfinite(changed.height())) {
            level.shapeBytes -= it->image.sizeInBytes();
            it = level.shapes.erase(it);
        } else {
            ++it;
        }
    }
}
