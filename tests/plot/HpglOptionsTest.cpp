/*
 * Checks how HpglOptions gets its values: from an argument list, from the settings together with a
 * machine record, and from the process-wide shared record. The helpers feed a map of settings and
 * a JSON text through buildArguments and parse, and the tests compare the resulting fields. Table
 * defaults apply where the list has no item for an option, and a machine record can override what
 * the settings say. The last test uses that route as the yardstick for fromSettings, which must
 * give the same fields directly.
 */
#include "plot/DeviceRecord.h"
#include "plot/HpglOptions.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// The built-in defaults of the settings keys the builder reads.
QMap<QString, QVariant> defaultSettings()
{
    // Pen, force, speed and the window values have no key here: the pen comes from the table of
    // defaults, the others from the machine record.
    return {{"PlotResolutionX", 1016},  {"PlotResolutionY", 1016}, {"PlotRotation", 0},
            {"PlotMirrorX", false},     {"PlotMirrorY", false},    {"PlotOvercut", 2.5},
            {"PlotPrecut", false},      {"toolOffset", 0},         {"PlotFlat", 1.2},
            {"PlotAutoAlign", false}};
}

HpglOptions::SettingLookup lookup(const QMap<QString, QVariant> &settings)
{
    // The map is captured by value, so the lookup stays usable when the caller's map is gone. An
    // unknown key gives an invalid QVariant, which is how the empty settings further down behave.
    return [settings](const QString &key) { return settings.value(key); };
}

DeviceRecord record(const char *json)
{
    // Text that is not a JSON object would give an empty record, the same as "{}", so a typing
    // error in a case looks like a record without overrides.
    return DeviceRecord(QJsonDocument::fromJson(json).object());
}

// The full way through text: settings and record become an argument list, which is then parsed.
// The path is there because buildArguments puts it into the list.
HpglOptions build(const QMap<QString, QVariant> &settings, const char *json)
{
    return HpglOptions::parse(HpglOptions::buildArguments(lookup(settings), record(json), "/tmp/a.svg"));
}

} // namespace

TEST(HpglOptions, TableDefaultsWhenNothingIsGiven)
{
    // The list holds just the program name, so each field shows its table default. These differ
    // from the default settings, for example overcut 1.0 here and 2.5 there.
    const HpglOptions o = HpglOptions::parse({"prog"});
    EXPECT_EQ(o.resolutionX, 1016.0);
    EXPECT_EQ(o.resolutionY, 1016.0);
    EXPECT_EQ(o.pen, 1);
    EXPECT_EQ(o.force, 24);
    EXPECT_EQ(o.speed, 20);
    EXPECT_EQ(o.orientation, 90);
    EXPECT_FALSE(o.mirrorX);
    EXPECT_FALSE(o.mirrorY);
    EXPECT_FALSE(o.center);
    EXPECT_EQ(o.overcut, 1.0);
    EXPECT_TRUE(o.precut);
    EXPECT_EQ(o.flat, 1.2);
    EXPECT_TRUE(o.autoAlign);
    EXPECT_EQ(o.toolOffset, 0.25);
    EXPECT_FALSE(o.windowcutting);
    EXPECT_EQ(o.CuttingLength, 20.0);
    EXPECT_EQ(o.CuttingGap, 0.2);
}

TEST(HpglOptions, ArgumentListFromDefaultSettings)
{
    // An empty record still yields items for force, speed and the window values, with 0 or an
    // empty text. The file path stands in the middle, and the items after it count as options too.
    const QStringList args = HpglOptions::buildArguments(lookup(defaultSettings()), DeviceRecord(), "/tmp/a.svg");
    const QStringList expected{"--resolutionX=1016", "--resolutionY=1016", "--orientation=0",
                               "--mirrorX=false",    "--mirrorY=false",    "--overcut=2.5",
                               "--precut=false",     "--toolOffset=0",     "--flat=1.2",
                               "--autoAlign=false",  "/tmp/a.svg",         "--force=0",
                               "--speed=0",          "--windowcutting=",   "--CuttingLength=0",
                               "--CuttingGap=0"};
    // Compares the order as well. It matters because parse takes the first item for the program
    // name.
    EXPECT_EQ(args, expected);
}

