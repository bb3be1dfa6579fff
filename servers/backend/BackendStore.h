#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

struct sqlite3;

// The stand-in back end's records in one SQLite file: users with salted
// password hashes, login tokens (as digests), settings records and the
// administrator parameters.
class BackendStore
{
public:
    struct User
    {
        qint64 id = 0;
        QString account;
        QString passwordHash;
        QJsonObject info;
    };

    BackendStore() = default;
    ~BackendStore();
    BackendStore(const BackendStore &) = delete;
    BackendStore &operator=(const BackendStore &) = delete;

    // Opens or creates the file; false with errorText() on failure.
    bool open(const QString &path);
    QString errorText() const { return m_error; }

    // Seeds the demo user, the settings record and the administrator
    // parameters on first start; returns the demo password once, else empty.
    QString seed(int adminId);

    std::optional<QString> settings(qint64 id);
    bool setSettings(qint64 id, const QString &content);

    std::optional<QJsonObject> adminParams(qint64 adminId);
    // Latest version and its download address for one administrator.
    std::optional<std::pair<QString, QString>> latestRelease(qint64 adminId);

    bool setLatestRelease(qint64 adminId, const QString &version, const QString &url);

    std::optional<User> userByAccount(const QString &account);
    std::optional<User> userByToken(const QString &token, qint64 now);
    bool setPassword(qint64 userId, const QString &passwordHash);
    bool setUserInfo(qint64 userId, const QJsonObject &info);
    bool addToken(qint64 userId, const QString &token, qint64 expires);
    bool dropTokens(qint64 userId);

    // The open database, for the stores of other records in the same file.
    sqlite3 *database() const { return m_db; }

private:
    bool exec(const char *sql);
    std::optional<User> userWhere(const char *sql, const QString &text, qint64 number);

    sqlite3 *m_db = nullptr;
    QString m_error;
};
