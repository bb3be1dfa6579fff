/*
 * Keeps accounts, sessions and jobs in SQLite through a named Qt connection. open() sets that name
 * and creates the tables, so it must succeed before the other methods are used; each of them then
 * looks the connection up by m_connection and runs its own query. Passwords are stored as a salt
 * and a derived key, and a login adds a session row that later requests are matched against.
 */
#include "servers/nesting/NestingStore.h"
#include "servers/common/SecretText.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

// The count is not stored with the account, so changing it makes existing hashes stop matching.
const int kIterations = 100000;

QByteArray randomBytes(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return b;
}

// Serves both ensureAccount() and checkPassword(): the same password and salt must give the same
// 32 bytes, so the digest and the length are as fixed as the iteration count.
QByteArray derive(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, kIterations, 32);
}

} // namespace

NestingStore::~NestingStore()
{
    if (!m_connection.isEmpty()) {
        // The temporary handle is gone at the end of this statement; Qt wants no QSqlDatabase
        // object of a connection left in use when it is removed.
        QSqlDatabase::database(m_connection).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool NestingStore::open(const QString &path, QString *error)
{
    // A fresh name keeps several stores apart in Qt's global connection list. It is set before
    // opening, so the destructor also cleans up after a failed open.
    m_connection = QStringLiteral("nesting-store-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    const char *statements[] = {
        "CREATE TABLE IF NOT EXISTS accounts (name TEXT PRIMARY KEY, share TEXT NOT NULL, salt BLOB NOT NULL, "
        "hash BLOB NOT NULL)",
        "CREATE TABLE IF NOT EXISTS sessions (token TEXT PRIMARY KEY, account TEXT NOT NULL, share TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS jobs (id TEXT PRIMARY KEY, account TEXT NOT NULL, job_name TEXT NOT NULL, "
        "state TEXT NOT NULL, error_code INTEGER, error_msg TEXT, efficient REAL, result BLOB, ord INTEGER)",
    };
    // Existing tables stay as they are, so a column added to a statement above does not appear in
    // a file that already has that table.
    for (const char *s : statements) {
        if (!q.exec(QString::fromLatin1(s))) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

// The name is empty both when an account exists and when the insert fails. Callers must go by the
// name, since after a failed insert *password is already filled.
QString NestingStore::ensureAccount(QString *password)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.exec(QStringLiteral("SELECT COUNT(*) FROM accounts"));
    if (q.next() && q.value(0).toInt() > 0)
        return QString();
    // The share number is the run of digits ending the account's local part.
    const QString name = QStringLiteral("nesting1@localhost");
    *password = QString::fromLatin1(randomBytes(12).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QByteArray salt = randomBytes(16);
    q.prepare(QStringLiteral("INSERT INTO accounts (name, share, salt, hash) VALUES (?, ?, ?, ?)"));
    q.addBindValue(name);
    q.addBindValue(QStringLiteral("1"));
    q.addBindValue(salt);
    q.addBindValue(derive(*password, salt));
    if (!q.exec())
        return QString();
    return name;
}

// Derives the key again from the given password and the account's own salt, then compares it with
// the stored one. An unknown account and a failed query both give false.
bool NestingStore::checkPassword(const QString &account, const QString &password, const QString &share) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT share, salt, hash FROM accounts WHERE name = ?"));
    q.addBindValue(account);
    if (!q.exec() || !q.next())
        return false;
    const bool hashOk = equalInConstantTime(derive(password, q.value(1).toByteArray()), q.value(2).toByteArray());
    return hashOk && q.value(0).toString() == share;
}

QString NestingStore::createSession(const QString &account, const QString &share)
{
    // 24 random bytes become 48 hex digits, none of which is a character that
    // NestingService::handle() splits the address on.
    const QString token = QString::fromLatin1(randomBytes(24).toHex());
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO sessions (token, account, share) VALUES (?, ?, ?)"));
    q.addBindValue(token);
    q.addBindValue(account);
    q.addBindValue(share);
    return q.exec() ? token : QString();
}

// A token counts only together with the share it was created for. A failed query looks like an
// unknown session, so the request is then refused.
QString NestingStore::sessionAccount(const QString &token, const QString &share) const
{
    if (token.isEmpty())
        return QString();
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT account FROM sessions WHERE token = ? AND share = ?"));
    q.addBindValue(token);
    q.addBindValue(share);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

void NestingStore::dropSession(const QString &token)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("DELETE FROM sessions WHERE token = ?"));
    q.addBindValue(token);
    q.exec();
}

// Replaces the whole row when the id exists, so the record must be complete: a field left at its
// default overwrites the stored value. The placeholders are positional, so the bindings must keep
// the column order.
void NestingStore::saveJob(const JobRecord &job)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO jobs (id, account, job_name, state, error_code, error_msg, "
                             "efficient, result, ord) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(job.id);
    q.addBindValue(job.account);
    q.addBindValue(job.jobName);
    q.addBindValue(job.state);
    q.addBindValue(job.errorCode);
    q.addBindValue(job.errorMessage);
    q.addBindValue(job.efficient);
    q.addBindValue(job.result);
    q.addBindValue(job.order);
    q.exec();
}

// The indexes 0 to 8 follow the SELECT list, so the two must change together. A failed query gives
// an empty list, just as a table without jobs does.
QList<NestingStore::JobRecord> NestingStore::loadJobs() const
{
    QList<JobRecord> jobs;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(QStringLiteral("SELECT id, account, job_name, state, error_code, error_msg, efficient, result, ord "
                               "FROM jobs ORDER BY ord")))
        return jobs;
    while (q.next()) {
        JobRecord j;
        j.id = q.value(0).toString();
        j.account = q.value(1).toString();
        j.jobName = q.value(2).toString();
        j.state = q.value(3).toString();
        j.errorCode = q.value(4).toInt();
        j.errorMessage = q.value(5).toString();
        j.efficient = q.value(6).toDouble();
        j.result = q.value(7).toByteArray();
        j.order = q.value(8).toLongLong();
        jobs << j;
    }
    return jobs;
}
