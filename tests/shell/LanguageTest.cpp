// One language at a time: the widgets' compiled translation from the
// translations folder beside the program, the pages' table, and toolbar
// labels that fit their buttons in either language.
#include "app/CMainFrame.h"
#include "app/DialogSettings.h"
#include "app/SafeFileWrite.h"
#include "cloud/Trans.h"
#include "shell/SVGApplication.h"
#include "svg/CSVGDocument.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Switches the process between Chinese and English and compares what the user would read: reasons
// for file errors, texts looked up by context, the preferences dialog, a QML page and the main
// window's toolbars. The plain tests set the language on the application object and return to
// English through a guard object. The fixture's tests go through choose(), which switches the
// pages' translator and the main window together. The language and the installed translators
// belong to the whole process, so each test has to put them back.
SVGApplication &app()
{
    return *SVGApplication::instance();
}

QString programTranslations()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("translations"));
}

// One character between U+4E00 and U+9FFF is enough, so mixed text such as "无(&N)" counts as
// Chinese. Digits, Latin letters and full-width punctuation such as "。" (U+3002) do not.
bool hasChinese(const QString &text)
{
    return text.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]")));
}

// Leaves the process in English, as the other tests expect it.
struct EnglishAfterwards
{
    ~EnglishAfterwards() { app().setLanguage(QStringLiteral("en")); }
};

// The reasons the reader and the safe writer give, and the texts that once
// stayed English, speak the session's language.
TEST(Language, ReadAndWriteReasonsAreTranslated)
{
    EnglishAfterwards restore;
    app().setLanguage(QStringLiteral("zh_cn"));
    QTemporaryDir folder;
    CSVGDocument document;
    EXPECT_FALSE(document.openFile(folder.filePath(QStringLiteral("missing.svg"))));
    EXPECT_EQ(document.lastError(), QStringLiteral("文件或其所在文件夹不存在。"));
    EXPECT_FALSE(document.openFile(QString()));
    EXPECT_EQ(document.lastError(), QStringLiteral("没有给出文件名。"));
    QString error;
    // The target is the temporary folder itself, which exists, so the refusal is about its kind
    // and not about a missing path.
    EXPECT_FALSE(writeFileSafely(folder.path(), QByteArray("<svg/>"), &error));
    EXPECT_EQ(error, QStringLiteral("这是一个文件夹，不是文件。"));
    // Here the parent folders are missing. The writer gives the same reason as the reader does for
    // a missing file.
    EXPECT_FALSE(writeFileSafely(folder.filePath(QStringLiteral("no/such/folder/a.svg")), QByteArray("<svg/>"), &error));
    EXPECT_EQ(error, QStringLiteral("文件或其所在文件夹不存在。"));

    EXPECT_EQ(QCoreApplication::translate("CMainFrame", "The drawing %1 could not be read."), QStringLiteral("无法读取图纸 %1。"));
    EXPECT_EQ(QCoreApplication::translate("OSSUploader", "Connection closed"), QStringLiteral("连接已关闭"));
    EXPECT_TRUE(hasChinese(QCoreApplication::translate("DevicePermission", "no permission to open %1: see README, \"Connecting a cutter\"")));
    EXPECT_EQ(QCoreApplication::translate("SaveFileClass", "The storage %1 did not answer for %2 s."),
              QStringLiteral("存储服务器 %1 在 %2 秒内没有应答。"));
}

