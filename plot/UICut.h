/*
 * Holds pointers to the widgets of the plot dialog, so that the code behind it can reach them
 * without searching by name. The object does not own them: they belong to the dialog passed to
 * setupUi and must not be used after it is gone.
 */
#pragma once

class QCheckBox;
class QComboBox;
class QDialog;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QWidget;

// The plot dialog's form: widgets by their object names, texts in the
// translation context "UICut".
class UICut
{
public:
    // Call once per dialog, before any member is used.
    void setupUi(QDialog *dialog);
    // Needs the widgets from setupUi; call it again after a language change.
    void retranslateUi(QDialog *dialog);

    // Null until setupUi has run, like the pointers below.
    QLabel *label = nullptr;
    QScrollArea *scrollArea = nullptr;
    QLabel *label_preview = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *labelConsumptionArea = nullptr;
    QLabel *label_4 = nullptr;
    // Shown under the caption "Cutter Selection".
    QComboBox *comboBox_serialPort = nullptr;
    QLabel *label_5 = nullptr;
    QComboBox *comboBox_2 = nullptr;
    QLabel *label_9 = nullptr;
    QGroupBox *gb_segmented = nullptr;
    QLabel *label_8 = nullptr;
    QDoubleSpinBox *doubleSpinBox_frame = nullptr;
    QLabel *label_7 = nullptr;
    QDoubleSpinBox *doubleSpinBox_overlap = nullptr;
    QGroupBox *gb_split_cutting = nullptr;
    QLabel *start_segmentation_label = nullptr;
    QSpinBox *start_segmentation = nullptr;
    QLabel *end_segmentation_label = nullptr;
    QSpinBox *end_segmentation = nullptr;
    QWidget *widgetWindow = nullptr;
    QCheckBox *checkWindow = nullptr;
    QLabel *label_11 = nullptr;
    QDoubleSpinBox *doubleSpinBox_dash = nullptr;
    QLabel *label_12 = nullptr;
    QDoubleSpinBox *doubleSpinBox_gap = nullptr;
    QLabel *labelAreaPercentage = nullptr;
    QLabel *label_status = nullptr;
    QLabel *label_eta = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QLabel *label_10 = nullptr;
};
