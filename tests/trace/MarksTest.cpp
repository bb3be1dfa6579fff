/*
 * Checks finding the marked area in a photograph, straightening it and refusing corner sets that
 * cannot be straightened. The fixture draws a photo whose true geometry is known and saves it as a
 * JPEG; the main test finds the corners in it, passes them on to doPerspective and measures where
 * the dots of the result lie. The other tests use small plain pictures or bare corner lists.
 */
#include "TraceImages.h"

#include "trace/OpenCVTrace.h"

#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

using Vennor::OpenCVTrace;

namespace {

class MarksTest : public ::testing::Test
{
protected:
    // Runs before each test with a new folder. The fixed seed gives the same texture and noise on
    // every run, so a failure can be repeated.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        photo = TraceImages::markedPhoto(7);
        file = folder.filePath(QStringLiteral("photo.jpg"));
        ASSERT_TRUE(photo.image.save(file, "JPG", 85));
    }
    // Corners of the marked area in the auto group's order.
    QList<QPointF> trueCorners() const
    {
        return {photo.photoPoint(0, 0), photo.photoPoint(0, 200), photo.photoPoint(300, 200), photo.photoPoint(300, 0)};
    }

    QTemporaryDir folder;
    TraceImages::MarkedPhoto photo;
    QString file;
};

// Centres of the dark dots of a straightened sheet.
QList<QPointF> dotCentres(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat mat(grey.height(), grey.width(), CV_8U);
    // Copied row by row because QImage pads its rows to four bytes, while the rows of this matrix
    // follow each other without gaps.
    for (int y = 0; y < grey.height(); ++y)
        memcpy(mat.ptr(y), grey.constScanLine(y), size_t(grey.width()));
    cv::Mat ink, labels, stats, centroids;
    cv::threshold(mat, ink, 128, 255, cv::THRESH_BINARY_INV);
    const int n = cv::connectedComponentsWithStats(ink, labels, stats, centroids);
    QList<QPointF> centres;
    // Label 0 is the background, so counting starts at 1.
    for (int i = 1; i < n; ++i) {
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        // A dot of radius 6 covers about 113 pixels. The limits drop noise specks below and the
        // corner marks above, which are 40 x 40 = 1600 pixels.
        if (area > 50 && area < 400)
            centres << QPointF(centroids.at<double>(i, 0), centroids.at<double>(i, 1));
    }
    return centres;
}

// Returns the largest distance from a true dot to the nearest one found. With no dots found it
// stays at 1e9 and fails the caller's limit. The checks inside are EXPECT because ASSERT needs a
// function that returns nothing.
double worstDotError(const QString &straight)
{
    const QImage image(straight);
    EXPECT_EQ(image.size(), QSize(1200, 800));
    const QList<QPointF> found = dotCentres(image);
    EXPECT_EQ(found.size(), TraceImages::MarkedPhoto::dots().size());
    double worst = 0;
    for (const QPointF &dot : TraceImages::MarkedPhoto::dots()) {
        // The area's corners sit on the corner pixels' centres.
        const QPointF expected(dot.x() / 300.0 * 1199, dot.y() / 200.0 * 799);
        double nearest = 1e9;
        for (const QPointF &p : found)
            nearest = std::min(nearest, QLineF(p, expected).length());
        worst = std::max(worst, nearest);
    }
    return worst;
}

TEST_F(MarksTest, FindsTheMarkedAreaAndItsSizeInAPhotograph)
{
    double width = 0, height = 0;
    OpenCVTrace trace;
    const QPolygon quad = trace.getPerspectiveRectFromMark(file, width, height);
    ASSERT_EQ(quad.size(), 4) << trace.errorString().toStdString();
    const QList<QPointF> truth = trueCorners();
    // The corners come back as whole pixels, so rounding alone can use up to 0.71 of the one pixel
    // allowed.
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(QLineF(QPointF(quad[i]), truth[i]).length(), 1.0) << "corner " << i;
    // Sizes are in centimetres: the area of 300 x 200 mm has to read 30 x 20, within one percent.
    EXPECT_NEAR(width, 30.0, 0.3);
    EXPECT_NEAR(height, 20.0, 0.2);

    const QString straight = trace.doPerspective(file, quad, 1200, 800);
    ASSERT_FALSE(straight.isEmpty()) << trace.errorString().toStdString();
    EXPECT_LE(worstDotError(straight), 1.0);
}

