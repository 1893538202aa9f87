/*
 * Runs a statement over the raw libpq connection beneath a Qt database and hands its rows out one
 * at a time. exec() sends the statement and takes the first result to learn the columns; a first
 * row waits in m_pending until next() moves it to m_row, and later next() calls fetch straight
 * from the connection. m_running stays true until PQgetResult() has returned null, because libpq
 * accepts no new command before that. A failure reaches the database only after m_conn is cleared,
 * so usable() is false from then on.
 */
#include "platform/data/pgrows_p.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/sqltext.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QTime>

#include <libpq-fe.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace tapbill {

PGconn *postgresConnection(Database &db)
{
    const QVariant h = db.sql().driver() ? db.sql().driver()->handle() : QVariant();
    // The type name tells whose handle this is; the cast below would misread another driver's
    // pointer.
    if (!h.isValid() || qstrcmp(h.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

namespace {

// The type Qt's driver gives a column of the server's type.
QMetaType metaTypeOf(Oid type)
{
    switch (type) {
    case pgtype::Bool:
        return QMetaType::fromType<bool>();
    case pgtype::Int8:
        return QMetaType::fromType<qlonglong>();
    case pgtype::Int2:
    case pgtype::Int4:
    case pgtype::Oid:
        return QMetaType::fromType<int>();
    // Numeric columns are declared double here, though driverValue() hands their values over as
    // text.
    case pgtype::Numeric:
    case pgtype::Float4:
    case pgtype::Float8:
        return QMetaType::fromType<double>();
    case pgtype::Date:
        return QMetaType::fromType<QDate>();
    case pgtype::Time:
    case pgtype::Timetz:
        return QMetaType::fromType<QTime>();
    case pgtype::Timestamp:
    case pgtype::Timestamptz:
        return QMetaType::fromType<QDateTime>();
    case pgtype::Bytea:
        return QMetaType::fromType<QByteArray>();
    default:
        return QMetaType::fromType<QString>();
    }
}

// A bound value in the server's text form, as Qt's driver writes it into a statement.
QByteArray parameterText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().toUtf8();
    case QMetaType::Bool:
        return v.toBool() ? "true" : "false";
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(u"HH:mm:ss.zzz"_s).toLatin1();
    case QMetaType::QDateTime:
        // No offset is written, so the clock reading goes out as it stands in the value.
        return v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s).toLatin1();
    default:
        return v.toString().toUtf8();
    }
}

// Prefers the result's own message and falls back to the connection's when there is no result or
// its message is empty. libpq ends messages with a newline, hence the trimming.
QString errorText(PGconn *conn, const PGresult *res)
{
    const char *message = res ? PQresultErrorMessage(res) : nullptr;
    if (!message || !*message)
        message = PQerrorMessage(conn);
    return QString::fromUtf8(message).trimmed();
}

} // namespace

PgRowReader::PgRowReader(Database &db)
    : m_db(db)
{
    // m_conn stays null unless every check below passes. A connection inside an open transaction
    // but between commands still qualifies.
    PGconn *conn = postgresConnection(db);
    // A statement of Qt's own still being streamed owns the connection until its driver finishes it.
    if (conn && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_ACTIVE && !PQisBusy(conn))
        m_conn = conn;
}

PgRowReader::~PgRowReader()
{
    if (m_running)
        abandon();
    PQclear(m_row);
    PQclear(m_pending);
}

// Needs usable(), as m_conn is not checked here. The columns are appended without a reset, so one
// reader serves one statement.
bool PgRowReader::exec(const QString &sql, const QHash<QString, QVariant> &params)
{
    QStringList names;
    const QByteArray statement = numberedParameters(sql, &names).toUtf8();
    const int n = int(names.size());
    // Owns the bytes that `values` points into, so it must outlive the send.
    std::vector<QByteArray> texts(static_cast<size_t>(n));
    std::vector<const char *> values(size_t(n), nullptr);
    std::vector<int> lengths(size_t(n), 0);
    std::vector<int> formats(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const QVariant v = m_db.toDb(params.value(names[i].toLower()));
        // The pointer left null is how libpq is told of an SQL NULL.
        if (!v.isValid() || v.isNull())
            continue;
        if (v.typeId() == QMetaType::QByteArray) {
            texts[size_t(i)] = v.toByteArray();
            formats[size_t(i)] = 1; // the bytes themselves
        } else {
            texts[size_t(i)] = parameterText(v);
        }
        values[size_t(i)] = texts[size_t(i)].constData();
        // libpq uses the length only for binary values, which may contain zero bytes; text ends at
        // its terminator.
        lengths[size_t(i)] = int(texts[size_t(i)].size());
    }
    // Without parameter types the server infers them. The last 0 asks for results as text, which
    // driverValue() parses.
    if (!PQsendQueryParams(m_conn, statement.constData(), n, nullptr, values.data(), lengths.data(), formats.data(), 0)) {
        const QSqlError error(u"Unable to send the statement"_s, errorText(m_conn, nullptr), QSqlError::StatementError);
        m_failed = true;
        report(error);
        return false;
    }
    m_running = true;
    // Single-row mode can only be chosen between sending and the first PQgetResult().
    PQsetSingleRowMode(m_conn);

    PGresult *first = PQgetResult(m_conn);
    if (!first) {
        m_running = false;
        return true;
    }
    switch (PQresultStatus(first)) {
    case PGRES_SINGLE_TUPLE:
        m_pending = first;
        break;
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
        m_row = first; // the columns of a statement that gave no rows
        drain();
        break;
    default:
        // fail() reads the error from m_row and frees it there.
        m_row = first;
        fail();
        return false;
    }
    const PGresult *shape = m_pending ? m_pending : m_row;
    const int columns = PQnfields(shape);
    for (int i = 0; i < columns; ++i) {
        const Oid type = PQftype(shape, i);
        QSqlField f(QString::fromUtf8(PQfname(shape, i)), metaTypeOf(type));
        const int mod = PQfmod(shape, i);
        // PostgreSQL packs numeric(p,s) as ((p << 16) | s) + 4. For numeric(12,2) that is 786438:
        // less 4, the upper half gives 12 and the lower 2. A numeric without limits has -1 and is
        // skipped.
        if (type == pgtype::Numeric && mod >= 4) {
            f.setLength((mod - 4) >> 16);
            f.setPrecision((mod - 4) & 0xffff);
        }
        m_record.append(f);
        m_types.append(type);
    }
    return true;
}

