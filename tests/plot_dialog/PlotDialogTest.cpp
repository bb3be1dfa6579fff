/*
 * Drives the plot dialog from opening to the finished transmission and compares the bytes at the
 * far end of a pseudo terminal with a job built here by the same conversion steps. The PlotDialog
 * fixture supplies the surroundings: a PtyPair as the serial line, a PtyCatalog offering its near
 * end as a port, a StandIn server for machines, cut log and storage, and a USB source that starts
 * empty. A test adds its machine to the server before it opens the dialog. Clicking the OK button
 * runs the job before it returns, so answerers, prompters and progress watchers have to be in
 * place beforehand.
 */
#include "PlotDialogSupport.h"

#include "../plot/PtyCatalog.h"
#include "../plot/PtyPair.h"
#include "svg/CSVGElementShape.h"
#include "svg/PlotOutput.h"

#include "edit/CSVGCutPreparation.h"
#include "geometry/WarningPrompter.h"
#include "plot/DeviceRecord.h"
#include "plot/DialogProgress.h"
#include "plot/DlgPlot.h"
#include "plot/ExtLoadFile.h"
#include "plot/RewriteForModel.h"
#include "plot/SerialPortCatalog.h"
#include "plot/UICut.h"
#include "plot/UsbDeviceSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Takes the place of the process-wide USB source for as long as it lives. The list is public and
// read afresh by each presentDevices() call, so a test can attach a device between two dialogs.
class FakeUsb : public UsbDeviceSource
{
public:
    FakeUsb() { UsbDeviceSource::setCurrent(this); }
    ~FakeUsb() override { UsbDeviceSource::setCurrent(nullptr); }
    QList<UsbDeviceEntry> presentDevices() const override { return devices; }
    QList<UsbDeviceEntry> devices;
};

// A serial cutter as the account's machine list carries it. The plain start and end codes make the
// frame around a job easy to find in the received bytes. A test that passes another section has to
// use the same one for the record of its expected job.
QJsonObject lineMachine(int section = 0)
{
    return QJsonObject{{"name", "Line"},       {"id", 7},          {"type", 99},           {"vid", "1a86"},
                       {"pidvidcon", "1a86,7523"}, {"firstletter", "L"}, {"start_code", "START;"}, {"end_code", "END;"},
                       {"section", section}};
}

// The job text of one SVG text as the conversion makes it.
QByteArray converted(const QString &svgText, const QJsonObject &record)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/XXXXXX.svg"));
    file.open();
    file.write(svgText.toUtf8());
    // Closing flushes the text to disk, where the converter finds it by name. The file object
    // itself lives until the function returns, so the conversion is over before QTemporaryFile
    // removes the file.
    file.close();
    ExtLoadFile converter(file.fileName(), record);
    return converter.convert(file.fileName(), record).toUtf8();
}

// The record as the job completes it for the conversion.
QJsonObject jobRecord(QJsonObject record, const DlgPlot &dialog)
{
    // The record is a copy, so the caller's stays as it was. Dash and gap are the form's present
    // values: call this while the form still holds what the job ran with. windowcutting is the
    // text "false", not a boolean.
    record.insert(QStringLiteral("is_serial_device"), true);
    record.insert(QStringLiteral("windowcutting"), QStringLiteral("false"));
    record.insert(QStringLiteral("CuttingLength"), dialog.form()->doubleSpinBox_dash->value());
    record.insert(QStringLiteral("CuttingGap"), dialog.form()->doubleSpinBox_gap->value());
    return record;
}

