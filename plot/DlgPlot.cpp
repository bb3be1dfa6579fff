/*
 * Drives the cutting dialog. The constructor fills the form from the stored settings, asks the
 * back end for the account's machines, and makes a private copy of the pieces to plot, whose area
 * a worker thread adds up. The machine list is filled in later, when the reply arrives. The
 * preview is rendered from the drawing itself when the dialog is shown or resized and when
 * segmentation, frame length or end position change. Lengths are kept in millimetres, and the
 * overlap and frame fields show inches when that unit is set.
 */
#include "plot/DlgPlot.h"

#include "cloud/BackendService.h"
#include "plot/AbstractPlotter.h"
#include "plot/ConsumptionArea.h"
#include "plot/PlotMachineList.h"
#include "plot/UICut.h"
#include "plot/UsbDeviceList.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElement.h"
#include "svg/DocumentReader.h"
#include "app/DrawingImages.h"
#include "svg/PlotOutput.h"
#include "svg/context/CSVGContext.h"
#include "svg/context/CSVGRect.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDateTime>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QToolTip>

#include <cmath>

namespace {

const double kMillimetresPerInch = 25.4;

bool inInches()
{
    return CSVGContext::instance().unit() == 1;
}

} // namespace

DlgPlot::DlgPlot(CSVGDocument *document, const QString &name, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<UICut>())
    , m_document(document)
    , m_ownCopy(std::make_unique<CSVGDocument>())
    , m_name(name)
{
    ui->setupUi(this);
    ui->label_status->setContentsMargins(20, 0, 20, 0);
    ui->label_eta->setContentsMargins(20, 0, 20, 0);

    ui->widgetWindow->setVisible(CSVGContext::instance().userInfoValue(QStringLiteral("auth_window")).toInt() != 0);
    // Connected before the stored state is applied, so a change made by setChecked() below already
    // brings up the hint.
    connect(ui->gb_segmented, &QGroupBox::toggled, this, &DlgPlot::showOverlapHint);

    const std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
    settings->beginGroup(QStringLiteral("cutting"));
    ui->gb_segmented->setChecked(settings->value(QStringLiteral("segmented"), false).toBool());
    double overlap = settings->value(QStringLiteral("overlap"), CSVGContext::instance().value(QStringLiteral("PlotOverlap")))
                         .toDouble();
    if (inInches()) {
        // The setting is in millimetres: 1.3 is shown as about 0.051 in.
        overlap /= kMillimetresPerInch;
        ui->doubleSpinBox_overlap->setSuffix(QStringLiteral("in"));
    }
    ui->doubleSpinBox_overlap->setValue(overlap);
    ui->doubleSpinBox_gap->setValue(settings->value(QStringLiteral("window_gap"), 0.2).toDouble());
    ui->doubleSpinBox_dash->setValue(settings->value(QStringLiteral("window_dash"), 20).toDouble());
    // Read while the group is open but applied further down, once the combo box has its items.
    const int endPosition = settings->value(QStringLiteral("end_position"), 0).toInt();
    // The key "serial/frame" below names its own group, so "cutting" must be closed first.
    settings->endGroup();

    qDebug() << "get plotter";
    ui->comboBox_serialPort->clear();
    requestMachineList();

    double frame = settings->value(QStringLiteral("serial/frame"), 500).toDouble();
    if (frame > 0) {
        if (inInches()) {
            frame /= kMillimetresPerInch;
            ui->doubleSpinBox_frame->setSuffix(QStringLiteral("in"));
        }
        ui->doubleSpinBox_frame->setValue(frame);
    }

    // The stored end_position is an index into these items, and updatePreview() tests the index
    // too, so their order must stay.
    ui->comboBox_2->addItem(tr("End Directly"), -1);
    ui->comboBox_2->addItem(tr("Forward 1cm"), 400);
    ui->comboBox_2->addItem(tr("Automatically Cut-off"), 0);
    ui->comboBox_2->setCurrentIndex(endPosition);

    if (m_document)
        buildOwnCopy();
    // Started only after the copy is complete, because the worker reads it from another thread.
    startAreaWorker();

    connect(ui->okButton, &QPushButton::clicked, this, &DlgPlot::do_plot);
    connect(this, &DlgPlot::start_plot, this, &DlgPlot::on_plot);
    connect(ui->comboBox_serialPort, qOverload<int>(&QComboBox::activated), this, &DlgPlot::handle_serialPortChanged);
    ui->doubleSpinBox_frame->setMinimum(1.0);

    // Connected after the fields are filled, so loading the settings renders nothing; showEvent()
    // draws the first preview.
    connect(ui->gb_segmented, &QGroupBox::toggled, this, &DlgPlot::updatePreview);
    connect(ui->doubleSpinBox_frame, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &DlgPlot::updatePreview);
    connect(ui->comboBox_2, qOverload<int>(&QComboBox::currentIndexChanged), this, &DlgPlot::updatePreview);
}

