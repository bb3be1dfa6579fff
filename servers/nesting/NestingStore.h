#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Accounts (PBKDF2 hashes), sessions and jobs of the stand-in nesting
// server in one SQLite file. Used from the server's main thread only.
class NestingStore
{
public:
    struct JobRecord
    {
        QString id, account, jobName, state;
        int errorCode = 0;
        QString errorMessage;
        double efficient = 0.0;
        QByteArray result;
        qint64 order = 0;
    };

    ~NestingStore();
    bool open(const QString &path, QString *error);
    // Creates the one account at the first start; returns its name and new
    // password then, else empty texts.
    QString ensureAccount(QString *password);
    bool checkPassword(const QString &account, const QString &password, const QString &share) const;
    QString createSession(const QString &account, const QString &share);
    // The session's account, empty when the token is unknown or the share differs.
    QString sessionAccount(const QString &token, const QString &share) const;
    void dropSession(const QString &token);

    void saveJob(const JobRecord &job);
    QList<JobRecord> loadJobs() const;

private:
    QString m_connection;
};
