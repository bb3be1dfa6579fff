#include "../plot_dialog/PlotDialogSupport.h"

#include "CloudTestHost.h"
#include "app/CMainFrame.h"
#include "app/CSVGView.h"
#include "svg/DesignPackage.h"
#include "geometry/WarningPrompter.h"
#include "servers/common/SqlStatement.h"
#include "support/ScriptedChooser.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The drawing is not square, although the previews are expected to be, and its text holds a
// non-ASCII UTF-8 character, so byte comparisons also catch a broken encoding.
const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"40mm\" viewBox=\"0 0 50 40\">"
                        "<rect x=\"5\" y=\"5\" width=\"20\" height=\"10\"/><text x=\"1\" y=\"30\">\xe9\x97\xa8</text></svg>";

// Creates the parent folders as needed and replaces an existing file; the bytes are flushed when
// the QFile is destroyed on return.
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A missing file reads as empty, so tests that expect no file ask QFile::exists instead.
QByteArray get(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ToolsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserChooser::install(&chooser);
        frame = std::make_unique<CMainFrame>(host);
    }
    void TearDown() override
    {
        // The window goes first, while the chooser and the host it was given still exist.
        frame.reset();
        UserChooser::install(nullptr);
    }
    QString file(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    ScriptedChooser chooser;
    CloudTestHost host;
    std::unique_ptr<CMainFrame> frame;
};

TEST(DesignTable, RecordsAndCodes)
{
    const QJsonObject a12 = DesignPackage::record("A12,car");
    // The record has its full set of 14 fields although the line fills only two; a field without a
    // column, such as images, is an empty string.
    EXPECT_EQ(a12.size(), 14);
    EXPECT_EQ(a12["code"].toString(), "A12");
    EXPECT_EQ(a12["type1"].toString(), "car");
    EXPECT_EQ(a12["images"].toString(), "");
    EXPECT_TRUE(DesignPackage::record(",car").isEmpty());
    const struct
    {
        // Separators and two consecutive dots are refused anywhere in a code, even inside a name
        // as in x..y, since the code becomes part of a file name. Non-ASCII characters are
        // allowed.
        const char *code;
        bool safe;
    } codes[] = {{"A12", true}, {"../x", false}, {"a/b", false}, {"a\\b", false}, {"..", false}, {"x..y", false},
                 {"", false}, {"\xe9\x97\xa8-1", true}};
    for (const auto &c : codes)
        EXPECT_EQ(DesignPackage::isSafeCode(QString::fromUtf8(c.code)), c.safe) << c.code;
}

TEST_F(ToolsFixture, NewUploadFilesBuildsRecordsAndOutputsForSafeCodes)
{
    put(file("only/t.csv"), "code,type1\n");
    chooser.openAnswers << QStringList{file("only/t.csv")};
    QSignalSpy records(frame.get(), &CMainFrame::newsendtoupload);
    frame->newuploadFiles();
    // A table with only its header still emits the signal once, with an empty array.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0][0].toString(), "[]");

    // Of the four data lines, the one with an empty code and the one with a path in its code are
    // dropped, which leaves the records A12 and B1.
    put(file("t.csv"), "code,type1\nA12,car\n,skip\n../evil,x\nB1,van\n");
    put(file("svg/B1.svg"), kSvg);
    // A near miss: only svg/A12.svg would count as the drawing, so A12 gets a record but no
    // package.
    put(file("svg/A12.svg.txt"), "");
    chooser.openAnswers << QStringList{file("t.csv")};
    CSVGView *current = frame->currentView;
    frame->newuploadFiles();
    ASSERT_EQ(records.size(), 2);
    const QJsonArray list = QJsonDocument::fromJson(records[1][0].toString().toUtf8()).array();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toObject()["code"].toString(), "A12");
    EXPECT_EQ(list[1].toObject()["type1"].toString(), "van");
    EXPECT_EQ(get(file("pdbpng/B1.pdb")), kSvg + "\n");
    EXPECT_EQ(QImage(file("pdbpng/B1.png")).size(), QSize(300, 300));
    EXPECT_FALSE(QFile::exists(file("pdbpng/A12.pdb")));
    EXPECT_FALSE(QFile::exists(dir.filePath("../evil.pdb")));
    // Rendering the previews must not switch the user to another canvas.
    EXPECT_EQ(frame->currentView, current);
}

