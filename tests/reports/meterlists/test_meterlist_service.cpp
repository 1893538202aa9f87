// The meter list prints' statements on both databases: the date ranges with their whole last day, the
// years of the service-life lists, the three shared ranges as the windows fill them, and typed text
// that is only ever compared.

#include "platform/data/database.h"
#include "reports/meterlists/meterlist_service.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"
#include "meterlistoffice.h"

#include <QSqlQuery>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::meterlisttest;

namespace {

// The rows need their tables first; && keeps the seeding from running when the schema could not be
// installed.
bool installMeters(Database &db)
{
    return test::installFullSchema(db) && seedMeters(db);
}

// Turns "name=value" strings into criteria, so a data row names only the fields it sets. Fields
// left out keep their defaults and a repeated name takes its last value. An unknown name is passed
// over silently, so a misspelt one leaves that limit unset instead of failing here.
MeterListCriteria criteriaOf(const QStringList &pairs)
{
    MeterListCriteria c;
    for (const QString &pair : pairs) {
        const QString name = pair.section(u'=', 0, 0);
        // Takes everything after the first '=', so a value may hold further ones: "code1=a=b"
        // gives "a=b".
        const QString value = pair.section(u'=', 1);
        if (name == u"rq1")
            c.rq1 = QDate::fromString(value, Qt::ISODate);
        else if (name == u"rq2")
            c.rq2 = QDate::fromString(value, Qt::ISODate);
        else if (name == u"code1")
            c.code1 = value;
        else if (name == u"code2")
            c.code2 = value;
        else if (name == u"book1")
            c.book1 = value;
        else if (name == u"book2")
            c.book2 = value;
        else if (name == u"seq1")
            c.seq1 = value;
        else if (name == u"seq2")
            c.seq2 = value;
        else if (name == u"reason")
            c.reason = value;
        else if (name == u"calibre")
            c.calibre = value;
    }
    return c;
}

} // namespace

// Lets the list kind travel as a test data column, which stores its values through Qt's meta-type
// system. The macro has to stand outside any namespace and ahead of the first use as a column.
Q_DECLARE_METATYPE(tapbill::MeterListKind)

