/*
 * Logs in to the nesting service, submits one job, follows it in a table and hands back the
 * finished drawing. A single-shot timer starts the worker thread, whose finished signal leads to
 * onJobListReady(); that copies the answer, arms the timer again and lets resetTableData() update
 * the rows and pick up finished jobs. Callers use initService(), setRequest(), setSubmitPending()
 * and start() in this order. The client is shared with the worker, so requests made while polling
 * is under way take nestingMutex().
 */
#include "nesting/onlinedialog/OnlineNesterDialog.h"

#include "app/DrawingImages.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

#include "nesting/online/InternetNester.h"
#include "nesting/online/NestingProtocol.h"
#include "nesting/onlinedialog/NestingMutex.h"
#include "nesting/onlinedialog/NestingPrompter.h"
#include "nesting/onlinedialog/Worker.h"
#include "svg/CSVGDocument.h"
#include "svg/context/CSVGContext.h"

namespace {

// Item role under which column 0 holds the complete job of its row; jobAt() reads it back.
const int kJobRole = Qt::UserRole + 1;
const int kMinInterval = 200;
const int kMaxBackoff = 10000;

// Compares with a relative tolerance, so "100" and "100.0" both match 100 while "99.9" does not.
// Empty or non-numeric text counts as 0. Against 0 the tolerance shrinks with the value, so only a
// true 0 matches.
bool percentIs(const QString &text, double value)
{
    const double v = text.isEmpty() ? 0.0 : text.toDouble();
    return std::abs(v - value) <= 1e-12 * std::max(std::abs(v), std::abs(value));
}

// Text that is not a number counts as 0. updateJobRow() relies on this when the column last showed
// an error message.
double number(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

QTableWidgetItem *centred(const QString &text, Qt::Alignment horizontal = Qt::AlignHCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(int(horizontal | Qt::AlignVCenter));
    return item;
}

} // namespace

// The timer is single-shot because onJobListReady() arms it again after each answer. A slow
// request thus delays the next one and polls do not pile up.
OnlineNesterDialog::OnlineNesterDialog(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    qRegisterMetaType<OnlineNesterJob>("OnlineNesterJob");
    buildForm();
    m_timer.setSingleShot(true);
    m_timer.setInterval(baseInterval());
    connect(&m_timer, &QTimer::timeout, this, &OnlineNesterDialog::updateJobList);
}

// The order is essential: stop new polls, take the client from the worker, wait for a running
// poll, and only then delete the worker and the client.
OnlineNesterDialog::~OnlineNesterDialog()
{
    m_timer.stop();
    if (m_worker) {
        {
            // The lock ends before wait(). Holding it there would block for ever if the running
            // poll were itself waiting for the mutex.
            QMutexLocker locker(&nestingMutex());
            m_worker->setClient(nullptr);
        }
        // A run still going would use the client deleted below.
        m_worker->wait();
        delete m_worker;
    }
    delete m_client;
}

// Builds the table, the preview and the button row. The object names tie the buttons and the table
// to their on_... slots, so a changed name cuts the connection.
void OnlineNesterDialog::buildForm()
{
    setObjectName(QStringLiteral("DialogOnline"));
    resize(1077, 581);
    setWindowTitle(tr("Super Nesting"));
    auto *layout = new QVBoxLayout(this);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setHandleWidth(3);
    m_table = new QTableWidget(0, 6, m_splitter);
    m_table->setObjectName(QStringLiteral("tabOnline"));
    m_table->setHorizontalHeaderLabels({tr("Work Name"), tr("Position"), tr("Estimated Start"),
                                        tr("Estimated Completed"), tr("Efficiency(%)"), tr("Progress")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(true);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->horizontalHeader()->setDefaultSectionSize(140);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(m_splitter);
    m_scroll->setObjectName(QStringLiteral("scrollArea"));
    m_scroll->setMinimumHeight(350);
    m_scroll->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->resize(1057, 348);
    auto *previewLayout = new QVBoxLayout(contents);
    previewLayout->addStretch();
    m_preview = new QLabel(contents);
    m_preview->setObjectName(QStringLiteral("label_preview"));
    m_preview->setMinimumHeight(300);
    previewLayout->addWidget(m_preview);
    previewLayout->addStretch();
    m_scroll->setWidget(contents);
    m_splitter->setSizes({4, 6});
    layout->addWidget(m_splitter);

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setMaximumHeight(40);
    auto *row = new QHBoxLayout(group);
    row->addStretch();
    auto button = [&](const char *name, const QString &text, const QString &tip, int minWidth) {
        auto *b = new QPushButton(text, group);
        b->setObjectName(QLatin1String(name));
        if (!tip.isEmpty())
            b->setToolTip(tip);
        if (minWidth)
            b->setMinimumWidth(minWidth);
        row->addWidget(b);
        return b;
    };
    m_btnSubmit = button("btnSubmit", tr("Submit"), QString(), 0);
    m_btnTop = button("btnTop", QStringLiteral("<<"), tr("Top"), 0);
    m_btnUp = button("btnUp", QStringLiteral("<"), tr("Up"), 0);
    m_btnDown = button("btnDown", QStringLiteral(">"), tr("Down"), 0);
    m_btnBottom = button("btnBottom", QStringLiteral(">>"), tr("Bottom"), 0);
    m_btnPickup = button("btnPickup", tr("Pickup"), QString(), 150);
    m_btnRemove = button("btnRemove", tr("Remove"), QString(), 150);
    layout->addWidget(group);
    // The submit and move buttons exist but stay hidden. Submission is started by onJobListReady()
    // instead.
    for (QPushButton *b : {m_btnSubmit, m_btnTop, m_btnUp, m_btnDown, m_btnBottom})
        b->hide();
    // Nothing is selected yet; on_tabOnline_itemClicked() enables these two according to the
    // selected job.
    m_btnPickup->setEnabled(false);
    m_btnRemove->setEnabled(false);
    QMetaObject::connectSlotsByName(this);
}

// Returns the normal polling pause in milliseconds. A missing or non-numeric setting reads as 0
// and gives 200, while 1000 stays 1000.
int OnlineNesterDialog::baseInterval() const
{
    // 1 ms would mean a new connection every millisecond.
    return std::max(kMinInterval, CSVGContext::instance().value(QStringLiteral("NestingInterval")).toInt());
}

void OnlineNesterDialog::initService()
{
    initService(NestingServiceOptions());
}

// Creates the client and the worker once; a later call returns at once and its options are
// ignored. No request is sent until login().
void OnlineNesterDialog::initService(const NestingServiceOptions &options)
{
    if (m_client)
        return;
    m_client = new InternetNester(this, options);
    m_worker = new Worker(m_client);
    // The signal comes from the worker thread but the dialog lives in the GUI thread, so Qt queues
    // the call and onJobListReady() may touch widgets.
    connect(m_worker, &QThread::finished, this, &OnlineNesterDialog::onJobListReady);

    // A malformed account falls back to a setting of its own, with the
    // service's built-in guest account as its default.
    QString value = CSVGContext::instance().value(QStringLiteral("NestingAccount")).toString();
    // Well formed means exactly one colon, with the account before it and the password after it. A
    // password containing a colon gives three parts and so leads to the fallback.
    if (value.split(QLatin1Char(':')).size() != 2) {
        value = CSVGContext::openSettings()
                    ->value(QStringLiteral("online/fallback_account"), QStringLiteral("guest@localhost:527384"))
                    .toString();
        m_share = QStringLiteral("1");
    }
    const QStringList parts = value.split(QLatin1Char(':'));
    m_account = parts.value(0);
    m_password = parts.value(parts.size() - 1);
    // The share is taken from the digits that end the account name before the @: user12@host gives
    // 12, and a name without trailing digits gives an empty share. The fallback has already set
    // its own value and skips this.
    if (parts.size() == 2 && m_share.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("(\\d*)$"));
        m_share = digits.match(m_account.section(QLatin1Char('@'), 0, 0)).captured(1);
    }
}

// Fills the request that on_btnSubmit_clicked() sends later. The owner also decides which listed
// jobs get a row. Call it after initService(), or the worker does not receive the name and owner,
// and only once, since the name is appended to the current window title.
void OnlineNesterDialog::setRequest(const QJsonObject &request)
{
    m_request.data = request.value(QStringLiteral("data")).toString();
    const QString name = request.value(QStringLiteral("name")).toString();
    m_request.title = m_request.subtitle = m_request.encodedName = name;
    m_request.resultFileName = name + QStringLiteral("_Res.") + QStringLiteral("svg");
    m_request.owner = request.value(QStringLiteral("user")).toString();
    setWindowTitle(QStringLiteral("%1-%2").arg(windowTitle(), name));
    if (m_worker)
        m_worker->setRequest(name, m_request.owner);
}

// The flag is used up by the first successful poll, which then tries to submit the request.
void OnlineNesterDialog::setSubmitPending(bool pending)
{
    m_submitPending = pending;
    m_btnSubmit->hide();
}

// On failure the dialog stays hidden, which callers can test with isVisible(). A first call
// returns an empty id even on success, because the submission waits for the first good poll.
QString OnlineNesterDialog::start()
{
    if (login()) {
        m_timer.setInterval(baseInterval());
        show();
    } else {
        reject();
    }
    return m_request.jobId;
}

// Success is decided by the token, not by the reply: a non-empty reply brings up the error box,
// but only a missing token makes the login fail. On success the first poll starts at once.
bool OnlineNesterDialog::login()
{
    if (!m_client)
        return false;
    QString server = CSVGContext::instance().value(QStringLiteral("NestingServer")).toString();
    // With no server configured, the protocol's default host and port are joined as host:port.
    if (server.isEmpty())
        server = QStringLiteral("%1:%2").arg(QLatin1String(nestingprotocol::kDefaultHost)).arg(nestingprotocol::kDefaultPort);
    const QByteArray reply = m_client->setServer(m_share, m_account, m_password, server);
    if (!reply.isEmpty())
        NestingPrompter::current().critical(this, tr("Network Error"), tr("Connect time out..."));
    if (m_client->token().isEmpty())
        return false;
    updateJobList();
    return true;
}

// Returns immediately; the answer arrives through onJobListReady(). Starting a thread that is
// still running does nothing, so extra calls are harmless.
void OnlineNesterDialog::updateJobList()
{
    if (m_worker)
        m_worker->start();
}

void OnlineNesterDialog::fail(const QString &text)
{
    NestingPrompter::current().warning(this, tr("Warning"), text);
    reject();
}

// Runs in the GUI thread after each poll and keeps the cycle going.
void OnlineNesterDialog::onJobListReady()
{
    if (!m_worker)
        return;
    QByteArray text;
    bool failed;
    {
        // Only the copying is locked. resetTableData() takes the same non-recursive mutex for
        // previews and pickups, so holding it any longer would deadlock.
        QMutexLocker locker(&nestingMutex());
        text = m_worker->lastJobList();
        failed = m_worker->lastPollFailed();
    }
    // A failing service is asked less and less often, up to every 10 s.
    m_timer.setInterval(failed ? std::min(kMaxBackoff, m_timer.interval() * 2) : baseInterval());
    m_timer.start();
    resetTableData(text);
    if (m_submitPending && !failed) {
        // Cleared before the attempt, so one request leads to at most one automatic submission.
        m_submitPending = false;
        const int maxJobs = CSVGContext::instance().value(QStringLiteral("NestingMaxJob")).toInt();
        // The table holds only jobs of this owner, so the limit applies per owner. With a limit of
        // 1, one row already blocks the submission; with 0 it is always blocked. The dialog stays
        // open and goes on polling after the warning.
        if (m_table->rowCount() >= maxJobs)
            NestingPrompter::current().warning(this, tr("Warning"),
                                               tr("Super Nesting is running! Please wait for the current task to "
                                                  "complete before resubmitting the task."));
        else
            on_btnSubmit_clicked();
    }
}

// Sends the drawing as Base64 of its UTF-8 text and keeps the returned id, by which
// on_btnPickup_clicked() later recognises this dialog's own job. Empty data or an empty id ends
// the dialog with a warning.
void OnlineNesterDialog::on_btnSubmit_clicked()
{
    const QByteArray data = m_request.data.toUtf8();
    if (data.isEmpty()) {
        qDebug() << "read file failed.";
        fail(tr("Job submit failed. Check your network connections, and then try again."));
        return;
    }
    const QByteArray marker = data.toBase64();
    // The title is encoded with the URL-safe Base64 alphabet, which has no colon, so the separator
    // before the owner stays unambiguous whatever the title contains.
    const QString jobName =
        QString::fromLatin1(m_request.title.toUtf8().toBase64(QByteArray::Base64UrlEncoding)) + ':' + m_request.owner;
    {
        // The lock is released before fail() opens a box. The box runs an event loop in which a
        // finished poll could ask for the same mutex on this thread.
        QMutexLocker locker(&nestingMutex());
        m_request.jobId = QString::fromUtf8(m_client->create(jobName, marker, m_jobTime));
    }
    if (m_request.jobId.isEmpty()) {
        qDebug() << "Job submit failed. Check your network connections, and then try again.";
        fail(tr("Job submit failed. Check your network connections, and then try again."));
        return;
    }
    qDebug() << QStringLiteral("job submit succeed,job id is :%1").arg(m_request.jobId);
    updateJobList();
}

// A row without an item in column 0 gives a default job rather than an error.
OnlineNesterJob OnlineNesterDialog::jobAt(int row) const
{
    const QTableWidgetItem *item = m_table->item(row, 0);
    return item ? item->data(kJobRole).value<OnlineNesterJob>() : OnlineNesterJob();
}

// Single selection of whole rows means that the first selected item is enough to find the row.
// When nothing is selected, job is left unchanged.
bool OnlineNesterDialog::selectedJob(OnlineNesterJob &job) const
{
    const QList<QTableWidgetItem *> items = m_table->selectedItems();
    if (items.isEmpty())
        return false;
    job = jobAt(items.first()->row());
    return true;
}

// Turns known service messages into advice for the user. The tests run in order, so a text with
// "exceeds" is reported as a bounds problem even if it also holds a fault word. Unknown messages
// pass through unchanged.
QString OnlineNesterDialog::serviceErrorText(const QString &message)
{
    if (message.contains(QLatin1String("less than 3 vertices")))
        return tr("Image contains noise.Please clean and retry!");
    if (message.contains(QLatin1String("exceeds")))
        return tr("Image exceeds supr nesting bounds.Please adjust settings!");
    for (const char *word : nestingprotocol::kServiceFaultWords) {
        if (message.contains(QLatin1String(word)))
            return tr("Super nesting service error. Please contact support!");
    }
    return message;
}

// Code 7 without a message gives "Error Code: 7 Error(s) in input data", in the untranslated form.
QString OnlineNesterDialog::errorText(const OnlineNesterJob &job)
{
    return QStringLiteral("%1: %2 %3")
        .arg(tr("Error Code"))
        .arg(job.errorCode)
        .arg(job.errorMsg.isEmpty() ? tr("Error(s) in input data") : serviceErrorText(job.errorMsg));
}

// Empty text and "0" mean that there is no estimate and leave the cell blank. Text that does not
// fit the pattern gives an invalid date, which also prints as empty.
QString OnlineNesterDialog::formatEstimatedStart(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("0"))
        return QString();
    return QDateTime::fromString(text, QStringLiteral("yyyyMMddThhmmss")).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Appends a row and stores the whole job on its first item, so that later steps can identify the
// row by job id. For a failed job, column 3 shows the error in red instead of the percentage.
void OnlineNesterDialog::addJobRow(const OnlineNesterJob &job)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    auto *name = new QTableWidgetItem(job.title);
    name->setToolTip(job.title);
    name->setData(kJobRole, QVariant::fromValue(job));
    m_table->setItem(row, 0, name);
    const Qt::Alignment right = Qt::AlignRight;
    m_table->setItem(row, 1, centred(job.position, right));
    auto *start = centred(formatEstimatedStart(job.estimatedStart), right);
    start->setToolTip(start->text());
    m_table->setItem(row, 2, start);
    auto *done = centred(job.errorCode ? errorText(job) : job.completePercent, right);
    done->setToolTip(done->text());
    if (job.errorCode)
        done->setForeground(Qt::red);
    m_table->setItem(row, 3, done);
    m_table->setItem(row, 4, centred(job.efficient, right));
    auto *bar = new QProgressBar;
    bar->setTextVisible(false);
    bar->setValue(int(number(job.completePercent)));
    m_table->setCellWidget(row, 5, bar);
}

// Replaces the items of an existing row but keeps its progress bar. The stored job holds the
// percentage as the service sent it, so the animated number on screen does not affect the test for
// completion.
void OnlineNesterDialog::updateJobRow(int row, const OnlineNesterJob &job)
{
    auto *name = centred(job.title);
    name->setToolTip(job.title);
    name->setData(kJobRole, QVariant::fromValue(job));
    m_table->setItem(row, 0, name);
    m_table->setItem(row, 1, centred(job.position));
    auto *start = centred(formatEstimatedStart(job.estimatedStart));
    start->setToolTip(start->text());
    m_table->setItem(row, 2, start);
    QString text;
    if (job.errorCode) {
        text = errorText(job);
    } else {
        text = job.completePercent;
        // Read before setItem() replaces this item further down. If the animation shows 45 and the
        // service reports 40, 45 stays. A former error text counts as 0 and gives way to the new
        // value.
        const QTableWidgetItem *shown = m_table->item(row, 3);
        // The animation never runs backwards.
        if (shown && number(shown->text()) > number(text))
            text = shown->text();
    }
    auto *done = centred(text);
    done->setToolTip(text);
    if (job.errorCode)
        done->setForeground(Qt::red);
    m_table->setItem(row, 3, done);
    m_table->setItem(row, 4, centred(job.efficient));
    if (auto *bar = qobject_cast<QProgressBar *>(m_table->cellWidget(row, 5)))
        bar->setValue(job.errorCode ? 0 : int(number(text)));
}

// Brings the table in line with the latest list, in a fixed order: update known rows, add new
// ones, drop those no longer listed, advance the progress animation, and pick up finished jobs. It
// can end the dialog through that last step.
void OnlineNesterDialog::resetTableData(QByteArray data)
{
    QList<OnlineNesterJob> jobs = InternetNester::parseJobList(data);
    // While a preview reply is cached, its job is kept in the list even if the service no longer
    // names it, so its row survives and can still be picked up. Once the job is listed again, the
    // cache is dropped.
    if (!m_previewReply.isEmpty()) {
        bool listed = false;
        for (const OnlineNesterJob &job : jobs)
            listed = listed || job.jobId == m_previewJob.jobId;
        if (listed)
            m_previewReply.clear();
        else
            jobs.append(m_previewJob);
    }
    // Lasts until the function returns and keeps the row changes from triggering the table's
    // slots. The button state is therefore refreshed by hand at the end.
    const QSignalBlocker blocker(m_table);
    QList<OnlineNesterJob> fresh;
    for (const OnlineNesterJob &job : jobs) {
        if (job.owner != m_request.owner)
            continue;
        bool found = false;
        for (int row = 0; row < m_table->rowCount(); ++row) {
            const OnlineNesterJob held = jobAt(row);
            if (held.jobId != job.jobId)
                continue;
            found = true;
            // Compared as numbers: as text "9.5" sorts after "10.2".
            const bool better = number(job.efficient) > number(held.efficient);
            updateJobRow(row, job);
            if (better) {
                showPreview(job.jobId);
                m_previewJob = job;
            }
        }
        if (!found)
            fresh << job;
    }
    // New rows are added after the loop above, so it does not search rows that were added in the
    // same pass.
    for (const OnlineNesterJob &job : fresh)
        addJobRow(job);
    // Runs from the last row up, because removing a row shifts the ones below it.
    for (int row = m_table->rowCount() - 1; row >= 0; --row) {
        const QString id = jobAt(row).jobId;
        bool listed = false;
        for (const OnlineNesterJob &job : jobs)
            listed = listed || job.jobId == id;
        if (!listed)
            m_table->removeRow(row);
    }
    for (int row = 0; row < m_table->rowCount(); ++row) {
        auto *bar = qobject_cast<QProgressBar *>(m_table->cellWidget(row, 5));
        if (!bar || bar->value() <= 0 || bar->value() >= 95)
            continue;
        // Moves a running bar on between reports. The step of about 4.17 is cut to a whole number,
        // so 40 becomes 44 and then 48; 93 stops at 95, leaving the rest to a real report. Bars at
        // 0 are not touched.
        bar->setValue(int(std::min(95.0, bar->value() + 100.0 / 24.0)));
        if (QTableWidgetItem *item = m_table->item(row, 3))
            item->setText(QString::number(bar->value()));
    }
    for (int row = m_table->rowCount() - 1; row >= 0; --row) {
        // The row count is checked again because a pickup can remove rows during this loop.
        if (row < m_table->rowCount() && !jobAt(row).errorCode && percentIs(jobAt(row).completePercent, 100)) {
            // on_btnPickup_clicked() works on the selection, so the row has to be selected first.
            // Other finished jobs of the same owner are picked up here too.
            m_table->selectRow(row);
            on_btnPickup_clicked();
            // A result means that the dialog has been accepted, so no further job is picked up.
            if (!m_result.isEmpty())
                break;
        }
    }
    on_tabOnline_itemClicked(nullptr);
}

// Fetches the intermediate result of a job and draws it into the label. An empty reply leaves the
// old picture and the cached reply in place.
void OnlineNesterDialog::showPreview(const QString &jobId)
{
    if (!m_client)
        return;
    QByteArray reply;
    {
        QMutexLocker locker(&nestingMutex());
        reply = m_client->pickupex(jobId);
    }
    if (reply.isEmpty())
        return;
    // Cached before decoding, in its encoded form, because on_btnPickup_clicked() may use it in
    // place of a final reply and decodes it there.
    m_previewReply = reply;
    CSVGDocument document;
    document.importSvgFile(QByteArray::fromBase64(reply, QByteArray::Base64UrlEncoding));
    // The drawing as placed, over its own page: the plot output would show cut
    // lines only, and the page in millimetres need not be the page in units.
    const QString svg = document.toSvgText(CSVGRect(), -1, 0, -1, -1, false);
    QRectF frame(0, 0, document.documentWidth(), document.documentHeight());
    if (CSVGElement *root = document.rootElement()) {
        QString box = root->getAttribute(QStringLiteral("viewBox"));
        // Commas become blanks and empty parts are skipped, so "0,0, 500 200" gives four numbers.
        // A viewBox with fewer parts or without a positive size leaves the document's own size as
        // the frame.
        const QStringList parts = box.replace(QLatin1Char(','), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() == 4 && parts[2].toDouble() > 0 && parts[3].toDouble() > 0)
            frame = QRectF(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble());
    }
    // Also protects the division by the frame width below.
    if (svg.isEmpty() || frame.width() <= 0 || frame.height() <= 0)
        return;
    // Fits the drawing to 99 % of the label's width and keeps its proportions: a 500 by 200 frame
    // in a label 1000 pixels wide has a scale of 1.98 and gives about 990 by 396 pixels.
    const double s = 0.99 * m_preview->width() / frame.width();
    int drawn = 0;
    const QImage image = DrawingImages::renderToImage(&drawn, svg, QStringLiteral("png"), int(s * frame.width()),
                                                      int(s * frame.height()), &frame, 1);
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_preview->setPixmap(QPixmap::fromImage(image));
}

// Handles the selected row, whether the user clicked or resetTableData() selected it. The job's
// own id decides the outcome: the submitted job yields the result and accepts the dialog, another
// job merely loses its row.
void OnlineNesterDialog::on_btnPickup_clicked()
{
    OnlineNesterJob job;
    if (!m_client || !selectedJob(job))
        return;
    const int row = m_table->selectedItems().first()->row();
    QByteArray reply;
    {
        QMutexLocker locker(&nestingMutex());
        if (job.completePercent == QLatin1String("0")) {
            reply = m_client->cancel(job.jobId);
        } else {
            // The finished result first: a cached preview may be an earlier, worse one.
            reply = m_client->pickup(job.jobId);
            // The cached preview is used only if the service returns nothing and it belongs to
            // this very job.
            if (reply.isEmpty() && job.jobId == m_previewJob.jobId)
                reply = m_previewReply;
        }
    }
    // Without a reply the row stays, and a finished job is tried again after the next poll.
    if (reply.isEmpty())
        return;
    if (job.jobId == m_request.jobId) {
        // Stored before accept(), since the caller reads the result as soon as exec() returns.
        m_result = QByteArray::fromBase64(reply, QByteArray::Base64UrlEncoding);
        accept();
        return;
    }
    m_table->removeRow(row);
    // An empty table ends the dialog, but not while a submission is still pending: clearing away
    // older finished jobs must not stop the new one from being sent.
    if (m_table->rowCount() == 0 && !m_submitPending)
        reject();
}

// A finished job is removed by picking it up and dropping the reply, any other by cancelling it.
// The row itself goes when the poll started here no longer lists the job.
void OnlineNesterDialog::on_btnRemove_clicked()
{
    OnlineNesterJob job;
    if (m_client && selectedJob(job)) {
        QMutexLocker locker(&nestingMutex());
        // The pickup reply can carry a whole encoded drawing, so only its first 80 bytes are
        // logged.
        if (percentIs(job.completePercent, 100))
            qDebug() << "pickup responses:" << m_client->pickup(job.jobId).left(80);
        else
            qDebug() << "remove responses:" << m_client->cancel(job.jobId);
    }
    updateJobList();
}

// Asks the service to reorder the queue and then polls, so the table shows the service's order and
// not a guess. The label is used only for the debug output.
void OnlineNesterDialog::moveSelected(int step, const char *label)
{
    OnlineNesterJob job;
    if (m_client && selectedJob(job)) {
        QMutexLocker locker(&nestingMutex());
        qDebug() << label << m_client->move(job.jobId, step);
    }
    updateJobList();
}

void OnlineNesterDialog::on_btnTop_clicked()
{
    moveSelected(0, "top responses:");
}

void OnlineNesterDialog::on_btnUp_clicked()
{
    moveSelected(-1, "up responses:");
}

void OnlineNesterDialog::on_btnDown_clicked()
{
    moveSelected(1, "down responses:");
}

void OnlineNesterDialog::on_btnBottom_clicked()
{
    // The bottom is requested with 9, as the top is with 0; up and down pass -1 and 1.
    moveSelected(9, "bottom responses:");
}

// Ignores its argument and reads the selection, which lets resetTableData() call it with null.
// Pickup needs 100 %, Remove needs 0 or 100 %, so a job at 40 % allows neither. An empty
// percentage counts as 0.
void OnlineNesterDialog::on_tabOnline_itemClicked(QTableWidgetItem *)
{
    OnlineNesterJob job;
    if (!selectedJob(job)) {
        m_btnPickup->setEnabled(false);
        m_btnRemove->setEnabled(false);
        return;
    }
    m_btnPickup->setEnabled(percentIs(job.completePercent, 100));
    m_btnRemove->setEnabled(percentIs(job.completePercent, 0) || percentIs(job.completePercent, 100));
}

// Closes at once when no job is listed, otherwise only after the user agrees. Agreeing cancels the
// job submitted by this dialog and leaves other listed jobs alone.
void OnlineNesterDialog::closeEvent(QCloseEvent *event)
{
    if (m_table->rowCount() == 0) {
        QDialog::closeEvent(event);
        return;
    }
    // A job stuck below 100 % would hold the window for ever: offer to cancel it.
    if (!NestingPrompter::current().question(
            this, QString(),
            tr("The Super Nesting is running and cannot be closed. Please wait for the completion of supper "
               "nesting!")
                + QLatin1Char('\n') + tr("Cancel the job and close?"))) {
        event->ignore();
        return;
    }
    // The id is empty until a submission has succeeded, and then there is nothing to cancel.
    if (m_client && !m_request.jobId.isEmpty()) {
        QMutexLocker locker(&nestingMutex());
        m_client->cancel(m_request.jobId);
    }
    // No further poll should be started for a dialog that is closing. As the base handler is
    // skipped on this path, reject() has to be called here.
    m_timer.stop();
    event->accept();
    reject();
}

// QDialog would reject at once on Escape and skip the question in closeEvent(); close() makes sure
// that it is asked.
void OnlineNesterDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
