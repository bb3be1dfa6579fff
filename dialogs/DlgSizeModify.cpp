/*
 * Lets the user resize a selection by a factor or by a target size per axis and keeps the two in
 * step. A change in a scale box goes straight to setAxis, while typed result text first becomes a
 * factor in editResult; setAxis then updates the box and text of one axis, and of the other too
 * when the aspect ratio is kept. Sizes are held in millimetres and shown in the program's unit.
 * The result texts, not the factors, decide what resultSize returns.
 */
#include "dialogs/DlgSizeModify.h"

#include "dialogs/FormWidget.h"
#include "svg/context/CSVGContext.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>

#include <cmath>

struct DlgSizeModify::Form
{
    // Gives the form's texts their own context for lupdate too.
    Q_DECLARE_TR_FUNCTIONS(UISizeModify)
public:
    QLabel *label, *label_2, *label_3, *label_4, *label_5, *label_6;
    QLineEdit *leOriginalSizeX, *leOriginalSizeY, *leResultSizeX, *leResultSizeY;
    QDoubleSpinBox *dsbScaleX, *dsbScaleY;
    QCheckBox *cbUniformAspectRatio;
    QPushButton *okButton, *cancelButton;

    // The box shows three decimals and goes no lower than 0.1; the upper end is Qt's default of
    // 99.99. A factor outside that is shown clamped, though the result text can still hold the
    // exact size.
    static QDoubleSpinBox *scale(QWidget *parent, const char *name)
    {
        auto *box = formWidget<QDoubleSpinBox>(parent, QString::fromLatin1(name));
        box->setDecimals(3);
        box->setMinimum(0.1);
        box->setSingleStep(0.1);
        box->setValue(1.0);
        return box;
    }

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("UISizeModify"));
        dialog->resize(520, 188);
        auto *grid = new QGridLayout(dialog);
        label = formWidget<QLabel>(dialog, QStringLiteral("label"));
        label_2 = formWidget<QLabel>(dialog, QStringLiteral("label_2"));
        label_3 = formWidget<QLabel>(dialog, QStringLiteral("label_3"));
        label_4 = formWidget<QLabel>(dialog, QStringLiteral("label_4"));
        label_5 = formWidget<QLabel>(dialog, QStringLiteral("label_5"));
        label_6 = formWidget<QLabel>(dialog, QStringLiteral("label_6"));
        for (QLabel *l : {label_2, label_3, label_4, label_5, label_6})
            l->setAlignment(Qt::AlignCenter);
        leOriginalSizeX = formWidget<QLineEdit>(dialog, QStringLiteral("leOriginalSizeX"));
        leOriginalSizeY = formWidget<QLineEdit>(dialog, QStringLiteral("leOriginalSizeY"));
        // The original size is for display only; calculations use m_size, which has not been
        // rounded for the texts.
        leOriginalSizeX->setReadOnly(true);
        leOriginalSizeY->setReadOnly(true);
        leResultSizeX = formWidget<QLineEdit>(dialog, QStringLiteral("leResultSizeX"));
        leResultSizeY = formWidget<QLineEdit>(dialog, QStringLiteral("leResultSizeY"));
        dsbScaleX = scale(dialog, "dsbScaleX");
        dsbScaleY = scale(dialog, "dsbScaleY");
        cbUniformAspectRatio = formWidget<QCheckBox>(dialog, QStringLiteral("cbUniformAspectRatio"));
        grid->addWidget(label, 0, 0);
        grid->addWidget(label_4, 0, 1, 1, 2);
        grid->addWidget(label_5, 0, 3);
        grid->addWidget(label_6, 0, 4);
        grid->addWidget(label_2, 1, 0);
        grid->addWidget(leOriginalSizeX, 1, 1, 1, 2);
        grid->addWidget(dsbScaleX, 1, 3);
        grid->addWidget(leResultSizeX, 1, 4);
        grid->addWidget(label_3, 2, 0);
        grid->addWidget(leOriginalSizeY, 2, 1, 1, 2);
        grid->addWidget(dsbScaleY, 2, 3);
        grid->addWidget(leResultSizeY, 2, 4);
        grid->addWidget(cbUniformAspectRatio, 3, 0, 1, 2);
        grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->addStretch();
        okButton = formWidget<QPushButton>(dialog, QStringLiteral("okButton"));
        cancelButton = formWidget<QPushButton>(dialog, QStringLiteral("cancelButton"));
        buttons->addWidget(okButton);
        buttons->addWidget(cancelButton);
        grid->addLayout(buttons, 5, 2, 1, 3);
        QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
        QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);

        auto tr = [](const char *text) { return QCoreApplication::translate("UISizeModify", text); };
        dialog->setWindowTitle(tr("Dialog"));
        label->setText(tr("Orientation"));
        label_4->setText(tr("Original Size"));
        label_5->setText(tr("Scale"));
        label_6->setText(tr("Result Size"));
        label_2->setText(tr("X"));
        label_3->setText(tr("Y"));
        cbUniformAspectRatio->setText(tr("Uniform Aspect Ratio"));
        okButton->setText(tr("OK"));
        cancelButton->setText(tr("Cancel"));
    }
};