// User info, user settings and the settings file are shared by the whole process, so SetUp fills
// them for each test and TearDown takes out again what SetUp wrote.
class PlotDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too. TearDown therefore may not touch
        // pty, catalog or standIn, which can be unset or unusable by then.
        pty = std::make_unique<PtyPair>();
        if (!pty->ready())
            GTEST_SKIP() << "socat is not available";
        catalog = std::make_unique<PtyCatalog>(pty->near());
        standIn = std::make_unique<StandIn>();
        ASSERT_TRUE(standIn->start());
        CSVGContext::instance().setUserInfo(QJsonObject{{"media_area", 1}, {"auth_window", 1}});
        CSVGContext::instance().setUserSettings(QJsonObject{{"CutInterval", 0}});
        CSVGContext::openSettings()->setValue(QStringLiteral("serial/buffer"), 64);
    }
    void TearDown() override
    {
        // Requests still under way have to settle before the context is emptied, or a late one
        // could run into the next test.
        EXPECT_TRUE(requestsSettled());
        CSVGContext::instance().setUserInfo({});
        CSVGContext::instance().setUserSettings({});
        CSVGContext::openSettings()->remove(QStringLiteral("serial/buffer"));
        // Removing a group name drops the keys below it, here cutting/overlap,
        // cutting/end_position and cutting/segmented.
        CSVGContext::openSettings()->remove(QStringLiteral("cutting"));
        CSVGContext::openSettings()->remove(QStringLiteral("plot/selected_device"));
    }

    // The dialog shown, its machine list and material area arrived.
    std::unique_ptr<DlgPlot> openDialog(CSVGDocument *document, int expectedMachines = 1)
    {
        auto dialog = std::make_unique<DlgPlot>(document, QStringLiteral("sign"), nullptr);
        dialog->show();
        // Two results are waited for: the machine list and the area, whose label reads "..." until
        // it is known. With expectedMachines 0 the count is right from the start, so only the area
        // holds this up; a test that needs the empty reply itself has to wait for another sign of
        // it.
        const bool ready = waitUntil([&] {
            return dialog->form()->comboBox_serialPort->count() == expectedMachines
                   && dialog->form()->labelConsumptionArea->text() != QLatin1String("...");
        });
        // Not an ASSERT, which returns without a value and so does not compile in a function that
        // returns the dialog. After a timeout the test goes on with the dialog as it is.
        EXPECT_TRUE(ready);
        if (expectedMachines > 0)
            dialog->form()->comboBox_serialPort->setCurrentIndex(0);
        return dialog;
    }

    // Acts on the cutting progress dialog as soon as it shows.
    void whenCutting(std::function<void(DialogProgress *)> act)
    {
        // The click that starts the job does not return until the job is over, so the progress
        // dialog can only be reached from a timer served by the event loop in between. As a child
        // of watch, a timer that never finds its window ends with the fixture.
        auto *timer = new QTimer(&watch);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<DialogProgress *>(window);
                if (progress && progress->isVisible() && progress->windowTitle() == QLatin1String("Plotting Progress")) {
                    // Stopped before acting, so that the action happens once even if it lets
                    // events run.
                    timer->stop();
                    act(progress);
                    return;
                }
            }
        });
        timer->start(5);
    }

    // Destroyed from the bottom up: first watch with its timers, then the USB source, the server
    // and the catalog, and last the pty whose near end the catalog was given.
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<PtyCatalog> catalog;
    std::unique_ptr<StandIn> standIn;
    FakeUsb noUsbDevices;
    QObject watch;
};

