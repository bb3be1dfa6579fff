#pragma once

#include "svg/context/CSVGMatrix.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>

class CActionComposite;
class CSVGDocument;
class EditSession;
class CSVGElement;

// What the vertex tools share when they rebuild shapes from outline polygons.
namespace NodeTools {

// The inverse of m; false, out unchanged, for a singular or non-finite matrix.
bool inverse(const CSVGMatrix &m, CSVGMatrix &out);
// The "transform" that keeps a child given in document coordinates in place under
// parent: the inverse of the parent's accumulated matrix. False when it has none.
bool compensatingTransform(CSVGElement *parent, QString &text);
// A scene point in the element's own coordinates.
QPointF toLocal(CSVGElement *element, const QPointF &point);
// A detached "path" through the points, closed on request, styled with the drawing
// defaults and carrying source's "position_id".
CSVGElement *polygonPath(CSVGDocument *document, const QPolygonF &points, bool close, CSVGElement *source);
// The same for several sub-paths; one whose last point repeats its first is closed.
CSVGElement *polygonsPath(CSVGDocument *document, const QList<QPolygonF> &polygons, CSVGElement *source);
// Gives element, built in document coordinates, the transform that keeps it in place
// under parent. False when parent's matrix has no inverse.
bool placeUnder(CSVGElement *element, CSVGElement *parent);
// Puts a new "g" at the root in place of group: copies of kept, then added (given in
// document coordinates), recording each addition in composite; selects the new group.
// Null, nothing changed, when the group's matrix has no inverse.
CSVGElement *rebuildGroup(CSVGDocument *document, CActionComposite *composite, CSVGElement *group,
                          const QList<CSVGElement *> &kept, const QList<CSVGElement *> &added);
// The line is long enough to take a direction from: not shorter than the pick tolerance.
bool isUsableLine(const EditSession &session, const QPointF &a, const QPointF &b);

} // namespace NodeTools
