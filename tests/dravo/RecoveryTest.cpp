// The real program on a virtual X server, driven by X input as a user would:
// killed (SIGKILL) once a drawing has its autosave copy, started again, and
// the drawing comes back after the log-in, twice.
#include "tests/dravo/ProgramMachine.h"
#include "tests/dravo/ProgramOnScreen.h"

#include "nesting/online/BlowfishCtr.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QByteArray kCipherKey = "recovery test key";

QStringList copies(const Machine &machine)
{
    QStringList found;
    QDirIterator it(machine.path("data"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/autosave/")))
            found << path;
    }
    return found;
}

QByteArray decipheredCopy(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? BlowfishCtr::crypt(file.readAll(), kCipherKey) : QByteArray();
}

QStringList shapes(const QByteArray &text)
{
    static const QRegularExpression shape(QStringLiteral("<(rect|path|polygon|polyline)\\b[^>]*>"));
    QStringList found;
    auto it = shape.globalMatch(QString::fromUtf8(text));
    while (it.hasNext())
        found << it.next().captured(0);
    return found;
}

// Waits until the single copy holds text other than before and has settled:
// unchanged over more than two copy intervals, so that a copy written while a
// slow program was still drawing is not taken for the drawing.
QByteArray settledCopy(const Machine &machine, const QByteArray &before)
{
    QByteArray text;
    QElapsedTimer unchanged;
    unchanged.start();
    const bool settled = QTest::qWaitFor(
        [&] {
            const QStringList found = copies(machine);
            if (found.size() != 1)
                return false;
            const QByteArray now = decipheredCopy(found.first());
            if (now != text) {
                text = now;
                unchanged.restart();
                return false;
            }
            return !now.isEmpty() && now != before && unchanged.elapsed() > 2500;
        },
        60000);
    return settled ? text : QByteArray();
}

TEST(Recovery, KilledProgramGetsItsDrawingBackAfterTheLogIn)
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    QTemporaryDir serverDir;
    BackendProcess server(serverDir.path());
    ASSERT_TRUE(server.start());
    Machine machine;
    machine.setApiBaseUrl(server.apiBaseUrl());
    {
        // The preferences' group wins over the account's record: a copy every second.
        QSettings settings(machine.settingsFile(), QSettings::IniFormat);
        settings.setValue("hpgl/AutoSaveInterval", 1);
        settings.setValue("cipher/key", QString::fromLatin1(kCipherKey));
        // The language the log-in page stores at the first start: the boxes,
        // the button pressed and the toolbar's places are the Chinese ones.
        settings.setValue("lang", "zh_cn");
    }
    VirtualScreen screen;
    ASSERT_TRUE(screen.start());
    QProcessEnvironment onScreen;
    onScreen.insert("DISPLAY", screen.display());
    onScreen.insert("QT_QPA_PLATFORM", "xcb");
    onScreen.insert("DRAVO_TEST_BOX_PRESS", QStringLiteral("继续"));

    const auto run = [&](const QString &name, int number) {
        std::unique_ptr<QProcess> program = machine.start(name, onScreen);
        EXPECT_TRUE(waitForStartUp(server, number));
        QTest::qWait(1500);
        logIn(screen, server.demoPassword());
        EXPECT_TRUE(QTest::qWaitFor([&] { return countIn(server.logPath(), "/api/user/index") >= number; }, 20000));
        QTest::qWait(1500);
        return program;
    };

    // First run: a rectangle, its copy, then the kill.
    std::unique_ptr<QProcess> first = run("first", 1);
    screen.input({"mousemove", "1140", "30", "click", "1"});
    drawRectangle(screen, 600, 320);
    const QByteArray drawn = settledCopy(machine, QByteArray());
    ASSERT_EQ(shapes(drawn).size(), 1) << drawn.toStdString();
    first->kill();
    ASSERT_TRUE(first->waitForFinished(5000));
    EXPECT_TRUE(machine.boxes("first").isEmpty()) << qPrintable(machine.boxes("first").join('\n'));

    // Second run: the lock of the killed run is taken over, the copy offered
    // after the log-in and restored; a second rectangle joins the first.
    std::unique_ptr<QProcess> second = run("second", 2);
    ASSERT_EQ(second->state(), QProcess::Running);
    EXPECT_EQ(machine.boxes("second"), QStringList{QStringLiteral("警告|是否恢复?")});
    drawRectangle(screen, 900, 320);
    const QByteArray extended = settledCopy(machine, drawn);
    const QStringList extendedShapes = shapes(extended);
    ASSERT_EQ(extendedShapes.size(), 2) << extended.toStdString();
    EXPECT_EQ(extendedShapes.first(), shapes(drawn).first());
    second->kill();
    ASSERT_TRUE(second->waitForFinished(5000));

    // Third run: restored again; the drawing serialises exactly as its copy,
    // so the copy is left as it is.
    std::unique_ptr<QProcess> third = run("third", 3);
    EXPECT_EQ(machine.boxes("third"), QStringList{QStringLiteral("警告|是否恢复?")});
    QTest::qWait(3000);
    const QStringList left = copies(machine);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(decipheredCopy(left.first()), extended);
    third->kill();
    third->waitForFinished(5000);
}

} // namespace
