#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <QList>
#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QVector>
#include <QRectF>
#include <QStyleOptionGraphicsItem>
#include <QTransform>

#include "ShapeImagePool.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CanvasShapeRecord;
class CSVGView;
class QGraphicsItem;
class SliceWorkers;

// The canvas's page and shapes kept as images of fixed squares of the zoomed drawing.
// A repaint blits the squares in view and paints the other items (selection frame,
// rulers, previews) over them; a square is painted again only after a shape over it
// changed, or the page did. Each shape is painted into a square the way the scene
// paints an item with a device cache (alone on a transparent ground, then blended),
// so the canvas looks the same, pixel for pixel, as when the scene paints every item.
//
// The squares of a few zoom levels are kept, so that zooming back finds them. A
// repaint paints sharp squares for a bounded time only; a square still missing then
// is shown from a stand-in (its old painting after an edit, or the squares of other
// zoom levels scaled) and painted sharp by the repaints that follow, one after the other.
// A grab of the canvas (painting redirected into an image) waits for every square.
class CanvasTileCache
{
public:
    // Small enough that the one square a repaint paints at least stays within a frame.
    static constexpr int kTileSize = 128;
    // Squares kept beyond those in view, so that panning back finds them.
    static constexpr int kSpareTiles = 384;
    // Zoom levels kept besides the one in view; each keeps the squares it last showed.
    static constexpr int kOtherLevels = 3;
    // A repaint stops painting new squares after this time.
    static constexpr int kPaintBudgetMs = 8;
    // A repaint leaves a square unfinished after this time, at least one shape further
    // each time; the next repaint goes on from there.
    static constexpr int kSquareBudgetMs = 12;
    // A square after a repaint's first is left unfinished when the repaint reaches this
    // time, so that a repaint holds the window about a frame.
    static constexpr int kFrameMs = 14;
    // A shape far larger than the viewport is painted by blocks of this many squares a side.
    static constexpr int kBlockTiles = 4;
    // A shape whose image covers this many pixels is painted once for all its squares.
    static constexpr qint64 kSharedShapeArea = 16 * kTileSize * kTileSize;
    // Memory for the shapes of the zoom in view painted once and shared by their squares.
    static constexpr qint64 kSharedShapeBytes = 96 * 1024 * 1024;
    // Memory for the small shapes across the edges of the squares being painted.
    static constexpr qint64 kEdgeShapeBytes = 16 * 1024 * 1024;
    // The time one repaint may spend on new squares; at least one is painted each time.
    void setPaintBudget(int milliseconds) { m_budgetMs = milliseconds; }
    // The time after which a square is left unfinished.
    void setSquareBudget(int milliseconds) { m_squareBudgetMs = milliseconds; }
    // The threads that paint shapes ahead of their squares; none paints on this thread only.
    void setWorkers(SliceWorkers *workers) { m_workers = workers; }

    explicit CanvasTileCache(CSVGView *view);

    // Paints the exposed part of the viewport.
    void paint(const QRegion &exposed);

    // Drops the squares a shape's painting reaches within this rectangle (scene coordinates).
    void invalidate(const QRectF &sceneRect);
    void invalidateAll();
    // Drops every square of every zoom: another drawing was read in place of the one
    // they show, whose squares would stand in for the new one's only wrongly.
    void forgetDrawing();
    // Squares of the zoom level in view.
    int tileCount() const { return m_levels.isEmpty() ? 0 : m_levels.first().tiles.size(); }
    // Squares painted since the cache was made (those of plain ground take no painting).
    int tilesBuilt() const { return m_built; }
    // Squares in view that the last repaint showed from a stand-in, not yet sharp.
    int pendingTiles() const { return m_pending; }
    // Zoom levels holding squares, the one in view among them.
    int levelCount() const { return m_levels.size(); }
    // Shapes painted since the cache was made, once for all the squares they reach.
    int shapesPainted() const { return m_shapesPainted; }
    // Memory the squares of the zoom in view hold: squares showing the same plain
    // ground share theirs.
    qint64 squareBytes() const;

