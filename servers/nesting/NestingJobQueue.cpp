/*
 * Keeps the accounts' nesting jobs, runs a limited number of them on a thread pool and records
 * their states in the store. create() reads a drawing and files the job; tick(), called by a timer
 * and by create(), takes in finished runs through finish() and starts queued jobs by ascending
 * order. A pool thread shares nothing with the queue but its NestingJobRun. m_jobs has no lock, so
 * the queue's methods belong on one thread.
 */
#include "servers/nesting/NestingJobQueue.h"

#include <QDateTime>
#include <QMutex>
#include <QRunnable>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <cmath>

#include "nesting/NestingEngine.h"
#include "nesting/online/NestingProtocol.h"

// What a running job shares with its pool thread.
struct NestingJobRun
{
    // Set by the queue and polled by the pool thread; finished goes the other way. Being atomic,
    // neither needs the lock.
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    // Guards best and error, which the pool thread writes while the queue may be reading them.
    QMutex lock;
    nesting::NestingResult best;
    QString error;
};

namespace {

// Holds its own copy of the request and a share in the run, so the job can be removed from the
// queue while the thread is still at work.
class JobRunnable : public QRunnable
{
public:
    JobRunnable(std::shared_ptr<NestingJobRun> run, nesting::NestingRequest request)
        : m_run(std::move(run)), m_request(std::move(request))
    {
    }

    void run() override
    {
        nesting::NestingEngine engine;
        m_request.threads = 2;
        const qint64 budget = qint64(m_request.budgetSeconds * 1000);
        // The engine may run past the time asked for while it has no placement.
        const qint64 grace = budget + 120000;
        // The engine gets the longer limit and the loop below enforces the shorter one. For 60
        // seconds asked, the engine is given 180 and is stopped at 60 if it has a placement by
        // then.
        m_request.budgetSeconds = grace / 1000.0;
        if (!engine.start(m_request)) {
            QMutexLocker locker(&m_run->lock);
            m_run->error = QStringLiteral("%1: the engine refused the pieces")
                               .arg(QLatin1String(nestingprotocol::kServiceFaultWords[0]));
        } else {
            QElapsedTimer clock;
            clock.start();
            // The time asked for is a limit for improving; a job without any
            // placement yet runs on (up to two minutes more) rather than fail.
            while (!m_run->cancelled && engine.running()
                   && (clock.elapsed() < budget || (!engine.best().valid && clock.elapsed() < grace))) {
                QThread::msleep(100);
                // Published on each pass so that result() can show an interim drawing and tick()
                // the efficiency. The short sleep also bounds how long a cancellation goes
                // unnoticed.
                publish(engine.best());
            }
            engine.stop();
            // Picks up an improvement found since the last pass.
            publish(engine.best());
            if (!engine.best().valid && !engine.lastError().empty()) {
                QMutexLocker locker(&m_run->lock);
                m_run->error = QStringLiteral("%1: %2").arg(QLatin1String(nestingprotocol::kServiceFaultWords[0]),
                                                            QString::fromStdString(engine.lastError()));
            }
        }
        // Must come last: once tick() sees it, finish() reads best and error and lets go of the
        // run. It is also set when the engine refused to start, or the job would stay running.
        m_run->finished = true;
    }

private:
    void publish(const nesting::NestingResult &result)
    {
        // An invalid result does not replace a placement already published.
        if (!result.valid)
            return;
        QMutexLocker locker(&m_run->lock);
        m_run->best = result;
    }

    std::shared_ptr<NestingJobRun> m_run;
    nesting::NestingRequest m_request;
};

const char *stateName(NestingJobQueue::State s)
{
    switch (s) {
    case NestingJobQueue::Queued: return "queued";
    case NestingJobQueue::Running: return "running";
    case NestingJobQueue::Done: return "done";
    case NestingJobQueue::Failed: return "failed";
    }
    return "failed";
}

} // namespace

