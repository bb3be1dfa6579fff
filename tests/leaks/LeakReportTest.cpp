// LeakSanitizer with the suppressions every test program carries: a leak of ours is
// reported whether it is made directly or reached through Qt's timers, queued calls and
// signals, and Qt's own allocations for the life of the process are not; with stacks
// taken by frame pointers and with whole stacks (as the programs that run Qt Quick take).
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {
struct ProbeRun {
    int exitCode = -1;
    QString errors;
};

const char *const kProbes[] = {LEAK_PROBE, LEAK_PROBE_WHOLE_STACKS};

ProbeRun runProbe(const char *program, const QString &mode)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Whatever else the run sets, leaks are looked for (the last setting of a flag wins).
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=1");
    probe.setProcessEnvironment(env);
    probe.start(QString::fromLocal8Bit(program), {mode});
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
    for (const char *program : kProbes) {
        SCOPED_TRACE(program);
        const ProbeRun run = runProbe(program, QStringLiteral("none"));
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("LeakSanitizer"))) << run.errors.toStdString();
    }
}

class OurLeak : public ::testing::TestWithParam<std::tuple<int, const char *>>
{
};

TEST_P(OurLeak, IsReportedWhereverQtCallsIt)
{
    const ProbeRun run = runProbe(kProbes[std::get<0>(GetParam())], QString::fromLatin1(std::get<1>(GetParam())));
    const std::string errors = run.errors.toStdString();
    EXPECT_NE(run.exitCode, 0) << errors;
    EXPECT_TRUE(run.errors.contains(QStringLiteral("ERROR: LeakSanitizer: detected memory leaks"))) << errors;
    // Exactly our block: one report, 64 bytes, made in our function.
    EXPECT_EQ(run.errors.count(QRegularExpression(QStringLiteral("(Direct|Indirect) leak of"))), 1) << errors;
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Direct leak of 64 byte(s) in 1 object(s)"))) << errors;
    EXPECT_TRUE(run.errors.contains(QStringLiteral("leakSixtyFourBytes"))) << errors;
    EXPECT_TRUE(run.errors.contains(QStringLiteral("SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s)."))) << errors;
}

INSTANTIATE_TEST_SUITE_P(Calls, OurLeak,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Values("direct", "timer", "queued", "signal")),
                         [](const ::testing::TestParamInfo<std::tuple<int, const char *>> &info) {
                             return std::string(std::get<1>(info.param)) +
                                    (std::get<0>(info.param) == 0 ? "" : "_whole_stacks");
                         });
