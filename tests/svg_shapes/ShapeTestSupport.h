#pragma once

#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points the persistent settings at an empty folder for the whole test program.
class ShapeSettingsEnvironment : public ::testing::Environment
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

inline ::testing::Environment *const g_shapeSettings =
    ::testing::AddGlobalTestEnvironment(new ShapeSettingsEnvironment);

// Creates an element of the tag under the document's root with the given attributes.
template <class T = CSVGElementShape>
T *addShape(CSVGDocument &doc, const QString &tag, std::initializer_list<std::pair<const char *, const char *>> attrs)
{
    CSVGElement *e = doc.createElement(tag);
    for (const auto &a : attrs)
        e->setAttribute(QString::fromUtf8(a.first), QString::fromUtf8(a.second), true);
    doc.rootElement()->addChild(e, true, false);
    e->updateMatrix(nullptr, false);
    return dynamic_cast<T *>(e);
}
