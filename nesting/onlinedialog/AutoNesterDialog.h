#pragma once

#include <QDialog>

#include <memory>
#include <vector>

class CActionAttr;
class CSVGDocument;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class OnlineNesterDialog;
struct NestingServiceOptions;

// "AutoNester": the parameters of an online nesting job; Start sends the
// selected pieces and, when the job comes back with every piece placed,
// moves them as one undoable step.
class AutoNesterDialog : public QDialog
{
    Q_OBJECT
public:
    AutoNesterDialog(CSVGDocument *document, QWidget *parent = nullptr);
    ~AutoNesterDialog() override;

    void setDocumentName(const QString &name);
    // Client options for the job dialog (tests: deadlines).
    void setServiceOptions(const NestingServiceOptions &options);
    // The scratch drawing that Start sends (made from the current selection).
    QString buildRequestSvg();
    // Why the last Start ended without applying anything; empty after success.
    QString lastFailure() const { return m_failure; }

public slots:
    void on_pushButtonStop_clicked();
    void on_pushButtonStart_clicked();
    void changeMessage(QString message);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildForm();
    void loadSettings();
    void storeSettings();
    int rotationValue() const;
    QByteArray paramsText() const;
    // Every piece placed or nothing moved; false with the reason told.
    bool applyResult(const QByteArray &svg, std::vector<std::unique_ptr<CActionAttr>> &idActions);
    void fail(const QString &text);

    CSVGDocument *m_document;
    QString m_documentName;
    bool m_running = false;
    bool m_stopping = false;
    QString m_failure;
    NestingServiceOptions *m_options = nullptr;

    QGroupBox *m_groupNesting = nullptr;
    QComboBox *m_selectEngine = nullptr;
    QSpinBox *m_time = nullptr;
    QDoubleSpinBox *m_spacing = nullptr;
    QSpinBox *m_width = nullptr;
    QRadioButton *m_unlimit = nullptr;
    QRadioButton *m_lengthButton = nullptr;
    QSpinBox *m_length = nullptr;
    QRadioButton *m_rb0 = nullptr;
    QRadioButton *m_rb90 = nullptr;
    QRadioButton *m_rb180 = nullptr;
    QRadioButton *m_rbAny = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_messageEff = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
};
