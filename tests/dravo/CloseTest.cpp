// The real program on a virtual X server, closed through its window's close
// button as a window manager would: the editor's question about unsaved
// drawings comes first, its answer decides, and an ended run leaves no process
// behind and logs no error of the pages going after the objects they use.
#include "tests/dravo/ProgramMachine.h"
#include "tests/dravo/ProgramOnScreen.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace {

const QString kWindowTitle = QStringLiteral("BRIVANTO");

QStringList filesUnder(const QString &folder, const QString &part)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(part))
            found << path;
    }
    return found;
}

QString logText(const Machine &machine)
{
    QString text;
    for (const QString &path : filesUnder(machine.path("data"), QStringLiteral(".log"))) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

class CloseOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirtualScreen::available() || QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool";
        ASSERT_TRUE(server.start());
        machine.setApiBaseUrl(server.apiBaseUrl());
        QSettings settings(machine.settingsFile(), QSettings::IniFormat);
        settings.setValue("hpgl/AutoSaveInterval", 1);
        // The language the log-in page stores at the first start: the boxes,
        // the buttons pressed and the toolbar's places are the Chinese ones.
        settings.setValue("lang", "zh_cn");
        ASSERT_TRUE(screen.start());
    }

    std::unique_ptr<QProcess> start(const QString &press)
    {
        QProcessEnvironment onScreen;
        onScreen.insert("DISPLAY", screen.display());
        onScreen.insert("QT_QPA_PLATFORM", "xcb");
        onScreen.insert("DRAVO_TEST_BOX_PRESS", press);
        // Its exit code is checked, leak check included: under AddressSanitizer the
        // program records whole allocation stacks, so Qt Quick's lifelong allocations
        // are known by name (slower, so only here, not on the journey's long road).
        QString asan = qEnvironmentVariable("ASAN_OPTIONS");
        onScreen.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "fast_unwind_on_malloc=0");
        std::unique_ptr<QProcess> program = machine.start(QStringLiteral("run"), onScreen);
        EXPECT_TRUE(waitForStartUp(server, 1));
        QTest::qWait(1500);
        return program;
    }

    // Logs in, draws a rectangle and waits for its autosave copy.
    void drawUnsaved()
    {
        logIn(screen, server.demoPassword());
        ASSERT_TRUE(QTest::qWaitFor([&] { return countIn(server.logPath(), "/api/user/index") >= 1; }, 20000));
        QTest::qWait(1500);
        screen.input({"mousemove", "1140", "30", "click", "1"});
        drawRectangle(screen, 600, 320);
        ASSERT_TRUE(QTest::qWaitFor([&] { return copies().size() == 1; }, 20000));
    }

    QStringList copies() const { return filesUnder(machine.path("data"), QStringLiteral("/autosave/")); }

    QTemporaryDir serverDir;
    BackendProcess server{serverDir.path()};
    Machine machine;
    VirtualScreen screen;
};

TEST_F(CloseOnScreen, EditorWithoutChangesEndsTheProcessAtOnce)
{
    std::unique_ptr<QProcess> program = start(QStringLiteral("继续"));
    ASSERT_EQ(program->state(), QProcess::Running);
    // A loaded machine may map the window after the start-up requests went out:
    // the close message is sent again until the window takes it.
    bool ended = false;
    for (int attempt = 0; attempt < 6 && !ended; ++attempt) {
        ASSERT_TRUE(pressCloseButton(screen, kWindowTitle));
        ended = program->waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the process did not end after its window closed";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_TRUE(machine.boxes("run").isEmpty()) << qPrintable(machine.boxes("run").join('\n'));
    const QString log = logText(machine);
    EXPECT_FALSE(log.contains(QStringLiteral("of null"))) << qPrintable(log.right(2000));
}

TEST_F(CloseOnScreen, UnsavedDrawingAsksAndCancelKeepsWindowAndCopy)
{
    std::unique_ptr<QProcess> program = start(QStringLiteral("取消"));
    drawUnsaved();
    // A close that a loaded machine let go is sent again; one that comes while
    // the box is open is ignored.
    bool asked = false;
    for (int attempt = 0; attempt < 6 && !asked; ++attempt) {
        ASSERT_TRUE(pressCloseButton(screen, kWindowTitle));
        asked = QTest::qWaitFor([&] { return !machine.boxes("run").isEmpty(); }, 5000);
    }
    ASSERT_TRUE(asked);
    QTest::qWait(1000);
    EXPECT_EQ(program->state(), QProcess::Running);
    EXPECT_EQ(copies().size(), 1);
    const QStringList boxes = machine.boxes("run");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("警告|图纸 "))) << qPrintable(boxes.first());
    EXPECT_TRUE(boxes.first().endsWith(QStringLiteral(" 尚未保存,是否继续?")));
    // Still usable: a second close asks again. A close that comes while the
    // first box is still being answered is ignored, so it is sent again.
    bool askedAgain = false;
    for (int attempt = 0; attempt < 6 && !askedAgain; ++attempt) {
        pressCloseButton(screen, kWindowTitle);
        askedAgain = QTest::qWaitFor([&] { return machine.boxes("run").size() >= 2; }, 5000);
    }
    ASSERT_TRUE(askedAgain);
    EXPECT_EQ(program->state(), QProcess::Running);
    stop(*program);
}

TEST_F(CloseOnScreen, UnsavedDrawingAnsweredContinueEndsTheProcessAndDropsTheCopy)
{
    std::unique_ptr<QProcess> program = start(QStringLiteral("继续"));
    drawUnsaved();
    // A close that comes before the window takes it is sent again.
    bool ended = false;
    for (int attempt = 0; attempt < 6 && !ended; ++attempt) {
        pressCloseButton(screen, kWindowTitle);
        ended = program->waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the process did not end after its window closed";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    const QStringList boxes = machine.boxes("run");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().endsWith(QStringLiteral(" 尚未保存,是否继续?")));
    EXPECT_TRUE(copies().isEmpty()) << qPrintable(copies().join('\n'));
    const QString log = logText(machine);
    EXPECT_FALSE(log.contains(QStringLiteral("of null"))) << qPrintable(log.right(2000));
}

} // namespace
