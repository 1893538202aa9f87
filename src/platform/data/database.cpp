/*
 * Holds one named Qt SQL connection, to an SQLite file or a PostgreSQL server, and runs statements
 * over it. exec() refuses work after a stop request, repairs a lost session and checks the file
 * before a write outside a transaction. Transactions nest by a counter: a failure inside dooms the
 * unit, and the outermost commit() then rolls it back. A loss found by setError() leads to a
 * reconnect at once, or after the open transaction has ended. Values go in through toDb() and
 * dates come back through readDateTime() and readDate().
 */
#include "platform/data/database.h"

#include "platform/data/dialect.h"
#include "platform/data/money.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QUuid>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace tapbill {

namespace {
// Not owned; the destructor clears it when the current database itself goes, so no dangling
// pointer stays here.
Database *g_current = nullptr;
QString g_programFolder;
// Fixed width, largest unit first, so stored moments sort as text in time order; milliseconds are
// dropped.
constexpr auto kStoredDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

// Where a file lives on its disk: the same path with another identity is another file (the old one
// removed, or something copied or moved over it).
bool fileIdentity(const QString &path, quint64 *device, quint64 *inode)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *device = quint64(st.st_dev);
    *inode = quint64(st.st_ino);
    return true;
#else
    *device = 0;
    *inode = 0;
    // Without device and inode only the file's existence is compared, both numbers being 0 at
    // every call.
    return QFileInfo::exists(path);
#endif
}

// Statements that change the database (those worth refusing when its file has gone).
bool writesData(const QString &sql)
{
    static const char *const verbs[] = {"INSERT", "UPDATE", "DELETE", "REPLACE", "CREATE", "DROP", "ALTER"};
    const QStringView text = QStringView(sql).trimmed();
    for (const char *verb : verbs) {
        const QLatin1StringView v(verb);
        // The verb must end where a word ends: "DROP TABLE x" counts, "DROPPED" does not.
        if (text.startsWith(v, Qt::CaseInsensitive) && (text.size() == v.size() || !text[v.size()].isLetterOrNumber()))
            return true;
    }
    return false;
}

const QString kReconnected = QStringLiteral("与数据库的连接已断开，这次操作没有完成，可以重新操作。");
const QString kNotReconnected = QStringLiteral("与数据库的连接已断开，这次操作没有完成，现在还连不上数据库服务器，"
                                               "请稍后重新操作（程序会自动重新连接）。");
const QString kNothingSaid = QStringLiteral("未知的数据库错误");
} // namespace

