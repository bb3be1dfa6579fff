#pragma once

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

// The stand-in nesting server as its own process on a free loopback port,
// its database in a folder of the test.
class NestingServerProcess
{
public:
    explicit NestingServerProcess(const QString &folder, const QStringList &extra = {})
    {
        m_process.setProgram(QStringLiteral(NESTING_SERVER_BINARY));
        m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                                           QDir(folder).filePath(QStringLiteral("nesting.sqlite"))}
                               + extra);
    }
    ~NestingServerProcess() { stop(); }

    bool start()
    {
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        static const QRegularExpression server(QStringLiteral("NestingServer=127\\.0\\.0\\.1:(\\d+)"));
        static const QRegularExpression account(QStringLiteral("NestingAccount=(\\S+):(\\S+)"));
        QString output;
        // A sanitizer build on a busy machine may take tens of seconds to start.
        while (m_process.waitForReadyRead(90000)) {
            output += QString::fromUtf8(m_process.readAllStandardOutput());
            const QRegularExpressionMatch a = account.match(output);
            const QRegularExpressionMatch s = server.match(output);
            if (s.hasMatch() && a.hasMatch()) {
                m_port = s.captured(1).toInt();
                m_account = a.captured(1);
                m_password = a.captured(2);
                return true;
            }
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString account() const { return m_account; }
    QString password() const { return m_password; }
    // The share number: the digits that end the account's local part.
    QString share() const
    {
        static const QRegularExpression digits(QStringLiteral("(\\d*)@"));
        return digits.match(m_account).captured(1);
    }

private:
    QProcess m_process;
    int m_port = 0;
    QString m_account;
    QString m_password;
};
