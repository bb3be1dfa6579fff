#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <memory>

class CSVGDocument;
class QDoubleSpinBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace Nubex {
namespace Placement {

class PlacementBridge;

// "NestKit": nests the drawing's pieces on the material within a time budget
// and writes each better layout into the drawing. Always ends rejected; the
// layouts it wrote become one undo step when it closes.
class NestKitDialog : public QDialog
{
    Q_OBJECT
public:
    NestKitDialog(CSVGDocument *document, QWidget *parent = nullptr);
    ~NestKitDialog() override;

    // "Time Remaining: " and the remaining time as the dialog shows it.
    static QString timeText(int remainingSeconds);

    PlacementBridge *bridge() const { return m_bridge.get(); }
    bool isRunning() const { return m_running; }
    double bestEfficiency() const { return m_bestEfficiency; }

public slots:
    void on_btStop_clicked();
    void on_btStart_clicked();
    void processOneThing();
    void changeMessage(QString message);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void loadSettings();
    void storeSettings();
    // Stops and joins the search, records the undo step, drops the bridge.
    void endPlacement();

    CSVGDocument *m_document;
    std::unique_ptr<PlacementBridge> m_bridge;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
    bool m_running = false;
    // Raised while the placement is being ended.
    bool m_stopping = false;
    double m_bestEfficiency = 1e-5;
    double m_totalTime = 0.0;

    QGroupBox *m_nesting = nullptr;
    QSpinBox *m_time = nullptr;
    QDoubleSpinBox *m_spacing = nullptr;
    QSpinBox *m_width = nullptr;
    QRadioButton *m_rb0 = nullptr;
    QRadioButton *m_rb90 = nullptr;
    QRadioButton *m_rb180 = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_messageEff = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
};

} // namespace Placement
} // namespace Nubex