TEST(HpglOptions, DefaultSettingsGiveTheEverydayConversion)
{
    const HpglOptions o = build(defaultSettings(), "{}");
    EXPECT_EQ(o.resolutionX, 1016.0);
    EXPECT_EQ(o.pen, 1);
    // 0 and not the table's 24, because the list spells out --force=0. The pen is not in the list
    // and so keeps its table value 1.
    EXPECT_EQ(o.force, 0);
    EXPECT_EQ(o.speed, 0);
    EXPECT_EQ(o.orientation, 0);
    EXPECT_FALSE(o.center);
    EXPECT_EQ(o.overcut, 2.5);
    EXPECT_FALSE(o.precut);
    EXPECT_EQ(o.toolOffset, 0.0);
    EXPECT_EQ(o.flat, 1.2);
    EXPECT_FALSE(o.autoAlign);
    EXPECT_FALSE(o.windowcutting);
    EXPECT_EQ(o.CuttingLength, 0.0);
    EXPECT_EQ(o.CuttingGap, 0.0);
}

// The list from buildArguments starts with --resolutionX, which parse skips as the program name.
// So 500 for X has no effect and the table's 1016 stays, while 500 for Y, the second item, is
// taken.
TEST(HpglOptions, FirstItemIsTheProgramName)
{
    auto s = defaultSettings();
    s["PlotResolutionX"] = 500;
    s["PlotResolutionY"] = 500;
    const HpglOptions o = build(s, "{}");
    EXPECT_EQ(o.resolutionX, 1016.0);
    EXPECT_EQ(o.resolutionY, 500.0);
}

// A machine record and the fields it must lead to on top of the default settings. Where the record
// has no say the row repeats what those settings give: 2.5, false, 0, 1.2.
struct RecordCase
{
    const char *json;
    double overcut;
    bool precut;
    double toolOffset;
    double flat;
    bool windowcutting;
    // Expected CuttingLength; gap below is the expected CuttingGap.
    double runLength;
    double gap;
};

class HpglOptionsRecord : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(HpglOptionsRecord, Overrides)
{
    const RecordCase &c = GetParam();
    const HpglOptions o = build(defaultSettings(), c.json);
    EXPECT_DOUBLE_EQ(o.overcut, c.overcut) << c.json;
    EXPECT_EQ(o.precut, c.precut) << c.json;
    EXPECT_DOUBLE_EQ(o.toolOffset, c.toolOffset) << c.json;
    EXPECT_DOUBLE_EQ(o.flat, c.flat) << c.json;
    EXPECT_EQ(o.windowcutting, c.windowcutting) << c.json;
    EXPECT_DOUBLE_EQ(o.CuttingLength, c.runLength) << c.json;
    EXPECT_DOUBLE_EQ(o.CuttingGap, c.gap) << c.json;
}

