/*
 * Keeps accounts, login tokens, settings and administrator parameters as rows of one SQLite file,
 * with JSON objects held as compact text. open() has to succeed first, since it makes both the
 * connection and the tables; seed() then adds the first-start rows. Lookups and writes each run
 * one statement on m_db: a lookup answers nullopt when no row comes back. Only open() and exec()
 * fill m_error, so a failed lookup or write leaves no text there.
 */
#include "servers/backend/BackendStore.h"

#include "servers/backend/PasswordHash.h"
#include "servers/common/SqlStatement.h"

#include <QJsonDocument>

namespace {

// Text that is not JSON, or whose top level is not an object, gives an empty object rather than an
// error.
QJsonObject objectFrom(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString textOf(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

BackendStore::~BackendStore()
{
    // Closing a null handle does nothing, so a store that was never opened may be destroyed.
    // Stores built on database() borrow this handle and must not be used afterwards.
    sqlite3_close(m_db);
}

bool BackendStore::exec(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // SQLite allocates the message and may leave it null; it is copied before being freed.
    m_error = QString::fromUtf8(message ? message : "unknown SQLite error");
    sqlite3_free(message);
    return false;
}

bool BackendStore::open(const QString &path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "cannot open the database");
        return false;
    }
    // Another connection's lock is waited for up to 5000 ms before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    // IF NOT EXISTS lets this run at each start but leaves an existing table as it is: a column
    // added here would not reach older files.
    return exec("PRAGMA journal_mode=WAL;"
                "CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY, account TEXT UNIQUE NOT NULL,"
                " password_hash TEXT NOT NULL, info TEXT NOT NULL);"
                "CREATE TABLE IF NOT EXISTS tokens (digest TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
                " expires INTEGER NOT NULL);"
                "CREATE TABLE IF NOT EXISTS settings (id INTEGER PRIMARY KEY, content TEXT NOT NULL);"
                "CREATE TABLE IF NOT EXISTS admins (admin_id INTEGER PRIMARY KEY, params TEXT NOT NULL,"
                " latest_version TEXT NOT NULL, update_url TEXT NOT NULL);");
}

// Can run at each start: the first two inserts skip rows whose id exists, and an account is made
// only while users is empty. The password is returned in plain text because only its hash is
// stored. An empty result means that accounts exist or that a step failed.
QString BackendStore::seed(int adminId)
{
    {
        Statement admin(m_db, "INSERT OR IGNORE INTO admins VALUES (?, ?, ?, ?)");
        QJsonObject params{{"view_version", "6.5.3"},
                           {"globalcolor", "#FFF"},
                           {"login_btn_color", "#597EF7"},
                           {"page_btn_color", "#597EF7"},
                           {"page_menu_color", "#597EF7"},
                           {"page_siderbar_color", "#597EF7"},
                           {"delete_bn_color", "#597EF7"},
                           {"share_btn_color", "#597EF7"},
                           {"cancelshare_btn_color", "#597EF7"},
                           {"language", "1,2"},
                           {"data_language", "1,2"},
                           {"video_auth", 1},
                           {"routing", 0}};
        admin.bind(1, qint64(adminId)).bind(2, textOf(params)).bind(3, QStringLiteral("6.5.3")).bind(4, QString());
        admin.run();
    }
    {
        Statement settings(m_db, "INSERT OR IGNORE INTO settings VALUES (?, ?)");
        settings.bind(1, qint64(adminId)).bind(2, textOf(QJsonObject{{"User ID", adminId}}));
        settings.run();
    }
    Statement count(m_db, "SELECT COUNT(*) FROM users");
    if (!count.step() || count.number(0) > 0)
        return QString();
    const QString password = PasswordHash::randomText(12);
    const QJsonObject info{{"username", "demo"},
                           {"mobile", "demo"},
                           {"admin_id", adminId},
                           {"area", 100.0},
                           {"media_area", 0},
                           {"report_auth", 1},
                           {"openimg_auth", 1},
                           {"vector_auth", 1},
                           {"color_auth", 1},
                           {"note_auth", 1},
                           {"video_auth", 1},
                           {"auth_window", 1},
                           {"allowtype", 0}};
    Statement user(m_db, "INSERT INTO users (account, password_hash, info) VALUES (?, ?, ?)");
    user.bind(1, QStringLiteral("demo")).bind(2, PasswordHash::make(password)).bind(3, textOf(info));
    return user.run() ? password : QString();
}

std::optional<QString> BackendStore::settings(qint64 id)
{
    Statement query(m_db, "SELECT content FROM settings WHERE id = ?");
    query.bind(1, id);
    if (!query.step())
        return std::nullopt;
    return query.text(0);
}

bool BackendStore::setSettings(qint64 id, const QString &content)
{
    Statement query(m_db, "INSERT INTO settings VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET content = excluded.content");
    query.bind(1, id).bind(2, content);
    return query.run();
}

std::optional<QJsonObject> BackendStore::adminParams(qint64 adminId)
{
    Statement query(m_db, "SELECT params FROM admins WHERE admin_id = ?");
    query.bind(1, adminId);
    if (!query.step())
        return std::nullopt;
    return objectFrom(query.text(0));
}

std::optional<std::pair<QString, QString>> BackendStore::latestRelease(qint64 adminId)
{
    Statement query(m_db, "SELECT latest_version, update_url FROM admins WHERE admin_id = ?");
    query.bind(1, adminId);
    if (!query.step())
        return std::nullopt;
    return std::make_pair(query.text(0), query.text(1));
}

bool BackendStore::setLatestRelease(qint64 adminId, const QString &version, const QString &url)
{
    Statement query(m_db, "UPDATE admins SET latest_version = ?, update_url = ? WHERE admin_id = ?");
    query.bind(1, version).bind(2, url).bind(3, adminId);
    return query.run();
}

// sql must take the text as its first placeholder and the number as its second, and select id,
// account, password hash and info in that order, since columns are read by position. Only the
// first row is used.
std::optional<BackendStore::User> BackendStore::userWhere(const char *sql, const QString &text, qint64 number)
{
    Statement query(m_db, sql);
    query.bind(1, text).bind(2, number);
    if (!query.step())
        return std::nullopt;
    User user;
    user.id = query.number(0);
    user.account = query.text(1);
    user.passwordHash = query.text(2);
    user.info = objectFrom(query.text(3));
    return user;
}

std::optional<BackendStore::User> BackendStore::userByAccount(const QString &account)
{
    // userWhere() binds two values but this lookup needs one: the second placeholder gets 0, so "0
    // = 0" holds for every row and the account alone decides.
    return userWhere("SELECT id, account, password_hash, info FROM users WHERE account = ? AND ? = 0", account, 0);
}

std::optional<BackendStore::User> BackendStore::userByToken(const QString &token, qint64 now)
{
    // Tokens are stored as digests, so the given one is hashed before comparing. Expiry is strict:
    // with expires 1000 a token works at 999 and no longer at 1000. now must be in the unit given
    // to addToken().
    return userWhere("SELECT u.id, u.account, u.password_hash, u.info FROM users u"
                     " JOIN tokens t ON t.user_id = u.id WHERE t.digest = ? AND t.expires > ?",
                     PasswordHash::digest(token), now);
}

// Takes a finished hash, not a password. Login tokens stay as they are; dropTokens() ends them.
bool BackendStore::setPassword(qint64 userId, const QString &passwordHash)
{
    Statement query(m_db, "UPDATE users SET password_hash = ? WHERE id = ?");
    query.bind(1, passwordHash).bind(2, userId);
    return query.run();
}

bool BackendStore::setUserInfo(qint64 userId, const QJsonObject &info)
{
    // Replaces the whole object, so callers change a copy of the info they read; a key left out is
    // lost.
    Statement query(m_db, "UPDATE users SET info = ? WHERE id = ?");
    query.bind(1, textOf(info)).bind(2, userId);
    return query.run();
}

bool BackendStore::addToken(qint64 userId, const QString &token, qint64 expires)
{
    // digest is the primary key, so adding the same token twice fails.
    Statement query(m_db, "INSERT INTO tokens VALUES (?, ?, ?)");
    query.bind(1, PasswordHash::digest(token)).bind(2, userId).bind(3, expires);
    return query.run();
}

bool BackendStore::dropTokens(qint64 userId)
{
    Statement query(m_db, "DELETE FROM tokens WHERE user_id = ?");
    query.bind(1, userId);
    return query.run();
}