// One whole-drawing job from the form to the log. The rectangle covers 50 mm x 50 mm = 2500 mm²,
// which the form and the cut log give as 0.0025 m².
TEST_F(PlotDialog, JobOverASerialLineWithCutLog)
{
    ASSERT_TRUE(standIn->addMachine(lineMachine()));
    const auto document = drawing(QStringLiteral("<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\"/>"));
    const auto dialog = openDialog(document.get());
    EXPECT_EQ(dialog->form()->comboBox_serialPort->itemText(0), QStringLiteral("Line (ttyFake0)"));
    EXPECT_EQ(dialog->form()->labelConsumptionArea->text(), QStringLiteral("0.0025"));
    // 2500 mm² of 200 mm material up to the right edge at 60 mm.
    EXPECT_TRUE(dialog->form()->labelAreaPercentage->text().startsWith(
        QStringLiteral("Tips:Cut Area as A Percentage Of Canvas 20.833")));
    dialog->form()->comboBox_2->setCurrentIndex(0); // "End Directly"

    ModalAnswerer answers;
    dialog->form()->okButton->click();
    ASSERT_TRUE(answers.saw(QStringLiteral("Data Transmission Completed"))) << answers.texts.join('|').toStdString();
    EXPECT_EQ(dialog->form()->label_status->text(), QStringLiteral("Finished!"));
    EXPECT_TRUE(dialog->form()->okButton->isEnabled());

    // Start code, the converted job ending at the drawing's right edge (60 mm), end code.
    const QJsonObject record = jobRecord(lineMachine(), *dialog);
    QByteArray job = converted(PlotOutput::exportSvgText(dialog->ownCopy(), -1, 0.0, 0, 2147483646, false), record);
    // "End Directly" changes only the tail. The 13 characters the conversion ends with would
    // return to 0,0; they give way to a move to the right edge, 60 mm at 40 units per mm = 2400.
    const int end = job.lastIndexOf("SP0;PU0,0;IN;");
    ASSERT_GE(end, 0);
    job.replace(end, 13, "PU2400,0;");
    // Rewritten in place after the tail is exchanged and before the codes go around it, so the
    // start and end codes are left out of the rewriting.
    rewriteForModel(job, DeviceRecord(record));
    const QByteArray expected = "START;" + job + "END;";
    // The far end may still be reading when the dialog reports success, so the bytes are waited
    // for by number and then compared as a whole.
    ASSERT_TRUE(pty->waitFor(expected.size()));
    EXPECT_EQ(pty->received(), expected);
    EXPECT_TRUE(job.contains("PD"));

    // The cut log: listed in the account's history, preview and design stored.
    QJsonArray cuts;
    // The log arrives on its own time and is polled. The condition also fills cuts, so the list
    // that ended the wait is the one examined.
    ASSERT_TRUE(waitUntil([&] { return !(cuts = standIn->cuts()).isEmpty(); }));
    const QJsonObject cut = cuts.first().toObject();
    EXPECT_EQ(cut["machine"].toString(), QStringLiteral("Line (ttyFake0)"));
    EXPECT_EQ(cut["name"].toString(), QStringLiteral("sign"));
    EXPECT_EQ(cut["area"].toString(), QStringLiteral("0.0025"));
    QByteArray preview, design;
    ASSERT_TRUE(waitUntil([&] {
        // mid(1) drops the first character of the recorded path before the storage address is
        // made. Both files are fetched again until neither is empty, as they may be stored later
        // than the record.
        preview = StandIn::fetch(standIn->storageUrl(cut["image"].toString().mid(1)));
        design = StandIn::fetch(standIn->storageUrl(cut["turl"].toString().mid(1)));
        return !preview.isEmpty() && !design.isEmpty();
    }));
    EXPECT_TRUE(preview.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(preview).size(), QSize(300, 300));
    EXPECT_TRUE(design.contains("<rect") || design.contains("<path")) << design.left(300).toStdString();
}

// A drawing opened with an origin was moved once, as it was read: the cut copy takes
// its pieces where the drawing shows them, and building it leaves the drawing as it was.
TEST_F(PlotDialog, TheCutCopyStandsWhereTheDrawingShows)
{
    auto document = std::make_unique<CSVGDocument>();
    document->loadFromText(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300mm\" height=\"200mm\" "
                                          "viewBox=\"0 0 300 200\" originx=\"10\" originy=\"5\">"
                                          "<rect x=\"50\" y=\"50\" width=\"30\" height=\"20\"/>"
                                          "<circle cx=\"150\" cy=\"100\" r=\"10\"/></svg>"),
                           false);
    document->setPageRect(QRectF(0, 0, 300, 200));
    // Taken after setPageRect, so that a difference found later comes from the dialog alone.
    const QString drawingBefore = document->serialize();
    const bool modifiedBefore = document->isModified();
    // The two pieces differ in x, so sorting by it brings both lists into the same order.
    const auto byPosition = [](const QRectF &a, const QRectF &b) { return a.x() < b.x(); };
    std::vector<QRectF> shown;
    for (CSVGElement *child : document->rootElement()->children())
        shown.push_back(child->toShape()->bounds().toQRectF());
    ASSERT_EQ(shown.size(), 2u);
    std::sort(shown.begin(), shown.end(), byPosition);
    // For an originx of 10 the reading moves the drawing by 9.9, so the rectangle written at 50
    // stands at 40.1. A copy moved a second time would have it at 30.2 and fail the comparison
    // below.
    EXPECT_NEAR(shown.front().x(), 50 - 9.9, 1e-9);

    const auto dialog = openDialog(document.get(), 0);
    std::vector<QRectF> cut;
    for (CSVGElement *child : dialog->ownCopy()->rootElement()->children())
        cut.push_back(child->toShape()->bounds().toQRectF());
    // The copy holds its pieces in cutting order.
    std::sort(cut.begin(), cut.end(), byPosition);
    EXPECT_EQ(cut, shown);
    EXPECT_EQ(document->serialize(), drawingBefore);
    EXPECT_EQ(document->isModified(), modifiedBefore);
}

