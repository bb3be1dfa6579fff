// The one table through which a job's driver is chosen from its machine record.
#include "plot/AbstractPlotter.h"
#include "plot/CutterPlotter.h"
#include "plot/DeviceRecord.h"
#include "plot/KqPlotter.h"
#include "plot/PlotDriverTable.h"
#include "plot/SaPlotter.h"
#include "plot/SerialPlotter.h"
#include "plot/TuoliPlotter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Text that does not parse gives a null document whose object() is empty, so a slip in a case's
// JSON acts like the record {} and does not stop the test by itself.
DeviceRecord record(const char *json)
{
    return DeviceRecord(QJsonDocument::fromJson(json).object());
}

struct DriverCase
{
    // Also printed when the case fails, so the message shows which record went wrong.
    const char *json;
    const char *driver;
};

class PlotDriverChoice : public ::testing::TestWithParam<DriverCase>
{
};

TEST_P(PlotDriverChoice, FirstMatchingRow)
{
    EXPECT_STREQ(plotDriverFor(record(GetParam().json)).driver, GetParam().driver) << GetParam().json;
}

// Records that could fit several rows pin the order of the table: type 3 gives SerialPlotter with
// both line flags, TuoliPlotter with USB alone and SaPlotter with neither. In the last case the
// type is text, which does not count as the number 6.
INSTANTIATE_TEST_SUITE_P(
    Records, PlotDriverChoice,
    ::testing::Values(
        DriverCase{R"({"type":6})", "KqPlotter"},
        // The type is asked first: a serial line of a vendor type keeps its vendor driver.
        DriverCase{R"({"type":6,"is_serial_device":true,"id":11})", "KqPlotter"},
        DriverCase{R"({"type":4})", "MimakiPlotter2"},
        DriverCase{R"({"type":10,"is_usb_device":true})", "MimakiPlotter"},
        DriverCase{R"({"type":2})", "GunnerPlotter"},
        DriverCase{R"({"type":1})", "SummaPlotter"},
        DriverCase{R"({"type":5,"is_serial_device":true})", "WZSerialPort"},
        DriverCase{R"({"type":99,"is_serial_device":true,"id":11})", "CutterPlotter"},
        DriverCase{R"({"type":99,"is_serial_device":true,"id":45})", "CutterPlotter"},
        DriverCase{R"({"type":99,"is_serial_device":true,"id":7})", "SerialPlotter"},
        DriverCase{R"({"type":3,"is_serial_device":true,"is_usb_device":true})", "SerialPlotter"},
        DriverCase{R"({"type":3,"is_usb_device":true})", "TuoliPlotter"},
        DriverCase{R"({"type":3})", "SaPlotter"},
        DriverCase{R"({"type":0,"is_usb_device":true})", "SaPlotter"},
        DriverCase{R"({})", "SaPlotter"},
        DriverCase{R"({"type":"6"})", "SaPlotter"}));

TEST(PlotDriverTable, EveryRowIsReachedAndTheLastTakesAnyRecord)
{
    int rows = 0;
    const PlotDriverRow *table = plotDriverTable(&rows);
    // An ASSERT, because the count is used as an index right below.
    ASSERT_EQ(rows, 10);
    EXPECT_TRUE(table[rows - 1].matches(record("{}")));
    // The cases above name ten different drivers. With ten rows and no name twice, each row is
    // therefore reached by at least one of them.
    for (int i = 0; i < rows; ++i)
        for (int j = i + 1; j < rows; ++j)
            EXPECT_STRNE(table[i].driver, table[j].driver);
}

TEST(PlotDriverTable, MadeDriversCarryTheJobAndTheFrame)
{
    PlotDriverInputs inputs;
    // The numbers all differ, so a frame or overlap filled from the wrong field fails the exact
    // comparisons below.
    inputs.job = "IN;PU0,0;";
    inputs.drawingLength = 640.0;
    inputs.frame = 300.0;
    inputs.overlap = 1.3;

    std::unique_ptr<AbstractPlotter> kq(makePlotDriver(record(R"({"type":6})"), inputs));
    auto *asKq = dynamic_cast<KqPlotter *>(kq.get());
    ASSERT_NE(asKq, nullptr);
    EXPECT_EQ(asKq->frameLength, 300.0);
    EXPECT_EQ(asKq->overlap, 1.3);
    EXPECT_EQ(kq->jobData(), inputs.job);

    // No type here: the serial flag and id 45 are enough.
    std::unique_ptr<AbstractPlotter> cutter(makePlotDriver(record(R"({"is_serial_device":true,"id":45})"), inputs));
    EXPECT_NE(dynamic_cast<CutterPlotter *>(cutter.get()), nullptr);
    std::unique_ptr<AbstractPlotter> tuoli(makePlotDriver(record(R"({"is_usb_device":true,"type":3})"), inputs));
    EXPECT_NE(dynamic_cast<TuoliPlotter *>(tuoli.get()), nullptr);
    // Type 8 without line flags ends at the fallback driver.
    std::unique_ptr<AbstractPlotter> sa(makePlotDriver(record(R"({"type":8})"), inputs));
    EXPECT_NE(dynamic_cast<SaPlotter *>(sa.get()), nullptr);
    EXPECT_EQ(sa->jobData(), inputs.job);
}

} // namespace
