// The gradient dialog through its stop bar, preview, buttons and slider.
#include "DialogTestSupport.h"

#include "app/CMenuColor.h"
#include "dialogs/CDlgGradient.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

// Drives the dialog through real mouse events on its labels, found by object name, and reads the
// result back from stops() and applyGradient(). The dialog is built together with the fixture, so
// each test starts from the first preset.
class GradientDialogTest : public ChooserFixture
{
protected:
    void SetUp() override
    {
        ChooserFixture::SetUp();
        dialog.show();
        bar = child<QLabel>(&dialog, "LabelMultiColor");
        preview = child<QLabel>(&dialog, "LabelPeView");
        slider = child<QSlider>(&dialog, "horizontalSlider");
    }
    // The stop bar's x for an offset: strip 241 pixels wide from x 20.
    static QPoint barAt(double offset) { return QPoint(qRound(20 + offset * 241), 30); }
    // Sends a press and its release at one spot, with no move between them, so that it counts as a
    // click and not as a drag.
    void leftClick(double offset)
    {
        mouse(bar, QEvent::MouseButtonPress, barAt(offset), Qt::LeftButton, Qt::LeftButton);
        mouse(bar, QEvent::MouseButtonRelease, barAt(offset), Qt::LeftButton, Qt::NoButton);
    }
    void rightClick(double offset)
    {
        mouse(bar, QEvent::MouseButtonPress, barAt(offset), Qt::RightButton, Qt::RightButton);
        mouse(bar, QEvent::MouseButtonRelease, barAt(offset), Qt::RightButton, Qt::NoButton);
    }
    void usePreset(int index) { child<QComboBox>(&dialog, "comboBoxHis")->setCurrentIndex(index); }
    // Writes each stop as #aarrggbb@offset, with a star if it is selected, so one comparison
    // covers colour, opacity, order and selection. Offsets are shortened to six significant
    // digits.
    QStringList stopTexts() const
    {
        QStringList out;
        for (const GradientStop &s : dialog.stops())
            out << QStringLiteral("%1@%2%3").arg(s.colour.name(QColor::HexArgb)).arg(s.offset).arg(s.selected ? "*" : "");
        return out;
    }

    CDlgGradient dialog;
    QLabel *bar = nullptr;
    QLabel *preview = nullptr;
    QSlider *slider = nullptr;
};

TEST_F(GradientDialogTest, ConfirmedAtOnceWritesTheFirstPresetLeftToRightByteForByte)
{
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButtonOK"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The text is compared whole, line breaks included. The end stops have the plain offsets 0 and
    // 1, while the inner one is written with six decimals.
    EXPECT_EQ(dialog.applyGradient(),
              QStringLiteral("<linearGradient x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">\n"
                             "<stop stop-color=\"#000000\" stop-opacity=\"1\" offset=\"0\">\n</stop>\n"
                             "<stop stop-color=\"#FFFFFF\" stop-opacity=\"1\" offset=\"0.500000\">\n</stop>\n"
                             "<stop stop-color=\"#000000\" stop-opacity=\"1\" offset=\"1\">\n</stop>\n"
                             "</linearGradient>\n"));
}

