#pragma once

#include <QLineF>
#include <QTransform>

class CSVGDocument;
class EditSession;

// The mirror-right tool: adds the mirror image of the selected shapes across a line
// as new paths (groups of paths for groups) in one undo step; the originals stay.
class CSVGMirrorCopy
{
public:
    static void mirrorRightAt(CSVGDocument *document, EditSession &session, const QLineF &line);
    // The reflection across the infinite line through line's two points.
    static QTransform reflectionAcross(const QLineF &line);
};
