/*
 * Lets the user choose the canvas size, from a preset list or as typed text, and the unit it is
 * shown in. Sizes are held in millimetres throughout; the unit affects just the texts and how
 * typed numbers are read. The constructor loads the current unit and size from CSVGContext, and
 * accept checks the choice and writes both back. Until then the context is left alone, so
 * cancelling or a refused size changes nothing there.
 */
#include "dialogs/DlgCanvas.h"

#include "geometry/WarningPrompter.h"
#include "svg/context/CSVGContext.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>

#include <climits>
#include <cmath>

namespace {

// Width then height in millimetres. The position here is also the index in the combo box.
const QSize kPresets[] = {{15000, 1520}, {15000, 1500}, {15000, 1220}, {15000, 920},
                          {15000, 760},  {15000, 610},  {15000, 500},  {1520, 15000}};

// Puts the height first: the preset 15000 wide and 1520 high starts with its 1520 side. customSize
// reads typed text in the same order.
QString sizeText(const QSize &size, int unit)
{
    return QStringLiteral("%1*%2").arg(CSVGContext::lengthText(size.height(), true, unit, 2),
                                       CSVGContext::lengthText(size.width(), true, unit, 2));
}

} // namespace

struct DlgCanvas::Form
{
    // Gives the form's texts their own context for lupdate too.
    Q_DECLARE_TR_FUNCTIONS(UICanvas)
public:
    QGridLayout *grid;
    QLabel *label;
    QRadioButton *radioButton_mm, *radioButton_inch, *radioButton_select, *radioButton_custom;
    QGroupBox *groupBox;
    QComboBox *comboBox_select;
    QLineEdit *lineEdit_custom;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("UICanvas"));
        dialog->resize(238, 255);
        grid = new QGridLayout(dialog);
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        grid->addWidget(label, 0, 0);
        auto *units = new QHBoxLayout;
        radioButton_mm = new QRadioButton(dialog);
        radioButton_mm->setObjectName(QStringLiteral("radioButton_mm"));
        radioButton_mm->setChecked(true);
        radioButton_inch = new QRadioButton(dialog);
        radioButton_inch->setObjectName(QStringLiteral("radioButton_inch"));
        units->addWidget(radioButton_mm);
        units->addWidget(radioButton_inch);
        grid->addLayout(units, 0, 1);
        // Makes the two unit buttons exclude each other. The select and custom buttons form a
        // separate pair through their own parent, groupBox.
        auto *unitGroup = new QButtonGroup(dialog);
        unitGroup->addButton(radioButton_mm);
        unitGroup->addButton(radioButton_inch);

        groupBox = new QGroupBox(dialog);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        auto *sizes = new QGridLayout(groupBox);
        radioButton_select = new QRadioButton(groupBox);
        radioButton_select->setObjectName(QStringLiteral("radioButton_select"));
        radioButton_select->setChecked(true);
        sizes->addWidget(radioButton_select, 0, 0);
        comboBox_select = new QComboBox(groupBox);
        comboBox_select->setObjectName(QStringLiteral("comboBox_select"));
        sizes->addWidget(comboBox_select, 1, 1);
        radioButton_custom = new QRadioButton(groupBox);
        radioButton_custom->setObjectName(QStringLiteral("radioButton_custom"));
        sizes->addWidget(radioButton_custom, 2, 0);
        lineEdit_custom = new QLineEdit(groupBox);
        lineEdit_custom->setObjectName(QStringLiteral("lineEdit_custom"));
        lineEdit_custom->setMinimumHeight(25);
        sizes->addWidget(lineEdit_custom, 3, 1);
        grid->addWidget(groupBox, 1, 0, 1, 2);

        grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
        buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        grid->addWidget(buttonBox, 3, 1);

        // accept is virtual, so the OK button runs DlgCanvas::accept with its checks.
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        QObject::connect(radioButton_select, &QRadioButton::toggled, comboBox_select, &QWidget::setEnabled);
        QObject::connect(radioButton_custom, &QRadioButton::toggled, lineEdit_custom, &QWidget::setEnabled);
        retranslateUi(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        auto tr = [](const char *text) { return QCoreApplication::translate("UICanvas", text); };
        dialog->setWindowTitle(tr("Canvas Setting"));
        label->setText(tr("Unit:"));
        radioButton_mm->setText(tr("mm"));
        radioButton_inch->setText(tr("inch"));
        radioButton_select->setText(tr("Select"));
        radioButton_custom->setText(tr("Custom"));
        lineEdit_custom->setPlaceholderText(tr("width*length"));
    }
};

