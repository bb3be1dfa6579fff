#pragma once

#include "svg/context/CSVGMatrix.h"

class CSVGDocument;
class CSVGElementShape;
class CSVGElementUse;
class EditSession;
class QPainter;
class QPainterPath;
class QTransform;

// Draws shapes of a drawing with the canvas's conventions: outlines in black, violet
// when selected, red when intersecting, grey on a tear line; position colours and labels
// as the editing session's display flags say; the vertex, node and frame marks of the
// session's tool on selected shapes. Containers paint their children, small ones last;
// a "use" paints its target at its own place. Without a session the flags are off and
// the tool is the selection tool.
class ShapePainter
{
public:
    explicit ShapePainter(const EditSession *session = nullptr) : m_session(session) {}

    // interactive: the canvas's line width and marks; secondary: a shape of a container
    // after its largest one (white position colour, no label).
    void paint(QPainter *painter, CSVGElementShape *shape, const CSVGMatrix &matrix, bool selected,
               bool intersecting, bool interactive, bool secondary) const;
    // Every top-level shape of the drawing, plainly, from the painter's reset transform.
    void paintTopLevel(CSVGDocument &document, QPainter *painter, const CSVGMatrix &matrix = CSVGMatrix()) const;
    // "use" instances this thread left unpainted as drawing nothing or lying wholly
    // outside what the painter reaches.
    static quint64 usesCulled();

private:
    void paintUse(QPainter *painter, CSVGElementUse *use, const CSVGMatrix &matrix, bool selected,
                  bool intersecting, bool interactive, bool secondary) const;
    // Whether the instance drawn with this matrix would draw nothing the painter can show:
    // its target has nothing to draw, or lies wholly outside what the painter can reach,
    // marks and pen included.
    bool drawsNothingHere(QPainter *painter, CSVGElementUse *use, const CSVGMatrix &matrix, bool selected,
                          bool interactive) const;
    void paintOwn(QPainter *painter, CSVGElementShape *shape, const CSVGMatrix &matrix, bool selected,
                  bool intersecting, bool interactive, bool secondary) const;
    void paintContainer(QPainter *painter, CSVGElementShape *shape, const CSVGMatrix &matrix, bool selected,
                        bool intersecting, bool interactive) const;
    static void applyClipPath(QPainter *painter, CSVGElementShape *shape, const CSVGMatrix &matrix);
    void paintPositionAndLabel(QPainter *painter, CSVGElementShape *shape, const QPainterPath &outline,
                               bool secondary) const;
    // outline: the shape's outline, which outlineToPainter takes to the painter's coordinates.
    void paintMarkers(QPainter *painter, CSVGElementShape *shape, const CSVGMatrix &matrix,
                      const QPainterPath &outline, const QTransform &outlineToPainter, bool selected) const;
    // The canvas's line width: the pass's on this thread, else the setting's now.
    static int lineWidth();
    int tool() const;
    bool isMarkingTool() const;

    const EditSession *m_session;
};
