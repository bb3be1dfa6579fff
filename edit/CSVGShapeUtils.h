#pragma once

#include "geometry/OutlineRecord.h"

#include <QList>
#include <QPainterPath>
#include <QString>

class CSVGDocument;
class CSVGElement;

// Element-aware members of the geometry helpers: shapes broken into outline
// records (one per sub-path, in document coordinates, all of non-negative
// orientation), and outline trees turned back into "path" elements or "g"
// groups for pieces with holes.
namespace CSVGUtils {

// The outline records of one shape element, in the order of its sub-paths.
QVector<OutlineRecord> elementOutlines(CSVGElement *element);

// Appends the records of element and of every shape below it, depth first;
// a "text" element contributes only its descendants' records.
void subtreeOutlines(CSVGElement *element, QVector<OutlineRecord> &records);

// A detached "path" element for the painter path with the drawing's stroke
// attributes; closed with a close-path when the path ends where it starts.
CSVGElement *createPathElement(CSVGDocument *document, const QPainterPath &path);

// The "position_id" an element built from record carries.
QString recordPositionId(const OutlineRecord &record);

// Nests the records, drops small top-level pieces ("NestingMinArea") and
// returns the built elements: detached "path" elements, and "g" groups
// (already appended to the root) for pieces with holes.
QList<CSVGElement *> outlinesToElements(CSVGDocument *document, QVector<OutlineRecord> records);

// The "g" of a piece with holes, appended to the root: holes first, the
// outer outline last.
CSVGElement *groupWithHoles(CSVGDocument *document, const OutlineRecord &record);

// The leaf shapes of element's subtree in document order.
QList<CSVGElement *> collectShapes(CSVGElement *element);

// text with every occurrence of search replaced; an empty search, or a
// replacement holding the search text, replaces nothing instead of
// looping for ever.
QString replaceAll(QString text, QString search, QString replacement);

} // namespace CSVGUtils