TEST(Language, WidgetTextsComeFromTheCompiledTranslation)
{
    EnglishAfterwards restore;
    app().setLanguage(QStringLiteral("zh_cn"));
    EXPECT_EQ(QCoreApplication::translate("CSVGView", "No selected pieces!"), QStringLiteral("没有选中的图形!"));
    EXPECT_EQ(QCoreApplication::translate("CMainFrame", "Cancel Measure"), QStringLiteral("取消测量"));
    EXPECT_EQ(QCoreApplication::translate("HttpRequest", "Network Error"), QStringLiteral("网络错误"));
    EXPECT_EQ(QCoreApplication::translate("UICut", "Segmented Cutting"), QStringLiteral("分段切割"));
    EXPECT_EQ(QCoreApplication::translate("UICanvas", "Canvas Setting"), QStringLiteral("画布设置"));
    EXPECT_EQ(QCoreApplication::translate("SaveFileClass", "Submitted successfully"), QStringLiteral("提交成功"));
    EXPECT_EQ(QCoreApplication::translate("UIPerspective", "Zoom In"), QStringLiteral("放大"));
    // The count replaces %n in the translated text, so 3 must appear in the Chinese sentence.
    EXPECT_EQ(QCoreApplication::translate("CMainFrame", "%n file(s) uploaded.", nullptr, 3),
              QStringLiteral("已上传 3 个文件。"));
    // Qt's own dialogs and buttons, where the system's Qt translation is installed.
    if (QFile::exists(QDir(programTranslations()).filePath(QStringLiteral("qt_zh_cn.qm")))) {
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }
    // A text the translation lacks stays as it is.
    EXPECT_EQ(QCoreApplication::translate("CMainFrame", "No such text"), QStringLiteral("No such text"));

    app().setLanguage(QStringLiteral("en"));
    // The source texts are the English ones, so getting them back shows that the Chinese
    // translation no longer answers.
    EXPECT_EQ(QCoreApplication::translate("CSVGView", "No selected pieces!"), QStringLiteral("No selected pieces!"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

TEST(Language, PreferencesDialogSpeaksChinese)
{
    EnglishAfterwards restore;
    app().setLanguage(QStringLiteral("zh_cn"));
    const DialogSettings dialog(1, nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置"));
    // Every text of the pages; flow-control names stay as they are.
    const QStringList latin = {QStringLiteral("&XON/XOFF"), QStringLiteral("RTS/CTS")};
    QStringList texts;
    // The pages are found by object names that begin with "tab_", and their labels, buttons and
    // list entries are gathered at any depth.
    for (const QWidget *page : dialog.findChildren<QWidget *>(QRegularExpression(QStringLiteral("^tab_")))) {
        for (const QLabel *label : page->findChildren<QLabel *>())
            texts << label->text();
        for (const QAbstractButton *button : page->findChildren<QAbstractButton *>())
            texts << button->text();
        // The serial port list holds the system's device names.
        for (const QComboBox *box : page->findChildren<QComboBox *>()) {
            // The name test sits in the loop condition, so the serial port list ends before its
            // first entry while other lists are read in full.
            for (int i = 0; box->objectName() != QLatin1String("comboBox_serialPort") && i < box->count(); ++i)
                texts << box->itemText(i);
        }
    }
    // Guards the loop below, which would pass without checking anything if the page names stopped
    // matching.
    EXPECT_GT(texts.size(), 60);
    for (const QString &text : texts) {
        // Only texts with a Latin letter are judged. A bare number passes, "无(&N)" passes because
        // it also holds a Chinese character, and an untranslated English label fails.
        if (text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))) && !latin.contains(text)) {
            EXPECT_TRUE(hasChinese(text)) << qPrintable(text);
        }
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("排料服务器")));
    EXPECT_TRUE(texts.contains(QStringLiteral("无(&N)")));
}

