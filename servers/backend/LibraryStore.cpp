/*
 * Keeps templates, their files, daily view counts and users' saved designs in four SQLite tables,
 * reached through one connection that the class uses but does not close. prepare() has to succeed
 * first, since it creates the tables the other methods query. The catalogue columns are spelt by
 * one helper and read back by position, so their order ties the SQL text to the C++ indexes.
 * Templates enter by seed or bulk import, move between numbered steps, and are found by catalogue
 * values only at step 5. No locking is done here, so operations made of several statements depend
 * on the caller's lock.
 */
#include "servers/backend/LibraryStore.h"

#include "servers/backend/PasswordHash.h"
#include "servers/common/SqlStatement.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QJsonDocument>
#include <QSet>

namespace {

// The order is level first, language second: type1, type2, type3, brand1 and so on to submodel3.
// Readers rely on it: with both counted from zero, a value sits level * 3 + language columns after
// type1, so the brand in "en" is 1 * 3 + 1 = 4 columns on, which is brand2.
QString levelColumns()
{
    QStringList columns;
    for (const QString &level : LibraryStore::levels())
        for (int language = 1; language <= 3; ++language)
            columns << level + QString::number(language);
    return columns.join(QLatin1Char(','));
}

// The levels of one template in one language, trailing empty ones dropped.
QStringList chainOf(const Statement &row, int firstColumn, int language)
{
    // The language counts from zero here, although the column suffixes count from one.
    QStringList chain;
    for (int level = 0; level < LibraryStore::levels().size(); ++level)
        chain << row.text(firstColumn + level * 3 + language);
    // Only the tail is cut: "a", "b" and four empty levels join to "a-b", while a gap in the
    // middle stays, so "a", "", "c" joins to "a--c".
    while (!chain.isEmpty() && chain.last().isEmpty())
        chain.removeLast();
    return chain;
}

} // namespace

const QStringList &LibraryStore::levels()
{
    // The schema follows this list, but importSeed() fixes its placeholders at 18, and edit() and
    // importRecords() name their columns, so a new level must be added there too.
    static const QStringList names = {"type", "brand", "series", "model", "year", "submodel"};
    return names;
}

const QStringList &LibraryStore::languages()
{
    static const QStringList names = {"zh", "en", "ko"};
    return names;
}

LibraryStore::LibraryStore(sqlite3 *database)
    : m_db(database)
{
}

