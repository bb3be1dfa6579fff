/*
 * Exercises the window's file handling from end to end: opening, saving, closing, reloading,
 * printing and dropping files, against real files in a temporary folder. Tests queue answers for
 * the file chooser and for message boxes beforehand, run a window command, then compare tabs,
 * paths, the modified state and the bytes on disk. Tab counts include the trailing tab that
 * creates a new file, so a window with one drawing counts 2. Deletions posted by closed views are
 * flushed by hand where a test depends on them.
 */
#include "FileTestSupport.h"
#include "svg/DocumentWriter.h"

#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"
#include "cloud/SaveFile.h"

#include <QAction>
#include <QBuffer>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QDropEvent>
#include <QUrl>
#include <QPrinter>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <memory>

namespace {

const QByteArray kDrawing = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" "
                            "height=\"100mm\" viewBox=\"0 0 200 100\"><rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/></svg>\n";

QStringList tabTexts(CTabWidgetEx *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// Without the capabilities that let root pass file permissions, for the
// calling thread only; restored when it goes.
class WithoutPermissionOverride
{
public:
    // A pid of 0 means the calling thread. Version 3 of the interface splits the capability sets
    // over two 32-bit structures, hence the arrays of two; the three capabilities dropped here all
    // lie in the first.
    WithoutPermissionOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        // Just the effective set is reduced. The permitted set keeps the capabilities, which is
        // what allows the destructor to raise them again.
        reduced[0].effective &= ~mask;
        syscall(SYS_capset, &m_header, reduced);
    }
    ~WithoutPermissionOverride() { syscall(SYS_capset, &m_header, m_saved); }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
};

} // namespace

TEST_F(FileFixture, OpenTakesSeveralFilesInOrderAndSelectsAnOpenOne)
{
    const QString a = dir.filePath("a.svg"), b = dir.filePath("b.svg");
    writeAll(a, kDrawing);
    writeAll(b, kDrawing);
    // One answer for each of the three fileOpen calls below; the empty list stands for a cancelled
    // chooser.
    chooser.openAnswers << QStringList{a, b} << QStringList{a} << QStringList{};
    frame->fileOpen();
    const QString newFileTab = QString(QChar(0x254B));
    EXPECT_EQ(tabTexts(frame->tabs()), (QStringList{"New File1", "a.svg", "b.svg", newFileTab}));
    // Tab 0 is the drawing from the start and tab 3 the new-file tab, so 2 is b.svg, the last file
    // opened.
    EXPECT_EQ(frame->tabs()->currentIndex(), 2);
    EXPECT_EQ(chooser.asked.value(0), "Open File...|svg(*.svg);;All(*.*)");
    // Just opened, after the posted checks have run: nothing to save.
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(view()->document().isModified());
    frame->updateActions();
    EXPECT_EQ(frame->tabs()->tabText(2), "b.svg");
    frame->fileOpen(); // a.svg again: its tab, no new one
    // Still the four tabs from before: the path is recognised as open and its tab at index 1
    // becomes current.
    EXPECT_EQ(frame->tabs()->count(), 4);
    EXPECT_EQ(frame->tabs()->currentIndex(), 1);
    EXPECT_EQ(view()->filePath(), a);
    frame->fileOpen(); // cancelled
    EXPECT_EQ(frame->tabs()->count(), 4);
}

