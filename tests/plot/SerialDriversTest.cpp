/*
 * Runs SerialPlotter and CutterPlotter over a real pseudo-terminal. The fixture makes the pair and
 * then a catalogue listing its near end, and a driver gets its record before open(), because the
 * vendor id in it selects the port. After process() the tests compare the bytes at the far end, or
 * the recorded result: 0 for a finished job, -1 for a failure, 1 for a cancelled one.
 */
#include "DriverTestSupport.h"
#include "PtyCatalog.h"
#include "PtyPair.h"

#include "plot/CutterPlotter.h"
#include "plot/SerialPlotter.h"
#include "plot/SerialPortCatalog.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QJsonObject adapterRecord(int id = 1)
{
    // The vendor id is hexadecimal text and matches the 0x1a86 that PtyCatalog gives its second
    // port.
    return QJsonObject{{"vid", "1a86"}, {"id", id}};
}

class SerialDrivers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pty = std::make_unique<PtyPair>();
        // Skipping here also skips the test body, which would otherwise use a null catalog.
        if (!pty->ready())
            GTEST_SKIP() << "socat is not available";
        catalog = std::make_unique<PtyCatalog>(pty->near());
    }

    // Declared before catalog so that it is destroyed after it: the catalogue is uninstalled while
    // the line still exists.
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<PtyCatalog> catalog;
};

// A cutter that keeps CTS low until told otherwise, counting the checks.
class HeldCutter : public CutterPlotter
{
public:
    using CutterPlotter::CutterPlotter;
    bool clearToSend() override
    {
        // Counts calls, not bytes, so a test can tell how many packets the job was split into.
        ++checks;
        return raised;
    }
    // Starts true; a test that wants the line held must clear it before process().
    bool raised = true;
    int checks = 0;
};

TEST_F(SerialDrivers, SerialPlotterSendsTheJobByteForByte)
{
    QObject dialog;
    const QByteArray job = jobWithZeros(20000);
    SerialPlotter driver(job, &dialog);
    driver.setDeviceRecord(adapterRecord());
    DriverRecorder r(driver);
    ASSERT_TRUE(driver.open());
    EXPECT_EQ(driver.port()->portName().toStdString(), pty->near().toStdString());
    driver.process();
    // Bytes may still be on their way through socat when process() returns, so the count is
    // awaited before the contents are compared.
    ASSERT_TRUE(pty->waitFor(job.size()));
    EXPECT_EQ(pty->received(), job);
    EXPECT_EQ(r.results, QList<int>{0});
    EXPECT_TRUE(r.said("Finished!", QColor(Qt::green)));
}

TEST_F(SerialDrivers, SerialPlotterTakesLineParametersFromTheRecord)
{
    QObject dialog;
    SerialPlotter driver("PU;", &dialog);
    QJsonObject record = adapterRecord();
    record["baudrate"] = 9600; // a number, not text: the default rate
    record["databit"] = "9";   // unknown: the port keeps 8
    record["parity"] = "2";
    record["stopbit"] = "2";
    driver.setDeviceRecord(record);
    ASSERT_TRUE(driver.open());
    EXPECT_EQ(driver.port()->baudRate(), 38400);
    EXPECT_EQ(driver.port()->dataBits(), QSerialPort::Data8);
    EXPECT_EQ(driver.port()->parity(), QSerialPort::EvenParity);
    EXPECT_EQ(driver.port()->stopBits(), QSerialPort::TwoStop);
}

TEST_F(SerialDrivers, RecordWithoutAMatchingVendorIdOpensNoPort)
{
    // Besides null: "0" must not match the port listed without a vendor id, "zz" is not
    // hexadecimal, "0403" is on no listed port, and the last is the right id as a number instead
    // of text.
    const QJsonValue vids[] = {QJsonValue(), QJsonValue("0"), QJsonValue("zz"), QJsonValue("0403"), QJsonValue(0x1a86)};
    for (const QJsonValue &vid : vids) {
        QJsonObject record{{"id", 45}};
        if (!vid.isUndefined())
            record["vid"] = vid;
        QObject dialog;
        SerialPlotter serial("PU;", &dialog);
        serial.setDeviceRecord(record);
        EXPECT_FALSE(serial.open()) << record["vid"].toVariant().toString().toStdString();
        CutterPlotter cutter("PU;");
        cutter.setDeviceRecord(record);
        EXPECT_FALSE(cutter.open());
    }
}

