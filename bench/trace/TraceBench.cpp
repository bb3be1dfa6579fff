// A generated 4000 x 4000 scan at 600 dpi through decoding, straightening,
// threshold, tracing, polygons and insertion into a canvas, each step timed
// with the peak resident size; potrace's own program on the same bitmap
// timed beside; the insertion repeated with twice the outlines.
//
// usage: bench_trace [side-in-pixels]
#include "app/CSVGView.h"
#include "app/CanvasHost.h"
#include "app/UserChooser.h"
#include "app/ImageTraceDialogFactory.h"
#include "trace/ImageFile.h"
#include "trace/ImageTrace.h"
#include "trace/OpenCVTrace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <random>

namespace {

// Linux gives ru_maxrss in kilobytes, hence the division. The value is a high-water mark that
// never falls, so a row shows the highest size up to then, not what its step used. RUSAGE_SELF
// leaves out child processes such as potrace.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void report(const char *step, qint64 ns, const QString &extra = QString())
{
    std::printf("%-28s %9.1f ms   peak %5ld MB   %s\n", step, ns / 1e6, peakMegabytes(), qPrintable(extra));
    // Flushed row by row, so finished steps are visible during a long run even when the output
    // goes to a pipe.
    std::fflush(stdout);
}

QImage scan(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(246, 244, 238));
    // 600 dots per inch / 0.0254 m = 23622 dots per metre; main() uses the same number to turn
    // pixels into millimetres.
    image.setDotsPerMeterX(23622);
    image.setDotsPerMeterY(23622);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A fixed seed repeats the same sequence, so runs of one build trace the same shapes.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> at(0.05, 0.95), size(0.005, 0.03);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 900; ++i) {
        const QPointF c(at(random) * side, at(random) * side);
        // Between 0.5% and 3% of the side: 20 to 120 pixels for a side of 4000.
        const double r = size(random) * side;
        QPainterPath piece;
        // With the odd-even rule the smaller ellipse inside the larger one becomes a hole, which
        // gives the tracer nested outlines.
        piece.setFillRule(Qt::OddEvenFill);
        if (i % 3 == 0) {
            piece.addEllipse(c, r, r * 0.7);
            piece.addEllipse(c, r * 0.4, r * 0.25);
        } else if (i % 3 == 1) {
            piece.addRoundedRect(QRectF(c, QSizeF(r * 1.6, r)), r * 0.2, r * 0.2);
        } else {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(int(r));
            font.setBold(true);
            piece.addText(c, font, QStringLiteral("Ag%1").arg(i));
        }
        painter.fillPath(piece, QColor(25, 25, 30));
    }
    return image;
}

class Host : public CanvasHost
{
public:
    CSVGRect canvasRect() const override { return CSVGRect(0, 0, 200, 200); }
    void updateSizeFields(double, double) override {}
    void showCoordinates(const QPointF &) override {}
    void updateActions() override {}
};

class OneFile : public UserChooser
{
public:
    // Answers with the preset file at once, so the command runs without a file dialog.
    QStringList openFileNames(QWidget *, const QString &, const QString &, const QString &) override { return {file}; }
    QString file;
};

// Hands the traced outlines to the command as an accepted dialog would.
class Outlines : public ImageTraceDialogFactory
{
public:
    bool runDialog(bool, const QString &, QWidget *, QList<Vennor::Polygon> *out) override
    {
        *out = polygons;
        return true;
    }
    QList<Vennor::Polygon> polygons;
};

