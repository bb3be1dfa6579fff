// The job bytes of a table of drawings, machines and options, cut through the
// real dialog to a serial line, compared byte for byte with the recorded
// jobs in cut-road-jobs/. DRAVO_RECORD_CUT_ROAD_JOBS=1 writes them anew.

#include "PlotDialogSupport.h"

#include "../plot/PtyCatalog.h"
#include "../plot/PtyPair.h"

#include "plot/DlgPlot.h"
#include "plot/UICut.h"
#include "plot/UsbDeviceSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Registers itself as the current USB source for its lifetime and reports no devices, so hardware
// plugged into the computer running the test cannot appear in the dialog. The destructor sets the
// current source back to null rather than to an earlier one, so two instances must not overlap.
class NoUsb : public UsbDeviceSource
{
public:
    NoUsb() { UsbDeviceSource::setCurrent(this); }
    ~NoUsb() override { UsbDeviceSource::setCurrent(nullptr); }
    QList<UsbDeviceEntry> presentDevices() const override { return {}; }
};

// One row of the table. The member defaults describe a plain, unsegmented single job on a 300 by
// 200 mm page, so a case sets just what it wants to differ. Changing a default changes the input
// of each case that relies on it, and its recorded bytes with it.
struct JobCase
{
    // Must be unique in the table: it names the machine, starts the device text that run() waits
    // for, and is the stem of the recorded file.
    const char *name;
    QString shapes{};
    double pageWidth = 300;
    double pageHeight = 200;
    QJsonObject record{};    // on top of the serial line machine
    QJsonObject settings{};  // the settings store's values
    int endPosition = 0;    // 0 End Directly, 1 Forward 1cm, 2 Automatically Cut-off
    bool segmented = false;
    double frame = 100;
    double overlap = 0;
    bool split = false;
    int firstSegment = 0;
    int lastSegment = 0;
    bool window = false;
    double dash = 20;
    double gap = 0.2;
    int jobs = 1;           // jobs run one after the other in the same dialog
};

