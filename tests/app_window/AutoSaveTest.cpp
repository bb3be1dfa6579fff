/*
 * Checks the life of autosave copies: when a view writes one, how a new window recovers it after a
 * crash, and when it is removed. A copy is the drawing's SVG text, enciphered and stored in
 * AutoSaveStore::folder(), and it comes from a timer or from autosaveNow(). Tests that care about
 * timing install a WatchedCipher, whose counters tell how far the worker has got, and poll with
 * waitFor. The user settings are shared through CSVGContext, so tests that shorten the interval
 * put empty settings back at their end.
 */
#include "FileTestSupport.h"

#include "app/CSVGView.h"
#include "app/CTabWidgetEx.h"
#include "svg/DocumentWriter.h"

#include <QDirIterator>
#include <QJsonObject>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

// Maps file names to contents. The filter takes plain files, so subfolders and hidden files are
// left out.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files)) {
        QFile f(info.absoluteFilePath());
        f.open(QIODevice::ReadOnly);
        files.insert(info.fileName(), f.readAll());
    }
    return files;
}

// Creates the folder first, because it may have gone with the window. Files of the same name are
// overwritten and others stay.
void restore(const QString &folder, const QMap<QString, QByteArray> &files)
{
    QDir().mkpath(folder);
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile f(folder + "/" + it.key());
        f.open(QIODevice::WriteOnly);
        f.write(it.value());
    }
}

// Counter mode combines the data with a key stream, so the same call with the same key both
// enciphers and deciphers.
QByteArray decipher(const QByteArray &bytes)
{
    return BlowfishCtr::crypt(bytes, CSVGContext::instance().localCipherKey());
}

// Enough curved paths that their text takes many of the window's slices.
QByteArray largeDrawing()
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600mm\" height=\"600mm\" viewBox=\"0 0 600 600\">";
    for (int i = 0; i < 4000; ++i) {
        // Lays the paths out in rows of 60, ten units apart: i = 61 gives x = 10 and y = 10, and
        // its path reads M10 10C17 10 17 17 10 17Q13 17 13 10Z.
        const int x = i % 60 * 10, y = i / 60 * 10;
        svg += QStringLiteral("<path id=\"p%1\" fill=\"none\" stroke=\"#000\" d=\"M%2 %3C%4 %3 %4 %5 %2 %5Q%6 %5 %6 %3Z\"/>")
                   .arg(i).arg(x).arg(y).arg(x + 7).arg(y + 7).arg(x + 3)
                   .toUtf8();
    }
    return svg + "</svg>";
}

// The program's cipher, counting the copies it enciphers and holding each for a
// while when asked, as a slow disk holds the write; it runs on the copy's worker.
struct WatchedCipher
{
    // Raised before the hold, while done is raised after the enciphering, so entered above done
    // means a copy is still in the cipher. Both are atomic because the worker writes them while
    // the test thread reads them.
    std::atomic<int> entered{0};
    std::atomic<int> done{0};
    std::atomic<int> holdMs{0};

    void install()
    {
        // The key is copied at installation, but the counters are reached through this, so the
        // object must outlive the copies enciphered through it. The hold is read at each call,
        // which lets a test set it after install().
        AutoSaveStore::installCipher([this, key = CSVGContext::instance().localCipherKey()](const QByteArray &data) {
            ++entered;
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs.load()));
            const QByteArray bytes = BlowfishCtr::crypt(data, key);
            ++done;
            return bytes;
        });
    }
};

} // namespace

