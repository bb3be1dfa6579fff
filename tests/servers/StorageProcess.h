#pragma once

#include "BackendProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

// The stand-in object storage run as its own process on a free loopback
// port, its objects, key pair and request log in a folder of the test.
class StorageProcess
{
public:
    explicit StorageProcess(const QString &folder, const QStringList &switches = {})
        : m_folder(folder)
    {
        m_process.setProgram(QStringLiteral(DRAVO_STORAGE_BINARY));
        m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                                           dataPath(), QStringLiteral("--credentials"), credentialsPath(),
                                           QStringLiteral("--log"), logPath()}
                               + switches);
    }
    ~StorageProcess() { stop(); }

    bool start()
    {
        m_process.start();
        static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/"));
        QString output;
        m_port = waitForListeningPort(m_process, listening, &output);
        return m_port > 0;
    }

    void stop() { stopProcess(m_process); }
    qint64 pid() const { return m_process.processId(); }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString dataPath() const { return QDir(m_folder).filePath(QStringLiteral("data")); }
    QString credentialsPath() const { return QDir(m_folder).filePath(QStringLiteral("credentials")); }
    QString logPath() const { return QDir(m_folder).filePath(QStringLiteral("storage.log")); }
    // The request log's lines.
    QStringList log() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString m_folder;
    QProcess m_process;
    int m_port = 0;
};

// The back end linked to a storage: it signs that storage's upload policies.
inline QStringList objectStorageArguments(const StorageProcess &storage, int policyLifetime = 900)
{
    return {QStringLiteral("--object-storage"), storage.url(), QStringLiteral("--object-storage-credentials"),
            storage.credentialsPath(), QStringLiteral("--policy-lifetime"), QString::number(policyLifetime)};
}