NestingJobQueue::NestingJobQueue(NestingStore *store, int concurrentJobs, QObject *parent)
    : QObject(parent), m_store(store), m_concurrent(std::max(1, concurrentJobs))
{
    m_pool.setMaxThreadCount(m_concurrent);
    // Jobs of an earlier run: finished ones stay, the others cannot resume.
    for (const NestingStore::JobRecord &r : m_store->loadJobs()) {
        // Their records stay in the store but no longer appear in the list.
        if (r.state == QLatin1String("collected") || r.state == QLatin1String("cancelled"))
            continue;
        Job job;
        job.id = r.id;
        job.account = r.account;
        job.jobName = r.jobName;
        job.order = r.order;
        job.efficient = r.efficient;
        // New jobs must sort behind the loaded ones: with 7 as the highest order here, the next
        // job gets 8.
        m_nextOrder = std::max(m_nextOrder, r.order + 1);
        if (r.state == QLatin1String("done")) {
            job.state = Done;
            job.percent = 100;
            job.result = r.result;
        } else {
            // The record holds no drawing, so a job that was queued or running has nothing to
            // start from. One that had already failed keeps its own code and message; code 5 and
            // the restart text fill in where there are none.
            job.state = Failed;
            job.errorCode = r.errorCode ? r.errorCode : 5;
            job.errorMessage = r.errorMessage.isEmpty()
                ? QStringLiteral("%1: the server restarted").arg(QLatin1String(nestingprotocol::kServiceFaultWords[1]))
                : r.errorMessage;
            save(job, QStringLiteral("failed"));
        }
        m_jobs.insert(job.id, job);
    }
    connect(&m_timer, &QTimer::timeout, this, &NestingJobQueue::tick);
    m_timer.start(100);
}

NestingJobQueue::~NestingJobQueue()
{
    // All flags are set before the wait, so the runs wind down side by side. Without them
    // waitForDone() would last until the jobs' time is used up.
    for (Job &job : m_jobs) {
        if (job.run)
            job.run->cancelled = true;
    }
    m_pool.waitForDone();
}

// The state is passed as text because "collected" and "cancelled" are stored states that
// stateName() does not produce.
void NestingJobQueue::save(const Job &job, const QString &state)
{
    NestingStore::JobRecord r;
    r.id = job.id;
    r.account = job.account;
    r.jobName = job.jobName;
    r.state = state;
    r.errorCode = job.errorCode;
    r.errorMessage = job.errorMessage;
    r.efficient = job.efficient;
    r.result = job.result;
    r.order = job.order;
    m_store->saveJob(r);
}

int NestingJobQueue::jobCount(const QString &account) const
{
    int n = 0;
    for (const Job &job : m_jobs)
        n += job.account == account ? 1 : 0;
    return n;
}

// Returns an id for a drawing with errors too; its code and message then show up in list().
QString NestingJobQueue::create(const QString &account, const QString &jobName, const QByteArray &svg,
                                QString *error)
{
    Job job;
    job.id = QUuid::createUuid().toString(QUuid::Id128);
    job.account = account;
    job.jobName = jobName;
    job.order = m_nextOrder++;
    job.drawing = MarkerDrawing::read(svg);
    if (job.drawing.errorCode != 0) {
        // A drawing that cannot be nested is a failed job the user sees in the list.
        job.state = Failed;
        job.errorCode = job.drawing.errorCode;
        job.errorMessage = job.drawing.errorMessage;
    }
    // Stored before tick(), which may start the job at once and save it again as "running".
    save(job, QString::fromLatin1(stateName(job.state)));
    m_jobs.insert(job.id, job);
    Q_UNUSED(error);
    tick();
    return job.id;
}

