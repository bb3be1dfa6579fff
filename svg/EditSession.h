#pragma once

#include "DocumentEditingState.h"
#include "DocumentToolState.h"
#include "PaintChangeListener.h"
#include "svg/context/CSVGMatrix.h"

#include <QObject>
#include <QPointer>
#include <QSet>

class CSVGDocument;
class CSVGElement;
class CSVGRotation;

// The editing state of one canvas over its drawing: what the mouse tools remember,
// the view matrix and pick tolerance, the display flags, the rotation drag and what
// changed for painting since the canvas last asked. The canvas owns it and has it follow
// its drawing; the drawing knows it only as its editing state and paint listener.
class EditSession final : public QObject, public DocumentEditingState, public PaintChangeListener
{
    Q_OBJECT
public:
    EditSession();
    ~EditSession() override;

    // Follows this drawing (none with null): its tool and scene-dirty flag are this
    // session's, its clearing ends a gesture, its reading shows the grid and ruler, and
    // this session's stateChanged() and toolChanged() are announced as the drawing's.
    void follow(CSVGDocument *document);
    CSVGDocument *document() const { return m_document; }

    // The current tool id: what a press, a move and a release on the canvas do.
    int currentTool() const override { return m_currentTool; }
    // Stores a different tool id and emits toolChanged(). Finishing a shape that a drawing
    // tool left open belongs to the drawing tools' switch, which builds on this.
    void setTool(int tool) override;
    // Changes the tool id without announcing it (a drawing tool passing to its next step).
    void setToolSilently(int tool) { m_currentTool = tool; }
    // The marking tools: 21, 22, 23 and 27 to 31.
    bool isDrawingTool() const override;
    // Set when an operation changed the drawing: the canvas rebuilds its scene and repaints.
    bool isSceneDirty() const override { return m_sceneDirty; }
    void setSceneDirty(bool dirty) override { m_sceneDirty = dirty; }

    DocumentToolState &toolState() { return m_toolState; }
    const DocumentToolState &toolState() const { return m_toolState; }
    // Forgets the shape and the handles a gesture held, when the drawing is emptied.
    void forgetGesture();

    CSVGMatrix viewMatrix() const { return m_viewMatrix; }
    void setViewMatrix(const CSVGMatrix &m) { m_viewMatrix = m; }
    double snapTolerance() const { return m_snapTolerance; }
    void setPickTolerance(double tolerance) { m_snapTolerance = tolerance; }

    bool isPositionColorShown() const { return m_showPositionColour; }
    bool isCommentShown() const { return m_showComment; }
    bool isGridShown() const { return m_showGrid; }
    bool isRulerShown() const { return m_showRuler; }
    // The display flags; each setter stores the value and emits stateChanged().
    void setShowGrid(bool on);
    void setShowRule(bool on);
    void setOrientation(bool on);
    void setShowPositionColor(bool on);
    void setShowComment(bool on);
    // A drawing read anew shows its grid and ruler; nothing is announced.
    void showGridAndRuler();

    // What a canvas must paint again: the top-level shapes marked changed since it last
    // asked, and whether something outside them (definitions, styles) changed, which
    // may change any shape. Recorded only while a canvas asks for it: the session is
    // then the followed drawing's paint listener.
    struct PaintChanges
    {
        QSet<const CSVGElement *> shapes;
        bool everything = false;
    };
    void setPaintChangeTracking(bool on);
    bool isTrackingPaintChanges() const { return m_trackPaintChanges; }
    PaintChanges takePaintChanges();
    void notePaintedShape(const CSVGElement *topLevel) override { m_paintChanges.shapes.insert(topLevel); }
    void notePaintEverything() override { m_paintChanges.everything = true; }
    void forgetPaintedShape(const CSVGElement *element) override { m_paintChanges.shapes.remove(element); }

    // The interactive rotation of the editing layer (a QObject); the session owns it and
    // deletes it with itself. Its class lives above this library, hence the template.
    template <class Rotation = CSVGRotation>
    Rotation *rotation() const
    {
        return static_cast<Rotation *>(m_rotation);
    }
    // Deletes the previous one.
    void setRotation(QObject *rotation);
    void deleteRotation() { setRotation(nullptr); }

signals:
    void stateChanged();
    void toolChanged();

private:
    // The drawing's notices, for as long as it is followed.
    void dropActiveHandle() { m_toolState.activeHandle = HighlightNode(); }
    void registerOn(CSVGDocument *document, bool on);
    void registerAsPaintListener(CSVGDocument *document, bool on);

    QPointer<CSVGDocument> m_document;
    int m_currentTool = 0;
    bool m_sceneDirty = false;
    DocumentToolState m_toolState;
    CSVGMatrix m_viewMatrix;
    double m_snapTolerance = 5.0;
    bool m_showGrid = true;
    bool m_showRuler = true;
    bool m_showPositionColour = false;
    bool m_showComment = false;
    bool m_trackPaintChanges = false;
    PaintChanges m_paintChanges;
    QObject *m_rotation = nullptr;
};
