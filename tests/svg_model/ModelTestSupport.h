#pragma once

#include "svg/context/CSVGContext.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Empty persistent settings for the whole program, and the start-up points factor.
class ModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        m_dir = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", m_dir->path().toUtf8());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->path());
        CSVGContext::instance().setPointsToPixels(1.333039388414818);
    }
    void TearDown() override { delete m_dir; }

private:
    QTemporaryDir *m_dir = nullptr;
};

inline ::testing::Environment *const g_modelEnvironment = ::testing::AddGlobalTestEnvironment(new ModelEnvironment);

template <class T = CSVGElement>
T *addElement(CSVGDocument &doc, CSVGElement *parent, const QString &tag,
              std::initializer_list<std::pair<const char *, const char *>> attrs)
{
    CSVGElement *e = doc.createElement(tag);
    for (const auto &a : attrs)
        e->setAttribute(QString::fromUtf8(a.first), QString::fromUtf8(a.second), true);
    (parent ? parent : doc.rootElement())->addChild(e, true, false);
    e->updateMatrix(nullptr, false);
    return dynamic_cast<T *>(e);
}

inline QString svgText(const QString &body)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"200\" height=\"200\" viewBox=\"0 0 200 200\">") +
        body + QStringLiteral("</svg>");
}
