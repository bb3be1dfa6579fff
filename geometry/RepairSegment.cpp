/*
 * Turns outline ends into segments on a scaled integer grid and links segments that share end
 * points into chains. Rounding comes first, so that nearly equal ends become equal before they are
 * compared. Linking takes two passes: segments are attached to chains one at a time, then whole
 * chains are joined until no two meet.
 */
#include "RepairSegment.h"

#include <algorithm>
#include <cmath>

void RepairSegment::reverse()
{
    std::swap(startX, endX);
    std::swap(startY, endY);
}

namespace CSVGUtils {

double scaleAndRound(double value, double precision)
{
    // Halves round upward, also for negatives: at precision 10, 1.25 gives 13 and -1.25 gives -12.
    // The result stays scaled.
    return std::floor(value * precision + 0.5);
}

RepairSegment makeRepairSegment(const OutlineRecord &outline, const QPointF &start,
                                const QPointF &end, double precision)
{
    RepairSegment s;
    s.startX = scaleAndRound(start.x(), precision);
    s.startY = scaleAndRound(start.y(), precision);
    s.endX = scaleAndRound(end.x(), precision);
    s.endY = scaleAndRound(end.y(), precision);
    s.outline = outline;
    return s;
}

} // namespace CSVGUtils

namespace {

bool samePoint(double ax, double ay, double bx, double by)
{
    // A NaN coordinate fails both comparisons, so such a point meets nothing, not even itself.
    return std::fabs(ax - bx) < 1e-12 && std::fabs(ay - by) < 1e-12;
}

bool meets(const QPointF &a, const QPointF &b)
{
    return samePoint(a.x(), a.y(), b.x(), b.y());
}

QPointF chainStart(const QList<RepairSegment> &c) { return c.first().start(); }
QPointF chainEnd(const QList<RepairSegment> &c) { return c.last().end(); }

// Both the order and the direction of the segments must flip, or neighbours would no longer meet
// end to start.
QList<RepairSegment> reversedChain(const QList<RepairSegment> &c)
{
    QList<RepairSegment> r;
    r.reserve(c.size());
    for (int i = c.size() - 1; i >= 0; --i) {
        RepairSegment s = c.at(i);
        s.reverse();
        r.append(s);
    }
    return r;
}

} // namespace

std::vector<QList<RepairSegment>> chainSegments(const QVector<RepairSegment> &segments)
{
    std::vector<QList<RepairSegment>> chains;
    // Taken by value because a segment may be reversed to fit its chain.
    for (RepairSegment s : segments) {
        bool taken = false;
        for (QList<RepairSegment> &chain : chains) {
            if (meets(s.end(), chainStart(chain))) {
                chain.prepend(s);
            } else if (meets(s.start(), chainStart(chain))) {
                s.reverse();
                chain.prepend(s);
            } else if (meets(s.start(), chainEnd(chain))) {
                chain.append(s);
            } else if (meets(s.end(), chainEnd(chain))) {
                s.reverse();
                chain.append(s);
            } else {
                continue;
            }
            taken = true;
            // Only the first matching chain takes the segment, even if it also touches another.
            // With 0-1, 2-3, 1-2, the last joins 0-1 and the merging below links the result to
            // 2-3.
            break;
        }
        if (!taken)
            chains.push_back(QList<RepairSegment>{s});
    }

    // Each merge removes one chain, so this ends after at most n - 1 merges.
    bool merged = true;
    while (merged && chains.size() >= 2) {
        merged = false;
        for (size_t a = 0; a < chains.size() && !merged; ++a) {
            for (size_t b = a + 1; b < chains.size() && !merged; ++b) {
                QList<RepairSegment> &A = chains[a];
                QList<RepairSegment> &B = chains[b];
                if (meets(chainStart(A), chainStart(B))) {
                    // The joined chain is stored in B and A is erased; a chain is reversed only
                    // where two starts or two ends meet.
                    B = reversedChain(A) + B;
                } else if (meets(chainStart(A), chainEnd(B))) {
                    B = B + A;
                } else if (meets(chainEnd(A), chainStart(B))) {
                    B = A + B;
                } else if (meets(chainEnd(A), chainEnd(B))) {
                    B = B + reversedChain(A);
                } else {
                    continue;
                }
                // Erasing shifts the later chains, so A and B must not be used afterwards; both
                // loops stop and the search restarts.
                chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(a));
                merged = true;
            }
        }
    }
    return chains;
}
