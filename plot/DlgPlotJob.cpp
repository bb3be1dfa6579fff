/*
 * Runs a cutting job from the Plot button or an exported file to the device. The job is confirmed,
 * its options are stored, the drawing is converted to plotter text in m_plotData, and that text
 * gets its end position and the machine's own codes before a driver is made and opened. Conversion
 * goes segment by segment on several threads or as a whole on one worker thread, depending on the
 * machine record. start_plot then announces the open device, on_plot streams, and
 * handle_plotfinished closes the job. The own copy is shared with the area worker, so that worker
 * must have ended before conversion.
 */
#include "plot/DlgPlot.h"

#include "edit/CSVGCutPreparation.h"
#include "plot/AbstractPlotter.h"
#include "plot/DeviceRecord.h"
#include "plot/DialogProgress.h"
#include "plot/ExtLoadFile.h"
#include "plot/HpglOutput.h"
#include "plot/PlotDriverTable.h"
#include "plot/RewriteForModel.h"
#include "plot/UICut.h"
#include "plot/ZtMessageBox.h"
#include "svg/CSVGDocument.h"
#include "svg/DocumentReader.h"
#include "svg/PlotOutput.h"
#include "svg/context/CSVGContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QReadWriteLock>
#include <QSettings>
#include <QSpinBox>
#include <QThread>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Both texts are searched for in the converted job, by convertSegments and applyEndPosition, and
// must match the encoder's output byte for byte: a mismatch raises no error, the replacement just
// does not happen.
const QByteArray kJobStart("IN;PU;SP1;");
const QByteArray kJobEnd("SP0;PU0,0;IN;");

// The page rectangle is carried through the page matrix, so the clip is in the transformed
// coordinates and not in those of pageRect().
CSVGRect pageClip(CSVGDocument &document)
{
    CSVGRect clip;
    clip.fromQRectF(document.pageRect());
    return clip.transformed(document.pageMatrix());
}

// The count may be reported as 0 when it is unknown, hence the lower bound of 1. 8 hardware
// threads give 6 workers, 3 give 1, and 2 or 1 are used as they are.
unsigned workerThreads()
{
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    return threads > 2 ? threads - 2 : threads;
}

} // namespace

// do_plot disables the button, so each path that leaves runJob without streaming has to come
// through here; after streaming, handle_plotfinished does it. A new early return without this call
// would leave the button dead.
void DlgPlot::enablePlot()
{
    ui->okButton->setEnabled(true);
}

void DlgPlot::handle_plotData(const QByteArray &data)
{
    m_plotData = data;
}

void DlgPlot::do_plot()
{
    if (!m_document) {
        QMessageBox::warning(this, tr("Warring"), tr("There is nothing to plot here."));
        return;
    }
    // The export below reads the own copy, which the area worker may still read.
    finishAreaWorker();
    const DeviceRecord record(currentMachine());
    JobDrawing drawing;
    // Without segmenting, the defaults stay: frame -1 and the full range of segments. The frame
    // loses its fraction for the job's drawing, while the stored setting keeps it.
    if (ui->gb_segmented->isChecked() && record.type() != 6) {
        const double frame = formLength(ui->doubleSpinBox_frame->value());
        drawing.frame = int(frame);
        drawing.overlap = formLength(ui->doubleSpinBox_overlap->value());
        CSVGContext::openSettings()->setValue(QStringLiteral("serial/frame"), frame);
        if (ui->gb_split_cutting->isChecked()) {
            drawing.first = ui->start_segmentation->value();
            drawing.last = ui->end_segmentation->value();
        }
    }
    drawing.cutOff = ui->comboBox_2->currentIndex() > 1;
    ui->okButton->setEnabled(false);
    qDebug() << "split by frame";
    // Checked before the confirmation, as the warning has always come; the
    // job's drawing itself is made only once the user has confirmed.
    drawing.piecesIntersect = !PlotOutput::warnPiecesIntersect(m_ownCopy.get());
    qDebug() << "split by frame success";
    runJob(drawing, QString());
}

void DlgPlot::plotFile(const QString &svgPath)
{
    runJob(JobDrawing(), svgPath);
}

