/*
 * Builds the plot dialog's form in code: it creates the widgets, gives them object names and
 * limits, and places them in a grid of nine rows that each span both columns. Widgets start
 * without a parent; adding them to the dialog's layouts makes them its children, so the dialog
 * deletes them. Texts are set last, in a separate step that can be repeated when the language
 * changes.
 */
#include "plot/UICut.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Returns the widget it was given, so that creating, naming and storing it fit in one statement.
// The object name is what findChild and style sheets go by, so it should stay equal to the
// member's name.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Changes a copy of the label's own font, so the family stays as it was. Word wrap lets a long
// note break into lines instead of widening the dialog.
void makeRedNote(QLabel *label, int points)
{
    QFont font = label->font();
    font.setPointSize(points);
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
}

// The returned layout has no parent yet. The caller must add it to another layout, which then owns
// it and passes its widgets on to the dialog.
QVBoxLayout *stacked(QWidget *top, QWidget *bottom)
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(top);
    layout->addWidget(bottom);
    return layout;
}

} // namespace

void UICut::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("UICut"));
    dialog->resize(1170, 658);
    // Given the dialog as parent, the grid becomes its top-level layout; whatever is added to it
    // ends up inside the dialog.
    auto *grid = new QGridLayout(dialog);

    label = named(new QLabel, "label");
    grid->addWidget(label, 0, 0, 1, 2);

    scrollArea = named(new QScrollArea, "scrollArea");
    // The area resizes the label to fill the view, and scaled contents stretch a pixmap to the
    // label's size without keeping its proportions. The alignment therefore matters for text only.
    scrollArea->setWidgetResizable(true);
    label_preview = named(new QLabel, "label_preview");
    label_preview->setScaledContents(true);
    label_preview->setAlignment(Qt::AlignCenter);
    scrollArea->setWidget(label_preview);
    grid->addWidget(scrollArea, 1, 0, 1, 2);

    auto *row2 = new QHBoxLayout;
    label_2 = named(new QLabel, "label_2");
    labelConsumptionArea = named(new QLabel, "labelConsumptionArea");
    label_2->setAlignment(Qt::AlignCenter);
    labelConsumptionArea->setAlignment(Qt::AlignCenter);
    row2->addLayout(stacked(label_2, labelConsumptionArea));
    label_4 = named(new QLabel, "label_4");
    comboBox_serialPort = named(new QComboBox, "comboBox_serialPort");
    comboBox_serialPort->setMinimumWidth(220);
    row2->addLayout(stacked(label_4, comboBox_serialPort));
    label_5 = named(new QLabel, "label_5");
    comboBox_2 = named(new QComboBox, "comboBox_2");
    row2->addLayout(stacked(label_5, comboBox_2));
    label_9 = named(new QLabel, "label_9");
    makeRedNote(label_9, 10);
    // The stretch of 3 against 0 for the columns before it gives the note the row's spare width.
    row2->addWidget(label_9, 3);
    grid->addLayout(row2, 2, 0, 1, 2);

    auto *row3 = new QHBoxLayout;
    gb_segmented = named(new QGroupBox, "gb_segmented");
    // A checkable group box starts checked. Unchecking it disables everything inside, including
    // the nested gb_split_cutting.
    gb_segmented->setCheckable(true);
    auto *segmented = new QHBoxLayout(gb_segmented);
    label_8 = named(new QLabel, "label_8");
    doubleSpinBox_frame = named(new QDoubleSpinBox, "doubleSpinBox_frame");
    doubleSpinBox_frame->setMinimumWidth(80);
    // Qt's default maximum is 99.99, which would cut off a longer frame; the minimum of 1 rules
    // out a frame of zero length.
    doubleSpinBox_frame->setMaximum(999999.99);
    doubleSpinBox_frame->setMinimum(1.0);
    label_7 = named(new QLabel, "label_7");
    doubleSpinBox_overlap = named(new QDoubleSpinBox, "doubleSpinBox_overlap");
    // Decimals come before the range because Qt rounds the limits to the decimals in force.
    doubleSpinBox_overlap->setDecimals(3);
    doubleSpinBox_overlap->setRange(0.0, 10.0);
    doubleSpinBox_overlap->setSuffix(QStringLiteral("mm"));
    segmented->addWidget(label_8);
    segmented->addWidget(doubleSpinBox_frame);
    segmented->addWidget(label_7);
    segmented->addWidget(doubleSpinBox_overlap);
    gb_split_cutting = named(new QGroupBox, "gb_split_cutting");
    gb_split_cutting->setCheckable(true);
    // Off at the start, so both segment fields are disabled until the user checks the box.
    gb_split_cutting->setChecked(false);
    auto *split = new QHBoxLayout(gb_split_cutting);
    start_segmentation_label = named(new QLabel, "start_segmentation_label");
    start_segmentation = named(new QSpinBox, "start_segmentation");
    start_segmentation->setRange(0, 9999);
    start_segmentation->setSingleStep(1);
    end_segmentation_label = named(new QLabel, "end_segmentation_label");
    end_segmentation = named(new QSpinBox, "end_segmentation");
    end_segmentation->setRange(0, 9999);
    split->addWidget(start_segmentation_label);
    split->addWidget(start_segmentation);
    split->addWidget(end_segmentation_label);
    split->addWidget(end_segmentation);
    segmented->addWidget(gb_split_cutting);
    row3->addWidget(gb_segmented);
    grid->addLayout(row3, 3, 0, 1, 2);

    // One container holds the whole row, so hiding or disabling it takes all five widgets along.
    widgetWindow = named(new QWidget, "widgetWindow");
    auto *window = new QHBoxLayout(widgetWindow);
    checkWindow = named(new QCheckBox, "checkWindow");
    label_11 = named(new QLabel, "label_11");
    // No range is set here, so Qt's defaults hold: 0 to 99.99 with two decimals.
    doubleSpinBox_dash = named(new QDoubleSpinBox, "doubleSpinBox_dash");
    label_12 = named(new QLabel, "label_12");
    doubleSpinBox_gap = named(new QDoubleSpinBox, "doubleSpinBox_gap");
    doubleSpinBox_gap->setDecimals(2);
    // The initial 0 is raised to 0.01. Stepping up from there gives 0.11, 0.21 and then 0.3, since
    // the last step stops at the maximum.
    doubleSpinBox_gap->setRange(0.01, 0.3);
    doubleSpinBox_gap->setSingleStep(0.1);
    doubleSpinBox_gap->setSuffix(QStringLiteral("mm"));
    window->addWidget(checkWindow);
    window->addWidget(label_11);
    window->addWidget(doubleSpinBox_dash);
    window->addWidget(label_12);
    window->addWidget(doubleSpinBox_gap);
    grid->addWidget(widgetWindow, 4, 0, 1, 2);

    labelAreaPercentage = named(new QLabel, "labelAreaPercentage");
    // Set by hand instead of through makeRedNote: the same bold red, but at 12 points and without
    // word wrap.
    QFont percentageFont = labelAreaPercentage->font();
    percentageFont.setPointSize(12);
    percentageFont.setBold(true);
    labelAreaPercentage->setFont(percentageFont);
    labelAreaPercentage->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    grid->addWidget(labelAreaPercentage, 5, 0, 1, 2);

    auto *row6 = new QHBoxLayout;
    label_status = named(new QLabel, "label_status");
    // Has no member and no object name, as nothing needs to reach the separator later; it is owned
    // like the other widgets.
    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    label_eta = named(new QLabel, "label_eta");
    row6->addWidget(label_status);
    row6->addWidget(line);
    row6->addWidget(label_eta);
    grid->addLayout(row6, 6, 0, 1, 2);

    auto *row7 = new QHBoxLayout;
    // The expanding spacer takes the free width and pushes both buttons to the far end of the row.
    row7->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    okButton = named(new QPushButton, "okButton");
    cancelButton = named(new QPushButton, "cancelButton");
    row7->addWidget(okButton);
    row7->addWidget(cancelButton);
    grid->addLayout(row7, 7, 0, 1, 2);

    label_10 = named(new QLabel, "label_10");
    makeRedNote(label_10, 10);
    grid->addWidget(label_10, 8, 0, 1, 2);

    // Must come after the last widget is created, because it uses the pointers without checking
    // them.
    retranslateUi(dialog);
    // accept closes the dialog with the result Accepted, so exec() does not return Rejected for
    // this button. okButton gets no connection here.
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::accept);
}