DlgSizeModify::DlgSizeModify(const QSizeF &size, QWidget *parent) : QDialog(parent), ui(new Form), m_size(size)
{
    ui->setupUi(this);
    const int unit = CSVGContext::instance().unit();
    const QString width = CSVGContext::lengthText(size.width(), true, unit, 2);
    const QString height = CSVGContext::lengthText(size.height(), true, unit, 2);
    ui->leOriginalSizeX->setText(width);
    ui->leResultSizeX->setText(width);
    ui->leOriginalSizeY->setText(height);
    ui->leResultSizeY->setText(height);
    // The checkbox starts checked when the setting has no stored value.
    const std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
    ui->cbUniformAspectRatio->setChecked(settings->value(QStringLiteral("size_modify/aspect_ratio"), true).toBool());
    // Connects the on_ slots by matching object names and signals, so renaming a widget or a slot
    // breaks the link without a compile error. It comes after the fields are filled, so that
    // filling them triggers no slot.
    QMetaObject::connectSlotsByName(this);
}

DlgSizeModify::~DlgSizeModify()
{
    delete ui;
}

// Sets the scale box and result text of one axis from a factor, without letting either signal
// back. The text is computed from the unrounded factor and the starting side, so repeated changes
// do not add up rounding errors.
void DlgSizeModify::setAxis(bool x, double factor)
{
    QDoubleSpinBox *box = x ? ui->dsbScaleX : ui->dsbScaleY;
    QLineEdit *edit = x ? ui->leResultSizeX : ui->leResultSizeY;
    {
        // The box rounds to three decimals, and its signal would send the rounded factor back
        // here. Typing 1000 for a side of 3000 mm gives 0.33333; the box holds 0.333, and the text
        // would jump to 999.
        const QSignalBlocker blocker(box);
        box->setValue(factor);
    }
    const QString current = edit->text();
    const int dot = current.indexOf(QLatin1Char('.'));
    // Keeps as many decimals as the field has now, so that typing is not disturbed: 12.5 has its
    // dot at index 2 and a length of 4, which gives 4 - 2 - 1 = 1.
    const int decimals = dot > 0 ? current.size() - dot - 1 : 0;
    const double side = x ? m_size.width() : m_size.height();
    QString text = CSVGContext::lengthText(side * factor, true, CSVGContext::instance().unit(), decimals).trimmed();
    // A dot just typed has no digits after it and would be lost in the rewrite, so 12. could never
    // grow into 12.5.
    if (current.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

void DlgSizeModify::on_dsbScaleX_valueChanged(double value)
{
    setAxis(true, value);
    // The same factor goes to both axes, which keeps the ratio of the original sides, not that of
    // sizes typed earlier.
    if (ui->cbUniformAspectRatio->isChecked())
        setAxis(false, value);
}

void DlgSizeModify::on_dsbScaleY_valueChanged(double value)
{
    setAxis(false, value);
    if (ui->cbUniformAspectRatio->isChecked())
        setAxis(true, value);
}

// Turns typed text into a factor of the starting side. For a side of 50 mm, typing 12.5 gives
// 0.25; with inches as the unit, typing 2 means 50.8 mm and gives 1.016.
void DlgSizeModify::editResult(bool x, const QString &text)
{
    double value = CSVGContext::textToNumber(text);
    if (CSVGContext::instance().unit() == 1)
        value *= 25.4;
    const double side = x ? m_size.width() : m_size.height();
    // Without a starting side there is no factor: the typed text stays as it is.
    if (!(side > 0) || !std::isfinite(value))
        return;
    const double factor = value / side;
    setAxis(x, factor);
    // The other axis follows with this exact factor, not with the rounded one in the scale box.
    if (ui->cbUniformAspectRatio->isChecked())
        setAxis(!x, factor);
}

void DlgSizeModify::on_leResultSizeX_textEdited(const QString &text)
{
    editResult(true, text);
}

void DlgSizeModify::on_leResultSizeY_textEdited(const QString &text)
{
    editResult(false, text);
}

// Reads the texts so that a typed size counts exactly, even where the scale box has rounded or
// clamped its factor, and also where a starting side of zero allowed no factor.
QSizeF DlgSizeModify::resultSize() const
{
    const bool inches = CSVGContext::instance().unit() == 1;
    auto side = [inches](const QString &text, double start) {
        double value = CSVGContext::textToNumber(text);
        if (inches)
            value *= 25.4;
        // Zero, negative and non-finite numbers fall back to the starting side of that axis alone;
        // the other axis keeps its own result.
        return value > 0 && std::isfinite(value) ? value : start;
    };
    return QSizeF(side(ui->leResultSizeX->text(), m_size.width()), side(ui->leResultSizeY->text(), m_size.height()));
}