DlgCanvas::DlgCanvas(QWidget *parent) : QDialog(parent), ui(new Form)
{
    ui->setupUi(this);
    const int unit = CSVGContext::instance().unit();
    fillPresets(unit != 1);
    const QSize stored = CSVGContext::instance().canvasSize();
    // Compares the stored QSize as a whole, so 15000 x 1520 and 1520 x 15000 are different
    // presets. No match gives -1, and the size is shown as custom text.
    const int found = ui->comboBox_select->findData(stored, Qt::UserRole, Qt::MatchExactly);
    if (found >= 0) {
        ui->radioButton_select->setChecked(true);
        ui->comboBox_select->setCurrentIndex(found);
    } else {
        ui->radioButton_custom->setChecked(true);
        ui->lineEdit_custom->setText(sizeText(stored, unit));
    }
    connect(ui->radioButton_mm, &QRadioButton::toggled, this, [this](bool checked) {
        // Refilling clears the combo box and loses the selection, so the index is saved first. It
        // stays correct because the presets are added in the same order for both units.
        const int index = ui->comboBox_select->currentIndex();
        fillPresets(checked);
        if (index >= 0)
            ui->comboBox_select->setCurrentIndex(index);
    });
    // Done after the connection above: checking inch unchecks mm, whose toggled signal refills the
    // list in inches and restores the selection. If mm is already checked, no signal is sent and
    // the list filled earlier stands.
    if (unit == 1)
        ui->radioButton_inch->setChecked(true);
    else
        ui->radioButton_mm->setChecked(true);
}

DlgCanvas::~DlgCanvas()
{
    // Frees just the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

void DlgCanvas::fillPresets(bool millimetres)
{
    ui->comboBox_select->clear();
    // The label follows the unit, but the item data stays the size in millimetres, so canvasSize
    // needs no conversion for a preset.
    for (const QSize &size : kPresets)
        ui->comboBox_select->addItem(sizeText(size, millimetres ? 0 : 1), size);
}

// The custom text in millimetres, before rounding; false unless it is two numbers.
bool DlgCanvas::customSize(double *width, double *height) const
{
    // Exactly one star is required: empty text gives one part and 1*2*3 gives three, and both are
    // refused.
    const QStringList parts = ui->lineEdit_custom->text().split(QLatin1Char('*'));
    if (parts.size() != 2)
        return false;
    bool okHeight = false, okWidth = false;
    double h = parts.at(0).trimmed().toDouble(&okHeight);
    double w = parts.at(1).trimmed().toDouble(&okWidth);
    if (!okHeight || !okWidth || !std::isfinite(w) || !std::isfinite(h))
        return false;
    // Typing 60*100 in inches gives a height of 1524 and a width of 2540 millimetres.
    if (ui->radioButton_inch->isChecked()) {
        w *= 25.4;
        h *= 25.4;
    }
    *width = w;
    *height = h;
    // The outputs are written on success alone, so callers must test the result before using them.
    return true;
}

QSize DlgCanvas::canvasSize() const
{
    // The preset's data is returned as stored; an invalid QSize results if the list has no current
    // item.
    if (ui->radioButton_select->isChecked())
        return ui->comboBox_select->currentData(Qt::UserRole).toSize();
    double width = 0, height = 0;
    // A side that does not fit an integer makes no size.
    if (!customSize(&width, &height) || width < 0.5 || height < 0.5 || width >= INT_MAX || height >= INT_MAX)
        return QSize();
    // The checks above keep both sides within int and at 0.5 or more, so neither can round down to
    // 0.
    return QSize(qRound(width), qRound(height));
}

void DlgCanvas::accept()
{
    // These limits, in millimetres, apply to typed sizes and not to presets. The rounded side is
    // compared: with a limit of 1520, 1520.4 passes as 1520 and 1520.6 is refused as 1521.
    const int maxWidth = CSVGContext::instance().value(QStringLiteral("CanvasWidth")).toInt();
    const int maxHeight = CSVGContext::instance().value(QStringLiteral("CanvasHeight")).toInt();
    if (!ui->radioButton_select->isChecked()) {
        double width = 0, height = 0;
        if (!customSize(&width, &height) || width < 1 || height < 1) {
            WarningPrompter::current().warning(
                tr("Warring"), tr("Please enter the size as two numbers of at least 1: width*length"));
            // Returning without QDialog::accept keeps the dialog open, with the text still there
            // to correct.
            return;
        }
        // Checked before rounding: a huge number must not wrap round into a size that passes.
        if (std::round(width) > maxWidth || std::round(height) > maxHeight) {
            // The limits are named height first, matching the order in which the size is typed.
            WarningPrompter::current().warning(
                tr("Warring"), tr("The maximum canvas size is") + QStringLiteral(": %1*%2mm").arg(maxHeight).arg(maxWidth));
            return;
        }
    }
    // Covers both ways of choosing; an invalid or empty size leaves the dialog open without a
    // message.
    const QSize size = canvasSize();
    if (!size.isValid() || size.isEmpty())
        return;
    // Stores 0 for millimetres and 1 for inches, the same codes the constructor and fillPresets
    // use.
    CSVGContext::instance().setUnit(ui->radioButton_mm->isChecked() ? 0 : 1);
    CSVGContext::instance().setCanvasSize(size);
    QDialog::accept();
}
