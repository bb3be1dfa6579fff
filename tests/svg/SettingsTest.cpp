/*
 * Checks how CSVGContext looks up settings, using a real settings file in a temporary folder. A
 * lookup through value() takes the file's "hpgl" group first, then the user settings, then the
 * built-in default. The context is one instance shared by the cases, so the fixture points the
 * store at a new folder and empties the user settings and user info before a case runs. The cases
 * then change one source at a time, through the store or by writing the file directly, and look up
 * again.
 */
#include "svg/context/CSVGContext.h"
#include "svg/context/SettingsFileHold.h"
#include "QtPrinters.h"
#include "tests/support/TempSettings.h"

#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Every case gets an empty settings folder of its own.
class SettingsStore : public ::testing::Test
{
protected:
    // The folder has to exist before the store is pointed at it. A failed assertion here makes
    // gtest skip the test body, so no case runs against other settings.
    void SetUp() override
    {
        dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir->isValid());
        pointSettingsAt(dir->path());
        ctx().setUserSettings(QJsonObject());
        ctx().setUserInfo(QJsonObject());
    }
    // The context outlives the fixture, so user settings left here would reach whatever test runs
    // next.
    void TearDown() override { ctx().setUserSettings(QJsonObject()); }

    static CSVGContext &ctx() { return CSVGContext::instance(); }
    // Deletes the folder with the fixture object, which is after TearDown.
    std::unique_ptr<QTemporaryDir> dir;
};

TEST_F(SettingsStore, SourcesAnswerInOrder)
{
    // Each source gets its own number (default 2.5, user settings 2, file 3), so the result tells
    // which one answered.
    EXPECT_DOUBLE_EQ(ctx().value("PlotOvercut").toDouble(), 2.5);
    ctx().setUserSettings(QJsonObject{{"PlotOvercut", 2}});
    EXPECT_DOUBLE_EQ(ctx().value("PlotOvercut").toDouble(), 2);
    CSVGContext::openSettings()->setValue("hpgl/PlotOvercut", 3);
    EXPECT_DOUBLE_EQ(ctx().value("PlotOvercut").toDouble(), 3);
    // Removing the file's entry uncovers the user setting, not yet the default.
    CSVGContext::openSettings()->remove("hpgl/PlotOvercut");
    EXPECT_DOUBLE_EQ(ctx().value("PlotOvercut").toDouble(), 2);
    ctx().setUserSettings(QJsonObject());
    EXPECT_DOUBLE_EQ(ctx().value("PlotOvercut").toDouble(), 2.5);
    // A key outside the group "hpgl" is not a source of value().
    CSVGContext::openSettings()->setValue("PlotOvercut", 7);
    EXPECT_DOUBLE_EQ(ctx().value("PlotOvercut").toDouble(), 2.5);
}

// Lookups are served from memory, yet a write through the store or by another
// program into the file is seen by the next lookup.
TEST_F(SettingsStore, ChangedFileIsSeen)
{
    // Taken from the store, so the direct writes below hit the very file it reads.
    const QString file = CSVGContext::openSettings()->fileName();
    EXPECT_EQ(ctx().value("LineWidth").toInt(), 2);
    EXPECT_EQ(ctx().value("LineWidth").toInt(), 2);
    CSVGContext::openSettings()->setValue("hpgl/LineWidth", 5);
    EXPECT_EQ(ctx().value("LineWidth").toInt(), 5);
    EXPECT_EQ(ctx().value("LineWidth").toInt(), 5);

    // Bypasses QSettings, as another program would. Truncating drops the 5 stored before, and
    // closing flushes the text ahead of the lookup.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[hpgl]\nLineWidth=12\nPlotOvercut=4\n");
    f.close();
    EXPECT_EQ(ctx().value("LineWidth").toInt(), 12);
    EXPECT_DOUBLE_EQ(ctx().value("PlotOvercut").toDouble(), 4);

    // Remembered values must go with the file: 12 and 4 fall back to 2 and 2.5.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(ctx().value("LineWidth").toInt(), 2);
    EXPECT_DOUBLE_EQ(ctx().value("PlotOvercut").toDouble(), 2.5);
}

