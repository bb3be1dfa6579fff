// Nesting costs: reads drawings of groups nested ever deeper and chains of ever more levels
// of use pairs, takes the bounds of every shape and paints them, and prints the times next
// to the element counts, so that each row can be compared with the work it holds.
#include "app/ShapePainter.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "tests/support/NestingDrawings.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {
void measure(const char *kind, int size, long long drawn, const QString &svg)
{
    QElapsedTimer timer;
    timer.start();
    CSVGDocument doc;
    doc.loadFromText(svg, false);
    const double readMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const quint64 before = CSVGElementShape::outlineBuilds();
    doc.contentBounds();
    for (CSVGElement *e : doc.collectElements()) {
        if (CSVGElementShape *shape = e->toShape())
            shape->bounds();
    }
    const double boundsMs = timer.nsecsElapsed() / 1e6;
    const quint64 builds = CSVGElementShape::outlineBuilds() - before;
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    timer.restart();
    {
        QPainter painter(&image);
        ShapePainter().paint(&painter, doc.rootElement()->toShape(), CSVGMatrix(), false, false, false, false);
    }
    const double paintMs = timer.nsecsElapsed() / 1e6;
    std::printf("%-13s %6d %9d %9lld %9llu %10.3f %10.3f %10.3f\n", kind, size, doc.collectElements().size(), drawn,
                static_cast<unsigned long long>(builds), readMs, boundsMs, paintMs);
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    std::printf("%-13s %6s %9s %9s %9s %10s %10s %10s\n", "drawing", "size", "elements", "drawn", "builds", "read ms",
                "bounds ms", "paint ms");
    for (int depth : {5, 10, 15, 20, 26, 30, 60, 120})
        measure("nested groups", depth, 1, NestingDrawings::nestedGroups(depth));
    for (int levels : {2, 4, 6, 8, 10, 12, 14})
        measure("use pairs", levels, (1LL << levels) + (1LL << (levels + 1)) - 1, NestingDrawings::usePairs(levels));
    return 0;
}
