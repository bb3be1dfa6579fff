/*
 * Runs a script to its end and hands back its standard output.
 */
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Runs one of this folder's reference scripts with Debian's own Python.
inline QByteArray runReference(const QString &script, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(NESTING_ONLINE_TEST_DIR "/") + script} + arguments);
    // Also false when the interpreter cannot start; the caller then gets an empty array.
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "reference script did not finish: " << script.toStdString();
        return QByteArray();
    }
    // A nonzero exit marks the test failed without stopping it, and the output is still returned.
    if (process.exitCode() != 0)
        ADD_FAILURE() << script.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}
