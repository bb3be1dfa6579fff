#include "IntersectionSearch.h"
#include "ShapeIndex.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace CSVGUtils {

bool isDegenerateOutline(const QPainterPath &outline)
{
    if (outline.elementCount() != 3)
        return false;
    return outline.pointAtPercent(0.0) == outline.pointAtPercent(1.0);
}

bool crossesPageBorder(const QRectF &bounds, const QRectF &page)
{
    const QRectF common = bounds.intersected(page);
    return !common.isEmpty() && common != bounds;
}

namespace {

constexpr double kMinCellSize = 150.0;
constexpr long long kMaxCellsPerPiece = 4096;

bool finiteRect(const QRectF &r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right())
        && std::isfinite(r.bottom());
}

// The pieces' indices in a ShapeIndex whose squares are as large as the median piece.
// Pieces that would cover too many squares are kept aside and offered as candidates
// to every piece.
class PieceGrid
{
public:
    explicit PieceGrid(const QVector<IntersectionPiece> &pieces)
        : m_pieces(pieces), m_seen(size_t(pieces.size()), -1), m_index(cellSizeFor(pieces), kMaxCellsPerPiece)
    {
        for (int i = 0; i < pieces.size(); ++i) {
            if (finiteRect(pieces[i].rect))
                m_index.insert(i, pieces[i].rect);
        }
    }

    // Calls visit(j) once for every piece j that shares a cell with piece i
    // (or is kept aside), j != i.
    template <typename Visit>
    void forCandidates(int i, Visit visit)
    {
        forRect(m_pieces[i].rect, i, [&](int j) {
            if (j != i)
                visit(j);
        });
    }

    // Calls visit(j) once for every piece j whose cells meet rect's (or is kept aside).
    template <typename Visit>
    void forRect(const QRectF &r, int mark, Visit visit)
    {
        if (!finiteRect(r))
            return;
        m_index.forRect(r, [&](int j) {
            if (m_seen[size_t(j)] != mark) {
                m_seen[size_t(j)] = mark;
                visit(j);
            }
        });
    }

private:
    static double cellSizeFor(const QVector<IntersectionPiece> &pieces)
    {
        std::vector<double> sizes;
        sizes.reserve(size_t(pieces.size()));
        for (const IntersectionPiece &p : pieces)
            if (finiteRect(p.rect))
                sizes.push_back(std::max(p.rect.width(), p.rect.height()));
        double cell = kMinCellSize;
        if (!sizes.empty()) {
            auto mid = sizes.begin() + std::ptrdiff_t(sizes.size() / 2);
            std::nth_element(sizes.begin(), mid, sizes.end());
            cell = std::max(cell, *mid);
        }
        return cell;
    }

    const QVector<IntersectionPiece> &m_pieces;
    std::vector<int> m_seen;
    ShapeIndex<int> m_index;
};

bool stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

} // namespace