DlgPlot::~DlgPlot()
{
    // The worker reads the own copy: it ends before the copy goes.
    if (m_areaWorker) {
        // The request makes the worker leave its loops early, so the wait lasts little longer than
        // the outlines in hand.
        m_areaWorker->requestInterruption();
        m_areaWorker->wait();
        // A deleteLater() still queued from finished is dropped with the object, so it is not
        // deleted twice.
        delete m_areaWorker;
    }
    delete m_plotter;
}

// When warnPiecesIntersect() returns true, the copy takes over the drawing and keeps the pieces
// for the page's clip; otherwise nothing of the drawing is copied. Either way it gets the page's
// size, which is read before the branch.
void DlgPlot::buildOwnCopy()
{
    const QRectF page = m_document->pageRect();
    if (PlotOutput::warnPiecesIntersect(m_document)) {
        // Copied in memory: the drawing is neither written nor read for it.
        DocumentReader(*m_ownCopy).copyDrawing(*m_document);
        CSVGRect clip;
        clip.fromQRectF(page);
        PlotOutput::keepPlotPieces(m_ownCopy.get(), clip.transformed(m_document->pageMatrix()), -1, 0.0, -1, -1, false,
                                   page.height());
    } else {
        m_ownCopy->loadFromText(QString(), false);
    }
    m_ownCopy->setPageRect(page);
    m_ownCopy->setTextElement({QStringLiteral("width"), QStringLiteral("height")},
                              {QString::number(page.width(), 'g', 6), QString::number(page.height(), 'g', 6)}, true);
    if (CSVGElement *root = m_ownCopy->rootElement()) {
        // Six significant digits and the unit: a width of 1234.5678 is written as "1234.57mm".
        root->setAttribute(QStringLiteral("width"), QString::number(page.width(), 'g', 6) + QStringLiteral("mm"), true);
        root->setAttribute(QStringLiteral("height"), QString::number(page.height(), 'g', 6) + QStringLiteral("mm"), true);
    }
}

QJsonObject DlgPlot::currentMachine() const
{
    // With no machine selected the data is invalid and this gives an empty object.
    return ui->comboBox_serialPort->currentData(Qt::UserRole).toJsonObject();
}

double DlgPlot::formLength(double shown) const
{
    // Undoes the division made when the form was filled: 10 shown in inches gives 254 mm.
    return inInches() ? shown * kMillimetresPerInch : shown;
}

void DlgPlot::startAreaWorker()
{
    // Made without a parent, as its lifetime is handled by the finished connection below and by
    // the destructor. totalArea is emitted on the worker's thread and reaches this dialog through
    // its event queue.
    auto *worker = new ConsumptionArea(m_ownCopy.get(), nullptr);
    m_areaWorker = worker;
    connect(worker, &ConsumptionArea::totalArea, this, &DlgPlot::handle_computeArea);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::InheritPriority);
}

