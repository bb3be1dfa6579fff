// Offsetting, alignment and distribution, and the tear line over large
// drawings, each followed by its undo (the tear line: its removal).
// Usage: bench_edit_ops [--only offset|align|tear] [piece count ...]
//        (default: all three at 10000 20000)
// A first round at the largest count warms the process up and is not reported.

#include "edit/CSVGAlignment.h"
#include "edit/CSVGOffsetting.h"
#include "edit/CSVGTearLine.h"
#include "svg/CSVGDocument.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// n shapes on a grid 30 mm apart, as one drawing's text.
QString drawing(int n, const std::function<QString(double, double)> &shape)
{
    QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"15000mm\" height=\"1520mm\">");
    const int columns = 500;
    for (int i = 0; i < n; ++i)
        text += shape(10 + 30.0 * (i % columns), 10 + 30.0 * (i / columns));
    return text + QStringLiteral("</svg>");
}

qint64 timed(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return t.elapsed();
}

bool g_quiet = false;

void report(const char *what, int n, qint64 ms, qint64 undoMs, const char *undoName = "undo")
{
    if (g_quiet)
        return;
    std::printf("%-34s %6d pieces: %6lld ms, %s %6lld ms\n", what, n, static_cast<long long>(ms), undoName,
                static_cast<long long>(undoMs));
    std::fflush(stdout);
}

void benchOffset(int n)
{
    CSVGDocument doc;
    doc.loadFromText(drawing(n, [](double x, double y) {
                         return QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"8\"/>").arg(x + 8).arg(y + 8);
                     }),
                     false);
    doc.selectAll();
    const qint64 ms = timed([&] { CSVGOffsetting::offsetSelection(&doc, 2.0, 0.01); });
    const qint64 undoMs = timed([&] { doc.history().undo(); });
    report("offset circles by 2 mm", n, ms, undoMs);
}

void benchAlign(int n)
{
    const QString text = drawing(n, [](double x, double y) {
        return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"12\"/>").arg(x).arg(y).arg(5 + int(x) % 17);
    });
    for (int pass = 0; pass < 2; ++pass) {
        CSVGDocument doc;
        doc.loadFromText(text, false);
        doc.selectAll();
        const bool distribute = pass == 1;
        const qint64 ms = timed([&] {
            if (distribute)
                CSVGAlignment::distributeHorizontally(&doc);
            else
                CSVGAlignment::alignLeft(&doc);
        });
        const qint64 undoMs = timed([&] { doc.history().undo(); });
        report(distribute ? "distribute rectangles" : "align rectangles left", n, ms, undoMs);
    }
}

void benchTearLine(int n)
{
    CSVGDocument doc;
    doc.loadFromText(drawing(n, [](double x, double y) {
                         return QStringLiteral("<path d=\"M%1 %2 l16 0 l-4 14 l-12 4 z\"/>").arg(x).arg(y);
                     }),
                     false);
    const qint64 ms = timed([&] { CSVGTearLine::createTearLine(&doc, true); });
    const qint64 removeMs = timed([&] { CSVGTearLine::createTearLine(&doc, false); });
    report("tear line around pieces", n, ms, removeMs, "removal");
}

} // namespace

int main(int argc, char **argv)
{
    // No window is shown: run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> counts;
    QString only;
    for (int i = 1; i < argc; ++i) {
        if (QLatin1String(argv[i]) == QLatin1String("--only") && i + 1 < argc)
            only = QString::fromLatin1(argv[++i]);
        else
            counts.append(std::max(1, atoi(argv[i])));
    }
    const auto runs = [&](const char *name) { return only.isEmpty() || only == QLatin1String(name); };
    if (counts.isEmpty())
        counts = {10000, 20000};
    // One round at the largest count first, not reported: the first run in a
    // process pays for settings, fonts and the heap's growth (up to 2 s more).
    g_quiet = true;
    const int largest = *std::max_element(counts.begin(), counts.end());
    const auto round = [&](int n) {
        if (runs("offset"))
            benchOffset(n);
        if (runs("align"))
            benchAlign(n);
        if (runs("tear"))
            benchTearLine(n);
    };
    round(largest);
    g_quiet = false;
    for (int n : counts)
        round(n);
    return 0;
}
