#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <memory>

#include "nesting/online/WireJsonDocument.h"
#include "servers/nesting/MarkerDrawing.h"
#include "servers/nesting/NestingStore.h"

struct NestingJobRun;

// The server's jobs: queued, running on the thread pool through the placement
// engine, done, failed; collected or cancelled jobs leave the list.
class NestingJobQueue : public QObject
{
    Q_OBJECT
public:
    enum State { Queued, Running, Done, Failed };

    NestingJobQueue(NestingStore *store, int concurrentJobs, QObject *parent = nullptr);
    ~NestingJobQueue() override;

    // The new job's id, or empty with an error word and message.
    QString create(const QString &account, const QString &jobName, const QByteArray &svg, QString *error);
    WireJsonArray list(const QString &account) const;
    // The placed drawing: of a done job (collect removes it), or the best so far.
    QByteArray result(const QString &account, const QString &id, bool collect, QString *error);
    bool move(const QString &account, const QString &id, int step, QString *error);
    bool cancel(const QString &account, const QString &id, QString *error);
    int jobCount(const QString &account) const;

private:
    struct Job
    {
        QString id, account, jobName;
        State state = Queued;
        qint64 order = 0;
        MarkerDrawing drawing;
        std::shared_ptr<NestingJobRun> run;
        QElapsedTimer clock;
        double percent = 0.0;
        double efficient = 0.0;
        int errorCode = 0;
        QString errorMessage;
        QByteArray result;
    };

    void tick();
    void finish(Job &job);
    void save(const Job &job, const QString &state);
    Job *find(const QString &account, const QString &id, QString *error);

    NestingStore *m_store;
    QThreadPool m_pool;
    QTimer m_timer;
    QMap<QString, Job> m_jobs;
    qint64 m_nextOrder = 1;
    int m_concurrent;
};
