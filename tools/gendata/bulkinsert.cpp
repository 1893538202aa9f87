#include "gendata/bulkinsert.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"

#include <QSqlDriver>

#include <charconv>

#include <libpq-fe.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace tapbill::gendata {

namespace {

// Rows are handed to libpq in pieces of about this size: large enough that the calls cost nothing,
// small enough that the server starts parsing while the next piece is made.
constexpr qsizetype kCopyPiece = 256 * 1024;

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// UTF-16 to UTF-8 with COPY's escapes, written straight into `out`: the rows of a whole office pass
// through here, so no text is copied on the way. A lone surrogate becomes U+FFFD, which the server
// accepts, where its bytes would make the server refuse the whole COPY.
void appendCopyText(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * 3); // at most three bytes for one UTF-16 unit
    char *p = out.data() + start;
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            switch (c) {
            case u'\\':
                *p++ = '\\';
                *p++ = '\\';
                break;
            case u'\t':
                *p++ = '\\';
                *p++ = 't';
                break;
            case u'\n':
                *p++ = '\\';
                *p++ = 'n';
                break;
            case u'\r':
                *p++ = '\\';
                *p++ = 'r';
                break;
            default:
                *p++ = char(c);
            }
        } else if (c < 0x800) {
            *p++ = char(0xc0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, s[++i]);
            *p++ = char(0xf0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3f));
            *p++ = char(0x80 | ((u >> 6) & 0x3f));
            *p++ = char(0x80 | (u & 0x3f));
        } else {
            const char16_t v = QChar::isSurrogate(c) ? char16_t(0xfffd) : c;
            *p++ = char(0xe0 | (v >> 12));
            *p++ = char(0x80 | ((v >> 6) & 0x3f));
            *p++ = char(0x80 | (v & 0x3f));
        }
    }
    out.resize(p - out.constData());
}

template<typename Number>
void appendNumber(QByteArray &out, Number value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end - buffer);
}

// The library's own handle that Qt's driver holds. The name of its type depends on how the driver
// declared it (PGconn is a typedef of struct pg_conn), so every spelling is accepted.
template<typename Handle>
Handle *driverHandle(const Database &db, std::initializer_list<const char *> typeNames)
{
    const QVariant h = db.sql().driver()->handle();
    if (!h.isValid())
        return nullptr;
    for (const char *name : typeNames) {
        if (qstrcmp(h.typeName(), name) == 0)
            return *static_cast<Handle *const *>(h.data());
    }
    return nullptr;
}

} // namespace

// An amount exactly, with as many of its four decimals as it needs.
void appendMoney(QByteArray &out, Money m)
{
    const qint64 raw = m.raw();
    const quint64 magnitude = raw < 0 ? 0 - quint64(raw) : quint64(raw);
    if (raw < 0)
        out.append('-');
    appendNumber(out, magnitude / Money::Scale);
    quint64 fraction = magnitude % Money::Scale;
    if (fraction == 0)
        return;
    char digits[5] = {'.', '0', '0', '0', '0'};
    for (int i = 4; i >= 1; --i, fraction /= 10)
        digits[i] = char('0' + fraction % 10);
    int length = 5;
    while (digits[length - 1] == '0')
        --length;
    out.append(digits, length);
}

void appendCopyField(QByteArray &out, const QVariant &value)
{
    if (isNull(value)) {
        out.append("\\N", 2);
        return;
    }
    if (value.metaType() == QMetaType::fromType<Money>()) {
        appendMoney(out, *static_cast<const Money *>(value.constData()));
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::QString:
        appendCopyText(out, *static_cast<const QString *>(value.constData()));
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        appendNumber(out, value.toLongLong());
        return;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        appendNumber(out, value.toULongLong());
        return;
    case QMetaType::Bool:
        out.append(value.toBool() ? '1' : '0');
        return;
    case QMetaType::Double:
        appendNumber(out, value.toDouble());
        return;
    default:
        appendCopyText(out, value.toString());
    }
}

BulkInsert::BulkInsert(Database &db, const QString &table, const QStringList &columns)
    : m_db(db)
    , m_table(table)
    , m_columns(columns)
{
}

BulkInsert::~BulkInsert()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    // A COPY left open (the caller gave up on an error) is abandoned, so the connection is usable
    // for the rollback.
    if (m_copying && m_pg) {
        PQputCopyEnd(m_pg, "abandoned");
        while (PGresult *r = PQgetResult(m_pg))
            PQclear(r);
    }
}