// Builds the machine record for the back end. QJsonObject::insert() replaces a key that is already
// there, so an entry in extra wins over the base: {"section", 2} turns the 0 into 2, and keys such
// as "offsetcorrect" are simply added.
QJsonObject machine(const char *name, const QJsonObject &extra)
{
    QJsonObject record{{"name", name},          {"id", 7},          {"type", 99},
                       {"vid", "1a86"},         {"pidvidcon", "1a86,7523"}, {"firstletter", "L"},
                       {"start_code", "START;"}, {"end_code", "END;"}, {"section", 0}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// The pieces span x 10 to 40, 115 to 145 and 210 to 240. None of them crosses a multiple of 100,
// the frame value used by the segmented cases that share this drawing.
const QString kThreePieces = QStringLiteral("<rect x=\"10\" y=\"10\" width=\"30\" height=\"30\"/>"
                                            "<circle cx=\"130\" cy=\"40\" r=\"15\"/>"
                                            "<rect x=\"210\" y=\"20\" width=\"30\" height=\"60\"/>");

QVector<JobCase> jobCases()
{
    QVector<JobCase> cases;
    {
        // Neither the record nor the settings carry an overcut here, unlike the next case, where
        // the record holds an explicit 0.
        JobCase c{"rectangles_default_overcut"};
        c.shapes = QStringLiteral("<rect x=\"10\" y=\"10\" width=\"50\" height=\"40\"/><rect x=\"80\" y=\"20\" width=\"20\" height=\"70\"/>");
        cases << c;
    }
    {
        JobCase c{"curves_without_overcut_forward_end"};
        c.shapes = QStringLiteral("<circle cx=\"40\" cy=\"40\" r=\"25\"/><ellipse cx=\"120\" cy=\"60\" rx=\"30\" ry=\"12\"/>"
                                  "<path d=\"M150 20 C 170 0 200 40 220 20 Q 240 60 180 80 Z\"/>");
        c.record = QJsonObject{{"overcut", 0}};
        // run() sets the end position in the form after the dialog has opened, so index 1 is what
        // the job is cut with even though the settings hold 2 for PlotEnd.
        c.endPosition = 1;
        c.settings = QJsonObject{{"PlotEnd", 2}};
        cases << c;
    }
    {
        JobCase c{"knife_compensation_precut_cut_off"};
        c.shapes = QStringLiteral("<polygon points=\"60,10 72,45 110,45 80,68 92,105 60,82 28,105 40,68 10,45 48,45\"/>"
                                  "<rect x=\"130\" y=\"20\" width=\"40\" height=\"25\"/>");
        c.record = QJsonObject{{"offsetcorrect", 0.25}, {"isprecut", true}, {"curveflat", 1.2}, {"overcut", 1}};
        c.endPosition = 2;
        cases << c;
    }
    {
        JobCase c{"knife_and_overcut_as_texts"};
        c.shapes = QStringLiteral("<circle cx=\"50\" cy=\"50\" r=\"30\"/><rect x=\"100\" y=\"30\" width=\"60\" height=\"40\" rx=\"8\"/>");
        c.record = QJsonObject{{"overcut", "3.5"}, {"offsetcorrect", "0.5"}, {"curveflat", "0.8"}, {"isprecut", "true"}};
        cases << c;
    }
    {
        JobCase c{"window_cutting"};
        c.shapes = QStringLiteral("<rect x=\"10\" y=\"10\" width=\"50\" height=\"30\"/><circle cx=\"120\" cy=\"50\" r=\"20\"/>");
        c.window = true;
        c.dash = 20;
        c.gap = 0.2;
        cases << c;
    }
    {
        JobCase c{"window_cutting_fractional_run_with_knife"};
        // The edges are 80, 50, 50, 50 and 50 long. A run of 12.5 plus a gap of 0.3 makes 12.8,
        // which fits 6.25 times into 80 and about 3.9 times into 50, so no edge ends on a whole
        // run.
        c.shapes = QStringLiteral("<polygon points=\"10,10 90,10 90,60 50,90 10,60\"/>");
        c.record = QJsonObject{{"offsetcorrect", 0.3}};
        c.window = true;
        c.dash = 12.5;
        c.gap = 0.3;
        cases << c;
    }
    {
        JobCase c{"holes"};
        // Holes in two forms: sub-paths of a single even-odd path, and a circle lying inside a
        // rectangle as a separate shape of the same group.
        c.shapes = QStringLiteral("<path fill-rule=\"evenodd\" d=\"M10 10 H 110 V 90 H 10 Z M 30 30 H 60 V 60 H 30 Z M 70 30 H 95 V 70 H 70 Z\"/>"
                                  "<g><rect x=\"130\" y=\"10\" width=\"80\" height=\"80\"/><circle cx=\"170\" cy=\"50\" r=\"20\"/></g>");
        cases << c;
    }
    {
        JobCase c{"text"};
        // The letters are cut as glyph outlines of the named font, so the recorded bytes hold only
        // where that font is installed with the same outlines. "A", "b" and "8" also have inner
        // contours.
        c.shapes = QStringLiteral("<text x=\"20\" y=\"60\" font-family=\"DejaVu Sans\" font-size=\"40\">Ab8</text>"
                                  "<rect x=\"150\" y=\"20\" width=\"30\" height=\"30\"/>");
        cases << c;
    }
    {
        JobCase c{"groups_and_transforms"};
        // Covers a group transform, a matrix on a single shape, an uneven scale and nested groups.
        // The ellipse lands at centre 150,60 with radii 30 and 7.5; the nested triangle is halved
        // first and then moved, to 200,100, 230,100 and 215,125.
        c.shapes = QStringLiteral("<g transform=\"translate(40,30) rotate(30)\"><rect x=\"0\" y=\"0\" width=\"40\" height=\"20\"/>"
                                  "<circle cx=\"10\" cy=\"40\" r=\"8\"/></g>"
                                  "<rect x=\"0\" y=\"0\" width=\"30\" height=\"30\" transform=\"matrix(0.8 0.3 -0.3 0.8 120 40)\"/>"
                                  "<ellipse cx=\"100\" cy=\"80\" rx=\"20\" ry=\"10\" transform=\"scale(1.5 0.75)\"/>"
                                  "<g transform=\"translate(200 100)\"><g transform=\"scale(0.5)\"><polygon points=\"0,0 60,0 30,50\"/></g></g>");
        c.record = QJsonObject{{"offsetcorrect", 0.25}};
        cases << c;
    }
    {
        JobCase c{"settings_store_values"};
        c.shapes = QStringLiteral("<rect x=\"20\" y=\"20\" width=\"40\" height=\"40\"/><circle cx=\"100\" cy=\"50\" r=\"10\"/>");
        // The machine record is left at its base, so these values reach the job through the
        // settings store alone. The two resolutions differ, which makes swapped axes show, and a
        // mirror combined with a quarter turn gives another result when the order of the two
        // changes.
        c.settings = QJsonObject{{"PlotOvercut", 1.5},      {"toolOffset", 0.4}, {"PlotPrecut", true},
                                 {"PlotFlat", 2.0},         {"PlotRotation", 90}, {"PlotMirrorX", true},
                                 {"PlotAutoAlign", true},   {"PlotResolutionX", 500}, {"PlotResolutionY", 1200}};
        cases << c;
    }
    {
        JobCase c{"segmented_bands_on_the_whole_road"};
        c.shapes = kThreePieces;
        c.segmented = true;
        c.frame = 100;
        c.overlap = 2;
        cases << c;
    }
    {
        // Groups whose children are put into cutting order, holes, transforms
        // and the cut-off marks, over three segments.
        JobCase c{"segmented_groups_holes_and_cut_off"};
        c.shapes = QStringLiteral("<g><rect x=\"130\" y=\"10\" width=\"80\" height=\"80\"/><circle cx=\"170\" cy=\"50\" r=\"20\"/>"
                                  "<rect x=\"140\" y=\"20\" width=\"10\" height=\"10\"/></g>"
                                  "<path fill-rule=\"evenodd\" d=\"M10 10 H 110 V 90 H 10 Z M 30 30 H 60 V 60 H 30 Z\"/>"
                                  "<g transform=\"translate(220,30) rotate(30)\"><rect x=\"0\" y=\"0\" width=\"40\" height=\"20\"/>"
                                  "<circle cx=\"10\" cy=\"40\" r=\"8\"/></g>");
        c.segmented = true;
        c.frame = 100;
        c.endPosition = 2;
        cases << c;
    }
    {
        JobCase c{"section_machine_id40"};
        c.shapes = kThreePieces;
        // Both keys replace base values: section 0 becomes 2 and id 7 becomes 40. The one-segment
        // and window cases below keep id 7 with section 2.
        c.record = QJsonObject{{"section", 2}, {"id", 40}};
        c.segmented = true;
        c.frame = 100;
        cases << c;
    }
    {
        JobCase c{"section_machine_id46_knife"};
        c.shapes = kThreePieces;
        c.record = QJsonObject{{"section", 2}, {"id", 46}, {"offsetcorrect", 0.25}};
        c.segmented = true;
        c.frame = 100;
        c.endPosition = 2;
        cases << c;
    }
    {
        JobCase c{"section_machine_one_segment"};
        c.shapes = kThreePieces;
        c.record = QJsonObject{{"section", 2}};
        cases << c;
    }
    {
        JobCase c{"section_machine_split_cutting"};
        c.shapes = kThreePieces;
        c.record = QJsonObject{{"section", 2}, {"id", 40}};
        c.segmented = true;
        c.frame = 100;
        c.split = true;
        // run() enters these two numbers just before the click, and only because split is set.
        c.firstSegment = 1;
        c.lastSegment = 2;
        cases << c;
    }
    {
        JobCase c{"section_machine_window_cutting"};
        c.shapes = kThreePieces;
        c.record = QJsonObject{{"section", 2}};
        c.window = true;
        c.dash = 15;
        c.gap = 0.25;
        cases << c;
    }
    {
        JobCase c{"second_job_of_one_dialog"};
        c.shapes = QStringLiteral("<rect x=\"10\" y=\"10\" width=\"50\" height=\"40\"/><circle cx=\"100\" cy=\"50\" r=\"20\"/>");
        c.endPosition = 2;
        // Both jobs go through one dialog, so anything the first leaves behind shows in the
        // second, which has its own recording.
        c.jobs = 2;
        cases << c;
    }
    return cases;
}

class CutRoadJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pty = std::make_unique<PtyPair>();
        // Skipping here leaves catalog and standIn null. TearDown() still runs after a skip, so it
        // may touch only the shared context and settings, not these members.
        if (!pty->ready())
            GTEST_SKIP() << "socat is not available";
        catalog = std::make_unique<PtyCatalog>(pty->near());
        standIn = std::make_unique<StandIn>();
        ASSERT_TRUE(standIn->start());
        CSVGContext::openSettings()->setValue(QStringLiteral("serial/buffer"), 4096);
    }
    void TearDown() override
    {
        // Comes first, while the back end is still alive: the fixture's members are destroyed only
        // after TearDown() returns. A reply arriving later would run into the next test.
        EXPECT_TRUE(requestsSettled());
        CSVGContext::instance().setUserInfo({});
        CSVGContext::instance().setUserSettings({});
        CSVGContext::openSettings()->remove(QStringLiteral("serial/buffer"));
        // QSettings::remove() also drops the keys below a name, so this clears the whole "cutting"
        // group.
        CSVGContext::openSettings()->remove(QStringLiteral("cutting"));
        CSVGContext::openSettings()->remove(QStringLiteral("plot/selected_device"));
        CSVGContext::openSettings()->remove(QStringLiteral("serial/frame"));
    }

    // The bytes of each job of the case, as the dialog sends them.
    QList<QByteArray> run(const JobCase &c)
    {
        const QString name = QString::fromLatin1(c.name);
        // The machine, the user info, the settings and the selected device are all in place before
        // the dialog is built.
        EXPECT_TRUE(standIn->addMachine(machine(c.name, c.record)));
        CSVGContext::instance().setUserInfo(QJsonObject{{"media_area", 1}, {"auth_window", 1}});
        QJsonObject settings = c.settings;
        // Inserted last so that it wins over the case. With 0 the button of the completion box is
        // free at once, where a positive value would make each job wait for the countdown.
        settings.insert(QStringLiteral("CutInterval"), 0);
        CSVGContext::instance().setUserSettings(settings);
        CSVGContext::openSettings()->setValue(QStringLiteral("plot/selected_device"), name + QStringLiteral(" (ttyFake0)"));

        // Declared before the dialog, which holds a bare pointer to it, so that it is destroyed
        // after the dialog.
        const auto document = drawing(c.shapes, c.pageWidth, c.pageHeight);
        DlgPlot dialog(document.get(), QStringLiteral("table"), nullptr);
        dialog.show();
        // Ready means that the serial device of this case is selected and the material area has
        // replaced its "..." placeholder. Touching the form earlier would race with the dialog's
        // own start-up work.
        const bool ready = waitUntil([&] {
            return dialog.form()->comboBox_serialPort->currentText() == name + QStringLiteral(" (ttyFake0)")
                   && dialog.form()->labelConsumptionArea->text() != QLatin1String("...");
        });
        EXPECT_TRUE(ready) << c.name;
        UICut *form = dialog.form();
        // From here on the case's values overwrite whatever the dialog filled in while opening.
        form->comboBox_2->setCurrentIndex(c.endPosition);
        form->gb_segmented->setChecked(c.segmented);
        form->doubleSpinBox_frame->setValue(c.frame);
        form->doubleSpinBox_overlap->setValue(c.overlap);
        form->gb_split_cutting->setChecked(c.split);
        form->checkWindow->setChecked(c.window);
        form->doubleSpinBox_dash->setValue(c.dash);
        form->doubleSpinBox_gap->setValue(c.gap);

        QList<QByteArray> jobs;
        for (int j = 0; j < c.jobs; ++j) {
            if (c.split) {
                form->start_segmentation->setValue(c.firstSegment);
                form->end_segmentation->setValue(c.lastSegment);
            }
            // The pair keeps the bytes of all jobs so far, so each job is compared from this
            // offset on.
            const int before = pty->received().size();
            // Must exist before the click, because the modal boxes run their own event loops
            // inside it and only this object's timer answers them. A new one for each job keeps
            // saw() from being satisfied by the box of the job before.
            ModalAnswerer answers;
            form->okButton->click();
            EXPECT_TRUE(answers.saw(QStringLiteral("Data Transmission Completed")))
                << c.name << ": " << answers.texts.join('|').toStdString();
            const QByteArray job = dialog.plotData();
            // Waits for the total count, then compares everything after the offset, so surplus
            // bytes fail as well as missing or changed ones.
            EXPECT_TRUE(pty->waitFor(before + job.size())) << c.name;
            EXPECT_EQ(pty->received().mid(before), job) << c.name;
            jobs << job;
        }
        return jobs;
    }

    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<PtyCatalog> catalog;
    std::unique_ptr<StandIn> standIn;
    NoUsb noUsbDevices;
};

