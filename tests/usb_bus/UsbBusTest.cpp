/*
 * Tests device listing and the plotter drivers on the simulated bus without the dialog. Records
 * pass through the same listing function the dialog uses, which matches them to attached devices
 * and completes them. A driver then takes the completed record, opens the device and runs, while a
 * recorder collects its results and messages. The endpoint shows which bytes arrived. In these
 * tests a result of 0 stands for a finished job and -1 for a failed one.
 */
#include "SimulatedUsbBus.h"

#include "../plot/DriverTestSupport.h"

#include "plot/CSearchDevice.h"
#include "plot/DevicePathsForRecord.h"
#include "plot/MimakiPlotter2.h"
#include "plot/PlotMachineList.h"
#include "plot/SaPlotter.h"
#include "plot/SerialPortCatalog.h"
#include "plot/TuoliPlotter.h"
#include "plot/UsbDeviceList.h"
#include "plot/UsbDeviceSource.h"
#include "svg/context/CSVGContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

const char kPrinterClass[] = "{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}";
const char kUsbDeviceClass[] = "{A5DCBF10-6530-11D2-901F-00C04FB951ED}";
const char kPrinterCutter[] = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3";
const char kVendorCutter[] = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4";
const char kVendorNode[] = "/dev/bus/usb/001/004";

QString deviceFile(const char *name)
{
    return QStringLiteral(DRAVO_SOURCE_DIR "/tests/usb_bus/devices/") + QLatin1String(name);
}

// The id follows from the type and the first letter from the name: "Vendor" with type 3 gets id
// 103 and letter "V". The separate vid and pid fields are left out, for the listing to fill in.
QJsonObject usbRecord(const QString &name, int type, const QString &pidvidcon, const QString &factory)
{
    return QJsonObject{{"name", name},       {"id", type + 100},        {"type", type},          {"pidvidcon", pidvidcon},
                       {"factory", factory}, {"firstletter", name.left(1)}, {"start_code", "START;"}, {"end_code", "END;"}};
}

// The records sit two levels deep, under "data" inside "data", as the listing function expects
// them from the server.
QString reply(const QJsonArray &records)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"data", QJsonObject{{"data", records}}}}).toJson());
}

// The record as the plot dialog completes it for the listed machine.
QJsonObject listed(const QJsonObject &record)
{
    // The bus is read again on each call, so the same record gives an empty object once its device
    // is gone. Any count other than one also gives an empty object.
    const auto items = machineItemsFromReply(reply({record}), listUsbDevices({}, {}), QString());
    return items.size() == 1 ? items.first().record : QJsonObject();
}

// The driver on the machine as the dialog lists it, opened and run: the
// results it reported (none when it did not open).
QList<int> run(AbstractPlotter &driver, const QJsonObject &record)
{
    const QJsonObject machine = listed(record);
    // An unmatched record comes back empty, which reads as false here, so the driver is not
    // opened.
    if (!machine["is_usb_device"].toBool())
        return {};
    driver.setDeviceRecord(machine);
    // Attached before open(), so that messages from opening are recorded too.
    DriverRecorder r(driver);
    if (!driver.open())
        return {};
    driver.process();
    return r.results;
}

class UsbBus : public ::testing::Test
{
protected:
    // Each test starts with all four devices attached and adds endpoints only for the nodes it
    // uses.
    void SetUp() override
    {
        QString reason;
        bus = SimulatedUsbBus::start(reason);
        if (!bus)
            GTEST_SKIP() << reason.toStdString();
        for (const char *name : {"printer-cutter.umockdev", "vendor-cutter.umockdev", "acm-cutter.umockdev",
                                 "other-product.umockdev"})
            ASSERT_TRUE(bus->add(deviceFile(name))) << name;
        // The preload library can be present while /sys is still the real one. An empty list then
        // says nothing about the code, so the test is skipped.
        if (listUsbDevices({}, {}).isEmpty())
            GTEST_SKIP() << "umockdev-run could not redirect /sys here: libudev sees no simulated device";
    }

