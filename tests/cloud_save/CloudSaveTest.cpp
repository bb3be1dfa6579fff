#include "../plot_dialog/PlotDialogSupport.h"
#include "svg/DocumentWriter.h"

#include "CloudTestHost.h"
#include "SaveDialogDriver.h"
#include "app/CMainFrame.h"
#include "app/CSVGView.h"
#include "app/MainFrameHost.h"
#include "app/PastePreview.h"
#include "cloud/ObjectStorage.h"
#include "cloud/OpenMyshare.h"
#include "cloud/SaveFile.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The C locale before the application starts: nothing may depend on the local 8-bit encoding.
const bool g_cLocale = [] {
    qputenv("LANG", "C");
    qputenv("LC_ALL", "C");
    return true;
}();


const QString kDrawing = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
    "width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 80\"><rect x=\"10\" y=\"10\" width=\"40\" height=\"30\" "
    "fill=\"none\" stroke=\"#000\"/><text x=\"5\" y=\"70\">\u524d\u95e8\u677f \u00e9</text></svg>");

class CloudSaveFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standIn.start());
        CSVGContext::instance().setUserInfo(QJsonObject{{"media_area", 1}});
    }
    void TearDown() override { CSVGContext::instance().setUserInfo(QJsonObject()); }

    QJsonArray designs()
    {
        return standIn.call(QStringLiteral("template/myTemplateNew"), {{"keywords", ""}, {"limit", "20"}, {"page", "1"}},
                            standIn.token)["data"]
            .toObject()["data"]
            .toArray();
    }

    QString save(SaveFile &dialog, const QString &name, const char *button, PromptRecorder &answerer)
    {
        return saveThroughDialog(dialog, name, button, answerer);
    }

    StandIn standIn;
};

TEST_F(CloudSaveFixture, SavedDesignIsStoredListedSharedAndReopened)
{
    CloudTestHost host;
    CMainFrame frame(host);
    CSVGView *view = frame.currentView;
    ASSERT_TRUE(view);
    view->document().loadFromText(kDrawing, false);
    const QString text = view->document().toSvgText();
    const QImage thumbnail = view->thumbnailImage();
    EXPECT_EQ(thumbnail.size(), QSize(300, 300));

    SaveFile dialog;
    dialog.setDocument(text, thumbnail);
    PromptRecorder answerer;
    EXPECT_EQ(save(dialog, QString::fromUtf8("\u95e8 plan"), "save", answerer), QString());
    EXPECT_EQ(answerer.texts, QStringList{"Submitted successfully"});
    // The progress went all the way: the design's bytes and the thumbnail's.
    const auto *progress = dialog.findChild<QProgressBar *>(QStringLiteral("progress"));
    ASSERT_TRUE(progress);
    EXPECT_GT(progress->maximum(), text.toUtf8().size());
    EXPECT_EQ(progress->value(), progress->maximum());

    const QJsonArray list = designs();
    ASSERT_EQ(list.size(), 1);
    const QJsonObject design = list.first().toObject();
    EXPECT_EQ(design["name"].toString(), QString::fromUtf8("\u95e8 plan"));
    EXPECT_EQ(StandIn::fetch(design["turl"].toString()), text.toUtf8());
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(StandIn::fetch(design["image"].toString()), "PNG"));
    EXPECT_EQ(stored.size(), QSize(300, 300));

    // Opening the listed design's address gives the same text.
    frame.sendnewfiledata(design["turl"].toString(), QStringLiteral("again"));
    ASSERT_TRUE(waitUntil([&] { return frame.currentView && frame.currentView->designName() == "again"; }));
    EXPECT_EQ(frame.currentView->document().toSvgText(), text);

    // Shared, then opened through the share dialog by its code.
    const QJsonObject shared = standIn.call(QStringLiteral("template/share"),
                                            {{"id", QString::number(design["id"].toInt())}, {"type", "share"}},
                                            standIn.token)["data"]
                                   .toObject();
    auto *share = new OpenMyshare(&frame);
    QObject::connect(share, &OpenMyshare::sendData, &frame, &CMainFrame::getShareData);
    QTest::keyClicks(share->findChild<QLineEdit *>("shareCode"), shared["share_code"].toString());
    QTest::keyClicks(share->findChild<QLineEdit *>("password"), shared["password"].toString());
    share->findChild<QPushButton *>("save")->click();
    ASSERT_TRUE(waitUntil([&] { return frame.currentView && frame.currentView->designName() == design["name"].toString(); }));
    EXPECT_EQ(frame.currentView->document().toSvgText(), text);
    EXPECT_TRUE(frame.currentView->filePath().isEmpty());
    EXPECT_TRUE(share->findChild<QLineEdit *>("shareCode")->text().isEmpty());
}

