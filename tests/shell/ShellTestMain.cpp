// Test entry of the shell: the program's own application object around the
// GoogleTest run, with its settings in a temporary folder. Message boxes are
// recorded and closed as they open.
#include "tests/shell/ShellTestSupport.h"

#include "shell/SVGApplication.h"

#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

QStringList &shownBoxes()
{
    static QStringList boxes;
    return boxes;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir folder;
    // Test mode puts data under the home folder: each test process gets its
    // own, so parallel tests do not write into one log file.
    qputenv("HOME", folder.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    {
        // Nothing listens on port 1: a request of the application object fails at once.
        QSettings settings(QDir(folder.path()).filePath(QStringLiteral("BRIVANTO/BRIVANTO.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("network/api_base_url"), QStringLiteral("http://127.0.0.1:1/api/"));
        settings.setValue(QStringLiteral("lang"), QStringLiteral("en"));
    }

    SVGApplication app(argc, argv);
    QTimer recorder;
    QObject::connect(&recorder, &QTimer::timeout, []() {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible()) {
                shownBoxes() << box->windowTitle() + QLatin1Char('|') + box->text();
                box->done(0);
            }
        }
    });
    recorder.start(20);
    return RUN_ALL_TESTS();
}