// Segments of 20 mm are chosen so that preparing the job before the question is answered would
// show in the copy's text.
TEST_F(PlotDialog, DecliningTheConfirmationChangesNothing)
{
    ASSERT_TRUE(standIn->addMachine(lineMachine()));
    const auto document = drawing(QStringLiteral("<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\"/>"));
    const auto dialog = openDialog(document.get());
    // The job's drawing is made of the own copy only once the user has confirmed.
    dialog->form()->comboBox_2->setCurrentIndex(2);
    dialog->form()->gb_segmented->setChecked(true);
    dialog->form()->doubleSpinBox_frame->setValue(20.0);
    const QString copyBefore = dialog->ownCopy()->serialize();
    ModalAnswerer answers(false);
    dialog->form()->okButton->click();
    EXPECT_TRUE(answers.saw(QStringLiteral("Cutting will be start, do you want to continue?")));
    EXPECT_EQ(dialog->ownCopy()->serialize(), copyBefore);
    EXPECT_TRUE(dialog->plotData().isEmpty());
    EXPECT_EQ(dialog->plotter(), nullptr);
    EXPECT_TRUE(dialog->form()->okButton->isEnabled());
    // There is no event to wait for when nothing should come; the pause gives stray bytes time to
    // arrive before the check.
    QTest::qWait(200);
    EXPECT_TRUE(pty->received().isEmpty());
}

// A job long enough to be interrupted: 60 circles in ten columns and six rows, centres from 10,10
// to 118,70. At 12 mm spacing and 8 mm diameter they keep 4 mm apart, so none is turned down as
// intersecting.
std::unique_ptr<CSVGDocument> manyCircles()
{
    QString shapes;
    for (int i = 0; i < 60; ++i)
        shapes += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"4\"/>").arg(10 + (i % 10) * 12).arg(10 + (i / 10) * 12);
    return drawing(shapes);
}

TEST_F(PlotDialog, AbortEndsWithAPrefixAndNoCutLog)
{
    ASSERT_TRUE(standIn->addMachine(lineMachine()));
    const auto document = manyCircles();
    const auto dialog = openDialog(document.get());
    // Set up before the click below, which blocks until the job has ended.
    whenCutting([](DialogProgress *progress) { progress->buttonBox()->button(QDialogButtonBox::Abort)->click(); });
    ModalAnswerer answers;
    dialog->form()->okButton->click();
    EXPECT_TRUE(answers.saw(QStringLiteral("Data Transmission Failed")));
    EXPECT_FALSE(answers.saw(QStringLiteral("Data Transmission Completed")));
    EXPECT_EQ(dialog->form()->label_status->text(), QStringLiteral("Bailing out of plot, canceled!"));
    QTest::qWait(300);
    const QByteArray received = pty->received();
    // Strictly shorter: had the whole job gone out, the abort would have come too late to prove
    // anything. plotData() still holds the full job after the failure, so the received bytes can
    // be checked as its beginning.
    EXPECT_LT(received.size(), dialog->plotData().size());
    EXPECT_TRUE(dialog->plotData().startsWith(received));
    EXPECT_TRUE(standIn->cuts().isEmpty());
}

