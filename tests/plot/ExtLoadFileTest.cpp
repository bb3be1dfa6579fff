// The conversion worker on a thread of its own, as the whole-drawing road
// runs it, and its conversion called side by side, as the segment road does.
#include "plot/ExtLoadFile.h"
#include "plot/HpglOutput.h"
#include "PlotTestSupport.h"

#include "svg/CSVGDocument.h"
#include "svg/context/CSVGContext.h"

#include <QColor>
#include <QEventLoop>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The job counts 40 units per millimetre with y pointing up from the page's lower edge: the corner
// at 10,10 becomes 10 * 40 = 400 and (100 - 10) * 40 = 3600.
const QByteArray kSquare = svgPage(200, 100, R"svg(<rect x="10" y="10" width="10" height="10"/>)svg");
// Built-in settings: overcut 2.5 mm (378 units along the first edge), no knife offset.
const QByteArray kSquareJob = "IN;PU;SP1;PU400,3600;PD800,3600,800,3200,400,3200,400,3600,778,3600;SP0;PU0,0;IN; ";

// What one run of the worker produced. order keeps the signal names as they arrived, so a test can
// check the sequence as well as the contents.
struct Received
{
    QStringList order;
    QList<QByteArray> data;
    QList<QPair<QString, QColor>> status;
    int finished = 0;
    bool ranOnWorkerThread = false;
    bool timedOut = false;
};

// Declared ahead because both runOnThread overloads hand over to it.
Received runWorker(ExtLoadFile *worker);

Received runOnThread(const QString &path, const QJsonObject &record = {})
{
    return runWorker(new ExtLoadFile(path, record));
}

// The worker over a drawing in memory, as the whole-drawing job runs it.
Received runOnThread(CSVGDocument *document, const HpglOptions &options)
{
    return runWorker(new ExtLoadFile(document, options));
}

// Takes ownership of the worker and deletes it before returning. The worker must come from new and
// have no parent, since Qt refuses to move an object with a parent to another thread.
Received runWorker(ExtLoadFile *worker)
{
    Received r;
    QThread thread;
    worker->moveToThread(&thread);

    QEventLoop loop;
    QThread *mainThread = QThread::currentThread();
    // The worker now belongs to the new thread, so process runs there and not on the caller's
    // thread.
    QObject::connect(&thread, &QThread::started, worker, &ExtLoadFile::process);
    // A direct connection runs the lambda on whichever thread emits, which is the thing being
    // measured. The flag is read only after thread.wait().
    QObject::connect(
        worker, &ExtLoadFile::finished, worker,
        [&] { r.ranOnWorkerThread = QThread::currentThread() == &thread && QThread::currentThread() != mainThread; },
        Qt::DirectConnection);
    // With loop as the context, the lambda is queued to the calling thread. The worker's signals
    // therefore touch r one at a time and arrive in the order they were emitted.
    QObject::connect(worker, &ExtLoadFile::hpglData, &loop, [&](const QByteArray &d) {
        r.order << "hpglData";
        r.data << d;
    });
    QObject::connect(worker, &ExtLoadFile::statusUpdate, &loop, [&](const QString &text, const QColor &colour) {
        r.order << "statusUpdate";
        r.status << qMakePair(text, colour);
    });
    QObject::connect(worker, &ExtLoadFile::finished, &loop, [&] {
        r.order << "finished";
        ++r.finished;
        loop.quit();
    });
    // Ends the wait after 60 seconds if finished never arrives. The timer is tied to loop, so it
    // cannot fire into these locals after the function has returned.
    QTimer::singleShot(60000, &loop, [&] {
        r.timedOut = true;
        loop.quit();
    });

    // Started last, when the connections are in place; otherwise a quick conversion could finish
    // unheard. Signals queued before exec() are delivered once it runs.
    thread.start();
    loop.exec();
    thread.quit();
    // process must have returned before the worker is deleted, because the delete happens on this
    // thread.
    thread.wait();
    delete worker;
    return r;
}

} // namespace

TEST(ExtLoadFile, ConvertsADrawingOnItsOwnThread)
{
    QTemporaryDir dir;
    const Received r = runOnThread(writeFile(dir, "drawing.svg", kSquare));
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(r.ranOnWorkerThread);
    // The data comes before the success message, and finished comes last, which is what lets the
    // helper stop at it.
    EXPECT_EQ(r.order, QStringList({"hpglData", "statusUpdate", "finished"}));
    ASSERT_EQ(r.data.size(), 1);
    EXPECT_EQ(r.data.first().toStdString(), kSquareJob.toStdString());
    ASSERT_EQ(r.status.size(), 1);
    EXPECT_EQ(r.status.first().first, QStringLiteral("Finished parsing file."));
    EXPECT_EQ(r.status.first().second, QColor(Qt::black));
}

