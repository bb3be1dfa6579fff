/*
 * Checks how the reply of the account's machine list becomes the entries offered for plotting.
 * machineItemsFromReply() gets the reply text, the attached devices with their property lines and
 * a list of extra model ids, and keeps the machines that can be reached now. USB machines are
 * matched against the devices passed in; serial machines are matched against the current
 * SerialPortCatalog, which is global, so tests that exchange it or name ports in the settings have
 * to put that back.
 */
#include "plot/PlotMachineList.h"
#include "plot/SerialPortCatalog.h"
#include "svg/context/CSVGContext.h"
#include "../plot/PtyPair.h"
#include "../support/TempSettings.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using Devices = QList<QPair<QString, QStringList>>;

// A device as its name and property lines. The ids are looked for in the "Hardware ID" line, with
// a tab between label and value.
QPair<QString, QStringList> device(const QString &name, const QString &hardwareId)
{
    return {name, {QStringLiteral("Device Description:\t") + name, QStringLiteral("Hardware ID:\t") + hardwareId}};
}

// Wraps the records as the server does: the list sits in a "data" member inside another "data"
// object.
QString reply(const QJsonArray &records)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"code", 1}, {"data", QJsonObject{{"data", records}}}}).toJson());
}

// Despite its name, pidvidcon holds the vendor id first and the product id second.
QJsonObject usbMachine(const QString &name, int id, const QString &pidvidcon, const QString &firstLetter = "A")
{
    return QJsonObject{{"name", name}, {"id", id}, {"type", 0}, {"pidvidcon", pidvidcon}, {"firstletter", firstLetter}};
}

// Pairs are separated by semicolons, and a trailing one adds no empty pair. An id without a
// partner gives nothing, and letters come out in upper case: 1a86 becomes 1A86.
TEST(MachineList, IdPairs)
{
    EXPECT_EQ(pidVidPairs("0483,5740;"), (QList<QPair<QString, QString>>{{"0483", "5740"}}));
    EXPECT_TRUE(pidVidPairs("0483").isEmpty());
    EXPECT_EQ(pidVidPairs("1a86,7523;abcd,0001").size(), 2);
    EXPECT_EQ(pidVidPairs("1a86,7523").first().first, QStringLiteral("1A86"));
}

// Two records fit both cutters, yet each is listed once, and Alpha comes before Zeta although the
// reply has them the other way round. A record without an attached device or without ids is left
// out.
TEST(MachineList, AttachedUsbMachinesSortedWithTheLastMatchingIds)
{
    const Devices devices{device("cutter A", "USB\\VID_0483&PID_5740&REV_0200"),
                          device("cutter B", "USB\\VID_0483&PID_5740"),
                          device("mouse", "USB\\VID_046D&PID_C077")};
    const QJsonArray records{usbMachine("Zeta", 1, "0483,5740", "Z"), usbMachine("Alpha", 2, "0483,5740", "A"),
                             usbMachine("Absent", 3, "1111,2222", "B"), usbMachine("No ids", 4, "", "C")};
    // Starts as false, so that the check below proves the function set it.
    bool valid = false;
    const QList<PlotMachineItem> items = machineItemsFromReply(reply(records), devices, QString(), &valid);
    EXPECT_TRUE(valid);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].text, QStringLiteral("Alpha"));
    EXPECT_EQ(items[1].text, QStringLiteral("Zeta"));
    EXPECT_TRUE(items[0].record["is_usb_device"].toBool());
    EXPECT_EQ(items[0].record["vid"].toString(), QStringLiteral("0483"));
    EXPECT_EQ(items[0].record["pid"].toString(), QStringLiteral("5740"));
}

TEST(MachineList, NoAttachedDeviceListsNoUsbMachine)
{
    EXPECT_TRUE(machineItemsFromReply(reply({usbMachine("Alpha", 2, "0483,5740")}), {}, QString()).isEmpty());
}

// The last argument names the extra models by id, separated by semicolons. Id 40 is in "12;40", so
// product 9999 is accepted for a record that asks for 5740, and the record takes over 9999.
TEST(MachineList, ExtraModelsTakeOtherProductsOfTheirVendorOnly)
{
    const QJsonArray records{usbMachine("Extra", 40, "0483,5740")};
    // Another product of the record's vendor: listed, with that device's ids.
    const auto sameVendor = machineItemsFromReply(reply(records), {device("x", "USB\\VID_0483&PID_9999")}, "12;40");
    ASSERT_EQ(sameVendor.size(), 1);
    EXPECT_EQ(sameVendor[0].record["pid"].toString(), QStringLiteral("9999"));
    // Any other device (a mouse) must never receive the job.
    EXPECT_TRUE(machineItemsFromReply(reply(records), {device("mouse", "USB\\VID_046D&PID_C077")}, "12;40").isEmpty());
    // Not listed as extra: exact pairs only.
    EXPECT_TRUE(machineItemsFromReply(reply(records), {device("x", "USB\\VID_0483&PID_9999")}, "12;41").isEmpty());
}