    // The items of Qt's painting the shapes while Qt's scene paints them; the squares
    // paint the shapes' records instead, and every other item over them.
    static bool isTiledItem(const QGraphicsItem *item);

private:
    // A shape painted alone, placed at its pixels of the zoomed drawing.
    struct ItemImage
    {
        QRect pixels;
        QImage image;
        // The item's rectangle when painted; an item made anew at a freed address differs.
        QRectF scene;
        // Or, for a shape painted ahead, its pixels in rows of pixels.width(), within the
        // memory of the run it was painted in (shared by the run's shapes).
        const quint32 *bits = nullptr;
        std::shared_ptr<const std::vector<quint32>> memory;
        // Those pixels as an image over the run's memory, not copied.
        QImage runPixels() const
        {
            return QImage(reinterpret_cast<const uchar *>(bits), pixels.width(), pixels.height(),
                          qsizetype(pixels.width()) * 4, QImage::Format_ARGB32_Premultiplied);
        }
    };
    // A shape for the workers to paint ahead, with what they need of it read on this thread.
    struct AheadJob
    {
        int index;
        CanvasShapeRecord *item;
        QTransform itemToPixels;
        ItemImage image;
        // Where the painted part lies: the painting thread's memory of the run, from offset.
        int slice = -1;
        size_t offset = 0;
    };
    // The shapes of items[from, to) the workers may paint.
    struct AheadJobs
    {
        int from = -1;
        int to = -1;
        QVector<AheadJob> jobs;
    };
    // Memory a thread paints one shape after the other on.
    struct ShapeCanvas
    {
        ShapeImagePool images;
        QVector<uchar> scratch;
        // The painted parts of the shapes painted ahead in one run, one after the other.
        std::vector<quint32> painted;
    };
    // A shape's image shared by squares: the item, and the block for a part of a large one.
    using SharedKey = QPair<quintptr, quint64>;
    // The squares of one zoom: sharp ones, and ones an edit made old, kept as stand-ins.
    struct Level
    {
        QTransform zoom;
        QPainter::RenderHints hints;
        QHash<quint64, QImage> tiles;
        QHash<quint64, QImage> stale;
        QRect shown;
        QHash<SharedKey, ItemImage> shapes;
        qint64 shapeBytes = 0;
    };

    // The brushes the ground about the page is painted with.
    struct GroundBrushes
    {
        QBrush viewport;
        QBrush view;
        QBrush scene;
        bool operator==(const GroundBrushes &other) const
        {
            return viewport == other.viewport && view == other.view && scene == other.scene;
        }
    };

