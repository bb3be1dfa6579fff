// The position components: the custom position table, the position list and
// thumbnails, the combo box and the rotation slider.
#include "DialogTestSupport.h"

#include "dialogs/CDlgRotateSlider.h"
#include "dialogs/DlgCustomPosition.h"
#include "dialogs/DlgPosition.h"
#include "dialogs/ElementThumbnail.h"
#include "dialogs/PositionListEditor.h"

#include <QJsonObject>
#include <QListWidget>
#include <QLocale>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// Checks the position components against a drawing that carries two custom positions. The fixture
// stores them in the document as JSON; the table and the position dialog read them from there,
// while the list editor is handed the array itself. Results are read back from the widgets' items
// or from the JSON the table returns. The rotation slider needs no drawing and is tested without
// the fixture.
QJsonObject position(const char *id, const char *name, const char *english, const char *colour)
{
    return QJsonObject{{"id", id}, {"name", QString::fromUtf8(name)}, {"en_name", english}, {"color", colour}};
}

// An entry without a string id comes out as an empty string and is not dropped, so the comparisons
// would notice it.
QStringList ids(const QJsonArray &positions)
{
    QStringList out;
    for (const QJsonValue &v : positions)
        out << v.toObject().value("id").toString();
    return out;
}

class PositionTest : public ChooserFixture
{
protected:
    void SetUp() override
    {
        ChooserFixture::SetUp();
        newDrawing(doc);
        // The ids leave 10000, 10002 and 10003 free, which the numbering test relies on. The two
        // colours use different notations, and both must be understood.
        doc.setCustomPositions(QJsonArray{position("10001", "左门", "Left door", "rgb(255,0,0)"),
                                          position("10004", "右门", "Right door", "#00ff00")});
    }
    CSVGDocument doc;
};

TEST_F(PositionTest, CustomTableKeepsReadIdsAndNumbersNewRowsFromTheFirstFreeId)
{
    DlgCustomPosition dialog;
    EXPECT_EQ(dialog.positions(), QJsonArray());
    dialog.setDocument(&doc);
    QTableWidget *table = dialog.table();
    EXPECT_EQ(table->item(0, 1)->text(), "Left door");
    EXPECT_EQ(table->item(1, 2)->background().color(), QColor(0, 255, 0));
    // The colour cell takes no typed text; its colour is chosen by double click.
    EXPECT_FALSE(table->item(1, 2)->flags() & Qt::ItemIsEditable);

    dialog.addRow();
    dialog.addRow();
    // 10000 is free, 10001 is taken and 10002 is free, so the two new rows get 10000 and 10002.
    EXPECT_EQ(ids(dialog.positions()), (QStringList{"10001", "10004", "10000", "10002"}));
    EXPECT_EQ(dialog.positions().at(2).toObject().value("color").toString(), "rgb(0,0,0)");

    // Deleting the first row leaves the other read id where it was; the new rows take the first free ones.
    table->setCurrentCell(0, 0);
    dialog.deleteRows();
    // With 10001 gone, the second new row moves from 10002 to 10001. A new row's id therefore
    // follows from the rows present and is not fixed when the row is added.
    EXPECT_EQ(ids(dialog.positions()), (QStringList{"10004", "10000", "10001"}));
}

TEST_F(PositionTest, DeleteRemovesExactlyTheSelectedRows)
{
    DlgCustomPosition dialog;
    for (int i = 0; i < 7; ++i)
        dialog.addRow();
    // Each row is named after its starting index, so the names left over tell which rows were
    // removed.
    for (int i = 0; i < 7; ++i)
        dialog.table()->item(i, 0)->setText(QString::number(i));
    // In this mode a second selectRow adds to the selection; in single selection it would replace
    // the first.
    dialog.table()->setSelectionMode(QAbstractItemView::MultiSelection);
    // Row 5 is selected before row 2. Removing row 2 first would shift row 5 to index 4, so
    // deletion must allow for moving indexes.
    dialog.table()->selectRow(5);
    dialog.table()->selectRow(2);
    dialog.deleteRows();
    QStringList left;
    for (const QJsonValue &v : dialog.positions())
        left << v.toObject().value("name").toString();
    EXPECT_EQ(left, (QStringList{"0", "1", "3", "4", "6"}));
}

TEST_F(PositionTest, DoubleClickOnAColourCellChoosesItsColourAndCancelKeepsIt)
{
    DlgCustomPosition dialog;
    dialog.setDocument(&doc);
    // An invalid colour plays the part of a cancelled chooser, and the cell must keep its red.
    chooser.colour = QColor();
    emit dialog.table()->cellDoubleClicked(0, 2);
    EXPECT_EQ(dialog.table()->item(0, 2)->background().color(), QColor(255, 0, 0));
    chooser.colour = QColor(1, 2, 3);
    emit dialog.table()->cellDoubleClicked(0, 2);
    // Column 1 holds a name, so this double click must not open the chooser: the count stays at
    // the two requests from column 2.
    emit dialog.table()->cellDoubleClicked(0, 1);
    EXPECT_EQ(chooser.asked.size(), 2);
    EXPECT_EQ(dialog.positions().at(0).toObject().value("color").toString(), "rgb(1,2,3)");
}

