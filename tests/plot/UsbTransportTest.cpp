/*
 * Checks the plotter drivers that reach a cutter through a device node, with ordinary temporary
 * files standing in for most of the nodes. A fixture test registers devices in a fake source,
 * which serves as the current one for the whole process, then gives a driver a JSON record whose
 * vendor, product and factory class select among them. The driver opens the selected path and
 * sends its job, and the test reads back the bytes, the messages and the result code, 0 for a
 * delivered job and -1 for a failed one. The last tests use raw descriptor bytes and the system's
 * real device list instead.
 */
#include "DriverTestSupport.h"

#include "plot/CUSB20DDevice.h"
#include "plot/DeviceFile.h"
#include "plot/DevicePathsForRecord.h"
#include "plot/MimakiPlotter.h"
#include "plot/MimakiPlotter2.h"
#include "plot/SaPlotter.h"
#include "plot/TuoliPlotter.h"
#include "plot/UsbDescriptors.h"
#include "plot/UsbDeviceList.h"
#include "plot/UsbDeviceSource.h"
#include "plot/WZSerialPort.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kFirstClass[] = "{4d36e978-e325-11ce-bfc1-08002be10318}";
const char kSecondClass[] = "{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
// Devices meant for MimakiPlotter2 must carry this class: one filed under kFirstClass alone is not
// opened.
const char kMimaki2[] = "{FE95693E-6C2F-4E29-9C72-DFD6FE223641}";

// Installs itself as the current source in the constructor and puts null there in the destructor.
// Two of these must not overlap, since the first to go would also unhook the other.
class FakeUsb : public UsbDeviceSource
{
public:
    FakeUsb() { UsbDeviceSource::setCurrent(this); }
    ~FakeUsb() override { UsbDeviceSource::setCurrent(nullptr); }
    QList<UsbDeviceEntry> presentDevices() const override { return devices; }

    // Returns a reference into the list so that a caller can still adjust the entry, as the
    // isComPort case below does. Use it at once: the next add may move the list's storage and
    // leave the reference dangling.
    UsbDeviceEntry &add(quint16 vid, quint16 pid, const QString &node, const char *guid, const QString &name = {})
    {
        UsbDeviceEntry d;
        d.vendorId = vid;
        d.productId = pid;
        d.devicePath = usbDevicePath(vid, pid, node);
        d.interfaceClasses << QUuid(QString::fromLatin1(guid));
        d.description = name;
        // The ids are padded to four hex digits, so vendor 0x0403 gives VID_0403 and not VID_403.
        // Only the id text is put in upper case; the label before it keeps its spelling, which the
        // listing tests look for.
        d.properties << QStringLiteral("Device Description:\t") + name
                     << QStringLiteral("Hardware ID:\t")
                            + QStringLiteral("USB\\VID_%1&PID_%2")
                                  .arg(vid, 4, 16, QLatin1Char('0'))
                                  .arg(pid, 4, 16, QLatin1Char('0'))
                                  .toUpper();
        devices << d;
        return devices.last();
    }
    QList<UsbDeviceEntry> devices;
};

// A null id leaves its key out altogether, while an empty string is stored as such, so tests can
// tell a missing vendor id from an empty one.
QJsonObject record(const char *vid, const QString &factory, const char *pid = nullptr)
{
    QJsonObject r{{"factory", factory}};
    if (vid)
        r["vid"] = vid;
    if (pid)
        r["pid"] = pid;
    return r;
}

// A file that cannot be opened also reads as empty, so an emptiness check does not prove that the
// file exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class UsbTransport : public ::testing::Test
{
protected:
    // Creates an empty file in the test's own directory. The local QFile closes it on return, so
    // no handle stays behind; a second call with the same name would truncate the file.
    QString node(const char *name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }
    QTemporaryDir dir;
    // Built anew with the fixture for each test, so no devices carry over from one test to the
    // next.
    FakeUsb usb;
};