    // True when the level in view changed.
    bool useLevel(const QTransform &zoom, QPainter::RenderHints hints);
    // False when the time given ran out before the square was done: squareBudgetMs
    // from the square's start, when a clock is given.
    bool buildTiles(const QVector<QPoint> &tiles, const QElapsedTimer *clock = nullptr,
                    qint64 squareBudgetMs = kSquareBudgetMs);
    // The square with the page under it, as the view's cached background holds it.
    QImage pageSquare(const QRect &square) const;
    // Enters the squares showing nothing but plain ground (clear of the page, no shape
    // reaching them) with one image for all; returns the others.
    QVector<QPoint> takeGroundSquares(const QVector<QPoint> &tiles);
    // False for a shape far larger than the viewport, painted by blocks of squares.
    bool paintedWhole(const QRect &pixels) const;
    // True for a small shape, painted on its own for each pass over squares it reaches
    // instead of once for the zoom.
    bool paintedAlone(const QRect &pixels) const;
    // The image refers to memory kept for the next shape: valid until then.
    ItemImage paintItem(CanvasShapeRecord *item, const QRect &square);
    // The shape painted at the pixels given, on the canvas's memory.
    static void paintShape(ShapeCanvas &canvas, CanvasShapeRecord *item, const QTransform &itemToPixels,
                           QPainter::RenderHints hints, ItemImage &own);
    // The small shapes of items[from, to) that meet the squares, painted on the worker
    // threads into images of their own; an entry stays empty for a shape left to paintItem.
    // Given a clock, the workers stop once it passes the square's budget: the result is
    // the first item they left (to when none), which a later run paints. When the
    // workers run, this thread first does meanwhile (if given), then paints with them.
    // The jobs prepared are taken when made for the same items.
    int paintAhead(const QList<CanvasShapeRecord *> &items, int from, int to, const QVector<QRect> &squares,
                   std::vector<std::optional<ItemImage>> &ahead, const QElapsedTimer *squareClock = nullptr,
                   qint64 squareBudgetMs = kSquareBudgetMs, const std::function<void()> &meanwhile = {},
                   AheadJobs *prepared = nullptr);
    // The small shapes of items[from, to) that meet the squares and that a worker may
    // paint: the items keep caches of their own that this first look fills.
    AheadJobs aheadJobs(const QList<CanvasShapeRecord *> &items, int from, int to, const QVector<QRect> &squares);
    // Whether blending the item into the squares takes no painting on this thread: its
    // image was painted ahead or kept from a square next to it, or it meets no square.
    bool blendsWithoutPainting(const CanvasShapeRecord *item, const QVector<QRect> &squares,
                               const std::optional<ItemImage> *ahead) const;
    // A copy of the painted part alone.
    static void keepPaintedPart(ItemImage &image);
    // The painted part alone, copied into the canvas's memory of the run.
    static void keepPaintedPartIn(ShapeCanvas &canvas, int slice, AheadJob &job);
    // A small shape across a square's edge painted since the last change, while the
    // item is where it was painted (one made anew at a freed address is not).
    const ItemImage *keptEdgeShape(const CanvasShapeRecord *item, const QRectF &scene) const;
    // The shape's image for a square, from the shared ones when it reaches several.
    // A shape painted ahead is taken from ahead instead of painted here.
    const ItemImage *itemImageFor(CanvasShapeRecord *item, const QRect &reach, const QRect &square,
                                  std::optional<ItemImage> &own, std::optional<ItemImage> *ahead);
    static void dropSharedShapes(Level &level, const QRectF &sceneRect);
    void paintStandIns(QPainter *painter, const QRegion &targets, const QPoint &offset);
    // Drops the picture of the stand-ins and the square left unfinished: the view
    // zoomed, or shapes changed.
    void dropKeptWork();
    void dropEdgeShapes();
    void paintOverlays(QPainter *painter, const QTransform &viewTransform, const QRectF &exposedScene);
    void dropFarTiles(const QRect &visible);
    void askForSharpening();

    CSVGView *m_view;
    // The first level is the one in view.
    QList<Level> m_levels;
    // What the squares were painted for.
    QTransform m_zoom;
    QPainter::RenderHints m_hints;
    QRectF m_page;
    int m_built = 0;
    int m_shapesPainted = 0;
    int m_pending = 0;
    // The stand-ins of the view as last made, the view's offset then and the part made.
    QImage m_standIn;
    QPoint m_standInOffset;
    QRegion m_standInMade;
    // A square a repaint ran out of time in: its painting so far, its shapes and the
    // next one to paint.
    struct Unfinished
    {
        QPoint tile;
        QImage image;
        QList<CanvasShapeRecord *> items;
        int next = 0;
        // The shapes of items[aheadFrom, aheadTo) painted ahead, those not yet used.
        std::vector<std::optional<ItemImage>> ahead;
        int aheadFrom = 0;
        int aheadTo = 0;
    };
    Unfinished m_unfinished;
    // Small shapes across the edge of a square painted since the last change, kept for
    // the squares next to it: each is painted once, not once for every square it reaches.
    QHash<const CanvasShapeRecord *, ItemImage> m_edgeShapes;
    qint64 m_edgeShapeBytes = 0;
    // The records entered in m_edgeShapes bear this round (CanvasShapeRecord::keptRound).
    quint32 m_edgeRound = 1;
    // Kept between shape paintings: this thread's, and each worker slice's.
    ShapeCanvas m_canvas;
    std::vector<std::unique_ptr<ShapeCanvas>> m_sliceCanvases;
    SliceWorkers *m_workers;
    // A square of the ground about the page and the brushes it was painted with.
    QImage m_ground;
    GroundBrushes m_groundBrushes;
    bool m_sharpeningAsked = false;
    int m_budgetMs = kPaintBudgetMs;
    int m_squareBudgetMs = kSquareBudgetMs;
    // The scene's items other than shapes, and the count and address hash of the item
    // list they were found in.
    QList<QGraphicsItem *> m_overlays;
    int m_listedCount = -1;
    quint64 m_listedHash = 0;
};
