#pragma once

#include "svg/CSVGDocument.h"
#include "svg/context/SmallBlockPool.h"

#include <QGraphicsItem>
#include <QPointer>

class CSVGElement;
class CSVGElementShape;
class EditSession;

// The canvas item of one top-level shape. It finds its shape again by id (kept
// while the document's id table is unchanged), so an item whose shape has gone
// paints nothing. It is no QObject: its scene hands it the changes and the end of
// the shape it follows, so that an item costs no object of Qt's and no connection.
class CSVGGraphicsItem : public QGraphicsItem
{
public:
    // An item made detached paints as the others do but is in no scene and follows
    // no change until attach(): joining the scene costs most of an item.
    // The session, if any, is the canvas's: its tool and display flags decide the painting.
    CSVGGraphicsItem(CSVGElementShape *shape, const EditSession *session, QGraphicsItem *parent,
                     QGraphicsScene *scene, bool detached = false);
    // One item per top-level shape: taken from the model's pool as the shapes are.
    static void *operator new(std::size_t size) { return SmallBlockPool::take(size); }
    static void operator delete(void *block, std::size_t size) noexcept { SmallBlockPool::giveBack(block, size); }
    // Joins the scene (a top-level item) and follows its shape's changes.
    void attach(QGraphicsScene *scene);
    bool isAttached() const { return m_attached; }
    // The shape the item was made for: the scene's map holds the item under it.
    const CSVGElementShape *madeFor() const { return m_madeFor; }
    // The shape whose changes the item takes: the one found by id when it joined (mostly
    // the one it was made for), none before that or once it was deleted.
    const CSVGElementShape *followedShape() const { return m_followed; }
    CSVGDocument *document() const { return m_document; }

    enum { Type = UserType + 1 };
    int type() const override { return Type; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    CSVGElementShape *element() const;
    // Looks up what painting reads first (the shape, its style) and tells whether the
    // item may then be painted on another thread while the drawing stays still.
    bool readyToPaintOnAnyThread() const;
    QString elementId() const { return m_elementId; }
    // Recomputes the cached rectangle from the shape, the tool and the display flags.
    void refreshBounds();
    // The scene's last rebuild that found this item's shape in the drawing.
    quint32 scenePass() const { return m_scenePass; }
    void setScenePass(quint32 pass) { m_scenePass = pass; }
    // The place among the items of one height: the order they were made in.
    quint64 stackOrder() const { return m_stackOrder; }
    void setStackOrder(quint64 order) { m_stackOrder = order; }
    // The scene's round of change handling in which the item last took its shape's change.
    quint64 refreshedRound() const { return m_refreshedRound; }
    // Takes the shape's change as onElementChanged does; noteRound enters the item in
    // the scene's map of the round (for the scene's pass that follows a grid pass).
    void followChange(bool noteRound);

    // Asks Qt's scene to repaint the item where the scene paints it; hidden from the
    // scene (the canvas paints it from its squares) it asks nothing.
    void updateIfShown();

    // The followed shape changed.
    void onElementChanged();
    // The followed shape is being deleted: the item paints nothing from then on.
    void onElementDestroyed();

private:
    static CSVGElementShape *shapeOf(CSVGElement *element);
    QRectF computeBounds() const;
    void join(QGraphicsScene *scene, CSVGElementShape *shape);

    // Read together by the grid, the squares and each paint.
    QRectF m_bounds;
    quint64 m_stackOrder = 0;
    QPointer<CSVGDocument> m_document;
    const EditSession *m_session;
    // The last lookup by id and the id table's generation it was made at.
    mutable CSVGElementShape *m_foundShape = nullptr;
    mutable quint64 m_foundAt = 0;
    mutable bool m_found = false;
    bool m_attached = false;
    quint32 m_scenePass = 0;
    QString m_elementId;
    const CSVGElementShape *m_madeFor;
    const CSVGElementShape *m_followed = nullptr;
    quint64 m_refreshedRound = 0;
};
