// A gradient and a pattern from their dialogs, applied to a rectangle and the
// saved drawing rendered by rsvg-convert: the colours land where they should.
#include "DialogTestSupport.h"

#include "dialogs/CDlgGradient.h"
#include "dialogs/CDlgPattern.h"
#include "app/CMenuColor.h"
#include "edit/CSVGContentInsertion.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The drawing of one 100 x 50 mm rectangle filled with fragment, rendered at 96 dpi.
QImage renderFilled(const QString &fragment)
{
    // The written view box is the canvas size.
    const QSize canvas = CSVGContext::instance().canvasSize();
    // The canvas size belongs to the shared context, so the old value is kept and put back at the
    // end for the tests that follow.
    CSVGContext::instance().setCanvasSize(QSize(100, 50));
    CSVGDocument doc;
    newDrawing(doc, 100, 50);
    CSVGElement *rect = addRect(doc, 0, 0, 100, 50);
    // Without a stroke the outermost pixels show the fill, which the tests sample one pixel from
    // the edge.
    rect->setAttribute("stroke", "none", true);
    doc.selectElement(rect, Qt::green);
    // The fill goes to the document's selection, so the rectangle has to be selected first.
    CSVGContentInsertion::setFillUrl(&doc, fragment);
    EXPECT_TRUE(rect->getAttribute("fill").startsWith("url(#"));

    QTemporaryDir dir;
    const QString svg = dir.filePath("fill.svg");
    const QString png = dir.filePath("fill.png");
    QFile file(svg);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(doc.toSvgText().toUtf8());
    // Closing flushes the text to disk before the other process reads it.
    file.close();
    QProcess rsvg;
    rsvg.start("rsvg-convert", {"-o", png, svg});
    EXPECT_TRUE(rsvg.waitForFinished(30000));
    EXPECT_EQ(rsvg.exitCode(), 0) << rsvg.readAllStandardError().toStdString();
    CSVGContext::instance().setCanvasSize(canvas);
    // The picture is loaded into memory here, before the temporary folder is removed on return.
    return QImage(png);
}

// Each channel may be off by the tolerance, which leaves room for antialiasing and for a gradient
// sampled slightly beside its stop. Alpha must be exactly 255, so a pixel the fill did not cover
// fails whatever its colour.
bool near(QRgb pixel, const QColor &expected, int tolerance = 24)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance && qAbs(qGreen(pixel) - expected.green()) <= tolerance &&
        qAbs(qBlue(pixel) - expected.blue()) <= tolerance && qAlpha(pixel) == 255;
}

class FillRenderTest : public ChooserFixture
{
protected:
    void SetUp() override
    {
        ChooserFixture::SetUp();
        // The renderer is a separate program; where it is missing, the tests are skipped rather
        // than failed.
        if (QStandardPaths::findExecutable("rsvg-convert").isEmpty())
            GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    }
};

TEST_F(FillRenderTest, GradientRunsYellowBlueRedAcrossTheRectangle)
{
    CDlgGradient dialog;
    child<QComboBox>(&dialog, "comboBoxHis")->setCurrentIndex(2);
    const QImage image = renderFilled(dialog.applyGradient());
    // 100 mm at 96 dpi is 100 * 96 / 25.4 = 377.95, rounded to 378 pixels, and 50 mm gives 189.
    ASSERT_EQ(image.size(), QSize(378, 189));
    const int y = image.height() / 2;
    // Samples one pixel inside the left edge, the middle (189 of 378) and one pixel inside the
    // right edge, where the three stops lie.
    EXPECT_TRUE(near(image.pixel(1, y), QColor(255, 255, 0))) << QColor(image.pixel(1, y)).name().toStdString();
    EXPECT_TRUE(near(image.pixel(189, y), QColor(0, 0, 255))) << QColor(image.pixel(189, y)).name().toStdString();
    EXPECT_TRUE(near(image.pixel(376, y), QColor(255, 0, 0))) << QColor(image.pixel(376, y)).name().toStdString();

    // Top to bottom: the colours change down the rectangle, not across it.
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButtonTopToBottom"), Qt::LeftButton);
    // Only the direction button was pressed, so the same preset is rendered again along the other
    // axis.
    const QImage down = renderFilled(dialog.applyGradient());
    // Two points far apart in the same row must have the same colour; a gradient still running
    // across would differ here.
    EXPECT_TRUE(near(down.pixel(10, 1), QColor(255, 255, 0)));
    EXPECT_TRUE(near(down.pixel(370, 1), QColor(255, 255, 0)));
    EXPECT_TRUE(near(down.pixel(10, 187), QColor(255, 0, 0)));
}

TEST_F(FillRenderTest, PatternGridDrawsForegroundLinesOnTheBackgroundEveryTenMillimetres)
{
    CDlgPattern dialog;
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButton9"), Qt::LeftButton);
    emit dialog.foreMenu()->colorSelected(QColor(200, 0, 0));
    emit dialog.backMenu()->colorSelected(QColor(0, 160, 0));
    const QImage image = renderFilled(dialog.applyPattern());
    ASSERT_EQ(image.size(), QSize(378, 189));
    // Converts the sample points: 5 mm falls on pixel 18, in the middle of a cell, and 10.2 mm on
    // pixel 38, just past the cell edge at 37.8.
    const double px = 96 / 25.4; // pixels per millimetre
    // Inside cells: background; on the cell edges at 10 and 20 mm: the lines.
    for (const QPointF &mm : {QPointF(5, 5), QPointF(15, 25), QPointF(45, 35)})
        EXPECT_TRUE(near(image.pixel(int(mm.x() * px), int(mm.y() * px)), QColor(0, 160, 0))) << mm.x() << "," << mm.y();
    // The first two points lie on vertical lines at 10 and 20 mm, the third on the horizontal line
    // at 30 mm, each halfway between the crossing lines.
    for (const QPointF &mm : {QPointF(10.2, 5), QPointF(20.2, 25), QPointF(35, 30.2)})
        EXPECT_TRUE(near(image.pixel(int(mm.x() * px), int(mm.y() * px)), QColor(200, 0, 0))) << mm.x() << "," << mm.y();
}

} // namespace
