// The databases' answers as the operator reads them: which cause an answer of SQLite or PostgreSQL
// shows, and the detail a message gives (the cause in the office's words, the file named where the
// file is the cause, then the database's own text).

#include "core/rules/database_errors.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

// Registers the enum as a meta type so that it can be a column of a data table. The macro
// specialises a template, so it stands outside any namespace and spells the type in full.
Q_DECLARE_METATYPE(tapbill::DatabaseFault)

class TestDatabaseErrors : public QObject
{
    Q_OBJECT
private slots:
    // Answers as the drivers word them (driver text and database text together).
    void causes_data()
    {
        // Columns are matched to QFETCH by name and type at run time, so a renamed or retyped
        // column here has to change in causes() as well.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<DatabaseFault>("fault");
        using F = DatabaseFault;
        QTest::newRow("SQLite, read-only file") << u"attempt to write a readonly database Unable to fetch row"_s << F::ReadOnly;
        QTest::newRow("PostgreSQL, read-only transaction")
            << u"ERROR:  cannot execute INSERT in a read-only transaction\n(25006) QPSQL: Unable to create query"_s
            << F::ReadOnly;
        QTest::newRow("SQLite, cannot open") << u"unable to open database file Error opening database"_s << F::CannotOpen;
        // Begins with the same words as the read-only answer, "attempt to write a", yet belongs to
        // CannotOpen: the common start must not decide the cause.
        QTest::newRow("SQLite, file replaced")
            << u"attempt to write a database that has been moved Unable to fetch row"_s << F::CannotOpen;
        // The word "disk" stands in three answers with three causes: this one, the full disk and
        // the malformed image. Only the longer phrase tells them apart.
        QTest::newRow("SQLite, disk I/O") << u"disk I/O error Unable to fetch row"_s << F::CannotOpen;
        QTest::newRow("SQLite, full") << u"database or disk is full Unable to fetch row"_s << F::DiskFull;
        QTest::newRow("PostgreSQL, full") << u"ERROR:  could not extend file \"base/16384/2619\": No space left on device"_s
                                          << F::DiskFull;
        QTest::newRow("SQLite, locked") << u"database is locked Unable to fetch row"_s << F::Busy;
        QTest::newRow("PostgreSQL, lock timeout") << u"ERROR:  canceling statement due to lock timeout"_s << F::Busy;
        // A connection that was open and got cut is ConnectionLost; one that could never be made,
        // as in the next two rows, is Unreachable.
        QTest::newRow("PostgreSQL, server restarted")
            << u"FATAL:  terminating connection due to administrator command\nserver closed the connection unexpectedly"_s
            << F::ConnectionLost;
        // "No such file or directory" speaks of the server's socket here, so the answer must not
        // be taken for a database file that cannot be opened.
        QTest::newRow("PostgreSQL, no server on the socket")
            << u"connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: No such file or directory"_s
            << F::Unreachable;
        QTest::newRow("PostgreSQL, nobody at the address")
            << u"could not connect to server: Connection refused\n\tIs the server running on host \"127.0.0.1\"?"_s
            << F::Unreachable;
        QTest::newRow("no connection at all") << u"Driver not loaded Driver not loaded"_s << F::ConnectionLost;
        QTest::newRow("SQLite, not a database") << u"file is not a database Unable to execute statement"_s << F::Damaged;
        QTest::newRow("SQLite, damaged") << u"database disk image is malformed Unable to fetch row"_s << F::Damaged;
        QTest::newRow("PostgreSQL, privilege") << u"ERROR:  permission denied for table jmda"_s << F::NoPermission;
        QTest::newRow("SQLite, duplicate") << u"UNIQUE constraint failed: jmda.code Unable to fetch row"_s << F::Duplicate;
        // The DETAIL line quotes stored data. The cause has to be found in the server's own words,
        // whatever the quoted value contains.
        QTest::newRow("PostgreSQL, duplicate with a Chinese value")
            << u"ERROR:  duplicate key value violates unique constraint \"jmda_pkey\"\nDETAIL:  Key (hm)=(张三) already exists."_s
            << F::Duplicate;
        QTest::newRow("SQLite, empty key") << u"NOT NULL constraint failed: jmda.code"_s << F::MissingValue;
        QTest::newRow("PostgreSQL, too long") << u"ERROR:  value too long for type character varying(8)"_s << F::TooLong;
        // An answer that fits no known cause falls through to Other, and so does a null text in
        // the next row.
        QTest::newRow("a syntax error says nothing more") << u"near \"selec\": syntax error"_s << F::Other;
        QTest::newRow("nothing") << QString() << F::Other;
    }
    void causes()
    {
        QFETCH(QString, answer);
        QFETCH(DatabaseFault, fault);
        QCOMPARE(classifyDatabaseError(answer), fault);
    }

    void details_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("detail");
        // Serves both as the input and as the end of the expected detail, which pins that the
        // database's own text comes back unchanged after the explanation.
        const QString ro = u"attempt to write a readonly database Unable to fetch row"_s;
        QTest::newRow("the file is named")
            << ro << u"/opt/tapbill/tapbill.db"_s
            << u"数据库文件 /opt/tapbill/tapbill.db 只能读取、不能写入，数据没有写入。请检查该文件和它所在的文件夹是否允许写入。\n"_s + ro;
        // With an empty file name the read-only explanation speaks of the server instead of a
        // file; the newline between explanation and answer stays.
        QTest::newRow("on a server no file")
            << u"ERROR:  cannot execute UPDATE in a read-only transaction"_s << QString()
            << u"数据库服务器只允许读取，数据没有写入。\nERROR:  cannot execute UPDATE in a read-only transaction"_s;
        // The cause is Other, so no explanation is put in front and the text comes back alone,
        // without a leading newline.
        QTest::newRow("nothing more to say") << u"near \"x\": syntax error"_s << QString() << u"near \"x\": syntax error"_s;
        // A rule's own refusal is already in the office's words.
        QTest::newRow("the office's words stay") << u"已被使用"_s << QString() << u"已被使用"_s;
        // An answer made only of blanks counts as no answer and gives an empty detail.
        QTest::newRow("blank") << u"  "_s << QString() << QString();
    }
    void details()
    {
        QFETCH(QString, answer);
        QFETCH(QString, file);
        QFETCH(QString, detail);
        QCOMPARE(databaseErrorDetail(answer, file), detail);
    }
};

// Runs the tests under a QCoreApplication, with no need for a display.
QTEST_GUILESS_MAIN(TestDatabaseErrors)
#include "test_database_errors.moc"