class AutoSaveFixture : public FileFixture
{
protected:
    // Ends the window as a crash would: its views' copies stay behind.
    void crashAndRestart()
    {
        // The copies are read before the window goes, since views remove their copies when
        // destroyed. They are written back before the new window exists, so that it finds them as
        // a crash would have left them.
        const auto files = snapshot(AutoSaveStore::folder());
        delete frame;
        // Carries out pending deleteLater() calls now. A view destroyed after the restore could
        // take its restored copy with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        restore(AutoSaveStore::folder(), files);
        frame = new CMainFrame(host);
    }
    // A new view holding a large drawing just edited, with a copy due every second.
    CSVGView *editedLargeDrawing()
    {
        // Set before fileNew(), so the view is created with the short interval in place. The
        // caller has to reset the settings.
        CSVGContext::instance().setUserSettings(QJsonObject{{"AutoSaveInterval", 1}});
        frame->fileNew();
        CSVGView *v = view();
        v->openData(largeDrawing());
        draw(v);
        return v;
    }
};

TEST_F(AutoSaveFixture, TimerWritesOnlyChangedDrawingsAndSavedOnesLoseTheirCopy)
{
    CSVGContext::instance().setUserSettings(QJsonObject{{"AutoSaveInterval", 1}});
    frame->fileNew();
    CSVGView *v = view();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(v->autosavePath().isEmpty());
    // Passes when the folder does not exist as well as when it exists and is empty.
    EXPECT_FALSE(QDir(AutoSaveStore::folder()).exists() && !QDir(AutoSaveStore::folder()).isEmpty());

    draw(v);
    ASSERT_TRUE(waitFor([&] { return !v->autosavePath().isEmpty(); }, 5000));
    const QString copy = v->autosavePath();
    // The file is named after the drawing, followed by a tilde and an ending that is left open
    // here.
    EXPECT_TRUE(copy.startsWith(AutoSaveStore::folder() + "/New File2~"));
    EXPECT_EQ(decipher(readAll(copy)), v->document().toSvgText().toUtf8());
    // Still unsaved: the copy does not clear the flag.
    EXPECT_TRUE(v->document().isModified());

    v->setFilePath(dir.filePath("s.svg"));
    ASSERT_TRUE(v->save());
    // The copy may outlast save() for a while, as the timer's next tick drops it; hence the wait
    // instead of a direct check.
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(copy); }, 5000));
    CSVGContext::instance().setUserSettings(QJsonObject{});
}

TEST_F(AutoSaveFixture, EveryNameRestoresInsideTheFolderUnderItsFullName)
{
    const QString outside = QFileInfo(AutoSaveStore::folder()).absolutePath();
    // The first two would lead out of the folder or into a subfolder if used as they are. The
    // repeated name needs two separate copies, and ~%2E. contains the tilde that also ends the
    // name part of a copy. The empty entry stands for a drawing opened from plan.svg.
    const QStringList names{"../x", "a/b", "Door 1.5", "New File1", "New File1", "~%2E.", ""};
    const QString filePath = dir.filePath("plan.svg");
    QByteArray fileBytes = "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle cx=\"5\" cy=\"5\" r=\"2\"/></svg>";
    writeAll(filePath, fileBytes);
    QStringList texts; // name and text of every drawing
    int x = 0;
    for (const QString &name : names) {
        if (name.isEmpty()) {
            frame->openDocument(filePath);
        } else {
            frame->fileNew();
            view()->setDesignName(name);
        }
        // A different number for each drawing keeps equal names apart: the two called New File1
        // are drawn with 40 and 50, so losing or swapping one shows in the texts.
        draw(view(), x += 10);
        ASSERT_TRUE(view()->autosaveNow()) << name.toStdString();
        texts << (name.isEmpty() ? "plan.svg" : name) + "|" + view()->document().toSvgText();
    }
    // Lists the folder's parent before the crash. Comparing it again after recovery shows that no
    // name made a file there.
    const QStringList before = QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(QDir(AutoSaveStore::folder()).entryList(QDir::Files).size(), names.size());

    crashAndRestart();
    {
        ModalAnswerer answerer({"Continue"});
        frame->recoverAutosaved();
        ASSERT_EQ(answerer.seen.value(0), "Warning: Do you want to recover?");
    }
    QStringList restored;
    for (int i = 0; i < frame->tabs()->count(); ++i) {
        auto *v = qobject_cast<CSVGView *>(frame->tabs()->widget(i));
        // Passes over tabs that are not canvases and views without a copy, such as the drawing a
        // new window opens by itself.
        if (!v || v->autosavePath().isEmpty())
            continue;
        EXPECT_EQ(frame->tabs()->tabText(i), v->designName());
        EXPECT_TRUE(v->document().isModified());
        // A recovered drawing keeps the name plan.svg but not the path, so it is not tied to the
        // original file, whose bytes are compared below.
        EXPECT_TRUE(v->filePath().isEmpty());
        EXPECT_TRUE(QFile::exists(v->autosavePath()));
        restored << v->designName() + "|" + v->document().toSvgText();
    }
    // The order in which copies are reopened does not matter, so both lists are sorted. Name and
    // text share one string, which keeps each pair together.
    texts.sort();
    restored.sort();
    EXPECT_EQ(restored, texts);
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(readAll(filePath), fileBytes);

    // A second crash: the restored drawings come back again.
    crashAndRestart();
    {
        ModalAnswerer answerer({"Continue"});
        frame->recoverAutosaved();
    }
    // Seven recovered drawings and the two tabs a new window starts with make nine.
    EXPECT_EQ(frame->tabs()->count(), names.size() + 2);
}

