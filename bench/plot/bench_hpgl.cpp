// Converts a generated drawing of many closed paths to HPGL the way the plot
// job does (option arguments, parse, load, encode, frame) and prints the time.
// Arguments: [path count] [points per path]; default 10,000 paths of 100
// points, 1,000,000 points in all.
#include "plot/ExtLoadFile.h"
#include "plot/HpglEncoder.h"
#include "plot/HpglOutput.h"

#include "svg/CSVGDocument.h"
#include "svg/context/Angles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int paths = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int points = argc > 2 ? std::max(3, std::atoi(argv[2])) : 100;

    // A grid of star-shaped closed outlines on a page 2000 by 1000 mm.
    const int columns = 100;
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000mm\" height=\"1000mm\" "
                     "viewBox=\"0 0 2000 1000\">\n";
    svg.reserve(paths * points * 16);
    for (int i = 0; i < paths; ++i) {
        const double cx = 10 + 19.9 * (i % columns);
        const double cy = 10 + 9.9 * ((i / columns) % 100);
        svg += "<path d=\"M";
        for (int k = 0; k < points; ++k) {
            const double a = 2 * kPi * k / points;
            const double r = (k % 2 ? 3.0 : 4.5) + 0.001 * (i % 7);
            if (k > 0)
                svg += " L";
            svg += QByteArray::number(cx + r * std::cos(a), 'f', 3) + ' ' + QByteArray::number(cy + r * std::sin(a), 'f', 3);
        }
        svg += " Z\"/>\n";
    }
    svg += "</svg>\n";

    QTemporaryDir dir;
    const QString path = dir.filePath("bench.svg");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();

    ExtLoadFile worker(path, QJsonObject());
    QElapsedTimer timer;
    timer.start();
    QString job;
    try {
        job = worker.convert(path, QJsonObject());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "conversion failed: %s\n", qPrintable(ExtLoadFile::errorText(e.what())));
        return 1;
    }
    const qint64 ms = timer.elapsed();
    rusage firstUsage{};
    getrusage(RUSAGE_SELF, &firstUsage);
    // The first conversion of a fresh process also pays for growing the heap;
    // a second one shows the steady cost.
    timer.restart();
    job = worker.convert(path, QJsonObject());
    const qint64 warmMs = timer.elapsed();
    // Peak resident size of the two conversions, before the step-by-step run below.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d paths, %lld points, %.1f MB of SVG -> %.1f MB of HPGL: first conversion %lld ms, second %lld ms\n",
                paths, static_cast<long long>(paths) * points, svg.size() / 1e6, job.size() / 1e6,
                static_cast<long long>(ms), static_cast<long long>(warmMs));

    // Where the time goes: the same steps one by one.
    timer.restart();
    auto *document = new CSVGDocument;
    document->openFile(path);
    const qint64 loadMs = timer.restart();
    const QVector<QPolygonF> outlines = HpglOutput::collectOutlines(*document);
    const qint64 outlineMs = timer.restart();
    HpglEncoder encoder(HpglOptions::shared(), document->documentWidth(), document->documentHeight());
    const QByteArray body = encoder.encode(outlines);
    const qint64 encodeMs = timer.restart();
    delete document;
    const qint64 freeMs = timer.restart();
    // A fingerprint of the job, to tell at a glance that a change kept the output.
    std::printf("  peak resident size after the first conversion %ld kB, after the second %ld kB\n",
                firstUsage.ru_maxrss, usage.ru_maxrss);
    std::printf("  job md5 %s\n", QCryptographicHash::hash(job.toUtf8(), QCryptographicHash::Md5).toHex().constData());
    std::printf("  load %lld ms, outlines %lld ms, encode %lld ms, document freed %lld ms (%d outlines, %.1f MB body)\n",
                static_cast<long long>(loadMs), static_cast<long long>(outlineMs), static_cast<long long>(encodeMs),
                static_cast<long long>(freeMs), outlines.size(), body.size() / 1e6);
    return 0;
}