    std::unique_ptr<SimulatedUsbBus> bus;
};

TEST_F(UsbBus, InterfacesComeFromTheDevicesOwnDescriptors)
{
    QStringList lines;
    // Each entry pairs a device with its property lines; only the hardware id lines are kept.
    for (const auto &device : listUsbDevices({}, {}))
        lines << device.second.filter(QStringLiteral("Hardware ID:\t"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Hardware ID:\tUSB\\VID_0483&PID_5741&REV_0100"))) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Hardware ID:\tUSB\\VID_0471&PID_0999&REV_0100")));

    // The printer-class cutter under the printer class, through its usblp node.
    QStringList paths;
    // The same list is passed to both searches. The second expectation has no printer path in it,
    // so search() must replace the old contents instead of adding to them.
    CSearchDevice().search(QUuid(QString::fromLatin1(kPrinterClass)), paths);
    EXPECT_EQ(paths, QStringList{usbDevicePath(0x0483, 0x5741, "/dev/usb/lp0")});
    // A vendor-class interface with a bulk OUT endpoint serves the class a
    // driver asks for, through its raw node; the serial cutter never does.
    CSearchDevice().search(QUuid(QString::fromLatin1(kUsbDeviceClass)), paths);
    EXPECT_EQ(paths, (QStringList{usbDevicePath(0x0471, 0x0999, kVendorNode),
                                  usbDevicePath(0x0471, 0x0888, "/dev/bus/usb/001/006")}));
}

// Four records meet four devices, but only three pairs match: no device has 0471,0777, and no
// record names the attached 0471,0888. The expected texts are in alphabetical order, not in the
// order of the reply, and the serial machine also shows its port.
TEST_F(UsbBus, EachCutterIsListedUnderItsRecordAndAnotherProductIsNot)
{
    const QJsonArray records{usbRecord("Printer", 0, "0483,5741", kPrinterClass),
                             usbRecord("Vendor", 3, "0471,0999", kUsbDeviceClass),
                             usbRecord("Missing", 0, "0471,0777", kUsbDeviceClass),
                             QJsonObject{{"name", "Serial"}, {"type", 99}, {"vid", "1a86"}, {"pidvidcon", "1a86,5722"},
                                         {"firstletter", "S"}}};
    const auto items = machineItemsFromReply(reply(records), listUsbDevices({}, {}), QString());
    QStringList texts;
    for (const auto &item : items)
        texts << item.text;
    EXPECT_EQ(texts, (QStringList{"Printer", "Serial (ttyACM0)", "Vendor"}));
    for (const auto &item : items) {
        if (item.text == QLatin1String("Vendor")) {
            // Filled in by the listing from "0471,0999", vendor id first; usbRecord() sets neither
            // field.
            EXPECT_EQ(item.record["vid"].toString(), QStringLiteral("0471"));
            EXPECT_EQ(item.record["pid"].toString(), QStringLiteral("0999"));
            EXPECT_EQ(devicePathsForRecord(DeviceRecord(item.record)),
                      QStringList{usbDevicePath(0x0471, 0x0999, kVendorNode)});
        }
    }
}

// The plain driver adds no wrapping, so the node must receive the job byte for byte, from START;
// to END;.
TEST_F(UsbBus, PrinterClassCutterReceivesTheJobThroughItsUsblpNode)
{
    DeviceEndpoint &printer = bus->serve("/dev/usb/lp0");
    const QByteArray job = "START;" + jobWithZeros(3000) + "END;";
    SaPlotter driver(job);
    EXPECT_EQ(run(driver, usbRecord("Printer", 0, "0483,5741", kPrinterClass)), QList<int>{0});
    EXPECT_EQ(printer.received(), job);
}