// The random part keeps each object's entry in Qt's process-wide connection registry apart. The
// SQLite dialect is a placeholder until open(), so that m_dialect is never null.
Database::Database(QObject *parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("tapbill-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_dialect(std::make_unique<SqliteDialect>())
{
}

Database::~Database()
{
    // The connection goes while the object is still a whole Database, so listeners to closing()
    // can still use it.
    close();
    if (g_current == this)
        g_current = nullptr;
}

Database *Database::current()
{
    return g_current;
}

void Database::setCurrent(Database *db)
{
    g_current = db;
}

QString Database::programFolder()
{
    if (g_programFolder.isEmpty())
        return QCoreApplication::applicationDirPath();
    return g_programFolder;
}

void Database::setProgramFolder(const QString &folder)
{
    g_programFolder = folder;
}

const Dialect &Database::dialectOf(Kind kind)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (kind == Kind::SQLite)
        return sqlite;
    return postgres;
}

// Replaces whatever connection was open before. On failure the reason is in the error, and no
// entry stays in Qt's registry, so isOpen() answers false and another open() can start afresh.
bool Database::open(const ConnectionParams &params)
{
    close();
    clearError();
    m_params = params;
    m_kind = params.isEmbedded() ? Kind::SQLite : Kind::PostgreSQL;
    if (m_kind == Kind::SQLite)
        m_dialect = std::make_unique<SqliteDialect>();
    else
        m_dialect = std::make_unique<PostgresDialect>();

    if (m_kind == Kind::SQLite) {
        const QString file = embeddedFile(params);
        const QFileInfo info(file);
        if (!info.dir().exists()) {
            setError(QStringLiteral("数据库文件所在的文件夹不存在：%1").arg(info.dir().path()));
            return false;
        }
        if (!info.exists() && !params.createIfMissing) {
            // The code of its own lets a caller tell a missing file from other failures without
            // reading the text.
            m_error = {QStringLiteral("数据库文件 %1 不存在").arg(QDir::toNativeSeparators(file)), MissingFileCode};
            return false;
        }
        // Opening creates a missing file lazily; make sure it can really be written now.
        if (!info.exists()) {
            // Opening for writing leaves an empty file behind, which SQLite takes as a new, empty
            // database.
            QFile probe(file);
            if (!probe.open(QIODevice::WriteOnly)) {
                setError(QStringLiteral("不能创建数据库文件 %1：%2").arg(file, probe.errorString()));
                return false;
            }
            probe.close();
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(file);
        // Milliseconds: a statement that meets another connection's lock waits up to ten seconds
        // before it fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            setError(db.lastError());
            // The handle has to let go first: Qt warns about a connection still in use when it is
            // removed while a QSqlDatabase refers to it.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            return false;
        }
        QSqlQuery q(db);
        for (const QString &statement : m_dialect->sessionSetup())
            q.exec(statement);
        m_file = file;
        // Taken after the open, when the file surely exists. If it cannot be read, storageIntact()
        // has nothing to compare and lets writes through.
        m_fileKnown = fileIdentity(file, &m_fileDevice, &m_fileInode);
        // Whoever opens again with these kept parameters, as a background worker does, must not
        // create an empty file where the real one has vanished.
        m_params.createIfMissing = false;
        m_connected = true;
        emit opened();
        return true;
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    QString host = params.server.trimmed();
    int port = -1;
    // "db1:5433" becomes host "db1" and port 5433. Without a colon, or with something other than a
    // number after it, the text stays the host and port -1 leaves the driver's default.
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon > 0) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = p;
            host = host.left(colon);
        }
    }
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(params.database.trimmed());
    // With integrated security the password is not passed on, and a user name only when one is
    // given.
    if (!params.integratedSecurity) {
        db.setUserName(params.user);
        db.setPassword(params.password);
    } else if (!params.user.trimmed().isEmpty()) {
        db.setUserName(params.user.trimmed());
    }
    // Seconds; without a limit an unreachable server could hold the calling thread far longer.
    QString options = QStringLiteral("connect_timeout=10");
    if (!params.integratedSecurity)
        options += QStringLiteral(";application_name=KetovaRIR6");
    db.setConnectOptions(options);
    if (!db.open()) {
        setError(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }
    QSqlQuery q(db);
    for (const QString &statement : m_dialect->sessionSetup())
        q.exec(statement);
    m_params.createIfMissing = false;
    m_connected = true;
    emit opened();
    return true;
}

// The absolute path of the SQLite file, or an empty string for a server. A relative name is
// resolved against the program folder, not the working directory, so it means the same file
// however the program was started.
QString Database::embeddedFile(const ConnectionParams &params)
{
    if (!params.isEmbedded())
        return {};
    QString file = params.database.trimmed();
    if (file.isEmpty())
        file = QStringLiteral("tapbill.db");
    if (QDir::isRelativePath(file))
        file = QDir(programFolder()).filePath(file);
    return QDir::cleanPath(file);
}

bool Database::sameFileAtPath() const
{
    quint64 device = 0;
    quint64 inode = 0;
    return fileIdentity(m_file, &device, &inode) && device == m_fileDevice && inode == m_fileInode;
}

// On Unix an open file that was deleted still accepts writes, and they vanish with its last
// handle; hence the look at the path before a change. Servers and files of unknown identity pass.
bool Database::storageIntact()
{
    if (m_kind != Kind::SQLite || !m_fileKnown || sameFileAtPath())
        return true;
    setError(QStringLiteral("数据库文件 %1 已被移走、删除或替换，这次修改没有保存。"
                            "请退出程序，把数据库文件放回原处后再启动。")
                 .arg(QDir::toNativeSeparators(m_file)));
    return false;
}

QString Database::lostConnectionText(const QString &sentence) const
{
    // The driver's own words, when there are any, follow on a second line.
    return m_lostSaid.isEmpty() ? sentence : sentence + u'\n' + m_lostSaid;
}

// Called after a driver error has been stored in m_error. It leaves early when the loss is already
// known or a reconnect is under way, so one loss is handled once.
void Database::noticeLostConnection(bool driverSaid)
{
    if (!m_connected || m_lost || m_reconnecting || !m_dialect || !QSqlDatabase::contains(m_connectionName))
        return;
    // The server driver marks its connection closed once the server has gone; a connection this
    // program opened and did not close is then lost.
    if (sql().isOpen() && !m_dialect->connectionLost(*this))
        return;
    // Set before reconnect(), which clears it only when the session stands again; until then
    // isOpen() still answers true and the next statement tries once more.
    m_lost = true;
    // A statement the driver refused because the connection had already gone says nothing more than
    // the sentence itself.
    m_lostSaid = driverSaid ? m_error.text : QString();
    m_error = {lostConnectionText(kReconnected), m_error.nativeCode};
    // A new session now would let the rest of the unit run outside any transaction. The doomed
    // mark makes commit() fail, and commit() or rollback() reconnects at the outermost level.
    if (m_txDepth > 0) {
        // The unit of work is gone with the session; it is made again once the work has ended.
        m_txDoomed = true;
        return;
    }
    reconnect();
}