TEST_F(ToolsFixture, UploadFilesWritesWholePackagesAndReportsEachLine)
{
    put(file("t.csv"), "code\nB1\nM2\n../../x\n");
    put(file("svg/B1.svg"), kSvg);
    QDir(dir.path()).mkpath("pdb");
    QDir(dir.path()).mkpath("png");
    // The old content is longer than the new package, so a write that did not truncate would leave
    // a tail of z and fail the size check below.
    put(file("pdb/B1.pdb"), QByteArray(20000, 'z')); // an older, longer package
    QSignalSpy results(frame.get(), &CMainFrame::sendtoupload);
    // The same table is queued twice, one answer for each of the two runs compared below.
    chooser.openAnswers << QStringList{file("t.csv")} << QStringList{file("t.csv")};
    frame->uploadFiles();
    const QByteArray first = get(file("pdb/B1.pdb"));
    frame->uploadFiles();
    const QByteArray second = get(file("pdb/B1.pdb"));
    // Each run reports its three data lines in table order, failures included, so two runs give
    // six results.
    ASSERT_EQ(results.size(), 6);
    EXPECT_EQ(results[0], (QList<QVariant>{"B1.svg", "success"}));
    EXPECT_EQ(results[1], (QList<QVariant>{"M2.svg,无法生成！", "error"}));
    EXPECT_EQ(results[2], (QList<QVariant>{"../../x.svg,无法生成！", "error"}));
    // A package is a ten-byte prefix, the Base64 text of the drawing and a newline. The prefix
    // differs from run to run while the rest stays the same, which is why the two parts are
    // compared separately.
    EXPECT_EQ(first.size(), 10 + kSvg.toBase64().size() + 1);
    EXPECT_EQ(first.mid(10), kSvg.toBase64() + "\n");
    EXPECT_EQ(second.mid(10), first.mid(10));
    EXPECT_NE(second.left(10), first.left(10));
    EXPECT_EQ(QImage(file("png/B1.png")).size(), QSize(300, 300));

    // Without the output folders nothing is written, and the line says so.
    QTemporaryDir bare;
    put(bare.filePath("t.csv"), "code\nB1\n");
    put(bare.filePath("svg/B1.svg"), kSvg);
    chooser.openAnswers << QStringList{bare.filePath("t.csv")};
    frame->uploadFiles();
    EXPECT_EQ(results.last(), (QList<QVariant>{"B1.svg,无法生成！", "error"}));
}

TEST_F(ToolsFixture, PreviewsKeepTheCurrentCanvas)
{
    put(file("a.svg"), kSvg);
    put(file("b.svg"), kSvg);
    CSVGView *current = frame->currentView;
    // Counted before and after, so that a temporary view left behind in the window shows up.
    const int children = frame->findChildren<CSVGView *>().size();
    // Takes several drawings separated by commas and puts each PNG beside its drawing, whereas the
    // next call names its output file.
    frame->fileSaveQita(file("a.svg") + "," + file("b.svg"));
    frame->genetePdbPng(file("a.svg"), file("c.png"));
    for (const char *png : {"a.png", "b.png", "c.png"})
        EXPECT_EQ(QImage(file(png)).size(), QSize(300, 300)) << png;
    EXPECT_EQ(frame->currentView, current);
    EXPECT_EQ(frame->findChildren<CSVGView *>().size(), children);
}

