#pragma once

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

// Reads a started server's output until its "listening" line gives the port
// (the pattern's first group); 0 when it never comes. The output read is kept.
inline int waitForListeningPort(QProcess &process, const QRegularExpression &listening, QString *output)
{
    if (!process.waitForStarted(10000))
        return 0;
    // A sanitizer build on a busy machine may take tens of seconds to seed its accounts.
    while (process.waitForReadyRead(90000)) {
        *output += QString::fromUtf8(process.readAllStandardOutput());
        const QRegularExpressionMatch port = listening.match(*output);
        if (port.hasMatch())
            return port.captured(1).toInt();
    }
    return 0;
}

// Ends a process: asked first, killed when it does not end.
inline void stopProcess(QProcess &process, int waitMs = 10000)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// The stand-in back end run as its own process on a free loopback port, with
// its database and request log in a folder of the test.
class BackendProcess
{
public:
    explicit BackendProcess(const QString &folder, const QStringList &extraArguments = {})
        : m_folder(folder)
    {
        m_process.setProgram(QStringLiteral(DRAVO_BACKEND_BINARY));
        m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                                           databasePath(), QStringLiteral("--log"), logPath()}
                               + extraArguments);
    }
    ~BackendProcess() { stop(); }

    // Starts the server and waits for its "listening" line; false on failure.
    bool start()
    {
        m_process.start();
        static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/api/"));
        static const QRegularExpression demo(QStringLiteral("demo account: demo password: (\\S+)"));
        static const QRegularExpression staff(QStringLiteral("staff account: staff password: (\\S+)"));
        QString output;
        m_port = waitForListeningPort(m_process, listening, &output);
        m_demoPassword = demo.match(output).captured(1);
        m_staffPassword = staff.match(output).captured(1);
        m_output = output;
        return m_port > 0;
    }

    void stop() { stopProcess(m_process); }

    int exitCode() const { return m_process.exitCode(); }
    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    QString apiBaseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/").arg(m_port); }
    QString demoPassword() const { return m_demoPassword; }
    // The seeded back-office account "staff".
    QString staffPassword() const { return m_staffPassword; }
    QString output() const { return m_output; }
    QString databasePath() const { return QDir(m_folder).filePath(QStringLiteral("backend.sqlite")); }
    QString logPath() const { return QDir(m_folder).filePath(QStringLiteral("requests.log")); }

private:
    QString m_folder;
    QProcess m_process;
    int m_port = 0;
    QString m_demoPassword;
    QString m_staffPassword;
    QString m_output;
};
