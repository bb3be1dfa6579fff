/*
 * Compares the bitmap tracer with potrace's output, with the ideal shapes that were drawn, and
 * with sizes worked out from pixel counts. The first test reduces one picture to an ink mask,
 * gives that mask to both tracers and passes their results to a comparison script as JSON. The
 * other tests use small pictures whose results can be worked out by hand. Outlines are measured
 * upwards from the bottom edge of the mask, so the ideal shapes are flipped to match.
 */
#include "TraceImages.h"

#include "trace/ImageTrace.h"
#include "svg/context/Angles.h"

#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

using Vennor::ImageTrace;
using Vennor::Polygon;
using Vennor::TraceSetting;

namespace {

// The first test passes the same numbers to potrace as -a 0.5 and -O 0.01. Change both places
// together, or the outlines compared come from different settings.
void useSettings(TraceSetting &setting)
{
    setting.setAlphaMax(0.5);
    setting.setOptiCurve(true);
    setting.setCurveTolerance(0.01);
}

QJsonArray ringJson(const QPolygonF &ring)
{
    QJsonArray points;
    for (const QPointF &p : ring)
        points.append(QJsonArray{p.x(), p.y()});
    return points;
}

// The layout handed to the comparison script, used for traced polygons and ideal parts alike.
// Without holes the list is empty, but the key stays.
QJsonObject polygonJson(const QPolygonF &outer, const QList<QPolygonF> &holes)
{
    QJsonArray inner;
    for (const QPolygonF &hole : holes)
        inner.append(ringJson(hole));
    return QJsonObject{{"outer", ringJson(outer)}, {"holes", inner}};
}

// 720 points half a degree apart, with y turned into a height above the bottom edge. Centre (125,
// 125), radius 115 and height 420 give (240, 295) as the first point.
QPolygonF circle(QPointF centre, double radius, int height)
{
    QPolygonF ring;
    for (int i = 0; i < 720; ++i) {
        const double a = i * kPi / 360;
        ring << QPointF(centre.x() + radius * std::cos(a), height - (centre.y() + radius * std::sin(a)));
    }
    return ring;
}

// Corners every 36 degrees, alternating between the two radii. The first points up where y runs
// down: centre (340, 110) and radius 80 give (340, 30). The painter needs these image coordinates;
// the test flips a copy later.
QPolygonF star(QPointF centre, double outer, double inner)
{
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2 + i * kPi / 5;
        const double r = i % 2 ? inner : outer;
        points << centre + QPointF(r * std::cos(a), r * std::sin(a));
    }
    return points;
}

} // namespace

// Rings in rings, a star, a line of bold text, a noisy blob and a 2-pixel
// line, traced by us and by potrace's own program from the same bitmap.
TEST(TracingTest, OutlinesMatchPotraceAndTheDrawnShapes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const int w = 640, h = 420;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QPolygonF starShape = star(QPointF(340, 110), 80, 34);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        QPainterPath rings;
        rings.setFillRule(Qt::OddEvenFill);
        // Under odd-even filling each circle toggles the ink: black from radius 115 to 60, white
        // to 42, black to 12, then white. That makes two polygons with one hole each, as the
        // truths expect.
        for (double r : {115.0, 60.0, 42.0, 12.0})
            rings.addEllipse(QPointF(125, 125), r, r);
        painter.drawPath(rings);
        painter.drawPolygon(starShape);
        std::mt19937 random(11);
        std::uniform_real_distribution<double> wobble(-6, 6);
        QPolygonF blob;
        for (int i = 0; i < 60; ++i) {
            const double a = i * 2 * kPi / 60, r = 50 + wobble(random);
            blob << QPointF(540 + r * std::cos(a), 120 + r * std::sin(a));
        }
        painter.drawPolygon(blob);
        painter.fillRect(QRectF(30, 395, 580, 2), Qt::black);
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
        ASSERT_GE(id, 0);
        QFont font(QFontDatabase::applicationFontFamilies(id).first());
        font.setBold(true);
        font.setPixelSize(90);
        painter.setFont(font);
        // Text is drawn with the pen, which was switched off for the shapes.
        painter.setPen(Qt::black);
        painter.drawText(QPointF(30, 350), QStringLiteral("Dravo 8%"));
    }
    const cv::Mat ink = ImageTrace::inkMask(image, false);
    // The same bitmap for potrace's own reader.
    const QString pbm = folder.filePath(QStringLiteral("shapes.pbm"));
    {
        QImage mono(w, h, QImage::Format_Mono);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mono.setPixel(x, y, ink.at<uchar>(y, x) ? 1 : 0);
        // Ink was stored as index 1, so index 1 has to be black, the ink colour of a PBM.
        mono.setColor(0, qRgb(255, 255, 255));
        mono.setColor(1, qRgb(0, 0, 0));
        ASSERT_TRUE(mono.save(pbm, "PBM"));
    }
    const QString geojson = folder.filePath(QStringLiteral("potrace.json"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("potrace"), {QStringLiteral("-b"), QStringLiteral("geojson"),
                                                            QStringLiteral("-a"), QStringLiteral("0.5"),
                                                            QStringLiteral("-O"), QStringLiteral("0.01"), pbm,
                                                            QStringLiteral("-o"), geojson}),
              0);

    TraceSetting setting;
    useSettings(setting);
    QList<Polygon> polygons;
    ASSERT_TRUE(ImageTrace::traceMask(ink, setting, 1.0, 1.0, &polygons));
    QJsonArray ours;
    for (const Polygon &p : polygons) {
        QList<QPolygonF> holes;
        for (const Polygon &child : p.children()) {
            // Nesting stops at one level: a child is a hole, and ink inside that hole arrives as
            // another top-level polygon.
            EXPECT_TRUE(child.children().isEmpty());
            holes << TraceImages::flattened(child.path());
        }
        ours.append(polygonJson(TraceImages::flattened(p.path()).first(), holes));
    }
    QPolygonF starUp;
    for (const QPointF &p : starShape)
        starUp << QPointF(p.x(), h - p.y());
    const QJsonArray truths{
        QJsonObject{{"name", "rings"},
                    {"parts", QJsonArray{polygonJson(circle({125, 125}, 115, h), {circle({125, 125}, 60, h)}),
                                         polygonJson(circle({125, 125}, 42, h), {circle({125, 125}, 12, h)})}}},
        QJsonObject{{"name", "star"}, {"parts", QJsonArray{polygonJson(starUp, {})}}},
    };
    const QString oursFile = folder.filePath(QStringLiteral("ours.json"));
    QFile out(oursFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(QJsonObject{{"polygons", ours}, {"truths", truths}}).toJson());
    // Closing flushes the JSON to disk before the script opens it.
    out.close();

    QProcess compare;
    compare.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(DRAVO_COMPARE_SCRIPT), oursFile, geojson});
    ASSERT_TRUE(compare.waitForFinished(60000));
    const QByteArray report = compare.readAllStandardOutput() + compare.readAllStandardError();
    EXPECT_EQ(compare.exitCode(), 0) << report.constData();
}

