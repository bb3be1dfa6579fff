#pragma once

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points the persistent settings (the per-user INI and native files and the
// configuration folder) at the given folder.
inline void pointSettingsAt(const QString &folder)
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("XDG_CONFIG_HOME", folder.toUtf8());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    // The native stores have a path of their own, which test mode puts in the
    // one ~/.qttest shared by every test program running at the time.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

// Points the persistent settings at an empty folder for the whole test
// program, so a developer's own settings never steer a test. Every test
// folder includes this one header; the environment is registered once per
// program whatever the number of files that include it.
class TempSettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir = new QTemporaryDir;
        pointSettingsAt(m_dir->path());
    }
    void TearDown() override
    {
        delete m_dir;
        m_dir = nullptr;
    }

private:
    QTemporaryDir *m_dir = nullptr;
};

inline ::testing::Environment *const g_tempSettings = ::testing::AddGlobalTestEnvironment(new TempSettingsEnvironment);
