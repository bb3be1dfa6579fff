#include "app/CSVGView.h"

#include "app/AutoSaveCopy.h"
#include "edit/CSVGSelectionCommands.h"
#include "svg/context/CSVGContext.h"

#include <QFileInfo>
#include <QTimerEvent>

QString CSVGView::autosaveName() const
{
    // A drawing opened from a file has no design name: its copy is named after the file.
    if (!m_designName.isEmpty())
        return m_designName;
    return QFileInfo(m_filePath).fileName();
}

QString CSVGView::autosavePath() const
{
    return m_autosave->path();
}

QStringList CSVGView::autosavePaths() const
{
    return m_autosave->paths();
}

void CSVGView::adoptAutosaveCopy(const QString &path)
{
    m_autosave->adopt(path);
}

void CSVGView::dropAutosaveCopy()
{
    m_autosave->drop();
}

bool CSVGView::autosaveNow()
{
    return m_autosave->writeNow();
}

bool CSVGView::isAutosaveUnderWay() const
{
    return m_autosave->isUnderWay();
}

void CSVGView::timerEvent(QTimerEvent *event)
{
    QGraphicsView::timerEvent(event);
    const QDateTime now = QDateTime::currentDateTime();
    if (!m_blinkClock.isValid() || now.toMSecsSinceEpoch() - m_blinkClock.toMSecsSinceEpoch() > 500) {
        m_blinkClock = now;
        if (CSVGSelectionCommands::hasCaret(&m_document)) {
            CSVGSelectionCommands::setCaretShown(&m_document, m_session,
                !CSVGSelectionCommands::isCaretShown(&m_document, m_session));
            repaint();
        }
    }
    if (event->timerId() != m_autosaveTimerId) {
        if (m_autosaveTimerId < 0 && m_document.isModified()) {
            const int seconds = CSVGContext::instance().value(QStringLiteral("AutoSaveInterval")).toInt();
            if (seconds >= 0)
                m_autosaveTimerId = startTimer(seconds * 1000, Qt::CoarseTimer);
        }
        return;
    }
    // The modified flag stays as it is: it says whether the drawing is saved
    // to its file; the copy only follows the changes. A saved drawing needs no copy.
    if (!m_document.isModified()) {
        dropAutosaveCopy();
        return;
    }
    // The text between events, the rest on a worker: the window is never held long.
    m_autosave->begin();
}