// A hold keeps the values read last through a run of lookups; an opening through
// the store is still seen, and a change by another program after the last hold ends.
TEST_F(SettingsStore, HeldFileIsReadAgainAfterTheHold)
{
    const QString file = CSVGContext::openSettings()->fileName();
    CSVGContext::openSettings()->setValue("hpgl/LineWidth", 3);
    EXPECT_EQ(ctx().value("LineWidth").toInt(), 3);
    // The local QFile closes on return, so the text is on disk before the next lookup.
    auto writeFile = [&file](const char *text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    {
        SettingsFileHold hold;
        {
            // Ending a nested hold must not end the outer one: the lookup after the write still
            // gives 3, not 12.
            SettingsFileHold inner;
        }
        writeFile("[hpgl]\nLineWidth=12\n");
        EXPECT_EQ(ctx().value("LineWidth").toInt(), 3);
        CSVGContext::openSettings()->setValue("hpgl/LineWidth", 5);
        EXPECT_EQ(ctx().value("LineWidth").toInt(), 5);
        // Another size than the store's own write: QSettings keeps a parsed file while
        // its size and millisecond time stay, and both can within one clock tick.
        writeFile("[hpgl]\nLineWidth=17\n");
        EXPECT_EQ(ctx().value("LineWidth").toInt(), 5);
    }
    EXPECT_EQ(ctx().value("LineWidth").toInt(), 17);
}

TEST_F(SettingsStore, DefaultsTheModelReads)
{
    EXPECT_EQ(ctx().value("CuttingLength").toInt(), 20);
    EXPECT_DOUBLE_EQ(ctx().value("CuttingGap").toDouble(), 0.2);
    EXPECT_DOUBLE_EQ(ctx().value("SegmentLength").toDouble(), 500);
    EXPECT_DOUBLE_EQ(ctx().value("PlotEnd").toDouble(), 1);
    EXPECT_EQ(ctx().value("LineWidth").toInt(), 2);
    EXPECT_EQ(ctx().value("TextWidth").toInt(), 8);
    EXPECT_DOUBLE_EQ(ctx().value("BezierFlatteningThreshold").toDouble(), 0.05);
    EXPECT_EQ(ctx().value("NestingServer").toString(), "127.0.0.1:9099");
    EXPECT_EQ(ctx().value("ImageServer").toString(), "127.0.0.1:9101");
    EXPECT_EQ(ctx().value("FillColor").toJsonArray(), (QJsonArray{80, 4, 119, 117, 156}));
    // An unknown key still converts to zero, false and empty text.
    const QVariant unknown = ctx().value("NoSuchKey");
    EXPECT_EQ(unknown.toInt(), 0);
    EXPECT_FALSE(unknown.toBool());
    EXPECT_TRUE(unknown.toString().isEmpty());
}

TEST_F(SettingsStore, PositionColorTable)
{
    const QJsonObject table = ctx().value("PositionColor").toJsonObject();
    EXPECT_EQ(table.size(), 50);
    EXPECT_TRUE(table.contains("1000") && table.contains("1038") && table.contains("2000") && table.contains("2010"));
    EXPECT_EQ(table.value("1038").toObject().value("name").toString(), "");
    EXPECT_EQ(table.value("1038").toObject().value("color").toString(), "rgb(128,128,128)");
    EXPECT_EQ(table.value("1030").toObject().value("name").toString(), "Roof");
    // A user table replaces the default one whole, without merging: 50 entries become 1.
    ctx().setUserSettings(QJsonObject{{"PositionColor", QJsonObject{{"1", QJsonObject{{"name", "x"}}}}}});
    EXPECT_EQ(ctx().value("PositionColor").toJsonObject().size(), 1);
}

TEST_F(SettingsStore, InvalidBackEndNumbersFallBackToDefaults)
{
    // Covers zero, negatives, null and text that is no number; a zero given as text is refused
    // too.
    const struct { const char *key; QJsonValue bad; double fallback; } cases[] = {
        {"SegmentLength", 0, 500}, {"SegmentLength", -5, 500}, {"SegmentLength", "abc", 500},
        {"AutoSaveInterval", 0, 60}, {"AutoSaveInterval", QJsonValue(), 60},
        {"NestingMinArea", -1, 0.01}, {"ZoomLimit", "0", 5}, {"CuttingGap", -0.5, 0.2},
    };
    for (const auto &c : cases) {
        ctx().setUserSettings(QJsonObject{{c.key, c.bad}});
        EXPECT_DOUBLE_EQ(ctx().value(c.key).toDouble(), c.fallback) << c.key;
    }
    // Valid numbers pass, also as text: "30" reads as 30.
    ctx().setUserSettings(QJsonObject{{"SegmentLength", 250}, {"AutoSaveInterval", "30"}});
    EXPECT_DOUBLE_EQ(ctx().value("SegmentLength").toDouble(), 250);
    EXPECT_EQ(ctx().value("AutoSaveInterval").toInt(), 30);
}

TEST_F(SettingsStore, UserRecordCanvasUnitAndToken)
{
    // A missing entry also converts to 0, so only isValid() tells it from a stored 0.
    EXPECT_FALSE(ctx().userInfoValue("video_auth").isValid());
    EXPECT_EQ(ctx().userInfoValue("video_auth").toInt(), 0);
    ctx().setUserInfo(QJsonObject{{"video_auth", 1}});
    EXPECT_EQ(ctx().userInfoValue("video_auth").toInt(), 1);
    EXPECT_EQ(ctx().userInfoValue("note_auth").toInt(), 0);

    EXPECT_EQ(ctx().canvasSize(), QSize(15000, 1520));
    EXPECT_EQ(ctx().unit(), 0);
    ctx().setCanvasSize(QSize(3000, 1200));
    ctx().setUnit(1);
    EXPECT_EQ(ctx().canvasSize(), QSize(3000, 1200));
    EXPECT_EQ(ctx().unit(), 1);

    ctx().setLoginToken("secret-token-123");
    EXPECT_EQ(ctx().loginToken(), "secret-token-123");
    // Pending writes must reach the disk first, or the search below could miss them.
    CSVGContext::openSettings()->sync();
    const QString file = CSVGContext::openSettings()->fileName();
    QFile f(file);
    // The file may not exist if nothing was stored, so failing to open it is no error.
    if (f.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(f.readAll().contains("secret-token-123"));
    }
    EXPECT_TRUE(file.startsWith(dir->path()));
}

TEST_F(SettingsStore, ContrastColorAndCipherKey)
{
    // Grey 151 gets black and 150 gets white, which pins the switch between them.
    EXPECT_EQ(CSVGContext::contrastColor(QColor(151, 151, 151)), QColor(Qt::black));
    EXPECT_EQ(CSVGContext::contrastColor(QColor(Qt::white)), QColor(Qt::black));
    EXPECT_EQ(CSVGContext::contrastColor(QColor(150, 150, 150)), QColor(Qt::white));
    EXPECT_EQ(CSVGContext::contrastColor(QColor(Qt::black)), QColor(Qt::white));
    // An invalid colour has the components of black, yet gets black rather than white.
    EXPECT_EQ(CSVGContext::contrastColor(QColor()), QColor(Qt::black));
    const QByteArray key = ctx().localCipherKey();
    EXPECT_EQ(key.size(), 55);
    // Repeated calls must give the same key.
    EXPECT_EQ(key, ctx().localCipherKey());
}
