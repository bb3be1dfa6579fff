// Side by side on the same generated file: the model reading a drawing and
// saving it again as the program's Save does, and Qt's QSvgRenderer only loading it. Each run
// is a child process of its own, so that its peak resident size is its own.
// Arguments: [path count, default 100000] [runs, default 3]; a count of
// "scale" measures 10,000, 100,000 and 1,000,000 paths. Each side's time is the
// median of its runs (an even count: the mean of the two middle ones), every
// run's time printed beside; its peak the largest of them. Each size is measured
// twice, both sides' children on the same heap: the C library's heap on huge
// pages (as the program starts itself where the system gives them), then on
// ordinary pages.
#include "bench/support/PathCounts.h"
#include "svg/DocumentWriter.h"
#include "bench/support/PeakMemory.h"
#include "app/SafeFileWrite.h"
#include "svg/CSVGDocument.h"
#include "svg/context/HeapHugePages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Paths of lines, cubic and quadratic curves and arcs, with transforms and
// style attributes, about 320 bytes each.
QByteArray drawing(int paths)
{
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000mm\" height=\"1000mm\" "
                     "viewBox=\"0 0 2000 1000\">\n";
    svg.reserve(int(std::min<qint64>(qint64(paths) * 340 + 200, 0x7fffff00)));
    char buf[512];
    for (int i = 0; i < paths; ++i) {
        const double x = (i % 200) * 10.0 + (i % 7) * 0.125;
        const double y = ((i / 200) % 100) * 10.0 + (i % 5) * 0.25;
        const int n = std::snprintf(
            buf, sizeof buf,
            "<path id=\"p%d\" fill=\"none\" stroke=\"#1f2d3a\" stroke-width=\"0.5\" "
            "transform=\"translate(%.3f,%.3f) rotate(%d)\" "
            "d=\"M0 0 L4.25 0.5 C5.5 1.25 6.75 3.5 6.5 5.125 Q5.25 7.5 3 7.75 "
            "A2.5 2.5 0 0 1 0.5 5.25 L0.25 2.5 c0.5 -0.75 1.25 -1 2 -0.5 s1 1.5 0.25 2 "
            "q-0.75 0.5 -1.5 -0.25 a1 1 0 1 0 -0.5 -1.5 Z\"/>\n",
            i, x, y, (i * 37) % 360);
        svg.append(buf, n);
    }
    svg += "</svg>\n";
    return svg;
}


// One measured run in this process: prints "<ms> <peak kB> <output size>".
// The time ends when the text is written (the model) or the file loaded (Qt);
// neither's clean-up afterwards is in it, and both are in the peak.
int runChild(const char *what, const QString &path)
{
    QElapsedTimer timer;
    qint64 outputSize = 0;
    qint64 ms = 0;
    if (std::strcmp(what, "model") == 0) {
        timer.start();
        auto document = std::make_unique<CSVGDocument>();
        if (!document->openFile(path))
            return 2;
        // Saved as the program's Save does: streamed into a file beside, synced, renamed.
        const QString saved = path + QStringLiteral(".saved.svg");
        QString error;
        if (!writeFileSafely(saved, [&](QIODevice &file) { return DocumentWriter(*document).writeUtf8(file, true); }, &error))
            return 2;
        ms = timer.elapsed();
        outputSize = QFileInfo(saved).size();
        QFile::remove(saved);
    } else {
        timer.start();
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return 2;
        outputSize = renderer.viewBox().width();
        ms = timer.elapsed();
    }
    std::printf("%lld %ld %lld\n", static_cast<long long>(ms), peakKilobytes(), static_cast<long long>(outputSize));
    return 0;
}

// Every run of one side: its time and its peak.
struct Figure
{
    std::vector<qint64> ms;
    std::vector<long> kilobytes;

