/*
 * Stores and reads objects by pairing an SQLite row with a body file: put() writes the file and
 * then the row that names it, get() follows the row back to the file, and list() reads rows alone.
 * open() must have succeeded first, as it sets the folder and the database handle the others use.
 * Those three hold one mutex while they touch files or index.
 */
#include "servers/storage/ObjectStore.h"

#include "servers/common/SqlStatement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSaveFile>

ObjectStore::~ObjectStore()
{
    if (m_db)
        sqlite3_close(m_db);
}

bool ObjectStore::open(const QString &folder)
{
    if (!QDir().mkpath(QDir(folder).filePath(QStringLiteral("objects"))))
        return false;
    m_folder = folder;
    // SQLite usually hands out a handle even when opening fails; the destructor closes that one
    // too.
    if (sqlite3_open(QDir(folder).filePath(QStringLiteral("index.sqlite")).toUtf8().constData(), &m_db) != SQLITE_OK)
        return false;
    return Statement(m_db, "CREATE TABLE IF NOT EXISTS objects (bucket TEXT NOT NULL, object_key TEXT NOT NULL,"
                           " sha256 TEXT NOT NULL, size INTEGER NOT NULL, PRIMARY KEY (bucket, object_key))")
        .run();
}

QString ObjectStore::bodyPath(const QByteArray &hexDigest) const
{
    return QDir(m_folder).filePath(QStringLiteral("objects/") + QString::fromLatin1(hexDigest));
}

bool ObjectStore::put(const QString &bucket, const QString &key, const QByteArray &data)
{
    // Hashed before the lock is taken, so a large body does not hold up other calls.
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    std::lock_guard<std::mutex> lock(m_lock);
    const QString path = bodyPath(digest);
    // The same content under a second key finds its file here and adds only a row.
    if (!QFile::exists(path)) {
        // Written whole, then renamed: a reader never sees half a body.
        QSaveFile body(path);
        if (!body.open(QIODevice::WriteOnly) || body.write(data) != data.size() || !body.commit())
            return false;
    }
    // Runs once the body is in place, so a new row never names a file still to be written. Putting
    // a key again changes its row; the old body file stays.
    Statement insert(m_db, "INSERT INTO objects VALUES (?, ?, ?, ?) ON CONFLICT(bucket, object_key)"
                           " DO UPDATE SET sha256 = excluded.sha256, size = excluded.size");
    insert.bind(1, bucket).bind(2, key).bind(3, QString::fromLatin1(digest)).bind(4, qint64(data.size()));
    return insert.run();
}

std::optional<QByteArray> ObjectStore::get(const QString &bucket, const QString &key)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Statement query(m_db, "SELECT sha256 FROM objects WHERE bucket = ? AND object_key = ?");
    query.bind(1, bucket).bind(2, key);
    if (!query.step())
        return std::nullopt;
    // A row whose file cannot be opened counts as no object.
    QFile body(bodyPath(query.text(0).toLatin1()));
    if (!body.open(QIODevice::ReadOnly))
        return std::nullopt;
    return body.readAll();
}

QJsonArray ObjectStore::list(const QString &bucket)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Statement query(m_db, "SELECT object_key, size, sha256 FROM objects WHERE bucket = ? ORDER BY object_key");
    query.bind(1, bucket);
    QJsonArray objects;
    while (query.step())
        objects.append(QJsonObject{{"key", query.text(0)}, {"size", double(query.number(1))}, {"sha256", query.text(2)}});
    return objects;
}
