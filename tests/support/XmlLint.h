#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// xmllint (libxml2-utils) as an outside judge of well-formed output. A test
// that needs it skips, visibly, where it is not installed.
inline bool haveXmllint()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty();
}

#define SKIP_WITHOUT_XMLLINT()                                                                                        \
    if (!haveXmllint())                                                                                               \
    GTEST_SKIP() << "xmllint (libxml2-utils) is not installed"

// Whether xmllint reads the text as well-formed XML; its complaints go to
// errors.
inline bool xmllintAccepts(const QString &text, QString *errors = nullptr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.svg"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    p.waitForFinished(30000);
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