// The dialog flips the picture before tracing; the outlines then stand
// upright in the drawing (y down), scaled to millimetres.
TEST(TracingTest, AFlippedFileTracesUprightInMillimetres)
{
    QTemporaryDir folder;
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.fillRect(40, 40, 30, 220, Qt::black);  // stem
        painter.fillRect(40, 40, 120, 30, Qt::black);  // top bar
        painter.fillRect(40, 130, 90, 30, Qt::black);  // middle bar
    }
    const QString file = folder.filePath(QStringLiteral("f.png"));
    // Mirrored top to bottom, the top bar moves from rows 40-69 to rows 230-259. Those lie 40 to
    // 70 pixels above the bottom edge, so measuring upwards puts the bar back on top.
    ASSERT_TRUE(image.mirrored(false, true).save(file));
    TraceSetting setting;
    useSettings(setting);
    ImageTrace trace;
    const QList<Polygon> polygons = trace.trace(file, setting, 0.5, 0.25, false);
    ASSERT_TRUE(trace.traced());
    ASSERT_EQ(polygons.size(), 1);
    const QPainterPath f = polygons.first().path();
    // The two scales differ, so swapping them would show: 40 * 0.5 = 20 and 120 * 0.5 = 60 across,
    // 40 * 0.25 = 10 and 220 * 0.25 = 55 down.
    EXPECT_NEAR(f.boundingRect().left(), 20.0, 0.1);
    EXPECT_NEAR(f.boundingRect().width(), 60.0, 0.1);
    EXPECT_NEAR(f.boundingRect().top(), 10.0, 0.1);
    EXPECT_NEAR(f.boundingRect().height(), 55.0, 0.1);
    // The long bar at the top, nothing at the bottom right.
    EXPECT_TRUE(f.contains(QPointF(75, 13)));
    // Pixel (150, 248) is inside the bounding box but right of the stem; an F left upside down
    // would cover it with its bar.
    EXPECT_FALSE(f.contains(QPointF(75, 62)));
}

// The three pixels are opaque black, opaque white and fully transparent black. Reversal swaps the
// first two, while the last stays 0 both ways although its colour is black.
TEST(TracingTest, InkSkipsTransparencyAndReversalInvertsOpaquePixelsOnly)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(255, 255, 255, 255));
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    const cv::Mat normal = ImageTrace::inkMask(image, false);
    const cv::Mat reversed = ImageTrace::inkMask(image, true);
    EXPECT_EQ(normal.at<uchar>(0, 0), 255);
    EXPECT_EQ(normal.at<uchar>(0, 1), 0);
    EXPECT_EQ(normal.at<uchar>(0, 2), 0);
    EXPECT_EQ(reversed.at<uchar>(0, 0), 0);
    EXPECT_EQ(reversed.at<uchar>(0, 1), 255);
    EXPECT_EQ(reversed.at<uchar>(0, 2), 0);

    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(cv::countNonZero(ImageTrace::inkMask(white, false)), 0);
}

// Squares of 80, 50 and 20 pixels lie inside each other as ink, hole and ink. The checks go by
// index, so they also expect the outer polygon before the island.
TEST(TracingTest, AnIslandInAHoleIsAPolygonOfItsOwn)
{
    cv::Mat ink(100, 100, CV_8U, cv::Scalar(0));
    cv::rectangle(ink, cv::Rect(10, 10, 80, 80), cv::Scalar(255), cv::FILLED);
    cv::rectangle(ink, cv::Rect(25, 25, 50, 50), cv::Scalar(0), cv::FILLED);
    cv::rectangle(ink, cv::Rect(40, 40, 20, 20), cv::Scalar(255), cv::FILLED);
    TraceSetting setting;
    useSettings(setting);
    QList<Polygon> polygons;
    ASSERT_TRUE(ImageTrace::traceMask(ink, setting, 1, 1, &polygons));
    ASSERT_EQ(polygons.size(), 2);
    EXPECT_EQ(polygons[0].children().size(), 1);
    EXPECT_TRUE(polygons[1].children().isEmpty());
    EXPECT_NEAR(polygons[1].path().boundingRect().width(), 20.0, 0.01);
}