TEST_F(PlotDialog, ALineThatGoesDeadIsAFailure)
{
    ASSERT_TRUE(standIn->addMachine(lineMachine()));
    const auto document = manyCircles();
    const auto dialog = openDialog(document.get());
    // Cuts the pty while the progress dialog is up, so the failure meets a job already under way.
    whenCutting([this](DialogProgress *) { pty->cut(); });
    ModalAnswerer answers;
    dialog->form()->okButton->click();
    EXPECT_TRUE(answers.saw(QStringLiteral("Data Transmission Failed"))) << answers.texts.join('|').toStdString();
    EXPECT_FALSE(answers.saw(QStringLiteral("Data Transmission Completed")));
    // Only success is ruled out here; the wording of the failure is left open.
    EXPECT_NE(dialog->form()->label_status->text(), QStringLiteral("Finished!"));
    QTest::qWait(300);
    EXPECT_TRUE(standIn->cuts().isEmpty());
}

// With a frame of 100 mm the pieces fall into one segment each: 10 to 40, 115 to 145 and 210 to
// 240 mm. The expected job repeats the preparation on a separate copy and joins the converted
// segments in their order.
TEST_F(PlotDialog, SegmentedJobIsTheSegmentsInOrder)
{
    ASSERT_TRUE(standIn->addMachine(lineMachine(2)));
    const auto document = drawing(QStringLiteral("<rect x=\"10\" y=\"10\" width=\"30\" height=\"30\"/>"
                                                 "<circle cx=\"130\" cy=\"40\" r=\"15\"/>"
                                                 "<rect x=\"210\" y=\"20\" width=\"30\" height=\"60\"/>"));
    const auto dialog = openDialog(document.get());
    dialog->form()->gb_segmented->setChecked(true);
    dialog->form()->doubleSpinBox_frame->setValue(100.0);
    dialog->form()->comboBox_2->setCurrentIndex(2); // "Automatically Cut-off": the end stays
    ModalAnswerer answers;
    dialog->form()->okButton->click();
    ASSERT_TRUE(answers.saw(QStringLiteral("Data Transmission Completed"))) << answers.texts.join('|').toStdString();

    const QJsonObject record = jobRecord(lineMachine(2), *dialog);
    CSVGDocument copy;
    copy.loadFromText(PlotOutput::exportSvgText(document.get(), -1, 0.0, -1, -1, false), false);
    // The page is set from the document as well, because the segments are laid out against it.
    copy.setPageRect(document->pageRect());
    const QVector<CutSegment> segments = CSVGCutPreparation::prepareCutDocument(&copy, 100.0, true);
    ASSERT_EQ(segments.size(), 3);
    QByteArray job;
    for (const CutSegment &segment : segments) {
        ASSERT_FALSE(segment.refused);
        job += converted(segment.svgText, record);
    }
    // The joined job is rewritten once, and the start and end codes enclose it once. The closing
    // sequence stays behind each segment, hence the count of three.
    rewriteForModel(job, DeviceRecord(record));
    EXPECT_EQ(job.count("SP0;PU0,0;IN;"), 3);
    const QByteArray expected = "START;" + job + "END;";
    ASSERT_TRUE(pty->waitFor(expected.size()));
    EXPECT_EQ(pty->received(), expected);
}