void DlgPlot::runJob(const JobDrawing &drawing, const QString &svgPath)
{
    QMessageBox confirm(QMessageBox::Warning, tr("Warning"), tr("Cutting will be start, do you want to continue?"),
                        QMessageBox::Cancel, this);
    QPushButton *continueButton = confirm.addButton(tr("Continue"), QMessageBox::AcceptRole);
    confirm.exec();
    if (confirm.clickedButton() != continueButton) {
        enablePlot();
        return;
    }

    // Taken before the conversion, which runs event loops, so that the checks and names below
    // refer to the item chosen at the start. It is -1 without a device, which is only reported
    // after the conversion.
    const int machineIndex = ui->comboBox_serialPort->currentIndex();
    QJsonObject record = currentMachine();
    const DeviceRecord machine(record);
    // The dialog's cutting options travel inside the machine record, from which the encoder
    // options and the driver are made; they must be in place before either conversion starts.
    record.insert(QStringLiteral("windowcutting"),
                  ui->checkWindow->isChecked() ? QStringLiteral("true") : QStringLiteral("false"));
    record.insert(QStringLiteral("CuttingLength"), ui->doubleSpinBox_dash->value());
    record.insert(QStringLiteral("CuttingGap"), ui->doubleSpinBox_gap->value());

    {
        const std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
        settings->beginGroup(QStringLiteral("cutting"));
        settings->setValue(QStringLiteral("segmented"), ui->gb_segmented->isChecked());
        settings->setValue(QStringLiteral("overlap"), formLength(ui->doubleSpinBox_overlap->value()));
        settings->setValue(QStringLiteral("window_gap"), ui->doubleSpinBox_gap->value());
        settings->setValue(QStringLiteral("window_dash"), ui->doubleSpinBox_dash->value());
        settings->setValue(QStringLiteral("end_position"), ui->comboBox_2->currentIndex());
        settings->endGroup();
    }

    FrameParameters parameters;
    parameters.overlap = formLength(ui->doubleSpinBox_overlap->value());
    parameters.cutOff = ui->comboBox_2->currentIndex() > 1;
    if (ui->gb_segmented->isChecked()) {
        parameters.frame = formLength(ui->doubleSpinBox_frame->value());
        if (ui->gb_split_cutting->isChecked()) {
            parameters.first = ui->start_segmentation->value();
            // The range is half open: choosing segments 0 to 2 gives first 0 and end 3, and the
            // conversion runs through 0, 1 and 2.
            parameters.end = ui->end_segmentation->value() + 1;
        }
    } else {
        parameters.overlap = 0.0;
    }
    // Window cutting sets its own frame and overrides the one chosen for segments above; 300
    // applies when the CuttingFrame setting is not a whole number.
    if (ui->checkWindow->isChecked()) {
        bool ok = false;
        const int cuttingFrame = CSVGContext::instance().value(QStringLiteral("CuttingFrame")).toInt(&ok);
        parameters.frame = ok ? cuttingFrame : 300;
    }

    // A job whose conversion fails must not stream the previous job's text.
    m_plotData.clear();
    // do_plot has already waited, but plotFile comes straight here. Without the wait the own copy
    // could change under the area worker, and m_drawingLength might not be set yet.
    finishAreaWorker();
    if (machine.section() == 2) {
        if (!convertSegments(record, parameters)) {
            m_plotData.clear();
            enablePlot();
            return;
        }
    } else {
        convertWholeDrawing(drawing, svgPath, record);
    }
    // A whole-drawing conversion returns no status. When it fails, no data has arrived, and the
    // text cleared above is still empty.
    if (m_plotData.isEmpty()) {
        enablePlot();
        return;
    }
    if (machineIndex < 0) {
        QMessageBox::warning(this, tr("Warring"), tr("Please select a device."));
        enablePlot();
        return;
    }
    CSVGContext::openSettings()->setValue(QStringLiteral("plot/selected_device"), ui->comboBox_serialPort->itemText(machineIndex));

    // The order matters: the end position is found by searching for the standard job end, so it is
    // set before the model rewrite can alter the text, and the machine's codes go around the
    // finished result.
    applyEndPosition();
    if (machine.id() != 40)
        rewriteForModel(m_plotData, DeviceRecord(record));
    if (!machine.startCode().isEmpty())
        m_plotData.prepend(machine.startCode());
    if (!machine.endCode().isEmpty())
        m_plotData.append(machine.endCode());

    PlotDriverInputs inputs;
    inputs.job = m_plotData;
    inputs.drawingLength = m_drawingLength;
    inputs.frame = parameters.frame;
    inputs.overlap = parameters.overlap;
    inputs.dialog = this;
    AbstractPlotter *driver = makePlotDriver(DeviceRecord(record), inputs);
    // The driver of the previous job lives until here, since it is still needed after its own
    // finished signal; deleting it also drops its connections to the dialog.
    delete m_plotter;
    m_plotter = driver;
    m_plotter->setDeviceRecord(record);
    connect(m_plotter, qOverload<int>(&AbstractPlotter::finished), this, &DlgPlot::handle_plotfinished);

    if (!m_plotter->open()) {
        // A node the user may not open says so and where to read how to mend it.
        const QString why = m_plotter->openFailure();
        if (!why.isEmpty())
            handle_newConsoleText(why, QColor(Qt::red));
        QMessageBox::warning(this, tr("Warring"), why.isEmpty() ? tr("Can't open device!") : why);
        enablePlot();
        return;
    }
    // The cut log is reported once the job has streamed (handle_plotfinished).
    m_jobArea = QString::number(m_area, 'g', 6);
    // Kept as text because the selection may change while the job streams, and the log must name
    // the machine that did the cutting.
    m_jobMachine = ui->comboBox_serialPort->itemText(machineIndex);
    emit start_plot();
}