TEST_F(GradientDialogTest, DirectionButtonsWriteTheirVectorsAndTheRadialKindItsFocalPoint)
{
    const struct
    {
        const char *button;
        const char *start;
    } cases[] = {
        {"pushButtonTopToBottom", "<linearGradient x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"},
        {"pushButtonLeftBottomToRightTop", "<linearGradient x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"},
        {"pushButtonLeftTopToRightBottom", "<linearGradient x1=\"0\" y1=\"1\" x2=\"1\" y2=\"0\">"},
        {"pushButtonRadient",
         "<radialGradient cx=\"0.5\" cy=\"0.5\" r=\"0.5\" fx=\"0.500000\" fy=\"0.500000\">"},
        {"pushButtonLeftToRight", "<linearGradient x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">"},
    };
    // One dialog goes through all the kinds in turn. Left to right comes last because it is also
    // the initial direction: by then the button has to bring it back from the radial kind.
    for (const auto &c : cases) {
        QTest::mouseClick(child<QPushButton>(&dialog, c.button), Qt::LeftButton);
        EXPECT_TRUE(dialog.applyGradient().startsWith(QString::fromLatin1(c.start) + "\n")) << c.button;
    }
}

TEST_F(GradientDialogTest, DraggingTheFocalPointMovesItAndOnlyFromNearIt)
{
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButtonRadient"), Qt::LeftButton);
    // A press away from the focal point does not catch it.
    mouse(preview, QEvent::MouseButtonPress, QPoint(150, 150), Qt::LeftButton, Qt::LeftButton);
    // The move is sent with the left button held, as in a real drag, so only the distance of the
    // press keeps the focal point at its initial (100, 100).
    mouse(preview, QEvent::MouseMove, QPoint(160, 160), Qt::NoButton, Qt::LeftButton);
    mouse(preview, QEvent::MouseButtonRelease, QPoint(160, 160), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dialog.focalPoint(), QPoint(100, 100));

    // This press is five pixels off in each direction and still catches the point. The point then
    // follows the mouse itself, without keeping that distance, and ends at (150, 50).
    mouse(preview, QEvent::MouseButtonPress, QPoint(105, 95), Qt::LeftButton, Qt::LeftButton);
    mouse(preview, QEvent::MouseMove, QPoint(150, 50), Qt::NoButton, Qt::LeftButton);
    mouse(preview, QEvent::MouseButtonRelease, QPoint(150, 50), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dialog.focalPoint(), QPoint(150, 50));
    // The offsets are fractions of the 200 pixel preview: 150 / 200 = 0.75 and 50 / 200 = 0.25.
    EXPECT_TRUE(dialog.applyGradient().contains("fx=\"0.750000\" fy=\"0.250000\""));
    // The marker is drawn blue around the focal point.
    const QImage shown = preview->pixmap(Qt::ReturnByValue).toImage();
    // Samples eight pixels to the right of the focal point. Blue only has to exceed the other
    // channels clearly, because the marker lies over the gradient.
    const QColor marker(shown.pixel(158, 50));
    EXPECT_GT(marker.blue(), marker.red() + 60);
    EXPECT_GT(marker.blue(), marker.green() + 60);
}

TEST_F(GradientDialogTest, ClickBetweenStopsInsertsASelectedStopAndASecondClickSelectsIt)
{
    leftClick(0.25);
    // The offset comes from the whole pixel that was hit: 20 + 0.25 * 241 = 80.25 rounds to 80,
    // and (80 - 20) / 241 = 0.248963. The new stop is blue and takes the selection.
    EXPECT_EQ(stopTexts(), (QStringList{"#ff000000@0", "#ff0000ff@0.248963*", "#ffffffff@0.5", "#ff000000@1"}));
    // Within eight pixels of it: selected again, nothing inserted.
    leftClick(0.25 + 6.0 / 241);
    // The second click landed on pixel 86, six away from the stop at 80.
    EXPECT_EQ(dialog.stops().size(), 4);
    EXPECT_TRUE(dialog.stops().at(1).selected);
    // The first stop is picked: the colour button shows its colour.
    leftClick(0.0);
    EXPECT_EQ(dialog.stops().size(), 4);
    EXPECT_TRUE(dialog.stops().at(0).selected);
    EXPECT_FALSE(dialog.stops().at(1).selected);
    // The button keeps its colour in a dynamic property named color, which is read here instead of
    // its painted face.
    EXPECT_EQ(child<QPushButton>(&dialog, "pushButtonColorPick")->property("color").value<QColor>(), QColor(Qt::black));
}

TEST_F(GradientDialogTest, RightClickRemovesInnerStopsButNeverTheEnds)
{
    rightClick(0.0);
    rightClick(1.0);
    // Both clicks hit an end stop, so the three stops of the first preset are all still there.
    EXPECT_EQ(dialog.stops().size(), 3);
    rightClick(0.5);
    EXPECT_EQ(stopTexts(), (QStringList{"#ff000000@0", "#ff000000@1"}));
    // With just the two ends left, the first one still cannot be removed.
    rightClick(0.0);
    EXPECT_EQ(dialog.stops().size(), 2);
}

TEST_F(GradientDialogTest, DraggingTheFirstOfTwoStopsLeavesANewStopOfItsColourAtZero)
{
    usePreset(3); // green at 0, grey at 1
    mouse(bar, QEvent::MouseButtonPress, barAt(0), Qt::LeftButton, Qt::LeftButton);
    mouse(bar, QEvent::MouseMove, barAt(0.3), Qt::NoButton, Qt::LeftButton);
    mouse(bar, QEvent::MouseButtonRelease, barAt(0.3), Qt::LeftButton, Qt::NoButton);
    // The dragged stop lands on pixel 92, so its offset is (92 - 20) / 241 = 0.298755. A stop of
    // the same green takes its old place, so the list still begins at 0.
    EXPECT_EQ(stopTexts(), (QStringList{"#ff00ff00@0", "#ff00ff00@0.298755*", "#ffa0a0a4@1"}));
}

TEST_F(GradientDialogTest, HeadToTailMirrorsTheOffsetsInAscendingOrder)
{
    usePreset(4);
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButtonHeadToTail"), Qt::LeftButton);
    // Each offset o becomes 1 - o, and the list is turned round to stay ascending: the yellow now
    // at 0.75 was at 0.25 before. This preset's offsets are symmetric, so only the colours reveal
    // the change.
    EXPECT_EQ(stopTexts(), (QStringList{"#ff00ff00@0", "#ff00ffff@0.25", "#ffffff00@0.75", "#ff000080@1"}));
}

TEST_F(GradientDialogTest, APresetDiscardsTheEditsOfTheStopList)
{
    leftClick(0.25);
    // The combo box is already at 0, and setting the current index again emits no change, so
    // another preset has to be chosen in between.
    usePreset(1);
    usePreset(0);
    EXPECT_EQ(stopTexts(), (QStringList{"#ff000000@0", "#ffffffff@0.5", "#ff000000@1"}));
}

TEST_F(GradientDialogTest, SliderAndTransparentColourSetTheSelectedStopsOpacity)
{
    leftClick(0.25);
    slider->setValue(50);
    // Half of 255 is 127.5, cut down to 127; the written opacity is 127 / 255 = 0.498039.
    EXPECT_EQ(dialog.stops().at(1).colour.alpha(), 127);
    EXPECT_TRUE(dialog.applyGradient().contains("stop-opacity=\"0.498039\" offset=\"0.248963\""));

    // "transparent" of the colour menu.
    emit dialog.colorMenu()->colorSelected(QColor(Qt::transparent));
    // The colour chosen in the menu brings its own alpha along, and the slider has to follow it
    // down to 0.
    EXPECT_EQ(dialog.stops().at(1).colour.alpha(), 0);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_TRUE(dialog.applyGradient().contains("stop-opacity=\"0\" offset=\"0.248963\""));
}

TEST_F(GradientDialogTest, TranslucentStopsShowOverWhiteInThePreview)
{
    // Clicking on an end stop selects it, and the colour from the menu then goes to the selected
    // stop.
    leftClick(0.0);
    emit dialog.colorMenu()->colorSelected(QColor(Qt::transparent));
    leftClick(1.0);
    emit dialog.colorMenu()->colorSelected(QColor(Qt::transparent));
    // Preset 1 with its ends made transparent: the left edge shows the white behind.
    const QImage shown = preview->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(QColor(shown.pixel(0, 100)), QColor(Qt::white));
    // The middle of the preview shows the preset's own opaque white stop, so it is white as well.
    EXPECT_EQ(QColor(shown.pixel(100, 100)), QColor(Qt::white));
}

// Rejecting through the button must end the dialog with the result that tells a caller not to
// apply the gradient.
TEST_F(GradientDialogTest, CancelRejects)
{
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButtonCancel"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
