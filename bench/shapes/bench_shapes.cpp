// Builds the outlines and bounds of many path elements from path data and flattens them.
// Usage: bench_shapes [path count]
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementPath.h"
#include "geometry/CSVGUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Lays the paths out in cells 50 units apart, 300 to a row and 30 rows: i = 301 gives x = 50, y =
// 50. From i = 9000 the grid starts over at 0,0, so later paths lie exactly on earlier ones.
QString pathData(int i)
{
    const double x = (i % 300) * 50.0, y = (i / 300 % 30) * 50.0;
    return QStringLiteral("M%1 %2 l20 0 q10 5 0 10 t-10 10 c-5 5 -15 5 -20 0 s-5 -10 0 -15 a8 6 30 1 1 10 -5 h-3 v-2 z")
        .arg(x)
        .arg(y);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    CSVGDocument doc;
    std::vector<CSVGElementPath *> paths;
    paths.reserve(static_cast<size_t>(count));

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        auto *p = static_cast<CSVGElementPath *>(doc.createElement(QStringLiteral("path")));
        p->setAttribute(QStringLiteral("d"), pathData(i), true);
        doc.rootElement()->addChild(p, false, false);
        p->updateMatrix(nullptr, false);
        paths.push_back(p);
    }
    // restart() returns the time so far and begins the next phase in one call, so nothing falls
    // between two figures.
    const qint64 parseMs = timer.restart();

    // The summed box area is printed at the end, which puts the result of each bounds() call to
    // use.
    double area = 0.0;
    for (CSVGElementPath *p : paths) {
        const CSVGRect b = p->bounds();
        area += b.width * b.height;
    }
    const qint64 outlineMs = timer.restart();

    long long points = 0;
    for (CSVGElementPath *p : paths) {
        // The transform passed here is the identity, so the tolerance of 0.05 applies in the units
        // transformedPath() returns.
        for (const QPolygonF &poly : CSVGUtils::flattenPath(p->transformedPath(), QTransform(), 0.05))
            points += poly.size();
    }
    const qint64 flattenMs = timer.elapsed();

    std::printf("paths: %d\n", count);
    std::printf("read path data: %lld ms\n", static_cast<long long>(parseMs));
    std::printf("outlines and bounds: %lld ms (total box area %.0f)\n", static_cast<long long>(outlineMs), area);
    std::printf("flatten (tolerance 0.05): %lld ms, %lld points\n", static_cast<long long>(flattenMs), points);
    return 0;
}