// A port the user may not open (not in the dialout group) says so and names
// the README section; file rights are checked as for an unprivileged user on
// this thread.
TEST_F(SerialDrivers, APortTheUserMayNotOpenNamesTheDialoutGroup)
{
    const QString port = QFileInfo(pty->near()).canonicalFilePath();
    // Owner only, so the other user id set below is refused.
    ASSERT_EQ(::chmod(port.toLocal8Bit().constData(), 0600), 0);
    const QString text = "no permission to open " + pty->near()
                         + ": see README, \"Connecting a cutter\" (your user must be in the dialout group)";
    QObject dialog;
    SerialPlotter serial("PU;", &dialog);
    CutterPlotter cutter("PU;");
    for (AbstractPlotter *driver : std::initializer_list<AbstractPlotter *>{&serial, &cutter}) {
        driver->setDeviceRecord(adapterRecord());
        DriverRecorder r(*driver);
        bool opened = true;
        ::setfsuid(65534);
        // Tries the port directly first. If this succeeds, the changed id has no effect here and
        // the driver's answer would prove nothing, so the test is skipped.
        const int probe = ::open(port.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        if (probe < 0)
            opened = driver->open();
        ::setfsuid(0);
        if (probe >= 0) {
            ::close(probe);
            GTEST_SKIP() << "file rights are not checked for this user";
        }
        // Checked only after the id is set back, so that reporting runs with the usual rights.
        EXPECT_FALSE(opened);
        EXPECT_EQ(driver->openFailure(), text);
        EXPECT_TRUE(r.said(text, QColor(Qt::red)));
    }
}

TEST_F(SerialDrivers, DeadLineIsAFailureNotFinished)
{
    for (int kind = 0; kind < 2; ++kind) {
        // Each driver needs a pair of its own, because cut() ends a line for good. The local
        // catalogue replaces the fixture's.
        PtyPair line;
        ASSERT_TRUE(line.ready());
        PtyCatalog lineCatalog(line.near());
        QObject dialog;
        std::unique_ptr<AbstractPlotter> driver;
        if (kind == 0)
            driver = std::make_unique<SerialPlotter>(jobWithZeros(5000), &dialog);
        else
            driver = std::make_unique<CutterPlotter>(jobWithZeros(5000));
        driver->setDeviceRecord(adapterRecord());
        DriverRecorder r(*driver);
        ASSERT_TRUE(driver->open());
        // Cut after open(), so that the failure has to come from sending.
        line.cut();
        driver->process();
        EXPECT_EQ(r.results, QList<int>{-1}) << kind;
        EXPECT_FALSE(r.said("Finished!")) << kind;
    }
}

TEST_F(SerialDrivers, CutterPlotterSendsPacketsOfFortyByLengthAfterCts)
{
    const QByteArray job = jobWithZeros(100);
    HeldCutter driver(job);
    driver.setDeviceRecord(adapterRecord(45));
    DriverRecorder r(driver);
    ASSERT_TRUE(driver.open());
    EXPECT_EQ(driver.packetBytes(), 40);
    driver.process();
    ASSERT_TRUE(pty->waitFor(job.size()));
    EXPECT_EQ(pty->received(), job); // zero bytes included
    EXPECT_EQ(driver.checks, 3);     // 40, 40 and 20
    EXPECT_EQ(r.results, QList<int>{0});
}

TEST_F(SerialDrivers, CutterPlotterOtherModelsSendTheChunkAsOnePacket)
{
    const QByteArray job = jobWithZeros(3000);
    HeldCutter driver(job);
    driver.setDeviceRecord(adapterRecord(7));
    ASSERT_TRUE(driver.open());
    // The packet is as long as the whole job, hence the single CTS check below.
    EXPECT_EQ(driver.packetBytes(), job.size());
    driver.process();
    ASSERT_TRUE(pty->waitFor(job.size()));
    EXPECT_EQ(pty->received(), job);
    EXPECT_EQ(driver.checks, 1);
}

TEST_F(SerialDrivers, CutterPlotterCtsWaitEndsByTimeOutOrCancel)
{
    {
        HeldCutter driver(jobWithZeros(100));
        driver.setDeviceRecord(adapterRecord(45));
        driver.raised = false;
        // A short limit in milliseconds, so the held line fails the job quickly.
        driver.setCtsTimeout(200);
        DriverRecorder r(driver);
        ASSERT_TRUE(driver.open());
        driver.process();
        EXPECT_EQ(r.results, QList<int>{-1});
        EXPECT_FALSE(r.said("Finished!"));
    }
    {
        HeldCutter driver(jobWithZeros(100));
        driver.setDeviceRecord(adapterRecord(45));
        driver.raised = false;
        DriverRecorder r(driver);
        ASSERT_TRUE(driver.open());
        // process() blocks this thread, so the timer can fire only if the driver handles events
        // while it waits for CTS.
        QTimer::singleShot(100, &driver, &AbstractPlotter::cancel);
        driver.process();
        EXPECT_EQ(r.results, QList<int>{1});
        EXPECT_TRUE(r.said("Bailing out of plot, canceled!", QColor(Qt::darkRed)));
        // CTS is asked before the first packet, so nothing may have left.
        EXPECT_TRUE(pty->received().isEmpty());
    }
}

} // namespace