std::set<QString> findIntersectingPieces(const QVector<IntersectionPiece> &pieces, const QRectF &page,
                                         bool optimized, const std::atomic<bool> *stop, const OutlineOf &outlineOf)
{
    std::set<QString> ids;
    const int n = pieces.size();
    if (n == 0)
        return ids;

    // Rank in left-edge order; the optimized variant compares a pair from
    // its earlier piece.
    std::vector<int> rank(size_t(n), 0);
    if (optimized) {
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return pieces[a].rect.left() < pieces[b].rect.left();
        });
        for (int k = 0; k < n; ++k)
            rank[size_t(order[size_t(k)])] = k;
    } else {
        std::iota(rank.begin(), rank.end(), 0);
    }

    auto outline = [&](int i) { return outlineOf ? outlineOf(i) : pieces[i].outline; };
    std::vector<char> flagged(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        if (crossesPageBorder(pieces[i].rect, page) || isDegenerateOutline(outline(i))) {
            flagged[size_t(i)] = 1;
            ids.insert(pieces[i].id);
        }
    }

    PieceGrid grid(pieces);
    for (int i = 0; i < n; ++i) {
        if (stopped(stop))
            break;
        if (optimized && flagged[size_t(i)])
            continue;
        const IntersectionPiece &a = pieces[i];
        // Made when a first candidate needs it: most pieces meet few others.
        QPainterPath aOutline;
        bool aMade = false;
        auto outlineOfA = [&]() -> const QPainterPath & {
            if (!aMade) {
                aOutline = outline(i);
                aMade = true;
            }
            return aOutline;
        };
        grid.forCandidates(i, [&](int j) {
            if (rank[size_t(j)] < rank[size_t(i)])
                return; // the pair belongs to the earlier piece
            const IntersectionPiece &b = pieces[j];
            bool hit;
            if (optimized) {
                if (!a.rect.intersects(b.rect))
                    return;
                hit = outlineOfA().intersects(outline(j)) || a.outer.intersects(b.outer);
            } else {
                if (a.rect.intersected(b.rect).isEmpty())
                    return;
                hit = outlineOfA().intersects(outline(j));
            }
            if (hit) {
                ids.insert(a.id);
                ids.insert(b.id);
            }
        });
    }
    return ids;
}

std::vector<char> recheckPieces(QVector<IntersectionPiece> &pieces, const QRectF &page,
                                const std::vector<int> &changed, const std::vector<QRectF> &vacated,
                                const std::vector<char> &wasMarked, const std::function<void(int)> &prepare,
                                const std::atomic<bool> *stop, const OutlineOf &outlineOf)
{
    const int n = pieces.size();
    std::vector<char> state(size_t(n), 0);
    if (n == 0)
        return state;
    std::vector<char> prepared(size_t(n), 0), isChanged(size_t(n), 0);
    auto ready = [&](int i) -> const IntersectionPiece & {
        if (!prepared[size_t(i)]) {
            prepared[size_t(i)] = 1;
            prepare(i);
        }
        return pieces[i];
    };
    auto outline = [&](int i) {
        ready(i);
        return outlineOf ? outlineOf(i) : pieces[i].outline;
    };
    for (int i : changed)
        isChanged[size_t(i)] = 1;

    PieceGrid grid(pieces);
    // The pieces marked before that lay where a changed or removed piece was.
    std::vector<int> suspects;
    // Marks for the grid's visits of a rectangle: below any piece index.
    int mark = -2;
    for (const QRectF &r : vacated) {
        grid.forRect(r, mark--, [&](int j) {
            if (wasMarked[size_t(j)] && !isChanged[size_t(j)])
                suspects.push_back(j);
        });
    }
    std::sort(suspects.begin(), suspects.end());
    suspects.erase(std::unique(suspects.begin(), suspects.end()), suspects.end());

    auto check = [&](int i) {
        const IntersectionPiece &a = ready(i);
        const QPainterPath aOutline = outline(i);
        bool hit = isDegenerateOutline(aOutline) || crossesPageBorder(a.rect, page);
        grid.forCandidates(i, [&](int j) {
            if (a.rect.intersected(pieces[j].rect).isEmpty())
                return;
            // A suspect's own mark is all it needs: one partner is enough.
            if (!isChanged[size_t(i)] && hit)
                return;
            if (aOutline.intersects(outline(j))) {
                hit = true;
                // The partner of a changed piece is marked too.
                state[size_t(j)] = 1;
            }
        });
        if (hit)
            state[size_t(i)] = 1;
        else if (state[size_t(i)] == 0)
            state[size_t(i)] = 2;
    };
    for (int i : changed) {
        if (stopped(stop))
            return state;
        check(i);
    }
    for (int i : suspects) {
        if (stopped(stop))
            return state;
        if (state[size_t(i)] != 1)
            check(i);
    }
    return state;
}

} // namespace CSVGUtils