// Holds a main window and a small QML page side by side, so that one choice of language can be
// checked in both. The engine is declared before the component that is built on it, and the
// translator before the page object that binds to it; members are destroyed in the reverse order.
class LanguageSwitch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = std::make_unique<CMainFrame>(app());
        // The page's binding looks up "trans" in the root context, so the translator is attached
        // before the page is created.
        trans.attach(engine.rootContext(), programTranslations());
        // qsTr alone gives a binding nothing to watch. Reading trans.transString as well makes the
        // title evaluate again when that property signals a change.
        page.setData("import QtQml 2.12\nQtObject { property string title: qsTr(\"Data Center\") + trans.transString }",
                     QUrl());
        pageObject.reset(page.create());
        ASSERT_TRUE(pageObject) << page.errorString().toStdString();
    }
    void TearDown() override
    {
        // The page goes while the translator and engine it uses still exist. The translator is
        // then taken off the application, which would otherwise keep a pointer to a fixture
        // member.
        pageObject.reset();
        QCoreApplication::removeTranslator(&trans);
        frame.reset();
        app().setLanguage(QStringLiteral("en"));
    }

    // What the log-in page does on a choice of language.
    void choose(const char *code, const char *displayName)
    {
        // The pages' translator is chosen by the display name and the main window by the code, so
        // both arguments must name the same language.
        trans.setCurrentLang(QString::fromUtf8(displayName));
        frame->changeLanguage(QLatin1String(code));
    }

    QList<QToolBar *> toolRows() const
    {
        return {frame->block1Upper, frame->block1Lower, frame->block2Upper, frame->block2Lower, frame->editToolBar};
    }

    QQmlEngine engine;
    Trans trans;
    QQmlComponent page{&engine};
    std::unique_ptr<QObject> pageObject;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(LanguageSwitch, BothHalvesSpeakTheChosenLanguageOnly)
{
    // Chinese comes a second time so that the way back from English is checked as well as the
    // first change.
    const struct
    {
        const char *code;
        const char *displayName;
        bool chinese;
        const char *pageTitle;
        const char *cancelMeasure;
    } cases[] = {{"zh_cn", "简体中文", true, "数据中心", "取消测量"},
                 {"en", "English", false, "Data Center", "Cancel Measure"},
                 {"zh_cn", "简体中文", true, "数据中心", "取消测量"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        choose(c.code, c.displayName);
        EXPECT_EQ(pageObject->property("title").toString(), QString::fromUtf8(c.pageTitle));
        // Not in the pages' table: this one comes from the compiled translation.
        EXPECT_EQ(frame->actionCancelMeasure->text(), QString::fromUtf8(c.cancelMeasure));
        for (QToolBar *row : toolRows()) {
            for (QAction *action : row->actions()) {
                // Separators and other actions without text have nothing to translate.
                if (action->text().isEmpty())
                    continue;
                // "3D" and unit names are the same in both languages.
                const QString letters = QString(action->text()).remove(QRegularExpression(QStringLiteral("3D|\\s")));
                // With "3D" and white space removed, a Chinese label must hold a Chinese character
                // and, by the check below, no Latin letter. An English label must hold no Chinese
                // at all.
                EXPECT_EQ(hasChinese(letters), c.chinese) << qPrintable(action->text());
                if (c.chinese) {
                    EXPECT_FALSE(letters.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
                        << qPrintable(action->text());
                }
            }
        }
    }
}

TEST_F(LanguageSwitch, EveryToolbarLabelFitsItsButton)
{
    for (const auto &language : {std::make_pair("zh_cn", "简体中文"), std::make_pair("en", "English")}) {
        SCOPED_TRACE(language.first);
        choose(language.first, language.second);
        int checked = 0;
        for (QToolBar *row : toolRows()) {
            for (QAction *action : row->actions()) {
                auto *button = qobject_cast<QToolButton *>(row->widgetForAction(action));
                // Separators and embedded widgets are no QToolButton, so the cast gives null and
                // they are passed over.
                if (!button || action->text().isEmpty())
                    continue;
                ++checked;
                const QFontMetrics metrics(button->font());
                // The button shows its label with a space's margin on either side.
                const int needed = metrics.horizontalAdvance(action->text()) + 2 * metrics.horizontalAdvance(QLatin1Char(' '));
                // The first check measures the bare text: a label 60 pixels wide with a 4-pixel
                // space needs 68. The second takes the button's own size hint, which adds what the
                // style wants around the label.
                EXPECT_LE(needed, button->width()) << qPrintable(action->text());
                EXPECT_LE(button->sizeHint().width(), button->width()) << qPrintable(action->text());
            }
        }
        // Without this count, rows that lost their buttons would pass unchecked.
        EXPECT_GT(checked, 30);
        // The first block holds its rows' buttons, those shown by the user's rights too.
        QWidget *block1 = frame->block1Upper->parentWidget();
        for (QToolBar *row : {frame->block1Upper, frame->block1Lower}) {
            int width = 0;
            for (QAction *action : row->actions()) {
                QWidget *widget = row->widgetForAction(action);
                // Whether a button is visible now does not matter; only the actions listed in
                // hiddenActions are left out of the sum.
                if (widget && !frame->hiddenActions.contains(action))
                    width += widget->width();
            }
            EXPECT_LT(width, block1->width());
        }
    }
}

} // namespace
