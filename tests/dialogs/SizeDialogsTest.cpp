// The canvas size, offset and resize dialogs through their widgets.
#include "DialogTestSupport.h"

#include "dialogs/DlgCanvas.h"
#include "dialogs/DlgSizeExpand.h"
#include "dialogs/DlgSizeModify.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Works the canvas size, offset and resize dialogs through child widgets found by object name. The
// canvas size and the unit (0 for millimetres, 1 for inches) live in the shared CSVGContext, so
// tests set them before they build a dialog. Canvas texts put the width first, whereas the stored
// QSize puts the length first: 1520*15000 is QSize(15000, 1520). The offset and resize dialogs
// return millimetres even while they show inches.
class CanvasDialogTest : public ChooserFixture
{
protected:
    void SetUp() override
    {
        ChooserFixture::SetUp();
        // The context outlives a single test, so the size has to be put back to a known preset
        // before each one.
        CSVGContext::instance().setCanvasSize(QSize(15000, 1520));
    }
    static void typeCustom(DlgCanvas &dialog, const QString &text)
    {
        child<QRadioButton>(&dialog, "radioButton_custom")->click();
        QLineEdit *edit = child<QLineEdit>(&dialog, "lineEdit_custom");
        // The field may open with the stored size in it, and typed keys would be added to that
        // text.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    static void ok(DlgCanvas &dialog)
    {
        QTest::mouseClick(child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
};

TEST_F(CanvasDialogTest, OpensOnTheStoredPresetOrItsCustomText)
{
    {
        DlgCanvas dialog;
        EXPECT_TRUE(child<QRadioButton>(&dialog, "radioButton_select")->isChecked());
        EXPECT_EQ(child<QComboBox>(&dialog, "comboBox_select")->currentIndex(), 0);
        EXPECT_EQ(child<QComboBox>(&dialog, "comboBox_select")->currentText(), "1520.00 *15000.00 ");
    }
    // This size matches no preset, so the dialog opens on the custom field instead.
    CSVGContext::instance().setCanvasSize(QSize(5000, 1000));
    DlgCanvas dialog;
    dialog.show();
    EXPECT_TRUE(child<QRadioButton>(&dialog, "radioButton_custom")->isChecked());
    EXPECT_EQ(child<QLineEdit>(&dialog, "lineEdit_custom")->text(), "1000.00 *5000.00 ");
    // Changes the stored size behind the dialog's back. Without this, 5000 by 1000 would be there
    // already and the check after OK would prove nothing.
    CSVGContext::instance().setCanvasSize(QSize(1, 1));
    ok(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CSVGContext::instance().canvasSize(), QSize(5000, 1000));
}

TEST_F(CanvasDialogTest, CustomTextsAreCheckedBeforeAnythingIsStored)
{
    // In the inch case 60 becomes 1524 mm and 590 becomes 14986 mm. The value 4294967396 is 2 to
    // the power 32 plus 100, so cut down to 32 bits it would pass as a length of 100.
    const struct
    {
        bool inches;
        const char *text;
        QSize stored; // invalid: refused
        const char *message;
    } cases[] = {
        {true, "60*590", QSize(14986, 1524), nullptr},
        {false, "2000*15000", QSize(15000, 2000), nullptr},
        {false, "2100*15000", QSize(), "Warring: The maximum canvas size is: 2000*15000mm"},
        {false, " 1000 * 5000 ", QSize(5000, 1000), nullptr},
        // Would wrap round to a small size when rounded first.
        {false, "1000*1e300", QSize(), "Warring: The maximum canvas size is: 2000*15000mm"},
        {false, "1000*4294967396", QSize(), "Warring: The maximum canvas size is: 2000*15000mm"},
        {false, "abc", QSize(), "Warring: Please enter the size as two numbers of at least 1: width*length"},
        {false, "10*20*30", QSize(), "Warring: Please enter the size as two numbers of at least 1: width*length"},
        {false, "0*100", QSize(), "Warring: Please enter the size as two numbers of at least 1: width*length"},
        {false, "100*", QSize(), "Warring: Please enter the size as two numbers of at least 1: width*length"},
        {false, "-5*100", QSize(), "Warring: Please enter the size as two numbers of at least 1: width*length"},
    };
    for (const auto &c : cases) {
        // Size, unit and recorded messages are shared between the cases. The inch case, for one,
        // leaves the unit at 1.
        CSVGContext::instance().setCanvasSize(QSize(15000, 1520));
        CSVGContext::instance().setUnit(0);
        EditTestEnvironment::prompter.messages.clear();
        DlgCanvas dialog;
        dialog.show();
        if (c.inches)
            child<QRadioButton>(&dialog, "radioButton_inch")->click();
        typeCustom(dialog, QString::fromLatin1(c.text));
        ok(dialog);
        // A default QSize is -1 by -1 and thus invalid, which marks the cases to be refused.
        if (c.stored.isValid()) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.text;
            EXPECT_EQ(CSVGContext::instance().canvasSize(), c.stored) << c.text;
            EXPECT_EQ(dialog.canvasSize(), c.stored) << c.text;
            // OK stores the unit along with the size.
            EXPECT_EQ(CSVGContext::instance().unit(), c.inches ? 1 : 0) << c.text;
            EXPECT_TRUE(EditTestEnvironment::prompter.messages.isEmpty()) << c.text;
        } else {
            // After a refusal the dialog stays open for another try, the stored size is unchanged
            // and exactly one message has been shown.
            EXPECT_TRUE(dialog.isVisible()) << c.text;
            EXPECT_EQ(CSVGContext::instance().canvasSize(), QSize(15000, 1520)) << c.text;
            EXPECT_EQ(EditTestEnvironment::prompter.messages, QStringList{c.message}) << c.text;
        }
    }
}

TEST_F(CanvasDialogTest, PresetsPassWithoutLimitsAndFollowTheUnit)
{
    DlgCanvas dialog;
    dialog.show();
    QComboBox *presets = child<QComboBox>(&dialog, "comboBox_select");
    // This preset is 15000 wide and 1520 long. Typed as a custom text, that width would break the
    // limit of 2000.
    presets->setCurrentIndex(7);
    child<QRadioButton>(&dialog, "radioButton_inch")->click();
    EXPECT_EQ(presets->currentIndex(), 7);
    // The unit change rewrites the texts but keeps the chosen entry: 1520 / 25.4 is 59.84 and
    // 15000 / 25.4 is 590.55.
    EXPECT_EQ(presets->itemText(0), "59.84 *590.55 ");
    ok(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CSVGContext::instance().canvasSize(), QSize(1520, 15000));
    EXPECT_EQ(CSVGContext::instance().unit(), 1);
}

TEST_F(ChooserFixture, OffsetDialogGivesSignedMillimetres)
{
    {
        DlgSizeExpand dialog(false);
        // result() gives the signed distance here, not the accepted or rejected code of a dialog.
        EXPECT_EQ(dialog.result(), 2.0);
        EXPECT_EQ(child<QRadioButton>(&dialog, "radioButton_out")->text(), "Expand All");
        EXPECT_TRUE(child<QRadioButton>(&dialog, "radioButton_in")->isHidden());
    }
    {
        DlgSizeExpand dialog(true);
        dialog.show();
        child<QRadioButton>(&dialog, "radioButton_in")->click();
        // The buttons' object names do not match their amounts: 5mm stands for 2, 10mm for 3 and
        // 15mm for 5 millimetres.
        child<QRadioButton>(&dialog, "radioButton_15mm")->click();
        EXPECT_EQ(dialog.result(), -5.0);
        child<QRadioButton>(&dialog, "radioButton_custom")->click();
        // The custom amount starts at zero. Negative and positive zero compare equal, so the sign
        // does not decide this check.
        EXPECT_EQ(dialog.result(), -0.0);
        QDoubleSpinBox *amount = child<QDoubleSpinBox>(&dialog, "doubleSpinBox_custom");
        // The spin box cuts the value to its maximum of 1000.
        amount->setValue(5000);
        EXPECT_EQ(amount->value(), 1000.0);
    }
    // The labels of the next dialog depend on this: 2 mm shows as 0.079 in and 5 mm as 0.197 in.
    CSVGContext::instance().setUnit(1);
    DlgSizeExpand dialog(true);
    dialog.show();
    EXPECT_EQ(child<QRadioButton>(&dialog, "radioButton_5mm")->text(), "0.079 in");
    EXPECT_EQ(child<QRadioButton>(&dialog, "radioButton_15mm")->text(), "0.197 in");
    child<QRadioButton>(&dialog, "radioButton_10mm")->click();
    // Exactly 3, so the amount is not computed back from a rounded inch text: 0.118 in would give
    // 2.997.
    EXPECT_EQ(dialog.result(), 3.0);
    child<QRadioButton>(&dialog, "radioButton_custom")->click();
    child<QDoubleSpinBox>(&dialog, "doubleSpinBox_custom")->setValue(0.5);
    EXPECT_DOUBLE_EQ(dialog.result(), 12.7);
}

// Holds one resize dialog at a time. open() has to come first, since the other helpers use the
// dialog without a check, and a further open() destroys the previous dialog and starts afresh.
class ResizeDialogTest : public ChooserFixture
{
protected:
    void open(const QSizeF &size, bool uniform)
    {
        dialog.reset(new DlgSizeModify(size));
        dialog->show();
        child<QCheckBox>(dialog.get(), "cbUniformAspectRatio")->setChecked(uniform);
    }
    QString text(const char *name) { return child<QLineEdit>(dialog.get(), name)->text(); }
    double scale(const char *name) { return child<QDoubleSpinBox>(dialog.get(), name)->value(); }
    void type(const char *name, const QString &keys)
    {
        QLineEdit *edit = child<QLineEdit>(dialog.get(), name);
        edit->setFocus();
        // Selecting the old text lets the first key replace it. For an empty entry Backspace
        // deletes the selection, since typing an empty string would send no key.
        edit->selectAll();
        if (keys.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, keys);
    }
    std::unique_ptr<DlgSizeModify> dialog;
};

TEST_F(ResizeDialogTest, OpensOnTheSelectionsSizeAndScalesBothSidesTogether)
{
    open(QSizeF(120, 40), true);
    EXPECT_EQ(text("leOriginalSizeX"), "120.00 ");
    EXPECT_EQ(text("leResultSizeY"), "40.00 ");
    EXPECT_EQ(scale("dsbScaleX"), 1.0);
    child<QDoubleSpinBox>(dialog.get(), "dsbScaleX")->setValue(2);
    // A computed result has three decimals and no trailing space, unlike the text the field opened
    // with. This tells a rewritten field from an untouched one.
    EXPECT_EQ(text("leResultSizeX"), "240.000");
    EXPECT_EQ(text("leResultSizeY"), "80.000");
    EXPECT_EQ(scale("dsbScaleY"), 2.0);
    EXPECT_EQ(dialog->resultSize(), QSizeF(240, 80));
}

TEST_F(ResizeDialogTest, TypedResultsSetTheFactorAndFallBackWhenNotPositive)
{
    open(QSizeF(120, 40), false);
    type("leResultSizeX", "60");
    // 60 / 120 is 0.5. The ratio box is off, so the other side keeps its factor of 1.
    EXPECT_EQ(scale("dsbScaleX"), 0.5);
    EXPECT_EQ(scale("dsbScaleY"), 1.0);
    EXPECT_EQ(dialog->resultSize(), QSizeF(60, 40));

    type("leResultSizeY", "");
    EXPECT_EQ(text("leResultSizeY"), "0");
    // A side of 0 would need the factor 0, but the box shows 0.1. The returned height is 40, the
    // side's starting value.
    EXPECT_EQ(scale("dsbScaleY"), 0.1);
    EXPECT_EQ(dialog->resultSize(), QSizeF(60, 40));

    open(QSizeF(2, 2), false);
    type("leResultSizeX", "300");
    EXPECT_EQ(text("leResultSizeX"), "300");
    // 300 / 2 would need a factor of 150, but the box stops at 99.99. Since 2 * 99.99 is only
    // 199.98, the returned width must come from the typed text.
    EXPECT_EQ(scale("dsbScaleX"), 99.99);
    EXPECT_EQ(dialog->resultSize().width(), 300.0);
}

TEST_F(ResizeDialogTest, InchesAndAZeroStartingSide)
{
    CSVGContext::instance().setUnit(1);
    open(QSizeF(25.4, 50.8), false);
    EXPECT_EQ(text("leOriginalSizeX"), "1.00 ");
    type("leResultSizeX", "1");
    // 1 inch typed comes back as 25.4 mm.
    EXPECT_DOUBLE_EQ(dialog->resultSize().width(), 25.4);
    CSVGContext::instance().setUnit(0);

    // A shape without width: the typed result stays, the factor stays finite.
    open(QSizeF(0, 40), true);
    type("leResultSizeX", "30");
    EXPECT_EQ(text("leResultSizeX"), "30");
    // 30 / 0 gives no usable factor, so it stays at 1. The height keeps its opening text even
    // though both sides are tied together.
    EXPECT_EQ(scale("dsbScaleX"), 1.0);
    EXPECT_EQ(text("leResultSizeY"), "40.00 ");
    EXPECT_EQ(dialog->resultSize(), QSizeF(30, 40));
}

} // namespace