TEST_F(UsbTransport, PathsComeFromTheFirstFactoryClassWithDevicesAndMatchTheVendor)
{
    usb.add(0x1a86, 0x7523, "/dev/a", kSecondClass);
    usb.add(0x0403, 0x6001, "/dev/b", kSecondClass);
    usb.add(0x1a86, 0x5523, "/dev/c", kSecondClass);
    // Has the same ids and class as /dev/a, so only the COM port flag can keep it out of the
    // expected paths.
    usb.add(0x1a86, 0x7523, "/dev/com", kSecondClass).isComPort = true;
    // Four fields split by semicolons: a good class, an empty one, one whose last group is a digit
    // short, and a second good class. Only the good ones count, and as no device carries the
    // first, the second supplies the paths. Of its devices, /dev/b drops out by vendor, and /dev/a
    // and /dev/c keep their listed order.
    const QString factory = QString("%1;;{4d36e978-e325-11ce-bfc1-08002be1031};%2").arg(kFirstClass, kSecondClass);
    EXPECT_EQ(devicePathsForRecord(record("1A86", factory)),
              (QStringList{usbDevicePath(0x1a86, 0x7523, "/dev/a"), usbDevicePath(0x1a86, 0x5523, "/dev/c")}));
    EXPECT_EQ(devicePathsForRecord(record("1a86", factory, "5523")), QStringList{usbDevicePath(0x1a86, 0x5523, "/dev/c")});
    // Without a vendor id, or one that is only part of another, nothing.
    for (const char *vid : {(const char *)nullptr, "", "86", "zz", "0"})
        EXPECT_TRUE(devicePathsForRecord(record(vid, factory)).isEmpty()) << (vid ? vid : "(none)");
    // A class whose fourth group is three characters is no class.
    EXPECT_TRUE(devicePathsForRecord(record("1a86", "{a5dcbf10-6530-11d2-901-00c04fb951ed}")).isEmpty());
    EXPECT_EQ(interfaceClassesOfFactory(factory), (QList<QUuid>{QUuid(kFirstClass), QUuid(kSecondClass)}));
}

TEST_F(UsbTransport, WZSerialPortSkipsABusyPathAndWritesTheNext)
{
    const QString first = node("lp0"), second = node("lp1");
    usb.add(0x1a86, 1, first, kFirstClass);
    usb.add(0x1a86, 2, second, kFirstClass);
    // A flock lock belongs to the open file description, not to the process. The driver opens the
    // file for itself, so it meets this lock just as it would meet one held by another program.
    const int holder = ::open(first.toLocal8Bit().constData(), O_RDWR);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0); // another program holds it
    const QByteArray job = jobWithZeros(4000);
    {
        WZSerialPort driver(job, true);
        driver.setDeviceRecord(record("1a86", kFirstClass));
        DriverRecorder r(driver);
        ASSERT_TRUE(driver.open());
        driver.process();
        EXPECT_EQ(r.results, QList<int>{0});
        EXPECT_TRUE(driver.close());
        EXPECT_FALSE(driver.close());
    }
    EXPECT_EQ(readAll(second), job);
    EXPECT_TRUE(readAll(first).isEmpty());
    // The class matches and lp1 is no longer in use, so only the missing vendor id can make this
    // open fail.
    WZSerialPort noVendor(job, true);
    noVendor.setDeviceRecord(record(nullptr, kFirstClass));
    EXPECT_FALSE(noVendor.open());
    ::close(holder);
}

TEST_F(UsbTransport, SaPlotterStopsAtABusyDeviceAndSaysSo)
{
    const QString first = node("lp0"), second = node("lp1");
    usb.add(0x1a86, 1, first, kFirstClass);
    usb.add(0x1a86, 2, second, kFirstClass);
    const int holder = ::open(first.toLocal8Bit().constData(), O_RDWR);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    SaPlotter driver("PU;");
    driver.setDeviceRecord(record("1a86", kFirstClass));
    DriverRecorder r(driver);
    // Unlike WZSerialPort, this driver ends its search at a locked path: lp1 is free and matches
    // the record, yet open fails and the message names lp0.
    EXPECT_FALSE(driver.open());
    EXPECT_TRUE(r.said(usbDevicePath(0x1a86, 1, first) + " is Opened!", QColor(Qt::red)));
    ::close(holder);
}