// Opens the same connection again with the settings Qt keeps for it. Answers whether it stands;
// the statement that met the loss is not repeated.
bool Database::reconnect()
{
    // Short-lived helper connections are simply made anew by whoever needs one.
    if (!m_catalogKey.isEmpty())
        return false;
    m_reconnecting = true;
    QSqlDatabase db = sql();
    db.close();
    const bool ok = db.open();
    if (ok) {
        // The session settings ended with the old session and have to be made again.
        QSqlQuery q(db);
        for (const QString &statement : m_dialect->sessionSetup())
            q.exec(statement);
        m_lost = false;
        ++m_reconnections;
    }
    m_txDepth = 0;
    m_txDoomed = false;
    m_reconnecting = false;
    // Set after a success too, because the interrupted operation still has to be reported as not
    // done. When the reconnect comes before a statement, exec() clears the text once that
    // statement succeeds.
    m_error = {lostConnectionText(ok ? kReconnected : kNotReconnected), m_error.nativeCode};
    return ok;
}

// The gate before a statement or a new transaction: false with the error set when stopped, or when
// the session is lost and cannot be used now.
bool Database::readyForStatement()
{
    if (m_stop && m_stop->load()) {
        // A loop of its own statements stops at the next one, as exec() does.
        setError(QStringLiteral("操作已取消"));
        if (m_txDepth > 0)
            m_txDoomed = true;
        return false;
    }
    if (!m_lost)
        return true;
    if (m_txDepth > 0) {
        // The earlier statements of this unit are gone with the session, so later ones are refused
        // until the unit ends; otherwise half of it could be saved.
        m_txDoomed = true;
        m_error = {lostConnectionText(kReconnected), {}};
        return false;
    }
    // Made again before this statement: it is the operator's next action, not a repeat.
    return reconnect();
}