// Names that do not fit are refused without a required message, while a suitable name that cannot
// be read must produce one that contains the path. In both cases the window keeps its one drawing.
TEST_F(FileFixture, OpenRefusesUnsuitableAndUnreadableFiles)
{
    const QString upper = dir.filePath("A.SVG");
    writeAll(upper, kDrawing);
    struct Row
    {
        QString path;
        bool message;
    } rows[] = {{upper, false}, {".svg", false}, {dir.filePath("missing.svg"), true}, {dir.path() + "/folder.svg", true}};
    // The folder's name ends in .svg, so it gets past a check of the name and fails at reading.
    QDir(dir.path()).mkdir("folder.svg");
    for (const Row &row : rows) {
        ModalAnswerer answerer({});
        frame->openDocument(row.path);
        // Objects released with deleteLater go away when their events are delivered; this does it
        // now, before the tabs are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frame->tabs()->count(), 2) << row.path.toStdString();
        if (row.message) {
            // The message may appear after openDocument has returned, so the test waits up to
            // three seconds for it.
            ASSERT_TRUE(waitFor([&] { return !answerer.seen.isEmpty(); }, 3000)) << row.path.toStdString();
            EXPECT_TRUE(answerer.seen.first().contains(row.path)) << answerer.seen.join("##").toStdString();
        }
        EXPECT_EQ(view(), frame->tabs()->widget(0));
    }
}

// A file cut short opens no tab and says where reading stopped; reloaded over an open
// drawing, it leaves that drawing as it was. A drawing whose references would show too
// much opens, and says what was left out.
TEST_F(FileFixture, BrokenFilesLeaveTheOpenDrawingAndSayWhereReadingStopped)
{
    const QString cut = dir.filePath("cut.svg");
    writeAll(cut, kDrawing.left(kDrawing.indexOf("width=\"3\"") + 8));
    {
        ModalAnswerer answerer({});
        frame->openDocument(cut);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(waitFor([&] { return !answerer.seen.isEmpty(); }, 3000));
        EXPECT_TRUE(answerer.seen.first().contains(cut)) << answerer.seen.first().toStdString();
        EXPECT_TRUE(answerer.seen.first().contains("(line 2, column ")) << answerer.seen.first().toStdString();
        EXPECT_EQ(frame->tabs()->count(), 2);
    }

    const QString plan = dir.filePath("plan.svg");
    writeAll(plan, kDrawing);
    frame->openDocument(plan);
    CSVGView *opened = view();
    ASSERT_EQ(opened->filePath(), plan);
    // Taken before the file is overwritten, as the state the failed reload has to preserve.
    const QString before = opened->document().serialize();
    writeAll(plan, kDrawing.left(kDrawing.size() / 2));
    EditTestEnvironment::prompter.messages.clear();
    QAction action;
    // Reload identifies its drawing by the view object in the action's data, where the closing
    // commands take a tab index.
    action.setData(QVariant::fromValue(static_cast<QObject *>(opened)));
    {
        ModalAnswerer answerer({"Continue"});
        frame->ReLoadFile(&action);
    }
    EXPECT_EQ(opened->document().serialize(), before);
    // A failed reload reports through the prompter, exactly once, unlike the failed open above,
    // whose message the answerer sees.
    ASSERT_EQ(EditTestEnvironment::prompter.messages.size(), 1);
    EXPECT_TRUE(EditTestEnvironment::prompter.messages.first().contains(plan));
    EXPECT_TRUE(EditTestEnvironment::prompter.messages.first().contains("line 2"));

    QByteArray fanOut = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"><defs>"
                        "<g id=\"f0\"><rect width=\"4\" height=\"4\"/></g>";
    // Each group uses the one before it twice: f1 shows 2 rectangles, f2 shows 4, and f30 would
    // show 2 to the power of 30, over a billion, from a file of a few kilobytes. Expanding it in
    // full would exhaust time or memory.
    for (int k = 1; k <= 30; ++k)
        fanOut += QStringLiteral("<g id=\"f%1\"><use xlink:href=\"#f%2\"/><use xlink:href=\"#f%2\" x=\"2\"/></g>")
                      .arg(k)
                      .arg(k - 1)
                      .toUtf8();
    fanOut += "</defs><use xlink:href=\"#f30\"/></svg>";
    const QString repeated = dir.filePath("repeated.svg");
    writeAll(repeated, fanOut);
    {
        ModalAnswerer answerer({});
        frame->openDocument(repeated);
        ASSERT_TRUE(waitFor([&] { return !answerer.seen.isEmpty(); }, 10000));
        EXPECT_TRUE(answerer.seen.first().contains(repeated)) << answerer.seen.first().toStdString();
        EXPECT_TRUE(answerer.seen.first().contains("left out")) << answerer.seen.first().toStdString();
    }
    // Unlike the file cut short, this one does open and becomes the current drawing.
    EXPECT_EQ(view()->filePath(), repeated);
}

