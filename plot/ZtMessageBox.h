#pragma once

#include <QMessageBox>

class QPushButton;

// The completion box of a transmission: its one button counts down the
// seconds of "CutInterval" before it can be clicked, and until then the box
// cannot be closed, so the next job waits for the cutter.
class ZtMessageBox : public QMessageBox
{
public:
    ZtMessageBox(Icon icon, const QString &title, const QString &text, QWidget *parent,
                 Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ~ZtMessageBox() override;

    QPushButton *countdownButton() const { return m_button; }
    int countdown() const { return m_countdown; }

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void finishCountdown();

    QPushButton *m_button = nullptr;
    int m_timerId = -1;
    int m_countdown = 0;
};