void DlgPlot::applyEndPosition()
{
    // Only the last job end is replaced, so with several segments the earlier ones keep theirs.
    // Jobs for machine ids 40 and 46 no longer contain it after segment framing and are left
    // alone.
    const int at = m_plotData.lastIndexOf(kJobEnd);
    if (at < 0)
        return;
    const int data = ui->comboBox_2->currentData().toInt();
    if (data == 0)
        return;
    // One drawing unit is 40 job units. A length of 1000 gives 40000; a negative item stops there,
    // while item value 400 with PlotEnd 5 adds 2000 and ends the job with PU42000,0;. Item value 0
    // has returned above and keeps the standard end at the origin.
    double x = m_drawingLength * 40.0;
    if (data > 0) {
        bool ok = false;
        double plotEnd = CSVGContext::instance().value(QStringLiteral("PlotEnd")).toDouble(&ok);
        x += data * (ok ? plotEnd : 1.0);
    }
    m_plotData.replace(at, kJobEnd.size(), "PU" + QByteArray::number(qint64(x)) + ",0;");
}

bool DlgPlot::convertSegments(const QJsonObject &record, FrameParameters parameters)
{
    // The segments as drawings in memory; their outlines go to the encoder as
    // they are.
    std::vector<std::unique_ptr<CSVGDocument>> segments;
    // A drawing no longer than one frame is not split. Length 2500 with frame 1000 is prepared as
    // segments, length 1000 goes the other way as one piece.
    if (parameters.frame > 0 && m_drawingLength > parameters.frame) {
        for (CutSegmentDrawing &segment :
             CSVGCutPreparation::prepareCutSegments(m_ownCopy.get(), parameters.frame, parameters.cutOff)) {
            // A refused segment has been warned about; cutting the rest would leave a hole in the drawing.
            if (segment.refused)
                return false;
            segments.push_back(std::move(segment.document));
        }
    } else {
        // The whole drawing as one segment, made of a copy in memory: the own
        // copy stays as it is for the next job.
        auto whole = std::make_unique<CSVGDocument>();
        if (PlotOutput::warnPiecesIntersect(m_ownCopy.get())) {
            DocumentReader(*whole).copyDrawing(*m_ownCopy);
            PlotOutput::keepPlotPieces(whole.get(), pageClip(*m_ownCopy), int(parameters.frame), parameters.overlap,
                                       parameters.first, parameters.end, parameters.cutOff, m_ownCopy->pageRect().height());
        } else {
            whole->loadFromText(QString(), false);
        }
        segments.push_back(std::move(whole));
    }
    // A negative frame means no segmenting. Making it one unit longer than the drawing lets the
    // count below come out as 1: for length 2500, 2500 / 2501 rounds up to 1, while a frame of
    // 1000 gives 3.
    if (parameters.frame < 0)
        parameters.frame = m_drawingLength + 1.0;
    const int n = int(std::ceil(m_drawingLength / parameters.frame));
    if (n != int(segments.size())) {
        QMessageBox::critical(this, QString(), tr("Partition failed!"));
        return false;
    }
    // One record of options for every segment, filled once from the settings
    // and the machine record.
    const HpglOptions options = HpglOutput::optionsFor(record);
    // Clamping keeps the indexes inside the segments. With 3 segments, first 1 and the default
    // end, the range becomes 1 to 3, exclusive, and two segments are converted.
    const int first = std::max(0, parameters.first);
    const int end = std::min(n, parameters.end);
    const int count = std::max(0, end - first);

    qDebug() << "begin create plt ";
    QElapsedTimer stopwatch;
    stopwatch.start();
    // Closing it deletes it: the loop below must see that.
    QPointer<DialogProgress> progress = new DialogProgress(this);
    progress->setWindowTitle(tr("Plotting Progress"));
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->handle_updateProgress(0);
    progress->show();

    QReadWriteLock lock;
    std::map<int, QString> results;
    double maxY = 0.0;
    double lastLength = 0.0;
    std::atomic<int> finished{0};
    // At least one lane even when nothing is to be converted, because this number is also the step
    // of the loop in each lane and a step of 0 would not advance.
    const unsigned threads = std::min<unsigned>(workerThreads(), std::max(1, count));
    // Each lane takes every threads-th segment, so no two lanes share one. With first 2, end 7 and
    // three threads, the lanes take 2 and 5, 3 and 6, and 4.
    const auto work = [&](unsigned lane) {
        for (int i = first + int(lane); i < end; i += int(threads)) {
            QString result;
            bool converted = true;
            CSVGDocument &segment = *segments.at(size_t(i));
            const QRect bounds = segment.contentBounds().toRect();
            // A segment with nothing to cut skips the encoder but still stores an empty result, so
            // that it is not counted as missing; the framing loop passes over it.
            if (std::abs(bounds.width()) >= 1 || std::abs(bounds.height()) >= 1) {
                try {
                    HpglOutput output;
                    output.setOptions(options);
                    result = ExtLoadFile::jobText(output.encode(segment));
                } catch (...) {
                    converted = false;
                }
                // This lock ends with the enclosing block, before the next one is taken. The lock
                // is not recursive, so holding both at once would block the thread on itself.
                QWriteLocker locked(&lock);
                maxY = std::max(maxY, (bounds.y() + bounds.height()) * 40.0);
                if (i == int(segments.size()) - 1)
                    lastLength = (bounds.x() + bounds.width()) * 40.0;
            }
            QWriteLocker locked(&lock);
            // A segment that failed has no result: the job stops with "Missing cutting data!".
            if (converted)
                results[i - first] = result;
            // Counted for failed segments as well, otherwise the waiting loop on the GUI thread
            // would not end.
            ++finished;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned lane = 0; lane < threads && count > 0; ++lane)
        pool.emplace_back(work, lane);
    // The bar is set here, on the GUI thread, while the workers convert.
    while (finished.load() < count) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (progress)
            progress->handle_updateProgress(int(double(finished.load()) / double(segments.size()) * 100));
        QThread::msleep(10);
    }
    // The workers use this function's locals by reference, and destroying a thread that was not
    // joined ends the program. After the joins the results can be read without the lock.
    for (std::thread &thread : pool)
        thread.join();
    if (progress)
        progress->close();

    if (int(results.size()) != count) {
        QMessageBox::critical(this, QString(), tr("Missing cutting data!"));
        return false;
    }

    const DeviceRecord machine(record);
    const qint64 segLength = qint64(parameters.frame * 40.0);
    m_plotData.clear();
    // The map is sorted by key, so the segments are joined in cutting order whatever order the
    // lanes finished in. Keys count from first: with first 2, key 1 is segment 3.
    for (const auto &[key, text] : results) {
        if (text.isEmpty())
            continue;
        // Only the drawing's last segment has its own measured length. With frame 1000, the
        // earlier segments are 40000 long, and a last one whose content ends at x = 500 is 20000.
        const qint64 length = first + key == int(segments.size()) - 1 ? qint64(lastLength) : segLength;
        QString framed = text;
        if (machine.id() == 40) {
            framed.replace(QString::fromLatin1(kJobStart),
                           QStringLiteral("I%1,%2;PU0,0;PD0,0,0,40;").arg(length).arg(qint64(maxY)));
            framed.replace(QString::fromLatin1(kJobEnd), QStringLiteral("PU%1,0;@;\nGR%1;").arg(length));
        } else if (machine.id() == 46) {
            framed = framed.trimmed();
            framed.replace(QString::fromLatin1(kJobStart),
                           QStringLiteral("TB26,0,%1,%2;CT1;\n;:H A L0 ECN U\nU0,0;U0,0;").arg(length).arg(qint64(maxY)));
            framed.replace(QString::fromLatin1(kJobEnd), QStringLiteral("PU%1,200;PG;\n").arg(segLength + 200));
        }
        m_plotData.append(framed.toUtf8());
    }
    qDebug() << "create plt time used: " << stopwatch.elapsed();
    // Added outside the loop, so these codes enclose the whole job once and not each segment.
    if (machine.id() == 40) {
        m_plotData.prepend("VM1;");
        m_plotData.append("VM0;");
    } else if (machine.id() == 46) {
        m_plotData.append("@");
    }
    return true;
}