TEST_F(CloudSaveFixture, RefusedSavesShowTheFailureAndListNothing)
{
    struct Row
    {
        const char *what;
        int area;
        QString token;
        bool serverDown;
    } rows[] = {
        {"bad token", 1, QStringLiteral("not-a-token"), false},
        {"no storage area", 0, QString(), false},
        {"second storage service, no signature server", 2, QString(), false},
        {"server down", 1, QString(), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CSVGContext::instance().setUserInfo(QJsonObject{{"media_area", row.area}});
        CSVGContext::instance().setLoginToken(row.token.isEmpty() ? standIn.token : row.token);
        const QString apiUrl = BackendService::apiBaseUrl();
        if (row.serverDown)
            CSVGContext::openSettings()->setValue(QLatin1String(BackendService::ApiBaseUrlKey),
                                                  QStringLiteral("http://127.0.0.1:9/api/"));
        SaveFile dialog;
        dialog.setDocument(kDrawing, QImage(300, 300, QImage::Format_ARGB32));
        PromptRecorder answerer;
        const QString outcome = save(dialog, QStringLiteral("x"), "cover", answerer);
        CSVGContext::openSettings()->setValue(QLatin1String(BackendService::ApiBaseUrlKey), apiUrl);
        CSVGContext::instance().setLoginToken(standIn.token);
        EXPECT_FALSE(outcome.isEmpty());
        EXPECT_FALSE(answerer.saw("Submitted successfully"));
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_EQ(answerer.texts.first(), outcome);
        EXPECT_TRUE(designs().isEmpty());
    }
}

TEST_F(CloudSaveFixture, EmptyNameSendsNothingAndNeverClosesTheDialog)
{
    for (const char *button : {"save", "cover"}) {
        SCOPED_TRACE(button);
        SaveFile dialog;
        dialog.setDocument(kDrawing, QImage(300, 300, QImage::Format_ARGB32));
        dialog.show();
        PromptRecorder answerer;
        dialog.findChild<QPushButton *>(button)->click();
        QTest::qWait(50);
        EXPECT_EQ(answerer.texts, QStringList{"The file name cannot be empty."});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.isBusy());
        EXPECT_TRUE(designs().isEmpty());
    }
}

// "Overwrite Existing File" replaces the account's design of the typed name:
// the list keeps one entry of it, holding the new drawing; others stay.
TEST_F(CloudSaveFixture, OverwriteReplacesTheDesignOfTheSameName)
{
    const QString first = kDrawing;
    QString second = kDrawing;
    second.replace(QStringLiteral("width=\"40\""), QStringLiteral("width=\"60\""));
    PromptRecorder answerer;
    const auto saveAs = [&](const QString &text, const QString &name, const char *button) {
        SaveFile dialog;
        dialog.setDocument(text, QImage(300, 300, QImage::Format_ARGB32));
        return save(dialog, name, button, answerer);
    };
    ASSERT_EQ(saveAs(first, QStringLiteral("door"), "save"), QString());
    ASSERT_EQ(saveAs(first, QStringLiteral("door left"), "save"), QString());
    ASSERT_EQ(designs().size(), 2);

    ASSERT_EQ(saveAs(second, QStringLiteral("door"), "cover"), QString());
    QJsonArray list = designs();
    ASSERT_EQ(list.size(), 2);
    QMap<QString, QByteArray> stored;
    for (const QJsonValue &design : list)
        stored.insert(design["name"].toString(), StandIn::fetch(design["turl"].toString()));
    EXPECT_EQ(stored.keys(), (QStringList{"door", "door left"}));
    EXPECT_EQ(stored.value("door"), second.toUtf8());
    EXPECT_EQ(stored.value("door left"), first.toUtf8());

    // Nothing of that name yet: the overwrite saves a new entry.
    ASSERT_EQ(saveAs(second, QStringLiteral("roof"), "cover"), QString());
    EXPECT_EQ(designs().size(), 3);
    EXPECT_EQ(answerer.texts, QStringList(QVector<QString>(4, QStringLiteral("Submitted successfully")).toList()));
}