bool LibraryStore::prepare()
{
    // IF NOT EXISTS leaves an existing table as it is, so a column added to this text does not
    // reach a database created earlier. The password of a saved design may be NULL, which
    // savedDesigns() passes on as a JSON null.
    const QString sql = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS library_templates (id INTEGER PRIMARY KEY, code TEXT UNIQUE NOT NULL,"
        " name1 TEXT NOT NULL DEFAULT '', name2 TEXT NOT NULL DEFAULT '', name3 TEXT NOT NULL DEFAULT '',"
        " step INTEGER NOT NULL DEFAULT 0, area TEXT NOT NULL DEFAULT '', share_code TEXT NOT NULL DEFAULT '',"
        " password TEXT NOT NULL DEFAULT '', admin_ids TEXT NOT NULL DEFAULT '', %1);"
        "CREATE TABLE IF NOT EXISTS library_files (name TEXT PRIMARY KEY, data BLOB NOT NULL);"
        "CREATE TABLE IF NOT EXISTS library_views (user_id INTEGER NOT NULL, day TEXT NOT NULL,"
        " count INTEGER NOT NULL, PRIMARY KEY (user_id, day));"
        "CREATE TABLE IF NOT EXISTS saved_designs (id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL,"
        " name TEXT NOT NULL DEFAULT '', content TEXT NOT NULL DEFAULT '', turl TEXT NOT NULL DEFAULT '',"
        " type INTEGER NOT NULL DEFAULT 1, createtime INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'hidden',"
        " password TEXT, share_code TEXT NOT NULL DEFAULT '', image TEXT NOT NULL DEFAULT '');");
    QStringList columns;
    for (const QString &column : levelColumns().split(QLatin1Char(',')))
        columns << column + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    return sqlite3_exec(m_db, sql.arg(columns.join(QLatin1Char(','))).toUtf8().constData(), nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

int LibraryStore::importSeed(const QString &folder)
{
    // One existing template is enough to skip the seed, so a restart does not bring back deleted
    // templates or touch edited ones. Zero is also the answer when the manifest cannot be opened.
    Statement count(m_db, "SELECT COUNT(*) FROM library_templates");
    if (!count.step() || count.number(0) > 0)
        return 0;
    QFile manifest(QDir(folder).filePath(QStringLiteral("manifest.json")));
    if (!manifest.open(QIODevice::ReadOnly))
        return 0;
    const QJsonObject seed = QJsonDocument::fromJson(manifest.readAll()).object();
    const auto readFile = [&folder](const QString &name) {
        QFile file(QDir(folder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const QJsonValue name : seed.value(QStringLiteral("files")).toArray()) {
        // Plain names only: the manifest may not reach outside its folder.
        const QString file = name.toString();
        if (file.contains(QLatin1Char('/')) || file.startsWith(QLatin1Char('.')))
            continue;
        putFile(file, readFile(file));
    }
    int added = 0;
    // One transaction spares a commit for each row. An insert that fails, for instance on a
    // duplicate code, is neither stored nor counted, and the loop goes on with the next record.
    sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    for (const QJsonValue value : seed.value(QStringLiteral("templates")).toArray()) {
        const QJsonObject record = value.toObject();
        // Six fixed placeholders and eighteen for the levels make parameters 1 to 24, which is why
        // the level values are bound from 7 on.
        Statement insert(m_db, QStringLiteral("INSERT INTO library_templates (code, name1, name2, name3, step, area, %1)"
                                              " VALUES (?, ?, ?, ?, ?, ?%2)")
                                   .arg(levelColumns(), QStringLiteral(", ?").repeated(18))
                                   .toUtf8()
                                   .constData());
        insert.bind(1, record.value(QStringLiteral("code")).toString());
        for (int i = 1; i <= 3; ++i)
            insert.bind(1 + i, record.value(QStringLiteral("name%1").arg(i)).toString());
        // A record without a step enters at 5, the step that the catalogue lookups search, so it
        // can be found at once.
        insert.bind(5, qint64(record.value(QStringLiteral("step")).toInt(5)));
        insert.bind(6, record.value(QStringLiteral("area")).toString());
        int index = 7;
        for (const QString &column : levelColumns().split(QLatin1Char(',')))
            insert.bind(index++, record.value(column).toString());
        added += insert.run() ? 1 : 0;
    }
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    return added;
}

QJsonArray LibraryStore::categoryEntries(const QString &level, const QString &keywords, const QString &language)
{
    const int depth = levels().indexOf(level);
    // An unknown language gives -1 and falls back to column offset 0, "zh", whereas an unknown
    // level yields an empty list.
    const int lang = qMax(0, languages().indexOf(language));
    if (depth < 0)
        return {};
    Statement query(m_db, QStringLiteral("SELECT id, %1 FROM library_templates WHERE step = 5 ORDER BY id")
                              .arg(levelColumns())
                              .toUtf8()
                              .constData());
    QJsonArray entries;
    QSet<QString> seen;
    while (query.step()) {
        QStringList chain;
        // Reads the levels up to and including the requested one. For "series" the depth is 2, so
        // a row may give "a", "b", "c": "c" becomes the candidate value and "a-b-" is compared
        // with the keywords. At the first level there is nothing before the value, so only empty
        // keywords match.
        for (int i = 0; i <= depth; ++i)
            chain << query.text(1 + i * 3 + lang);
        const QString value = chain.takeLast();
        const QString spelt = chain.isEmpty() ? QString() : chain.join(QLatin1Char('-')) + QLatin1Char('-');
        if (value.isEmpty() || spelt != keywords || seen.contains(value))
            continue;
        // Many templates share a value, and the entry keeps the id of the first one in id order.
        seen.insert(value);
        entries.append(QJsonObject{{"id", query.number(0)}, {"val", value}});
    }
    return entries;
}

std::optional<QJsonObject> LibraryStore::templateByKeywords(const QString &keywords)
{
    // Keywords may come in the form categoryEntries() takes, with a closing dash, so "a-b-" is
    // looked up as "a-b". Just one dash is removed.
    QString wanted = keywords;
    if (wanted.endsWith(QLatin1Char('-')))
        wanted.chop(1);
    // A template with no levels filled in some language has an empty chain there, and empty
    // keywords would match it.
    if (wanted.isEmpty())
        return std::nullopt;
    Statement query(m_db, QStringLiteral("SELECT id, %1 FROM library_templates WHERE step = 5 ORDER BY id")
                              .arg(levelColumns())
                              .toUtf8()
                              .constData());
    while (query.step()) {
        // Each row is tried in all three languages before the next one, so the lowest id wins
        // whichever language matched.
        for (int lang = 0; lang < 3; ++lang) {
            if (chainOf(query, 1, lang).join(QLatin1Char('-')) == wanted)
                return templateRow(query.number(0));
        }
    }
    return std::nullopt;
}

QJsonObject LibraryStore::templateRow(qint64 id)
{
    // Selects by id alone, whatever the step. The fixed columns take indexes 0 to 9 and the levels
    // start at 10, so a column added before them moves that start. An empty object means there is
    // no such row, which templateById() turns into nothing.
    Statement query(m_db, QStringLiteral("SELECT id, code, name1, name2, name3, step, area, share_code, password,"
                                         " admin_ids, %1 FROM library_templates WHERE id = ?")
                              .arg(levelColumns())
                              .toUtf8()
                              .constData());
    query.bind(1, id);
    if (!query.step())
        return {};
    QJsonObject row{{"id", query.number(0)}, {"code", query.text(1)}, {"name1", query.text(2)},
                    {"name2", query.text(3)}, {"name3", query.text(4)}, {"step", query.number(5)},
                    {"area", query.text(6)}, {"share_code", query.text(7)}, {"password", query.text(8)},
                    {"admin_ids", query.text(9)}};
    int column = 10;
    for (const QString &name : levelColumns().split(QLatin1Char(',')))
        row.insert(name, query.text(column++));
    return row;
}

std::optional<QJsonObject> LibraryStore::templateById(qint64 id)
{
    const QJsonObject row = templateRow(id);
    if (row.isEmpty())
        return std::nullopt;
    return row;
}

bool LibraryStore::countView(qint64 userId, int dailyLimit)
{
    // The day is the server's local date, so the count starts afresh at local midnight under a new
    // key.
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    Statement query(m_db, "SELECT count FROM library_views WHERE user_id = ? AND day = ?");
    query.bind(1, userId).bind(2, day);
    const qint64 seen = query.step() ? query.number(0) : 0;
    // With a limit of 50, a user at 49 is let through and the count becomes 50; the next call is
    // refused and leaves the count unchanged. Opening the same template twice counts twice, as no
    // template id is stored.
    if (seen >= dailyLimit)
        return false;
    // The first view of a day inserts a 1, and later ones hit the primary key and add to it.
    // Reading and writing are separate statements, so two calls for one user must not interleave
    // or both could pass the limit.
    Statement update(m_db, "INSERT INTO library_views VALUES (?, ?, 1) ON CONFLICT(user_id, day)"
                           " DO UPDATE SET count = count + 1");
    update.bind(1, userId).bind(2, day);
    return update.run();
}

QJsonArray LibraryStore::templates(int step, bool special, const QString &keywords, int limit, int page, qint64 *total)
{
    // instr() rather than LIKE: the words are matched as typed, "%" and "_" included.
    const char *where = special ? " WHERE step = ? AND admin_ids <> '' AND (instr(name1, ?) > 0 OR instr(name2, ?) > 0"
                                  " OR instr(code, ?) > 0)"
                                : " WHERE step = ? AND (instr(name1, ?) > 0 OR instr(name2, ?) > 0"
                                  " OR instr(code, ?) > 0)";
    // The count and the page share the same condition, so the total always describes the list
    // being paged. The special list is limited to templates that share() has given admin ids.
    Statement count(m_db, (QByteArray("SELECT COUNT(*) FROM library_templates") + where).constData());
    count.bind(1, qint64(step)).bind(2, keywords).bind(3, keywords).bind(4, keywords);
    *total = count.step() ? count.number(0) : 0;
    Statement query(m_db, (QByteArray("SELECT id FROM library_templates") + where + " ORDER BY id LIMIT ? OFFSET ?").constData());
    query.bind(1, qint64(step)).bind(2, keywords).bind(3, keywords).bind(4, keywords);
    // Pages count from 1: page 3 with a limit of 20 skips 40 rows. The widening comes before the
    // multiplication, so a large page number does not overflow an int.
    query.bind(5, qint64(limit)).bind(6, qint64(page - 1) * limit);
    QList<qint64> ids;
    while (query.step())
        ids << query.number(0);
    QJsonArray rows;
    for (qint64 id : ids)
        rows.append(templateRow(id));
    return rows;
}

QList<int> LibraryStore::stepsOf(const QList<qint64> &ids)
{
    // The result has one entry for each id in the same order, with -1 for an unknown id, so
    // callers can pair the two lists by index.
    QList<int> steps;
    for (qint64 id : ids) {
        Statement query(m_db, "SELECT step FROM library_templates WHERE id = ?");
        query.bind(1, id);
        steps << (query.step() ? int(query.number(0)) : -1);
    }
    return steps;
}

bool LibraryStore::setStep(const QList<qint64> &ids, int step)
{
    bool ok = true;
    for (qint64 id : ids) {
        Statement update(m_db, "UPDATE library_templates SET step = ? WHERE id = ?");
        update.bind(1, qint64(step)).bind(2, id);
        // The statement runs before ok is tested, so one failure does not stop the remaining ids.
        // Changes already made stay, as no transaction is opened here. An id that matches no row
        // is not an SQL error.
        ok = update.run() && ok;
    }
    return ok;
}

bool LibraryStore::remove(const QList<qint64> &ids)
{
    bool ok = true;
    for (qint64 id : ids) {
        // Only the template row goes; its entries in library_files remain stored.
        Statement drop(m_db, "DELETE FROM library_templates WHERE id = ?");
        drop.bind(1, id);
        ok = drop.run() && ok;
    }
    return ok;
}

bool LibraryStore::edit(qint64 id, const QJsonObject &catalogue)
{
    // Only the first two languages are written, and the third keeps its values. Every listed
    // column is assigned, so a key absent from the catalogue does not preserve the old text.
    const QStringList columns = {"type1", "type2", "brand1", "brand2", "series1", "series2",
                                 "model1", "model2", "year1", "year2", "submodel1", "submodel2"};
    QStringList assignments;
    for (const QString &column : columns)
        assignments << column + QStringLiteral(" = ?");
    Statement update(m_db, QStringLiteral("UPDATE library_templates SET %1 WHERE id = ?")
                               .arg(assignments.join(QLatin1Char(',')))
                               .toUtf8()
                               .constData());
    int index = 1;
    for (const QString &column : columns)
        update.bind(index++, catalogue.value(column).toString());
    // After twelve level values the index stands at 13, the placeholder of the id.
    update.bind(index, id);
    // The change count is read only after a successful run, since after a failure it would still
    // describe an earlier statement. Zero changes means the id is unknown.
    return update.run() && sqlite3_changes(m_db) == 1;
}

bool LibraryStore::share(const QList<qint64> &ids, bool share, const QString &adminIds)
{
    bool ok = true;
    for (qint64 id : ids) {
        Statement update(m_db, "UPDATE library_templates SET share_code = ?, password = ?, admin_ids = ? WHERE id = ?");
        // Each id gets a code and password of its own, and sharing again replaces both, so the
        // earlier pair no longer matches. Withdrawing blanks all three columns, which also takes
        // the template off the special list.
        update.bind(1, share ? PasswordHash::randomText(8) : QString());
        update.bind(2, share ? PasswordHash::randomText(6) : QString());
        update.bind(3, share ? adminIds : QString()).bind(4, id);
        ok = update.run() && ok;
    }
    return ok;
}

int LibraryStore::importRecords(const QJsonArray &records)
{
    int added = 0;
    for (const QJsonValue value : records) {
        const QJsonObject record = value.toObject();
        const QString code = record.value(QStringLiteral("number")).toString();
        if (code.isEmpty())
            continue;
        // A record whose code exists replaces the whole row: step returns to 0, and columns not
        // named here, such as the other languages and the share data, fall back to their defaults.
        // The old id is not carried over, and the replacement counts as added.
        Statement insert(m_db, "INSERT OR REPLACE INTO library_templates (code, name1, step, type1, brand1, series1,"
                               " model1, year1, submodel1) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, code).bind(2, record.value(QStringLiteral("name")).toString());
        // The six categories follow the level order, so category1 goes to parameter 3, type1, and
        // category6 to parameter 8, submodel1.
        for (int i = 1; i <= 6; ++i)
            insert.bind(2 + i, record.value(QStringLiteral("category%1").arg(i)).toString());
        added += insert.run() ? 1 : 0;
    }
    return added;
}

std::optional<QByteArray> LibraryStore::file(const QString &name)
{
    // Nothing means the name is unknown, which callers can tell apart from a file stored with no
    // bytes.
    Statement query(m_db, "SELECT data FROM library_files WHERE name = ?");
    query.bind(1, name);
    if (!query.step())
        return std::nullopt;
    return query.blob(0);
}

bool LibraryStore::putFile(const QString &name, const QByteArray &data)
{
    Statement insert(m_db, "INSERT OR REPLACE INTO library_files VALUES (?, ?)");
    insert.bind(1, name).bind(2, data);
    return insert.run();
}

QJsonArray LibraryStore::albumOf(const QString &code, const QString &base)
{
    // The 6 is the length of "_album". For the code "T12" the first 9 characters are compared, so
    // "T12_album1.jpg" matches. With LIKE, the underscore would match any character. Names sort as
    // text, so "_album10" comes before "_album2".
    Statement query(m_db, "SELECT name FROM library_files WHERE substr(name, 1, length(?) + 6) = ? || '_album' ORDER BY name");
    query.bind(1, code).bind(2, code);
    QJsonArray addresses;
    while (query.step())
        addresses.append(base + QString::fromLatin1(QUrl::toPercentEncoding(query.text(0))));
    return addresses;
}

qint64 LibraryStore::addSavedDesign(qint64 userId, const QJsonObject &record)
{
    Statement insert(m_db, "INSERT INTO saved_designs (user_id, name, content, turl, type, createtime, image)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, userId).bind(2, record.value(QStringLiteral("name")).toString());
    insert.bind(3, record.value(QStringLiteral("content")).toString()).bind(4, record.value(QStringLiteral("turl")).toString());
    insert.bind(5, qint64(record.value(QStringLiteral("type")).toInt(1)));
    // Read as a double because the seconds can outgrow a 32-bit int; a record without a time gets
    // the current one.
    insert.bind(6, qint64(record.value(QStringLiteral("createtime")).toDouble(QDateTime::currentSecsSinceEpoch())));
    insert.bind(7, record.value(QStringLiteral("image")).toString());
    // The row id belongs to the connection's latest insert, so it must be read before anything
    // else is inserted. Zero signals failure.
    return insert.run() ? sqlite3_last_insert_rowid(m_db) : 0;
}

QJsonArray LibraryStore::savedDesigns(qint64 userId, const QString &keywords, int limit, int page, qint64 *total)
{
    Statement count(m_db, "SELECT COUNT(*) FROM saved_designs WHERE user_id = ? AND instr(name, ?) > 0");
    count.bind(1, userId).bind(2, keywords);
    *total = count.step() ? count.number(0) : 0;
    Statement query(m_db, "SELECT id, content, turl, type, createtime, status, password, share_code, image, name"
                          " FROM saved_designs WHERE user_id = ? AND instr(name, ?) > 0 ORDER BY id DESC LIMIT ? OFFSET ?");
    query.bind(1, userId).bind(2, keywords).bind(3, qint64(limit)).bind(4, qint64(page - 1) * limit);
    QJsonArray rows;
    while (query.step()) {
        // A null password marks a design that is not shared and stays a JSON null instead of
        // becoming an empty string.
        const QJsonValue password = query.text(6).isNull() ? QJsonValue() : QJsonValue(query.text(6));
        rows.append(QJsonObject{{"id", query.number(0)}, {"content", query.text(1)}, {"turl", query.text(2)},
                                {"type", query.number(3)}, {"createtime", query.number(4)}, {"status", query.text(5)},
                                {"password", password}, {"share_code", query.text(7)}, {"image", query.text(8)},
                                {"name", query.text(9)}});
    }
    return rows;
}

std::optional<QString> LibraryStore::shareSavedDesign(qint64 userId, qint64 id, bool share, QString *code)
{
    const QString password = share ? PasswordHash::randomText(6) : QString();
    const QString shareCode = share ? PasswordHash::randomText(8) : QString();
    Statement update(m_db, "UPDATE saved_designs SET status = ?, password = ?, share_code = ? WHERE id = ? AND user_id = ?");
    update.bind(1, share ? QStringLiteral("normal") : QStringLiteral("hidden"));
    // When withdrawing, parameter 2 stays unbound, which SQLite treats as NULL, so the password is
    // cleared. The share code column is NOT NULL and therefore needs a value.
    if (share)
        update.bind(2, password).bind(3, shareCode);
    else
        update.bind(3, QString());
    update.bind(4, id).bind(5, userId);
    // The user id in the condition makes another user's design look like a missing one: no row
    // changes and nothing is returned. Withdrawing succeeds with an empty password, so callers
    // must test whether a value is present, not whether it is empty.
    if (!update.run() || sqlite3_changes(m_db) != 1)
        return std::nullopt;
    if (code)
        *code = shareCode;
    return password;
}

bool LibraryStore::removeSavedDesign(qint64 userId, qint64 id)
{
    // False covers a design already deleted as well as one owned by somebody else.
    Statement drop(m_db, "DELETE FROM saved_designs WHERE id = ? AND user_id = ?");
    drop.bind(1, id).bind(2, userId);
    return drop.run() && sqlite3_changes(m_db) == 1;
}
