#pragma once

#include <QByteArray>
#include <QString>

class NestingStore;
class NestingJobQueue;

// Answers one whole request text of the nesting protocol ("vnr://" commands
// and the session texts other than pieces and key agreement).
class NestingService
{
public:
    NestingService(NestingStore *store, NestingJobQueue *jobs, int maxJobsPerAccount = 16)
        : m_store(store), m_jobs(jobs), m_maxJobs(maxJobsPerAccount)
    {
    }

    QByteArray handle(const QByteArray &request);

    static QByteArray error(const char *word, const QString &message);
    static QByteArray textReply(const QByteArray &text);

private:
    NestingStore *m_store;
    NestingJobQueue *m_jobs;
    int m_maxJobs;
};
