#pragma once

#include "svg/context/CSVGRect.h"

#include <QRectF>
#include <QString>

class CSVGDocument;

// The plot output of a drawing: the check that its pieces may be cut, and the SVG
// text of the pieces on the page in cutting order, optionally closed by the end line
// and cut into frame-wide polyline bands.
class PlotOutput
{
public:
    // Plot output: the top-level shapes wholly on the page in cutting order, optionally
    // closed by the end line and cut into frame-wide polyline bands; empty when pieces
    // on the page intersect.
    static QString exportSvgText(CSVGDocument *document, int frameWidth, double frameOverlap, int firstFrame,
                                 int lastFrame, bool plotEnd);
    // Plot output without the declaration: the pieces wholly inside clip (none when clip is empty).
    static QString plotText(CSVGDocument *document, const CSVGRect &clip, int frameWidth, double frameOverlap,
                            int firstFrame, int lastFrame, bool plotEnd);
    // The plot output made of a document in place: only its top-level shapes
    // wholly inside clip stay, in cutting order, then the end line (placed by
    // the page height) and the frame bands. plotText writes what this leaves
    // of a copy.
    static void keepPlotPieces(CSVGDocument *document, const CSVGRect &clip, int frameWidth, double frameOverlap,
                               int firstFrame, int lastFrame, bool plotEnd, double pageHeight);
    // False, after the warning "Some pieces has intersected!", when a top-level shape on
    // the page was found intersecting by the last check or one crosses the page border.
    static bool warnPiecesIntersect(CSVGDocument *document);
    // Replaces every child of the root by cut polylines of the frames first to last of
    // the band's width (each extended by overlap), at their own coordinates.
    static void buildCutPolylines(CSVGDocument *document, const QRectF &band, double overlap, int first, int last);
};
