#pragma once

#include <QPainterPath>
#include <QString>
#include <QVector>

class CSVGElement;

// One outline (or hole) of a piece: a single sub-path in document
// coordinates, with the outlines directly inside it once nested.
struct OutlineRecord
{
    CSVGElement *element = nullptr; // source shape, not owned; gives "position_id"
    QPainterPath path;
    bool closed = false;
    double area = 0.0;
    QVector<OutlineRecord> children;
    // "position_id" of an outline built without a source element (a joined
    // chain of open outlines); read only when element is null.
    QString positionId;
};

namespace CSVGUtils {

// Unsigned area of the record's fill polygon.
double outlineArea(const QPainterPath &path);

// Computes every record's area and sorts them, smallest first.
void sortOutlinesByArea(QVector<OutlineRecord> &records);

// Appends record to the children of the first record whose path contains
// it; false when none does.
bool insertIntoContainer(const OutlineRecord &record, QVector<OutlineRecord> &records);

// Nests records sorted by area into outline trees: each outline hangs under
// the smallest larger outline that contains it. Returns the top-level trees.
QVector<OutlineRecord> nestOutlines(QVector<OutlineRecord> sorted);

// Number of outlines in the tree below record (its holes, islands, ...).
int descendantCount(const OutlineRecord &record);

} // namespace CSVGUtils