// The JSON type decides whether a value counts. Overcut, offset and flatness accept a number or
// numeric text, so "3.5" works while true leaves 2.5. isprecut must be a JSON boolean, whereas
// windowcutting must be exactly the text "true". CuttingLength must be a number: "20" as text
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, HpglOptionsRecord,
    ::testing::Values(
        RecordCase{R"({"overcut":"3.5"})", 3.5, false, 0, 1.2, false, 0, 0},
        RecordCase{R"({"overcut":true})", 2.5, false, 0, 1.2, false, 0, 0},
        RecordCase{R"({"overcut":0})", 0, false, 0, 1.2, false, 0, 0},
        RecordCase{R"({"isprecut":"true"})", 2.5, false, 0, 1.2, false, 0, 0},
        RecordCase{R"({"isprecut":true})", 2.5, true, 0, 1.2, false, 0, 0},
        RecordCase{R"({"offsetcorrect":0.25,"curveflat":"2"})", 2.5, false, 0.25, 2, false, 0, 0},
        RecordCase{R"({"offsetcorrect":"x"})", 2.5, false, 0, 1.2, false, 0, 0},
        RecordCase{R"({"windowcutting":true,"CuttingLength":20,"CuttingGap":0.2})", 2.5, false, 0, 1.2, false, 20, 0.2},
        RecordCase{R"({"windowcutting":"true","CuttingLength":20,"CuttingGap":0.2})", 2.5, false, 0, 1.2, true, 20, 0.2},
        RecordCase{R"({"windowcutting":"True"})", 2.5, false, 0, 1.2, false, 0, 0},
        RecordCase{R"({"windowcutting":"true","CuttingLength":"20"})", 2.5, false, 0, 1.2, true, 0, 0},
        // A fractional run length is carried, not turned into 0.
        RecordCase{R"({"windowcutting":"true","CuttingLength":12.75,"CuttingGap":0.35})", 2.5, false, 0, 1.2, true, 12.75, 0.35}));

TEST(HpglOptions, ValueConversionRules)
{
    const HpglOptions o = HpglOptions::parse({"prog", "--force=20.5", "--speed=abc", "--mirrorX=True", "--mirrorY=true",
                                              "--center=true", "--flat=x", "--CuttingLength=7.5", "file.svg"});
    // A value that does not convert gives 0, not the table default: "20.5" is no whole number, so
    // force is 0 and neither 20 nor 24.
    EXPECT_EQ(o.force, 0);
    EXPECT_EQ(o.speed, 0);
    // The comparison is case-sensitive, so "True" counts as false.
    EXPECT_FALSE(o.mirrorX);
    EXPECT_TRUE(o.mirrorY);
    EXPECT_TRUE(o.center);
    EXPECT_EQ(o.flat, 0.0);
    EXPECT_EQ(o.CuttingLength, 7.5);
}

TEST(HpglOptions, UnknownItemsNeverEndTheProgram)
{
    // The unknown item is passed over and reading goes on behind it: overcut becomes 3, and fields
    // that are not named keep their defaults.
    const HpglOptions o = HpglOptions::parse({"prog", "--bogus=1", "--overcut=3"});
    EXPECT_EQ(o.resolutionY, 1016.0);
    EXPECT_EQ(o.overcut, 3.0);
}

TEST(HpglOptions, NumbersInShortestForm)
{
    EXPECT_EQ(HpglOptions::formatNumber(2.5), "2.5");
    EXPECT_EQ(HpglOptions::formatNumber(1016), "1016");
    EXPECT_EQ(HpglOptions::formatNumber(0.25), "0.25");
    // The sum is not exactly 0.3, so it takes 17 digits to read back as the same double. Shorter
    // text would change a value on its way through the argument list.
    EXPECT_EQ(HpglOptions::formatNumber(0.1 + 0.2), "0.30000000000000004");
}

TEST(HpglOptions, SharedRecordIsHandedOutAsCopies)
{
    // shared() returns a value, so changes reach the process-wide record through setShared() and
    // not through a copy.
    HpglOptions mine = HpglOptions::shared();
    mine.CuttingLength = 33;
    mine.CuttingGap = 0.5;
    HpglOptions::setShared(mine);
    HpglOptions copy = HpglOptions::shared();
    copy.CuttingLength = 1;
    EXPECT_EQ(copy.CuttingGap, 0.5);
    EXPECT_EQ(HpglOptions::shared().CuttingLength, 33.0);
    // Puts the defaults back, as the record outlives this test and others in the same process read
    // it.
    HpglOptions::setShared(HpglOptions());
}

