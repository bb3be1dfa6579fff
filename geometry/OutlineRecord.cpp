#include "OutlineRecord.h"

#include "PolygonClipping.h"

#include <algorithm>
#include <cmath>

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

namespace {

// Finds, for each outline, the first later (so not smaller) outline whose
// box holds its box. Boxes sit in the cells of a grid they cover; a
// container's box holds the contained box's centre, so only the centre's
// cell and the boxes too wide for the grid need a look.
class ContainerIndex
{
public:
    explicit ContainerIndex(const QVector<QRectF> &boxes) : m_boxes(boxes)
    {
        QRectF bounds;
        for (const QRectF &b : boxes) {
            if (!std::isfinite(b.left()) || !std::isfinite(b.top()) || !std::isfinite(b.right()) ||
                !std::isfinite(b.bottom()))
                return; // no grid: every outline is a candidate
            bounds |= b;
        }
        m_side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(boxes.size()))), 1, 1024);
        m_origin = bounds.topLeft();
        m_scaleX = bounds.width() > 0.0 ? m_side / bounds.width() : 0.0;
        m_scaleY = bounds.height() > 0.0 ? m_side / bounds.height() : 0.0;
        m_cells.resize(m_side * m_side);
        for (int j = 0; j < boxes.size(); ++j) {
            const QRectF &b = boxes.at(j);
            const int x0 = cellX(b.left()), x1 = cellX(b.right());
            const int y0 = cellY(b.top()), y1 = cellY(b.bottom());
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) {
                m_wide.append(j);
                continue;
            }
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    m_cells[y * m_side + x].append(j);
        }
        m_indexed = true;
    }

    // Calls accept(j) for every j > i whose box holds box i, in ascending
    // order, until it returns true; returns that j or -1.
    template<typename Accept>
    int firstContainer(int i, Accept accept) const
    {
        const QRectF &box = m_boxes.at(i);
        if (!m_indexed) {
            for (int j = i + 1; j < m_boxes.size(); ++j)
                if (m_boxes.at(j).contains(box) && accept(j))
                    return j;
            return -1;
        }
        const QPointF c = box.center();
        const QVector<int> &cell = m_cells.at(cellY(c.y()) * m_side + cellX(c.x()));
        auto a = std::upper_bound(cell.begin(), cell.end(), i);
        auto w = std::upper_bound(m_wide.begin(), m_wide.end(), i);
        while (a != cell.end() || w != m_wide.end()) {
            const int j = (w == m_wide.end() || (a != cell.end() && *a < *w)) ? *a++ : *w++;
            if (m_boxes.at(j).contains(box) && accept(j))
                return j;
        }
        return -1;
    }

private:
    static constexpr int kMaxCells = 64;

    int cellX(double x) const { return cell((x - m_origin.x()) * m_scaleX); }
    int cellY(double y) const { return cell((y - m_origin.y()) * m_scaleY); }
    int cell(double at) const { return std::clamp(static_cast<int>(std::floor(std::clamp(at, 0.0, double(m_side)))), 0, m_side - 1); }

    const QVector<QRectF> &m_boxes;
    bool m_indexed = false;
    int m_side = 1;
    QPointF m_origin;
    double m_scaleX = 0.0;
    double m_scaleY = 0.0;
    QVector<QVector<int>> m_cells;
    QVector<int> m_wide;
};

} // namespace

QVector<OutlineRecord> nestOutlines(QVector<OutlineRecord> sorted)
{
    // Each outline goes under the first later outline that contains it, the
    // smallest such by the sort. A container's box holds the contained
    // outline's box: the boxes spare most of the costly path tests.
    QVector<QRectF> boxes;
    boxes.reserve(sorted.size());
    for (const OutlineRecord &r : sorted)
        boxes.append(r.path.boundingRect());
    const ContainerIndex index(boxes);
    QVector<OutlineRecord> trees;
    // Ascending: a record's own children are complete before it moves.
    for (int i = 0; i < sorted.size(); ++i) {
        const int container =
            index.firstContainer(i, [&](int j) { return sorted.at(j).path.contains(sorted.at(i).path); });
        if (container >= 0)
            sorted[container].children.append(std::move(sorted[i]));
        else
            trees.append(std::move(sorted[i]));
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
