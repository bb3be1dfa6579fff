#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One running program per user: a lock file named by the program's key in the
// user's runtime folder. A lock left by a process that no longer runs (a crash
// or a kill) is taken over.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &key, const QString &folder = QString());

    // True when this process now holds the lock; false while another runs.
    bool acquire();
    QString lockPath() const { return m_path; }
    // Why acquire() failed, for the log: the lock's place and the process
    // that holds it, e.g. "/run/user/1000/__KEY__.lock, held by process 4242".
    QString refusalText() const;

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
