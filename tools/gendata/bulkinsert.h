#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3_stmt;
struct pg_conn;

namespace tapbill {

class Database;

namespace gendata {

// Many rows into one table, as fast as each database takes them. On SQLite one prepared single-row
// statement is bound through the library's own calls on the connection's handle (the generic binding
// path costs several times the insert itself). On PostgreSQL the rows stream through COPY in its
// text format on the connection's libpq handle: one statement for any number of rows, parsed by the
// server without a plan per row.
//
// A value is NULL when it is invalid or null; integers, booleans (0/1) and doubles are written as
// numbers, Money as the database layer binds it (a double on SQLite, the exact amount on PostgreSQL);
// anything else is written as its text, which on PostgreSQL the server converts to the column's type. Work inside the caller's transaction: call flush() before any other statement runs
// on the connection (a COPY in progress owns it) and before the commit.
class BulkInsert
{
public:
    BulkInsert(Database &db, const QString &table, const QStringList &columns);
    ~BulkInsert();
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    // PostgreSQL: the rows are written frozen, visible to every later reader without a vacuum having
    // to mark them first. Allowed only on a table emptied (TRUNCATE) or created in the caller's
    // transaction; set before the first row.
    void setFrozen(bool frozen) { m_frozen = frozen; }

    // False with the reason in the database's error.
    bool add(const QVariantList &row);
    // Ends the rows sent so far (on PostgreSQL the COPY statement, reporting its outcome).
    bool flush();

private:
    bool failed(const QString &reason);
    bool addSqlite(const QVariantList &row);
    bool addPostgres(const QVariantList &row);
    bool startCopy();
    bool sendBuffer();

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    // SQLite
    sqlite3_stmt *m_stmt = nullptr;
    QList<QByteArray> m_utf8;
    // PostgreSQL
    pg_conn *m_pg = nullptr;
    bool m_copying = false;
    bool m_frozen = false;
    QByteArray m_buffer;
};

// Appends `value` to `out` as one field of COPY's text format: \N for NULL; a text in UTF-8 with
// backslash, tab, newline and carriage return escaped by a backslash.
void appendCopyField(QByteArray &out, const QVariant &value);

} // namespace gendata
} // namespace tapbill
