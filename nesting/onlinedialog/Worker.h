#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

class InternetNester;

// Fetches the user's job list once per start, under the nesting mutex.
class Worker : public QThread
{
    Q_OBJECT
public:
    explicit Worker(InternetNester *client, QObject *parent = nullptr) : QThread(parent), m_client(client) {}

    // Both under the nesting mutex.
    void setClient(InternetNester *client) { m_client = client; }
    QByteArray lastJobList() const { return m_lastJobList; }
    bool lastPollFailed() const { return m_lastPollFailed; }

    void setRequest(const QString &jobName, const QString &user)
    {
        m_jobName = jobName;
        m_user = user;
    }

protected:
    void run() override;

private:
    InternetNester *m_client;
    QByteArray m_lastJobList;
    bool m_lastPollFailed = false;
    QString m_jobName;
    QString m_user;
};
