/*
 * Keeps staff accounts and their login tokens in two SQLite tables, over a connection it borrows
 * and never closes. The seeding methods call prepare() themselves, while memberByAccount() and
 * addToken() expect the tables to be there. Passwords are stored as PasswordHash::make() texts, so
 * a generated password can be had only from the seeding call that returns it.
 */
#include "servers/backend/StaffStore.h"

#include "servers/backend/PasswordHash.h"
#include "servers/common/SqlStatement.h"

namespace {

// The rights of the staff menu's pages: customers, design, test, share,
// privileged share and audit.
const char *const kAllMenuRights = "khtd,tdsj,tdcs,tdfx,tqfx,tdsh";

} // namespace

StaffStore::StaffStore(sqlite3 *database)
    : m_db(database)
{
}

bool StaffStore::prepare()
{
    // Both statements skip a table that exists, so this may run on every start; it does not alter
    // the columns of an older table.
    return sqlite3_exec(m_db,
                        "CREATE TABLE IF NOT EXISTS staff (id INTEGER PRIMARY KEY, account TEXT UNIQUE NOT NULL,"
                        " password_hash TEXT NOT NULL, menu_ids TEXT NOT NULL);"
                        "CREATE TABLE IF NOT EXISTS staff_tokens (digest TEXT PRIMARY KEY,"
                        " staff_id INTEGER NOT NULL, expires INTEGER NOT NULL);",
                        nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

QString StaffStore::seed()
{
    if (!prepare())
        return QString();
    Statement count(m_db, "SELECT COUNT(*) FROM staff");
    // A single row of any account stops the seeding, so this must run before seedMember() on a new
    // database.
    if (!count.step() || count.number(0) > 0)
        return QString();
    const QString password = PasswordHash::randomText(12);
    Statement insert(m_db, "INSERT INTO staff (account, password_hash, menu_ids) VALUES (?, ?, ?)");
    insert.bind(1, QStringLiteral("staff")).bind(2, PasswordHash::make(password)).bind(3, QLatin1String(kAllMenuRights));
    return insert.run() ? password : QString();
}

QString StaffStore::seedMember(const QString &account, const QString &menuIds)
{
    // Unlike seed(), this looks at the one account, so it also adds a member to a table already in
    // use.
    if (!prepare() || memberByAccount(account))
        return QString();
    const QString password = PasswordHash::randomText(12);
    Statement insert(m_db, "INSERT INTO staff (account, password_hash, menu_ids) VALUES (?, ?, ?)");
    insert.bind(1, account).bind(2, PasswordHash::make(password)).bind(3, menuIds);
    return insert.run() ? password : QString();
}

std::optional<StaffStore::Member> StaffStore::memberByAccount(const QString &account)
{
    Statement query(m_db, "SELECT id, password_hash, menu_ids FROM staff WHERE account = ?");
    query.bind(1, account);
    if (!query.step())
        return std::nullopt;
    return Member{query.number(0), query.text(1), query.text(2)};
}

bool StaffStore::addToken(qint64 memberId, const QString &token, qint64 expires)
{
    Statement insert(m_db, "INSERT INTO staff_tokens VALUES (?, ?, ?)");
    // Whoever looks a token up must digest it the same way first.
    insert.bind(1, PasswordHash::digest(token)).bind(2, memberId).bind(3, expires);
    return insert.run();
}
