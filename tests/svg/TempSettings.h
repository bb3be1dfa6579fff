/*
 * Registers, at static initialisation, a googletest environment that redirects Qt's settings and
 * standard paths before the first test and deletes the temporary folder after the last.
 */
#pragma once

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points the persistent settings at an empty folder for the whole test program.
class TempSettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        m_dir = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", m_dir->path().toUtf8());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->path());
    }
    void TearDown() override { delete m_dir; }

private:
    QTemporaryDir *m_dir = nullptr;
};

// Being inline, this registers once however many sources include the header; googletest deletes
// the environment itself.
inline ::testing::Environment *const g_tempSettings = ::testing::AddGlobalTestEnvironment(new TempSettingsEnvironment);