bool BulkInsert::failed(const QString &reason)
{
    m_db.setError(reason.trimmed());
    return false;
}

bool BulkInsert::add(const QVariantList &row)
{
    Q_ASSERT(row.size() == m_columns.size());
    return m_db.kind() == Database::Kind::SQLite ? addSqlite(row) : addPostgres(row);
}

bool BulkInsert::flush()
{
    if (!m_copying)
        return true;
    m_copying = false;
    if (!m_buffer.isEmpty() && PQputCopyData(m_pg, m_buffer.constData(), int(m_buffer.size())) != 1) {
        m_buffer.resize(0);
        return failed(QString::fromUtf8(PQerrorMessage(m_pg)));
    }
    m_buffer.resize(0);
    if (PQputCopyEnd(m_pg, nullptr) != 1)
        return failed(QString::fromUtf8(PQerrorMessage(m_pg)));
    // The outcome of the whole COPY: the first error of any row is reported here.
    QString error;
    while (PGresult *r = PQgetResult(m_pg)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && error.isEmpty())
            error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    }
    return error.isEmpty() || failed(error);
}

bool BulkInsert::addSqlite(const QVariantList &row)
{
    sqlite3 *handle = driverHandle<sqlite3>(m_db, {"sqlite3*"});
    if (!handle)
        return failed(u"没有可用的 SQLite 连接"_s);
    if (!m_stmt) {
        QStringList names;
        for (const QString &c : std::as_const(m_columns))
            names.append(Dialect::quoteIdentifier(c));
        const QByteArray sql = u"INSERT INTO %1 (%2) VALUES (%3)"_s
                                   .arg(m_table, names.join(u','), QStringList(m_columns.size(), u"?"_s).join(u','))
                                   .toUtf8();
        m_utf8.resize(m_columns.size());
        if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            return failed(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    for (int i = 0; i < row.size(); ++i) {
        const QVariant &v = row.at(i);
        int rc;
        if (isNull(v)) {
            rc = sqlite3_bind_null(m_stmt, i + 1);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::UShort:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
                break;
            default:
                // Amounts as the database layer binds them on SQLite.
                if (v.metaType() == QMetaType::fromType<Money>()) {
                    rc = sqlite3_bind_double(m_stmt, i + 1, static_cast<const Money *>(v.constData())->toDouble());
                    break;
                }
                // Held until the row is stepped, so SQLite need not copy it.
                m_utf8[i] = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, i + 1, m_utf8[i].constData(), int(m_utf8[i].size()), SQLITE_STATIC);
            }
        }
        if (rc != SQLITE_OK)
            return failed(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    const int rc = sqlite3_step(m_stmt);
    sqlite3_reset(m_stmt);
    return rc == SQLITE_DONE || failed(QString::fromUtf8(sqlite3_errmsg(handle)));
}

bool BulkInsert::startCopy()
{
    m_pg = driverHandle<pg_conn>(m_db, {"PGconn*", "pg_conn*"});
    if (!m_pg)
        return failed(u"没有可用的 PostgreSQL 连接"_s);
    QStringList names;
    for (const QString &c : std::as_const(m_columns))
        names.append(Dialect::quoteIdentifier(c));
    const QByteArray sql = u"COPY %1 (%2) FROM STDIN%3"_s.arg(m_table, names.join(u','), m_frozen ? u" WITH (FREEZE)"_s : QString())
                               .toUtf8();
    PGresult *r = PQexec(m_pg, sql.constData());
    const bool started = PQresultStatus(r) == PGRES_COPY_IN;
    const QString error = started ? QString() : QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    if (!started)
        return failed(error.isEmpty() ? QString::fromUtf8(PQerrorMessage(m_pg)) : error);
    m_copying = true;
    m_buffer.reserve(kCopyPiece + 64 * 1024);
    return true;
}

bool BulkInsert::sendBuffer()
{
    const bool sent = PQputCopyData(m_pg, m_buffer.constData(), int(m_buffer.size())) == 1;
    m_buffer.resize(0); // keeps the memory for the next piece
    return sent || failed(QString::fromUtf8(PQerrorMessage(m_pg)));
}

bool BulkInsert::addPostgres(const QVariantList &row)
{
    if (!m_copying && !startCopy())
        return false;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            m_buffer.append('\t');
        appendCopyField(m_buffer, row.at(i));
    }
    m_buffer.append('\n');
    return m_buffer.size() < kCopyPiece || sendBuffer();
}

} // namespace tapbill::gendata