TEST_F(UsbTransport, SaPlotterTriesEachPathAndWritesTheFirstThatOpens)
{
    // Listed as present, but no such file is ever created. This kind of failure lets the search go
    // on to the next path, whereas a held lock ends it.
    usb.add(0x1a86, 1, dir.filePath("gone"), kFirstClass);
    const QString good = node("lp1");
    usb.add(0x1a86, 2, good, kFirstClass);
    SaPlotter driver(jobWithZeros(777));
    driver.setDeviceRecord(record("1a86", kFirstClass));
    DriverRecorder r(driver);
    ASSERT_TRUE(driver.open());
    driver.process();
    EXPECT_EQ(readAll(good), jobWithZeros(777));
    EXPECT_EQ(r.results, QList<int>{0});

    SaPlotter none("PU;");
    none.setDeviceRecord(record("1a86", QString(kSecondClass)));
    EXPECT_FALSE(none.open());
}

// Checks rights as an unprivileged user would meet them, on this thread only
// (root passes every permission check).
class WithoutRights
{
public:
    // Moving the file system id away from root also takes away root's override of file
    // permissions. setfsuid returns the previous id whether or not it worked, so the test has to
    // find out by a trial open.
    WithoutRights() { ::setfsuid(65534); }
    ~WithoutRights() { ::setfsuid(0); }
};

TEST_F(UsbTransport, ANodeTheUserMayNotOpenNamesTheReadmeSection)
{
    const QString lp = node("lp0");
    ASSERT_EQ(::chmod(lp.toLocal8Bit().constData(), 0600), 0);
    usb.add(0x1a86, 1, lp, kFirstClass);
    const QString text = "no permission to open " + lp + ": see README, \"Connecting a cutter\"";
    SaPlotter sa("PU;");
    WZSerialPort wz("PU;", true);
    for (AbstractPlotter *driver : std::initializer_list<AbstractPlotter *>{&sa, &wz}) {
        driver->setDeviceRecord(record("1a86", kFirstClass));
        DriverRecorder r(*driver);
        // Starts as true so that the check below can pass only through the driver's own answer.
        bool opened = true;
        {
            // The inner scope gives the rights back before the checks, and before the last part of
            // the test opens the same node again.
            WithoutRights nobody;
            // Without root the id does not change and the file's owner may still open it, so the
            // trial succeeds and the test is skipped. The skip returns from the test, and the
            // destructor restores the id on that way out too.
            const int probe = ::open(lp.toLocal8Bit().constData(), O_RDWR);
            if (probe >= 0) {
                ::close(probe);
                GTEST_SKIP() << "file rights are not checked for this user";
            }
            opened = driver->open();
        }
        EXPECT_FALSE(opened);
        EXPECT_EQ(driver->openFailure(), text);
        EXPECT_TRUE(r.said(text, QColor(Qt::red)));
    }
    // A node that opens leaves no such text behind.
    SaPlotter fine("PU;");
    fine.setDeviceRecord(record("1a86", kFirstClass));
    ASSERT_TRUE(fine.open());
    EXPECT_TRUE(fine.openFailure().isEmpty());
}

TEST_F(UsbTransport, WriteToADeadDeviceIsAFailure)
{
    usb.add(0x1a86, 1, "/dev/full", kFirstClass); // every write fails
    SaPlotter driver("PU0,0;PD10,10;");
    driver.setDeviceRecord(record("1a86", kFirstClass));
    DriverRecorder r(driver);
    // /dev/full can be opened like any file and refuses only the writes, with no space left. The
    // failure must therefore come out of process, not open.
    ASSERT_TRUE(driver.open());
    driver.process();
    EXPECT_EQ(r.results, QList<int>{-1});
    EXPECT_FALSE(r.said("Finished!"));
}

TEST_F(UsbTransport, TuoliSendsTheWrappedJob)
{
    const QString lp = node("lp0");
    usb.add(0x1a86, 1, lp, kFirstClass);
    const QByteArray job = jobWithZeros(1000);
    TuoliPlotter driver(job);
    driver.setDeviceRecord(record("1a86", kFirstClass));
    EXPECT_EQ(driver.chunkBytes(), job.size()); // fixed before wrapping: two writes
    ASSERT_TRUE(driver.open());
    driver.process();
    // The 1000 bytes leave as 1013, so a chunk of 1000 is followed by one of 13. Unwrapping must
    // give back the job exactly, zero bytes included.
    const QByteArray sent = readAll(lp);
    EXPECT_EQ(sent.size(), job.size() + 13);
    EXPECT_EQ(sent.at(11), ';');
    EXPECT_EQ(TuoliPlotter::unwrap(sent), job);
}

