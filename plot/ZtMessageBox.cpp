/*
 * Shows a message box whose single button counts down once a second and stays disabled until the
 * count ends. m_countdown is the shared lock: while it is 1 or more, the close event and Escape
 * are refused, and finishCountdown() lifts this by setting it to 0.
 */
#include "plot/ZtMessageBox.h"

#include "svg/context/CSVGContext.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimerEvent>

ZtMessageBox::ZtMessageBox(Icon icon, const QString &title, const QString &text, QWidget *parent,
                           Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, NoButton, parent, flags)
{
    bool ok = false;
    const int interval = CSVGContext::instance().value(QStringLiteral("CutInterval")).toInt(&ok);
    // A missing or non-numeric setting means 20 seconds.
    m_countdown = ok ? interval : 20;
    m_button = addButton(QString::number(m_countdown), AcceptRole);
    // Nothing to wait for: a countdown that never reaches 1 would keep the box shut for good.
    if (m_countdown <= 0) {
        finishCountdown();
        return;
    }
    m_button->setEnabled(false);
    m_timerId = startTimer(1000, Qt::CoarseTimer);
}

ZtMessageBox::~ZtMessageBox()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
}

void ZtMessageBox::finishCountdown()
{
    m_countdown = 0;
    m_button->setText(tr("OK"));
    m_button->setEnabled(true);
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
}

void ZtMessageBox::timerEvent(QTimerEvent *event)
{
    // Timers other than the countdown belong to the base class and are passed on.
    if (event->timerId() != m_timerId || !m_button) {
        QMessageBox::timerEvent(event);
        return;
    }
    // Starting from 3, the ticks show 2, then 1, and the third tick enables the button, so the
    // wait is three seconds.
    if (m_countdown <= 1) {
        finishCountdown();
        return;
    }
    --m_countdown;
    m_button->setText(QString::number(m_countdown));
}

void ZtMessageBox::closeEvent(QCloseEvent *event)
{
    if (m_countdown >= 1) {
        event->ignore();
        return;
    }
    QMessageBox::closeEvent(event);
}

void ZtMessageBox::keyPressEvent(QKeyEvent *event)
{
    // Escape would reject the box past the close event.
    if (event->key() == Qt::Key_Escape && m_countdown >= 1) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}
