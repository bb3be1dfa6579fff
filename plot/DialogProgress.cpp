/*
 * Shows the progress of work that runs elsewhere. Percentages come in through
 * handle_updateProgress(), and a click on Abort goes out as do_cancel(); the dialog neither stops
 * the work nor closes itself. The check box mirrors a stored setting, read on construction and
 * written on each toggle.
 */
#include "plot/DialogProgress.h"

#include "svg/context/CSVGContext.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {
const char *const kHookFinishedKey = "hook/finished";
}

DialogProgress::DialogProgress(QWidget *parent)
    : QDialog(parent)
    , m_label(new QLabel(tr("Processing...")))
    , m_hookFinishedEnabled(new QCheckBox(tr("Run Post-Plotting Hook")))
    , m_progressBar(new QProgressBar)
    , m_buttonBox(new QDialogButtonBox(QDialogButtonBox::Abort, Qt::Horizontal))
{
    setObjectName(QStringLiteral("DialogProgress"));
    resize(515, 167);
    setWindowTitle(tr("Dialog"));
    m_label->setObjectName(QStringLiteral("label"));
    m_hookFinishedEnabled->setObjectName(QStringLiteral("checkBox_hookFinishedEnabled"));
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));

    // The widgets were made without a parent; adding them to this layout makes the dialog their
    // owner.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_hookFinishedEnabled);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_buttonBox);

    // Shown and stored only: no hook is run.
    m_hookFinishedEnabled->setEnabled(false);
    // Set before toggled is connected, so loading the setting does not write it back.
    m_hookFinishedEnabled->setChecked(
        CSVGContext::openSettings()->value(QLatin1String(kHookFinishedKey), false).toBool());
    m_progressBar->setValue(0);

    connect(m_hookFinishedEnabled, &QCheckBox::toggled, this, &DialogProgress::handle_postHookCheckboxChanged);
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &DialogProgress::handle_abortBtn);
}

void DialogProgress::handle_updateProgress(int percent)
{
    // QProgressBar ignores a value outside its range, which is 0 to 100 unless it is changed.
    m_progressBar->setValue(percent);
}

void DialogProgress::handle_postHookCheckboxChanged(bool checked)
{
    CSVGContext::openSettings()->setValue(QLatin1String(kHookFinishedKey), checked);
}

void DialogProgress::handle_abortBtn(QAbstractButton *btn)
{
    // The box reports clicks on whichever button it holds, so others are filtered out here.
    if (btn != m_buttonBox->button(QDialogButtonBox::Abort))
        return;
    m_label->setText(tr("Canceling......"));
    // Disabled before the signal goes out, so further clicks can't ask for the cancel again.
    btn->setEnabled(false);
    emit do_cancel();
}
