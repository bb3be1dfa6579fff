/*
 * Runs an automatic placement from a dialog: Start stores the form's values and starts a
 * PlacementBridge, and a timer polls it each second for the time left and for better layouts.
 * Stop, Escape, closing and the end of the time all lead to endPlacement, which stops the timer,
 * ends the search, commits the undo step and drops the bridge. Events are still processed during
 * that, so m_stopping turns away whatever arrives meanwhile. m_running tells that a first valid
 * result has set up the progress bar.
 */
#include "nesting/NestKitDialog.h"

#include "geometry/WarningPrompter.h"
#include "nesting/PlacementBridge.h"
#include "svg/context/CSVGContext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace Nubex {
namespace Placement {

namespace {

const char *const kGroup = "nestkit";

void warnStartFailed(const QString &text)
{
    WarningPrompter::current().warning(NestKitDialog::tr("Warring"), text);
}

} // namespace

// CustomizeWindowHint without a close button hint leaves the title bar without that button; a
// close can still come from the window system, which closeEvent handles.
NestKitDialog::NestKitDialog(CSVGDocument *document, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint)
    , m_document(document)
{
    // Comes first, since the lines below use its widgets and look them up by name.
    buildForm();
    setWindowTitle(QStringLiteral("NestKit"));
    m_note->hide();
    loadSettings();
    // Links on_btStart_clicked and on_btStop_clicked to the children named btStart and btStop:
    // rename one without the other and the button does nothing.
    QMetaObject::connectSlotsByName(this);
}

NestKitDialog::~NestKitDialog()
{
    // A dialog deleted during a search still ends it and commits the undo step.
    endPlacement();
}

void NestKitDialog::buildForm()
{
    setObjectName(QStringLiteral("AutomaticMarker"));
    resize(438, 361);
    auto *layout = new QVBoxLayout(this);

    m_nesting = new QGroupBox(tr("Nesting"), this);
    m_nesting->setObjectName(QStringLiteral("groupBox_nesting"));
    auto *grid = new QGridLayout(m_nesting);
    m_time = new QSpinBox(m_nesting);
    m_time->setObjectName(QStringLiteral("spinBox_time"));
    m_time->setRange(10, 9999);
    m_time->setSingleStep(10);
    m_time->setValue(180);
    m_time->setMinimumWidth(80);
    m_spacing = new QDoubleSpinBox(m_nesting);
    m_spacing->setObjectName(QStringLiteral("doubleSpinBox_spacing"));
    m_spacing->setRange(0.0, 99.99);
    m_spacing->setDecimals(2);
    m_width = new QSpinBox(m_nesting);
    m_width->setObjectName(QStringLiteral("spinBox_width"));
    m_width->setRange(10, 99999);
    m_width->setSingleStep(10);
    m_width->setValue(1500);
    grid->addWidget(new QLabel(tr("Time(s):"), m_nesting), 0, 0);
    grid->addWidget(m_time, 0, 1);
    grid->addWidget(new QLabel(tr("Spacing(mm):"), m_nesting), 1, 0);
    grid->addWidget(m_spacing, 1, 1);
    grid->addWidget(new QLabel(tr("Nesting Width:"), m_nesting), 2, 0);
    grid->addWidget(m_width, 2, 1);
    auto *rotation = new QGroupBox(tr("Rotation(degree)"), m_nesting);
    rotation->setObjectName(QStringLiteral("groupBox_10"));
    auto *turns = new QHBoxLayout(rotation);
    m_rb0 = new QRadioButton(QStringLiteral("0"), rotation);
    m_rb0->setObjectName(QStringLiteral("rb_0"));
    m_rb90 = new QRadioButton(QStringLiteral("90"), rotation);
    m_rb90->setObjectName(QStringLiteral("rb_90"));
    m_rb180 = new QRadioButton(QStringLiteral("180"), rotation);
    m_rb180->setObjectName(QStringLiteral("rb_180"));
    // None checked is a state of its own: the buttons are not exclusive by group.
    for (QRadioButton *b : {m_rb0, m_rb90, m_rb180}) {
        b->setAutoExclusive(false);
        turns->addWidget(b);
        // Unchecking the others emits toggled(false) for them, which the test of on ignores, so
        // the handlers do not call each other in circles.
        connect(b, &QRadioButton::toggled, this, [this, b](bool on) {
            if (on)
                for (QRadioButton *other : {m_rb0, m_rb90, m_rb180})
                    if (other != b)
                        other->setChecked(false);
        });
    }
    grid->addWidget(rotation, 3, 0, 1, 2);
    layout->addWidget(m_nesting);

    m_message = new QLabel(tr("Time Remaining:"), this);
    m_message->setObjectName(QStringLiteral("labelMessage"));
    m_messageEff = new QLabel(tr("Achieved Efficiency:"), this);
    m_messageEff->setObjectName(QStringLiteral("labelMessageEff"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setValue(0);
    m_note = new QLabel(tr("NOTE: Auto nesting needs to refresh data first, Please click \"Refresh\" tool before click \"Start\"!"), this);
    m_note->setObjectName(QStringLiteral("label"));
    m_note->setStyleSheet(QStringLiteral("color: red;"));
    m_note->setWordWrap(true);
    layout->addWidget(m_message);
    layout->addWidget(m_messageEff);
    layout->addWidget(m_progress);
    layout->addWidget(m_note);

    auto *buttons = new QHBoxLayout;
    m_start = new QPushButton(tr("Start"), this);
    m_start->setObjectName(QStringLiteral("btStart"));
    // A push button in a QDialog is auto-default otherwise, and Enter would click it while it has
    // the focus.
    m_start->setAutoDefault(false);
    m_stop = new QPushButton(tr("Stop"), this);
    m_stop->setObjectName(QStringLiteral("btStop"));
    m_stop->setAutoDefault(false);
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    layout->addLayout(buttons);
}

void NestKitDialog::loadSettings()
{
    const std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
    settings->beginGroup(QLatin1String(kGroup));
    // The spin boxes clamp a stored value to their ranges: a time of 5 becomes 10.
    m_time->setValue(settings->value(QStringLiteral("nesting_time"), 180).toInt());
    m_spacing->setValue(settings->value(QStringLiteral("nesting_spacing"), 0.0).toDouble());
    m_width->setValue(settings->value(QStringLiteral("nesting_width"), 1500).toInt());
    const int rotation = settings->value(QStringLiteral("nesting_rotation"), 0).toInt();
    settings->endGroup();
    // A stored value other than 0, 90 or 180 leaves all three buttons unchecked.
    m_rb0->setChecked(rotation == 0);
    m_rb90->setChecked(rotation == 90);
    m_rb180->setChecked(rotation == 180);
}

void NestKitDialog::storeSettings()
{
    const std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
    settings->beginGroup(QLatin1String(kGroup));
    settings->setValue(QStringLiteral("nesting_time"), m_time->value());
    settings->setValue(QStringLiteral("nesting_spacing"), m_spacing->value());
    settings->setValue(QStringLiteral("nesting_width"), m_width->value());
    // No button checked is stored as 0 too, so the next dialog comes up with 0 checked.
    settings->setValue(QStringLiteral("nesting_rotation"), m_rb90->isChecked() ? 90 : m_rb180->isChecked() ? 180 : 0);
    settings->endGroup();
    settings->sync();
}

QString NestKitDialog::timeText(int remaining)
{
    QString text = tr("Time Remaining") + QStringLiteral(": ");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown without the seconds; 125 are shown
    // as 2 minutes and 5 seconds.
    const int hours = remaining / 3600, minutes = remaining % 3600 / 60, seconds = remaining % 60;
    if (hours > 0)
        text += QStringLiteral("%1 %2 %3 %4 ").arg(hours).arg(tr("Hr")).arg(minutes).arg(tr("Min"));
    else
        text += QStringLiteral("%1 %2 %3 %4\t\t").arg(minutes).arg(tr("Min")).arg(seconds).arg(tr("Sec"));
    return text;
}

void NestKitDialog::on_btStart_clicked()
{
    // A click handled while endPlacement waits would otherwise replace the bridge it is still
    // using.
    if (m_stopping)
        return;
    storeSettings();
    // An earlier placement is ended, and its undo step committed, before its bridge is replaced.
    endPlacement();
    m_bridge.reset(new PlacementBridge);
    bool configured = false, started = false;
    try {
        configured = m_bridge->configure(m_document);
        if (configured) {
            // Makes the first valid result of this run set up the total time and the progress bar
            // again.
            m_running = false;
            started = m_bridge->start();
        }
    } catch (const std::exception &e) {
        qDebug() << e.what();
        warnStartFailed(tr("Failed to start automatic placement."));
        return;
    } catch (...) {
        warnStartFailed(tr("Failed to start automatic placement."));
        return;
    }
    if (started) {
        delete m_timer;
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &NestKitDialog::processOneThing);
        m_timer->setInterval(1000);
        m_timer->start();
        // Time counts from the start of the search, not from its first result.
        m_clock.start();
    }
    if (configured)
        m_start->hide();
    if (!configured || !started)
        warnStartFailed(tr("Failed to start automatic placement.") +
                        QStringLiteral("<br/><p style = \"color:rgb(255, 0, 0); \">") +
                        tr("Please check if any piece are too large") + QStringLiteral("</p>"));
}

void NestKitDialog::processOneThing()
{
    if (!m_bridge || m_stopping)
        return;
    const QString caption = (m_bridge->isPlacementPerSection() ? tr("Combined Efficiency") : tr("Achieved Efficiency")) + QStringLiteral(": ");
    const PlacementInfo info = m_bridge->placementInfo();
    // Until the first valid result the labels and the bar stay as they are, and the time limit
    // below is not checked.
    if (!info.isValid())
        return;
    if (!m_running) {
        m_totalTime = 0.0;
        // The time allowed is the sum over the sections: two of 60 and 120 seconds give 180.
        for (double t : info.sectionTimes())
            m_totalTime += t;
        m_progress->setRange(0, int(m_totalTime));
        m_running = true;
    }
    const qint64 elapsed = m_clock.elapsed() / 1000;
    // QProgressBar ignores a value beyond its maximum, so a late tick is held to it to fill the
    // bar.
    m_progress->setValue(int(std::min<qint64>(elapsed, m_progress->maximum())));
    // With 180 seconds in total, 179 elapsed leave 1; from 180 on it is 0 and the search is
    // stopped.
    const int remaining = int(std::max(0.0, m_totalTime - double(elapsed)));
    if (remaining == 0) {
        changeMessage(tr("Stopping AutoMarker") + QStringLiteral("..."));
        on_btStop_clicked();
        // The bridge is gone by now, and the lines below would use it.
        return;
    }
    const QString time = timeText(remaining);
    const double efficiency = info.efficiency() * 100.0;
    if (efficiency > 1e-5) {
        // Must come before the efficiency is set: changeMessage clears that label as well.
        changeMessage(time);
        m_messageEff->setText(caption + QString::number(efficiency, 'g', 6) + QStringLiteral("%"));
        // Only a better layout is applied, so an unchanged result is not applied again at each
        // tick.
        if (efficiency > m_bestEfficiency) {
            m_bestEfficiency = efficiency;
            m_bridge->applyPlacement(m_bridge->placement());
        }
    } else {
        changeMessage(time);
    }
}

void NestKitDialog::changeMessage(QString message)
{
    if (!m_bridge)
        return;
    // A placement of this type shows no message at all, whatever the caller passes.
    if (m_bridge->placementType() == e_PlacementSection)
        m_message->clear();
    else
        m_message->setText(message);
    m_messageEff->clear();
}

void NestKitDialog::endPlacement()
{
    // Done even without a bridge, and before the wait below, so that no further tick is raised
    // during it.
    if (m_timer)
        m_timer->stop();
    // Events are processed while the search ends: a Stop, Escape or close that
    // arrives then must find the placement already being ended.
    if (!m_bridge || m_stopping)
        return;
    m_stopping = true;
    m_bridge->stop([] { QApplication::processEvents(); });
    // The search has ended, so no later layout can miss this undo step; the bridge must still
    // exist to commit it.
    m_bridge->commitUndoStep();
    m_bridge.reset();
    m_stopping = false;
}

void NestKitDialog::on_btStop_clicked()
{
    if (m_stopping)
        return;
    if (m_running) {
        // Disabled before events are processed, so that a second click on a button has no effect.
        setEnabled(false);
        QApplication::processEvents();
        // The events just processed may have begun to end the placement; that call then finishes
        // the job.
        if (m_stopping)
            return;
        changeMessage(tr("Stopping AutoMarker") + QStringLiteral("..."));
        m_running = false;
    }
    // Also before the first result: the search ends and is joined first.
    setEnabled(false);
    endPlacement();
    setEnabled(true);
    // The dialog goes away only when the search has ended and its undo step is committed.
    reject();
}

void NestKitDialog::keyPressEvent(QKeyEvent *event)
{
    // Takes the way of Stop: QDialog's own handling would reject the dialog with the search still
    // running.
    if (event->key() == Qt::Key_Escape) {
        on_btStop_clicked();
        return;
    }
    // QWidget's handler, not QDialog's: Enter arriving here presses no default button.
    QWidget::keyPressEvent(event);
}

void NestKitDialog::closeEvent(QCloseEvent *event)
{
    // endPlacement is still at work further up the call stack and needs the dialog until it
    // returns.
    if (m_stopping) {
        event->ignore();
        return;
    }
    endPlacement();
    QDialog::closeEvent(event);
}

} // namespace Placement
} // namespace Nubex
