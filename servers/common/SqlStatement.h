/*
 * Holds one SQLite statement from preparation to finalizing. Parameters are bound by index from 1,
 * then run() executes a statement without rows, or step() is called once per row and the columns,
 * counted from 0, are read before the next step().
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

// One prepared statement; values are always bound, never pasted into SQL.
class Statement
{
public:
    // A failed prepare leaves m_stmt null, which makes step() and run() return false.
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    // A copy would finalize the same handle twice.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool valid() const { return m_stmt != nullptr; }
    Statement &bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes; utf8 is gone when this returns.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &bind(int index, const QByteArray &blob)
    {
        sqlite3_bind_blob(m_stmt, index, blob.constData(), blob.size(), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &bind(int index, qint64 number)
    {
        sqlite3_bind_int64(m_stmt, index, number);
        return *this;
    }
    // False means the end of the rows or an error alike.
    bool step() { return valid() && sqlite3_step(m_stmt) == SQLITE_ROW; }
    bool run() { return valid() && sqlite3_step(m_stmt) == SQLITE_DONE; }
    QString text(int column) const
    {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        // A NULL column gives a null string.
        return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    QByteArray blob(int column) const
    {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return data ? QByteArray(data, sqlite3_column_bytes(m_stmt, column)) : QByteArray();
    }
    double real(int column) const { return sqlite3_column_double(m_stmt, column); }
    qint64 number(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3_stmt *m_stmt = nullptr;
};