TEST_F(FileFixture, SaveAsWritesTextThatReopensToTheSameDrawing)
{
    draw(view());
    draw(view(), 60);
    const QString target = dir.filePath("plan");
    // The empty string cancels the first call. The second answer has no extension, and the checks
    // below expect .svg to be added to it.
    chooser.saveAnswers << QString() << target;
    frame->fileSaveAs(); // cancelled: nothing written, no path
    EXPECT_TRUE(view()->filePath().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(view()->document().isModified());

    frame->fileSaveAs();
    // Index 1 is the second question asked. Its fields are separated by bars: the title comes
    // first and the filter third; the middle field is not checked.
    EXPECT_EQ(chooser.asked.value(1).section('|', 0, 0), "save as");
    EXPECT_EQ(chooser.asked.value(1).section('|', 2), "svg(*.svg)");
    ASSERT_EQ(view()->filePath(), target + ".svg");
    EXPECT_FALSE(view()->document().isModified());
    EXPECT_EQ(frame->tabs()->tabText(0), "plan.svg");
    EXPECT_EQ(frame->tabs()->tabToolTip(0), target + ".svg");
    const QString saved = view()->document().serialize();
    const QByteArray bytes = readAll(target + ".svg");
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"));

    frame->openDocument(dir.filePath("plan.svg")); // the same path: its own tab
    EXPECT_EQ(frame->tabs()->count(), 2);
    // A view outside the window reads the file afresh. Opening the path through the window would
    // just select the existing tab and prove nothing about the bytes.
    CSVGView reopened(nullptr);
    ASSERT_TRUE(reopened.openFile(target + ".svg"));
    EXPECT_EQ(reopened.document().serialize(), saved);

    // A later Save As that is cancelled keeps the file it has.
    chooser.saveAnswers << QString();
    frame->fileSaveAs();
    EXPECT_EQ(view()->filePath(), target + ".svg");
}

// Save writes the bytes of the UTF-8 writer: the declaration, one line feed, then
// the drawing's text, characters beyond ASCII included.
TEST_F(FileFixture, SaveWritesTheDeclarationALineFeedAndTheDrawingAsUtf8)
{
    CSVGDocument &doc = view()->document();
    ASSERT_TRUE(doc.loadFromText(QString::fromUtf8("<svg width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\">"
                                                   "<rect x=\"5\" y=\"5\" width=\"20\" height=\"10\"/>"
                                                   "<text x=\"5\" y=\"40\">\u524d\u95e8 \u00e9t\u00e9</text></svg>"),
                                 false));
    const QString target = dir.filePath("utf8.svg");
    // With a path set, save writes there directly, so no chooser answer is queued.
    view()->setFilePath(target);
    ASSERT_TRUE(view()->save());
    const QByteArray expected = (DocumentWriter::declaration() + QLatin1Char('\n') + doc.serialize()).toUtf8();
    EXPECT_EQ(readAll(target), expected);
    // The UTF-8 bytes of the two Chinese characters, spelled out so that the expected text is
    // itself checked and not merely compared with output made the same way.
    EXPECT_TRUE(expected.contains("\xe5\x89\x8d\xe9\x97\xa8"));
    EXPECT_EQ(view()->fileText().toUtf8(), expected);
}

TEST_F(FileFixture, FailedSavesKeepTheOldFileAndTheChanges)
{
    const QByteArray old = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    enum Kind { ReadOnlyFolder, TargetIsFolder, FileSizeLimit };
    // The three rounds fail at different points: no new file can be made in the folder, the target
    // cannot be replaced, or the write stops halfway. The outcome checked after them is the same.
    for (Kind kind : {ReadOnlyFolder, TargetIsFolder, FileSizeLimit}) {
        SCOPED_TRACE(kind);
        QTemporaryDir folder;
        QString target = folder.filePath("plan.svg");
        if (kind == TargetIsFolder) {
            QDir(folder.path()).mkdir("plan.svg");
            // A file inside keeps the folder from being replaced by a rename, which POSIX allows
            // for an empty directory at most, and its content shows afterwards that nothing was
            // touched.
            writeAll(target + "/inside", old);
        } else {
            writeAll(target, old);
        }
        CSVGView *v = view();
        v->setFilePath(target);
        // Makes the drawing modified and large enough for the size limit to cut it. The view is
        // the same in each round, so the shapes add up.
        for (int i = 0; i < 200; ++i)
            draw(v, i);
        EditTestEnvironment::prompter.messages.clear();
        bool saved = true;
        if (kind == ReadOnlyFolder) {
            // Read and search without write permission: existing files stay readable, but none can
            // be created or renamed in the folder.
            QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            // Root would write despite the folder's permissions, so the override is dropped for
            // this block; the destructor restores it at the closing brace.
            WithoutPermissionOverride plainUser;
            saved = v->save();
        } else if (kind == FileSizeLimit) {
            // Half of the drawing fits under the limit; the write fails there.
            const qint64 half = v->fileText().toUtf8().size() / 2;
            // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored,
            // the write fails with an error that save can report.
            auto previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit saved_limit{};
            getrlimit(RLIMIT_FSIZE, &saved_limit);
            rlimit limit = saved_limit;
            // Lowers the soft limit alone; with the hard limit unchanged, the old value can be set
            // again without privileges.
            limit.rlim_cur = rlim_t(half);
            setrlimit(RLIMIT_FSIZE, &limit);
            saved = v->save();
            // The limit holds for the whole process, so it is lifted right after the save, before
            // the test itself writes anything else.
            setrlimit(RLIMIT_FSIZE, &saved_limit);
            std::signal(SIGXFSZ, previous);
        } else {
            saved = v->save();
        }
        // The temporary folder can be emptied and removed only if its owner may write to it again.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(v->document().isModified());
        EXPECT_EQ(readAll(kind == TargetIsFolder ? target + "/inside" : target), old);
        // Nothing but the target may remain, so a temporary file left behind by the failed save
        // would fail here.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"plan.svg"});
        ASSERT_EQ(EditTestEnvironment::prompter.messages.size(), 1);
        EXPECT_TRUE(EditTestEnvironment::prompter.messages.first().contains(target));
    }
}

TEST_F(FileFixture, ClosingAModifiedDrawingAsks)
{
    // Each way of closing, answered first with Cancel (all kept), then with Continue.
    enum Way { Tab, All, Right, Window, Reload };
    for (Way way : {Tab, All, Right, Window, Reload}) {
        SCOPED_TRACE(way);
        // The number of the way goes into the name, giving w0.svg to w4.svg, so no round finds the
        // path of an earlier one already open.
        const QString path = dir.filePath(QStringLiteral("w%1.svg").arg(way));
        writeAll(path, kDrawing);
        frame->openDocument(path);
        CSVGView *opened = view();
        draw(opened);
        // Writes the autosave copy at once, so the test can follow it: kept after Cancel, gone
        // after the drawing is closed or reloaded.
        ASSERT_TRUE(opened->autosaveNow());
        const QString copy = opened->autosavePath();
        ASSERT_TRUE(QFile::exists(copy));
        // Becomes null when the view is deleted, which tells a closed view from one that is merely
        // out of sight.
        QPointer<CSVGView> guard(opened);
        const int index = frame->tabs()->indexOf(opened);
        QAction action;
        // Closing to the right starts from tab 0, which puts the opened drawing among the tabs to
        // close. The other closing entries get the drawing's own index.
        action.setData(way == Right ? 0 : index);
        auto run = [&] {
            switch (way) {
            case Tab: frame->OnCloseTab(&action); break;
            case All: frame->OnCloseAllTab(&action); break;
            case Right: frame->OnCloseRightTab(&action); break;
            case Window: frame->close(); break;
            case Reload:
                // Replaces the tab index with the view, the form of data that the reload command
                // reads.
                action.setData(QVariant::fromValue(static_cast<QObject *>(opened)));
                frame->ReLoadFile(&action);
                break;
            }
            // Without this a closed view would still exist when the guard is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        {
            ModalAnswerer answerer({"Cancel"});
            run();
            ASSERT_FALSE(answerer.seen.isEmpty());
            EXPECT_TRUE(answerer.seen.first().contains("has not been saved")) << answerer.seen.first().toStdString();
        }
        // Asserted, not just expected, because the following lines use the view and would crash if
        // Cancel had deleted it.
        ASSERT_TRUE(guard);
        EXPECT_GE(frame->tabs()->indexOf(opened), 0);
        EXPECT_TRUE(opened->document().isModified());
        EXPECT_TRUE(QFile::exists(copy));
        {
            ModalAnswerer answerer({"Continue", "Continue", "Continue"});
            run();
        }
        if (way == Reload) {
            ASSERT_TRUE(guard);
            EXPECT_FALSE(opened->document().isModified());
            // One rect is what the file holds; the shape drawn before the reload must be gone.
            EXPECT_EQ(opened->document().serialize().count("<rect"), 1);
            // The saved state needs no copy: the next tick removes it.
            opened->dropAutosaveCopy();
        } else if (way == Window) {
            // Closing the window does not replace the frame object the fixture holds. Deleting it
            // destroys its views, and the next round needs a working window.
            delete frame;
            frame = new CMainFrame(host);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (way != Reload) {
            EXPECT_FALSE(guard);
        }
        EXPECT_FALSE(QFile::exists(copy));
    }
}

TEST_F(FileFixture, TabMenuOffersFileEntriesOnlyForFiles)
{
    const QString path = dir.filePath("m.svg");
    writeAll(path, kDrawing);
    frame->openDocument(path);
    frame->show();
    QTabBar *bar = frame->tabs()->tabBar();
    // Joins each entry's text and data, as in "Close Document=1", so one comparison covers both;
    // separators are skipped.
    auto texts = [](QMenu *menu) {
        QStringList t;
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                t << a->text() + "=" + a->data().toString();
        }
        return t;
    };
    // The caller owns the returned menu, so it goes into a unique_ptr.
    std::unique_ptr<QMenu> plain(frame->tabContextMenu(bar->tabRect(0).center()));
    ASSERT_TRUE(plain);
    EXPECT_EQ(texts(plain.get()), (QStringList{"Close Document=0", "Close All Document=0", "Close Right Document=0"}));
    std::unique_ptr<QMenu> file(frame->tabContextMenu(bar->tabRect(1).center()));
    ASSERT_TRUE(file);
    // The closing entries carry the tab index, the two file entries the path. Only the first five
    // are compared here; the last entry is checked separately.
    EXPECT_EQ(texts(file.get()).mid(0, 5), (QStringList{"Close Document=1", "Close All Document=1", "Close Right Document=1",
                                                        "Open directory=" + path, "Open with default program=" + path}));
    EXPECT_EQ(file->actions().last()->text(), "Reload file");
    EXPECT_EQ(frame->tabContextMenu(bar->tabRect(2).center()), nullptr); // the new-file tab
    // "Close Right Document" on the first tab closes the file's tab.
    file.reset();
    // Index 2 is "Close Right Document" with data 0. The file's tab closes, the new-file tab
    // stays, and two tabs remain.
    plain->actions().at(2)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->tabs()->count(), 2);
}