WireJsonArray NestingJobQueue::list(const QString &account) const
{
    QList<const Job *> jobs;
    for (const Job &job : m_jobs) {
        if (job.account == account)
            jobs << &job;
    }
    std::sort(jobs.begin(), jobs.end(), [](const Job *a, const Job *b) { return a->order < b->order; });
    WireJsonArray array;
    int position = 0;
    for (const Job *job : jobs) {
        WireJsonObject o;
        o.insert(QStringLiteral("job_id"), job->id);
        o.insert(QStringLiteral("job_name"), job->jobName);
        // Counts the account's own queued jobs from 1; jobs in other states get 0. The estimate
        // below relies on this line having raised position first.
        o.insert(QStringLiteral("position"), job->state == Queued ? ++position : 0);
        o.insert(QStringLiteral("estimated_start"),
                 job->state == Queued ? QDateTime::currentDateTime().addSecs(60 * position)
                                            .toString(QStringLiteral("yyyyMMddThhmmss"))
                                      : QStringLiteral("0"));
        o.insert(QStringLiteral("complete_percent"), job->percent);
        o.insert(QStringLiteral("efficient"), job->efficient);
        o.insert(QStringLiteral("error_code"), job->errorCode);
        o.insert(QStringLiteral("error_msg"), job->errorMessage);
        array.append(o);
    }
    return array;
}

// The pointer leads into m_jobs and must not be used after the job is removed. error is written
// without a check, so it must not be null.
NestingJobQueue::Job *NestingJobQueue::find(const QString &account, const QString &id, QString *error)
{
    auto it = m_jobs.find(id);
    // Another account's job is as unknown as a missing one.
    if (it == m_jobs.end() || it->account != account) {
        *error = QStringLiteral("notfound: no job %1").arg(id);
        return nullptr;
    }
    return &*it;
}

QByteArray NestingJobQueue::result(const QString &account, const QString &id, bool collect, QString *error)
{
    Job *job = find(account, id, error);
    if (!job)
        return QByteArray();
    if (job->state == Done) {
        // Copied before the job may be removed, as the job's own result goes with it.
        const QByteArray svg = job->result;
        if (collect) {
            save(*job, QStringLiteral("collected"));
            m_jobs.remove(id);
        }
        return svg;
    }
    // An unfinished job can be looked at while it runs but not collected.
    if (collect || job->state != Running || !job->run) {
        *error = QStringLiteral("state: job %1 is not complete").arg(id);
        return QByteArray();
    }
    nesting::NestingResult best;
    {
        QMutexLocker locker(&job->run->lock);
        // Copied so that the lock is free again before placedSvg() parses the whole drawing; the
        // pool thread needs it to publish.
        best = job->run->best;
    }
    const QByteArray svg = job->drawing.placedSvg(best);
    if (svg.isEmpty())
        *error = QStringLiteral("state: job %1 has no placement yet").arg(id);
    return svg;
}

bool NestingJobQueue::move(const QString &account, const QString &id, int step, QString *error)
{
    Job *job = find(account, id, error);
    if (!job)
        return false;
    if (job->state != Queued) {
        *error = QStringLiteral("state: only queued jobs move");
        return false;
    }
    QList<Job *> queued;
    for (Job &j : m_jobs) {
        if (j.state == Queued)
            queued << &j;
    }
    std::sort(queued.begin(), queued.end(), [](const Job *a, const Job *b) { return a->order < b->order; });
    // The same order numbers are dealt out again among the queued jobs, so nothing outside this
    // group shifts.
    QList<qint64> orders;
    for (Job *j : queued)
        orders << j->order;
    int index = queued.indexOf(job);
    queued.removeAt(index);
    // 0 moves to the front, 9 to the end, and other steps by one place in the direction of their
    // sign. With orders 3, 5, 8 for A, B, C, moving C by -1 gives A 3, C 5, B 8.
    if (step == 0)
        index = 0;
    else if (step == 9)
        index = queued.size();
    else
        index = std::clamp(index + (step < 0 ? -1 : 1), 0, int(queued.size()));
    queued.insert(index, job);
    for (int i = 0; i < queued.size(); ++i) {
        queued[i]->order = orders[i];
        save(*queued[i], QStringLiteral("queued"));
    }
    return true;
}