qint64 insert(const QList<Vennor::Polygon> &polygons, const QString &file, int *elements)
{
    Host host;
    CSVGView view(&host);
    OneFile chooser;
    chooser.file = file;
    Outlines factory;
    factory.polygons = polygons;
    UserChooser::install(&chooser);
    ImageTraceDialogFactory::install(&factory);
    QElapsedTimer timer;
    timer.start();
    view.traceImage();
    const qint64 ns = timer.nsecsElapsed();
    *elements = view.document().rootElement()->children().size();
    // The chooser and the factory are locals of this function, so they must be uninstalled before
    // it returns, or the installed pointers would dangle.
    UserChooser::install(nullptr);
    ImageTraceDialogFactory::install(nullptr);
    return ns;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, whose constructor picks the platform plugin; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int side = argc > 1 ? std::max(100, atoi(argv[1])) : 4000;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("scan.png"));
    scan(side).save(file, "PNG");
    std::printf("scan %d x %d at 600 dpi\n", side, side);

    QElapsedTimer timer;
    timer.start();
    QString why;
    const QImage decoded = Vennor::ImageFile::load(file, Vennor::ImageFile::kDefaultPixelLimit, &why);
    report("decode", timer.nsecsElapsed(), why);

    Vennor::OpenCVTrace straighten;
    timer.restart();
    // The corners are those of the whole image, ending at side - 1, and the output has the same
    // size, so the picture hardly changes while each pixel is still processed. The later steps use
    // the decoded image, not this result.
    const QString straight = straighten.doPerspective(
        file, QPolygon({QPoint(0, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1), QPoint(side - 1, 0)}), side,
        side);
    report("straighten (decode, warp, PNG)", timer.nsecsElapsed(), straight.isEmpty() ? straighten.errorString() : QString());

    timer.restart();
    const cv::Mat ink = Vennor::ImageTrace::inkMask(decoded, false);
    report("threshold", timer.nsecsElapsed());

    Vennor::TraceSetting setting;
    // The corner limit 0.5 and curve tolerance 0.01 match the -a and -O options given to potrace
    // below, to keep the two timings comparable.
    setting.setAlphaMax(0.5);
    setting.setOptiCurve(true);
    setting.setCurveTolerance(0.01);
    QList<Vennor::Polygon> polygons;
    timer.restart();
    // 1000 / 23622 is about 0.0423 mm per pixel, so a side of 4000 pixels spans 169.3 mm and fits
    // the 200 by 200 canvas of Host.
    Vennor::ImageTrace::traceMask(ink, setting, 1000.0 / 23622, 1000.0 / 23622, &polygons);
    const qint64 traceNs = timer.nsecsElapsed();
    int holes = 0;
    for (const Vennor::Polygon &p : polygons)
        holes += p.children().size();
    report("tracing and polygons", traceNs, QStringLiteral("%1 outlines, %2 holes").arg(polygons.size()).arg(holes));

    // potrace's own program on the same bitmap.
    QImage mono(side, side, QImage::Format_Mono);
    mono.setColor(0, qRgb(255, 255, 255));
    mono.setColor(1, qRgb(0, 0, 0));
    // The mask is indexed row first, the image column first. Any nonzero mask value becomes index
    // 1, black. This copying and the save happen before the timer restarts.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            mono.setPixel(x, y, ink.at<uchar>(y, x) ? 1 : 0);
    const QString pbm = folder.filePath(QStringLiteral("scan.pbm"));
    mono.save(pbm, "PBM");
    timer.restart();
    // Blocks until potrace ends; the result is -2 if it can't be started and -1 if it crashes. The
    // time includes starting the process, reading the bitmap and writing the SVG, while traceNs
    // covers only traceMask().
    const int exit = QProcess::execute(QStringLiteral("potrace"),
                                       {QStringLiteral("-b"), QStringLiteral("svg"), QStringLiteral("-a"),
                                        QStringLiteral("0.5"), QStringLiteral("-O"), QStringLiteral("0.01"), pbm,
                                        QStringLiteral("-o"), folder.filePath(QStringLiteral("scan.svg"))});
    const qint64 potraceNs = timer.nsecsElapsed();
    std::printf("%-28s %9.1f ms   (exit %d; ours / potrace %.2f)\n", "potrace program (svg)", potraceNs / 1e6, exit,
                double(traceNs) / double(potraceNs));

    int elements = 0;
    const qint64 once = insert(polygons, file, &elements);
    report("command: copy, insertion", once, QStringLiteral("%1 path elements").arg(elements));
    // The second half repeats the outlines at the same positions. A ratio near 2 means insertion
    // grows in step with the number of outlines, one near 4 that it grows with the square.
    const QList<Vennor::Polygon> twice = polygons + polygons;
    const qint64 double_ = insert(twice, file, &elements);
    report("the same, twice the outlines", double_,
           QStringLiteral("%1 path elements; ratio %2").arg(elements).arg(double(double_) / double(once), 0, 'f', 2));
    return 0;
}
