/*
 * Collects a text, its font and a position, and inserts the text into the view when accepted. The
 * position can be typed or picked: the button switches the view into picking, and setPosition
 * writes a point into the two fields. Picking is a state of the view, so the dialog switches it
 * off both when it is hidden and when it is destroyed. accept then hands the formatted text to the
 * view and returns to the select tool.
 */
#include "dialogs/DlgText.h"

#include "app/CSVGView.h"
#include "dialogs/FormWidget.h"
#include "edit/CSVGTools.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTextCharFormat>

// Only points to the widgets, which belong to the dialog; deleting the form leaves them to Qt.
struct DlgText::Form
{
    // Gives the form's texts their own context for lupdate too.
    Q_DECLARE_TR_FUNCTIONS(UIText)
public:
    QLabel *label, *label_2, *label_3, *label_4, *label_5, *label_6;
    QLineEdit *editText, *editX, *editY;
    QFontComboBox *fontComboBox;
    QSpinBox *spinSize, *spinSpacing;
    QPushButton *buttonPos;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("UIText"));
        dialog->resize(392, 300);
        auto *grid = new QGridLayout(dialog);
        grid->setVerticalSpacing(12);
        label = formWidget<QLabel>(dialog, QStringLiteral("label"));
        label_2 = formWidget<QLabel>(dialog, QStringLiteral("label_2"));
        label_3 = formWidget<QLabel>(dialog, QStringLiteral("label_3"));
        label_4 = formWidget<QLabel>(dialog, QStringLiteral("label_4"));
        label_5 = formWidget<QLabel>(dialog, QStringLiteral("label_5"));
        label_6 = formWidget<QLabel>(dialog, QStringLiteral("label_6"));
        editText = formWidget<QLineEdit>(dialog, QStringLiteral("editText"));
        editText->setClearButtonEnabled(true);
        fontComboBox = formWidget<QFontComboBox>(dialog, QStringLiteral("fontComboBox"));
        spinSize = formWidget<QSpinBox>(dialog, QStringLiteral("spinSize"));
        // Used as a point size in accept, and the box itself keeps it between 5 and 72.
        spinSize->setRange(5, 72);
        spinSize->setValue(56);
        spinSpacing = formWidget<QSpinBox>(dialog, QStringLiteral("spinSpacing"));
        // Letter spacing of at least 1; the maximum is Qt's default of 99.
        spinSpacing->setMinimum(1);
        spinSpacing->setValue(20);
        editX = formWidget<QLineEdit>(dialog, QStringLiteral("editX"));
        editY = formWidget<QLineEdit>(dialog, QStringLiteral("editY"));
        buttonPos = formWidget<QPushButton>(dialog, QStringLiteral("buttonPos"));
        buttonBox = formWidget<QDialogButtonBox>(dialog, QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        grid->addWidget(label, 0, 0);
        grid->addWidget(editText, 0, 1, 1, 2);
        grid->addWidget(label_2, 1, 0);
        grid->addWidget(fontComboBox, 1, 1, 1, 2);
        grid->addWidget(label_3, 2, 0);
        grid->addWidget(spinSize, 2, 1);
        grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);
        grid->addWidget(label_4, 3, 0);
        grid->addWidget(spinSpacing, 3, 1);
        grid->addWidget(label_5, 4, 0);
        grid->addWidget(editX, 4, 1);
        grid->addWidget(label_6, 5, 0);
        grid->addWidget(editY, 5, 1);
        grid->addWidget(buttonPos, 5, 2);
        grid->addWidget(buttonBox, 6, 1, 1, 2);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

        auto tr = [](const char *text) { return QCoreApplication::translate("UIText", text); };
        dialog->setWindowTitle(tr("Text"));
        label->setText(tr("Text:"));
        editText->setPlaceholderText(tr("Please input the text to create"));
        label_2->setText(tr("Font Family:"));
        label_3->setText(tr("Letter Size:"));
        label_4->setText(tr("Spacing:"));
        label_5->setText(tr("Position X:"));
        label_6->setText(tr("Position Y:"));
        buttonPos->setText(tr("Get Position"));
    }
};

DlgText::DlgText(CSVGView *view, const QPointF &point, QWidget *parent)
    : CanvasTextDialog(parent), ui(new Form), m_view(view)
{
    ui->setupUi(this);
    // Needs the fields made by setupUi, so it cannot run any earlier.
    setPosition(point);
    ui->editText->setFocus();
    // Only starts the picking; the dialog stays open. Passing this as the context drops the
    // connection together with the dialog.
    connect(ui->buttonPos, &QPushButton::clicked, this, [this] {
        if (m_view)
            m_view->setPickTextPosition(true);
    });
}

DlgText::~DlgText()
{
    // Needed besides hideEvent: once this destructor has finished, a hide done by a base class no
    // longer reaches the override here.
    endPick();
    delete ui;
}

// A pick asked for by this dialog ends with it: the next canvas click is the user's again.
void DlgText::endPick()
{
    // Only the dialog the view currently refers to may end the picking, so an older dialog that
    // closes late does not cancel the pick of a newer one. Calling this twice does no harm.
    if (m_view && m_view->textDialog() == this)
        m_view->setPickTextPosition(false);
}

void DlgText::hideEvent(QHideEvent *event)
{
    endPick();
    CanvasTextDialog::hideEvent(event);
}

// Shows six significant digits, so a picked value is rounded before accept reads it back:
// 1234.5678 becomes 1234.57.
void DlgText::setPosition(const QPointF &point)
{
    ui->editX->setText(QString::number(point.x(), 'g', 6));
    ui->editY->setText(QString::number(point.y(), 'g', 6));
}

// Blank text inserts nothing, but the dialog still closes and the tool is still reset.
void DlgText::accept()
{
    const QString text = ui->editText->text().trimmed();
    if (m_view && !text.isEmpty()) {
        QFont font = ui->fontComboBox->currentFont();
        // Absolute spacing adds a fixed distance between letters that does not grow with the font
        // size.
        font.setLetterSpacing(QFont::AbsoluteSpacing, ui->spinSpacing->value());
        font.setPointSize(ui->spinSize->value());
        QTextCharFormat format;
        format.setFont(font);
        // Parses with a dot as the decimal sign, matching what setPosition writes. A field that
        // holds no number counts as 0 on that axis.
        const QPointF position(ui->editX->text().trimmed().toDouble(), ui->editY->text().trimmed().toDouble());
        m_view->insertFormattedText(text, format, position);
    }
    if (m_view)
        CSVGTools::setTool(&m_view->document(), m_view->session(), CSVGTools::Select);
    // Left to the end, so the text is inserted and the tool switched before the base class
    // finishes the dialog.
    CanvasTextDialog::accept();
}
