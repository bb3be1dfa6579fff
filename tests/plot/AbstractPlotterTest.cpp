/*
 * Drives the plotter's job loop against a device that lives in memory, so chunking, progress,
 * cancelling and failures can be checked without a port. FakePlotter counts its writes and
 * misbehaves at a chosen one, while Recorder collects the signals the job emits. A test sets the
 * fault, calls process() or do_plotNext() and compares what the device received with what was
 * signalled. The result codes are 0 for a finished or empty job, 1 for a cancelled one and -1 for
 * a failed write. The last test covers where the chunk size comes from.
 */
#include "plot/AbstractPlotter.h"
#include "svg/context/CSVGContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A device that records what reaches it and fails or cancels on request.
class FakePlotter : public AbstractPlotter
{
public:
    // A chunk of 0 keeps the size the base constructor chose, which the settings test depends on.
    // Another value replaces it once the base has run.
    FakePlotter(const QByteArray &job, int chunk)
        : AbstractPlotter(job)
    {
        if (chunk != 0)
            chunkSize = chunk;
    }

    bool close() override { return true; }
    bool open() override { return true; }
    qint64 write(const QByteArray &chunk) override
    {
        // Counted before the checks, so call numbers start at 1: failAt = 3 hits the third write,
        // and the default -1 matches none.
        ++writes;
        if (writes == failAt)
            return failResult;
        if (writes == throwAt)
            throw std::runtime_error("cable pulled");
        // A failing or throwing call has left by now, so received holds accepted chunks only.
        received += chunk;
        // The slot is looked up by name at run time, so renaming cancel would still compile here
        // but the call would no longer arrive.
        if (writes == cancelAfter)
            QMetaObject::invokeMethod(this, "cancel", Qt::QueuedConnection);
        return chunk.size() + extra;
    }
    void flush() override { ++flushes; }

    QByteArray received;
    int writes = 0;
    int flushes = 0;
    int failAt = -1;
    qint64 failResult = 0;
    int throwAt = -1;
    int cancelAfter = -1;
    qint64 extra = 0;
};

struct Status
{
    QString text;
    QColor color;
};

// The lambdas hold this object's address, so a Recorder must not be copied or moved, and the
// plotter must not emit these signals after it is gone.
struct Recorder
{
    explicit Recorder(AbstractPlotter &p)
    {
        QObject::connect(&p, qOverload<int>(&AbstractPlotter::finished), [this](int r) { results << r; });
        QObject::connect(&p, &AbstractPlotter::progress, [this](int v) { progress << v; });
        QObject::connect(&p, &AbstractPlotter::canceled, [this] { ++canceled; });
        QObject::connect(&p, &AbstractPlotter::statusUpdate,
                         [this](const QString &t, const QColor &c) { status.push_back({t, c}); });
    }
    QList<int> results;
    QList<int> progress;
    int canceled = 0;
    std::vector<Status> status;
};

// The letters repeat every 26 bytes, and 4096 = 157 * 26 + 14, so neighbouring chunks start on
// different letters. A chunk that is dropped, doubled or swapped with its neighbour changes the
// received bytes.
QByteArray megabyte()
{
    QByteArray job(1 << 20, '\0');
    for (int i = 0; i < job.size(); ++i)
        job[i] = char('A' + i % 26);
    return job;
}

} // namespace

TEST(AbstractPlotter, StreamsAMegabyteInChunks)
{
    const QByteArray job = megabyte();
    FakePlotter p(job, 4096);
    Recorder r(p);
    p.process();

    EXPECT_EQ(p.received, job);
    // 1048576 / 4096 = 256 full chunks with no remainder.
    EXPECT_EQ(p.writes, 256);
    EXPECT_EQ(p.flushes, 257); // once before the loop, once per chunk
    EXPECT_EQ(r.results, QList<int>{0});
    ASSERT_FALSE(r.progress.isEmpty());
    EXPECT_EQ(r.progress.first(), 0);
    EXPECT_EQ(r.progress.last(), 100);
    for (int i = 1; i < r.progress.size(); ++i)
        EXPECT_GT(r.progress[i], r.progress[i - 1]); // at most once per whole percent
    // 0 to 100 gives at most 101 distinct values, fewer than the 256 chunks written.
    EXPECT_LE(r.progress.size(), 101);
    ASSERT_FALSE(r.status.empty());
    EXPECT_EQ(r.status.front().text, "Plotting file!");
    EXPECT_EQ(r.status.back().text, "Finished!");
    EXPECT_EQ(r.status.back().color, QColor(Qt::green));
    EXPECT_EQ(r.canceled, 0);
}

TEST(AbstractPlotter, CancelBetweenChunksStopsBeforeTheNext)
{
    FakePlotter p(megabyte(), 4096);
    p.cancelAfter = 10; // queued: reaches the plotter through the event processing between chunks
    Recorder r(p);
    p.process();

    EXPECT_EQ(p.writes, 10);
    EXPECT_EQ(r.results, QList<int>{1});
    EXPECT_EQ(r.canceled, 1);
    ASSERT_FALSE(r.status.empty());
    EXPECT_EQ(r.status.back().text, "Bailing out of plot, canceled!");
    EXPECT_EQ(r.status.back().color, QColor(Qt::darkRed));
}

TEST(AbstractPlotter, FailingWriteEndsWithMinusOne)
{
    FakePlotter p(megabyte(), 4096);
    p.failAt = 3;
    p.failResult = -1;
    Recorder r(p);
    p.process();

    EXPECT_EQ(r.results, QList<int>{-1});
    // The third write fails before it stores anything, so two chunks of 4096 bytes remain.
    EXPECT_EQ(p.received.size(), 2 * 4096);
    ASSERT_FALSE(r.status.empty());
    EXPECT_EQ(r.status.back().text, "Failed to write data to device.");
    EXPECT_EQ(r.status.back().color, QColor(Qt::red));
    for (const Status &s : r.status)
        EXPECT_NE(s.text, "Finished!");
}