bool NestingJobQueue::cancel(const QString &account, const QString &id, QString *error)
{
    Job *job = find(account, id, error);
    if (!job)
        return false;
    // This is just a request to stop: the thread ends by itself and keeps the run alive through
    // its own share after the job is removed below.
    if (job->run)
        job->run->cancelled = true;
    save(*job, QStringLiteral("cancelled"));
    m_jobs.remove(id);
    return true;
}

// Turns a finished run into Done or Failed and stores it. The run must exist and have set
// finished, as tick() checks.
void NestingJobQueue::finish(Job &job)
{
    nesting::NestingResult best;
    QString runError;
    {
        QMutexLocker locker(&job.run->lock);
        best = job.run->best;
        runError = job.run->error;
    }
    job.run.reset();
    const MarkerDrawing &d = job.drawing;
    // The engine may return a valid placement longer than the material. The margin absorbs
    // rounding: for 1000 mm, 1000.0000005 passes and 1000.1 fails with code 4. A length of -1
    // skips the check.
    if (d.length > 0 && best.valid && best.usedLength > d.length + 1e-6) {
        job.state = Failed;
        job.percent = 0;
        job.errorCode = 4;
        job.errorMessage = QStringLiteral("the pieces need %1 mm, which exceeds the material length of %2 mm")
                               .arg(best.usedLength, 0, 'f', 1).arg(d.length);
    } else {
        job.result = d.placedSvg(best);
        if (job.result.isEmpty()) {
            job.state = Failed;
            job.percent = 0;
            job.errorCode = 5;
            // The engine's own error comes first; otherwise the text tells a placement that could
            // not be written back from none found.
            job.errorMessage = runError.isEmpty()
                ? QStringLiteral("%1: %2")
                      .arg(QLatin1String(nestingprotocol::kServiceFaultWords[0]),
                           best.valid ? QStringLiteral("the placement could not be written back (%1 of %2 pieces)")
                                            .arg(best.placements.size()).arg(d.pieceIds.size())
                                      : QStringLiteral("no placement of every piece was found"))
                : runError;
        } else {
            job.state = Done;
            job.percent = 100;
            // The engine's share becomes a percentage: 0.85 is shown as 85.
            job.efficient = best.efficiency * 100.0;
        }
    }
    save(job, QString::fromLatin1(stateName(job.state)));
}

// Finished runs are taken in first, so their places can be filled in the same call.
void NestingJobQueue::tick()
{
    int running = 0;
    for (Job &job : m_jobs) {
        if (job.state != Running)
            continue;
        if (job.run->finished) {
            finish(job);
            continue;
        }
        ++running;
        const double budget = job.drawing.request.budgetSeconds * 1000.0;
        // Held at 99 because a run without a placement may pass its time; finish() sets 100. With
        // 60 seconds asked, 30 seconds show 50 and 90 seconds show 99.
        job.percent = std::min(99.0, std::floor(100.0 * job.clock.elapsed() / budget));
        QMutexLocker locker(&job.run->lock);
        if (job.run->best.valid)
            job.efficient = job.run->best.efficiency * 100.0;
    }
    while (running < m_concurrent) {
        Job *next = nullptr;
        for (Job &job : m_jobs) {
            // The lowest order goes first, which is what move() changes.
            if (job.state == Queued && (!next || job.order < next->order))
                next = &job;
        }
        if (!next)
            break;
        // Set before the next round of the loop, or the same job would be picked again.
        next->state = Running;
        next->run = std::make_shared<NestingJobRun>();
        next->clock.start();
        save(*next, QStringLiteral("running"));
        // The pool deletes the runnable after run(), as is Qt's default.
        m_pool.start(new JobRunnable(next->run, next->drawing.request));
        ++running;
    }
}
