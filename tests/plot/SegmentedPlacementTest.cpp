// One drawing cut whole and cut in segments lands at the same place on the
// material, as an independent HPGL reader (hp2xx) sees the jobs.
#include "plot/HpglOutput.h"
#include "PlotTestSupport.h"
#include "svg/PlotOutput.h"

#include "edit/CSVGCutPreparation.h"
#include "svg/CSVGDocument.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QStringList kPlain{"dravo",         "--overcut=0", "--toolOffset=0", "--precut=false",
                         "--force=0",     "--speed=0",   "--windowcutting=false"};

// hp2xx's coordinate range of a job, in plotter units.
QRectF plottedRange(const QByteArray &job, QTemporaryDir &dir)
{
    const QString plt = writeFile(dir, "job.plt", job);
    QProcess p;
    p.start("hp2xx", {"-m", "hpgl", "-f", "/dev/null", plt});
    p.waitForFinished(30000);
    const QString log = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
    const auto m = QRegularExpression(R"(Coordinate range:\s*\(([-\d.]+),\s*([-\d.]+)\)\s*\.\.\.\s*\(([-\d.]+),\s*([-\d.]+)\))")
                       .match(log);
    if (!m.hasMatch())
        return QRectF();
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

QByteArray converted(const QString &svg, QTemporaryDir &dir)
{
    const QString path = writeFile(dir, "drawing.svg", svg.toUtf8());
    HpglOutput output;
    QCommandLineParser parser;
    output.parseOptions(parser, kPlain);
    return output.encode(path);
}

} // namespace

TEST(SegmentedPlacement, SegmentsLandWhereTheWholeDrawingLands)
{
    if (QStandardPaths::findExecutable("hp2xx").isEmpty())
        GTEST_SKIP() << "hp2xx is not installed";
    QTemporaryDir dir;
    // A page 600 mm high, well below the canvas height, as the plot dialog's own copy holds it.
    CSVGDocument source;
    ASSERT_TRUE(source.loadFromText(QString::fromLatin1(svgPage(300, 600,
                                                                "<rect x=\"10\" y=\"50\" width=\"30\" height=\"30\"/>"
                                                                "<circle cx=\"130\" cy=\"400\" r=\"15\"/>"
                                                                "<rect x=\"210\" y=\"500\" width=\"30\" height=\"60\"/>")),
                                    false));
    source.setPageRect(QRectF(0, 0, 300, 600));

    const QRectF whole = plottedRange(converted(PlotOutput::exportSvgText(&source, -1, 0.0, -1, -1, false), dir), dir);
    ASSERT_FALSE(whole.isNull());

    const double length = 100.0;
    const QVector<CutSegment> segments = CSVGCutPreparation::prepareCutDocument(&source, length, false);
    ASSERT_EQ(segments.size(), 3);
    QRectF together;
    for (int k = 0; k < segments.size(); ++k) {
        ASSERT_FALSE(segments[k].refused) << k;
        const QRectF range = plottedRange(converted(segments[k].svgText, dir), dir);
        ASSERT_FALSE(range.isNull()) << k;
        // Each segment starts at x 0 of its own; shifted back by its offset on the material.
        together |= range.translated(k * length * 40.0, 0.0);
    }
    // 40 units per millimetre; a quarter of a millimetre for the flattened circle.
    EXPECT_NEAR(together.left(), whole.left(), 10);
    EXPECT_NEAR(together.right(), whole.right(), 10);
    EXPECT_NEAR(together.top(), whole.top(), 10);
    EXPECT_NEAR(together.bottom(), whole.bottom(), 10);
    // y up from the page's lower edge: the lowest rectangle's bottom is 40 mm above it.
    EXPECT_NEAR(whole.top(), 40 * 40.0, 10);
}
