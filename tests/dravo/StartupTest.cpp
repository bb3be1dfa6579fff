// The program itself started against the real stand-in back end, headless;
// its message boxes are recorded and closed by the box recorder plugin.
#include "tests/servers/BackendProcess.h"
#include "tests/dravo/ProgramMachine.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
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
    // Each start-up request once.
    EXPECT_EQ(countIn(server.logPath(), QStringLiteral("common/checkUpdate")), 1);
    EXPECT_EQ(countIn(server.logPath(), QStringLiteral("common/getAdminParams")), 1);
    EXPECT_EQ(countIn(server.logPath(), QStringLiteral("common/getSettingConfigbyid")), 1);
    // The log folder is made with its parents, so the log handler has somewhere to write.
    EXPECT_TRUE(QFileInfo(machine.path("data") + QStringLiteral("/BRIVANTO/BRIVANTO")).isDir());
    stop(*program);
}

TEST(Startup, WithTheStandInStoppedShowsNetworkErrorAndExitsWithTheRefusalCode)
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
    EXPECT_EQ(program->exitCode(), kRefusedExit);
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
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), kRefusedExit);
    // The first instance's log-in page stores its language ("zh_cn", the first
    // offered) as soon as it has the back end's parameters; the box speaks
    // whichever language the second start read, and that one only.
    const QStringList refused = machine.boxes(QStringLiteral("second"));
    EXPECT_TRUE(refused == QStringList{QStringLiteral("Warning|Application is running!")}
                || refused == QStringList{QStringLiteral("警告|程序已在运行!")})
        << qPrintable(refused.join('\n'));
    EXPECT_EQ(first->state(), QProcess::Running);
    // The log names the lock and its holder: the reason is not only in a box.
    const QString lock = QDir(machine.path("runtime")).filePath(QStringLiteral("__DRAVO_ENDUSER__.lock"));
    const QString logged = QStringLiteral("Application is running! Lock: %1, held by process %2")
                               .arg(lock, QString::number(first->processId()));
    QString logs;
    QDirIterator files(machine.path("data"), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            logs += QString::fromUtf8(file.readAll());
    }
    EXPECT_TRUE(logs.contains(logged)) << qPrintable(logged);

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
