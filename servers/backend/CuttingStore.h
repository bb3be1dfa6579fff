#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

struct sqlite3;

// The cutting records of the stand-in back end, in the store's SQLite file:
// the machines of each account, the cut history, and the objects of the
// storage service (designs and previews) with the key pair that signs uploads.
class CuttingStore
{
public:
    struct Cut
    {
        qint64 mediaArea = 0;
        qint64 type = 0;
        QString machine;
        QString area;
        QString name;
        QString image;
        QString url;
    };

    explicit CuttingStore(sqlite3 *database);

    // Creates the tables and a storage key pair where missing.
    bool prepare();

    QJsonArray machines(qint64 userId);
    bool addMachine(qint64 userId, const QJsonObject &record);

    bool addCut(qint64 userId, const Cut &cut);
    // One page of the account's cuts, newest first, whose name holds keywords.
    QJsonArray cuts(qint64 userId, const QString &keywords, int limit, int page, qint64 *total);

    bool putObject(const QString &bucket, const QString &key, const QByteArray &data);
    std::optional<QByteArray> object(const QString &key);

    std::optional<QString> secretKey(const QString &accessKey);
    // The key pair that the program's storage settings must carry.
    std::pair<QString, QString> storageKeys();

private:
    sqlite3 *m_db;
};
