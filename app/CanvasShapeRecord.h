#pragma once

#include "svg/CSVGDocument.h"
#include "svg/context/SmallBlockPool.h"

#include <QPointer>
#include <QRectF>

class CSVGElement;
class CSVGElementShape;
class CSVGScene;
class EditSession;
class QPainter;

// The canvas's record of one top-level shape: its rectangle, its place in the stack and
// its painting. It finds its shape again by id (kept while the document's id table is
// unchanged), so a record whose shape has gone paints nothing. It is no item of Qt's:
// the canvas paints it from its squares, and its scene hands it the changes and the end
// of the shape it follows. Only while Qt's scene paints the shapes does the scene give
// each record an item of Qt's that paints it (ShapeProxyItem).
class CanvasShapeRecord
{
public:
    // A record made detached paints as the others do but follows no change until
    // attach(). The scene's session, if any, is the canvas's: its tool and display
    // flags decide the painting.
    CanvasShapeRecord(CSVGElementShape *shape, CSVGScene *scene, bool detached = false);
    CanvasShapeRecord(const CanvasShapeRecord &) = delete;
    CanvasShapeRecord &operator=(const CanvasShapeRecord &) = delete;
    // One record per top-level shape: taken from the model's pool as the shapes are.
    static void *operator new(std::size_t size) { return SmallBlockPool::take(size); }
    static void operator delete(void *block, std::size_t size) noexcept { SmallBlockPool::giveBack(block, size); }
    // Follows its shape's changes from now on.
    void attach();
    bool isAttached() const { return m_attached; }
    // The shape the record was made for: the scene's map holds it under it.
    const CSVGElementShape *madeFor() const { return m_madeFor; }
    // The shape whose changes the record takes: the one found by id when it joined (mostly
    // the one it was made for), none before that or once it was deleted.
    const CSVGElementShape *followedShape() const { return m_followed; }
    CSVGDocument *document() const { return m_document; }

    // The painting's rectangle in scene coordinates; a record has no transform of its own.
    QRectF boundingRect() const { return m_bounds; }
    QRectF sceneBoundingRect() const { return m_bounds; }
    // Images lie below the other shapes.
    qreal zValue() const { return m_behind ? -100 : 0; }
    // Paints the shape in scene coordinates with the selection and mark state.
    void paint(QPainter *painter) const;
    CSVGElementShape *element() const;
    // Looks up what painting reads first (the shape, its style) and tells whether the
    // record may then be painted on another thread while the drawing stays still.
    bool readyToPaintOnAnyThread() const;
    // Stamped by the canvas painting the scene (one to a scene) when it keeps the
    // record's painting for the next square, with the round of that keeping: a record
    // bearing another round is not kept.
    quint32 keptRound() const { return m_keptRound; }
    void setKeptRound(quint32 round) { m_keptRound = round; }
    QString elementId() const { return m_elementId; }
    // Asks the processor ahead for what deleting the record writes besides the record:
    // its id's count (see CSVGScene's end).
    void prefetchForDelete() const
    {
        __builtin_prefetch(const_cast<QString &>(m_elementId).data_ptr(), 1);
    }
    // Recomputes the cached rectangle from the shape, the tool and the display flags.
    void refreshBounds();
    // The scene's last rebuild that found this record's shape in the drawing.
    quint32 scenePass() const { return m_scenePass; }
    void setScenePass(quint32 pass) { m_scenePass = pass; }
    // The place among the records of one height: the order they were made in.
    quint64 stackOrder() const { return m_stackOrder; }
    void setStackOrder(quint64 order) { m_stackOrder = order; }
    // For sorting records into the order they stack in.
    static bool stacksBelow(const CanvasShapeRecord *a, const CanvasShapeRecord *b)
    {
        return a->m_stackOrder < b->m_stackOrder;
    }
    // The scene's round of change handling in which the record last took its shape's change.
    quint64 refreshedRound() const { return m_refreshedRound; }
    // Takes the shape's change as onElementChanged does; noteRound enters the record in
    // the scene's map of the round (for the scene's pass that follows a grid pass).
    void followChange(bool noteRound);

    // Asks Qt's scene to repaint the record where Qt's scene paints it.
    void updateIfShown();

    // The followed shape changed.
    void onElementChanged();
    // The followed shape is being deleted: the record paints nothing from then on.
    void onElementDestroyed();

private:
    static CSVGElementShape *shapeOf(CSVGElement *element);
    const EditSession *session() const;
    // The scene once the record joined it: it is told of moves and changes from then on.
    CSVGScene *joinedScene() const { return m_attached ? m_scene : nullptr; }
    QRectF computeBounds() const;
    void join(CSVGElementShape *shape);

    // Read together by the grid, the squares and each paint.
    QRectF m_bounds;
    quint64 m_stackOrder = 0;
    QPointer<CSVGDocument> m_document;
    CSVGScene *m_scene;
    // The last lookup by id and the id table's generation it was made at.
    mutable CSVGElementShape *m_foundShape = nullptr;
    mutable quint64 m_foundAt = 0;
    quint32 m_scenePass = 0;
    mutable bool m_found = false;
    bool m_attached = false;
    bool m_behind = false;
    quint32 m_keptRound = 0;
    QString m_elementId;
    const CSVGElementShape *m_madeFor;
    const CSVGElementShape *m_followed = nullptr;
    quint64 m_refreshedRound = 0;
};
