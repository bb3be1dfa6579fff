#pragma once

// A virtual X server of its own (Xvfb), on a free display number, with X input
// through xdotool and screenshots of the whole screen through ImageMagick.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>

class VirtualScreen
{
public:
    ~VirtualScreen()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }

    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    bool start(const QString &size = QStringLiteral("1600x900x24"))
    {
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp"});
        if (!m_server.waitForStarted(30000))
            return false;
        // On a machine busy with a parallel test run the server may take many
        // seconds to name its display; a screen given up on is a test not run.
        QDeadlineTimer deadline(60000);
        while (!m_server.canReadLine() && m_server.state() == QProcess::Running && !deadline.hasExpired())
            m_server.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        const QByteArray number = m_server.readLine().trimmed();
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        return !number.isEmpty();
    }

    QString display() const { return m_display; }

    // X input through xdotool, one command line at a time.
    void input(const QStringList &arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        QTest::qWait(300);
    }

    // What an xdotool query prints (window ids, one a line).
    QString query(const QStringList &arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }

    // What the X server shows, read back from it; null when it cannot be read.
    QImage screenshot() const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("import"), {"-window", "root", "png:-"});
        if (!tool.waitForFinished(20000) || tool.exitCode() != 0)
            return QImage();
        return QImage::fromData(tool.readAllStandardOutput(), "PNG");
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        return environment;
    }

    QProcess m_server;
    QString m_display;
};
