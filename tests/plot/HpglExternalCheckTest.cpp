// The job text read back by an independent HPGL reader (hp2xx).
#include "plot/HpglEncoder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Orientation and autoAlign stay as HpglOptions starts them. The expected ranges show the drawing
// at its own place, with 10 mm at 400 units.
HpglOptions plain()
{
    HpglOptions o;
    o.force = 0;
    o.speed = 0;
    o.overcut = 0;
    o.toolOffset = 0;
    o.precut = false;
    o.windowcutting = false;
    return o;
}

// Takes y-up millimetres, so the ranges reported by hp2xx can be read off the arguments: (10,10)
// is 400,400. The first corner comes again at the end, which closes the outline for the overcut.
QPolygonF rectangle(double x0, double y0, double x1, double y1)
{
    // Document y runs down on a page 100 mm high.
    return QPolygonF() << QPointF(x0, 100 - y0) << QPointF(x1, 100 - y0) << QPointF(x1, 100 - y1)
                       << QPointF(x0, 100 - y1) << QPointF(x0, 100 - y0);
}

// The figures taken from the log of hp2xx. -1 means that the line was not found, so a reader that
// did not start or printed something else fails the checks for 0.
struct Hp2xxReport
{
    int ignored = -1;
    int unexpected = -1;
    QString range;
};

// Writes the job to a temporary directory, lets hp2xx convert it and picks the figures out of its
// messages; the SVG it is asked for is not looked at. The directory goes away on return, so the
// process has to be finished before that.
Hp2xxReport readBack(const QByteArray &job)
{
    QTemporaryDir dir;
    const QString plt = dir.filePath("job.plt");
    QFile f(plt);
    f.open(QIODevice::WriteOnly);
    f.write(job);
    f.close();

    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start("hp2xx", {"-m", "svg", "-f", dir.filePath("job.svg"), plt});
    // Waits up to 30 seconds. The result is not tested here: a run without the expected messages
    // shows up as -1 in the report.
    p.waitForFinished(30000);
    // Both channels are joined, so it does not matter on which of them a message was printed.
    const QString log = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());

    Hp2xxReport r;
    auto number = [&](const char *pattern) {
        const auto m = QRegularExpression(pattern).match(log);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    r.ignored = number(R"(HPGL command\(s\) ignored:\s*(\d+))");
    r.unexpected = number(R"(Unexpected event\(s\):\s*(\d+))");
    const auto m = QRegularExpression(R"(Coordinate range:\s*(.*))").match(log);
    r.range = m.hasMatch() ? m.captured(1).trimmed() : QString();
    return r;
}

} // namespace

struct ExternalCase
{
    const char *name;
    void (*setup)(HpglOptions &);
    const char *range;
};

class HpglExternalCheck : public ::testing::TestWithParam<ExternalCase>
{
};

TEST_P(HpglExternalCheck, Hp2xxReadsTheJob)
{
    // Without the program there is nothing to compare with, so the case is reported as skipped
    // rather than failed.
    if (QStandardPaths::findExecutable("hp2xx").isEmpty())
        GTEST_SKIP() << "hp2xx not installed";
    HpglOptions o = plain();
    GetParam().setup(o);
    HpglEncoder enc(o, 200, 100);
    // The two rectangles together reach from (10,10) to (80,40) mm, which gives the range 400,400
    // to 3200,1600.
    const QByteArray job = HpglEncoder::frameJob(o, enc.encode({rectangle(10, 10, 60, 40), rectangle(70, 10, 80, 20)}));
    const Hp2xxReport r = readBack(job);
    EXPECT_EQ(r.ignored, 0) << GetParam().name;
    EXPECT_EQ(r.unexpected, 0) << GetParam().name;
    EXPECT_EQ(r.range, GetParam().range) << GetParam().name << "\n" << job.constData();
}

// The overcut does not widen the range: it runs 378 units along a first edge of at least 400. The
// precut starts at the origin, which pulls the lower end of the last range down to 0,0.
INSTANTIATE_TEST_SUITE_P(
    Jobs, HpglExternalCheck,
    ::testing::Values(
        ExternalCase{"plain", [](HpglOptions &) {}, "(400, 400) ... (3200, 1600)"},
        ExternalCase{"overcut", [](HpglOptions &o) { o.overcut = 2.5; }, "(400, 400) ... (3200, 1600)"},
        ExternalCase{"window", [](HpglOptions &o) { o.windowcutting = true; o.CuttingLength = 20; o.CuttingGap = 0.2; },
                     "(400, 400) ... (3200, 1600)"},
        // The knife runs one offset (38 units) past the outline at the ends.
        ExternalCase{"knife and precut", [](HpglOptions &o) { o.toolOffset = 0.25; o.precut = true; },
                     "(0, 0) ... (3238, 1638)"}));

// Two different option sets are encoded at the same time, so state shared between encoders would
// mix knife offset and window cutting. The wanted texts are made beforehand on one thread.
TEST(HpglEncoderThreads, ParallelConversionsDoNotDisturbEachOther)
{
    HpglOptions a = plain();
    a.overcut = 2.5;
    a.toolOffset = 0.25;
    HpglOptions b = plain();
    b.windowcutting = true;
    b.CuttingLength = 20;
    b.CuttingGap = 0.2;
    const QVector<QPolygonF> outlines{rectangle(10, 10, 60, 40), rectangle(70, 10, 80, 20)};
    const QByteArray wantA = HpglEncoder(a, 200, 100).encode(outlines);
    const QByteArray wantB = HpglEncoder(b, 200, 100).encode(outlines);

    // Sized before the threads start. Each thread writes its own element and the vector does not
    // grow, so no lock is needed.
    std::vector<QByteArray> got(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // Each round builds a new encoder and replaces the former text; the text of the last
            // round is compared.
            for (int n = 0; n < 20; ++n)
                got[i] = HpglEncoder(i % 2 ? b : a, 200, 100).encode(outlines);
        });
    // All threads must have ended before their results are read and before the captured locals go
    // out of scope.
    for (auto &t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(got[i], i % 2 ? wantB : wantA) << i;
}
