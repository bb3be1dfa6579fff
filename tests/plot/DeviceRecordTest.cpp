/*
 * Checks how a device record turns loosely typed JSON into typed values. Most tests parse a JSON
 * literal through fromJson and read it back through the getters. Plain fields fall back to zero,
 * false or empty text when the key is absent or has the wrong type. Override fields return an
 * optional instead, so a caller can tell "not given" from a given zero or false. The last test
 * shows that a record converts to and from a plain QJsonObject.
 */
#include "plot/DeviceRecord.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Text that does not parse yields an empty object and not an error, so a typo in a literal looks
// like a record full of defaults.
DeviceRecord fromJson(const char *text)
{
    return DeviceRecord(QJsonDocument::fromJson(text).object());
}

} // namespace

TEST(DeviceRecord, ReadsTheBackEndFields)
{
    const DeviceRecord r = fromJson(R"({"name":"Cutter A","model":"X-60","id":14,"type":2,"section":2,
        "firstletter":"C","pidvidcon":"0403,6001;1a86,7523","start_code":"IN;Ä","end_code":"@",
        "vid":"0403","baudrate":"9600","parity":"0","databit":"8","stopbit":"1","flowControl":"Hardware",
        "factory":"{a};{b}","is_serial_device":true,"is_usb_device":true,"pid":"6001"})");
    EXPECT_EQ(r.name(), "Cutter A");
    EXPECT_EQ(r.model(), "X-60");
    EXPECT_EQ(r.id(), 14);
    EXPECT_EQ(r.type(), 2);
    EXPECT_EQ(r.section(), 2);
    EXPECT_EQ(r.firstLetter(), "C");
    EXPECT_EQ(r.pidVidCon(), "0403,6001;1a86,7523");
    // The one character Ä leaves as its two UTF-8 bytes, C3 84; the codes are bytes for the
    // device, not text.
    EXPECT_EQ(r.startCode(), QByteArray("IN;\xC3\x84"));
    EXPECT_EQ(r.endCode(), QByteArray("@"));
    EXPECT_EQ(r.vid(), "0403");
    EXPECT_EQ(r.baudrate(), "9600");
    EXPECT_EQ(r.parity(), "0");
    EXPECT_EQ(r.databit(), "8");
    EXPECT_EQ(r.stopbit(), "1");
    EXPECT_EQ(r.flowControl(), "Hardware");
    EXPECT_EQ(r.factory(), "{a};{b}");
    EXPECT_TRUE(r.isSerialDevice());
    EXPECT_TRUE(r.isUsbDevice());
    EXPECT_EQ(r.pid(), "6001");
}

TEST(DeviceRecord, EmptyRecordReadsDefaults)
{
    const DeviceRecord r;
    EXPECT_EQ(r.id(), 0);
    EXPECT_EQ(r.type(), 0);
    EXPECT_EQ(r.section(), 0);
    EXPECT_TRUE(r.name().isEmpty());
    EXPECT_TRUE(r.startCode().isEmpty());
    EXPECT_FALSE(r.isUsbDevice());
    EXPECT_FALSE(r.isSerialDevice());
    // Empty optionals, not zeros: the record has no opinion on these values.
    EXPECT_FALSE(r.overcut().has_value());
    EXPECT_FALSE(r.isPrecut().has_value());
    EXPECT_FALSE(r.offsetCorrect().has_value());
    EXPECT_FALSE(r.curveFlat().has_value());
    EXPECT_TRUE(r.windowCutting().isEmpty());
    EXPECT_EQ(r.cuttingLength(), 0.0);
    EXPECT_EQ(r.cuttingGap(), 0.0);
}

TEST(DeviceRecord, WrongJsonTypesReadAsDefaults)
{
    const DeviceRecord r = fromJson(R"({"id":"14","type":true,"section":2.5,"name":7,"vid":null,
        "is_usb_device":"true","is_serial_device":1,"CuttingLength":"20","CuttingGap":[1],
        "windowcutting":true,"start_code":{"a":1}})");
    EXPECT_EQ(r.id(), 0);          // text instead of number: no model-specific case
    // A boolean is not converted to a number, so true reads as 0 and not 1.
    EXPECT_EQ(r.type(), 0);
    EXPECT_EQ(r.section(), 0);     // not an integer
    EXPECT_TRUE(r.name().isEmpty());
    EXPECT_TRUE(r.vid().isEmpty());
    EXPECT_FALSE(r.isUsbDevice());
    EXPECT_FALSE(r.isSerialDevice());
    // Text is refused here, although overcut accepts a number written as text.
    EXPECT_EQ(r.cuttingLength(), 0.0);
    EXPECT_EQ(r.cuttingGap(), 0.0);
    // The getter returns text, so a JSON true gives an empty string; the string "true" is what it
    // can pass on.
    EXPECT_TRUE(r.windowCutting().isEmpty());
    EXPECT_TRUE(r.startCode().isEmpty());
}

// A number outside the range of int falls back to 0, while a negative one that fits is kept as it
// is.
TEST(DeviceRecord, HugeIdReadsAsZero)
{
    EXPECT_EQ(fromJson(R"({"id":1e300})").id(), 0);
    EXPECT_EQ(fromJson(R"({"id":-3})").id(), -3);
}

// std::nullopt in a row means the record must report the override as absent, which differs from
// 0.0 or false.
struct OverrideCase
{
    const char *json;
    std::optional<double> overcut;
    std::optional<bool> precut;
};

class DeviceRecordOverrides : public ::testing::TestWithParam<OverrideCase>
{
};

TEST_P(DeviceRecordOverrides, Read)
{
    const DeviceRecord r = fromJson(GetParam().json);
    EXPECT_EQ(r.overcut(), GetParam().overcut) << GetParam().json;
    EXPECT_EQ(r.isPrecut(), GetParam().precut) << GetParam().json;
}

// The two fields treat odd types differently. For overcut, text that is no number becomes 0.0,
// while a boolean or null counts as absent. For isprecut, a present value other than a JSON true
// reads as false, even 1 or "true".
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceRecordOverrides,
    ::testing::Values(OverrideCase{R"({"overcut":0.5})", 0.5, std::nullopt},
                      OverrideCase{R"({"overcut":"0.5"})", 0.5, std::nullopt},
                      OverrideCase{R"({"overcut":"abc"})", 0.0, std::nullopt},
                      OverrideCase{R"({"overcut":true})", std::nullopt, std::nullopt},
                      OverrideCase{R"({"overcut":null})", std::nullopt, std::nullopt},
                      OverrideCase{R"({"isprecut":true})", std::nullopt, true},
                      OverrideCase{R"({"isprecut":false})", std::nullopt, false},
                      OverrideCase{R"({"isprecut":1})", std::nullopt, false},
                      OverrideCase{R"({"isprecut":"true"})", std::nullopt, false}));

TEST(DeviceRecord, OtherNumericOverrides)
{
    const DeviceRecord r = fromJson(R"({"offsetcorrect":"0.3","curveflat":2})");
    // Exact comparison works because the text "0.3" parses to the same double as the literal.
    EXPECT_EQ(r.offsetCorrect(), 0.3);
    EXPECT_EQ(r.curveFlat(), 2.0);
}

TEST(DeviceRecord, TravelsAsPlainJson)
{
    QJsonObject o{{"id", 46}};
    DeviceRecord r = o;
    // json() gives access to the record's own object, so the insertion shows up in the converted
    // copy below.
    r.json().insert("windowcutting", "true");
    const QJsonObject back = r;
    EXPECT_EQ(back.value("id").toInt(), 46);
    EXPECT_EQ(back.value("windowcutting").toString(), "true");
}
