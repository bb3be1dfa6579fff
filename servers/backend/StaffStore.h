#pragma once

#include <QString>

#include <optional>

struct sqlite3;

// The back office's staff accounts in the store's SQLite file: salted
// password hashes, the menu rights of each member and their login tokens
// (as digests), apart from the end users and their sessions.
class StaffStore
{
public:
    struct Member
    {
        qint64 id = 0;
        QString passwordHash;
        QString menuIds;
    };

    explicit StaffStore(sqlite3 *database);

    // Creates the tables where missing.
    bool prepare();
    // Seeds the staff account with every menu right on first start; returns
    // its generated password once, else empty.
    QString seed();
    // Seeds another member with the given rights on first start; its
    // generated password once, else empty.
    QString seedMember(const QString &account, const QString &menuIds);

    std::optional<Member> memberByAccount(const QString &account);
    bool addToken(qint64 memberId, const QString &token, qint64 expires);

private:
    sqlite3 *m_db;
};