// Runs the window's save command; when the cloud dialog opens, types the
// name and presses "Save". A failed save leaves the dialog open: it is
// closed then, as the user would.
QString saveFromWindow(CMainFrame &frame, const QString &name)
{
    QString outcome = QStringLiteral("<none>");
    QPointer<SaveFile> driven;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<SaveFile *>(QApplication::activeModalWidget());
        if (!dialog || dialog == driven)
            return;
        driven = dialog;
        QObject::connect(dialog, &SaveFile::saveFinished, dialog, [&outcome, dialog](const QString &failure) {
            outcome = failure;
            if (!failure.isEmpty())
                QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        dialog->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(name);
        dialog->findChild<QPushButton *>(QStringLiteral("save"))->click();
    });
    driver.start(20);
    frame.fileSave();
    return outcome;
}

// A save the storage and the back end confirmed leaves the drawing as a save
// to a file does: unmodified, and closing its tab asks nothing. A failed one
// leaves it modified and unchanged.
TEST_F(CloudSaveFixture, ConfirmedCloudSaveMarksTheTabSavedAFailedOneDoesNot)
{
    CloudTestHost host;
    CMainFrame frame(host);
    CSVGView *view = frame.currentView;
    ASSERT_TRUE(view);
    view->document().loadFromText(kDrawing, false);
    view->document().setModified(true);
    const QByteArray drawing = DocumentWriter(view->document()).utf8();
    PromptRecorder answerer;

    CSVGContext::openSettings()->setValue(QLatin1String(ObjectStorage::UploadUrlKey),
                                          QStringLiteral("http://127.0.0.1:9/storage/upload"));
    EXPECT_FALSE(saveFromWindow(frame, QStringLiteral("plan")).isEmpty());
    CSVGContext::openSettings()->remove(QLatin1String(ObjectStorage::UploadUrlKey));
    EXPECT_TRUE(view->document().isModified());
    EXPECT_EQ(DocumentWriter(view->document()).utf8(), drawing);
    EXPECT_TRUE(designs().isEmpty());

    EXPECT_EQ(saveFromWindow(frame, QStringLiteral("plan")), QString());
    EXPECT_EQ(answerer.texts.last(), QStringLiteral("Submitted successfully"));
    // (Still modified, the close below would wait for an answer.)
    ASSERT_FALSE(view->document().isModified());
    EXPECT_EQ(DocumentWriter(view->document()).utf8(), drawing);
    ASSERT_EQ(designs().size(), 1);
    const int boxes = answerer.texts.size();
    EXPECT_TRUE(frame.confirmCloseTab(view));
    EXPECT_EQ(answerer.texts.size(), boxes);
}

TEST(CloudSaveNames, BaseNamesAreTimeAndTenLetters)
{
    const QString save = SaveFile::baseName(false);
    const QString cover = SaveFile::baseName(true);
    EXPECT_TRUE(QRegularExpression("^\\d{12}[a-z]{10}$").match(save).hasMatch()) << save.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d{10}[a-z]{10}$").match(cover).hasMatch()) << cover.toStdString();
    EXPECT_NE(SaveFile::baseName(true).right(10), SaveFile::baseName(true).right(10));
}

} // namespace