TEST_F(AutoSaveFixture, RecoveryOffersOnlyOthersCopiesAndKeepsWhatItCannotRead)
{
    draw(view());
    // Puts a copy in the folder that belongs to a view still open here. Recovery must not offer
    // it, so the next call asks nothing.
    ASSERT_TRUE(view()->autosaveNow());
    const QString own = view()->autosavePath();
    // No other copies: no question.
    {
        ModalAnswerer answerer({});
        frame->recoverAutosaved();
        QCoreApplication::processEvents();
        EXPECT_TRUE(answerer.seen.isEmpty());
    }
    // Named like a copy, so recovery tries it, but its bytes do not decipher to a drawing. It must
    // be reported by name and stay on disk unchanged.
    const QString garbage = AutoSaveStore::folder() + "/Broken~1234";
    writeAll(garbage, "not a drawing at all");
    const QString stray = AutoSaveStore::folder() + "/Other~abcd.Ab12Cd"; // a write cut short
    writeAll(stray, "x");
    // This view is in no tab; it supplies the text for a copy that no view of the window owns.
    CSVGView other(nullptr);
    draw(&other);
    other.setDesignName("Other");
    ASSERT_TRUE(AutoSaveStore::writeCopy(AutoSaveStore::folder() + "/Other~abcd", other.document().toSvgText().toUtf8()));

    {
        // Cancelling opens nothing and keeps the copies, so the following call can ask again.
        ModalAnswerer answerer({"Cancel"});
        frame->recoverAutosaved();
        EXPECT_EQ(answerer.seen, QStringList{"Warning: Do you want to recover?"});
    }
    EXPECT_EQ(frame->tabs()->count(), 2);
    {
        ModalAnswerer answerer({"Continue", "OK"});
        frame->recoverAutosaved();
        ASSERT_TRUE(waitFor([&] { return answerer.seen.size() == 2; }, 3000));
        EXPECT_TRUE(answerer.seen.at(1).contains("Broken~1234")) << answerer.seen.at(1).toStdString();
    }
    // One tab more than before: the readable copy was opened, while the broken one and the write
    // cut short were not.
    EXPECT_EQ(frame->tabs()->count(), 3);
    EXPECT_EQ(view()->designName(), "Other");
    EXPECT_TRUE(QFile::exists(garbage));
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_EQ(readAll(garbage), "not a drawing at all");
}