TEST(ExtLoadFile, MachineRecordOverridesTheSettings)
{
    QTemporaryDir dir;
    // Two things at once: the ending is accepted in capitals, and an overcut given as text counts.
    // With 0 the stroke stops at its start, 400,3600, and not at 778,3600 as in kSquareJob.
    const Received r = runOnThread(writeFile(dir, "drawing.SVG", kSquare), QJsonObject{{"overcut", "0"}});
    ASSERT_EQ(r.data.size(), 1);
    EXPECT_EQ(r.data.first().toStdString(),
              "IN;PU;SP1;PU400,3600;PD800,3600,800,3200,400,3200,400,3600;SP0;PU0,0;IN; ");
}

TEST(ExtLoadFile, DrawingWithoutPathsReportsInDarkRedAndFinishes)
{
    QTemporaryDir dir;
    const Received r = runOnThread(writeFile(dir, "empty.svg", svgPage(200, 100, "<g/>")));
    ASSERT_FALSE(r.timedOut);
    // A failed conversion sends no data but must still emit finished, or whoever waits for the
    // thread would wait forever.
    EXPECT_EQ(r.order, QStringList({"statusUpdate", "finished"}));
    EXPECT_TRUE(r.data.isEmpty());
    ASSERT_EQ(r.status.size(), 1);
    EXPECT_EQ(r.status.first().first, QString::fromUtf8("没有找到路径。请将对象转换为路径。"));
    EXPECT_EQ(r.status.first().second, QColor(Qt::darkRed));
    EXPECT_EQ(r.finished, 1);
}

TEST(ExtLoadFile, RefusesPathsThatAreNotSvgFiles)
{
    QTemporaryDir dir;
    // The content is a valid drawing; the last ending alone gets it refused.
    const Received wrong = runOnThread(writeFile(dir, "drawing.svg.txt", kSquare));
    EXPECT_EQ(wrong.order, QStringList({"statusUpdate", "finished"}));
    ASSERT_EQ(wrong.status.size(), 1);
    EXPECT_EQ(wrong.status.first().first, QStringLiteral("File type not recognized."));
    EXPECT_EQ(wrong.status.first().second, QColor(Qt::darkRed));

    const Received empty = runOnThread(QString());
    // An empty path ends quietly, with no message at all.
    EXPECT_EQ(empty.order, QStringList({"finished"}));

    // A missing file with the right ending fails in the conversion, reported
    // like a drawing without paths.
    const Received missing = runOnThread(dir.filePath("missing.svg"));
    EXPECT_EQ(missing.order, QStringList({"statusUpdate", "finished"}));
    // value(0) returns an empty pair when nothing was reported, so the check fails without reading
    // past the list.
    EXPECT_EQ(missing.status.value(0).second, QColor(Qt::darkRed));
}

// Called directly, convert throws to its caller instead of reporting a status, and emits no data
// for the failed drawing. The same worker can then convert another file, which it both returns and
// emits once.
TEST(ExtLoadFile, ConversionFailureReachesTheDirectCaller)
{
    QTemporaryDir dir;
    // The worker's own path stays empty: convert works on the path and record passed to it.
    ExtLoadFile worker(QString(), {});
    int emitted = 0;
    QObject::connect(&worker, &ExtLoadFile::hpglData, [&] { ++emitted; });
    EXPECT_THROW(worker.convert(writeFile(dir, "empty.svg", svgPage(10, 10, "")), {}), std::runtime_error);
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(worker.convert(writeFile(dir, "square.svg", kSquare), {}), QString::fromLatin1(kSquareJob));
    EXPECT_EQ(emitted, 1);
}

TEST(ExtLoadFile, SideBySideConversionsKeepTheirOwnOptions)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "drawing.svg", kSquare);
    const QJsonObject noOvercut{{"overcut", 0}};
    const QJsonObject windows{{"overcut", 0}, {"windowcutting", "true"}, {"CuttingLength", 4}, {"CuttingGap", 1}};
    // The reference results are made one after the other, before any thread starts, so they cannot
    // be affected by a neighbour.
    const QString wantA = ExtLoadFile(path, noOvercut).convert(path, noOvercut);
    const QString wantB = ExtLoadFile(path, windows).convert(path, windows);
    // If both records gave the same job, options leaking between threads would go unnoticed.
    ASSERT_NE(wantA, wantB);

    // Sized up front and never resized, so each thread can write its own element without a lock.
    std::vector<QString> got(8);
    std::vector<std::thread> threads;
    // Even threads use noOvercut and odd ones windows, so both sets of options are in use side by
    // side. i is captured by value because the loop goes on changing it.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < 10; ++n) {
                const QJsonObject &record = i % 2 ? windows : noOvercut;
                ExtLoadFile worker(path, record);
                got[i] = worker.convert(path, record);
                // Stopping at the first mismatch leaves the wrong text in got[i], where the check
                // after the join finds it.
                if (got[i] != (i % 2 ? wantB : wantA))
                    break;
            }
        });
    for (auto &t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(got[i], i % 2 ? wantB : wantA) << i;
}