// The record's ids are matched against the VID and PID fields of a line, never
// as text anywhere in it: the job must not go to another vendor's device.
TEST(MachineList, IdsMatchTheVidAndPidFieldsExactly)
{
    const QJsonObject record = usbMachine("Cutter", 40, "0483,5740");
    // The refused rows are near misses for a plain text search: PID_57401 begins with the wanted
    // product id, VID_10483 ends with the wanted vendor id, and some carry both ids in the wrong
    // fields. With extra "40" the product may differ, but the vendor field still has to be 0483.
    const struct
    {
        const char *hardwareId;
        const char *extra;
        bool listed;
    } cases[] = {
        {"USB\\VID_0483&PID_5740&REV_0100", "", true},
        {"USB\\VID_1234&PID_0483&REV_5740", "", false}, // the ids in other fields
        {"USB\\VID_0483&PID_57401", "", false},
        {"USB\\VID_10483&PID_5740", "", false},
        {"USB\\VID_5740&PID_0483", "", false},
        {"USB\\VID_0483&PID_5740", "40", true},
        {"USB\\VID_0483&PID_0001", "40", true},  // extra: another product of the vendor
        {"USB\\VID_5740&PID_0001", "40", false}, // extra: a vendor id equal to the record's product id
        {"USB\\VID_1234&PID_0483&REV_5740", "40", false},
    };
    for (const auto &c : cases) {
        const auto items = machineItemsFromReply(reply({record}), {device("d", c.hardwareId)}, c.extra);
        EXPECT_EQ(items.size(), c.listed ? 1 : 0) << c.hardwareId << " extra " << c.extra;
        // The failed count above does not end the test, so an empty list must not be indexed.
        if (c.listed && !items.isEmpty()) {
            EXPECT_EQ(items[0].record["vid"].toString(), QStringLiteral("0483"));
        }
    }
}

// A catalog with one port that has no vendor id and one adapter with the id 0x1a86, current for as
// long as the object lives.
class OneAdapter : public SerialPortCatalog
{
public:
    OneAdapter() { SerialPortCatalog::setCurrent(this); }
    ~OneAdapter() override { SerialPortCatalog::setCurrent(nullptr); }
    QList<SerialPortEntry> availablePorts() const override
    {
        return {{"ttyS0", "/dev/ttyS0", false, 0}, {"ttyUSB0", "/dev/ttyUSB0", true, 0x1a86}};
    }
};

// Only the first record is listed. A serial machine needs its vid, a pidvidcon and an attached
// adapter of that vendor; the other three lack one of these each. The port's name is added to the
// text.
TEST(MachineList, SerialMachinesByVendorIdOfTheirAdapter)
{
    OneAdapter adapter;
    const QJsonArray records{
        QJsonObject{{"name", "Line"}, {"type", 99}, {"vid", "1a86"}, {"pidvidcon", "1a86,7523"}},
        QJsonObject{{"name", "No vid"}, {"type", 99}, {"pidvidcon", "1a86,7523"}},
        QJsonObject{{"name", "Unplugged"}, {"type", 99}, {"vid", "0403"}, {"pidvidcon", "0403,6001"}},
        QJsonObject{{"name", "No ids"}, {"type", 99}, {"vid", "1a86"}}};
    const auto items = machineItemsFromReply(reply(records), {}, QString());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].text, QStringLiteral("Line (ttyUSB0)"));
    EXPECT_TRUE(items[0].record["is_serial_device"].toBool());
}

// A pseudo terminal is never enumerated: the ports named in the settings are
// listed after the system's, and a serial machine without an adapter of its
// vendor id goes to the first of them.
TEST(MachineList, SerialMachinesOnAPortNamedInTheSettings)
{
    PtyPair pair;
    if (!pair.ready())
        GTEST_SKIP() << "needs socat";
    // Clearing the current catalog brings back the system's own, which reads the named ports from
    // the settings. The path that does not exist is left out, so the pty is the first named port.
    SerialPortCatalog::setCurrent(nullptr);
    CSVGContext::openSettings()->setValue(QLatin1String(SerialPortCatalog::NamedPortsKey),
                                          QStringList{QStringLiteral("/nonexistent/ttyGone"), pair.near()});
    const QList<SerialPortEntry> ports = SerialPortCatalog::current().availablePorts();
    ASSERT_FALSE(ports.isEmpty());
    EXPECT_TRUE(ports.last().named);
    EXPECT_EQ(ports.last().systemLocation, pair.near());
    EXPECT_EQ(ports.last().portName, QStringLiteral("near"));
    for (const SerialPortEntry &port : ports)
        EXPECT_FALSE(port.systemLocation.contains(QLatin1String("ttyGone")));

    const QJsonArray records{
        QJsonObject{{"name", "Line"}, {"type", 99}, {"vid", "1a86"}, {"pidvidcon", "1a86,7523"}},
        QJsonObject{{"name", "No vid"}, {"type", 99}, {"pidvidcon", "1a86,7523"}}};
    const auto items = machineItemsFromReply(reply(records), {}, QString());
    // Looked up while the setting is still there, because the port is gone from the catalog once
    // it is removed below.
    const SerialPortEntry found = items.isEmpty() ? SerialPortEntry() : findSerialPortByVid(DeviceRecord(items[0].record));
    CSVGContext::openSettings()->remove(QLatin1String(SerialPortCatalog::NamedPortsKey));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].text, QStringLiteral("Line (near)"));
    EXPECT_EQ(found.systemLocation, pair.near());
    // Without the setting the pty is gone from the list again.
    EXPECT_TRUE(findSerialPortByVid(DeviceRecord(QJsonObject{{"type", 99}, {"vid", "1a86"}})).isNull());
}

TEST(MachineList, RepliesOfAnotherShapeListNothing)
{
    // In turn: no text, no data at all, an array in place of the outer object, an object in place
    // of the inner list, and text that is not JSON. The attached device would suit a machine, so
    // an empty result is due to the reply alone.
    for (const QString &text : {QString(), QStringLiteral("{}"), QStringLiteral("{\"data\":[]}"),
                                QStringLiteral("{\"data\":{\"data\":{}}}"), QStringLiteral("not json")}) {
        // Starts as true, so a reply that leaves it untouched fails the test.
        bool valid = true;
        EXPECT_TRUE(machineItemsFromReply(text, {device("x", "USB\\VID_0483&PID_5740")}, "40", &valid).isEmpty());
        EXPECT_FALSE(valid) << text.toStdString();
    }
}

} // namespace
