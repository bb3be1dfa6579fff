/*
 * Stores machines, cuts, uploaded objects and the upload key pair as tables in a SQLite connection
 * opened elsewhere. An instance holds nothing but the borrowed handle, so callers make one per
 * request or task; the connection must outlive it. prepare() has to have run on the file before
 * the other methods find their tables. Whether an upload is admitted is decided by the caller,
 * with the help of secretKey().
 */
#include "servers/backend/CuttingStore.h"

#include "servers/backend/PasswordHash.h"
#include "servers/common/SqlStatement.h"

#include <QDateTime>
#include <QJsonDocument>

CuttingStore::CuttingStore(sqlite3 *database)
    : m_db(database)
{
}

// May be repeated: existing tables stay, and a key pair is made only while there is none. A new
// pair in its place would invalidate tokens signed with the old secret.
bool CuttingStore::prepare()
{
    const bool tables = sqlite3_exec(m_db,
                                     "CREATE TABLE IF NOT EXISTS machines (id INTEGER PRIMARY KEY,"
                                     " user_id INTEGER NOT NULL, record TEXT NOT NULL);"
                                     "CREATE TABLE IF NOT EXISTS cuts (id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL,"
                                     " media_area INTEGER NOT NULL, type INTEGER NOT NULL, machine TEXT NOT NULL,"
                                     " area TEXT NOT NULL, name TEXT NOT NULL, image TEXT NOT NULL, url TEXT NOT NULL,"
                                     " created INTEGER NOT NULL);"
                                     "CREATE TABLE IF NOT EXISTS storage_objects (object_key TEXT PRIMARY KEY,"
                                     " bucket TEXT NOT NULL, data BLOB NOT NULL, created INTEGER NOT NULL);"
                                     "CREATE TABLE IF NOT EXISTS storage_keys (access_key TEXT PRIMARY KEY,"
                                     " secret_key TEXT NOT NULL);",
                                     nullptr, nullptr, nullptr)
                        == SQLITE_OK;
    if (!tables)
        return false;
    Statement count(m_db, "SELECT COUNT(*) FROM storage_keys");
    if (!count.step())
        return false;
    if (count.number(0) > 0)
        return true;
    Statement insert(m_db, "INSERT INTO storage_keys VALUES (?, ?)");
    insert.bind(1, PasswordHash::randomText(40)).bind(2, PasswordHash::randomText(40));
    return insert.run();
}

QJsonArray CuttingStore::machines(qint64 userId)
{
    Statement query(m_db, "SELECT record FROM machines WHERE user_id = ? ORDER BY id");
    query.bind(1, userId);
    QJsonArray list;
    // A record that does not parse is still listed, as an empty object.
    while (query.step())
        list.append(QJsonDocument::fromJson(query.text(0).toUtf8()).object());
    return list;
}

bool CuttingStore::addMachine(qint64 userId, const QJsonObject &record)
{
    Statement insert(m_db, "INSERT INTO machines (user_id, record) VALUES (?, ?)");
    insert.bind(1, userId).bind(2, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    return insert.run();
}

bool CuttingStore::addCut(qint64 userId, const Cut &cut)
{
    // id is left out, so SQLite assigns one above the largest present; cuts() depends on that for
    // newest first.
    Statement insert(m_db, "INSERT INTO cuts (user_id, media_area, type, machine, area, name, image, url, created)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, userId).bind(2, cut.mediaArea).bind(3, cut.type).bind(4, cut.machine).bind(5, cut.area);
    insert.bind(6, cut.name).bind(7, cut.image).bind(8, cut.url).bind(9, QDateTime::currentSecsSinceEpoch());
    return insert.run();
}

// total must not be null. Matching is case-sensitive, and an empty text, found at position 1 of
// any name, filters nothing. Pages start at 1.
QJsonArray CuttingStore::cuts(qint64 userId, const QString &keywords, int limit, int page, qint64 *total)
{
    // instr() rather than LIKE: the words are matched as typed, "%" and "_" included.
    Statement count(m_db, "SELECT COUNT(*) FROM cuts WHERE user_id = ? AND instr(name, ?) > 0");
    count.bind(1, userId).bind(2, keywords);
    *total = count.step() ? count.number(0) : 0;

    // The WHERE part must stay the same as in the count above, or total and the pages disagree.
    Statement query(m_db, "SELECT id, url, type, created, machine, area, image, name FROM cuts"
                          " WHERE user_id = ? AND instr(name, ?) > 0 ORDER BY id DESC LIMIT ? OFFSET ?");
    // Page 3 with limit 10 skips (3 - 1) * 10 = 20 rows. The product is computed in qint64 so that
    // a high page does not overflow int.
    query.bind(1, userId).bind(2, keywords).bind(3, qint64(limit)).bind(4, qint64(page - 1) * limit);
    QJsonArray rows;
    while (query.step()) {
        // Two names differ from their columns: url goes out as "turl", and created as
        // "createtime", a text in the server's local time zone.
        rows.append(QJsonObject{
            {"id", query.number(0)},
            {"turl", query.text(1)},
            {"type", query.number(2)},
            {"createtime", QDateTime::fromSecsSinceEpoch(query.number(3)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {"machine", query.text(4)},
            {"area", query.text(5)},
            {"image", query.text(6)},
            {"name", query.text(7)}});
    }
    return rows;
}

bool CuttingStore::putObject(const QString &bucket, const QString &key, const QByteArray &data)
{
    // object_key alone is the primary key: storing under a used key replaces data, bucket and
    // time, even if the bucket differs.
    Statement insert(m_db, "INSERT INTO storage_objects VALUES (?, ?, ?, ?) ON CONFLICT(object_key) DO UPDATE"
                           " SET bucket = excluded.bucket, data = excluded.data, created = excluded.created");
    insert.bind(1, key).bind(2, bucket).bind(3, data).bind(4, QDateTime::currentSecsSinceEpoch());
    return insert.run();
}

std::optional<QByteArray> CuttingStore::object(const QString &key)
{
    Statement query(m_db, "SELECT data FROM storage_objects WHERE object_key = ?");
    query.bind(1, key);
    if (!query.step())
        return std::nullopt;
    return query.blob(0);
}

// nullopt for an unknown access key is what makes admittedKey() refuse a token.
std::optional<QString> CuttingStore::secretKey(const QString &accessKey)
{
    Statement query(m_db, "SELECT secret_key FROM storage_keys WHERE access_key = ?");
    query.bind(1, accessKey);
    if (!query.step())
        return std::nullopt;
    return query.text(0);
}

std::pair<QString, QString> CuttingStore::storageKeys()
{
    // The lowest rowid is taken, so the answer stays the same if pairs are added later. Empty
    // texts mean that no pair was read.
    Statement query(m_db, "SELECT access_key, secret_key FROM storage_keys ORDER BY rowid LIMIT 1");
    if (!query.step())
        return {};
    return {query.text(0), query.text(1)};
}
