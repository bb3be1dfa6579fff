/*
 * Tests the translation tables: reading them from JSON files, merging files of one language,
 * looking texts up and answering Qt's own translation calls. Some tests load the shipped folder,
 * others write small tables into a temporary one. Two lookups behave differently for a missing
 * key: trans() gives back the source text, while translate() gives a null string so that Qt can
 * ask further. Tests that attach a Trans install it for the whole application and take it out at
 * their end.
 */
#include "cloud/Trans.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tables are stored and selected by this display name, which the files carry in "lang", and not by
// a locale code.
const QString kChinese = QStringLiteral("简体中文");

// Writes one table in the form the loader reads: the language name and an array of key and value
// objects. A failed ASSERT_TRUE leaves this helper alone, so the calling test records the failure
// and runs on.
void writeTable(const QString &path, const QString &lang, const QList<QPair<QString, QString>> &entries)
{
    QJsonArray trans;
    for (const auto &entry : entries)
        trans.append(QJsonObject{{"key", entry.first}, {"value", entry.second}});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"lang", lang}, {"trans", trans}}).toJson());
}

void writeRaw(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Reads the keys without using Trans, which gives the tests an independent list to compare with.
// An unreadable file yields an empty set, which the caller has to rule out.
QSet<QString> shippedChineseKeys()
{
    QFile file(QStringLiteral(DRAVO_CLOUD_TRANSLATIONS_DIR "/language_zh.json"));
    file.open(QIODevice::ReadOnly);
    QSet<QString> keys;
    for (const QJsonValue &entry : QJsonDocument::fromJson(file.readAll()).object().value("trans").toArray())
        keys.insert(entry.toObject().value("key").toString());
    return keys;
}

TEST(Trans, ShippedChineseTable)
{
    Trans trans;
    trans.loadFolder(QStringLiteral(DRAVO_CLOUD_TRANSLATIONS_DIR));
    const QSet<QString> keys = shippedChineseKeys();
    ASSERT_FALSE(keys.isEmpty());
    ASSERT_EQ(trans.tables().size(), 2);
    const auto chinese = trans.tables().value(kChinese);
    const auto english = trans.tables().value(QStringLiteral("English"));
    EXPECT_EQ(QSet<QString>(chinese.keyBegin(), chinese.keyEnd()), keys);
    EXPECT_EQ(QSet<QString>(english.keyBegin(), english.keyEnd()), keys);
    // The keys are the English source texts, so each entry of the English table maps to itself.
    for (auto it = english.constBegin(); it != english.constEnd(); ++it)
        EXPECT_EQ(it.key(), it.value());
    EXPECT_EQ(trans.languages(), QStringList({kChinese, QStringLiteral("English")}));
    // No language was chosen before, so the loading itself made Chinese the current one.
    EXPECT_EQ(trans.currentLang(), kChinese);
    EXPECT_EQ(trans.trans(QStringLiteral("Data Center")), QStringLiteral("数据中心"));
    EXPECT_EQ(trans.trans(QStringLiteral("page")), QStringLiteral("页"));

    // The same table ships among the resources.
    QFile resource(QStringLiteral(":/Trans/language_zh.json"));
    QFile folder(QStringLiteral(DRAVO_CLOUD_TRANSLATIONS_DIR "/language_zh.json"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    ASSERT_TRUE(folder.open(QIODevice::ReadOnly));
    // Compared byte for byte, so an edit to just one of the two copies is noticed.
    EXPECT_EQ(resource.readAll(), folder.readAll());
}

TEST(Trans, LookupFallsBackToTheSource)
{
    Trans trans;
    trans.loadFolder(QStringLiteral(DRAVO_CLOUD_TRANSLATIONS_DIR));
    // No table exists for "Klingon", yet it can be selected; lookups then give the source text as
    // well.
    for (const QString &lang : {kChinese, QStringLiteral("English"), QStringLiteral("Klingon")}) {
        trans.setCurrentLang(lang);
        EXPECT_EQ(trans.trans(QStringLiteral("No such text")), QStringLiteral("No such text"));
    }
    trans.setCurrentLang(QStringLiteral("English"));
    EXPECT_EQ(trans.trans(QStringLiteral("Data Center")), QStringLiteral("Data Center"));
    // The context "ctx" plays no part: the tables are searched by the text alone.
    EXPECT_EQ(trans.translate("ctx", "Name"), QStringLiteral("Name"));
    trans.setCurrentLang(kChinese);
    EXPECT_EQ(trans.translate("ctx", "Name"), QStringLiteral("名称"));
}

// Stands in for the widgets' compiled translation installed before the tables.
class WidgetTranslator : public QTranslator
{
public:
    // Answers two texts of one context and returns a null string for the rest, which is how a
    // QTranslator says it has no translation. The tables lack "Import" but hold "Name", and the
    // answer to "Name" differs from theirs, so a result shows who gave it.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (QByteArray(context) == "CMainFrame" && QByteArray(sourceText) == "Import")
            return QStringLiteral("导入");
        if (QByteArray(context) == "CMainFrame" && QByteArray(sourceText) == "Name")
            return QStringLiteral("widget name");
        return QString();
    }
    // The base class calls itself empty while no file is loaded. The texts here are in the code,
    // so it has to say otherwise.
    bool isEmpty() const override { return false; }
};

TEST(Trans, TextsTheTablesLackAreLeftToTheNextTranslator)
{
    WidgetTranslator widgets;
    // Qt asks the translator installed last first. Installed before attach(), this one is asked
    // after the tables, and then only if they answer with a null string.
    QCoreApplication::installTranslator(&widgets);
    QQmlEngine engine;
    auto trans = std::make_unique<Trans>();
    trans->attach(engine.rootContext(), QStringLiteral(DRAVO_CLOUD_TRANSLATIONS_DIR));

    // A null answer for a missing key lets Qt ask the translator installed before.
    EXPECT_TRUE(trans->translate("CMainFrame", "Import").isNull());
    EXPECT_EQ(QCoreApplication::translate("CMainFrame", "Import"), QStringLiteral("导入"));
    // A key of the table is still answered by the table, whatever the context.
    EXPECT_EQ(QCoreApplication::translate("CMainFrame", "Name"), QStringLiteral("名称"));
    // Neither knows it: the source text.
    EXPECT_EQ(QCoreApplication::translate("CMainFrame", "No such text"), QStringLiteral("No such text"));
    // A language without a table leaves every lookup to the next translator.
    trans->setCurrentLang(QStringLiteral("Klingon"));
    EXPECT_TRUE(trans->translate("ctx", "Name").isNull());
    EXPECT_EQ(QCoreApplication::translate("CMainFrame", "Name"), QStringLiteral("widget name"));
    // The pages' own lookups are unchanged: the source when the table lacks it.
    EXPECT_EQ(trans->trans(QStringLiteral("Name")), QStringLiteral("Name"));

    trans->setCurrentLang(kChinese);
    // qsTr goes through the same chain of translators: the table answers the known text, and the
    // unknown one passes both and comes back as it was written.
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.12\nQtObject { property string known: qsTr(\"Data Center\") + trans.transString;"
                      " property string unknown: qsTr(\"No such text\") + trans.transString }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("known").toString(), QStringLiteral("数据中心"));
    EXPECT_EQ(object->property("unknown").toString(), QStringLiteral("No such text"));
    object.reset();
    // Installed translators serve the whole process, and later tests must not get texts from these
    // two.
    QCoreApplication::removeTranslator(trans.get());
    QCoreApplication::removeTranslator(&widgets);
}

TEST(Trans, FilesMergeOrderAndBadFiles)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    writeTable(folder.filePath("language_ko.json"), "Korean", {{"Name", "이름"}});
    writeTable(folder.filePath("language_es.json"), "Spanish", {{"Name", "Nombre"}});
    writeTable(folder.filePath("language_de.json"), "German", {{"Name", "Name (de)"}, {"Search", "Suche"}});
    writeTable(folder.filePath("language_zh.json"), kChinese, {{"Name", "名称"}, {"Search", "旧"}});
    writeTable(folder.filePath("language_zh_more.json"), kChinese, {{"Search", "搜索"}, {"Delete", "删除"}});
    // The content is valid, but the name does not begin with "language_", so no Italian table may
    // appear below.
    writeTable(folder.filePath("other.json"), "Italian", {{"Name", "Nome"}});
    writeRaw(folder.filePath("language_broken.json"), "{ not json");

    Trans trans;
    QSignalSpy languages(&trans, &Trans::languagesChanged);
    trans.loadFolder(dir.path());
    // One signal covers the whole folder, not one for each file that added a language.
    EXPECT_EQ(languages.count(), 1);
    const QStringList list = trans.languages();
    // Spanish, Korean, German and Chinese come from the files and English is added, which makes
    // five. The broken file adds nothing and does not stop the others.
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list.mid(0, 3), QStringList({"Spanish", "Korean", kChinese}));
    // The order behind the first three is not fixed, so the last two are compared as a set.
    EXPECT_EQ(QSet<QString>(list.begin() + 3, list.end()), QSet<QString>({"English", "German"}));
    EXPECT_EQ(trans.currentLang(), kChinese);
    // Both Chinese files merge; which of them came first is up to the listing,
    // but the entries that only one holds are all there.
    EXPECT_EQ(trans.tables().value(kChinese).size(), 3);
    EXPECT_EQ(trans.trans("Delete"), QStringLiteral("删除"));
    // The English table comes from the Chinese one.
    EXPECT_EQ(trans.tables().value("English").size(), 3);
    EXPECT_FALSE(trans.tables().contains("Italian"));

    // Loading the same folder again changes nothing and emits no list change.
    trans.loadFolder(dir.path());
    EXPECT_EQ(languages.count(), 1);
}

TEST(Trans, LaterFileWinsForASharedKey)
{
    QTemporaryDir dir;
    writeTable(dir.filePath("a.json"), "German", {{"Search", "Alt"}, {"Name", "Name"}});
    writeTable(dir.filePath("b.json"), "German", {{"Search", "Suche"}});
    Trans trans;
    QString lang;
    // load() takes a file of any name, unlike loadFolder(), and the calls fix the order, so the
    // winner is certain here.
    ASSERT_TRUE(trans.load(lang, dir.filePath("a.json")));
    ASSERT_TRUE(trans.load(lang, dir.filePath("b.json")));
    EXPECT_EQ(lang, QStringLiteral("German"));
    EXPECT_EQ(trans.tables().value("German").value("Search"), QStringLiteral("Suche"));
    // The second file replaces "Search" and leaves "Name" of the first in place: merging works by
    // key, not by table.
    EXPECT_EQ(trans.tables().value("German").size(), 2);
}

TEST(Trans, LoadEdgeCases)
{
    QTemporaryDir dir;
    writeRaw(dir.filePath("array.json"), "[1, 2, 3]");

    Trans trans;
    QSignalSpy loaded(&trans, &Trans::langLoaded);
    QString lang = QStringLiteral("before");
    // Valid JSON that is no object still counts as loaded: the result is true and the signal
    // comes, but the language name is emptied and no table is made.
    EXPECT_TRUE(trans.load(lang, dir.filePath("array.json")));
    EXPECT_TRUE(lang.isEmpty());
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_TRUE(trans.tables().isEmpty());

    lang = QStringLiteral("before");
    // A missing file gives false and no signal. The name is emptied here too, so the caller is not
    // left with the old "before".
    EXPECT_FALSE(trans.load(lang, dir.filePath("missing.json")));
    EXPECT_TRUE(lang.isEmpty());
    EXPECT_EQ(loaded.count(), 1);
}

TEST(Trans, MissingFolderFallsBackToEnglish)
{
    Trans trans;
    QSignalSpy languages(&trans, &Trans::languagesChanged);
    QSignalSpy folder(&trans, &Trans::folderLoaded);
    trans.loadFolder(QStringLiteral("/nonexistent/translations"));
    EXPECT_TRUE(trans.tables().isEmpty());
    EXPECT_TRUE(trans.languages().isEmpty());
    // The list was empty and stays empty, so it has not changed; folderLoaded still comes, once.
    EXPECT_EQ(languages.count(), 0);
    EXPECT_EQ(folder.count(), 1);
    // English becomes current although it has no table, and the lookup below falls back to the
    // source text.
    EXPECT_EQ(trans.currentLang(), QStringLiteral("English"));
    EXPECT_EQ(trans.trans(QStringLiteral("Name")), QStringLiteral("Name"));
}

TEST(Trans, QmlBindingsFollowTheLanguage)
{
    QQmlEngine engine;
    auto trans = std::make_unique<Trans>();
    trans->attach(engine.rootContext(), QStringLiteral(DRAVO_CLOUD_TRANSLATIONS_DIR));
    QQmlComponent component(&engine);
    // qsTr alone gives QML no property to watch. Reading trans.transString makes the binding run
    // again when the language changes, and as the results below show, it adds nothing to the text.
    component.setData("import QtQml 2.12\nQtObject { property string text: qsTr(\"Data Center\") + trans.transString }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("text").toString(), QStringLiteral("数据中心"));

    QSignalSpy changed(trans.get(), &Trans::currentLangChanged);
    // Choosing the language that is already current emits nothing.
    trans->setCurrentLang(kChinese);
    EXPECT_EQ(changed.count(), 0);
    trans->setCurrentLang(QStringLiteral("English"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(object->property("text").toString(), QStringLiteral("Data Center"));
    trans->setCurrentLang(kChinese);
    EXPECT_EQ(object->property("text").toString(), QStringLiteral("数据中心"));
    QCoreApplication::removeTranslator(trans.get());
}

} // namespace
