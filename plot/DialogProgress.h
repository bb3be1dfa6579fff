/*
 * Declares a progress dialog that takes percentages through a slot and reports an abort through a
 * signal.
 */
#pragma once

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QProgressBar;

// Progress of a conversion or a cutting run, with an Abort button.
class DialogProgress : public QDialog
{
    Q_OBJECT

public:
    explicit DialogProgress(QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

signals:
    // Only a request: whoever runs the work must connect to it and stop.
    void do_cancel();

public slots:
    void handle_updateProgress(int percent);
    void handle_postHookCheckboxChanged(bool checked);
    void handle_abortBtn(QAbstractButton *btn);

private:
    // Child widgets of the dialog, which Qt deletes with it.
    QLabel *m_label;
    QCheckBox *m_hookFinishedEnabled;
    QProgressBar *m_progressBar;
    QDialogButtonBox *m_buttonBox;
};
