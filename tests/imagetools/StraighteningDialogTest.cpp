/*
 * Works the straightening dialog through its child widgets, found by object name, without a
 * removal service. Loading a picture fills in the area and the sizes in millimetres, from detected
 * marks or from the picture's own resolution; Start then writes the straightened file beside the
 * original and traces it, which enables OK. The tests follow that path and the points where it
 * must stop: degenerate areas, oversized targets and unreadable files. Tests that click Start
 * untick the removal box first, because it is ticked by default.
 */
#include "PerspectiveTestSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSlider>

namespace {

class StraighteningDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        EditTestEnvironment::prompter.messages.clear();
        // The address points at port 1 of this machine, so these tests do not depend on a running
        // service.
        useRemovalService(QStringLiteral("127.0.0.1:1"));
    }
    QString save(const QImage &image, const char *name)
    {
        const QString path = folder.filePath(QLatin1String(name));
        // ASSERT cannot be used in a function that returns a value, so a failed save is recorded
        // and the path is returned anyway.
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QTemporaryDir folder;
};

// The black half is the upper one, so both the orientation and the size of a tracing can be
// checked.
QImage halfBlack(int width, int height, int dotsPerMeter)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, width, height / 2, Qt::black);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

TEST_F(StraighteningDialogTest, MarksGiveTheSizesInMillimetres)
{
    ImagePerspectiveDialog dialog(false);
    ASSERT_TRUE(dialog.loadImage(save(markedSheet(150, 100), "sheet.png")));
    DialogForm form(dialog);
    EXPECT_NEAR(form.editX->value(), 150.0, 0.5);
    EXPECT_NEAR(form.editY->value(), 100.0, 0.5);
    // Four corners are required before the indexing below.
    ASSERT_EQ(dialog.detectedQuad().size(), 4);
    EXPECT_EQ(form.widget->roi(), dialog.detectedQuad());
    // Top-left first, then down the left side.
    EXPECT_LE((dialog.detectedQuad()[0] - QPoint(40, 40)).manhattanLength(), 2);
    // The marked area ends 10 + 100 = 110 mm down, at 4 pixels each row 440, so its last pixel row
    // is 439.
    EXPECT_LE((dialog.detectedQuad()[1] - QPoint(40, 439)).manhattanLength(), 2);
    // The dialog is not shown here, so isVisible() would be false for every child. isVisibleTo()
    // tells whether the child would appear together with the dialog.
    EXPECT_FALSE(dialog.findChild<QGroupBox *>(QStringLiteral("checkAuto"))->isVisibleTo(&dialog));
    EXPECT_FALSE(form.removeBG->isVisibleTo(&dialog));
    // Hidden does not mean off: the box stays ticked in this mode as well.
    EXPECT_TRUE(form.removeBG->isChecked());
    EXPECT_FALSE(form.ok->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Image Perpective"));
}

TEST_F(StraighteningDialogTest, StartStraightensToTheResolutionsPixelsAndTraces)
{
    ImagePerspectiveDialog dialog(true);
    const QString file = save(halfBlack(2000, 1000, 3780), "half.png");
    ASSERT_TRUE(dialog.loadImage(file));
    DialogForm form(dialog);
    // The auto group took the whole picture and its size.
    EXPECT_EQ(form.widget->roi(),
              QPolygon({QPoint(0, 0), QPoint(0, 999), QPoint(1999, 999), QPoint(1999, 0)}));
    // 3780 dots per metre are 3.78 pixels per millimetre, and 2000 / 3.78 = 529.1.
    EXPECT_NEAR(form.editX->value(), 529.1, 0.05);
    form.removeBG->setChecked(false);
    form.editX->setValue(100);
    form.editY->setValue(50.9);
    form.start->click();
    // 100 mm x 3.78 gives 378 pixels. The height of 189 is that of 50 mm; the entered 50.9 would
    // give 192, so its fraction does not reach the picture.
    EXPECT_EQ(QImage(straightFile(file)).size(), QSize(378, 189));
    EXPECT_TRUE(form.ok->isEnabled());
    ASSERT_EQ(dialog.tracedPolygons().size(), 1);
    // The black upper half, 100 x 25 mm, stands at the top.
    const QRectF box = dialog.tracedPolygons().first().path().boundingRect();
    // If the picture were upside down, the black part would start near 25 mm instead of 0.
    EXPECT_NEAR(box.top(), 0.0, 0.3);
    EXPECT_NEAR(box.width(), 100.0, 0.5);
    EXPECT_NEAR(box.height(), 25.0, 0.5);
}

TEST_F(StraighteningDialogTest, QualityButtonsSetTheSliderAndTheSizes)
{
    ImagePerspectiveDialog dialog(true);
    ASSERT_TRUE(dialog.loadImage(save(halfBlack(400, 200, 4000), "q.png")));
    auto *slider = dialog.findChild<QSlider *>(QStringLiteral("sliderQuality"));
    auto *spin = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("spinBoxQuality"));
    DialogForm form(dialog);
    // 100 x 50 mm: the slider reaches 10 x round(1000 / 100).
    EXPECT_EQ(slider->maximum(), 100);
    // An odd maximum shows how the middle is taken: 25 / 2 is cut to 12.
    slider->setMaximum(25);
    dialog.findChild<QRadioButton *>(QStringLiteral("radioFine"))->click();
    EXPECT_EQ(slider->value(), 12);
    // The spin box shows a tenth of the slider's value, and this factor scales the original sizes:
    // 100 x 1.2 = 120 and 50 x 1.2 = 60.
    EXPECT_DOUBLE_EQ(spin->value(), 1.2);
    EXPECT_NEAR(form.editX->value(), 120.0, 0.01);
    EXPECT_NEAR(form.editY->value(), 60.0, 0.01);
    dialog.findChild<QRadioButton *>(QStringLiteral("radioHyper"))->click();
    EXPECT_EQ(slider->value(), 25);
    dialog.findChild<QRadioButton *>(QStringLiteral("radioNormal"))->click();
    EXPECT_EQ(slider->value(), 0);
    // A factor of 0 counts as 1.
    EXPECT_NEAR(form.editX->value(), 100.0, 0.01);
}

