// A drawing of 100,000 paths opened into the canvas offscreen: scene building,
// repaints at fit-to-contents and zoomed in, a click selection, a band selection
// of 10,000 shapes and the undo of a move of them.
#include "app/CSVGScene.h"
#include "app/CSVGView.h"
#include "app/CanvasHost.h"
#include "edit/CSVGPointQueries.h"
#include "edit/CSVGSelectionQueries.h"
#include "edit/CSVGUndoCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

class BenchHost : public CanvasHost
{
public:
    CSVGRect canvasRect() const override { return CSVGRect(0, 0, 15000, 1520); }
    void updateSizeFields(double, double) override {}
    void showCoordinates(const QPointF &) override {}
    void updateActions() override {}
};

void mouse(CSVGView &view, QEvent::Type type, const QPointF &scenePoint, Qt::MouseButtons held)
{
    const QPoint p = view.mapFromScene(scenePoint);
    QMouseEvent e(type, p, view.viewport()->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &e);
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The processor time of the last repaint: on a loaded machine the wall time
// holds the waits for a core.
double lastRepaintCpuMs = 0;

double repaintMs(CSVGView &view)
{
    QElapsedTimer t;
    t.start();
    const double cpu = threadCpuMs();
    view.viewport()->repaint();
    lastRepaintCpuMs = threadCpuMs() - cpu;
    return t.nsecsElapsed() / 1e6;
}

// The fastest of five repaints of an unchanged view, wall and processor time.
void printRepeatedRepaint(CSVGView &view)
{
    double best = 1e9, bestCpu = 1e9;
    for (int i = 0; i < 5; ++i) {
        best = std::min(best, repaintMs(view));
        bestCpu = std::min(bestCpu, lastRepaintCpuMs);
    }
    std::printf("%.1f ms (again; processor %.1f ms), ", best, bestCpu);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    const int columns = 1000;
    const double pitch = 15.0;

    // Closed outlines of lines and curves, 10 mm wide, on a 15 mm grid over the page.
    QString source = QStringLiteral("<svg width=\"15000mm\" height=\"1520mm\" viewBox=\"0 0 15000 1520\">\n");
    for (int i = 0; i < count; ++i) {
        const double x = (i % columns) * pitch + 2, y = (i / columns) * pitch + 2;
        source += QStringLiteral(" <path id=\"p%1\" fill=\"#FFFFFF\" stroke=\"#000000\" d=\"M%2 %3L%4 %3C%5 %3 %5 %6 %4 %6"
                                 "L%2 %7Z\"/>\n")
                      .arg(i)
                      .arg(x)
                      .arg(y)
                      .arg(x + 7)
                      .arg(x + 10)
                      .arg(y + 5)
                      .arg(y + 10);
    }
    source += QStringLiteral("</svg>\n");

    BenchHost host;
    CSVGView view(&host);
    view.resize(1600, 900);
    view.show();
    QApplication::processEvents();
    CSVGDocument &doc = view.document();

    QElapsedTimer timer;
    timer.start();
    doc.loadFromText(source, false);
    const double readMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    view.svgScene()->onDocumentChanged();
    const double sceneMs = timer.nsecsElapsed() / 1e6;
    std::printf("paths: %d (scene items: %d)\n", doc.rootElement()->childCount(),
                int(view.svgScene()->itemMap().size()));
    std::printf("read the drawing: %.1f ms\n", readMs);
    std::printf("build the scene: %.1f ms\n", sceneMs);

    view.fitToContents();
    QApplication::processEvents();
    repaintMs(view);
    std::printf("full repaint at fit-to-contents: %.1f ms\n", repaintMs(view));

    // One tenth of the page's width fills the viewport.
    view.setTransform(QTransform());
    const double scale = view.viewport()->width() / 1500.0;
    view.scale(scale, scale);
    view.centerOn(7500, 760);
    std::printf("repaint zoomed in on a tenth of the page: %.1f ms (first), ", repaintMs(view));
    printRepeatedRepaint(view);
    view.centerOn(7600, 760);
    std::printf("%.1f ms (after a pan)\n", repaintMs(view));
    // The same view painted by the scene item by item, without the canvas's squares.
    view.setTileCaching(false);
    std::printf("  painting every item instead: %.1f ms (first), ", repaintMs(view));
    printRepeatedRepaint(view);
    std::printf("\n");
    view.setTileCaching(true);
    // One shape changed in view: only the squares under it are painted again.
    if (CSVGElement *one = doc.getElementById(QStringLiteral("p%1").arg(std::min(count - 1, 50520)))) {
        one->setAttribute(QStringLiteral("transform"), QStringLiteral("translate(3,2)"), true);
        one->updateMatrix(nullptr, true);
        doc.emitChanged();
    }
    std::printf("repaint after one shape in view moved: %.1f ms\n", repaintMs(view));

    // A click on one shape with the selection tool: the document's queries alone, then
    // the whole press and release through the canvas.
    const QPointF shape(500 * pitch + 5, 50 * pitch + 5);
    timer.restart();
    const int hits = CSVGPointQueries::shapesAtPoint(&doc, shape).size();
    const double atPointMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const bool under = CSVGSelectionQueries::elementAt(&doc, int(shape.x()), int(shape.y())) != nullptr;
    std::printf("shapes at the point: %.3f ms (%d), shape under the mouse: %.3f ms (%s)\n", atPointMs, hits,
                timer.nsecsElapsed() / 1e6, under ? "found" : "none");
    timer.restart();
    mouse(view, QEvent::MouseButtonPress, shape, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, shape, Qt::NoButton);
    std::printf("click selection: %.3f ms (%d selected)\n", timer.nsecsElapsed() / 1e6,
                int(doc.selectedElements().size()));

    // A band over 100 columns of all 100 rows: 10,000 shapes.
    view.setTransform(QTransform());
    view.scale(0.5, 0.5);
    view.centerOn(7500, 760);
    doc.clearSelection();
    const QPointF from(300 * pitch - 1, -5), to(400 * pitch - 1, 100 * pitch);
    timer.restart();
    mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
    std::printf("band selection: %.1f ms (%d selected)\n", timer.nsecsElapsed() / 1e6,
                int(doc.selectedElements().size()));

    // Drag them by 20 mm, then undo the move.
    const QPointF grab(350 * pitch + 5, 50 * pitch + 5);
    timer.restart();
    mouse(view, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, grab + QPointF(10, 0), Qt::LeftButton);
    mouse(view, QEvent::MouseMove, grab + QPointF(20, 0), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, grab + QPointF(20, 0), Qt::NoButton);
    std::printf("move of the selection (two mouse steps): %.1f ms\n", timer.nsecsElapsed() / 1e6);
    timer.restart();
    CSVGUndoCommands::undo(&doc);
    std::printf("undo of the move: %.1f ms\n", timer.nsecsElapsed() / 1e6);
    return 0;
}
