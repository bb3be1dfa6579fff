// The pattern dialog: kinds, colours, preview and the written fragment.
#include "DialogTestSupport.h"

#include "app/CMenuColor.h"
#include "dialogs/CDlgPattern.h"

#include <QPushButton>

namespace {

// Drives the pattern dialog through its numbered kind buttons and the signals of its two colour
// menus, then reads the outcome back as the written fragment or as the preview button's icon.
// GoogleTest builds a new fixture for each test, so a test starts from the untouched dialog.
// Within a test the choices add up: the kind and the colours stay until replaced.
class PatternDialogTest : public ChooserFixture
{
protected:
    void pick(int button)
    {
        QTest::mouseClick(child<QPushButton>(&dialog, qPrintable(QStringLiteral("pushButton%1").arg(button))),
                          Qt::LeftButton);
    }
    CDlgPattern dialog;
};

TEST_F(PatternDialogTest, ConfirmedAtOnceWritesBlackDotsOnWhiteByteForByte)
{
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButtonOK"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The text is compared whole, so attribute order, quotes and line breaks count too. The dot is
    // a line of length 1, from x 0 to x 1 at y 0.
    EXPECT_EQ(dialog.applyPattern(),
              QStringLiteral("<pattern patternUnits=\"userSpaceOnUse\" patternContentUnits=\"userSpaceOnUse\" "
                             "height=\"10\" width=\"10\">\n"
                             "<rect x=\"0\" y=\"0\" height=\"10\" width=\"10\" fill=\"#FFFFFF\" fill-opacity=\"1\">\n"
                             "</rect>\n"
                             "<line x1=\"0\" x2=\"1\" y1=\"0\" y2=\"0\" stroke=\"#000000\" stroke-width=\"1\" "
                             "stroke-opacity=\"1\">\n</line>\n"
                             "</pattern>\n"));
}

TEST_F(PatternDialogTest, EachKindWritesItsCellAndLinesInOrder)
{
    // Two short lines in a cell give staggered dots: button 2 puts them at (0,0) and (5,5) of a 10
    // unit cell.
    const struct
    {
        int button;
        const char *cell;
        QStringList lines;
    } cases[] = {
        {2, "10", {"x1=\"0\" x2=\"1\" y1=\"0\" y2=\"0\"", "x1=\"5\" x2=\"6\" y1=\"5\" y2=\"5\""}},
        {3, "5", {"x1=\"0\" x2=\"1\" y1=\"0\" y2=\"0\""}},
        {4, "6", {"x1=\"0\" x2=\"1\" y1=\"0\" y2=\"0\"", "x1=\"3\" x2=\"4\" y1=\"3\" y2=\"3\""}},
        {5, "2", {"x1=\"0\" x2=\"1\" y1=\"0\" y2=\"0\""}},
        {6, "3", {"x1=\"0\" x2=\"1\" y1=\"0\" y2=\"0\"", "x1=\"2\" x2=\"3\" y1=\"2\" y2=\"2\""}},
        {7, "10", {"x1=\"0\" x2=\"10\" y1=\"0\" y2=\"0\""}},
        {8, "10", {"x1=\"0\" x2=\"0\" y1=\"0\" y2=\"10\""}},
        {9, "10", {"x1=\"0\" x2=\"0\" y1=\"0\" y2=\"10\"", "x1=\"0\" x2=\"10\" y1=\"0\" y2=\"0\""}},
        {10, "10", {"x1=\"0\" x2=\"10\" y1=\"0\" y2=\"10\""}},
        {11, "10", {"x1=\"0\" x2=\"10\" y1=\"10\" y2=\"0\""}},
        {12, "5", {"x1=\"0\" x2=\"5\" y1=\"0\" y2=\"5\""}},
    };
    // One dialog serves the whole table, so a line left over from the kind before would show up as
    // an extra entry.
    for (const auto &c : cases) {
        pick(c.button);
        const QString text = dialog.applyPattern();
        // The closing bracket ties the match to the pattern tag, because in the rect a fill
        // follows the width.
        EXPECT_TRUE(text.contains(QStringLiteral("height=\"%1\" width=\"%1\">").arg(c.cell))) << c.button;
        QStringList lines;
        for (const QString &row : text.split('\n')) {
            // Skips the 6 characters of the tag's opening and stops before the stroke colour,
            // which leaves x1 to y2.
            if (row.startsWith("<line "))
                lines << row.mid(6, row.indexOf(" stroke=") - 6);
        }
        EXPECT_EQ(lines, c.lines) << c.button;
    }
}

TEST_F(PatternDialogTest, PreviewRecoloursBlackAndWhiteOfTheEnlargedTile)
{
    pick(9); // the square grid
    emit dialog.foreMenu()->colorSelected(QColor(200, 0, 0));
    emit dialog.backMenu()->colorSelected(QColor(0, 0, 200, 128));
    // QIcon may hand out a smaller pixmap than asked for but does not enlarge one, so the size
    // check shows that the icon itself holds 200 pixels a side.
    const QImage preview = child<QPushButton>(&dialog, "pushButtonPreview")->icon().pixmap(200, 200).toImage();
    ASSERT_EQ(preview.size(), QSize(200, 200));
    // The tile's top-left pixel is a line pixel, its inside is background; the background is written opaque.
    EXPECT_EQ(QColor(preview.pixel(2, 2)), QColor(200, 0, 0));
    EXPECT_EQ(QColor(preview.pixel(50, 50)), QColor(0, 0, 200));
    EXPECT_EQ(qAlpha(preview.pixel(50, 50)), 255);
    // 200 is C8 in hexadecimal. The alpha of 128 chosen above is written as opacity 1.
    EXPECT_TRUE(dialog.applyPattern().contains("fill=\"#0000C8\" fill-opacity=\"1\""));
    EXPECT_TRUE(dialog.applyPattern().contains("stroke=\"#C80000\" stroke-width=\"1\" stroke-opacity=\"1\""));
}

TEST_F(PatternDialogTest, TransparentChoiceStaysTransparent)
{
    // Qt::transparent is black with alpha 0, hence the fill #000000. Unlike the alpha of 128
    // above, alpha 0 must survive as opacity 0.
    emit dialog.backMenu()->colorSelected(QColor(Qt::transparent));
    EXPECT_TRUE(dialog.applyPattern().contains("fill=\"#000000\" fill-opacity=\"0\""));
    emit dialog.foreMenu()->colorSelected(QColor(Qt::transparent));
    EXPECT_TRUE(dialog.applyPattern().contains("stroke-opacity=\"0\""));
}

} // namespace
