#include "CSVGPartialExpand.h"

#include "CSVGOffsetting.h"
#include "CSVGShapeUtils.h"
#include "CSVGTools.h"
#include "OutlinePolygon.h"
#include "svg/CActionComposite.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kScale = 10000.0;

// The vertex of the closed polygon e (its closing point left out) nearest to p.
int nearestVertex(const QPolygonF &e, const QPointF &p)
{
    int best = 0;
    double bestDistance = -1.0;
    for (int j = 0; j + 1 < e.size(); ++j) {
        const QPointF d = e.at(j) - p;
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (bestDistance < 0.0 || distance < bestDistance) {
            bestDistance = distance;
            best = j;
        }
    }
    return best;
}

// Where a stretch end meets the expanded outline, near its vertex j.
struct OutlineFoot
{
    QPointF point;
    int side = 0; // -1 on the edge ending at j, +1 on the edge from j, 0 at e[j]
};

// The point of the segment from a to b nearest to p; false when it has no length.
bool nearestOnSegment(const QPointF &a, const QPointF &b, const QPointF &p, QPointF &out, double &t)
{
    const QPointF d = b - a;
    const double length2 = d.x() * d.x() + d.y() * d.y();
    if (!(length2 > 0.0))
        return false;
    t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / length2, 0.0, 1.0);
    out = a + t * d;
    return true;
}

// p projected onto the edge from e[j]; where that projection falls behind
// e[j], onto the edge ending at e[j] instead, so that the foot stays on
// the outline (the line through the edge ran off it past concave corners).
// False on a zero-length edge from e[j].
bool project(const QPolygonF &e, int j, const QPointF &p, OutlineFoot &out)
{
    const int n = e.size() - 1; // distinct vertices; e[n] repeats e[0]
    double t = 0.0;
    if (!nearestOnSegment(e.at(j), e.at(j + 1), p, out.point, t))
        return false;
    out.side = t > 0.0 ? 1 : 0;
    const QPointF d = e.at(j + 1) - e.at(j);
    const bool behind = (p.x() - e.at(j).x()) * d.x() + (p.y() - e.at(j).y()) * d.y() < 0.0;
    double u = 0.0;
    QPointF before;
    if (behind && nearestOnSegment(e.at((j + n - 1) % n), e.at(j), p, before, u) && u < 1.0) {
        out.point = before;
        out.side = -1;
    }
    return true;
}

// Whether j lies on the way forward from first to last, both included.
bool onForwardArc(int first, int last, int j)
{
    return first <= last ? (j >= first && j <= last) : (j >= first || j <= last);
}

void appendNew(QPolygonF &out, const QPointF &p)
{
    if (!out.contains(p))
        out.append(p);
}

} // namespace

bool CSVGPartialExpand::isNegativelyOriented(const QPolygonF &polygon)
{
    double sum = 0.0;
    const int n = polygon.size();
    for (int i = 0; i < n; ++i) {
        const QPointF &p = polygon.at(i);
        const QPointF &q = polygon.at((i + 1) % n);
        sum += p.x() * q.y() - p.y() * q.x();
    }
    return sum < 0.0;
}

