#pragma once

#include "PieceRecord.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <vector>

class CSVGDocument;
class CSVGElement;

// One segment of a segmented cutting job. A refused segment (its polylines
// cross its page border; the warning has been shown) has an empty text and
// must stop the job: it is not the same as an empty window, whose text is
// an empty page.
struct CutSegment
{
    QString svgText;
    bool refused = false;
};

// Turns a drawing into cut paths for segmented jobs: outlines flattened to
// polylines, clipped into consecutive windows of the segment length.
namespace CSVGCutPreparation {

// Piece records of the shapes in list order; null entries and non-shapes
// are skipped.
PieceRecordSet buildPieceRecords(std::vector<CSVGElement *> shapes, double factor, double stripWidth);

// The "SegmentLength" setting (default 500).
double segmentLengthSetting();

// The window list of one element: its flattened outline clipped into
// windows from window on.
std::vector<QVector<QPolygonF>> segmentOutlines(CSVGElement *element, const QRectF &window, double overlap);

// Replaces every child of the document's root by cut polylines of the
// windows f to g (at their own coordinates).
void buildCutPolylines(CSVGDocument *document, const QRectF &window, double overlap, int first, int last);

// Adds one cut polyline element to the document's root, with the drawing
// defaults of defaults (the document itself when null).
CSVGElement *addCutPolyline(CSVGDocument *document, const QPolygonF &polyline,
                            const CSVGDocument *defaults = nullptr);

// Reorders the children of root into cutting order; inside each top-level
// group the largest child (by bounding-box area) comes last.
void orderForCutting(CSVGElement *root, double segmentLength);

// Union of the bounds of the root's top-level shapes.
QRectF contentBounds(CSVGDocument *document);

// One SVG text per window of the segment length, each segment moved to start
// at x 0; empty when the segment length is not positive, there is no root
// or the drawing fits into one segment. The document is left untouched
// (apart from the writer's root attributes).
QVector<CutSegment> prepareCutDocument(CSVGDocument *document, double segmentLength, bool endMark);

} // namespace CSVGCutPreparation
