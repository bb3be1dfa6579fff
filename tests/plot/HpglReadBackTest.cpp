// SVG drawings converted the way the plot job converts them, then rendered
// at true size by an independent HPGL reader (hp2xx): what the cutter would
// cut must cover the drawing's shapes where the drawing has them.
#include "plot/ExtLoadFile.h"
#include "PlotTestSupport.h"

#include <QJsonObject>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr double kPageWidth = 200;
constexpr double kPageHeight = 100;
constexpr int kPixelsPerMm = 10; // hp2xx at 254 dpi

struct Rendering
{
    bool ok = false;
    QString log;
    QRectF inkMm; // document millimetres, y down
};

// Bounding box of the set pixels of a binary PBM image, in pixels.
bool inkBox(const QByteArray &pbm, QRect &box)
{
    const QRegularExpressionMatch m = QRegularExpression(R"svg(^P4\s+(\d+)\s+(\d+)\s)svg").match(QString::fromLatin1(pbm.left(64)));
    if (!m.hasMatch())
        return false;
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).toInt();
    const int rowBytes = (w + 7) / 8;
    const int offset = m.capturedLength(0);
    if (pbm.size() < offset + rowBytes * h)
        return false;
    int minX = w, minY = h, maxX = -1, maxY = -1;
    for (int y = 0; y < h; ++y) {
        const uchar *row = reinterpret_cast<const uchar *>(pbm.constData()) + offset + y * rowBytes;
        for (int x = 0; x < w; ++x) {
            if (row[x >> 3] & (0x80 >> (x & 7))) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0)
        return false;
    box = QRect(QPoint(minX, minY), QPoint(maxX, maxY));
    return true;
}

// Renders the job at true size on a frame fixed to the page, so that pixel
// positions are page positions: 10 pixels per millimetre, row 0 at the top.
Rendering render(const QByteArray &job)
{
    Rendering r;
    QTemporaryDir dir;
    const QString plt = writeFile(dir, "job.plt", job);
    const QString pbm = dir.filePath("job.pbm");
    QProcess p;
    p.start("hp2xx", {"-m", "pbm", "-t", "-d", QString::number(kPixelsPerMm * 254 / 10), "-p", "1", "-x", "0", "-X",
                      QString::number(kPageWidth * 40), "-y", "0", "-Y", QString::number(kPageHeight * 40), "-f",
                      pbm, plt});
    if (!p.waitForFinished(60000))
        return r;
    r.log = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
    QFile f(pbm);
    QRect box;
    if (p.exitCode() != 0 || !f.open(QIODevice::ReadOnly) || !inkBox(f.readAll(), box))
        return r;
    r.inkMm = QRectF(QPointF(double(box.left()) / kPixelsPerMm, double(box.top()) / kPixelsPerMm),
                     QPointF(double(box.right() + 1) / kPixelsPerMm, double(box.bottom() + 1) / kPixelsPerMm));
    r.ok = true;
    return r;
}