    // The median run's time (an even count: the mean of the two middle runs).
    double medianMs() const
    {
        if (ms.empty())
            return -1;
        std::vector<qint64> v = ms;
        std::sort(v.begin(), v.end());
        const std::size_t mid = v.size() / 2;
        return v.size() % 2 ? double(v[mid]) : (v[mid - 1] + v[mid]) / 2.0;
    }
    long largestKilobytes() const { return kilobytes.empty() ? 0 : *std::max_element(kilobytes.begin(), kilobytes.end()); }
};

// Both sides' children run on the same heap: the C library's on huge pages, or
// on ordinary pages.
enum class Heap { Huge, Ordinary };

const char *heapName(Heap heap)
{
    return heap == Heap::Huge ? "huge" : "ordinary";
}

// One run of one side; false when it failed.
bool runOnce(const QString &self, const char *what, const QString &path, Heap heap, Figure &runs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GLIBC_TUNABLES"),
               heap == Heap::Huge ? QStringLiteral("glibc.malloc.hugetlb=1") : QStringLiteral("glibc.malloc.hugetlb=0"));
    child.setProcessEnvironment(env);
    child.start(self, {QStringLiteral("--child"), QString::fromLatin1(what), path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s run failed\n", what);
        return false;
    }
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() < 2)
        return false;
    runs.ms.push_back(f[0].toLongLong());
    runs.kilobytes.push_back(f[1].toLong());
    return true;
}

// The model and Qt in turn, so that both meet the same load of the machine.
bool measure(const QString &self, const QString &path, int runs, Heap heap, Figure &model, Figure &qt)
{
    for (int r = 0; r < runs; ++r) {
        if (!runOnce(self, "model", path, heap, model) || !runOnce(self, "qt", path, heap, qt))
            return false;
    }
    return true;
}

std::string joined(const std::vector<qint64> &values)
{
    std::string out;
    for (qint64 v : values)
        out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().split(' ').value(0).toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        // Both sides run on the heap the parent chose for them (the tunable set).
        HeapHugePages::restartWithHugePageHeap(argv);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return runChild(argv[2], QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    const std::vector<int> counts = pathCounts(argc, argv);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("%10s %9s %-9s | %12s %10s | %12s %10s | %6s %6s\n", "paths", "MB", "heap", "model ms", "model MB",
                "Qt load ms", "Qt MB", "time", "memory");
    std::map<Heap, Figure> firstModel, firstQt;
    int firstCount = 0;
    for (int count : counts) {
        const QString path = dir.filePath(QStringLiteral("bench_%1.svg").arg(count));
        {
            const QByteArray svg = drawing(count);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        const double megabytes = QFile(path).size() / 1e6;
        for (Heap heap : {Heap::Huge, Heap::Ordinary}) {
            Figure model, qt;
            if (!measure(self, path, runs, heap, model, qt)) {
                QFile::remove(path);
                return 1;
            }
            std::printf("%10d %9.1f %-9s | %12.1f %10.1f | %12.1f %10.1f | %6.2f %6.2f\n", count, megabytes,
                        heapName(heap), model.medianMs(), model.largestKilobytes() / 1024.0, qt.medianMs(),
                        qt.largestKilobytes() / 1024.0, model.medianMs() / std::max(1.0, qt.medianMs()),
                        double(model.largestKilobytes()) / std::max(1L, qt.largestKilobytes()));
            std::printf("%10s every run (ms): model %s, Qt %s; load %.1f\n", "", joined(model.ms).c_str(),
                        joined(qt.ms).c_str(), loadAverage());
            if (firstCount == 0) {
                firstModel[heap] = model;
                firstQt[heap] = qt;
            } else {
                const double factor = double(count) / firstCount;
                std::printf("%10s growth for %.0fx the paths: model %.1fx, Qt %.1fx\n", "", factor,
                            model.medianMs() / std::max(1.0, firstModel[heap].medianMs()),
                            qt.medianMs() / std::max(1.0, firstQt[heap].medianMs()));
            }
            std::fflush(stdout);
        }
        QFile::remove(path);
        if (firstCount == 0)
            firstCount = count;
    }
    std::printf("time and memory columns: model / Qt (below 1: the model is faster or smaller)\n");
    return 0;
}
