#pragma once

#include "ShapeRecordTable.h"
#include "geometry/ShapeIndex.h"
#include "svg/context/CSVGRect.h"

#include <QGraphicsScene>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSet>

class CanvasHost;
class CSVGDocument;
class CSVGElement;
class CSVGElementShape;
class CanvasShapeRecord;
class EditSession;
class ShapeLayerItem;
class ShapeProxyItem;
class SVGGraphicsSelectionItem;

// The canvas scene of one document: a record per top-level shape (the canvas paints
// them from its squares), the page background and the selection frame; rebuilt inside
// the document's changed(). Qt's scene holds an item per shape only while it paints them.
class CSVGScene : public QGraphicsScene
{
    Q_OBJECT
public:
    // The session is the editing session of the canvas showing the scene (the tool, the
    // display flags, the paint changes); it outlives the scene.
    CSVGScene(CanvasHost *frame, EditSession *session);
    ~CSVGScene() override;

    void setDocument(CSVGDocument *document);
    CSVGDocument *document() const { return m_document; }
    EditSession *session() const { return m_session; }
    // area: when given, the item's rectangle is united into it for the caller to note
    // once, not noted here.
    CanvasShapeRecord *createItem(CSVGElementShape *shape, bool detached = false, QRectF *area = nullptr);
    QRectF canvasSceneRect() const;
    // Union of the item rectangles made since the document was bound.
    QRectF itemBounds() const { return m_itemBounds; }
    // Every item attached first: their users may look at the scene's own list.
    const ShapeRecordTable &itemMap();
    // A pass that makes this many items makes them detached: the canvas paints them from
    // its squares at once, and they join the scene in batches from the event loop.
    static constexpr int kDetachedItems = 1000;
    static constexpr int kAttachBatch = 2000;
    static constexpr qint64 kAttachSliceNs = 8 * 1000 * 1000;
    // Items made detached and not yet attached.
    int detachedItems() const { return m_detached.size() - m_attachedUpTo; }
    // Attaches every detached item, in the order they were made.
    void attachItems();
    // Whether Qt's scene paints the shapes: each attached record then has an item of
    // Qt's painting it with Qt's cache in device pixels, which the canvas's squares paint
    // as. While the canvas paints them from its squares Qt's scene holds none.
    void setShapeItemsCached(bool cached);
    SVGGraphicsSelectionItem *selectionFrame() const { return m_selectionFrame; }
    // The records whose rectangles meet a scene rectangle, lowest first, as the scene
    // stacks them; found through the scene's ShapeIndex of its records.
    QList<CanvasShapeRecord *> shapeItemsIn(const QRectF &sceneRect) const;
    // Whether any shape's bounds meet the rectangle: shapeItemsIn without the list.
    bool hasShapeItemIn(const QRectF &sceneRect) const;
    // Counts the document changes the scene has handled: an item that took its shape's
    // change within the present one is up to date.
    quint64 changeRound() const { return m_changeRound; }
    // An item's rectangle is about to change; then changed from old to its present one.
    void noteItemMoving(const CanvasShapeRecord *item);
    void noteItemMoved(CanvasShapeRecord *item, const QRectF &old);
    // Repaints the item of Qt's painting the record, if any.
    void updateItemShown(const CanvasShapeRecord *item);
    // An item took its shape's change within the present round: the round's own map
    // finds it again without a search of all items.
    void noteItemRefreshed(CanvasShapeRecord *item, const CSVGElement *shape);

    // The process-wide lock of the rebuild and of the view's painting.
    static QMutex &canvasMutex();

