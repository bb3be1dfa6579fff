#pragma once

#include <QLineF>

class CSVGDocument;
class EditSession;

// Taking shapes apart: the split tool cuts the selected shape along a line into
// closed pieces, the cut-curve tool opens its outline where vertices are marked.
// Each replaces the shape in one undo step and ends at tool 0.
class CSVGOutlineCutting
{
public:
    static void splitShapesByLine(CSVGDocument *document, EditSession &session, const QLineF &line);
    static void cutCurves(CSVGDocument *document, EditSession &session);
};