TEST_F(FileFixture, AccountDrawingsHaveNoFilePath)
{
    draw(view());
    frame->openDocumentData(QString::fromLatin1(kDrawing.toBase64()), "Door 1.5");
    // The name has to survive whole: ".5" must not be taken for a file extension.
    EXPECT_EQ(frame->tabs()->tabText(1), "Door 1.5");
    EXPECT_TRUE(view()->filePath().isEmpty());
    EXPECT_EQ(view()->designName(), "Door 1.5");
    QTabBar *bar = frame->tabs()->tabBar();
    frame->show();
    std::unique_ptr<QMenu> menu(frame->tabContextMenu(bar->tabRect(1).center()));
    ASSERT_TRUE(menu);
    // Just the three closing entries, since there is no file to show, open or reload.
    EXPECT_EQ(menu->actions().size(), 3);
}

TEST_F(FileFixture, AccountDrawingInAnEmptyFileTabLeavesTheFileAlone)
{
    const QString path = dir.filePath("blank.svg");
    const QByteArray blank = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"100mm\"/>";
    writeAll(path, blank);
    frame->openDocument(path);
    ASSERT_EQ(view()->filePath(), path);
    // The file holds no shapes, so the account drawing goes into its tab.
    frame->openDocumentData(QString::fromLatin1(kDrawing.toBase64()), "Door");
    // The first drawing, the reused tab and the new-file tab make 3; a tab of its own for the
    // account drawing would make 4.
    ASSERT_EQ(frame->tabs()->count(), 3);
    // If the path stayed with the tab, the next save would write the account drawing over
    // blank.svg.
    EXPECT_TRUE(view()->filePath().isEmpty());
    frame->updateActions();
    EXPECT_EQ(frame->tabs()->tabText(1), "Door");
    EXPECT_EQ(frame->tabs()->tabToolTip(1), "Door");
    // Saving asks for a file; cancelled, the blank file is as it was.
    chooser.saveAnswers << QString();
    EXPECT_FALSE(view()->save());
    EXPECT_EQ(chooser.asked.size(), 1);
    EXPECT_EQ(readAll(path), blank);
    // Opening the file again gives it its own tab.
    frame->openDocument(path);
    // The tab that first showed this file no longer counts as its tab, so a fourth one is added
    // instead of selecting it.
    EXPECT_EQ(frame->tabs()->count(), 4);
}