TEST_F(UsbTransport, MimakiWithoutItsInterfaceDoesNotOpen)
{
    usb.add(0x0b4b, 1, node("lp0"), kFirstClass);
    MimakiPlotter2 driver("PU;");
    EXPECT_FALSE(driver.open());
}

// Free for another process to lock exclusively: nothing holds it open.
bool unheld(const QString &path)
{
    // Tests the lock by taking it without waiting; the close drops it again, so the probe leaves
    // nothing behind. A path that cannot be opened counts as held.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        ::close(fd);
    return free;
}

// Another device of the same interface listed first never takes the job:
// Mimaki opens only the device whose ids are its record's.
TEST_F(UsbTransport, MimakiOpensOnlyTheDeviceOfItsRecord)
{
    const QString other = node("lp0"), mine = node("lp1");
    usb.add(0x0b4b, 1, other, kMimaki2);
    usb.add(0x0b4b, 2, mine, kMimaki2);
    // Both devices share vendor and class and differ only in product, 1 or 2. Product "2" must
    // find the same device as "0002", and a record without a product gets the first one listed.
    struct Row
    {
        const char *what;
        const char *vid;
        const char *pid;
        QString opened; // empty: it must not open
    } rows[] = {
        {"vendor and product", "0b4b", "0002", mine},
        {"vendor and product, upper case", "0B4B", "2", mine},
        {"vendor only", "0b4b", nullptr, other},
        {"another product", "0b4b", "0003", QString()},
        {"another vendor", "1a86", "0002", QString()},
        {"no ids", nullptr, nullptr, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        MimakiPlotter2 driver("PU;");
        driver.setDeviceRecord(record(row.vid, kMimaki2, row.pid));
        EXPECT_EQ(driver.open(), !row.opened.isEmpty());
        // Checked while the driver is still alive and holding its lock. In the "vendor only" row,
        // for example, unheld(other) must be false and unheld(mine) true.
        EXPECT_EQ(unheld(mine), row.opened != mine);
        EXPECT_EQ(unheld(other), row.opened != other);
    }
}

TEST_F(UsbTransport, MimakiVendorControlsWithoutMeaningFailTheJob)
{
    const QString lp = node("lp0");
    usb.add(0x0b4b, 1, lp, kMimaki2);
    MimakiPlotter2 driver("PU0,0;PD10,10;");
    driver.setDeviceRecord(record("0b4b", kMimaki2, "0001"));
    DriverRecorder r(driver);
    ASSERT_TRUE(driver.open());
    EXPECT_FALSE(driver.open()); // already open
    EXPECT_TRUE(r.said("Device is already done Open!", QColor(Qt::red)));
    // The node is a plain file: it opens and locks, but has no answer to device controls. The job
    // must end there, before a single byte is written.
    driver.process();
    EXPECT_TRUE(r.said("Error", QColor(Qt::red)));
    EXPECT_EQ(r.results, QList<int>{-1});
    EXPECT_FALSE(r.said("Finished!"));
    EXPECT_TRUE(readAll(lp).isEmpty());
}

TEST_F(UsbTransport, DeviceWrapperAnswers)
{
    CUSB20DDevice device;
    QString text;
    device.GetErrorText(CUSB20DDevice::kTargetBusy, text);
    EXPECT_EQ(text, "Target is busy.");
    device.GetErrorText(CUSB20DDevice::kTimeout, text);
    EXPECT_EQ(text, "Timeout.");
    int error = 0;
    EXPECT_EQ(device.Open(node("lp0"), false, error), CDevice::Opened);
    EXPECT_EQ(device.Open(dir.filePath("lp0"), false, error), CDevice::AlreadyOpen);
    EXPECT_TRUE(device.WaitWrite(0)); // no events: at once
    EXPECT_FALSE(device.Wait(4, 0));
    quint32 value = 0;
    EXPECT_FALSE(device.QueryControl84(value, error));
    EXPECT_NE(error, 0);
    EXPECT_TRUE(device.Close(error));
    // Comes after the close, so Refused is due to the missing file; on an open wrapper the answer
    // would be AlreadyOpen, as above.
    EXPECT_EQ(device.Open(dir.filePath("missing"), false, error), CDevice::Refused);
}

TEST_F(UsbTransport, ListsUsbDevicesByHardwareId)
{
    usb.add(0x1a86, 0x7523, "/dev/a", kFirstClass, "Cutter A");
    usb.add(0x0403, 0x6001, "/dev/b", kFirstClass, "Cutter B");
    EXPECT_EQ(listUsbDevices({}, {}).size(), 2);
    // The filters mix lower and upper case while the stored hardware id is upper case, so the
    // match has to ignore case.
    const auto found = listUsbDevices("vid_0403", "PID_6001");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().first, "Cutter B");
    EXPECT_TRUE(found.first().second.contains("Hardware ID:\tUSB\\VID_0403&PID_6001"));
    int error = 0;
    EXPECT_EQ(listDeviceProperties(2, -1, error), (QStringList{"Cutter A", "Cutter B"}));
    EXPECT_TRUE(listDeviceProperties(-1, 0, error).isEmpty());
    EXPECT_TRUE(listDeviceProperties(2, 9, error).isEmpty());
    // Read once after two calls that give nothing, so it does not show which of them set the code.
    EXPECT_NE(error, 0);
}

