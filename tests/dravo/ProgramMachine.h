#pragma once

// One user's machine for runs of the real program: settings, data and
// runtime folders; the program's message boxes go to a log per run through
// the box recorder plugin.
#include "tests/servers/BackendProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The exit code a sanitizer report gives the program under test.
constexpr int kSanitizerExit = 86;
// The program's own code when it refuses to start.
constexpr int kRefusedExit = 1;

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

    // Starts the program; its boxes go to a log of their own. Extra variables
    // (a display, a button for the boxes) replace the headless defaults.
    std::unique_ptr<QProcess> start(const QString &name, const QProcessEnvironment &extra = QProcessEnvironment()) const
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
        // In a sanitizer build a report ends the program with a code of its
        // own, never the program's refusal code.
        for (const QString &name : {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("UBSAN_OPTIONS")}) {
            const QString options = environment.value(name);
            environment.insert(name, options + (options.isEmpty() ? "" : ":") + QStringLiteral("exitcode=%1").arg(kSanitizerExit));
        }
        environment.insert(extra);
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

inline int countIn(const QString &file, const QString &what)
{
    QFile log(file);
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromUtf8(log.readAll()).count(what);
}

inline void stop(QProcess &process)
{
    stopProcess(process, 5000);
}

// Start-up has fetched the settings and built the front end once the log-in
// page's administrator request reached the stand-in too.
inline bool waitForStartUp(const BackendProcess &server, int settingsFetches)
{
    return QTest::qWaitFor(
        [&]() {
            return countIn(server.logPath(), QStringLiteral("common/getSettingConfigbyid")) >= settingsFetches
                && countIn(server.logPath(), QStringLiteral("common/getAdminParams")) >= settingsFetches;
        },
        30000);
}