void DlgPlot::convertWholeDrawing(const JobDrawing &drawing, const QString &svgPath, const QJsonObject &record)
{
    if (!svgPath.isEmpty()) {
        m_ownCopy->openFile(svgPath);
    } else if (drawing.piecesIntersect) {
        // Nothing of such a drawing is cut: the job ends as one without paths.
        handle_newConsoleText(ExtLoadFile::errorText(HpglOutput::noPathMessage().constData()), QColor(Qt::darkRed));
        return;
    } else {
        // The job's drawing is the own copy, made in place: a second job of the
        // dialog starts from what the first one cut.
        PlotOutput::keepPlotPieces(m_ownCopy.get(), pageClip(*m_ownCopy), drawing.frame, drawing.overlap, drawing.first,
                                   drawing.last, drawing.cutOff, m_ownCopy->pageRect().height());
    }
    auto *progress = new DialogProgress(this);
    progress->setWindowTitle(tr("Loading File Progress"));
    progress->setAttribute(Qt::WA_DeleteOnClose);

    // The thread has no parent and is deleted through its own finished signal. The worker's
    // finished signal is what quits the thread and closes the dialog, so a conversion has to emit
    // it on failure too, or exec below would not return.
    auto *thread = new QThread;
    // The worker reads the own copy in memory; the dialog does not touch it
    // while the progress dialog runs.
    auto *worker = new ExtLoadFile(m_ownCopy.get(), HpglOutput::optionsFor(record));
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &ExtLoadFile::process);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(worker, &ExtLoadFile::finished, thread, &QThread::quit);
    connect(worker, &ExtLoadFile::finished, worker, &QObject::deleteLater);
    connect(worker, &ExtLoadFile::finished, progress, &QWidget::close);
    connect(worker, &ExtLoadFile::statusUpdate, this, qOverload<QString, QColor>(&DlgPlot::handle_newConsoleText));
    connect(worker, &ExtLoadFile::hpglData, this, &DlgPlot::handle_plotData);
    thread->start();
    // This event loop is what makes the call wait. The worker's data is queued to the GUI thread
    // ahead of the signal that closes the dialog, so m_plotData is filled when exec returns.
    progress->exec();
}