void UICut::retranslateUi(QDialog *dialog)
{
    // The English text is also the lookup key: changing it loses its translations until they are
    // updated, and a text without a translation is shown as it stands.
    const auto tr = [](const char *text) { return QApplication::translate("UICut", text); };
    dialog->setWindowTitle(tr("Plot"));
    label->setText(tr("You will cut the following drawings, please verify the drawing information"));
    label_2->setText(tr("Consumption Area(\u33a1)"));
    // A placeholder, like the status and ETA texts below. Calling this again overwrites whatever
    // the dialog has put there since, so those values must be set again afterwards.
    labelConsumptionArea->setText(tr("..."));
    label_4->setText(tr("Cutter Selection"));
    label_5->setText(tr("End Position"));
    label_9->setText(tr("NOTE: Different machines correspond to different models, please do not choose wrong! "
                        "If you don't understand, please contact customer service!"));
    gb_segmented->setTitle(tr("Segmented Cutting"));
    label_8->setText(tr("Frame Length:"));
    label_7->setText(tr("Overlap:"));
    gb_split_cutting->setTitle(tr("Split Cutting"));
    start_segmentation_label->setText(tr("Start Segmentation"));
    end_segmentation_label->setText(tr("End Segmentation"));
    checkWindow->setText(tr("Window Membrane Cutting"));
    label_11->setText(tr("Dash Length:"));
    label_12->setText(tr("Gap Length:"));
    // %1 is a place for QString::arg and the second percent sign is plain text: arg(35) ends in
    // "35%". Translations must keep the %1.
    labelAreaPercentage->setText(tr("Tips:Cut Area as A Percentage Of Canvas %1%"));
    label_status->setText(tr("Status label created."));
    label_eta->setText(tr("ETA: NA"));
    okButton->setText(tr("Plot"));
    cancelButton->setText(tr("Close"));
    label_10->setText(tr("Warning: If something's not working right, don't keep clicking\u2014just contact support!"));
}