TEST_F(AutoSaveFixture, AWriteCutShortLeavesThePreviousCopy)
{
    draw(view());
    ASSERT_TRUE(view()->autosaveNow());
    const QString copy = view()->autosavePath();
    const QByteArray previous = readAll(copy);
    for (int i = 0; i < 100; ++i)
        draw(view(), i);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error instead, so this must come before the limit is set.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // Half the text's size cannot hold the copy, which is as long as the text. Just the soft limit
    // is lowered, because an ordinary process may raise that again up to the hard limit.
    limit.rlim_cur = rlim_t(view()->document().toSvgText().toUtf8().size() / 2);
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = view()->autosaveNow();
    // The limit holds for the whole process, so it is lifted before the expectations, which may
    // write output themselves.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(written) << limit.rlim_cur << " " << previous.size() << " " << readAll(view()->autosavePath()).size();
    EXPECT_EQ(readAll(copy), previous);
    // The failed write leaves no partial file beside the previous copy, and the next attempt
    // replaces that copy under the same path.
    EXPECT_EQ(QDir(AutoSaveStore::folder()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(view()->autosaveNow());
    EXPECT_EQ(decipher(readAll(copy)), view()->document().toSvgText().toUtf8());
}

TEST_F(AutoSaveFixture, TheTimerCopiesEachChangeOnceAndDoesNothingWhileTheDrawingStays)
{
    WatchedCipher cipher;
    cipher.install();
    CSVGView *v = editedLargeDrawing();
    // A path alone does not prove that the file is complete, so the wait also requires that no
    // copy is under way.
    ASSERT_TRUE(waitFor([&] { return !v->autosavePath().isEmpty() && !v->isAutosaveUnderWay(); }));
    EXPECT_EQ(cipher.done.load(), 1);
    EXPECT_EQ(decipher(readAll(v->autosavePath())), DocumentWriter(v->document()).utf8());

    // Selecting, writing the drawing for other uses and the overlap marks change nothing it says.
    v->document().selectAll();
    v->document().toSvgText();
    // Two ticks of the timer.
    bool begun = false;
    // The condition returns false on purpose, so waitFor runs the full 2500 ms, which covers two
    // ticks of one second. The flag remembers a copy seen at any poll, and the cipher count below
    // catches one that fell between polls.
    waitFor([&] { begun = begun || v->isAutosaveUnderWay(); return false; }, 2500);
    EXPECT_FALSE(begun);
    EXPECT_EQ(cipher.entered.load(), 1);

    draw(v, 50);
    ASSERT_TRUE(waitFor([&] { return cipher.done.load() == 2 && !v->isAutosaveUnderWay(); }));
    EXPECT_EQ(decipher(readAll(v->autosavePath())), DocumentWriter(v->document()).utf8());
    // Hidden files are counted too, so a leftover temporary file with a leading dot would show.
    // The second copy replaced the first.
    EXPECT_EQ(QDir(AutoSaveStore::folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    CSVGContext::instance().setUserSettings(QJsonObject{});
}

TEST_F(AutoSaveFixture, ADrawingEditedWhileItsCopyIsTakenIsCopiedAsEdited)
{
    WatchedCipher cipher;
    cipher.install();
    CSVGView *v = editedLargeDrawing();
    // Edits while the text is written slice by slice.
    ASSERT_TRUE(waitFor([&] { return v->isAutosaveUnderWay(); }));
    // Alternates between letting the window write some of the text and changing the drawing under
    // it. It stops after five edits or once the worker has received a text.
    for (int i = 0; i < 5 && cipher.entered.load() == 0; ++i) {
        QCoreApplication::processEvents();
        draw(v, 100 + i);
    }
    // The order of the conditions matters: the file is read when no write is under way and a path
    // exists. A copy mixed from old and new states would not match the drawing.
    ASSERT_TRUE(waitFor([&] {
        return !v->isAutosaveUnderWay() && !v->autosavePath().isEmpty() &&
               decipher(readAll(v->autosavePath())) == DocumentWriter(v->document()).utf8();
    }));
    EXPECT_EQ(QDir(AutoSaveStore::folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    CSVGContext::instance().setUserSettings(QJsonObject{});
}

// Closed while the text is written, or while the worker enciphers and writes the
// file: the view waits for the write, removes its copy and leaves nothing behind.
TEST_F(AutoSaveFixture, ClosingAViewWhileItsCopyIsTakenLeavesNothingBehind)
{
    WatchedCipher cipher;
    cipher.install();
    // The hold keeps the worker inside the cipher when the view is deleted, so done equals entered
    // afterwards if the destructor waited.
    cipher.holdMs = 300;
    CSVGContext::instance().setUserSettings(QJsonObject{{"AutoSaveInterval", 1}});
    for (const bool onWorker : {false, true}) {
        // The counter runs on through both rounds, so the second waits for a rise above this value
        // and not for a fixed number.
        const int before = cipher.entered.load();
        auto *v = new CSVGView(nullptr);
        v->setDesignName(QStringLiteral("Closing"));
        v->openData(largeDrawing());
        draw(v);
        if (onWorker)
            ASSERT_TRUE(waitFor([&] { return cipher.entered.load() > before; }));
        else
            ASSERT_TRUE(waitFor([&] { return v->isAutosaveUnderWay(); }));
        EXPECT_TRUE(v->isAutosaveUnderWay());
        delete v;
        // The write that had begun ended before the view went.
        EXPECT_EQ(cipher.done.load(), cipher.entered.load()) << onWorker;
        EXPECT_EQ(QDir(AutoSaveStore::folder()).entryList(QDir::Files | QDir::Hidden), QStringList()) << onWorker;
        QCoreApplication::processEvents();
    }
    CSVGContext::instance().setUserSettings(QJsonObject{});
}

TEST_F(AutoSaveFixture, ACopyAskedForWhileOneIsWrittenHoldsTheDrawingAsItIs)
{
    WatchedCipher cipher;
    cipher.install();
    cipher.holdMs = 300;
    CSVGView *v = editedLargeDrawing();
    ASSERT_TRUE(waitFor([&] { return cipher.entered.load() == 1; }));
    // The worker already holds the text from before this edit. The copy asked for next has to land
    // after that one, or the older text would replace it and the comparison would fail.
    draw(v, 70);
    ASSERT_TRUE(v->autosaveNow());
    EXPECT_FALSE(v->isAutosaveUnderWay());
    EXPECT_EQ(decipher(readAll(v->autosavePath())), DocumentWriter(v->document()).utf8());
    EXPECT_EQ(QDir(AutoSaveStore::folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    CSVGContext::instance().setUserSettings(QJsonObject{});
}

// Saved while the worker writes its copy: the window does not wait for the write,
// and the copy is removed once it is written.
TEST_F(AutoSaveFixture, ADrawingSavedWhileItsCopyIsWrittenLosesTheCopy)
{
    WatchedCipher cipher;
    cipher.install();
    // Longer than the 1300 ms waited below, which in turn is longer than the one second interval.
    // A tick therefore falls while the worker is still held, and done is still 0 afterwards.
    cipher.holdMs = 2500;
    CSVGView *v = editedLargeDrawing();
    ASSERT_TRUE(waitFor([&] { return cipher.entered.load() == 1; }));
    v->setFilePath(dir.filePath("saved.svg"));
    ASSERT_TRUE(v->save());
    // The next tick drops the copy while the worker still writes it.
    QElapsedTimer tick;
    tick.start();
    ASSERT_TRUE(waitFor([&] { return v->autosavePath().isEmpty() && tick.elapsed() > 1300; }));
    EXPECT_EQ(cipher.done.load(), 0);
    EXPECT_TRUE(v->isAutosaveUnderWay());
    // When the held write ends, the view must not take its path back: the copy counts as done, yet
    // the path stays empty and the file is gone.
    ASSERT_TRUE(waitFor([&] { return !v->isAutosaveUnderWay(); }));
    EXPECT_EQ(cipher.done.load(), 1);
    EXPECT_TRUE(v->autosavePath().isEmpty());
    EXPECT_EQ(QDir(AutoSaveStore::folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    CSVGContext::instance().setUserSettings(QJsonObject{});
}
