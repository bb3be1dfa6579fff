#include "app/CSVGView.h"
#include "svg/DocumentWriter.h"

#include "app/AutoSaveStore.h"
#include "edit/CSVGSelectionCommands.h"
#include "svg/context/CSVGContext.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTimerEvent>

QString CSVGView::autosaveName() const
{
    // A drawing opened from a file has no design name: its copy is named after the file.
    if (!m_designName.isEmpty())
        return m_designName;
    return QFileInfo(m_filePath).fileName();
}

void CSVGView::adoptAutosaveCopy(const QString &path, const QByteArray &text)
{
    m_autosavePath = path;
    m_autosaveName = autosaveName();
    m_autosavedDigest = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

void CSVGView::dropAutosaveCopy()
{
    if (!m_autosavePath.isEmpty())
        QFile::remove(m_autosavePath);
    m_autosavePath.clear();
    m_autosavedDigest.clear();
}

bool CSVGView::autosaveNow()
{
    const QByteArray text = DocumentWriter(m_document).utf8();
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
    const QString name = autosaveName();
    if (!m_autosavePath.isEmpty() && name == m_autosaveName && digest == m_autosavedDigest)
        return true;
    const QString previous = m_autosavePath;
    const QString path = name == m_autosaveName && !previous.isEmpty() ? previous : AutoSaveStore::newCopyPath(name);
    if (!AutoSaveStore::writeCopy(path, text))
        return false;
    if (!previous.isEmpty() && previous != path)
        QFile::remove(previous);
    m_autosavePath = path;
    m_autosaveName = name;
    m_autosavedDigest = digest;
    return true;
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
    autosaveNow();
}