// The settings hold millimetres and the form shows inches: 2.54 mm becomes 0.1 and 254 mm becomes
// 10. With auth_window 0 the window cutting widget has to be hidden.
TEST_F(PlotDialog, FormFromTheSettingsInInches)
{
    const std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
    settings->setValue(QStringLiteral("cutting/overlap"), 2.54);
    settings->setValue(QStringLiteral("cutting/end_position"), 2);
    settings->setValue(QStringLiteral("cutting/segmented"), true);
    settings->setValue(QStringLiteral("serial/frame"), 254.0);
    // The unit has to be set before the dialog is built, as the form takes its values and suffixes
    // from it then. It is put back right after, so later tests run in millimetres; the open form
    // keeps its inches.
    CSVGContext::instance().setUnit(1);
    CSVGContext::instance().setUserInfo(QJsonObject{{"auth_window", 0}});
    const auto document = drawing(QStringLiteral("<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\"/>"));
    const auto dialog = openDialog(document.get(), 0);
    CSVGContext::instance().setUnit(0);
    const UICut *form = dialog->form();
    EXPECT_DOUBLE_EQ(form->doubleSpinBox_overlap->value(), 0.1);
    EXPECT_EQ(form->doubleSpinBox_overlap->suffix(), QStringLiteral("in"));
    EXPECT_DOUBLE_EQ(form->doubleSpinBox_frame->value(), 10.0);
    // The stored end position is the index of the entry, not its data: entry 2 carries the data 0.
    EXPECT_EQ(form->comboBox_2->currentIndex(), 2);
    EXPECT_EQ(form->comboBox_2->currentData().toInt(), 0);
    EXPECT_TRUE(form->gb_segmented->isChecked());
    EXPECT_TRUE(form->widgetWindow->isHidden());
}

// Catches warnings as "title: text" instead of showing them, from construction until destruction.
class RecordingPrompter : public WarningPrompter
{
public:
    RecordingPrompter() { WarningPrompter::install(this); }
    ~RecordingPrompter() override { WarningPrompter::install(nullptr); }
    void warning(const QString &title, const QString &text) override { messages << title + ": " + text; }
    QStringList messages;
};

// One refused segment stops the whole job, even though the pieces in the first and third segments
// are fit to cut: no data is built and no plotter is made.
TEST_F(PlotDialog, ARefusedSegmentStopsTheJob)
{
    ASSERT_TRUE(standIn->addMachine(lineMachine(2)));
    const auto document = drawing(QStringLiteral("<rect x=\"10\" y=\"10\" width=\"30\" height=\"30\"/>"
                                                 "<rect x=\"210\" y=\"10\" width=\"30\" height=\"30\"/>"),
                                  300, 200);
    // The dialog has its own copy by now, so the stray piece goes into that copy; adding it to the
    // document would not reach the job. At x 110 to 140 it lies in the middle segment of 100 to
    // 200 mm.
    const auto dialog = openDialog(document.get());
    // The segments' material is the page: a piece below it makes its segment refused.
    dialog->ownCopy()->insertSvgFragment(QStringLiteral("<rect x=\"110\" y=\"2100\" width=\"30\" height=\"30\"/>"));
    dialog->form()->gb_segmented->setChecked(true);
    dialog->form()->doubleSpinBox_frame->setValue(100.0);
    RecordingPrompter prompter;
    ModalAnswerer answers;
    dialog->form()->okButton->click();
    EXPECT_TRUE(prompter.messages.contains(QStringLiteral("Warning: Some pieces has intersected!")));
    EXPECT_TRUE(dialog->plotData().isEmpty());
    EXPECT_EQ(dialog->plotter(), nullptr);
    EXPECT_TRUE(dialog->form()->okButton->isEnabled());
    QTest::qWait(200);
    EXPECT_TRUE(pty->received().isEmpty());
}

// The added piece reaches from 280 to 330 mm and so crosses the right border of the page. The job
// ends with the warning and the status text, which asks the user to convert objects to paths.
TEST_F(PlotDialog, IntersectingPiecesEndAWholeDrawingJobWithoutPaths)
{
    ASSERT_TRUE(standIn->addMachine(lineMachine()));
    const auto document = drawing(QStringLiteral("<rect x=\"10\" y=\"10\" width=\"30\" height=\"30\"/>"));
    const auto dialog = openDialog(document.get());
    // A piece across the page border may not be cut.
    dialog->ownCopy()->insertSvgFragment(QStringLiteral("<rect x=\"280\" y=\"10\" width=\"50\" height=\"30\"/>"));
    // Read after the piece is inserted, so the comparison shows only what the attempted job did to
    // the copy.
    const QString copyBefore = dialog->ownCopy()->serialize();
    RecordingPrompter prompter;
    ModalAnswerer answers;
    dialog->form()->okButton->click();
    EXPECT_TRUE(prompter.messages.contains(QStringLiteral("Warning: Some pieces has intersected!")));
    EXPECT_EQ(dialog->form()->label_status->text(), QString::fromUtf8("没有找到路径。请将对象转换为路径。"));
    EXPECT_TRUE(dialog->plotData().isEmpty());
    EXPECT_EQ(dialog->plotter(), nullptr);
    EXPECT_EQ(dialog->ownCopy()->serialize(), copyBefore);
    EXPECT_TRUE(dialog->form()->okButton->isEnabled());
    QTest::qWait(200);
    EXPECT_TRUE(pty->received().isEmpty());
}

