#pragma once

// Reading a statement's rows from a PostgreSQL connection through libpq itself, row by row while the
// server is still sending them.
//
// Qt's PostgreSQL driver streams a statement only when it has no bound values; one with bound values
// is prepared and executed, and the driver waits for the whole result before handing over the first
// row, so the server's time and ours add up. Here the values go with the statement in one message and
// the rows are taken in single-row mode: the reading overlaps the server's work, and every value stays
// bound.

#include <QHash>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

struct pg_conn;
struct pg_result;

namespace tapbill {

class Database;

// The libpq connection under `db`; nullptr when it is no PostgreSQL connection.
pg_conn *postgresConnection(Database &db);

class PgRowReader
{
public:
    // Reads on `db`'s connection; usable() is false when it is not a PostgreSQL connection, or one
    // still busy with another statement (Qt's own reading is then the way).
    explicit PgRowReader(Database &db);
    // Ends a reading left halfway: the server is asked to stop and the connection is left idle.
    ~PgRowReader();
    PgRowReader(const PgRowReader &) = delete;
    PgRowReader &operator=(const PgRowReader &) = delete;

    bool usable() const { return m_conn != nullptr; }

    // Sends the statement with its `:name` parameters bound from `params` (lower-case names; values as
    // Database::toDb() makes them; a missing name is Null) and waits for the first row or the end. On
    // failure the reason is in the database's error.
    bool exec(const QString &sql, const QHash<QString, QVariant> &params);
    // The columns, typed as Qt's driver types them.
    const QSqlRecord &record() const { return m_record; }
    // The next row; false at the end or on failure (failed() tells them apart; the reason is in the
    // database's error).
    bool next();
    bool failed() const { return m_failed; }
    // Stops the statement and drops the rows still to come.
    void abandon();

    // The current row's values: the server's text; null is a Null.
    bool isNull(int column) const;
    const char *text(int column) const;
    int length(int column) const;
    // The value as Qt's driver would hand it over (for the kinds the store does not read as text).
    QVariant driverValue(int column) const;
    // The server's type of a column.
    unsigned typeOf(int column) const { return m_types.value(column); }

private:
    void fail();
    void drain();
    // Hands a failure to the database, after which the reader no longer touches the connection.
    void report(const QSqlError &error);

    Database &m_db;
    pg_conn *m_conn = nullptr;
    pg_result *m_row = nullptr;     // the row being read
    pg_result *m_pending = nullptr; // the first row, held until next() asks for it
    bool m_running = false;         // results are still to be taken from the connection
    bool m_failed = false;
    QSqlRecord m_record;
    QList<unsigned> m_types;
};

// The type numbers of the server's built-in types that reading tells apart.
namespace pgtype {
constexpr unsigned Bool = 16, Bytea = 17, Char = 18, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25,
                   Oid = 26, Float4 = 700, Float8 = 701, Bpchar = 1042, Varchar = 1043, Date = 1082,
                   Time = 1083, Timestamp = 1114, Timestamptz = 1184, Timetz = 1266, Numeric = 1700;
}

} // namespace tapbill