int logCount(const QString &log, const char *pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(log);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

struct ReadBackCase
{
    const char *name;
    QByteArray elements;
    QRectF expectedMm; // the drawing's bounding box, y down
};

void PrintTo(const ReadBackCase &c, std::ostream *os)
{
    *os << c.name;
}

class HpglReadBack : public ::testing::TestWithParam<std::tuple<ReadBackCase, bool>>
{
};

TEST_P(HpglReadBack, RenderedGeometryMatchesTheDrawing)
{
    if (QStandardPaths::findExecutable("hp2xx").isEmpty())
        GTEST_SKIP() << "hp2xx not installed";
    const ReadBackCase &c = std::get<0>(GetParam());
    const bool knife = std::get<1>(GetParam());
    // The built-in settings (overcut 2.5 mm); the knife variant takes a
    // 0.25 mm drag-knife offset from the machine record.
    const QJsonObject record = knife ? QJsonObject{{"offsetcorrect", 0.25}} : QJsonObject{};
    // The offset reaches the encoder through CSS pixels: 0.25 mm becomes
    // 37.7953 device units, 0.945 mm.
    const double knifeMm = knife ? 0.25 * (96 / 25.4) * (1016 / 25.4) / 40 : 0.0;

    QTemporaryDir dir;
    const QString path = writeFile(dir, "drawing.svg", svgPage(kPageWidth, kPageHeight, c.elements));
    ExtLoadFile worker(path, record);
    const QByteArray job = worker.convert(path, record).toLatin1();

    const Rendering r = render(job);
    ASSERT_TRUE(r.ok) << r.log.toStdString();
    EXPECT_EQ(logCount(r.log, R"svg(HPGL command\(s\) ignored:\s*(\d+))svg"), 0) << r.log.toStdString();
    EXPECT_EQ(logCount(r.log, R"svg(Unexpected event\(s\):\s*(\d+))svg"), 0) << r.log.toStdString();

    // One device unit (1/40 mm) per millimetre of the drawing's size; the
    // knife's swivels may reach one offset beyond the outline.
    const QRectF want = c.expectedMm;
    const double tol = std::max(want.width(), want.height()) / 40.0;
    const QRectF got = r.inkMm;
    const auto within = [&](double g, double w, double outward) {
        return g >= w - tol - std::max(0.0, -outward) && g <= w + tol + std::max(0.0, outward);
    };
    EXPECT_TRUE(within(got.left(), want.left(), -knifeMm)) << got.left() << " vs " << want.left();
    EXPECT_TRUE(within(got.top(), want.top(), -knifeMm)) << got.top() << " vs " << want.top();
    EXPECT_TRUE(within(got.right(), want.right(), knifeMm)) << got.right() << " vs " << want.right();
    EXPECT_TRUE(within(got.bottom(), want.bottom(), knifeMm)) << got.bottom() << " vs " << want.bottom();
}

namespace {

const char kSquare[] = R"svg(<rect x="10" y="10" width="30" height="30"/>)svg";
const char kCircle[] = R"svg(<circle cx="70" cy="30" r="20"/>)svg";
// Symmetric curves: the apex lies at t = 0.5, 30 mm from the top.
const char kCubic[] = R"svg(<path d="M 100 60 C 100 20 140 20 140 60 Z"/>)svg";
// Two cubic pieces, the second smooth (its first control point mirrored).
const char kSmooth[] = R"svg(<path d="M 150 60 C 150 40 160 30 170 30 S 190 40 190 60 Z"/>)svg";
// Quadratics reach half way to their control point: the apex at 75 mm. The
// smooth piece mirrors (160, 65) to (180, 105) and dips to 95 mm.
const char kQuadratic[] = R"svg(<path d="M 100 95 Q 120 55 140 95 Z"/>)svg";
const char kSmoothQuadratic[] = R"svg(<path d="M 150 85 Q 160 65 170 85 T 190 85 Z"/>)svg";
const char kHole[] = R"svg(<path fill-rule="evenodd" d="M 10 55 h 40 v 40 h -40 Z M 20 65 h 20 v 20 h -20 Z"/>)svg";
// Half-extents of the turned ellipse: sqrt(20^2/2 + 10^2/2) = 15.811.
const char kTurnedEllipse[] = R"svg(<ellipse transform="translate(75,75) rotate(45)" cx="0" cy="0" rx="20" ry="10"/>)svg";
const double kEllipseHalf = 15.8114;

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Drawings, HpglReadBack,
    ::testing::Combine(
        ::testing::Values(
            ReadBackCase{"square", kSquare, QRectF(QPointF(10, 10), QPointF(40, 40))},
            ReadBackCase{"circle", kCircle, QRectF(QPointF(50, 10), QPointF(90, 50))},
            ReadBackCase{"cubic", kCubic, QRectF(QPointF(100, 30), QPointF(140, 60))},
            ReadBackCase{"smooth_cubic", kSmooth, QRectF(QPointF(150, 30), QPointF(190, 60))},
            ReadBackCase{"quadratic", kQuadratic, QRectF(QPointF(100, 75), QPointF(140, 95))},
            ReadBackCase{"smooth_quadratic", kSmoothQuadratic, QRectF(QPointF(150, 75), QPointF(190, 95))},
            ReadBackCase{"hole", kHole, QRectF(QPointF(10, 55), QPointF(50, 95))},
            ReadBackCase{"turned_ellipse", kTurnedEllipse,
                         QRectF(QPointF(75 - kEllipseHalf, 75 - kEllipseHalf), QPointF(75 + kEllipseHalf, 75 + kEllipseHalf))},
            ReadBackCase{"whole_drawing",
                         QByteArray(kSquare) + kCircle + kCubic + kSmooth + kQuadratic + kSmoothQuadratic + kHole +
                             kTurnedEllipse,
                         QRectF(QPointF(10, 10), QPointF(190, 95))}),
        ::testing::Bool()),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_knife" : "");
    });