// Starts the job while the area may still be computing. The end position needs the drawing's right
// edge, 10 + 150 = 160 mm, and 160 x 40 units gives the 6400 expected in the job.
TEST_F(PlotDialog, TheEndPositionWaitsForTheDrawingLength)
{
    ASSERT_TRUE(standIn->addMachine(lineMachine()));
    QString shapes = QStringLiteral("<rect x=\"10\" y=\"10\" width=\"150\" height=\"100\"/>");
    // The 300 circles lie inside the rectangle, x 20 to 134 and y 20 to 104, so they add work for
    // the area without moving the right edge.
    for (int i = 0; i < 300; ++i)
        shapes += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"2\"/>").arg(20 + (i % 20) * 6).arg(20 + (i / 20) * 6);
    const auto document = drawing(shapes);
    // Built and gone at once: the area worker must not outlive the copy it reads.
    { DlgPlot gone(document.get(), QStringLiteral("sign"), nullptr); }

    // Built directly, since openDialog() would wait for the area and take away the very case
    // tested.
    DlgPlot dialog(document.get(), QStringLiteral("sign"), nullptr);
    dialog.show();
    // Only the machine list is waited for, not the area.
    ASSERT_TRUE(waitUntil([&] { return dialog.form()->comboBox_serialPort->count() == 1; }));
    dialog.form()->comboBox_serialPort->setCurrentIndex(0);
    dialog.form()->comboBox_2->setCurrentIndex(0);
    ModalAnswerer answers;
    dialog.form()->okButton->click();
    EXPECT_TRUE(dialog.plotData().contains("PU6400,0;END;")) << dialog.plotData().right(40).toStdString();
}

TEST_F(PlotDialog, UsbMachinesOnlyWithTheirDeviceAttached)
{
    ASSERT_TRUE(standIn->addMachine(QJsonObject{{"name", "Usb cutter"}, {"id", 3}, {"type", 0}, {"pidvidcon", "0483,5740"}}));
    const auto document = drawing(QStringLiteral("<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\"/>"));
    {
        const auto dialog = openDialog(document.get(), 0);
        // openDialog() with 0 machines does not wait for the list, so the status text is the sign
        // that the reply came and nothing matched.
        EXPECT_TRUE(waitUntil([&] {
            return dialog->form()->label_status->text() == QLatin1String("No cutter of your account is attached to this computer.");
        }));
    }
    UsbDeviceEntry cutter;
    cutter.vendorId = 0x0483;
    cutter.productId = 0x5740;
    cutter.description = QStringLiteral("cutter");
    cutter.properties << QStringLiteral("Hardware ID:\tUSB\\VID_0483&PID_5740&REV_0100");
    // Attached only after the first dialog is gone; the next one finds the device when it builds
    // its list. The numeric ids come back in the record as four-digit hexadecimal text.
    noUsbDevices.devices << cutter;
    const auto dialog = openDialog(document.get(), 1);
    const QJsonObject record = dialog->currentMachine();
    EXPECT_TRUE(record["is_usb_device"].toBool());
    EXPECT_EQ(record["vid"].toString(), QStringLiteral("0483"));
    EXPECT_EQ(record["pid"].toString(), QStringLiteral("5740"));
}

} // namespace