// A device that takes 0 bytes of a non-empty chunk would never move the job forward, so 0 counts
// as failure just like -1.
TEST(AbstractPlotter, WriteOfNothingIsAFailure)
{
    FakePlotter p("IN;PU;SP1;", 0);
    p.failAt = 1;
    p.failResult = 0;
    Recorder r(p);
    p.process();
    EXPECT_EQ(r.results, QList<int>{-1});
}

TEST(AbstractPlotter, ThrowingDriverIsAFailureNotACrash)
{
    FakePlotter p(megabyte(), 65536);
    p.throwAt = 2;
    Recorder r(p);
    EXPECT_NO_THROW(p.process());
    EXPECT_EQ(r.results, QList<int>{-1});
}

TEST(AbstractPlotter, EmptyJobHasNothingToPlot)
{
    FakePlotter p(QByteArray(), 0);
    Recorder r(p);
    p.process();
    EXPECT_EQ(p.writes, 0);
    EXPECT_EQ(r.results, QList<int>{0});
    // One message in total: an empty job announces neither the start nor the end of a plot, though
    // its result is still 0.
    ASSERT_EQ(r.status.size(), 1u);
    EXPECT_EQ(r.status[0].text, "There is nothing to plot!");
    EXPECT_EQ(r.status[0].color, QColor(Qt::darkRed));
}

TEST(AbstractPlotter, ChunkLargerThanTheJobIsOneWrite)
{
    FakePlotter p("IN;PU;SP1;PD1,2;", 1 << 20);
    Recorder r(p);
    p.process();
    EXPECT_EQ(p.writes, 1);
    EXPECT_EQ(r.results, QList<int>{0});
    // With a single write there is no step between the first report and the last.
    EXPECT_EQ(r.progress, (QList<int>{0, 100}));
}

TEST(AbstractPlotter, OverlongWriteReportEndsTheJob)
{
    FakePlotter p(megabyte(), 4096);
    // The first write reports 4096 + 1048576 bytes, more than the whole job. The loop must end
    // there, and progress must stop at 100.
    p.extra = 1 << 20;
    Recorder r(p);
    p.process();
    EXPECT_EQ(p.writes, 1);
    EXPECT_EQ(r.results, QList<int>{0});
    EXPECT_EQ(r.progress.last(), 100);
}

TEST(AbstractPlotter, CancelFlagIsClearedWhenProcessStarts)
{
    FakePlotter p("abc", 0);
    // process() drops a cancel made before it starts, whereas do_plotNext() honours one, as the
    // next test shows.
    p.cancel();
    Recorder r(p);
    p.process();
    EXPECT_EQ(r.results, QList<int>{0});
}

TEST(AbstractPlotter, PlotNextReturnsItsResult)
{
    FakePlotter ok(megabyte(), 1 << 18);
    Recorder r(ok);
    EXPECT_EQ(ok.do_plotNext(), 0);
    // The result comes back as the return value only; finished is not emitted on this road.
    EXPECT_TRUE(r.results.isEmpty());
    EXPECT_EQ(ok.flushes, 4); // no flush before the loop

    FakePlotter bad(megabyte(), 1 << 18);
    bad.failAt = 1;
    EXPECT_EQ(bad.do_plotNext(), -1);

    FakePlotter cancelled(megabyte(), 1 << 18);
    Recorder rc(cancelled);
    cancelled.cancel();
    EXPECT_EQ(cancelled.do_plotNext(), 1);
    EXPECT_EQ(rc.canceled, 1);
    EXPECT_EQ(cancelled.writes, 0);

    FakePlotter empty(QByteArray(), 0);
    Recorder re(empty);
    EXPECT_EQ(empty.do_plotNext(), 0);
    // Unlike process(), an empty job is passed over here without a message.
    EXPECT_TRUE(re.status.empty());
}

// The value the user stores in the program's settings file reaches the
// driver, whatever the application's own name is.
TEST(AbstractPlotter, ChunkSizeComesFromTheSettingsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both formats are redirected before any store is opened, so the test reads and writes below
    // the temporary directory where Qt honours the path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QCoreApplication::setOrganizationName("PlotTests");
    QCoreApplication::setApplicationName("plot_tests");

    {
        FakePlotter p(megabyte(), 0);
        EXPECT_EQ(p.chunkBytes(), 1 << 20); // default -1: the whole job
    }
    // Asking the program's own store for its path keeps the test independent of the file's name.
    // The directory must be made first because QFile does not create it.
    const QString file = CSVGContext::openSettings()->fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    {
        // The inner scope closes the file, so its text is on disk before the next plotter reads
        // it.
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Text));
        ini.write("[serial]\nbuffer=1000\n");
    }
    {
        FakePlotter p(megabyte(), 0);
        EXPECT_EQ(p.chunkBytes(), 1000);
        Recorder r(p);
        p.process();
        // 1048576 / 1000 is 1048 full chunks, and one more write carries the remaining 576 bytes.
        EXPECT_EQ(p.writes, (1 << 20) / 1000 + 1);
        EXPECT_EQ(r.results, QList<int>{0});
    }
    // A value of the application's own settings is not the user's setting.
    QFile::remove(file);
    // A default QSettings uses the organization and application names set above, so this lands in
    // a different store from the one just removed.
    QSettings().setValue("serial/buffer", 1000);
    {
        FakePlotter p(megabyte(), 0);
        EXPECT_EQ(p.chunkBytes(), 1 << 20);
    }
    QSettings().remove("serial/buffer");
}
