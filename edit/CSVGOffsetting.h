#pragma once

#include <QList>
#include <QPolygonF>
#include <QString>

class CActionComposite;
class CSVGDocument;
class CSVGElement;
class CSVGElementShape;

// The "Expand" command: each selected piece is replaced by one "path" along
// its outline grown (or shrunk) by a distance, in one undo step. The piece
// choice and the replacement path are shared with the partial expand and
// the tear line.
class CSVGOffsetting
{
public:
    // jointype and endtype are Clipper's join and end types (round, closed polygon).
    static void offsetSelection(CSVGDocument *document, double delta, double roundPrecision, int jointype = 1,
                                int endtype = 0);

    // The leaf shape of element's subtree with the largest untransformed
    // bounding box (a later one only when strictly larger), else element
    // itself when it is a shape; null otherwise.
    static CSVGElementShape *largestShape(CSVGElement *element);

    // Of polygons, the one with the largest bounding box, the first on ties.
    static QPolygonF largestPolygon(const QList<QPolygonF> &polygons);

    // A detached "path" with the drawing's current stroke and fill, the
    // position id, and the polygon's points as move and lines.
    static CSVGElement *polygonPath(CSVGDocument *document, const QPolygonF &polygon, const QString &positionId);

    // Puts path, whose points are in document coordinates, in place of
    // shape: last child of shape's parent, compensating a "g" parent's
    // matrix (identityTransform: "transform" is set under other parents
    // too), recorded as add and delete in composite. False, with nothing
    // changed, when the parent's matrix has no inverse.
    static bool replaceShape(CSVGDocument *document, CActionComposite *composite, CSVGElement *shape,
                             CSVGElement *path, bool identityTransform);

    // Pushes composite when it holds actions, else deletes it. True when pushed.
    static bool pushUnlessEmpty(CSVGDocument *document, CActionComposite *composite);
};