// The options of a conversion filled from the settings and the machine
// record are what the parsed argument list gave, field by field.
TEST(HpglOptions, FilledFromTheSettingsAsTheParsedArgumentsGive)
{
    auto changed = defaultSettings();
    // Must not show up in the result: the parsed list drops its first item, so fromSettings has to
    // give 1016 here too.
    changed["PlotResolutionX"] = 500;
    changed["PlotResolutionY"] = 1200.5;
    changed["PlotRotation"] = 270;
    changed["PlotMirrorX"] = true;
    // A text where the default settings hold a boolean; the overcut below is likewise a text
    // instead of a number.
    changed["PlotMirrorY"] = "true";
    changed["PlotOvercut"] = "1.75";
    changed["PlotPrecut"] = true;
    changed["toolOffset"] = 0.3;
    changed["PlotFlat"] = 0.1 + 0.2;
    changed["PlotAutoAlign"] = true;
    // The third map is empty, so each lookup gives an invalid QVariant. With the eight records
    // this makes 24 combinations.
    const QList<QMap<QString, QVariant>> settings{defaultSettings(), changed, {}};
    // Mixes right and wrong JSON types with extreme numbers: 1e-7 and 1e300 must come through the
    // text form unchanged to match the direct way.
    const char *records[] = {
        "{}",
        R"({"overcut":"3.5","isprecut":"true","offsetcorrect":"x","curveflat":true})",
        R"({"overcut":0,"isprecut":true,"offsetcorrect":0.25,"curveflat":"2"})",
        R"({"overcut":1e-7,"offsetcorrect":"0.5","curveflat":0.8,"isprecut":false})",
        R"({"windowcutting":true,"CuttingLength":20,"CuttingGap":0.2})",
        R"({"windowcutting":"true","CuttingLength":12.75,"CuttingGap":0.35})",
        R"({"windowcutting":"True","CuttingLength":"20","CuttingGap":"0.2"})",
        R"({"windowcutting":"false","CuttingLength":-3,"CuttingGap":1e300})",
    };
    for (const auto &s : settings) {
        for (const char *json : records) {
            // The parsed argument list is the reference. A change to buildArguments or parse
            // therefore has to be repeated in fromSettings, or this test fails.
            const HpglOptions want = build(s, json);
            const HpglOptions got = HpglOptions::fromSettings(lookup(s), record(json));
            const QString where = QStringLiteral("%1 with %2 settings").arg(json).arg(s.size());
            // The doubles are compared exactly, which works because the list carries them in a
            // form that reads back to the same value.
            EXPECT_EQ(got.resolutionX, want.resolutionX) << where.toStdString();
            EXPECT_EQ(got.resolutionY, want.resolutionY) << where.toStdString();
            EXPECT_EQ(got.pen, want.pen) << where.toStdString();
            EXPECT_EQ(got.force, want.force) << where.toStdString();
            EXPECT_EQ(got.speed, want.speed) << where.toStdString();
            EXPECT_EQ(got.orientation, want.orientation) << where.toStdString();
            EXPECT_EQ(got.mirrorX, want.mirrorX) << where.toStdString();
            EXPECT_EQ(got.mirrorY, want.mirrorY) << where.toStdString();
            EXPECT_EQ(got.center, want.center) << where.toStdString();
            EXPECT_EQ(got.flat, want.flat) << where.toStdString();
            EXPECT_EQ(got.overcut, want.overcut) << where.toStdString();
            EXPECT_EQ(got.toolOffset, want.toolOffset) << where.toStdString();
            EXPECT_EQ(got.precut, want.precut) << where.toStdString();
            EXPECT_EQ(got.autoAlign, want.autoAlign) << where.toStdString();
            EXPECT_EQ(got.windowcutting, want.windowcutting) << where.toStdString();
            EXPECT_EQ(got.CuttingLength, want.CuttingLength) << where.toStdString();
            EXPECT_EQ(got.CuttingGap, want.CuttingGap) << where.toStdString();
        }
    }
}
