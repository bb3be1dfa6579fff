#pragma once

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The persistent settings of the whole test program live in an empty folder,
// so a developer's own settings never steer a conversion under test.
class PlotTempSettings : public ::testing::Environment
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

inline ::testing::Environment *const g_plotTempSettings = ::testing::AddGlobalTestEnvironment(new PlotTempSettings);

// An SVG drawing of width by height millimetres holding the given elements.
inline QByteArray svgPage(double width, double height, const QByteArray &body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
           + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + QByteArray::number(width) + "mm\" height=\""
           + QByteArray::number(height) + "mm\" viewBox=\"0 0 " + QByteArray::number(width) + ' '
           + QByteArray::number(height) + "\">\n" + body + "\n</svg>\n";
}

inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}