TEST_F(MarksTest, NoMarksGiveAnEmptyAreaAndZeroSizes)
{
    QImage plain(400, 300, QImage::Format_RGB32);
    plain.fill(Qt::white);
    QPainter(&plain).fillRect(100, 100, 50, 50, Qt::black); // one mark is no area
    const QString path = folder.filePath(QStringLiteral("plain.png"));
    ASSERT_TRUE(plain.save(path));
    // Started at 1 so that the zeros below must have been written by the call.
    double width = 1, height = 1;
    EXPECT_TRUE(OpenCVTrace().getPerspectiveRectFromMark(path, width, height).isEmpty());
    EXPECT_EQ(width, 0.0);
    EXPECT_EQ(height, 0.0);
}

TEST_F(MarksTest, StraighteningKeepsTransparencyAndNeverPaintsABlackBorder)
{
    QImage clear(200, 100, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QPainter(&clear).fillRect(50, 25, 100, 50, Qt::black);
    const QString path = folder.filePath(QStringLiteral("clear.png"));
    ASSERT_TRUE(clear.save(path));
    OpenCVTrace trace;
    // A quadrilateral reaching outside the picture.
    const QString out = trace.doPerspective(path, QPolygon({QPoint(-20, -20), QPoint(-20, 119), QPoint(219, 119),
                                                            QPoint(219, -20)}), 240, 140);
    ASSERT_FALSE(out.isEmpty());
    const QImage result(out);
    EXPECT_TRUE(result.hasAlphaChannel());
    EXPECT_EQ(qAlpha(result.pixel(2, 2)), 0);
    EXPECT_EQ(qGray(result.pixel(120, 70)), 0);

    // Saved under the same name without an alpha channel. Places outside the picture then have to
    // turn white, since they cannot be transparent.
    QImage opaque(200, 100, QImage::Format_RGB32);
    opaque.fill(Qt::gray);
    ASSERT_TRUE(opaque.save(path));
    const QImage white(trace.doPerspective(path, QPolygon({QPoint(-20, -20), QPoint(-20, 119), QPoint(219, 119),
                                                           QPoint(219, -20)}), 240, 140));
    EXPECT_EQ(white.pixel(2, 2), qRgb(255, 255, 255));
}

// An empty answer means that the corners can be used. Corners that coincide, lie less than a pixel
// apart or have three on or nearly on a line are refused, and so is a list of three. The skewed
// case makes sure that an uneven shape still passes.
TEST(QuadProblemTest, RefusesQuadrilateralsWithoutAWarp)
{
    struct Case
    {
        const char *name;
        QPolygonF quad;
        bool usable;
    };
    const Case cases[] = {
        {"rectangle", QPolygonF({{0, 0}, {0, 100}, {200, 100}, {200, 0}}), true},
        {"skewed", QPolygonF({{10, 5}, {0, 90}, {210, 120}, {190, 0}}), true},
        {"all at the origin", QPolygonF({{0, 0}, {0, 0}, {0, 0}, {0, 0}}), false},
        {"two within a pixel", QPolygonF({{0, 0}, {0.5, 0.5}, {200, 100}, {200, 0}}), false},
        {"three on a line", QPolygonF({{0, 0}, {0, 100}, {0, 200}, {200, 0}}), false},
        {"three nearly on a line", QPolygonF({{0, 0}, {100, 0.4}, {200, 0}, {100, 100}}), false},
        {"three corners", QPolygonF({{0, 0}, {0, 100}, {200, 100}}), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OpenCVTrace::quadProblem(c.quad).isEmpty(), c.usable) << c.name;
}

} // namespace