TEST_F(UsbBus, VendorClassCutterReceivesTheJobThroughLibusb)
{
    DeviceEndpoint &endpoint = bus->serve(kVendorNode);
    // A job this long has to be split over many transfers, so the comparison also covers their
    // order and completeness.
    const QByteArray job = "START;" + jobWithZeros(100000) + "END;";
    TuoliPlotter driver(job);
    EXPECT_EQ(run(driver, usbRecord("Vendor", 3, "0471,0999", kUsbDeviceClass)), QList<int>{0});
    EXPECT_EQ(TuoliPlotter::unwrap(endpoint.received()), job);
}

// Uses the vendor device with the plain driver, so the limit counts unwrapped job bytes. The
// driver stops at 1024, two blocks of 512, out of a larger job.
TEST_F(UsbBus, UnpluggingTheCutterMidJobIsAFailure)
{
    DeviceEndpoint &endpoint = bus->serve(kVendorNode);
    const QJsonObject record = listed(usbRecord("Vendor", 0, "0471,0999", kUsbDeviceClass));
    // The setting is in place only while the driver is constructed, so the driver has to read it
    // there.
    CSVGContext::openSettings()->setValue(QStringLiteral("serial/buffer"), 512);
    SaPlotter driver(jobWithZeros(4096));
    CSVGContext::openSettings()->remove(QStringLiteral("serial/buffer"));
    driver.setDeviceRecord(record);
    DriverRecorder r(driver);
    ASSERT_TRUE(driver.open());
    endpoint.unplugAfter(1024);
    driver.process();
    // The job has already failed at the byte limit. This takes the device out of the listing as
    // well, which the last check needs.
    bus->unplug(kVendorCutter);
    EXPECT_EQ(r.results, QList<int>{-1});
    EXPECT_FALSE(r.said("Finished!"));
    EXPECT_EQ(endpoint.received().size(), 1024);
    // Gone from the bus: no longer listed.
    EXPECT_TRUE(listed(usbRecord("Vendor", 0, "0471,0999", kUsbDeviceClass)).isEmpty());
}

// Opening needs just the interface, so it succeeds. The endpoint acknowledges requests but
// composes no reply data, so the job itself must end in a failure.
TEST_F(UsbBus, MimakiOpensItsVendorInterfaceButItsVendorControlsHaveNoMeaning)
{
    bus->serve(kVendorNode);
    MimakiPlotter2 driver("PU0,0;PD10,10;");
    driver.setDeviceRecord(listed(usbRecord("Vendor", 4, "0471,0999", kUsbDeviceClass)));
    DriverRecorder r(driver);
    ASSERT_TRUE(driver.open());
    driver.process();
    EXPECT_EQ(r.results, QList<int>{-1});
    EXPECT_FALSE(r.said("Finished!"));
}

// Two vendor-class devices serve Mimaki's interface: only the record's opens.
TEST_F(UsbBus, MimakiOpensOnlyTheDeviceWhoseIdsAreItsRecords)
{
    bus->serve(kVendorNode);
    bus->serve("/dev/bus/usb/001/006");
    struct Row
    {
        const char *pidvidcon;
        bool opens;
    } rows[] = {{"0471,0888", true}, {"0471,0999", true}, {"0471,0777", false}};
    // The record skips listed(), since the 0471,0777 row has no device and would come back empty.
    // Its ids are therefore split by hand: "0471,0888" gives vid 0471 and pid 0888.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pidvidcon);
        QJsonObject record = usbRecord("Vendor", 4, row.pidvidcon, kUsbDeviceClass);
        record["vid"] = QString::fromLatin1(row.pidvidcon).section(',', 0, 0);
        record["pid"] = QString::fromLatin1(row.pidvidcon).section(',', 1, 1);
        MimakiPlotter2 driver("PU;");
        driver.setDeviceRecord(record);
        EXPECT_EQ(driver.open(), row.opens);
    }
    // Without the record's ids it opens nothing, though both devices serve the interface.
    MimakiPlotter2 bare("PU;");
    EXPECT_FALSE(bare.open());
}

} // namespace