void Database::close()
{
    // Never opened or already closed: no second closing() is sent.
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    // Sent while the connection still stands. The worker pool answers it by ending its idle
    // workers, whose own connections to the same database are then closed before this one.
    emit closing();
    {
        // The inner block ends the handle and its queries before removeDatabase() below. The
        // argument false keeps Qt from opening a closed connection just to look at it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            if (m_kind == Kind::SQLite && m_fileKnown && !sameFileAtPath()) {
                // The write-ahead log is found by the file's name: left behind, it would be played
                // into whatever file is at that path now. Its pages go into the file this connection
                // opened (wherever it was moved) and the log is emptied.
                QSqlQuery q(db);
                q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            } else if (m_catalogKey.isEmpty()) {
                // Connections that share another's catalog, such as the background workers, skip
                // this closing work.
                QSqlQuery q(db);
                for (const QString &statement : m_dialect->beforeClose())
                    q.exec(statement);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_txDepth = 0;
    m_txDoomed = false;
    m_lost = false;
    m_connected = false;
    // The recorded identity belonged to this connection and must not judge the next file.
    m_fileKnown = false;
}

bool Database::isOpen() const
{
    // A lost server connection still counts: the next statement makes it again.
    return QSqlDatabase::contains(m_connectionName)
        && (m_lost || QSqlDatabase::database(m_connectionName, false).isOpen());
}

QSqlDatabase Database::sql() const
{
    // False: asking for the handle must not open a connection behind the reconnect logic.
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery Database::newQuery() const
{
    QSqlQuery q(sql());
    // Lets a driver hand over exact numerics as text instead of rounding them through double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return q;
}

// Runs one statement, bound by name. On failure the error is set and an open transaction is
// doomed; on success an older error is cleared. The caller's query is replaced either way, so it
// cannot go on reading rows of an earlier statement.
bool Database::exec(const QString &sqlText, const QVariantMap &params, QSqlQuery *out)
{
    if (m_stop && m_stop->load()) {
        setError(QStringLiteral("操作已取消"));
        if (m_txDepth > 0)
            m_txDoomed = true;
        if (out)
            *out = newQuery();
        return false;
    }
    // Inside a transaction the file is not looked at again, since begin() has checked it. The
    // order matters: the session is made ready before the file is judged.
    if (!readyForStatement() || (m_txDepth == 0 && writesData(sqlText) && !storageIntact())) {
        if (out)
            *out = newQuery();
        return false;
    }
    QSqlQuery q = newQuery();
    // Must be set before the statement runs. Rows are not cached for going back, so callers can
    // only step forward through them.
    q.setForwardOnly(true);
    bool ok;
    // Plain text goes straight to the driver. Any colon, even one inside a literal such as
    // '12:30', takes the prepared path.
    if (params.isEmpty() && !sqlText.contains(u':')) {
        ok = q.exec(sqlText);
    } else {
        ok = q.prepare(sqlText);
        if (ok) {
            bind(q, params);
            ok = q.exec();
        }
    }
    if (!ok) {
        // Outside a transaction this may already reconnect when the server is gone; the statement
        // still counts as failed.
        setError(q.lastError());
        if (m_txDepth > 0)
            m_txDoomed = true;
    } else {
        clearError();
    }
    if (out)
        *out = std::move(q);
    return ok;
}

// The first column of the first row. A failure and an empty result both give an invalid value;
// only the failure leaves an error set.
QVariant Database::scalar(const QString &sqlText, const QVariantMap &params)
{
    QSqlQuery q;
    if (!exec(sqlText, params, &q) || !q.next())
        return {};
    return q.value(0);
}

bool Database::execScript(const QStringList &statements)
{
    // Stops at the first failure. Statements before it stay in effect unless the caller has opened
    // a transaction around the script.
    for (const QString &s : statements) {
        if (!exec(s))
            return false;
    }
    return true;
}

void Database::setError(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    const bool said = !text.isEmpty();
    m_error = {said ? text : kNothingSaid, e.nativeErrorCode()};
    // Comes last, because it reads the error just stored and may rewrite it with the
    // lost-connection sentence.
    noticeLostConnection(said);
}

void Database::setError(const QString &text)
{
    // For the program's own refusals: no native code, and no search for a lost connection.
    m_error = {text, {}};
}

// Turns a value into the form the database stores. Null amounts, booleans and dates become typed
// nulls, so the driver still learns the parameter's type.
QVariant Database::toDb(const QVariant &value) const
{
    if (!value.isValid())
        return value;
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<Money>()) {
        const Money m = value.value<Money>();
        if (value.isNull())
            return QVariant(QMetaType::fromType<double>());
        return m_dialect->moneyParameter(m);
    }
    switch (type.id()) {
    case QMetaType::Bool:
        if (value.isNull())
            return QVariant(QMetaType::fromType<int>());
        return value.toBool() ? 1 : 0;
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        if (!d.isValid())
            return QVariant(QMetaType::fromType<QString>());
        // A date is stored as its midnight: 5 March 2024 becomes "2024-03-05 00:00:00", and so
        // compares with stored moments as text.
        return d.startOfDay().toString(QLatin1StringView(kStoredDateTimeFormat));
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return QVariant(QMetaType::fromType<QString>());
        return dt.toString(QLatin1StringView(kStoredDateTimeFormat));
    }
    default:
        return value;
    }
}

void Database::bind(QSqlQuery &query, const QVariantMap &params) const
{
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString name = it.key();
        // Callers may write "id" or ":id"; the driver is given the form with the colon.
        if (!name.startsWith(u':'))
            name.prepend(u':');
        query.bindValue(name, toDb(it.value()));
    }
}

namespace {

// The number written in s[from, from + count), or -1 when a character is not a digit.
int fixedDigits(QStringView s, qsizetype from, qsizetype count)
{
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored form "yyyy-MM-dd[ HH:mm:ss]" read by position: the general parser costs far more than
// the query that fetched the value.
bool parseStoredForm(QStringView s, QDate *date, QTime *time)
{
    // This check comes first because the positions below are read without a bounds check. In
    // "2024-03-05 14:07:09", 19 characters, the dashes are at 4 and 7, the space at 10 and the
    // colons at 13 and 16.
    if (s.size() != 10 && s.size() != 19)
        return false;
    if (s[4] != u'-' || s[7] != u'-')
        return false;
    const QDate d(fixedDigits(s, 0, 4), fixedDigits(s, 5, 2), fixedDigits(s, 8, 2));
    if (!d.isValid())
        return false;
    // A date alone means midnight.
    QTime t(0, 0);
    if (s.size() == 19) {
        if (s[10] != u' ' || s[13] != u':' || s[16] != u':')
            return false;
        t = QTime(fixedDigits(s, 11, 2), fixedDigits(s, 14, 2), fixedDigits(s, 17, 2));
        if (!t.isValid())
            return false;
    }
    *date = d;
    *time = t;
    return true;
}

} // namespace

// Tries the cheapest reading first: typed values from the driver, then the stored form by
// position, then Qt's parsers. Null, empty or unreadable input gives an invalid QDateTime.
QDateTime Database::readDateTime(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    if (stored.metaType().id() == QMetaType::QDateTime)
        return stored.toDateTime();
    if (stored.metaType().id() == QMetaType::QDate)
        return stored.toDate().startOfDay();
    const QString s = stored.toString().trimmed();
    if (s.isEmpty())
        return {};
    QDate date;
    QTime time;
    if (parseStoredForm(s, &date, &time))
        return QDateTime(date, time);
    QDateTime dt = QDateTime::fromString(s, QLatin1StringView(kStoredDateTimeFormat));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

// The row the query stands on, keyed by lower-case column name, so lookups must use lower case. Of
// two columns with the same name the later one wins.
QVariantMap Database::rowOf(const QSqlQuery &query)
{
    QVariantMap row;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i).toLower(), query.value(i));
    return row;
}

