#pragma once

#include "ElementMark.h"
#include "svg/context/CSVGMatrix.h"
#include "svg/context/CSVGRect.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

class CSVGDocument;
class EditSession;
class CSVGElement;

// Small queries the canvas and the tools share: what is selected, what lies
// under a point or in a band, view-to-document mapping, axis constraint and
// regular polygons. None of them records undo actions.
class CSVGSelectionQueries
{
public:
    // The one selected element (or the picked element inside it when asked and
    // present); null unless exactly one element is selected.
    static CSVGElement *singleSelection(CSVGDocument *document, bool preferPicked);
    static CSVGElement *firstSelected(CSVGDocument *document);
    // Top-level shapes inside or crossing the rectangle, topmost first; a shape
    // that wholly encloses the rectangle is not found.
    static QVector<CSVGElement *> shapesCrossingRect(CSVGDocument *document, const CSVGRect &rect);
    static ElementMark handleAt(CSVGDocument *document, EditSession &session, const QPointF &point);
    static QPointF constrainToAxis(const QPointF &anchor, const QPointF &point);
    static QPoint mapToDocument(CSVGDocument *document, EditSession &session, int x, int y);
    static QString selectionWidthText(CSVGDocument *document);
    static QString selectionHeightText(CSVGDocument *document);
    static QString filePath(CSVGDocument *document, EditSession &session);
    static void setFileFolder(CSVGDocument *document, EditSession &session, const QString &folder);
    // Topmost unlocked shape hit at the point, or null.
    static CSVGElement *elementAt(CSVGDocument *document, int x, int y);
    static CSVGElement *hitTestTree(CSVGElement *element, int x, int y);
    static bool isNodeTool(CSVGDocument *document);
    static QList<QPointF> regularPolygonFromEdge(const QList<QPointF> &points);
    static QList<QPointF> regularPolygonVertices(const QPointF &centre, const QPointF &first, int count);
};