TEST_F(ToolsFixture, ImportedFileIsStoredAndReportedOnce)
{
    StandIn standIn;
    ASSERT_TRUE(standIn.start());
    put(file("door.svg"), kSvg);
    chooser.openAnswers << QStringList{file("door.svg")};
    frame->fileUploadOpen();
    EXPECT_EQ(frame->currentView->filePath(), file("door.svg"));
    // Queries the table afresh on each call, because the report arrives some time after the
    // command returns.
    auto reports = [&] {
        QStringList rows;
        Statement query(standIn.store.database(), "SELECT name, url FROM reports");
        while (query.step())
            rows << query.text(0) + "|" + query.text(1);
        return rows;
    };
    ASSERT_TRUE(waitUntil([&] { return !reports().isEmpty(); }));
    // Takes everything after the first separator, so an address that contained one itself would
    // stay whole.
    const QString url = reports().first().section('|', 1);
    EXPECT_EQ(reports().first().section('|', 0, 0), "door.svg");
    EXPECT_TRUE(url.contains("/storage/uploads/svg/")) << url.toStdString();
    EXPECT_EQ(StandIn::fetch(url), kSvg);

    // A refused upload is reported to the user, not to the back end.
    CSVGContext::openSettings()->setValue(QLatin1String(ObjectStorage::SecretKeyKey), "wrong");
    struct : WarningPrompter {
        void warning(const QString &title, const QString &text) override { texts << title + "|" + text; }
        QStringList texts;
    } prompter;
    // The earlier prompter is put back before the assertion on warned, because a failed ASSERT
    // leaves the test at once and would otherwise keep a pointer to this local object installed.
    WarningPrompter *const previous = &WarningPrompter::current();
    WarningPrompter::install(&prompter);
    chooser.openAnswers << QStringList{file("door.svg")};
    frame->fileUploadOpen();
    const bool warned = waitUntil([&] { return !prompter.texts.isEmpty(); });
    WarningPrompter::install(previous);
    ASSERT_TRUE(warned);
    EXPECT_TRUE(prompter.texts.first().contains("Network Error")) << prompter.texts.first().toStdString();
    // Still the single row of the first upload: the failed one added none.
    EXPECT_EQ(reports().size(), 1);
}

TEST_F(ToolsFixture, RegionalUploadsReportEachFile)
{
    StandIn standIn;
    ASSERT_TRUE(standIn.start());
    put(file("p1.pdb"), "package one");
    put(file("p1.png"), "image one");
    // gone.pdb is never created, so one run covers two successes and one failure.
    chooser.openAnswers << QStringList{file("p1.pdb"), file("p1.png"), file("gone.pdb")};
    ModalAnswerer answerer;
    frame->uploadFilesQiniu();
    ASSERT_TRUE(waitUntil([&] { return !answerer.texts.isEmpty(); }));
    EXPECT_TRUE(answerer.texts.first().startsWith("Not uploaded:")) << answerer.texts.first().toStdString();
    EXPECT_TRUE(answerer.texts.first().contains("gone.pdb"));
    // The message names only what failed; the prefix p1. covers both stored files.
    EXPECT_FALSE(answerer.texts.first().contains("p1."));
    EXPECT_EQ(StandIn::fetch(standIn.storageUrl("p1.pdb")), "package one");
    EXPECT_EQ(StandIn::fetch(standIn.storageUrl("p1.png")), "image one");

    // No storage answers at the regions' address.
    for (const char *key : {"storage/region1_url", "storage/region2_url", "storage/region3_url"})
        CSVGContext::openSettings()->setValue(QLatin1String(key), "http://127.0.0.1:9/storage/upload");
    chooser.openAnswers << QStringList{file("p1.pdb")};
    // The answerer above still answers: a second one would race it for the box.
    const int seen = answerer.texts.size();
    frame->uploadFilesQiniu();
    // Removed before the assertion, so that a timeout does not leave the dead addresses in the
    // settings for later tests.
    for (const char *key : {"storage/region1_url", "storage/region2_url", "storage/region3_url"})
        CSVGContext::openSettings()->remove(QLatin1String(key));
    ASSERT_TRUE(waitUntil([&] { return answerer.texts.size() > seen; }, 45000));
    EXPECT_TRUE(answerer.texts.last().contains("p1.pdb")) << answerer.texts.last().toStdString();
}

} // namespace