void DlgPlot::finishAreaWorker()
{
    if (!m_areaWorker)
        return;
    // Waits without asking for an interruption, so the sum covers the whole copy, unlike in the
    // destructor.
    m_areaWorker->wait();
    // Its result is queued to this dialog: take it now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void DlgPlot::do_refreshSerialList()
{
    // Emptied first, because handleMachineList() only appends.
    ui->comboBox_serialPort->clear();
    requestMachineList();
}

void DlgPlot::requestMachineList()
{
    // The reply may arrive after the dialog is gone; the guarded pointer is then null and the
    // reply is dropped.
    QPointer<DlgPlot> self(this);
    BackendService::request(QStringLiteral("user/printer_lists"), CSVGContext::instance().loginToken())
        .success([self](const QString &reply) {
            if (self)
                self->handleMachineList(reply);
        })
        .post();
}

// Matches the reply against the devices attached right now, so the list shows the state at the
// time of the reply. The record stored with each item is what currentMachine() returns.
void DlgPlot::handleMachineList(const QString &replyText)
{
    const QList<QPair<QString, QStringList>> devices = listUsbDevices(QString(), QString());
    QStringList names;
    for (const auto &device : devices)
        names << device.first;
    qDebug().noquote() << "Connected Devices: " << names.join(QStringLiteral(", "));
    const QList<PlotMachineItem> items = machineItemsFromReply(
        replyText, devices, CSVGContext::instance().value(QStringLiteral("ExtraPlotter")).toString());
    for (const PlotMachineItem &item : items)
        ui->comboBox_serialPort->addItem(item.text, item.record);
    if (items.isEmpty())
        handle_newConsoleText(tr("No cutter of your account is attached to this computer."), QColor(Qt::darkRed));

    const QString selected = CSVGContext::openSettings()->value(QStringLiteral("plot/selected_device")).toString();
    // Stays -1 when no item has the stored name, so nothing is selected rather than some other
    // machine. The first match ends the loop.
    int index = -1;
    for (int i = 0; i < ui->comboBox_serialPort->count() && index < 0; ++i) {
        if (ui->comboBox_serialPort->itemText(i).compare(selected, Qt::CaseInsensitive) == 0)
            index = i;
    }
    ui->comboBox_serialPort->setCurrentIndex(index);
}

void DlgPlot::showOverlapHint(bool checked)
{
    if (!checked)
        return;
    QString text = tr("The recommended overlap for \"%1\" is 1.3 mm").arg(QString::fromLocal8Bit("国产机"));
    // 1.3 / 25.4 is the number used here, printed as 0.0511811. The replacement works only while a
    // translation keeps "1.3 mm" letter for letter.
    if (inInches())
        text.replace(QStringLiteral("1.3 mm"), QStringLiteral("%1 in").arg(0.05118110236220473, 0, 'g', -1));
    QToolTip::showText(ui->doubleSpinBox_overlap->mapToGlobal(QPoint(0, 0)), text, ui->doubleSpinBox_overlap);
}

void DlgPlot::updatePreview()
{
    if (!m_document)
        return;
    // Index 2 is the automatic cut-off item added in the constructor.
    const bool cutOff = ui->comboBox_2->currentIndex() > 1;
    const QString text = PlotOutput::exportSvgText(m_document, -1, 0.0, -1, -1, cutOff);
    if (text.isEmpty()) {
        // With nothing to export, the dialog closes with the result of a rejected one.
        done(0);
        return;
    }
    QRectF page = m_document->pageRect();
    if (page.width() <= 0 || page.height() <= 0)
        return;
    // Keeps the page's proportions: a label 400 pixels wide and a page of 200 by 100 mm give a
    // height of 200. The check above keeps this from dividing by zero.
    ui->label_preview->setMaximumHeight(int(ui->label_preview->width() * page.height() / page.width()));

    ui->start_segmentation->setValue(0);
    ui->end_segmentation->setValue(0);
    int n = 0;
    if (ui->gb_segmented->isChecked()) {
        const double frame = formLength(ui->doubleSpinBox_frame->value());
        // Rounded up so that a shorter rest gets a segment too: a length of 1200 with a frame of
        // 500 gives 3, shown as 0 to 2.
        n = frame > 0 ? int(std::ceil(m_drawingLength / frame)) : 0;
        ui->start_segmentation->setValue(0);
        ui->end_segmentation->setValue(n - 1);
    }
    // The image takes 95 % of the label's width: 400 pixels for a 200 mm page give 1.9 pixels per
    // millimetre.
    const double scale = ui->label_preview->width() * 0.95 / page.width();
    const QImage image = DrawingImages::renderToImage(nullptr, text, QStringLiteral("png"), int(page.width() * scale),
                                                      int(page.height() * scale), &page, n);
    ui->label_preview->setPixmap(QPixmap::fromImage(image));
}

void DlgPlot::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Half of the maximum puts the view in the middle of the scroll range.
    ui->scrollArea->verticalScrollBar()->setValue(ui->scrollArea->verticalScrollBar()->maximum() / 2);
    updatePreview();
}

void DlgPlot::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->scrollArea->verticalScrollBar()->setValue(ui->scrollArea->verticalScrollBar()->maximum() / 2);
    updatePreview();
}

namespace {

// Shared end of both handle_newConsoleText() overloads: the text goes to the log with a time stamp
// and to the label without one.
void showStatus(QLabel *label, const QString &text, const QString &colourName)
{
    qDebug().noquote() << QDateTime::currentDateTime().toString(QStringLiteral("[yyyy-MM-dd HH:mm:ss]")) + text;
    label->setText(text);
    label->setStyleSheet(QStringLiteral("QLabel { color : %1; }").arg(colourName));
}

} // namespace

void DlgPlot::handle_newConsoleText(QString text, QColor textColor)
{
    showStatus(ui->label_status, text, textColor.name());
}

void DlgPlot::handle_newConsoleText(QString text)
{
    showStatus(ui->label_status, text, QStringLiteral("#000"));
}

void DlgPlot::handle_serialPortChanged(int)
{
}

void DlgPlot::handle_plottingEta(double seconds)
{
    const int minutes = int(seconds / 60.0);
    QString text = tr("ETA: ");
    if (minutes > 0)
        text += QString::number(minutes) + QStringLiteral("m ");
    // Two significant digits for the rest: 125.4 seconds give "2m 5.4s", and below one minute the
    // minutes are left out.
    text += QString::number(seconds - minutes * 60.0, 'g', 2) + QStringLiteral("s");
    ui->label_eta->setText(text);
}
