/*
 * Runs the drivers that work through a vendor's shared library against fake builds of those
 * libraries. Environment variables steer the fakes, which read them at the moment of a call, so a
 * test sets them before open or process and the fixture clears them afterwards. The job passes
 * from the driver into a file or socket of the fake, where the test collects it and compares it
 * with the original. Each run ends in a result code: 0 for delivered, 1 for cancelled, -1 for
 * failed.
 */
#include "DriverTestSupport.h"

#include "plot/GunnerPlotter.h"
#include "plot/KqPlotter.h"
#include "plot/SummaPlotter.h"
#include "svg/context/CSVGContext.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>

namespace {

// Both folders come from the build. The first holds the full fakes, the second builds that each
// lack a function their driver needs.
const QString kVendorDir = QStringLiteral(FAKE_VENDOR_DIR);
const QString kMissingDir = QStringLiteral(FAKE_VENDOR_MISSING_DIR);

QString fake(const QString &dir, const char *base)
{
    return dir + QLatin1Char('/') + QLatin1String(base) + QStringLiteral(".so");
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class VendorDrivers : public ::testing::Test
{
protected:
    // The variables belong to the process, and the fakes test many of them only for being set, so
    // one left behind would change later tests. The buffer setting also outlives the fixture and
    // is removed for the same reason.
    void TearDown() override
    {
        for (const char *name : {"FAKE_GUNNER_OUT", "FAKE_GUNNER_STATUS", "FAKE_GUNNER_NO_DEVICE",
                                 "FAKE_GUNNER_WRITE_FAILS", "FAKE_SUMMA_CREDITS", "FAKE_SUMMA_HOLD",
                                 "FAKE_SUMMA_NO_DEVICE", "FAKE_SUMMA_DATA_CLOSED", "FAKE_KQ_LOG", "FAKE_KQ_OUT",
                                 "FAKE_KQ_FAIL", "FAKE_KQ_NOT_READY"})
            qunsetenv(name);
        CSVGContext::openSettings()->remove(QStringLiteral("serial/buffer"));
    }
    QTemporaryDir dir;
};

// The result list must hold exactly one entry, so a driver that reports its failure twice is
// caught as well.
void expectFailure(const DriverRecorder &r, const QString &status)
{
    EXPECT_EQ(r.results, QList<int>{-1}) << status.toStdString();
    EXPECT_TRUE(r.said(status, QColor(Qt::red))) << status.toStdString();
    EXPECT_FALSE(r.said("Finished!")) << status.toStdString();
}

TEST_F(VendorDrivers, LibrariesAreLookedForBesideTheProgram)
{
    const QString folder = QCoreApplication::applicationDirPath();
    EXPECT_EQ(GunnerPlotter("x").library(), folder + "/GunnerUsb_64.so");
    EXPECT_EQ(SummaPlotter("x").library(), folder + "/summausbx64.so");
    GunnerPlotter missing("x");
    // Nothing has been put in the temporary directory, so open itself fails. A file that exists
    // but is no library passes open and fails later, in process.
    missing.setLibrary(dir.filePath("GunnerUsb_64.so"));
    EXPECT_FALSE(missing.open());
}

TEST_F(VendorDrivers, GunnerSendsTheWholeJobInOneWriteWhenOnline)
{
    // The setting shows up as the driver's chunk size, yet all 1000 bytes, ten times that size,
    // must still reach the cutter file.
    CSVGContext::openSettings()->setValue(QStringLiteral("serial/buffer"), 100);
    const QString out = dir.filePath("cutter");
    qputenv("FAKE_GUNNER_OUT", out.toUtf8());
    const QByteArray job = jobWithZeros(1000);
    GunnerPlotter driver(job);
    driver.setLibrary(fake(kVendorDir, "GunnerUsb_64"));
    EXPECT_EQ(driver.chunkBytes(), 100);
    DriverRecorder r(driver);
    ASSERT_TRUE(driver.open());
    driver.process();
    EXPECT_EQ(readAll(out), job); // written by length, zero bytes and all
    EXPECT_EQ(r.results, QList<int>{0});
    // FAKE_GUNNER_STATUS is not set here, so the fake answers its default of 1, which the driver
    // reports as online.
    EXPECT_TRUE(r.said("Machine is ONLINE", QColor(Qt::red)));
    EXPECT_TRUE(r.said("Finished!", QColor(Qt::green)));
}

TEST_F(VendorDrivers, GunnerTroubleIsAFailureWithItsStatusLine)
{
    const QString noStatusDir = QStringLiteral(FAKE_VENDOR_NO_STATUS_DIR);
    struct Case
    {
        const char *variable;
        const char *value;
        QString library; // the folder of the library build
        // Tells whether the cutter file exists afterwards, since the fake creates it on a normal
        // open. For FAKE_GUNNER_WRITE_FAILS it is false although the open succeeds, because the
        // fake then opens /dev/null instead.
        bool opensCutter;
        const char *status;
    };
    const Case cases[] = {
        {"FAKE_GUNNER_STATUS", "0", kVendorDir, true, "Machine is OFFLINE"},
        {"FAKE_GUNNER_STATUS", "3", kVendorDir, true, "Machine is busy!"},
        {"FAKE_GUNNER_STATUS", "-1", kVendorDir, true, "ERROR: GetMachineStatus()"},
        {"FAKE_GUNNER_STATUS", "9", kVendorDir, true, "ERROR: GetMachineStatus()"},
        {"FAKE_GUNNER_NO_DEVICE", "1", kVendorDir, false, "ERROR: OpenUSB()"},
        {"FAKE_GUNNER_WRITE_FAILS", "1", kVendorDir, false, "Error: WriteFile()"},
        {"FAKE_GUNNER_STATUS", "1", kMissingDir, false, "Error: Gunner_OpenUsb GetProcAddress()"},
        // A library without the status query: the cutter is not even opened,
        // since nothing may be sent to a machine whose state is unknown.
        {"FAKE_GUNNER_STATUS", "1", noStatusDir, false, "Error: GetMachineStatus GetProcAddress()"},
    };
    const QString out = dir.filePath("cutter");
    for (const Case &c : cases) {
        // A file left by an earlier row would make the exists check below succeed for the wrong
        // reason.
        QFile::remove(out);
        qputenv("FAKE_GUNNER_OUT", out.toUtf8());
        qputenv(c.variable, c.value);
        GunnerPlotter driver("PU0,0;PD100,100;");
        driver.setLibrary(fake(c.library, "GunnerUsb_64"));
        DriverRecorder r(driver);
        // No open comes first, so process has to find the library trouble and report it by itself.
        driver.process();
        expectFailure(r, c.status);
        EXPECT_EQ(QFile::exists(out), c.opensCutter) << c.status;
        EXPECT_TRUE(readAll(out).isEmpty()) << c.status;
        // The next row may set a different variable. FAKE_GUNNER_NO_DEVICE, if left set, would
        // make the write failure row stop at the open.
        qunsetenv(c.variable);
    }
    GunnerPlotter unloadable("PU;");
    unloadable.setLibrary(dir.filePath("GunnerUsb_64.so"));
    QFile(dir.filePath("GunnerUsb_64.so")).open(QIODevice::WriteOnly); // not a library
    ASSERT_TRUE(unloadable.open());
    DriverRecorder r(unloadable);
    unloadable.process();
    expectFailure(r, "Error: LoadLibrary()");
}

// The test keeps the fake loaded so the data socket's far end stays readable.
class SummaFake
{
public:
    explicit SummaFake(const QString &path)
        : library(path)
    {
        // Loading the same file twice in one process gives the same instance, so the peer socket
        // seen here is the one set when the driver opens "PIPE01".
        library.load();
        peer = reinterpret_cast<int (*)()>(library.resolve("fake_summa_data_peer"));
    }
    // A packet socket gives one packet per recv, so each size is one write of the driver, in
    // order. Call it after process has ended: MSG_DONTWAIT stops the loop as soon as nothing is
    // queued.
    QList<int> blocks(QByteArray &bytes) const
    {
        QList<int> sizes;
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(peer(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                break;
            sizes << int(n);
            bytes.append(buffer, int(n));
        }
        return sizes;
    }
    QLibrary library;
    int (*peer)() = nullptr;
};

TEST_F(VendorDrivers, SummaSendsBlocksOfAtMost256AfterEachCredit)
{
    SummaFake lib(fake(kVendorDir, "summausbx64"));
    ASSERT_TRUE(lib.peer);
    // Block two waits for a second reply; the last reply fills all 16 bytes.
    qputenv("FAKE_SUMMA_CREDITS", "256,100, 300,0000000000000088");
    // The 600 bytes make blocks of 256, 256 and 88. Credit 256 covers the first, 100 is too little
    // for the second but 300 is enough, and 88 just covers the last.
    const QByteArray job = jobWithZeros(600);
    SummaPlotter driver(job);
    driver.setLibrary(fake(kVendorDir, "summausbx64"));
    DriverRecorder r(driver);
    ASSERT_TRUE(driver.open());
    driver.process();
    QByteArray received;
    EXPECT_EQ(lib.blocks(received), (QList<int>{256, 256, 88}));
    EXPECT_EQ(received, job);
    EXPECT_EQ(r.results, QList<int>{0});
}

TEST_F(VendorDrivers, SummaCreditReplyIsReadWithinItsLength)
{
    // No zero byte follows the sixteen digits, so only the length can end the number. Cut to 14
    // characters, the text stops right after the 2 and gives 2.
    const char reply[16] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '2', '5', '6'};
    EXPECT_EQ(parseCreditReply(reply, 16), 256);
    EXPECT_EQ(parseCreditReply(reply, 14), 2);
    // A leading space and sign are accepted and the first other character ends the number; with no
    // digits at all the answer is 0.
    EXPECT_EQ(parseCreditReply(" +42x", 5), 42);
    EXPECT_EQ(parseCreditReply("-7", 2), -7);
    EXPECT_EQ(parseCreditReply("abc", 3), 0);
    // Too large for 64 bits. Only the sign is checked: the result must not wrap round to zero or
    // below, which would read as no room.
    EXPECT_EQ(parseCreditReply("99999999999999999999999", 23) > 0, true);
}

TEST_F(VendorDrivers, SummaTroubleIsAFailure)
{
    SummaFake lib(fake(kVendorDir, "summausbx64"));
    {
        qputenv("FAKE_SUMMA_NO_DEVICE", "1");
        SummaPlotter driver("PU;");
        driver.setLibrary(fake(kVendorDir, "summausbx64"));
        DriverRecorder r(driver);
        driver.process();
        expectFailure(r, "ERROR: OpenUSB()");
        qunsetenv("FAKE_SUMMA_NO_DEVICE");
    }
    {
        SummaPlotter driver("PU;");
        driver.setLibrary(fake(kMissingDir, "summausbx64"));
        DriverRecorder r(driver);
        driver.process();
        expectFailure(r, "Error: open_file GetProcAddress()");
    }
    {
        // The cutter never reports room: the wait ends.
        qputenv("FAKE_SUMMA_CREDITS", "10");
        // Without this the fake closes the credit socket after its replies. Held open, it stays
        // silent after a credit of 10, too small for the first block of 256, so only the time
        // limit set below can end the wait.
        qputenv("FAKE_SUMMA_HOLD", "1");
        SummaPlotter driver(jobWithZeros(300));
        driver.setLibrary(fake(kVendorDir, "summausbx64"));
        driver.setCreditTimeout(300);
        DriverRecorder r(driver);
        driver.process();
        expectFailure(r, "ERROR: the cutter has no room for data");
    }
    {
        // Cancel while waiting for credit.
        qputenv("FAKE_SUMMA_CREDITS", "10");
        qputenv("FAKE_SUMMA_HOLD", "1");
        SummaPlotter driver(jobWithZeros(300));
        driver.setLibrary(fake(kVendorDir, "summausbx64"));
        DriverRecorder r(driver);
        // The timer can fire only if events are handled while the driver waits, so a result of 1
        // also shows that the wait does not block them.
        QTimer::singleShot(100, &driver, &AbstractPlotter::cancel);
        driver.process();
        EXPECT_EQ(r.results, QList<int>{1});
        qunsetenv("FAKE_SUMMA_HOLD");
    }
    {
        // More credit than the job needs, so the wait passes and the failure must come from the
        // write to the closed socket.
        qputenv("FAKE_SUMMA_CREDITS", "999");
        qputenv("FAKE_SUMMA_DATA_CLOSED", "1");
        SummaPlotter driver("PU0,0;");
        driver.setLibrary(fake(kVendorDir, "summausbx64"));
        DriverRecorder r(driver);
        driver.process();
        expectFailure(r, "ERROR: WriteFile()");
    }
}

// Points the fake's log and output into the fixture's fresh directory, so the calls read back
// belong to this test alone. The inherited TearDown unsets both variables.
class KqFixture : public VendorDrivers
{
protected:
    void SetUp() override
    {
        qputenv("FAKE_KQ_LOG", dir.filePath("log").toUtf8());
        qputenv("FAKE_KQ_OUT", dir.filePath("out").toUtf8());
    }
    QStringList calls() const
    {
        return QString::fromUtf8(readAll(dir.filePath("log"))).split('\n', Qt::SkipEmptyParts);
    }
};

TEST_F(KqFixture, HandsTheJobToTheCardWithFeedAndSegmentation)
{
    const QByteArray job = jobWithZeros(500);
    KqPlotter driver(job, 1234.5, fake(kVendorDir, "KqController"));
    driver.frameLength = 600;
    driver.overlap = 10;
    DriverRecorder r(driver);
    ASSERT_TRUE(driver.open());
    driver.process();
    EXPECT_EQ(r.results, QList<int>{0});
    EXPECT_EQ(readAll(dir.filePath("out")), job);
    // Compared whole and in order: the card is opened and asked for readiness before any setting,
    // and the data are handed over before StartProcess.
    EXPECT_EQ(calls(), (QStringList{"OpenCard", "IsBusy", "SetWorkStartPosition 0", "SetFeedParam 1 1 1234.5",
                                    "SetSegmentitionParam 1 600.0 10.0", "GetLineData", "StartProcess"}));
}

TEST_F(KqFixture, NoFrameLengthSkipsSegmentation)
{
    KqPlotter driver("PU;", 10, fake(kVendorDir, "KqController"));
    ASSERT_TRUE(driver.open());
    driver.process();
    EXPECT_FALSE(calls().join(' ').contains("SetSegmentitionParam"));
}

TEST_F(KqFixture, FailedControllerCallIsAFailure)
{
    for (const char *call : {"SetFeedParam", "SetSegmentitionParam", "GetLineData", "StartProcess"}) {
        qputenv("FAKE_KQ_FAIL", call);
        KqPlotter driver("PU;", 10, fake(kVendorDir, "KqController"));
        // Needed for the SetSegmentitionParam round: without a frame length that call is skipped
        // and could not fail.
        driver.frameLength = 100;
        DriverRecorder r(driver);
        ASSERT_TRUE(driver.open());
        driver.process();
        expectFailure(r, QStringLiteral("ERROR: %1()").arg(call));
    }
    // A library without StartProcess fails the same way, never calling nothing.
    qunsetenv("FAKE_KQ_FAIL");
    KqPlotter driver("PU;", 10, fake(kMissingDir, "KqController"));
    DriverRecorder r(driver);
    ASSERT_TRUE(driver.open());
    driver.process();
    expectFailure(r, "ERROR: StartProcess()");
}

TEST_F(KqFixture, CardThatDoesNotOpenOrIsNotReadyIsNotOpened)
{
    qputenv("FAKE_KQ_FAIL", "OpenCard");
    EXPECT_FALSE(KqPlotter("PU;", 10, fake(kVendorDir, "KqController")).open());
    qunsetenv("FAKE_KQ_FAIL");
    // The fake's IsBusy now returns false while still writing "not busy" to its argument, so the
    // return value alone must keep the driver from opening.
    qputenv("FAKE_KQ_NOT_READY", "1");
    EXPECT_FALSE(KqPlotter("PU;", 10, fake(kVendorDir, "KqController")).open());
    EXPECT_FALSE(KqPlotter("PU;", 10, dir.filePath("KqController.so")).open()); // no library
}

} // namespace
