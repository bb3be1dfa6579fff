#pragma once

#include "svg/CSVGCuttingRecords.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <memory>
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

// One segment of a segmented cutting job as a drawing in memory; a refused
// segment has none.
struct CutSegmentDrawing
{
    std::unique_ptr<CSVGDocument> document;
    bool refused = false;
};

// Turns a drawing into cut paths for segmented jobs: outlines flattened to
// polylines, clipped into consecutive windows of the segment length.
namespace CSVGCutPreparation {

// Union of the bounds of the root's top-level shapes.
QRectF contentBounds(CSVGDocument *document);

// One SVG text per window of the segment length, each segment moved to start
// at x 0; empty when the segment length is not positive, there is no root
// or the drawing fits into one segment. The document is left untouched.
QVector<CutSegment> prepareCutDocument(CSVGDocument *document, double segmentLength, bool endMark);
// The same segments as drawings, not written out: what each text above reads
// back into. The document is neither copied nor changed: it may be the plot
// dialog's own copy, kept for the next job.
std::vector<CutSegmentDrawing> prepareCutSegments(CSVGDocument *document, double segmentLength, bool endMark);

} // namespace CSVGCutPreparation