void DlgPlot::on_plot()
{
    if (!m_plotter)
        return;
    auto *progress = new DialogProgress(this);
    progress->setWindowTitle(tr("Plotting Progress"));
    progress->setAttribute(Qt::WA_DeleteOnClose);
    // runJob makes a new driver for each job, so connections from earlier jobs do not pile up on
    // it.
    connect(m_plotter, &AbstractPlotter::statusUpdate, this, qOverload<QString, QColor>(&DlgPlot::handle_newConsoleText));
    connect(progress, &DialogProgress::do_cancel, m_plotter, &AbstractPlotter::cancel);
    connect(this, &DlgPlot::finish_plot, progress, &QWidget::close);
    progress->show();

    qDebug() << "start cutting";
    m_plotter->process();
    qDebug() << "cutting success";
}

// A result of 0 means success, and only then is the cut logged. finish_plot comes last, so the
// progress dialog stays until the message box has been dismissed.
void DlgPlot::handle_plotfinished(int iRet)
{
    if (iRet != 0) {
        QMessageBox::warning(this, tr("Warning"), tr("Data Transmission Failed"));
    } else {
        handle_cutarea(m_jobArea);
        ZtMessageBox box(QMessageBox::Information, QString(), tr("Data Transmission Completed"), this);
        box.exec();
    }
    enablePlot();
    emit finish_plot();
}
