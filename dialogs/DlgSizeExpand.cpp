/*
 * Asks for a direction and a distance and returns them as one signed length in millimetres. The
 * form builds two independent radio groups, one for the direction and one for the amount, and the
 * constructor adapts the labels to the unit and hides the inward choice if it is not offered.
 * result reads the buttons each time it is called, so it reflects the current state of the dialog
 * and must be called while the dialog still exists.
 */
#include "dialogs/DlgSizeExpand.h"

#include "svg/context/CSVGContext.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpacerItem>

// The names of the three fixed buttons do not match their distances: they stand for 2, 3 and 5 mm
// in that order, as their texts and result show.
struct DlgSizeExpand::Form
{
    // Gives the form's texts their own context for lupdate too.
    Q_DECLARE_TR_FUNCTIONS(UISizeExpand)
public:
    QRadioButton *radioButton_out, *radioButton_in;
    QRadioButton *radioButton_5mm, *radioButton_10mm, *radioButton_15mm, *radioButton_custom;
    QDoubleSpinBox *doubleSpinBox_custom;
    QDialogButtonBox *buttonBox;

    static QRadioButton *radio(QWidget *parent, const char *name)
    {
        auto *button = new QRadioButton(parent);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    }

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("UISizeExpand"));
        dialog->resize(321, 210);
        auto *grid = new QGridLayout(dialog);
        grid->setVerticalSpacing(15);
        grid->setContentsMargins(9, 15, 9, 9);
        auto *direction = new QHBoxLayout;
        direction->setSpacing(0);
        radioButton_out = radio(dialog, "radioButton_out");
        radioButton_out->setChecked(true);
        radioButton_in = radio(dialog, "radioButton_in");
        direction->addWidget(radioButton_out);
        direction->addWidget(radioButton_in);
        grid->addLayout(direction, 0, 0);
        // All radio buttons share one parent, where Qt would make them exclude each other. This
        // group has to exist before the custom button is checked below, or that check would clear
        // the outward button.
        auto *directions = new QButtonGroup(dialog);
        directions->addButton(radioButton_out);
        directions->addButton(radioButton_in);

        auto *amounts = new QGridLayout;
        amounts->setVerticalSpacing(15);
        radioButton_5mm = radio(dialog, "radioButton_5mm");
        radioButton_10mm = radio(dialog, "radioButton_10mm");
        radioButton_15mm = radio(dialog, "radioButton_15mm");
        radioButton_custom = radio(dialog, "radioButton_custom");
        radioButton_custom->setChecked(true);
        doubleSpinBox_custom = new QDoubleSpinBox(dialog);
        doubleSpinBox_custom->setObjectName(QStringLiteral("doubleSpinBox_custom"));
        // The number is in the program's unit, not always millimetres, with one decimal. The range
        // starts at zero because the sign comes from the direction buttons.
        doubleSpinBox_custom->setRange(0.0, 1000.0);
        doubleSpinBox_custom->setDecimals(1);
        doubleSpinBox_custom->setValue(0.0);
        amounts->addWidget(radioButton_5mm, 0, 0);
        amounts->addWidget(radioButton_10mm, 0, 1);
        amounts->addWidget(radioButton_15mm, 0, 2);
        amounts->addWidget(radioButton_custom, 1, 0);
        amounts->addWidget(doubleSpinBox_custom, 1, 1);
        grid->addLayout(amounts, 1, 0, 2, 1);
        auto *amountGroup = new QButtonGroup(dialog);
        for (QRadioButton *b : {radioButton_5mm, radioButton_10mm, radioButton_15mm, radioButton_custom})
            amountGroup->addButton(b);

        grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
        buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        grid->addWidget(buttonBox, 5, 0, 1, 1);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

        auto tr = [](const char *text) { return QCoreApplication::translate("UISizeExpand", text); };
        radioButton_out->setText(tr("Outward"));
        radioButton_in->setText(tr("Inward"));
        radioButton_5mm->setText(tr("2mm"));
        radioButton_10mm->setText(tr("3mm"));
        radioButton_15mm->setText(tr("5mm"));
        radioButton_custom->setText(tr("Custom"));
    }
};

DlgSizeExpand::DlgSizeExpand(bool withInward, QWidget *parent) : QDialog(parent), ui(new Form)
{
    ui->setupUi(this);
    // In inches only the labels change; the distances behind them remain 2, 3 and 5 mm.
    if (CSVGContext::instance().unit() == 1) {
        ui->radioButton_5mm->setText(CSVGContext::lengthText(2, false, 1, 3));
        ui->radioButton_10mm->setText(CSVGContext::lengthText(3, false, 1, 3));
        ui->radioButton_15mm->setText(CSVGContext::lengthText(5, false, 1, 3));
    }
    // Replaces the custom choice checked by setupUi, so the dialog opens with 2 mm.
    ui->radioButton_5mm->setChecked(true);
    // The hidden button stays unchecked and outward stays checked, so result cannot become
    // negative when inward is not offered.
    ui->radioButton_in->setVisible(withInward);
    if (!withInward)
        ui->radioButton_out->setText(tr("Expand All"));
}

DlgSizeExpand::~DlgSizeExpand()
{
    delete ui;
}

double DlgSizeExpand::result() const
{
    // Also the answer for the first fixed button, which has no branch of its own below.
    double amount = 2.0;
    if (ui->radioButton_custom->isChecked()) {
        amount = ui->doubleSpinBox_custom->value();
        // Only the typed amount needs converting: 1.5 inches become 38.1 mm, while the fixed
        // amounts are in millimetres already.
        if (CSVGContext::instance().unit() == 1)
            amount *= 25.4;
    } else if (ui->radioButton_10mm->isChecked()) {
        amount = 3.0;
    } else if (ui->radioButton_15mm->isChecked()) {
        amount = 5.0;
    }
    // Inward with 3 mm gives -3.
    return ui->radioButton_out->isChecked() ? amount : -amount;
}
