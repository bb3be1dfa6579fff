#include "OutlineRecord.h"

#include "PolygonClipping.h"

#include <algorithm>

namespace CSVGUtils {

double outlineArea(const QPainterPath &path)
{
    return polygonArea(path.toFillPolygon());
}

void sortOutlinesByArea(QVector<OutlineRecord> &records)
{
    for (OutlineRecord &r : records)
        r.area = outlineArea(r.path);
    std::stable_sort(records.begin(), records.end(),
                     [](const OutlineRecord &a, const OutlineRecord &b) { return a.area < b.area; });
}

bool insertIntoContainer(const OutlineRecord &record, QVector<OutlineRecord> &records)
{
    for (OutlineRecord &candidate : records) {
        if (candidate.path.contains(record.path)) {
            candidate.children.append(record);
            return true;
        }
    }
    return false;
}

QVector<OutlineRecord> nestOutlines(QVector<OutlineRecord> sorted)
{
    // Taking from the front, smallest first, puts each outline under the
    // smallest remaining outline that contains it. Working from the back of
    // a reversed vector avoids shifting the whole vector per step.
    std::reverse(sorted.begin(), sorted.end());
    // A container's box holds the contained outline's box: comparing the
    // boxes first spares most of the costly path tests on large drawings.
    QVector<QRectF> boxes;
    boxes.reserve(sorted.size());
    for (const OutlineRecord &r : sorted)
        boxes.append(r.path.boundingRect());
    QVector<OutlineRecord> trees;
    while (!sorted.isEmpty()) {
        OutlineRecord record = sorted.takeLast();
        const QRectF box = boxes.takeLast();
        bool placed = false;
        for (int i = sorted.size() - 1; i >= 0; --i) {
            if (boxes.at(i).contains(box) && sorted[i].path.contains(record.path)) {
                sorted[i].children.append(record);
                placed = true;
                break;
            }
        }
        if (!placed)
            trees.append(record);
    }
    return trees;
}

int descendantCount(const OutlineRecord &record)
{
    int n = 0;
    for (const OutlineRecord &c : record.children)
        n += 1 + descendantCount(c);
    return n;
}

} // namespace CSVGUtils