// Refusals say why in the result pane and leave OK as it was.
TEST_F(StraighteningDialogTest, StartRefusesDegenerateAreasAndHugeTargets)
{
    ImagePerspectiveDialog dialog(true);
    const QString file = save(halfBlack(300, 200, 23622), "refuse.png");
    ASSERT_TRUE(dialog.loadImage(file));
    DialogForm form(dialog);
    form.removeBG->setChecked(false);

    // Delete empties the area, leaving its corners on a single pixel, so there is nothing to
    // straighten. Start must explain this and write no file.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(form.widget, &del);
    form.start->click();
    EXPECT_FALSE(dialog.resultNote().isEmpty());
    EXPECT_FALSE(QFile::exists(straightFile(file)));

    // Three of the corners lie on the diagonal y = x. Four points with three on one line do not
    // determine a perspective mapping.
    form.widget->setRoi(QPolygon({QPoint(0, 0), QPoint(100, 100), QPoint(200, 200), QPoint(299, 0)}));
    form.start->click();
    EXPECT_TRUE(dialog.resultNote().contains(QStringLiteral("line"))) << dialog.resultNote().toStdString();

    // 600 dpi and 99999 mm a side: 2362176 pixels a side, far over the limit.
    form.widget->setRoi(QPolygon({QPoint(0, 0), QPoint(0, 199), QPoint(299, 199), QPoint(299, 0)}));
    form.editX->setValue(99999);
    form.editY->setValue(99999);
    form.start->click();
    // The note has to name the computed size: 99999 mm x 23.622 pixels per millimetre, cut to
    // whole pixels.
    EXPECT_TRUE(dialog.resultNote().contains(QStringLiteral("2362176"))) << dialog.resultNote().toStdString();
    EXPECT_FALSE(QFile::exists(straightFile(file)));
    // No run in this test has traced anything yet, so OK is still in its initial disabled state.
    EXPECT_FALSE(form.ok->isEnabled());

    // Below 1 mm nothing happens.
    form.editX->setValue(0.5);
    form.start->click();
    EXPECT_FALSE(QFile::exists(straightFile(file)));
}

TEST_F(StraighteningDialogTest, UnreadablePicturesAreRefusedAndNotTraced)
{
    ImagePerspectiveDialog dialog(true);
    QFile junk(folder.filePath(QStringLiteral("junk.jpg")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    // Closing flushes the text to disk, so the dialog reads a file that has content but is no
    // picture.
    junk.close();
    EXPECT_FALSE(dialog.loadImage(junk.fileName()));
    ASSERT_EQ(EditTestEnvironment::prompter.messages.size(), 1);

    // A tracing of a file that cannot be loaded leaves OK off and says why.
    DialogForm form(dialog);
    // Tracing is called directly, without the Start button, so its own handling of an unreadable
    // file is tested.
    dialog.traceImage(junk.fileName());
    EXPECT_FALSE(form.ok->isEnabled());
    EXPECT_FALSE(dialog.resultNote().isEmpty());
}

} // namespace
