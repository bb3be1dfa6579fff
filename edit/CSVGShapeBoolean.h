#pragma once

#include "geometry/OutlineRecord.h"

#include <QList>
#include <QPainterPath>

#include <polyclipping/clipper.hpp>

class CSVGDocument;
class CSVGElement;

// The program's clipping object: shapes become Clipper paths (outlines with
// their holes in opposite orientation), a union or difference runs, and the
// solution becomes new "path" elements (or "g" groups for pieces with holes)
// in the document's root. Lives on the stack for one operation; records no
// undo actions (its callers do).
class CSVGShapeBoolean : public ClipperLib::Clipper
{
public:
    explicit CSVGShapeBoolean(CSVGDocument *document);

    // Adds the tree's outline as a closed subject path and its descendants,
    // alternating the orientation at each level.
    void addShapePaths(const OutlineRecord &tree, bool reversed);

    QList<CSVGElement *> unite(const QList<CSVGElement *> &shapes, bool close);
    QList<CSVGElement *> subtract(CSVGElement *shape, const QPainterPath &cutter, bool close);

    // Replaces the selected shapes by their union as one undo step.
    static void mergeSelection(CSVGDocument *document);

private:
    void addShape(CSVGElement *shape);
    QList<CSVGElement *> buildResults(ClipperLib::ClipType type, bool close);

    CSVGDocument *m_document;
    CSVGElement *m_source = nullptr;
};
