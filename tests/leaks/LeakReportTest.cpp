// LeakSanitizer with the suppressions every test program carries: a leak of ours is
// reported whether it is made directly or reached through Qt's timers, queued calls and
// signals, and Qt's own allocations for the life of the process are not.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
struct ProbeRun {
    int exitCode = -1;
    QString errors;
};

ProbeRun runProbe(const QString &mode)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Whatever else the run sets, leaks are looked for (the last setting of a flag wins).
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=1");
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(LEAK_PROBE), {mode});
    ProbeRun run;
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished();
        return run;
    }
    run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(probe.readAllStandardError());
    return run;
}
} // namespace

TEST(LeakReport, QtsOwnAllocationsAreNotReported)
{
    const ProbeRun run = runProbe(QStringLiteral("none"));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("LeakSanitizer"))) << run.errors.toStdString();
}

class OurLeak : public ::testing::TestWithParam<const char *>
{
};

TEST_P(OurLeak, IsReportedWhereverQtCallsIt)
{
    const ProbeRun run = runProbe(QString::fromLatin1(GetParam()));
    const std::string errors = run.errors.toStdString();
    EXPECT_NE(run.exitCode, 0) << errors;
    EXPECT_TRUE(run.errors.contains(QStringLiteral("ERROR: LeakSanitizer: detected memory leaks"))) << errors;
    // Exactly our block: one report, 64 bytes, made in our function.
    EXPECT_EQ(run.errors.count(QRegularExpression(QStringLiteral("(Direct|Indirect) leak of"))), 1) << errors;
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Direct leak of 64 byte(s) in 1 object(s)"))) << errors;
    EXPECT_TRUE(run.errors.contains(QStringLiteral("leakSixtyFourBytes"))) << errors;
    EXPECT_TRUE(run.errors.contains(QStringLiteral("SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s)."))) << errors;
}

INSTANTIATE_TEST_SUITE_P(Calls, OurLeak, ::testing::Values("direct", "timer", "queued", "signal"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });
