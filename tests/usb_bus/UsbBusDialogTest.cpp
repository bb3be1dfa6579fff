#include "SimulatedUsbBus.h"

#include "../plot_dialog/PlotDialogSupport.h"

#include "plot/DialogProgress.h"
#include "plot/DlgPlot.h"
#include "plot/TuoliPlotter.h"
#include "plot/UICut.h"
#include "plot/UsbDeviceSource.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {

const char kDevices[] = DRAVO_SOURCE_DIR "/tests/usb_bus/devices/";

// The record matches a device by pidvidcon, which holds the vendor id first and the product id
// second, despite its name: vendor 0483, product 5741. The start and end codes should frame the
// job that arrives.
QJsonObject printerMachine()
{
    return QJsonObject{{"name", "Printer cutter"},
                       {"id", 21},
                       {"type", 0},
                       {"pidvidcon", "0483,5741"},
                       {"factory", "{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}"},
                       {"firstletter", "P"},
                       {"start_code", "START;"},
                       {"end_code", "END;"}};
}

// Keeps the start and end codes of the printer record but changes the driver type, the ids and the
// interface class, so the job takes the libusb route.
QJsonObject vendorMachine()
{
    QJsonObject record = printerMachine();
    record["name"] = "Vendor cutter";
    record["id"] = 22;
    record["type"] = 3; // the Tuoli driver on USB
    record["pidvidcon"] = "0471,0999";
    record["factory"] = "{A5DCBF10-6530-11D2-901F-00C04FB951ED}";
    return record;
}

// The plot dialog on a simulated USB bus, with the real enumeration.
class UsbBusDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        bus = SimulatedUsbBus::start(reason);
        if (!bus)
            GTEST_SKIP() << reason.toStdString();
        standIn = std::make_unique<StandIn>();
        ASSERT_TRUE(standIn->start());
        CSVGContext::instance().setUserInfo(QJsonObject{{"media_area", 1}});
        CSVGContext::instance().setUserSettings(QJsonObject{{"CutInterval", 0}});
    }
    // The context and the settings outlive a test. The small serial/buffer of the cable test, for
    // example, would otherwise change how later jobs are sent.
    void TearDown() override
    {
        CSVGContext::instance().setUserInfo({});
        CSVGContext::instance().setUserSettings({});
        CSVGContext::openSettings()->remove(QStringLiteral("serial/buffer"));
        CSVGContext::openSettings()->remove(QStringLiteral("plot/selected_device"));
    }

    bool plug(const char *file) { return bus->add(QString::fromLatin1(kDevices) + QLatin1String(file)); }

    // Waits until the expected number of machines is listed and the consumption label has left its
    // "..." placeholder, so a click does not come too early. It uses EXPECT because ASSERT cannot
    // return from a function with a result; the caller gets the dialog even after a timeout.
    std::unique_ptr<DlgPlot> openDialog(CSVGDocument *document, int expectedMachines)
    {
        auto dialog = std::make_unique<DlgPlot>(document, QStringLiteral("sign"), nullptr);
        dialog->show();
        EXPECT_TRUE(waitUntil([&] {
            return dialog->form()->comboBox_serialPort->count() == expectedMachines
                   && dialog->form()->labelConsumptionArea->text() != QLatin1String("...");
        }));
        if (expectedMachines > 0)
            dialog->form()->comboBox_serialPort->setCurrentIndex(0);
        dialog->form()->comboBox_2->setCurrentIndex(0); // "End Directly"
        return dialog;
    }

    std::unique_ptr<SimulatedUsbBus> bus;
    std::unique_ptr<StandIn> standIn;
};

TEST_F(UsbBusDialog, WithNoCutterAttachedTheDialogSaysSo)
{
    ASSERT_TRUE(standIn->addMachine(printerMachine()));
    // Something is attached, but its ids match no record of the account, so the list must stay
    // empty.
    ASSERT_TRUE(plug("other-product.umockdev"));
    const auto document = drawing(QStringLiteral("<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\"/>"));
    const auto dialog = openDialog(document.get(), 0);
    EXPECT_TRUE(waitUntil([&] {
        return dialog->form()->label_status->text()
               == QLatin1String("No cutter of your account is attached to this computer.");
    }));
}

TEST_F(UsbBusDialog, PrinterClassCutterReceivesTheJobWithItsStartAndEndCodes)
{
    ASSERT_TRUE(standIn->addMachine(printerMachine()));
    ASSERT_TRUE(plug("printer-cutter.umockdev"));
    DeviceEndpoint &printer = bus->serve("/dev/usb/lp0");
    const auto document = drawing(QStringLiteral("<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\"/>"));
    const auto dialog = openDialog(document.get(), 1);
    EXPECT_EQ(dialog->form()->comboBox_serialPort->itemText(0), QStringLiteral("Printer cutter"));
    // Has to exist before the click, because the message boxes it records appear while the job
    // runs.
    ModalAnswerer answers;
    dialog->form()->okButton->click();
    ASSERT_TRUE(answers.saw(QStringLiteral("Data Transmission Completed"))) << answers.texts.join('|').toStdString();
    const QByteArray job = dialog->plotData();
    EXPECT_TRUE(job.startsWith("START;") && job.endsWith("END;") && job.contains("PD"));
    EXPECT_EQ(printer.received(), job);
    // The cut log is done before the stand-in goes.
    EXPECT_TRUE(waitUntil([&] { return !standIn->cuts().isEmpty(); }));
}

TEST_F(UsbBusDialog, VendorClassCutterReceivesTheJobThroughItsDriver)
{
    ASSERT_TRUE(standIn->addMachine(vendorMachine()));
    ASSERT_TRUE(plug("vendor-cutter.umockdev"));
    ASSERT_TRUE(plug("other-product.umockdev"));
    DeviceEndpoint &cutter = bus->serve("/dev/bus/usb/001/004");
    // A second device with its own endpoint shows that the job goes to the matching cutter alone.
    DeviceEndpoint &other = bus->serve("/dev/bus/usb/001/006");
    const auto document = drawing(QStringLiteral("<circle cx=\"60\" cy=\"60\" r=\"30\"/>"));
    const auto dialog = openDialog(document.get(), 1);
    ModalAnswerer answers;
    dialog->form()->okButton->click();
    ASSERT_TRUE(answers.saw(QStringLiteral("Data Transmission Completed"))) << answers.texts.join('|').toStdString();
    const QByteArray job = dialog->plotData();
    EXPECT_TRUE(job.startsWith("START;") && job.endsWith("END;"));
    // This driver wraps the job for transport, so the bytes are unwrapped before the comparison;
    // the printer test compares them as they are.
    EXPECT_EQ(TuoliPlotter::unwrap(cutter.received()), job);
    EXPECT_TRUE(other.received().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !standIn->cuts().isEmpty(); }));
}

