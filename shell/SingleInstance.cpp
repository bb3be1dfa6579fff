#include "shell/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString &key, const QString &folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    m_path = QDir(dir).filePath(key + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
    // Age alone never makes a lock stale: the first instance may run for days.
    // QLockFile still takes over a lock whose process is gone.
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::acquire()
{
    if (m_lock->isLocked())
        return true;
    return m_lock->tryLock(0);
}

QString SingleInstance::refusalText() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock->getLockInfo(&pid, &host, &application))
        return m_path;
    return QStringLiteral("%1, held by process %2 (%3 on %4)").arg(m_path, QString::number(pid), application, host);
}
