#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <mutex>
#include <optional>

struct sqlite3;

// The stand-in storage's objects: bodies kept once per content in files named
// by their SHA-256, keys only in an SQLite index, so no key ever becomes a path.
class ObjectStore
{
public:
    ~ObjectStore();
    bool open(const QString &folder);

    bool put(const QString &bucket, const QString &key, const QByteArray &data);
    std::optional<QByteArray> get(const QString &bucket, const QString &key);
    // [{"key", "size", "sha256"}] of the bucket, by key.
    QJsonArray list(const QString &bucket);

private:
    QString bodyPath(const QByteArray &hexDigest) const;

    QString m_folder;
    sqlite3 *m_db = nullptr;
    std::mutex m_lock;
};