// The limit of 256 is a multiple of the 64-byte buffer setting. Blocks are taken whole, so the
// count can stop at exactly 256; a limit of 250 would also let the block up to 256 through.
TEST_F(UsbBusDialog, PullingTheCableMidJobEndsItWithAFailure)
{
    ASSERT_TRUE(standIn->addMachine(vendorMachine()));
    ASSERT_TRUE(plug("vendor-cutter.umockdev"));
    DeviceEndpoint &cutter = bus->serve("/dev/bus/usb/001/004");
    CSVGContext::openSettings()->setValue(QStringLiteral("serial/buffer"), 64);
    QString shapes;
    // Forty circles in ten columns and four rows, 12 apart, from (10, 10) to (118, 46), make a job
    // well beyond the limit.
    for (int i = 0; i < 40; ++i)
        shapes += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"4\"/>").arg(10 + (i % 10) * 12).arg(10 + (i / 10) * 12);
    const auto document = drawing(shapes);
    const auto dialog = openDialog(document.get(), 1);
    // Set after the dialog has listed the cutter, so the failure falls in the job and not in the
    // search for devices.
    cutter.unplugAfter(256);
    ModalAnswerer answers;
    dialog->form()->okButton->click();
    EXPECT_TRUE(answers.saw(QStringLiteral("Data Transmission Failed"))) << answers.texts.join('|').toStdString();
    EXPECT_FALSE(answers.saw(QStringLiteral("Data Transmission Completed")));
    EXPECT_NE(dialog->form()->label_status->text(), QStringLiteral("Finished!"));
    EXPECT_EQ(cutter.received().size(), 256);
    // An absence cannot be waited for, so a cut log sent by mistake gets 300 ms to arrive.
    QTest::qWait(300);
    EXPECT_TRUE(standIn->cuts().isEmpty());
}

// A cutter whose node the user may not open: the box and the status line
// name the README section instead of the generic failure. The rights are
// checked as for an unprivileged user on this thread (root passes every check).
class OneCutterNode : public UsbDeviceSource
{
public:
    // Describes one printer-class device with the ids of printerMachine(), but with the given file
    // as its node. It registers itself as the current source and unregisters when destroyed, so it
    // has to outlive the dialog; the test declares it first for that reason.
    explicit OneCutterNode(const QString &node)
    {
        UsbDeviceEntry cutter;
        cutter.vendorId = 0x0483;
        cutter.productId = 0x5741;
        cutter.devicePath = usbDevicePath(0x0483, 0x5741, node);
        cutter.interfaceClasses << printerInterfaceClass();
        cutter.description = QStringLiteral("Printer Cutter");
        cutter.properties << QStringLiteral("Hardware ID:\tUSB\\VID_0483&PID_5741&REV_0100");
        devices << cutter;
        UsbDeviceSource::setCurrent(this);
    }
    ~OneCutterNode() override { UsbDeviceSource::setCurrent(nullptr); }
    QList<UsbDeviceEntry> presentDevices() const override { return devices; }
    QList<UsbDeviceEntry> devices;
};

TEST(PlotDialogRights, ANodeTheUserMayNotOpenNamesTheReadmeSection)
{
    StandIn standIn;
    ASSERT_TRUE(standIn.start());
    ASSERT_TRUE(standIn.addMachine(printerMachine()));
    QTemporaryDir dir;
    const QString node = dir.filePath(QStringLiteral("lp0"));
    QFile file(node);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    OneCutterNode usb(node);
    const auto document = drawing(QStringLiteral("<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\"/>"));
    DlgPlot dialog(document.get(), QStringLiteral("sign"), nullptr);
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.form()->comboBox_serialPort->count() == 1; }));
    dialog.form()->comboBox_serialPort->setCurrentIndex(0);

    ::setfsuid(65534);
    // Tries the node directly under the changed id. If the open succeeds, as when the process has
    // no right to switch ids and owns the file, the test can prove nothing and skips.
    const int probe = ::open(QFile::encodeName(node).constData(), O_RDWR);
    ModalAnswerer answers;
    // No assertion may stand between the two setfsuid calls: one that returned early would leave
    // the thread with the unprivileged id.
    if (probe < 0)
        dialog.form()->okButton->click();
    ::setfsuid(0);
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "file rights are not checked for this user";
    }
    const QString text = "no permission to open " + node + ": see README, \"Connecting a cutter\"";
    EXPECT_TRUE(answers.saw(text)) << answers.texts.join('|').toStdString();
    EXPECT_FALSE(answers.saw(QStringLiteral("Can't open device!")));
    EXPECT_EQ(dialog.form()->label_status->text(), text);
    // The user can correct the rights and try again without reopening the dialog.
    EXPECT_TRUE(dialog.form()->okButton->isEnabled());
}

} // namespace