QPolygonF CSVGPartialExpand::expandedOutline(const QPolygonF &outline, double distance)
{
    QPolygonF expanded;
    if (outline.isEmpty() || !std::isfinite(distance))
        return expanded;
    ClipperLib::Path in;
    in.reserve(static_cast<size_t>(outline.size()));
    for (const QPointF &p : outline)
        in.emplace_back(static_cast<ClipperLib::cInt>(p.x() * kScale), static_cast<ClipperLib::cInt>(p.y() * kScale));
    ClipperLib::ClipperOffset offset(2.0, 10.0);
    offset.AddPath(in, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    offset.Execute(out, distance * kScale);
    for (const ClipperLib::Path &path : out) {
        if (path.empty())
            continue;
        QPolygonF polygon;
        polygon.reserve(static_cast<int>(path.size()) + 1);
        for (const ClipperLib::IntPoint &ip : path)
            polygon.append(QPointF(ip.X / kScale, ip.Y / kScale));
        polygon.append(polygon.first());
        expanded = expanded.united(polygon);
    }
    return expanded;
}

QPolygonF CSVGPartialExpand::pushMarkedStretches(const QPolygonF &outline, const QVector<int> &marked,
                                                 QPolygonF expanded)
{
    const int n = outline.size();
    if (n == 0 || expanded.size() < 2)
        return QPolygonF();
    QVector<bool> isMarked(n, false);
    int markedCount = 0;
    for (int i : marked) {
        if (i >= 0 && i < n && !isMarked[i]) {
            isMarked[i] = true;
            ++markedCount;
        }
    }
    if (markedCount == 0)
        return QPolygonF();
    if (markedCount >= n)
        return expanded;

    QVector<QVector<int>> runs;
    QVector<int> run;
    for (int i = 0; i < n; ++i) {
        if (isMarked[i]) {
            run.append(i);
        } else if (!run.isEmpty()) {
            runs.append(run);
            run.clear();
        }
    }
    if (!run.isEmpty()) {
        // A stretch over the start continues with the one that begins at 0.
        if (isMarked[0] && isMarked[n - 1] && !runs.isEmpty()) {
            for (int i : runs.takeFirst())
                run.append(i + n);
        }
        runs.append(run);
    }

    if (isNegativelyOriented(expanded) != isNegativelyOriented(outline))
        std::reverse(expanded.begin(), expanded.end());

    const int m = expanded.size(); // the closing point counts
    QPolygonF result;
    int position = 0;
    for (const QVector<int> &r : runs) {
        const int first = r.first(), last = r.last();
        QPolygonF piece;
        for (int p = position; p < first && p < n; ++p) {
            if (!isMarked[p])
                piece.append(outline.at(p));
        }
        position = last;
        const QPointF a = outline.at(first % n), b = outline.at(last % n);
        const int j1 = nearestVertex(expanded, a), j2 = nearestVertex(expanded, b);
        OutlineFoot A, B;
        if (!project(expanded, j1, a, A) || !project(expanded, j2, b, B))
            return QPolygonF();
        bool forward = true;
        if (r.size() > 2) {
            const int j3 = nearestVertex(expanded, outline.at(((first + last) / 2) % n));
            forward = onForwardArc(j1, j2, j3);
        }
        // A foot on the edge the walk has not yet passed keeps its corner
        // vertex, so that the stretch follows the expanded outline.
        const int ahead = forward ? 1 : -1;
        const bool cornerAfterA = A.side == -ahead, cornerBeforeB = B.side == ahead;
        piece << a << A.point;
        if (j1 != j2) {
            if (cornerAfterA)
                piece.append(expanded.at(j1));
            const int step = forward ? 1 : m - 1;
            for (int k = (j1 + step) % m; k != j2; k = (k + step) % m)
                piece.append(expanded.at(k));
            if (cornerBeforeB)
                piece.append(expanded.at(j2));
        } else if (cornerAfterA && cornerBeforeB) {
            piece.append(expanded.at(j1));
        }
        piece << B.point << b;
        for (const QPointF &p : piece)
            appendNew(result, p);
    }
    for (int p = position; p < n; ++p)
        appendNew(result, outline.at(p));
    if (!result.isEmpty())
        result.append(result.first());
    return result;
}

void CSVGPartialExpand::partialExpand(CSVGDocument *document, const QPainterPath &, double distance)
{
    const QList<CSVGElement *> selection = document->selectedElements();
    auto finish = [document]() {
        document->emitChanged();
        document->setSceneDirty(true, false);
        document->rebuildHighlights();
        document->setTool(CSVGTools::Select);
    };
    if (selection.isEmpty())
        return finish();

    CSVGElementShape *target = nullptr;
    for (CSVGElement *e : CSVGUtils::collectShapes(selection.first())) {
        CSVGElementShape *shape = e->toShape();
        if (shape && !shape->markedVertices().isEmpty()) {
            target = shape;
            break;
        }
    }
    if (!target)
        target = selection.first()->toShape();
    if (!target || target->markedVertices().isEmpty() || !target->parent())
        return finish();

    const QPolygonF outline = outlinePolygon(target);
    const QPolygonF result =
        pushMarkedStretches(outline, target->markedVertices(), expandedOutline(outline, distance));
    // An offset without polygon, or one the stretches cannot be projected onto, changes nothing.
    if (result.size() < 2)
        return finish();

    auto *composite = new CActionComposite(document);
    CSVGElement *path = CSVGOffsetting::polygonPath(document, result, target->getAttribute(QStringLiteral("position_id")));
    if (CSVGOffsetting::replaceShape(document, composite, target, path, true)) {
        document->history().push(composite);
        document->clearSelection();
    } else {
        delete path;
        delete composite;
    }
    finish();
}
