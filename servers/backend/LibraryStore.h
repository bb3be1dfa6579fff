#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

// The vehicle template library of the stand-in back end, in the store's
// SQLite file: templates with their six catalogue levels in three languages
// and their workflow stage, the files served beside them (thumbnails, design
// packages, album pictures), the daily view counts, and the designs that users
// saved to the cloud.
class LibraryStore
{
public:
    // Catalogue levels in order, as the requests name them.
    static const QStringList &levels();
    // Data languages in column order ("zh" 1, "en" 2, "ko" 3).
    static const QStringList &languages();

    explicit LibraryStore(sqlite3 *database);

    bool prepare();
    // Loads "manifest.json" of a folder written by the seed script when the
    // library is empty; the number of templates added.
    int importSeed(const QString &folder);

    // The values of one level among the templates (of the stage) whose chain of
    // earlier levels is spelt by the keywords ("a-b-", trailing "-"); each
    // known value is matched whole, so values may hold "-" themselves.
    QJsonArray categoryEntries(const QString &level, const QString &keywords, const QString &language);
    // The released template whose chain of levels spells the keywords (all
    // levels, or the first ones with the rest empty), in any data language.
    std::optional<QJsonObject> templateByKeywords(const QString &keywords);
    std::optional<QJsonObject> templateById(qint64 id);

    // Counts a view of the user today; false when the day's limit is reached.
    bool countView(qint64 userId, int dailyLimit);

    QJsonArray templates(int step, bool special, const QString &keywords, int limit, int page, qint64 *total);
    QList<int> stepsOf(const QList<qint64> &ids);
    bool setStep(const QList<qint64> &ids, int step);
    bool remove(const QList<qint64> &ids);
    bool edit(qint64 id, const QJsonObject &catalogue);
    bool share(const QList<qint64> &ids, bool share, const QString &adminIds);
    // Adds records of a bulk import (design stage); the number added.
    int importRecords(const QJsonArray &records);

    std::optional<QByteArray> file(const QString &name);
    bool putFile(const QString &name, const QByteArray &data);
    QJsonArray albumOf(const QString &code, const QString &base);

    // Saved designs of one user.
    qint64 addSavedDesign(qint64 userId, const QJsonObject &record);
    QJsonArray savedDesigns(qint64 userId, const QString &keywords, int limit, int page, qint64 *total);
    // Shares or withdraws a design of the user; the share password, or
    // nothing when the design is not the user's.
    // The share password (empty when unshared); the share code goes to *code when asked.
    std::optional<QString> shareSavedDesign(qint64 userId, qint64 id, bool share, QString *code = nullptr);
    bool removeSavedDesign(qint64 userId, qint64 id);

private:
    QJsonObject templateRow(qint64 id);

    sqlite3 *m_db;
};