TEST_F(FileFixture, PrintTurnsThePiecesAQuarterIntoThePageCorner)
{
    CSVGView *v = view();
    v->document().loadFromText(QString::fromLatin1(kDrawing), false);
    v->document().setPageRect(QRectF(0, 0, 200, 100));
    // Black without a stroke, so the ink ends at the rectangle's own edges: x 10 to 40, y 20 to
    // 60. With the drawing's first rect at x 1 to 4, y 2 to 6, this sets the content's extent.
    v->document().insertSvgFragment("<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" fill=\"#000\" stroke=\"none\"/>");
    QImage page(200, 200, QImage::Format_ARGB32);
    page.fill(Qt::white);
    // The scale is in dots per millimetre, so the image's 200 pixels stand for 100 mm each way.
    ASSERT_TRUE(v->printDrawing(&page, 2.0));
    // Starts empty and grows to the bounding box of the dark pixels; uniting with an empty
    // rectangle yields the other one.
    QRect inked;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                inked |= QRect(x, y, 1, 1);
    // The content spans x 1..40, y 2..60: turned, 58 mm across and 39 mm down, from the corner.
    EXPECT_NEAR(inked.left(), 0, 1);
    EXPECT_NEAR(inked.top(), 0, 1);
    // 58 mm at 2 dots per millimetre give 116 pixels, and 39 mm give 78. The tolerance allows for
    // smoothed edges.
    EXPECT_NEAR(inked.width(), 116, 2);
    EXPECT_NEAR(inked.height(), 78, 2);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    // The resolution is in dots per inch; dividing by 25.4 turns it into dots per millimetre.
    ASSERT_TRUE(v->printDrawing(&printer, printer.resolution() / 25.4));
    const QByteArray pdf = readAll(dir.filePath("print.pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The character after the word is part of each pattern, so the "/Type /Pages" node of the page
    // tree is not counted as a page.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
}

// A drag that enters the widget and is dropped there (the toolkit delivers a
// drop only to the widget that accepted the drag's entry).
void dropOn(QWidget *widget, const QPoint &at, QMimeData *data)
{
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
}

TEST_F(FileFixture, DropsOpenSvgFilesAndInsertImagesInKindOrder)
{
    const QString a = dir.filePath("a.svg"), upper = dir.filePath("B.SVG");
    writeAll(a, kDrawing);
    writeAll(upper, kDrawing);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(upper), QUrl::fromLocalFile(dir.filePath("c.txt"))});
    dropOn(frame, QPoint(5, 5), &files);
    // Only a.svg opens: the upper-case extension and the text file are passed over, leaving the
    // first drawing, a.svg and the new-file tab.
    EXPECT_EQ(frame->tabs()->count(), 3);
    EXPECT_EQ(frame->tabs()->tabText(1), "a.svg");

    frame->fileNew();
    CSVGView *v = view();
    QImage red(6, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray pngBytes, jpgBytes;
    QBuffer pngBuffer(&pngBytes), jpgBuffer(&jpgBytes);
    pngBuffer.open(QIODevice::WriteOnly);
    jpgBuffer.open(QIODevice::WriteOnly);
    red.save(&pngBuffer, "PNG");
    red.save(&jpgBuffer, "JPG");
    QMimeData images;
    // The images travel as base64 text under these two format names, PNG first, while the check
    // below wants the JPG first in the drawing. The order must therefore come from the kind, not
    // from the data.
    images.setData("textpng", pngBytes.toBase64());
    images.setData("textjpg", jpgBytes.toBase64());
    dropOn(v->viewport(), QPoint(50, 40), &images);
    const QString text = v->document().serialize();
    const int jpg = text.indexOf("data:image/jpg; base64, ");
    const int png = text.indexOf("data:image/png; base64, ");
    // indexOf gives -1 for a missing image, which would also satisfy the order check, so both
    // positions are asserted first.
    ASSERT_GE(jpg, 0) << text.toStdString();
    ASSERT_GE(png, 0);
    EXPECT_LT(jpg, png);
    EXPECT_TRUE(text.contains("width=\"6\"")) << text.toStdString();
}

// Screenshots of the tabs (one drawing modified) and of the cloud save dialog, on request.
TEST_F(FileFixture, ScreenshotsOfTabsAndCloudSave)
{
    const QString folder = qEnvironmentVariable("DRAVO_FILES_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set DRAVO_FILES_SCREENSHOT_DIR";
    const QString plan = dir.filePath("plan.svg"), door = dir.filePath("door.svg");
    writeAll(plan, kDrawing);
    writeAll(door, kDrawing);
    frame->openDocument(plan);
    frame->openDocument(door);
    draw(view(), 60);
    frame->updateActions();
    frame->resize(1200, 700);
    frame->show();
    // The condition never holds, so this waits the full half second, giving the window time to
    // paint before it is grabbed.
    waitFor([] { return false; }, 500);
    EXPECT_TRUE(frame->grab().save(folder + "/tabs.png"));
    // The tab menu of the file-based drawing: a window of its own, so the screen is grabbed.
    auto *bar = frame->findChild<QTabBar *>();
    const QPoint at = bar->tabRect(bar->currentIndex()).center();
    std::unique_ptr<QMenu> menu(frame->tabContextMenu(at));
    ASSERT_TRUE(menu);
    menu->popup(bar->mapToGlobal(at));
    waitFor([] { return false; }, 300);
    // The smallest rectangle that holds both the window and the menu, as the menu may reach beyond
    // the window's edge.
    const QRect area = frame->frameGeometry().united(menu->geometry());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                    .save(folder + "/tab-menu.png"));
    menu->close();
    SaveFile dialog(frame);
    // The dialog gets the drawing's text and its thumbnail before it is shown, so the picture
    // contains both the preview and the name typed in below.
    dialog.setDocument(view()->document().toSvgText(), view()->thumbnailImage());
    dialog.findChild<QLineEdit *>("fileName")->setText("door panel");
    dialog.show();
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(dialog.grab().save(folder + "/cloud-save.png"));
}
