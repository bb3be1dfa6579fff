// Copies a drawing of 100,000 paths the way the plot dialog makes its cut copy:
// "text" writes it and reads the text into the copy, "memory" copies the tree.
// Prints the median of the runs and the process's peak memory; run each road in
// a process of its own so that the peaks stay apart.
#include "svg/CSVGDocument.h"
#include "svg/DocumentReader.h"
#include "svg/DocumentWriter.h"

#include "../support/PeakMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool throughText = argc > 1 && std::strcmp(argv[1], "text") == 0;
    const int count = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 100000;
    const int runs = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 7;
    QString text = QStringLiteral("<svg width=\"1000mm\" height=\"1000mm\" viewBox=\"0 0 1000 1000\">\n");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(" <path fill=\"none\" stroke=\"#000000\" transform=\"translate(%1,%2)\" "
                               "d=\"M0 0L10 0L10 10L0 10Z\"/>\n")
                    .arg(i % 1000)
                    .arg(i / 1000);
    text += QStringLiteral("</svg>\n");
    CSVGDocument source;
    source.loadFromText(text, false);
    text = QString();
    const long before = peakKilobytes();

    std::vector<qint64> times;
    int copied = 0;
    for (int run = 0; run < runs; ++run) {
        CSVGDocument copy;
        QElapsedTimer timer;
        timer.start();
        if (throughText)
            copy.loadFromText(DocumentWriter(source).text(), false);
        else
            DocumentReader(copy).copyDrawing(source);
        times.push_back(timer.elapsed());
        copied = copy.rootElement()->childCount();
    }
    std::sort(times.begin(), times.end());
    QFile load(QStringLiteral("/proc/loadavg"));
    load.open(QIODevice::ReadOnly);
    std::printf("road: %s\nelements copied: %d\nmedian of %d: %lld ms\npeak before copying: %ld kB\npeak after: %ld kB\n"
                "load: %s",
                throughText ? "write and read text" : "copy in memory", copied, runs,
                static_cast<long long>(times[times.size() / 2]), before, peakKilobytes(), load.readAll().constData());
    return 0;
}
