// Reads and writes a drawing of 100,000 path elements and prints the times.
#include "svg/CSVGDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    QString source = QStringLiteral("<svg width=\"1000mm\" height=\"1000mm\" viewBox=\"0 0 1000 1000\">\n");
    // Squares of 10 units start one unit apart, 1000 to a row, so neighbours overlap: i = 12345
    // gets translate(345,12).
    for (int i = 0; i < count; ++i)
        source += QStringLiteral(" <path id=\"p%1\" fill=\"none\" stroke=\"#000000\" transform=\"translate(%2,%3)\" "
                                 "d=\"M0 0L10 0L10 10L0 10Z\"/>\n")
                      .arg(i)
                      .arg(i % 1000)
                      .arg(i / 1000);
    source += QStringLiteral("</svg>\n");

    QElapsedTimer timer;
    CSVGDocument doc;
    timer.start();
    doc.loadFromText(source, false);
    const qint64 readMs = timer.elapsed();
    // Starts again from zero so that the write figure leaves out the reading.
    timer.restart();
    const QString written = doc.toSvgText();
    const qint64 writeMs = timer.elapsed();
    // The element count takes only the root's direct children, which is where the generated paths
    // sit, so it should equal the requested count. The output size is in QString's UTF-16 units,
    // not bytes.
    std::printf("elements: %d\nread: %lld ms\nwrite (twice through text, as saving does): %lld ms\noutput: %lld characters\n",
                doc.rootElement()->childCount(), static_cast<long long>(readMs), static_cast<long long>(writeMs),
                static_cast<long long>(written.size()));
    return 0;
}