// Frees the previous row first, so pointers obtained from text() end with this call.
bool PgRowReader::next()
{
    if (m_pending) {
        PQclear(m_row);
        m_row = m_pending;
        m_pending = nullptr;
        return true;
    }
    PQclear(m_row);
    m_row = nullptr;
    if (!m_running)
        return false;
    m_row = PQgetResult(m_conn);
    if (!m_row) {
        m_running = false;
        return false;
    }
    switch (PQresultStatus(m_row)) {
    case PGRES_SINGLE_TUPLE:
        return true;
    // Single-row mode closes the rows with an empty result of this status. It is no row, and
    // drain() then takes the null that follows it.
    case PGRES_TUPLES_OK:
        PQclear(m_row);
        m_row = nullptr;
        drain();
        return false;
    // An error can also come after some rows were already handed out.
    default:
        fail();
        return false;
    }
}

// Expects the failing result in m_row. The error is built before that result is freed, since
// `state` points into it, and report() comes last because drain() still needs m_conn.
void PgRowReader::fail()
{
    m_failed = true;
    const char *state = PQresultErrorField(m_row, PG_DIAG_SQLSTATE);
    const QSqlError error(u"Unable to read the rows"_s, errorText(m_conn, m_row), QSqlError::StatementError,
                          QString::fromLatin1(state ? state : ""));
    PQclear(m_row);
    m_row = nullptr;
    drain();
    report(error);
}

void PgRowReader::report(const QSqlError &error)
{
    // The connection is let go of before the database hears of the failure: a connection found lost is
    // made again there, which frees the libpq connection this reader would otherwise read on.
    m_conn = nullptr;
    m_db.setError(error);
}

void PgRowReader::drain()
{
    while (m_running) {
        PGresult *r = PQgetResult(m_conn);
        if (!r)
            m_running = false;
        PQclear(r);
    }
}

// Leaves m_failed alone, so next() afterwards simply reports the end. Cancelling only shortens the
// wait: drain() must still take what was already sent, and without a canceller it reads all
// remaining rows.
void PgRowReader::abandon()
{
    PQclear(m_pending);
    m_pending = nullptr;
    if (!m_running)
        return;
    if (const std::unique_ptr<StatementCanceller> canceller = m_db.dialect().canceller(m_db, nullptr))
        canceller->cancel();
    drain();
}

bool PgRowReader::isNull(int column) const
{
    // The row index is 0 because a single-row result holds just one row.
    return PQgetisnull(m_row, 0, column);
}

// The pointer belongs to m_row. libpq gives an empty string for an SQL NULL too, so only isNull()
// tells the two apart.
const char *PgRowReader::text(int column) const
{
    return PQgetvalue(m_row, 0, column);
}

int PgRowReader::length(int column) const
{
    return PQgetlength(m_row, 0, column);
}

QVariant PgRowReader::driverValue(int column) const
{
    // A null still carries the column's declared type.
    if (isNull(column))
        return QVariant(m_record.field(column).metaType());
    const char *v = text(column);
    switch (typeOf(column)) {
    case pgtype::Bool:
        return v[0] == 't';
    case pgtype::Int8:
        return QByteArray(v).toLongLong();
    case pgtype::Int2:
    case pgtype::Int4:
    case pgtype::Oid:
        return QByteArray(v).toInt();
    case pgtype::Numeric:
        return QString::fromLatin1(v); // exact, as the connection's queries ask for it
    case pgtype::Float4:
    case pgtype::Float8:
        return QString::fromLatin1(v).toDouble();
    case pgtype::Date:
        return QDate::fromString(QString::fromLatin1(v), Qt::ISODate);
    case pgtype::Time:
    case pgtype::Timetz:
        // Twelve characters reach to the milliseconds: "14:05:09.123456" becomes "14:05:09.123".
        return QTime::fromString(QString::fromLatin1(v).left(12), Qt::ISODateWithMs);
    case pgtype::Timestamp:
    case pgtype::Timestamptz: {
        // An offset of whole hours has its sign third from the end, as in "05:09+08". In "+05:30"
        // a colon stands there, so the text is left alone.
        QString s = QString::fromLatin1(v);
        // "+08" is not an offset Qt reads; "+08:00" is.
        if (s.size() > 3 && (s[s.size() - 3] == u'+' || s[s.size() - 3] == u'-'))
            s += u":00"_s;
        QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (typeOf(column) == pgtype::Timestamptz)
            dt = dt.toLocalTime();
        return dt;
    }
    case pgtype::Bytea: {
        size_t size = 0;
        // libpq allocates this buffer, so it is copied out and released with PQfreemem(). The size
        // is needed because the data may contain zero bytes.
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &size);
        const QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return out;
    }
    default:
        return QString::fromUtf8(v, length(column));
    }
}

} // namespace tapbill
