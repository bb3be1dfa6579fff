// The window's style command and "Align Left Top" on large selections through
// the canvas's commands, each followed by its undo.
// Usage: bench_commands [piece count ...]   (default: 10000 20000)
// A first round at the largest count warms the process up and is not reported.

#include "app/CSVGView.h"
#include "app/CanvasHost.h"
#include "edit/CSVGUndoCommands.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Stands in for the window: the update callbacks do nothing, so the timings leave out any field or
// action refresh. The rectangle has the same 15000 by 1520 figures as the generated SVG.
class BenchHost : public CanvasHost
{
public:
    CSVGRect canvasRect() const override { return CSVGRect(0, 0, 15000, 1520); }
    void updateSizeFields(double, double) override {}
    void showCoordinates(const QPointF &) override {}
    void updateActions() override {}
};

qint64 timed(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    // Whole milliseconds, so a run shorter than one reads as 0.
    return t.elapsed();
}

void bench(int n, bool quiet)
{
    QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"15000mm\" height=\"1520mm\">");
    // Lays the pieces out in rows of 480 at a pitch of 30: i = 479 lands at x 14410, y 40, and i =
    // 480 wraps to x 40, y 70. Up to 23520 pieces (49 rows) fit the 1520 height; larger counts run
    // past it.
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"20\" height=\"12\"/>")
                    .arg(40 + 30 * (i % 480))
                    .arg(40 + 30 * (i / 480));
    text += QStringLiteral("</svg>");

    // Declared before the view that holds its address, so it is destroyed after it.
    BenchHost host;
    CSVGView view(&host);
    CSVGDocument &doc = view.document();
    doc.loadFromText(text, false);
    doc.selectAll();
    const qint64 style = timed([&] {
        view.applyStyle({QStringLiteral("stroke-opacity"), QStringLiteral("stroke")},
                        {QStringLiteral("1"), QStringLiteral("#FF0000")}, true);
    });
    const qint64 styleUndo = timed([&] { view.OnUndo(); });
    // Selects again so that the align covers every piece, whatever selection the undo left.
    doc.selectAll();
    const qint64 align = timed([&] { view.runCommand(CanvasCommandId::MoveToLeftTop); });
    const qint64 alignUndo = timed([&] { view.OnUndo(); });
    if (quiet)
        return;
    std::printf("stroke colour          %6d pieces: %6lld ms, undo %6lld ms\n", n, static_cast<long long>(style),
                static_cast<long long>(styleUndo));
    std::printf("Align Left Top         %6d pieces: %6lld ms, undo %6lld ms\n", n, static_cast<long long>(align),
                static_cast<long long>(alignUndo));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QApplication constructor, which picks the platform plugin; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> counts;
    // atoi gives 0 for text that is not a number, so "abc" becomes a count of 1.
    for (int i = 1; i < argc; ++i)
        counts << std::max(1, atoi(argv[i]));
    if (counts.isEmpty())
        counts = {10000, 20000};
    bench(*std::max_element(counts.begin(), counts.end()), true);
    for (int n : counts)
        bench(n, false);
    return 0;
}