TEST(UsbDescriptors, InterfacesAndTheirFirstBulkOutEndpoint)
{
    const QByteArray device = QByteArray::fromHex("120100020000004083044157000101020001090219000101008032");
    const QByteArray printer = QByteArray::fromHex("0904000002070102000705820240000007050102400000");
    const QByteArray vendor = QByteArray::fromHex("0904010003ff000000070583024000000705010340000107050402400000");
    // Joined into one run of bytes, so the walk has to step over descriptors that are neither
    // interfaces nor endpoints, and to credit each endpoint to the interface before it.
    const QList<UsbInterfaceInfo> found = UsbDescriptors::interfaces(device + printer + vendor);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].interfaceClass, 7);
    EXPECT_EQ(found[0].subClass, 1);
    EXPECT_EQ(found[0].protocol, 2);
    EXPECT_EQ(found[0].bulkOutEndpoint, 0x01); // not the bulk IN one before it
    EXPECT_EQ(found[1].number, 1);
    EXPECT_EQ(found[1].interfaceClass, 255);
    EXPECT_EQ(found[1].bulkOutEndpoint, 0x04); // not IN, not interrupt OUT
    // Cut short, a zero length, or an endpoint without an interface: no
    // endless walk and nothing made up.
    EXPECT_EQ(UsbDescriptors::interfaces(device + printer.left(12)).size(), 1);
    EXPECT_EQ(UsbDescriptors::interfaces(device + printer.left(5)).size(), 0);
    EXPECT_TRUE(UsbDescriptors::interfaces(QByteArray::fromHex("0004000002")).isEmpty());
    EXPECT_TRUE(UsbDescriptors::interfaces(QByteArray::fromHex("07050102400000")).isEmpty());
    EXPECT_TRUE(UsbDescriptors::interfaces({}).isEmpty());
}

// The real enumeration: no cutter is attached here, so whatever udev lists,
// no record path appears and every listed device has its hardware id line.
TEST(UsbEnumeration, SystemListHasHardwareIdLinesAndNoCutter)
{
    // Makes the lookups below use the system's own list, whatever ran before. If that list is
    // empty, the loop has nothing to check and passes.
    UsbDeviceSource::setCurrent(nullptr);
    for (const auto &device : listUsbDevices({}, {})) {
        bool hasId = false;
        for (const QString &line : device.second)
            hasId = hasId || line.startsWith("Hardware ID:\tUSB\\VID_");
        EXPECT_TRUE(hasId) << device.first.toStdString();
    }
    EXPECT_TRUE(devicePathsForRecord(record("1a86", kMimaki2)).isEmpty());
    int error = 0;
    DeviceFile raw;
    // USB device addresses end at 127, so no node 999 can exist; the open must fail and also fill
    // in the error code.
    EXPECT_EQ(raw.open("usb#vid_1a86&pid_7523#/dev/bus/usb/999/999", error), DeviceFile::Failed);
    EXPECT_NE(error, 0);
}

} // namespace
