#pragma once

#include <QHash>
#include <QList>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QVector>
#include <QRectF>
#include <QTransform>

class CSVGView;
class QGraphicsItem;
class QRegion;

// The canvas's page and shapes kept as images of fixed squares of the zoomed drawing.
// A repaint blits the squares in view and paints the other items (selection frame,
// rulers, previews) over them; a square is painted again only after a shape over it
// changed, or the zoom or the page did. Each shape is painted into a square the way
// the scene paints an item with a device cache (alone on a transparent ground, then
// blended), so the canvas looks the same, pixel for pixel, as when the scene paints
// every item.
class CanvasTileCache
{
public:
    static constexpr int kTileSize = 256;
    // Squares kept beyond those in view, so that panning back finds them.
    static constexpr int kSpareTiles = 96;

    explicit CanvasTileCache(CSVGView *view);

    // Paints the exposed part of the viewport.
    void paint(const QRegion &exposed);

    // Drops the squares a shape's painting reaches within this rectangle (scene coordinates).
    void invalidate(const QRectF &sceneRect);
    void invalidateAll() { m_tiles.clear(); }
    int tileCount() const { return m_tiles.size(); }
    // Squares painted since the cache was made.
    int tilesBuilt() const { return m_built; }

    // The items kept in the squares (the shapes); every other item is painted over them.
    static bool isTiledItem(const QGraphicsItem *item);

private:
    // A shape painted alone, placed at its pixels of the zoomed drawing.
    struct ItemImage
    {
        QRect pixels;
        QImage image;
        // False when only the part near one square was painted.
        bool whole = true;
    };

    void buildTiles(const QVector<QPoint> &tiles);
    ItemImage paintItem(QGraphicsItem *item, const QRect &square) const;
    void paintOverlays(QPainter *painter, const QTransform &viewTransform, const QRectF &exposedScene);
    void dropFarTiles(const QRect &visible);

    CSVGView *m_view;
    // What the squares were painted for.
    QTransform m_zoom;
    QPainter::RenderHints m_hints;
    QRectF m_page;
    QHash<quint64, QImage> m_tiles;
    int m_built = 0;
    // The scene's items other than shapes, and the count and address hash of the item
    // list they were found in.
    QList<QGraphicsItem *> m_overlays;
    int m_listedCount = -1;
    quint64 m_listedHash = 0;
};
