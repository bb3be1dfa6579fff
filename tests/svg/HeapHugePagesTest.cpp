/*
 * Runs a separate probe program under a chosen GLIBC_TUNABLES and checks whether it started over,
 * and with which settings. A child process is used because the restart replaces the running
 * program. runProbe() sets up the environment and turns the printed lines into a ProbeRun, which
 * the tests compare with the tunables they gave.
 */
#include "svg/context/HeapHugePages.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct ProbeRun {
    QStringList starts; // the tunables of each start
    // Holds the process id of each start line and of the run line, so one restart gives three
    // entries and none gives two.
    QList<qint64> pids;
    QString runTunables;
    QString marker;
    QString arguments;
    long hugeKilobytes = -1;
};

ProbeRun runProbe(const QString &tunables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A marker inherited from the test's own environment must not reach the probe.
    environment.remove(QStringLiteral("DRAVO_HEAP_RESTARTED"));
    // Null stands for an unset variable and "" for one set to nothing; isEmpty() would merge the
    // two cases.
    if (tunables.isNull())
        environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    else
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), tunables);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(HEAP_RESTART_PROBE), {QStringLiteral("a b"), QStringLiteral("--c")});
    EXPECT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitCode(), 0);
    ProbeRun run;
    const QString out = QString::fromLocal8Bit(probe.readAllStandardOutput());
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Empty parts are kept, so an empty tunables value still holds its place and the marker
        // stays the fourth word.
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.value(0) == QLatin1String("start")) {
            run.pids << words.value(1).toLongLong();
            run.starts << words.value(2);
        } else if (words.value(0) == QLatin1String("run")) {
            run.pids << words.value(1).toLongLong();
            run.runTunables = words.value(2);
            run.marker = words.value(3);
            // Taken from the whole line, since an argument may hold a blank: "run 7 x (none) [a b]
            // [--c]" gives "[a b] [--c]".
            run.arguments = line.section(QLatin1Char(' '), 4);
        } else if (words.value(0) == QLatin1String("heap_huge_kb")) {
            run.hugeKilobytes = words.value(1).toLong();
        }
    }
    return run;
}

bool sanitizerHeap()
{
#ifdef DRAVO_PLAIN_NEW
    return true;
#else
    return false;
#endif
}

} // namespace

TEST(HeapHugePages, ProgramRunsAnewOnceWithTheTunableAddedToTheUsersOwn)
{
    const struct {
        QString given;
        QString expected;
    } cases[] = {
        {QString(), QStringLiteral("glibc.malloc.hugetlb=1")},
        {QStringLiteral(""), QStringLiteral("glibc.malloc.hugetlb=1")},
        {QStringLiteral("glibc.malloc.check=0"), QStringLiteral("glibc.malloc.check=0:glibc.malloc.hugetlb=1")},
    };
    const bool given = HeapHugePages::systemGivesThemOnRequest();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given.isNull() ? "unset" : qPrintable(c.given));
        const ProbeRun run = runProbe(c.given);
        ASSERT_EQ(run.pids.size(), given ? 3 : 2);
        // The same process, started over, with the same arguments.
        EXPECT_EQ(run.pids.first(), run.pids.last());
        EXPECT_EQ(run.arguments, QStringLiteral("[a b] [--c]"));
        EXPECT_EQ(run.marker, QStringLiteral("(none)"));
        // Without huge pages on request no restart is expected, so there are no added tunables to
        // compare.
        if (!given)
            continue;
        EXPECT_EQ(run.starts.last(), c.expected);
        EXPECT_EQ(run.runTunables, c.expected);
        if (!sanitizerHeap()) {
            EXPECT_GT(run.hugeKilobytes, 0);
        }
    }
}

TEST(HeapHugePages, TheUsersOwnHeapSettingHolds)
{
    const ProbeRun run = runProbe(QStringLiteral("glibc.malloc.hugetlb=0"));
    // A single entry also shows that the probe was not started over.
    EXPECT_EQ(run.starts, QStringList{QStringLiteral("glibc.malloc.hugetlb=0")});
    EXPECT_EQ(run.runTunables, QStringLiteral("glibc.malloc.hugetlb=0"));
    // With the heap on ordinary pages none of it is huge: what the restart
    // changes is the heap's pages.
    if (!sanitizerHeap()) {
        EXPECT_EQ(run.hugeKilobytes, 0);
    }
}