class TestMeterListService : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test treats rows added here as global data: each test function below runs once per global
    // row, multiplied by its own data rows. This includes the tests that open no database.
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { test::registerAllTables(); }

    void lists_data()
    {
        QTest::addColumn<MeterListKind>("kind");
        QTest::addColumn<QStringList>("criteria");
        QTest::addColumn<QString>("extra"); // a computed column shown after the number, or none
        QTest::addColumn<QStringList>("expected");
        const QStringList feb{u"rq1=2013-02-01"_s, u"rq2=2013-02-28"_s};
        const QStringList year2014{u"rq1=2014-06-30"_s};
        // The expected order is by change date. 00000002 comes last with 28 February 23:59 and
        // would be lost if the range ended at that day's midnight; 00000005, at 00:00 on 1 March,
        // must stay out.
        QTest::newRow("changes of February, one late on the last day")
            << MeterListKind::Changes << feb << QString()
            << QStringList{u"00000001"_s, u"00000003"_s, u"00000004"_s, u"00000006"_s, u"00000002"_s};
        QTest::newRow("changes by reason") << MeterListKind::Changes << feb + QStringList{u"reason=01"_s} << QString()
                                           << QStringList{u"00000001"_s, u"00000003"_s};
        QTest::newRow("changes by calibre") << MeterListKind::Changes << feb + QStringList{u"calibre=20"_s}
                                            << QString() << QStringList{u"00000003"_s, u"00000002"_s};
        // The book is the first four digits of zbxh: 0101000001 and 0101000002 match, while
        // 0102000001 does not. With book2 empty the range must close at book1 and not run on to
        // later books.
        QTest::newRow("a book alone is exactly that book")
            << MeterListKind::Changes << feb + QStringList{u"book1=0101"_s} << QString()
            << QStringList{u"00000001"_s, u"00000002"_s};
        // 1010 is filled to 1010000000 and used as the upper bound too, so 1010000001 of customer
        // 00000006 is left out although it shares the first four digits.
        QTest::newRow("a four-digit sequence number alone is that one number")
            << MeterListKind::Changes << feb + QStringList{u"seq1=1010"_s} << QString() << QStringList{u"00000004"_s};
        QTest::newRow("a short customer number filled, alone that customer")
            << MeterListKind::Changes << feb + QStringList{u"code1=3"_s} << QString() << QStringList{u"00000003"_s};
        // Pasted into the SQL text, the quote would end the literal and the statement would fail
        // to run. As a bound value it simply matches no customer, hence the empty result.
        QTest::newRow("a quote in a number is compared as typed")
            << MeterListKind::Changes << feb + QStringList{u"code1=O'Brien"_s} << QString()
            << QStringList();
        // Wanted are auto 1 with shbj 0: 00000003 is already approved and 00000004 did not come
        // from the terminal. This list is not in date order, as 00000006 changed on the 16th and
        // 00000002 on the 28th.
        QTest::newRow("handheld changes not yet approved")
            << MeterListKind::HandheldChanges << feb << QString() << QStringList{u"00000002"_s, u"00000006"_s};
        // The number is the years in use less the service life: 4 - 3 = 1 for 00000001 and 9 - 6 =
        // 3 for 00000005. 00000002 has 3 - 3 = 0 years over and is not listed.
        QTest::newRow("past the service life") << MeterListKind::PastLife << year2014 << u"ygsj"_s
                                               << QStringList{u"00000001:1"_s, u"00000005:3"_s};
        // 00000002 appears here with its 3 years although it is not past its life. 00000003, with
        // a service life of 0, and 00000004, without an xyrq, are expected in neither list of
        // years.
        QTest::newRow("years in use") << MeterListKind::YearsInUse << year2014 << u"syq"_s
                                      << QStringList{u"00000001:4"_s, u"00000002:3"_s, u"00000005:9"_s};
        QTest::newRow("installed, one late on the last day")
            << MeterListKind::Installed << QStringList{u"rq1=2013-02-01"_s, u"rq2=2013-03-01"_s} << QString()
            << QStringList{u"00000001"_s, u"00000002"_s};
        QTest::newRow("changed meters, marked only") << MeterListKind::ChangedMeters << feb << QString()
                                                     << QStringList{u"00000002"_s};
    }

    // Takes the typed criteria through the date check, the filling to eight digits and the
    // statement for the open database's dialect, then compares the rows in the order they arrive.
    // A change in sorting therefore fails the test just as a missing row does.
    void lists()
    {
        QFETCH(MeterListKind, kind);
        QFETCH(QStringList, criteria);
        QFETCH(QString, extra);
        QFETCH(QStringList, expected);
        TAPBILL_OPEN_TEST_DB(t, "meterlists", installMeters);
        Database &db = *t.db();
        const MeterListCriteria typed = criteriaOf(criteria);
        QVERIFY(meterListDatesGiven(kind, typed));
        const SqlStatement st = meterListStatement(kind, filledMeterListCriteria(typed, 8, true), db.dialect());
        QSqlQuery q;
        QVERIFY2(db.exec(st.sql, st.params, &q), qPrintable(db.error().text + u"\n"_s + st.sql));
        QStringList rows;
        while (q.next()) {
            QString row = q.value(u"code"_s).toString();
            // Going through text and double makes the number read the same however a database
            // returns it: 3, "3" and "3.00" all become ":3".
            if (!extra.isEmpty())
                row += u':' + QString::number(q.value(extra).toString().toDouble());
            rows << row;
        }
        QCOMPARE(rows, expected);
    }

    // Changes of one day registered in no order of their own print by customer, then as registered.
    void changesOfOneDay()
    {
        TAPBILL_OPEN_TEST_DB(t, "meterlists", installMeters);
        Database &db = *t.db();
        // The second 00000007 is registered after 00000008, so neither insertion order nor a sort
        // by id alone gives the expected 7, 7, 8, 9.
        for (const QString &code : {u"00000009"_s, u"00000007"_s, u"00000008"_s, u"00000007"_s}) {
            QVERIFY2(db.exec(u"INSERT INTO hbjl (code, zbxh, hbrq, yybh, sbxh, auto, shbj) "
                             u"VALUES (:code, '0101000009', :hbrq, '01', '15', 0, 0)"_s,
                             {{u"code"_s, code}, {u"hbrq"_s, QDate(2013, 2, 12).startOfDay()}}),
                     qPrintable(db.error().text));
        }
        MeterListCriteria c;
        // A range of a single day on which the seed has no change, so just the four rows inserted
        // above can come back.
        c.rq1 = c.rq2 = QDate(2013, 2, 12);
        const SqlStatement st = meterListStatement(MeterListKind::Changes, c, db.dialect());
        QSqlQuery q;
        QVERIFY2(db.exec(st.sql, st.params, &q), qPrintable(db.error().text));
        QStringList rows;
        qint64 lastId = 0;
        while (q.next()) {
            const QString code = q.value(u"code"_s).toString();
            // The two changes of 00000007 as they were registered.
            if (!rows.isEmpty() && rows.last() == code)
                QVERIFY(q.value(u"id"_s).toLongLong() > lastId);
            // Set after the check, which needs the id of the row before; the same holds for
            // appending the code to rows.
            lastId = q.value(u"id"_s).toLongLong();
            rows << code;
        }
        QCOMPARE(rows, (QStringList{u"00000007"_s, u"00000007"_s, u"00000008"_s, u"00000009"_s}));
    }

    void filling_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("lauto");
        QTest::addColumn<QStringList>("filled"); // code1 code2 book1 book2 seq1 seq2
        QTest::newRow("empty upper bounds take the lower ones")
            << QStringList{u"code1=12"_s, u"book1=0101"_s, u"seq1=1010"_s} << true
            << QStringList{u"00000012"_s, u"00000012"_s, u"0101"_s, u"0101"_s, u"1010000000"_s, u"1010000000"_s};
        // Without the setting 12 stays 12 and is not padded to 00000012. A lone upper bound is
        // also not copied down: seq1 stays empty while seq2 keeps its number.
        QTest::newRow("numbers kept as typed without the fill setting")
            << QStringList{u"code1=12"_s, u"code2=345"_s, u"seq2=0101000009"_s} << false
            << QStringList{u"12"_s, u"345"_s, QString(), QString(), QString(), u"0101000009"_s};
    }

    void filling()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, lauto);
        QFETCH(QStringList, filled);
        const MeterListCriteria c = filledMeterListCriteria(criteriaOf(typed), 8, lauto);
        // The order of this list must match the expected column. QString counts null and empty as
        // equal, so a field never set and one set to empty text both match QString().
        QCOMPARE((QStringList{c.code1, c.code2, c.book1, c.book2, c.seq1, c.seq2}), filled);
    }

    void datesAreNeeded_data()
    {
        QTest::addColumn<MeterListKind>("kind");
        QTest::addColumn<QStringList>("criteria");
        QTest::addColumn<bool>("given");
        // The lists over a range need both dates, while the lists of years count up to a single
        // day and need rq1 alone.
        QTest::newRow("a range without its end") << MeterListKind::Changes << QStringList{u"rq1=2013-02-01"_s} << false;
        QTest::newRow("one date is enough for the years") << MeterListKind::PastLife
                                                          << QStringList{u"rq1=2014-06-30"_s} << true;
        QTest::newRow("no date") << MeterListKind::YearsInUse << QStringList() << false;
    }

    void datesAreNeeded()
    {
        QFETCH(MeterListKind, kind);
        QFETCH(QStringList, criteria);
        QFETCH(bool, given);
        QCOMPARE(meterListDatesGiven(kind, criteriaOf(criteria)), given);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class; otherwise its meta-object code is not built in.
QTEST_MAIN(TestMeterListService)
#include "test_meterlist_service.moc"