TEST(ExtLoadFile, ConvertsADrawingInMemoryOnItsOwnThread)
{
    // The document belongs to the test and must outlive the worker that reads it. That holds
    // because the helper deletes the worker before it returns.
    CSVGDocument document;
    document.loadFromText(QString::fromUtf8(kSquare), false);
    const QJsonObject record{{"overcut", "0"}};
    const Received r = runOnThread(&document, HpglOutput::optionsFor(record));
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(r.ranOnWorkerThread);
    EXPECT_EQ(r.order, QStringList({"hpglData", "statusUpdate", "finished"}));
    ASSERT_EQ(r.data.size(), 1);
    EXPECT_EQ(r.data.first().toStdString(), "IN;PU;SP1;PU400,3600;PD800,3600,800,3200,400,3200,400,3600;SP0;PU0,0;IN; ");
    EXPECT_EQ(r.status.value(0).first, QStringLiteral("Finished parsing file."));

    // The file of the same drawing gives the same bytes.
    QTemporaryDir dir;
    const QString path = writeFile(dir, "drawing.svg", kSquare);
    // The same record is used on both roads, so a difference could only come from how the drawing
    // was loaded.
    EXPECT_EQ(ExtLoadFile(path, record).convert(path, record), QString::fromLatin1(r.data.first()));
}

TEST(ExtLoadFile, DrawingInMemoryWithoutPathsReportsInDarkRedAndFinishes)
{
    CSVGDocument document;
    document.loadFromText(QString::fromUtf8(svgPage(200, 100, "<g/>")), false);
    const Received r = runOnThread(&document, HpglOutput::optionsFor({}));
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.order, QStringList({"statusUpdate", "finished"}));
    EXPECT_EQ(r.status.value(0).first, QString::fromUtf8("没有找到路径。请将对象转换为路径。"));
    EXPECT_EQ(r.status.value(0).second, QColor(Qt::darkRed));
}

// The options of a conversion come from the settings store and the record as
// values; the process-wide record mirrors the last ones.
TEST(ExtLoadFile, OptionsFromTheSettingsStoreAndTheRecord)
{
    // The store and the record overlap in one value only, the knife offset, given as 0.4 here and
    // "0.3" in the record.
    CSVGContext::instance().setUserSettings(QJsonObject{{"PlotOvercut", 1.5}, {"toolOffset", 0.4}, {"PlotRotation", 180}});
    const HpglOptions o = HpglOutput::optionsFor(QJsonObject{{"offsetcorrect", "0.3"}, {"windowcutting", "true"},
                                                             {"CuttingLength", 12.5}, {"CuttingGap", 0.25}});
    // The context is shared by the whole process, so it is reset before the checks; o is a
    // separate value and keeps what it read.
    CSVGContext::instance().setUserSettings({});
    // The record names no overcut, so the stored value stands.
    EXPECT_EQ(o.overcut, 1.5);
    // Where both give a value, the record wins, even when it is written as text.
    EXPECT_EQ(o.toolOffset, 0.3);
    EXPECT_EQ(o.orientation, 180);
    EXPECT_TRUE(o.windowcutting);
    EXPECT_EQ(o.CuttingLength, 12.5);
    EXPECT_EQ(o.CuttingGap, 0.25);
    // 1016 units per inch is 1016 / 25.4 = 40 units per millimetre, the scale of the coordinates
    // in kSquareJob.
    EXPECT_EQ(o.resolutionX, 1016.0);
    EXPECT_EQ(o.force, 0);
    EXPECT_EQ(o.speed, 0);

    HpglOutput output;
    // Setting options on one output also replaces the process-wide copy, so the defaults are put
    // back at the end for the tests that follow.
    output.setOptions(o);
    EXPECT_EQ(HpglOptions::shared().CuttingLength, 12.5);
    HpglOptions::setShared(HpglOptions());
}
