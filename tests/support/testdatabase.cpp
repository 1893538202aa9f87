/*
 * Gives each test a database of its own by copying a template that is built once per key, then
 * removes the copy afterwards. The constructor takes the SQLite or the PostgreSQL path to settle
 * the connection parameters, and both paths meet where the database is opened and made current.
 * Templates, the scratch folder, the name counter and the administrative connection sit in one
 * process-wide state that outlives the single tests. A constructor that cannot go on leaves its
 * reason in the failure text and no open database, and the destructor removes only what was
 * recorded as made.
 */
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>

namespace tapbill::test {

namespace {

struct State
{
    std::unique_ptr<QTemporaryDir> dir;
    // One connection to the cluster's maintenance database for the whole run: every test makes and
    // drops a database, and a connection of its own each time would cost the server a new session.
    std::unique_ptr<Database> admin;
    QHash<QString, QString> sqliteTemplates; // key → file
    QHash<QString, QString> pgTemplates;     // key → database name
    int counter = 0;
    bool cleanupRegistered = false;
};

State &state()
{
    static State s;
    return s;
}

// The folder is made at the first request, so a run on PostgreSQL alone creates none. It goes with
// the static state at process exit, taking the SQLite templates with it.
QString tempDir()
{
    State &s = state();
    if (!s.dir)
        s.dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tapbill-test-XXXXXX"));
    return s.dir->path();
}

ConnectionParams pgParams(const QString &database)
{
    ConnectionParams p;
    p.server = qEnvironmentVariable("TAPBILL_TEST_PG");
    p.user = qEnvironmentVariable("TAPBILL_TEST_PG_USER", QStringLiteral("postgres"));
    p.password = qEnvironmentVariable("TAPBILL_TEST_PG_PASSWORD");
    p.database = database;
    return p;
}

// Runs one statement on the cluster's maintenance database.
bool pgAdmin(const QString &statement, QString *error)
{
    State &s = state();
    if (!s.admin) {
        // The connection is kept in the state only once it has opened; after a failure the next
        // call tries afresh.
        auto admin = std::make_unique<Database>();
        if (!admin->open(pgParams(QStringLiteral("postgres")))) {
            *error = QStringLiteral("PostgreSQL test server not reachable (%1): %2")
                         .arg(qEnvironmentVariable("TAPBILL_TEST_PG"), admin->error().text);
            return false;
        }
        s.admin = std::move(admin);
    }
    if (!s.admin->exec(statement)) {
        *error = s.admin->error().text;
        return false;
    }
    return true;
}

// Runs as a post routine, while the application object is being destroyed, rather than with the
// statics after it. The connection is given up last because the drops go through it.
void dropPgTemplates()
{
    State &s = state();
    QString ignored;
    for (const QString &name : std::as_const(s.pgTemplates))
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name), &ignored);
    s.pgTemplates.clear();
    s.admin.reset();
}

// The process id keeps test programs running side by side on one server apart, and the counter
// separates names within a process: in process 4711 a template may be tapbill_tpl_4711_1 and the
// first copy tapbill_t_4711_2. Such names need no quoting in the SQL.
QString uniqueName(const char *prefix)
{
    return QStringLiteral("%1_%2_%3").arg(QLatin1StringView(prefix)).arg(QCoreApplication::applicationPid()).arg(++state().counter);
}

} // namespace

void addDialects()
{
    QTest::addColumn<Database::Kind>("dialect");
    // TAPBILL_TEST_DIALECT=sqlite or =postgresql runs one dialect's rows alone (to time or debug it).
    const QString only = qEnvironmentVariable("TAPBILL_TEST_DIALECT");
    if (only.isEmpty() || only == u"sqlite")
        QTest::newRow("sqlite") << Database::Kind::SQLite;
    if (only.isEmpty() || only == u"postgresql")
        QTest::newRow("postgresql") << Database::Kind::PostgreSQL;
}

Database::Kind currentDialect()
{
    QFETCH_GLOBAL(Database::Kind, dialect);
    return dialect;
}

