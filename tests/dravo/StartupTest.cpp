// The program itself started against the real stand-in back end, headless;
// its message boxes are recorded and closed by the box recorder plugin.
#include "tests/servers/BackendProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One user's machine: settings, data and runtime folders shared by the
// program runs of one test.
class Machine
{
public:
    Machine()
    {
        for (const char *sub : {"config", "data", "runtime"})
            QDir(m_dir.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path(const char *sub) const { return QDir(m_dir.path()).filePath(QLatin1String(sub)); }
    QString settingsFile() const { return path("config") + QStringLiteral("/BRIVANTO/BRIVANTO.ini"); }

    void setApiBaseUrl(const QString &url) const
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("network/api_base_url"), url);
    }

    // Starts the program; its boxes go to a log of their own.
    std::unique_ptr<QProcess> start(const QString &name) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(DRAVO_TEST_PLUGIN_DIR));
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("dravoboxrecorder"));
        environment.insert(QStringLiteral("DRAVO_TEST_BOX_LOG"), boxLog(name));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral(DRAVO_PROGRAM), QStringList());
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    QString boxLog(const QString &name) const { return QDir(m_dir.path()).filePath(name + QStringLiteral(".boxes")); }

    QStringList boxes(const QString &name) const
    {
        QFile file(boxLog(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
};

int countIn(const QString &file, const QString &what)
{
    QFile log(file);
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromUtf8(log.readAll()).count(what);
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Start-up has fetched the settings and built the front end once the page's
// own administrator request reached the stand-in too.
bool waitForStartUp(const BackendProcess &server, int settingsFetches)
{
    return QTest::qWaitFor(
        [&]() {
            return countIn(server.logPath(), QStringLiteral("common/getSettingConfigbyid")) >= settingsFetches
                && countIn(server.logPath(), QStringLiteral("common/getAdminParams")) >= 2 * settingsFetches;
        },
        30000);
}

TEST(Startup, AgainstTheStandInShowsNoNetworkError)
{
    QTemporaryDir serverDir;
    BackendProcess server(serverDir.path());
    ASSERT_TRUE(server.start());
    Machine machine;
    machine.setApiBaseUrl(server.apiBaseUrl());

    std::unique_ptr<QProcess> program = machine.start(QStringLiteral("first"));
    ASSERT_TRUE(waitForStartUp(server, 1));
    QTest::qWait(500);
    EXPECT_EQ(program->state(), QProcess::Running);
    EXPECT_TRUE(machine.boxes(QStringLiteral("first")).isEmpty()) << qPrintable(machine.boxes(QStringLiteral("first")).join('\n'));
    EXPECT_GE(countIn(server.logPath(), QStringLiteral("common/checkUpdate")), 1);
    // The log folder is made with its parents, so the log handler has somewhere to write.
    EXPECT_TRUE(QFileInfo(machine.path("data") + QStringLiteral("/BRIVANTO/BRIVANTO")).isDir());
    stop(*program);
}

TEST(Startup, WithTheStandInStoppedShowsNetworkErrorAndExitsNonZero)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    Machine machine;
    machine.setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(port));

    std::unique_ptr<QProcess> program = machine.start(QStringLiteral("offline"));
    ASSERT_TRUE(program->waitForFinished(30000));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program->exitCode(), 0);
    EXPECT_TRUE(machine.boxes(QStringLiteral("offline")).contains(QStringLiteral("Warning|Network Error")))
        << qPrintable(machine.boxes(QStringLiteral("offline")).join('\n'));
}

TEST(Startup, SecondInstanceIsRefusedAndAKilledOneIsReplaced)
{
    QTemporaryDir serverDir;
    BackendProcess server(serverDir.path());
    ASSERT_TRUE(server.start());
    Machine machine;
    machine.setApiBaseUrl(server.apiBaseUrl());

    std::unique_ptr<QProcess> first = machine.start(QStringLiteral("first"));
    ASSERT_TRUE(waitForStartUp(server, 1));

    std::unique_ptr<QProcess> second = machine.start(QStringLiteral("second"));
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_NE(second->exitCode(), 0);
    EXPECT_EQ(machine.boxes(QStringLiteral("second")), QStringList{QStringLiteral("Warning|Application is running!")});
    EXPECT_EQ(first->state(), QProcess::Running);

    // A crash leaves its lock behind; the next start takes it over.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(5000));
    std::unique_ptr<QProcess> third = machine.start(QStringLiteral("third"));
    ASSERT_TRUE(waitForStartUp(server, 2));
    QTest::qWait(300);
    EXPECT_EQ(third->state(), QProcess::Running);
    EXPECT_TRUE(machine.boxes(QStringLiteral("third")).isEmpty()) << qPrintable(machine.boxes(QStringLiteral("third")).join('\n'));
    stop(*third);
}

} // namespace