    // Above every shape: the selection frame, rulers and previews.
    static constexpr double kOverlayZ = 1e6;
    // Tells the views that the painting of shapes within this rectangle changed.
    void noteShapeArea(const QRectF &sceneRect) { emit shapeAreaChanged(sceneRect); }

signals:
    void shapeAreaChanged(const QRectF &sceneRect);
    void allShapesChanged();

public slots:
    void onDocumentChanged();
    void onElementAdded(CSVGElementShape *shape);
    void onElementRemoved(CSVGElementShape *shape);
    void forceClearDeviceCache();
    // Shapes the document moved in one pass, without marking them changed.
    void onShapesMoved(const QVector<CSVGElement *> &shapes);
    void onMarksFlipped(const QVector<QString> &ids);
    // Hands a shape's change, or its end, to the items that follow it.
    void onShapeChanged(CSVGElementShape *shape);
    void onShapeDeleted(CSVGElementShape *shape);

private slots:
    void attachSomeItems();

protected:
    void drawBackground(QPainter *painter, const QRectF &exposed) override;

private:
    // A drawing read anew: every record of the last one goes.
    void dropAllItems();
    void dropItem(CanvasShapeRecord *item);
    void attachItem(CanvasShapeRecord *item);
    // Every detached item joined: the list goes.
    void releaseDetachedList();
    // An item that joined the scene follows its shape, and is painted by Qt's scene
    // while that paints the shapes.
    void itemJoined(CanvasShapeRecord *item);
    void addProxy(const CanvasShapeRecord *item);
    // The scene takes the shape signals of the document of an item that joined (also after
    // it was bound to another, until a pass drops the item): not before, so that the first
    // pass over a drawing, whose shapes all change before they have items, emits to no one.
    void followShapesFor(const CanvasShapeRecord *item);
    void followShapesOf(CSVGDocument *document);
    // An item that joined following another shape than the one it was made for is kept apart.
    void noteIfStray(CanvasShapeRecord *item);
    // The item, if any, that the map holds for the shape and that follows it.
    CanvasShapeRecord *followerInMap(const CSVGElementShape *shape) const;
    // Updates the items of the changed shapes alone, when the drawing's top-level list
    // is the one the last pass over it saw; false when that pass must run.
    bool updateChangedItems(const QSet<const CSVGElement *> &changed);

    CanvasHost *m_frame;
    CSVGDocument *m_document = nullptr;
    EditSession *m_session;
    // The document whose shape signals the scene took last.
    QPointer<CSVGDocument> m_shapesFollowed;
    QRectF m_itemBounds;
    SVGGraphicsSelectionItem *m_selectionFrame = nullptr;
    // The parent of the items of Qt's that paint the records.
    ShapeLayerItem *m_shapeLayer = nullptr;
    ShapeRecordTable m_items;
    // Items that follow another shape than the one the map holds them for, by the shape
    // they follow.
    QMultiHash<const CSVGElementShape *, CanvasShapeRecord *> m_strayFollowers;
    // Records the map no longer holds (replaced by a record made for the same shape),
    // painted and freed by the scene as the others are.
    QSet<CanvasShapeRecord *> m_unmapped;
    // The items of Qt's painting the records, while Qt's scene paints the shapes.
    QHash<const CanvasShapeRecord *, ShapeProxyItem *> m_proxies;
    bool m_commentsShown = false;
    // The rebuild's count, stamped on the items it found.
    quint32 m_pass = 0;
    quint64 m_changeRound = 0;
    QSet<QString> m_intersecting;
    // The document's marks' revision when m_intersecting was last compared with them.
    quint64 m_marksRevision = ~quint64(0);
    QSet<CanvasShapeRecord *> m_showingOthers;
    // The items refreshed in round m_roundItemsAt, by their shapes.
    QHash<const CSVGElement *, CanvasShapeRecord *> m_roundItems;
    quint64 m_roundItemsAt = 0;
    // The top-level items by their rectangles, which the tool and the display flags widen
    // beyond their shapes' (Qt's own index is off). Squares of 128 units, which the
    // canvas's squares of painting were measured with; an item over more than 4096 of
    // them is looked at by every search.
    ShapeIndex<CanvasShapeRecord *> m_itemIndex{128.0, 4096};
    // Items are stacked in the order they were made (at one height).
    quint64 m_made = 0;
    // What the last pass over the top-level list found: a change of the list that
    // keeps both counts brings a new element, which is among the changed shapes.
    const CSVGElement *m_listedRoot = nullptr;
    quint64 m_listedDrawing = 0;
    int m_listedChildren = -1;
    int m_listedItems = -1;
    // Items made detached, attached from the front.
    QVector<CanvasShapeRecord *> m_detached;
    int m_attachedUpTo = 0;
    bool m_attachAsked = false;
    bool m_shapeItemsCached = false;
};