// A variable that is set but empty counts as not configured.
bool postgresConfigured()
{
    return !qEnvironmentVariable("TAPBILL_TEST_PG").isEmpty();
}

TestDatabase::TestDatabase(Database::Kind kind, const QString &templateKey, Installer install)
{
    State &s = state();
    if (kind == Database::Kind::SQLite) {
        QString source;
        if (install) {
            source = s.sqliteTemplates.value(templateKey);
            if (source.isEmpty()) {
                const QString file = QDir(tempDir()).filePath(uniqueName("template") + QStringLiteral(".db"));
                Database tpl;
                ConnectionParams p;
                p.database = file;
                if (!tpl.open(p)) {
                    m_failure = tpl.error().text;
                    return;
                }
                if (!install(tpl)) {
                    m_failure = QStringLiteral("building the test template failed: ") + tpl.error().text;
                    return;
                }
                // Moves whatever is still in the write-ahead log into the main file, since only
                // that file is copied for the tests.
                tpl.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                tpl.close();
                s.sqliteTemplates.insert(templateKey, file);
                source = file;
            }
        }
        const QString file = QDir(tempDir()).filePath(uniqueName("test") + QStringLiteral(".db"));
        // Without an installer there is no source, and the path goes to open() with no file there
        // yet.
        if (!source.isEmpty() && !QFile::copy(source, file)) {
            m_failure = QStringLiteral("cannot copy the test template");
            return;
        }
        m_params.database = file;
    } else {
        if (!postgresConfigured()) {
            m_failure = QStringLiteral("PostgreSQL not configured (TAPBILL_TEST_PG)");
            return;
        }
        if (!s.cleanupRegistered) {
            qAddPostRoutine(dropPgTemplates);
            s.cleanupRegistered = true;
        }
        QString tplName;
        if (install) {
            tplName = s.pgTemplates.value(templateKey);
            if (tplName.isEmpty()) {
                const QString name = uniqueName("tapbill_tpl");
                if (!pgAdmin(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name), &m_failure))
                    return;
                s.pgTemplates.insert(templateKey, name);
                Database tpl;
                if (!tpl.open(pgParams(name))) {
                    m_failure = tpl.error().text;
                    return;
                }
                if (!install(tpl)) {
                    m_failure = QStringLiteral("building the test template failed: ") + tpl.error().text;
                    return;
                }
                // PostgreSQL refuses to copy a database that still has other sessions connected.
                tpl.close();
            }
            tplName = s.pgTemplates.value(templateKey);
        }
        m_pgName = uniqueName("tapbill_t");
        const QString create = tplName.isEmpty()
            ? QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(m_pgName)
            // A file copy of the template: the server's default copies it page by page through its
            // write-ahead log, which costs it about twice the work for these small databases.
            : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(m_pgName, tplName);
        if (!pgAdmin(create, &m_failure)) {
            // An empty name tells the destructor that there is no database to drop.
            m_pgName.clear();
            return;
        }
        m_params = pgParams(m_pgName);
    }
    m_db = std::make_unique<Database>();
    if (!m_db->open(m_params)) {
        m_failure = m_db->error().text;
        m_db.reset();
        return;
    }
    Database::setCurrent(m_db.get());
}

TestDatabase::~TestDatabase()
{
    if (m_db) {
        // A test may have made another database current; that choice is left alone.
        if (Database::current() == m_db.get())
            Database::setCurrent(nullptr);
        // Must come before the drop below, which PostgreSQL refuses while a connection is open.
        m_db->close();
        m_db.reset();
    }
    // The name is tested first because the parameters hold a database name for PostgreSQL too,
    // which must not be taken for a file path.
    if (!m_pgName.isEmpty()) {
        QString ignored;
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_pgName), &ignored);
    } else if (!m_params.database.isEmpty()) {
        QFile::remove(m_params.database);
        QFile::remove(m_params.database + QStringLiteral("-wal"));
        QFile::remove(m_params.database + QStringLiteral("-shm"));
    }
}

} // namespace tapbill::test