// The first job has no suffix and later ones count from 2: job 0 of "holes" is holes.hpgl, and job
// 1 of "second_job_of_one_dialog" is second_job_of_one_dialog-2.hpgl.
QString recordedPath(const char *name, int job)
{
    const QString suffix = job == 0 ? QString() : QStringLiteral("-%1").arg(job + 1);
    return QStringLiteral(CUT_ROAD_JOBS_DIR "/%1%2.hpgl").arg(QLatin1String(name), suffix);
}

// Runs the whole table in one fixture, so the machines of earlier cases stay in the back end and
// are told apart by name.
TEST_F(CutRoadJobs, EveryJobOfTheTableIsTheRecordedBytes)
{
    // An unset variable reads as 0, which means comparing.
    const bool record = qEnvironmentVariableIntValue("DRAVO_RECORD_CUT_ROAD_JOBS") == 1;
    if (record)
        QDir().mkpath(QStringLiteral(CUT_ROAD_JOBS_DIR));
    for (const JobCase &c : jobCases()) {
        const QList<QByteArray> jobs = run(c);
        ASSERT_EQ(jobs.size(), c.jobs) << c.name;
        for (int j = 0; j < jobs.size(); ++j) {
            // Pen-down moves, in the one-command form of the model rewrite too.
            EXPECT_TRUE(jobs[j].contains("PD") || jobs[j].contains(";D")) << c.name;
            QFile file(recordedPath(c.name, j));
            // Recording overwrites the file and skips the comparison, so such a run proves only
            // that the jobs were sent completely and contain pen-down moves.
            if (record) {
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(jobs[j]);
                continue;
            }
            // A missing recording ends the test here, whereas differing bytes are reported and the
            // table goes on.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray expected = file.readAll();
            EXPECT_EQ(jobs[j].size(), expected.size()) << c.name;
            EXPECT_TRUE(jobs[j] == expected) << c.name << " job " << j + 1 << " differs from " << file.fileName().toStdString();
        }
    }
}

} // namespace
