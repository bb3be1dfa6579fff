#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>

// A real pseudo-terminal pair made by socat: a driver opens `near`, the test
// reads what arrives at `far` on a thread of its own.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();

    bool ready() const { return m_ready; }
    QString near() const { return m_dir.filePath(QStringLiteral("near")); }
    QString far() const { return m_dir.filePath(QStringLiteral("far")); }

    // Reads `far` until stop(); safe to call while it runs.
    QByteArray received();
    // Waits (up to timeoutMs) until at least n bytes arrived.
    bool waitFor(int n, int timeoutMs = 5000);
    // Ends socat: the line goes dead.
    void cut();

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    bool m_ready = false;
    int m_fd = -1;
    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    QByteArray m_data;
};
