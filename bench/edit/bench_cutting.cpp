// Intersection check and cutting order over a large drawing of pieces.
// Usage: bench_cutting [piece count]

#include "geometry/IntersectionSearch.h"
#include "geometry/CuttingOrder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <random>

// Draws n random four-cornered pieces and stores each in two forms, an IntersectionPiece and a
// CuttingRecord with the same polygon. The piece list goes to findIntersectingPieces twice, plain
// and then optimized, and the record set to orderPiecesForCutting twice with only stripWidth
// changed, so each pair of timings covers the same input.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    std::mt19937 rng(42);
    // Pieces scattered over a 15000 x 1520 mm sheet, a few overlapping.
    std::uniform_real_distribution<double> x(0, 14900), y(0, 1420), size(5, 60);
    QVector<IntersectionPiece> pieces;
    CuttingRecordSet set;
    set.stripWidth = 500;
    for (int i = 0; i < n; ++i) {
        // Separate initializers run left to right, so the draws come as x, y, width, height;
        // reordering them gives another drawing from the same seed.
        const double px = x(rng), py = y(rng), w = size(rng), h = size(rng);
        QPolygonF poly;
        poly << QPointF(px, py) << QPointF(px + w, py) << QPointF(px + w * 0.8, py + h) << QPointF(px, py + h * 0.7)
             << QPointF(px, py);
        IntersectionPiece p;
        p.id = QString::number(i);
        p.outer = poly;
        p.outline.addPolygon(poly);
        p.rect = poly.boundingRect();
        pieces.append(p);
        CuttingRecord r;
        // A made-up address that serves as an identity: 16, 32, 48 and so on, distinct and not
        // null. No object lives there, so it must not be dereferenced.
        r.element = reinterpret_cast<CSVGElement *>(static_cast<quintptr>(16 * (i + 1)));
        r.outline = poly;
        r.bounds = p.rect;
        set.records.append(r);
    }
    // Corners start below 14900 and 1420 and sizes stay below 60, so the pieces reach 14960 and
    // 1480 at most and lie within the page.
    const QRectF page(0, 0, 15000, 1520);

    for (bool optimized : {false, true}) {
        QElapsedTimer t;
        t.start();
        const auto ids = CSVGUtils::findIntersectingPieces(pieces, page, optimized);
        std::printf("intersection check (%s): %d pieces, %zu recorded, %lld ms\n", optimized ? "optimized" : "plain",
                    n, ids.size(), static_cast<long long>(t.elapsed()));
    }
    QElapsedTimer t;
    t.start();
    const auto order = orderPiecesForCutting(set);
    std::printf("cutting order: %zu pieces, %lld ms\n", order.size(), static_cast<long long>(t.elapsed()));
    set.stripWidth = -500;
    t.restart();
    const auto seeded = orderPiecesForCutting(set);
    std::printf("cutting order (seeded strips): %zu pieces, %lld ms\n", seeded.size(),
                static_cast<long long>(t.elapsed()));
    return 0;
}