TEST_F(PositionTest, PositionListShowsBuiltInsCustomNamesInTheLanguageAndCancel)
{
    // Keeps the current default locale, which applies to the whole process, so that it can be put
    // back at the end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English));
    CSVGElement *rect = addRect(doc, 10, 10, 40, 20);
    addRect(doc, 100, 10, 40, 20);
    // Only the first of the two rectangles is selected, so the piece tree must show one entry.
    doc.selectElement(rect, Qt::green);
    DlgPosition dialog;
    dialog.setDocument(&doc);
    QListWidget *list = dialog.positionList();
    // Rows are counted from the end: the two custom positions, then Cancel with the id -1. The
    // number of built-in positions before them does not matter.
    ASSERT_GE(list->count(), 3);
    EXPECT_EQ(list->item(list->count() - 3)->text(), "Left door");
    EXPECT_EQ(list->item(list->count() - 3)->data(Qt::UserRole).toString(), "10001");
    EXPECT_EQ(list->item(list->count() - 1)->data(Qt::UserRole).toString(), "-1");
    EXPECT_EQ(list->item(list->count() - 1)->text(), "Cancel");
    ASSERT_EQ(dialog.pieceTree()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.pieceTree()->topLevelItem(0)->data(0, Qt::UserRole).toString(), rect->getId());

    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Setting the document again fills the list under the Chinese locale, where the label comes
    // from name and no longer from en_name.
    dialog.setDocument(&doc);
    EXPECT_EQ(list->item(list->count() - 3)->text(), QString::fromUtf8("左门"));
    PositionListEditor editor;
    editor.onCustomPositionsChanged(doc.customPositions());
    EXPECT_EQ(editor.itemText(1), QString::fromUtf8("右门"));
    EXPECT_EQ(editor.itemData(1, Qt::UserRole).toString(), "10004");
    EXPECT_EQ(editor.itemData(1, Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
    QLocale::setDefault(previous);
}

TEST_F(PositionTest, ThumbnailsFitTheShapeAndSurviveAFlatOne)
{
    CSVGElement *rect = addElement(doc, "rect", {{"x", "0"}, {"y", "0"}, {"width", "100"}, {"height", "50"},
                                                 {"fill", "none"}, {"stroke", "#ff0000"}});
    // A margin of 5 on each side leaves 130 by 80 pixels. The 100 by 50 shape is limited by its
    // width, at a factor of 1.3, and so spans x 5 to 135.
    const QImage image =
        elementThumbnail(rect->toShape(), QSize(140, 90), QSize(5, 5), Qt::red, Qt::AlignCenter).toImage();
    ASSERT_EQ(image.size(), QSize(140, 90));
    // The rectangle has no fill, so the middle of the image must stay transparent.
    EXPECT_EQ(qAlpha(image.pixel(70, 45)), 0);
    int outline = 0;
    for (int x = 0; x < 140; ++x)
        outline += qAlpha(image.pixel(x, 45)) > 0 ? 1 : 0;
    EXPECT_GE(outline, 2) << "both sides of the rectangle drawn";
    // Placed with the margin: the left side near x 5, the right one near x 134.
    EXPECT_GT(qAlpha(image.pixel(4, 45)) + qAlpha(image.pixel(5, 45)), 0);
    // Two neighbouring columns are added up, so the side may fall on either one after rounding or
    // smoothing.
    EXPECT_GT(qAlpha(image.pixel(134, 45)) + qAlpha(image.pixel(135, 45)), 0);

    // A vertical line has width 0, which cannot be divided by to find a scale. The test asks only
    // for an image of the full size.
    CSVGElement *line = addElement(doc, "line", {{"x1", "0"}, {"y1", "5"}, {"x2", "0"}, {"y2", "60"}});
    const QImage flat =
        elementThumbnail(line->toShape(), QSize(140, 90), QSize(5, 5), Qt::red, Qt::AlignCenter).toImage();
    EXPECT_EQ(flat.size(), QSize(140, 90));
}

TEST(RotateSliderTest, SliderAndSpinBoxStayInStepAndAnEqualValueEmitsNothing)
{
    CDlgRotateSlider rotate;
    QSignalSpy spy(&rotate, &CDlgRotateSlider::RotatevalueChanged);
    rotate.slider()->setValue(30);
    EXPECT_EQ(rotate.spinBox()->value(), 30);
    // Two widgets changed, yet the signal came only once.
    EXPECT_EQ(spy.count(), 1);
    rotate.OnvalueChanged(30);
    EXPECT_EQ(spy.count(), 1);
    rotate.spinBox()->setValue(-45);
    EXPECT_EQ(rotate.slider()->value(), -45);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), -45);
}

} // namespace