QDate Database::readDate(const QVariant &stored)
{
    if (stored.isValid() && !stored.isNull()) {
        switch (stored.metaType().id()) {
        case QMetaType::QDate:
            return stored.toDate();
        case QMetaType::QDateTime:
            return stored.toDateTime().date();
        case QMetaType::QString: {
            QDate date;
            QTime time;
            // The QString case guarantees what constData() points to, so the text is read in
            // place. Other forms fall through to readDateTime().
            if (parseStoredForm(QStringView(*static_cast<const QString *>(stored.constData())).trimmed(), &date, &time))
                return date;
            break;
        }
        default:
            break;
        }
    }
    return readDateTime(stored).date();
}

bool Database::tableExists(const QString &table)
{
    QSqlQuery q;
    // The name is bound in lower case. A failed query also answers false, with the error set.
    if (!exec(m_dialect->tableExistsSql(), {{QStringLiteral("t"), table.toLower()}}, &q))
        return false;
    return q.next();
}

// Only the outermost call opens a transaction in the database; inner ones raise the counter,
// without savepoints. Each successful call needs its own commit() or rollback().
bool Database::begin()
{
    if (m_txDepth > 0) {
        // A unit that can only be rolled back takes on no further work.
        if (m_txDoomed)
            return false;
        ++m_txDepth;
        return true;
    }
    if (!readyForStatement() || !storageIntact())
        return false;
    m_txDoomed = false;
    if (!sql().transaction()) {
        setError(sql().lastError());
        return false;
    }
    m_txDepth = 1;
    return true;
}

bool Database::commit()
{
    if (m_txDepth <= 0)
        return false;
    // An inner commit saves nothing yet. If a statement fails at depth 2, the inner commit lowers
    // the depth to 1 and answers false, and the outer one reaches 0 and rolls everything back.
    if (--m_txDepth > 0)
        return !m_txDoomed;
    if (m_txDoomed) {
        sql().rollback();
        m_txDoomed = false;
        // The reason of the failed statement is kept if it still stands; a later successful
        // statement may have cleared it.
        if (!m_error.isSet())
            setError(QStringLiteral("事务中有语句失败，全部操作已撤销"));
        if (m_lost)
            reconnect();
        return false;
    }
    if (!sql().commit()) {
        // Copied before the rollback, which could replace the driver's last error. With the
        // session gone there is nothing left to roll back. The depth is already 0, so setError()
        // may reconnect at once.
        const QSqlError e = sql().lastError();
        if (!m_dialect->connectionLost(*this))
            sql().rollback();
        setError(e);
        return false;
    }
    return true;
}

void Database::rollback()
{
    if (m_txDepth <= 0)
        return;
    if (--m_txDepth > 0) {
        // An inner rollback cannot undo just its own part, so it condemns the whole unit and
        // leaves the undoing to the outermost level.
        m_txDoomed = true;
        return;
    }
    m_txDoomed = false;
    sql().rollback();
    // Delayed until the unit was over, so that the next statement starts on a fresh session.
    if (m_lost)
        reconnect();
}

// Stays inactive when the database is null or begin() fails; commit() then answers false, so the
// caller has to look at its result.
Transaction::Transaction(Database *db)
    : m_db(db)
{
    m_active = m_db && m_db->begin();
}

Transaction::~Transaction()
{
    // Leaving the scope without a commit, by an early return or an exception, undoes the work.
    if (m_active)
        m_db->rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // Cleared before the call, whatever its result: Database has then already lowered its depth,
    // and a second rollback from the destructor would take away a level belonging to an outer
    // transaction.
    m_active = false;
    return m_db->commit();
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_db->rollback();
}

} // namespace tapbill
