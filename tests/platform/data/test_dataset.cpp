/*
 * Runs DataSet against real databases, once per SQL dialect, and checks what it reads, how its
 * cursor moves, what it posts and how it filters, sorts and looks up rows. A typical test opens a
 * fixture database, puts a DataSet over a select, drives it through locate, edit, setValue and
 * post, and then asks the database itself, by a plain query, what was stored. Tests that write
 * take a database of their own, while many that just read share one per dialect, so a write in a
 * shared test would disturb later ones. The expected row lists and amounts rest on the fixture's
 * rows, so a change to the fixture data has to be carried through the tables here. Concurrent
 * edits are played by a second connection that writes between the moment of reading and the moment
 * of saving.
 */
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/data/sqltext.h"

#include "datasetfixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <map>

using namespace tapbill;
using namespace Qt::StringLiterals;

// QTest keeps table cells as QVariant, so a type used in addColumn and QFETCH has to be known to
// the meta-type system. Without these two declarations the tables with a FieldType or
// LocateOptions column would not compile.
Q_DECLARE_METATYPE(tapbill::FieldType)
Q_DECLARE_METATYPE(tapbill::DataSet::LocateOptions)

namespace {

// The argument becomes the name of a variable in the test body, which then reaches the connection
// as t.db() and the connection settings as t.params(). Tests that change rows or tables use this
// form.
#define OPEN_FIXTURE(t) TAPBILL_OPEN_TEST_DB(t, u"dataset"_s, fixture::install)

// Tests that only read share one fixture database per dialect (making a database takes a while on
// PostgreSQL); they must leave it as they found it.
#define OPEN_SHARED_FIXTURE()                                                                                  \
    if (test::currentDialect() == Database::Kind::PostgreSQL && !test::postgresConfigured())                   \
        QSKIP("PostgreSQL not configured (TAPBILL_TEST_PG)");                                                   \
    if (!sharedFixture())                                                                                      \
        QFAIL("the shared fixture database could not be made");

// The last digit of each visible bill's code, joined: "1,2,5" — the rows a test expects to see.
QString codes(const DataSet &ds)
{
    // Rows are read by index through valueAt, so the cursor stays where the test put it and recNo
    // or the current value can still be checked afterwards. The index counts the visible rows in
    // their present order, which lets one helper serve both filter and sort tests.
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.valueAt(r, u"code"_s).toString().right(1));
    // With no visible rows the list is empty and the result is an empty text, so a table row
    // expects QString() or u""_s for "nothing found"; the two compare equal.
    return out.join(u',');
}

// Asks the database directly rather than the data set, so a check shows what was really stored and
// not what the data set holds in memory.
QVariant scalar(Database &db, const QString &sql)
{
    return db.scalar(sql);
}

// Compared as a whole, character for character, with lastError() after a refused update, delete or
// batch. A change of wording in the data set has to be made here too.
const QString kChangedElsewhere = u"此记录已被其他用户修改或删除，请刷新后重试！"_s;

// A second workstation on the same database.
std::unique_ptr<Database> otherWorkstation(const test::TestDatabase &t)
{
    // A connection of its own with the same settings as the fixture's. What it writes reaches the
    // same tables without passing through the data set under test, which therefore learns of it
    // from the database alone.
    auto other = std::make_unique<Database>();
    // A failed open gives a null pointer, so callers check the result with QVERIFY before the
    // first statement goes through it.
    if (!other->open(t.params()))
        return nullptr;
    return other;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot of the same name. Since initTestCase_data adds rows as well, the tests are repeated for
// each dialect row, and within that for each row of their own table. Plain members such as
// sharedFixture are not slots and so are not taken for tests.
class TestDataSet : public QObject
{
    Q_OBJECT

    std::map<Database::Kind, std::unique_ptr<test::TestDatabase>> m_shared;

    // Makes the dialect's shared database at the first request and hands the same one out
    // afterwards. Returns null when it could not be made. The skip and the failure stay in the
    // macro, because QSKIP and QFAIL return from the function they stand in and would leave the
    // test running if they stood here.
    Database *sharedFixture()
    {
        auto &slot = m_shared[test::currentDialect()];
        // A database that could not be made stays in its slot as an invalid object. Later tests of
        // the same dialect then fail at the check below without trying to make it again.
        if (!slot)
            slot = std::make_unique<test::TestDatabase>(test::currentDialect(), u"dataset"_s, fixture::install);
        if (!slot->isValid())
            return nullptr;
        // Data sets in these tests are built without naming a database and work on the current
        // one. A test with a database of its own may have run in between, so the shared one is
        // made current again at each call.
        Database::setCurrent(slot->db());
        return slot->db();
    }

private slots:
    // Runs once before the first test, so the declarations are in place before a data set is
    // opened.
    void initTestCase() { fixture::declare(); }
    // This is the global data table of Qt Test: each row repeats the tests, and
    // test::currentDialect() is asked inside a test for the dialect in hand.
    void initTestCase_data() { test::addDialects(); }
    // The map owns the shared databases, so they have to outlive the last test that borrowed a
    // pointer from sharedFixture(). Clearing it after the last test meets that.
    void cleanupTestCase() { m_shared.clear(); }

    // --- reading

    void fieldTypesComeFromDeclarations_data()
    {
        // One table row describes one column of one statement. The statements fall into three
        // groups: a plain table, a select with aliases, and a join with an expression, where the
        // type is known but the column is not posted.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("field");
        QTest::addColumn<FieldType>("type");
        // The width in characters for texts. Types without a width, and texts without a limit such
        // as the memo, expect 0.
        QTest::addColumn<int>("size");
        // A scale of -1 means that the row makes no claim about decimals, and the test then leaves
        // that comparison out. Amount columns differ in scale: 2 for sfje, 3 for sl, 4 for price.
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("posted");
        const QString bill = u"select * from bill"_s;
        QTest::newRow("text width") << bill << u"code"_s << FieldType::String << 10 << -1 << true;
        QTest::newRow("amount") << bill << u"sfje"_s << FieldType::Money << 0 << 2 << true;
        QTest::newRow("three decimals") << bill << u"sl"_s << FieldType::Money << 0 << 3 << true;
        QTest::newRow("date") << bill << u"rq"_s << FieldType::Date << 0 << -1 << true;
        QTest::newRow("date-time") << bill << u"cbrq"_s << FieldType::DateTime << 0 << -1 << true;
        QTest::newRow("flag") << bill << u"jtbz"_s << FieldType::Boolean << 0 << -1 << true;
        QTest::newRow("identity") << bill << u"id"_s << FieldType::LargeInt << 0 << -1 << true;
        QTest::newRow("float") << bill << u"bl"_s << FieldType::Float << 0 << -1 << true;
        QTest::newRow("memo") << bill << u"bz"_s << FieldType::String << 0 << -1 << true;
        // An alias must lead back to the column behind it: lb takes the width 4 of yslb, and both
        // price and dj take the scale 4 of the one price column. Both stay posted, although they
        // write to the same place.
        const QString rate = u"select yslb as lb,yhlb,price,fjf,price as dj from rate order by yslb"_s;
        QTest::newRow("alias of a key") << rate << u"lb"_s << FieldType::String << 4 << -1 << true;
        QTest::newRow("price") << rate << u"price"_s << FieldType::Money << 0 << 4 << true;
        QTest::newRow("second alias of price") << rate << u"dj"_s << FieldType::Money << 0 << 4 << true;
        const QString plain = u"select * from plain"_s;
        QTest::newRow("catalog numeric") << plain << u"n"_s << FieldType::Money << 0 << 2 << true;
        QTest::newRow("catalog smallint") << plain << u"s"_s << FieldType::Integer << 0 << -1 << true;
        QTest::newRow("catalog varchar") << plain << u"k"_s << FieldType::String << 8 << -1 << true;
        QTest::newRow("catalog double") << plain << u"f"_s << FieldType::Float << 0 << -1 << true;
        QTest::newRow("catalog date") << plain << u"d"_s << FieldType::Date << 0 << -1 << true;
        // yhlb comes from the second table: it keeps its type and width but is not posted, since
        // the update table is mmk. The tag expression has no column behind it, so it is text
        // without a width and is not posted either.
        const QString join = u"select m.dm, m.xm, r.yhlb, m.xm || '*' as tag from mmk m left join rate r on r.yslb = '01'"_s;
        QTest::newRow("joined column typed") << join << u"yhlb"_s << FieldType::String << 20 << -1 << false;
        QTest::newRow("expression") << join << u"tag"_s << FieldType::String << 0 << -1 << false;
    }

    void fieldTypesComeFromDeclarations()
    {
        QFETCH(QString, sql);
        QFETCH(QString, field);
        QFETCH(FieldType, type);
        QFETCH(int, size);
        QFETCH(int, scale);
        QFETCH(bool, posted);
        OPEN_SHARED_FIXTURE();
        DataSet ds(sql);
        // A join names no update table by itself, so the test names it before opening. The posted
        // flag is expected to be false for columns that do not belong to that table.
        if (sql.contains(u"join"))
            ds.setUpdateTable(u"mmk"_s);
        QVERIFY2(ds.open(), qPrintable(ds.lastError()));
        Field *f = ds.field(field.toUpper()); // names without regard to case
        QVERIFY(f);
        QCOMPARE(f->type(), type);
        QCOMPARE(f->size(), size);
        if (scale >= 0)
            QCOMPARE(f->scale(), scale);
        QCOMPARE(f->isPosted(), posted);
    }

    void valuesReadExactly()
    {
        // The expected values are those of bills 1, 3 and 5 of the fixture, read through the typed
        // accessors. Bill 5 is the one with Null in its name, amount and date.
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY2(ds.open(), qPrintable(ds.lastError()));
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(ds.fieldByName(u"sfje"_s).asMoney(), Money::parse(u"12.30").value());
        // Without a display format an amount shows no trailing zeros, so the stored 12.30 appears
        // as 12.3 while the amount itself stays exact.
        QCOMPARE(ds.fieldByName(u"sfje"_s).displayText(), u"12.3"_s);
        QCOMPARE(ds.fieldByName(u"rq"_s).asDate(), QDate(2012, 1, 15));
        QCOMPARE(ds.fieldByName(u"cbrq"_s).displayText(), u"2012-01-15"_s); // midnight shows the date alone
        QVERIFY(ds.fieldByName(u"jtbz"_s).asBoolean());
        QCOMPARE(ds.value(u"CODE"_s).toString(), u"00000001"_s);
        QVERIFY(ds.setRecNo(3));
        // 7.05 has no exact binary form. Comparing it as Money shows that no rounding crept in on
        // the way from the database.
        QCOMPARE(ds.fieldByName(u"sfje"_s).asMoney(), Money::parse(u"7.05").value());
        QVERIFY(ds.setRecNo(5));
        QVERIFY(ds.fieldByName(u"hm"_s).isNull());
        QVERIFY(ds.fieldByName(u"sfje"_s).isNull());
        QVERIFY(ds.fieldByName(u"rq"_s).isNull());
        // A Null shows as an empty text rather than as some default date.
        QCOMPARE(ds.fieldByName(u"rq"_s).displayText(), QString());

        DataSet plain(u"select * from plain"_s);
        QVERIFY(plain.open());
        QCOMPARE(plain.fieldByName(u"d"_s).asDate(), QDate(2020, 2, 29));
        QCOMPARE(plain.fieldByName(u"n"_s).asMoney(), Money::parse(u"1.25").value());

        // A missing name gives an inert field and an error, not a crash.
        QVERIFY(ds.fieldByName(u"nosuch"_s).isNull());
        // The field given for an unknown name is no field of the row, so a value set on it is
        // refused with false. Callers may chain on fieldByName without a null check, whereas
        // field() returns a pointer that is checked.
        QVERIFY(!ds.fieldByName(u"nosuch"_s).setValue(1));
        QVERIFY(!ds.lastError().isEmpty());
    }

    // Each kind of stored value read into each type of field: whole numbers, decimals and texts into
    // amounts, flags, numbers, dates and texts, with Null and empty text apart. `rows` are the values
    // of the rows in order ("" an empty text, a null string a Null); the rows of one statement may
    // hold values of different kinds.
    void storedValuesReadIntoTheirFieldType_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QStringList>("rows");
        // A default-made QString is null, while u""_s is empty but not null. The table uses this
        // difference to tell an expected Null from an expected empty text, so an empty literal
        // must not be put in its place.
        const QString none;
        QTest::newRow("whole number as amount") << u"select 12 as v"_s << FieldType::Money << QStringList{u"12"_s};
        QTest::newRow("decimal as amount") << u"select 7.05 as v"_s << FieldType::Money << QStringList{u"7.05"_s};
        QTest::newRow("negative decimal as amount") << u"select -0.3 as v"_s << FieldType::Money << QStringList{u"-0.3"_s};
        QTest::newRow("text as amount") << u"select '12.345' as v"_s << FieldType::Money << QStringList{u"12.345"_s};
        QTest::newRow("whole number as float") << u"select 3 as v"_s << FieldType::Float << QStringList{u"3"_s};
        QTest::newRow("decimal as float") << u"select 2.5 as v"_s << FieldType::Float << QStringList{u"2.5"_s};
        // The rows of a union come in no promised order, so the extra column k numbers them and
        // the statement sorts by it. The other rows of the table that use a union do the same.
        QTest::newRow("whole number as flag")
            << u"select 1 as k, 1 as v union all select 2, 0 order by k"_s << FieldType::Boolean
            << QStringList{u"true"_s, u"false"_s};
        QTest::newRow("whole number as text") << u"select 42 as v"_s << FieldType::String << QStringList{u"42"_s};
        QTest::newRow("text as whole number") << u"select '17' as v"_s << FieldType::LargeInt << QStringList{u"17"_s};
        // This is 2^53 + 1, the first whole number a double cannot hold. A detour through floating
        // point would give 9007199254740992 and the comparison would fail.
        QTest::newRow("large whole number")
            << u"select 9007199254740993 as v"_s << FieldType::LargeInt << QStringList{u"9007199254740993"_s};
        QTest::newRow("plain text") << u"select 'abc 01' as v"_s << FieldType::String << QStringList{u"abc 01"_s};
        QTest::newRow("Chinese text") << u"select '水费 A栋' as v"_s << FieldType::String << QStringList{u"水费 A栋"_s};
        QTest::newRow("Latin-1 text") << u"select 'café' as v"_s << FieldType::String << QStringList{u"café"_s};
        QTest::newRow("empty text is no Null")
            << u"select 1 as k, '' as v union all select 2, null order by k"_s << FieldType::String
            << QStringList{u""_s, none};
        QTest::newRow("date text") << u"select '2012-01-15' as v"_s << FieldType::Date << QStringList{u"2012-01-15"_s};
        // The last three digits must survive: 05.250 seconds has to come back as 250 milliseconds.
        QTest::newRow("date-time text to the millisecond")
            << u"select '2012-01-15 08:30:05.250' as v"_s << FieldType::DateTime
            << QStringList{u"2012-01-15 08:30:05.250"_s};
        // A text that is no date reads as Null and the data set still opens. An amount out of
        // range is treated more strictly and stops the opening.
        QTest::newRow("no date") << u"select 'soon' as v"_s << FieldType::Date << QStringList{none};
        // SQLite types each value rather than the column, so one result can give a whole number, a
        // decimal and a Null in turn. The conversion therefore has to look at the value of each
        // row and not settle on the kind seen first.
        QTest::newRow("rows of different kinds as amounts")
            << u"select 1 as k, 12 as v union all select 2, 7.05 union all select 3, null "
               u"union all select 4, 0.1 order by k"_s
            << FieldType::Money << QStringList{u"12"_s, u"7.05"_s, none, u"0.1"_s};
    }

    void storedValuesReadIntoTheirFieldType()
    {
        QFETCH(QString, select);
        QFETCH(FieldType, type);
        QFETCH(QStringList, rows);
        OPEN_SHARED_FIXTURE();
        DataSet ds(select);
        // The type is declared before open(), because the values are converted as they are loaded.
        // An expression such as 12 as v has no table column to take a type from.
        ds.declareField(u"v"_s)->setDataType(type);
        QVERIFY2(ds.open(), qPrintable(ds.lastError()));
        QCOMPARE(ds.recordCount(), int(rows.size()));
        int at = 0;
        // The counter runs beside the cursor so that each record meets its expected text. The
        // record count was compared with the list before, which keeps rows.at(at) within its
        // bounds.
        for (ds.first(); !ds.eof(); ds.next(), ++at) {
            const Field &f = ds.fieldByName(u"v"_s);
            const QString &want = rows.at(at);
            const QByteArray where = "row " + QByteArray::number(at + 1);
            // Null is compared first and on its own, because a Null read through a typed accessor
            // could pass for a zero or an empty text. The message names the row, since one
            // statement may give several.
            QVERIFY2(f.isNull() == want.isNull(), where.constData());
            if (want.isNull())
                continue;
            // Each type is read through its own accessor and the expected text is parsed into the
            // same type. The exact comparison of floats holds because 3 and 2.5 have exact binary
            // forms.
            switch (type) {
            case FieldType::Money:
                QCOMPARE(f.asMoney(), Money::parse(want).value());
                break;
            case FieldType::Float:
                QCOMPARE(f.asFloat(), want.toDouble());
                break;
            case FieldType::Boolean:
                QCOMPARE(f.asBoolean(), want == u"true");
                break;
            case FieldType::LargeInt:
                QCOMPARE(f.asLargeInt(), want.toLongLong());
                break;
            case FieldType::Date:
                QCOMPARE(f.asDate(), QDate::fromString(want, Qt::ISODate));
                break;
            case FieldType::DateTime:
                QCOMPARE(f.asDateTime(), QDateTime::fromString(want, u"yyyy-MM-dd HH:mm:ss.zzz"_s));
                break;
            default:
                QCOMPARE(f.asString(), want);
                break;
            }
        }
    }

    void failingStatementReportsDatabaseText()
    {
        OPEN_FIXTURE(t);
        // A failed open must leave the data set closed and pass on the database's own message,
        // which names the missing table.
        DataSet ds(u"select * from no_such_table"_s);
        QVERIFY(!ds.open());
        QVERIFY(!ds.isActive());
        QVERIFY(ds.lastError().contains(u"no_such_table"));
        // On PostgreSQL a failed statement inside an open transaction makes the following ones
        // fail as well. A second data set that opens normally shows that the connection was left
        // in working order.
        DataSet next(u"select * from mmk"_s);
        QVERIFY2(next.open(), qPrintable(next.lastError()));
    }

    void parametersAreBoundAndKept()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill where cyear = :y and cmonth = :m order by id"_s);
        // The names come in the order of their appearance in the statement and without the colon.
        QCOMPARE(ds.paramNames(), (QStringList{u"y"_s, u"m"_s}));
        ds.setParam(u"y"_s, 2012);
        // The leading colon is accepted too and means the same parameter m. If it were taken as
        // part of the name, m would stay unset and the month would not select bills 2 and 5.
        ds.setParam(u":m"_s, 2);
        QVERIFY2(ds.open(), qPrintable(ds.lastError()));
        QCOMPARE(codes(ds), u"2,5"_s);
        // The values stay with the data set, so a reopen needs no new setParam calls.
        QVERIFY(ds.reopen());
        QCOMPARE(codes(ds), u"2,5"_s);
        // The value of y given to the old statement also serves the new one. With 2012 and no
        // month, bills 1, 2, 3 and 5 are found; bill 4 belongs to 2011.
        ds.setSql(u"select * from bill where cyear = :y order by id"_s);
        QVERIFY(!ds.isActive()); // a new statement closes the data set
        QVERIFY(ds.open());
        QCOMPARE(codes(ds), u"1,2,3,5"_s);

        // Texts with quotes and dates reach the database as bound values.
        DataSet byName(u"select * from bill where hm = :h"_s);
        // The quote in the name would end a text literal if the value were pasted into the
        // statement.
        byName.setParam(u"h"_s, u"Smith O'Brien"_s);
        QVERIFY(byName.open());
        QCOMPARE(codes(byName), u"4"_s);
        DataSet byDate(u"select * from bill where rq >= :d order by id"_s);
        // Bill 5 has no date, and a comparison with Null is not true in SQL, so just bills 2 and 3
        // are left from February on.
        byDate.setParam(u"d"_s, QDate(2012, 2, 1));
        QVERIFY(byDate.open());
        QCOMPARE(codes(byDate), u"2,3"_s);
    }

    // Each bound value lands in its own place: a name used twice, text that merely looks like a
    // parameter and values outside ASCII.
    void boundValuesReachTheirPlaces_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("codes");
        // The name m stands in two places and both must get the value 1. The condition then reads
        // month 1 or month 2, which gives bill 1 and bills 2 and 5.
        QTest::newRow("one name in two places")
            << u"select * from bill where cyear = :y and (cmonth = :m or cmonth = :m + 1) order by id"_s
            << QVariantMap{{u"y"_s, 2012}, {u"m"_s, 1}} << u"1,2,5"_s;
        // Text inside quotes is no parameter, and neither is the double colon in 'a::b'. Just the
        // last :y is bound; with 2011 it leaves bill 4, and the two literals must come back
        // unchanged.
        QTest::newRow("colons inside quotes")
            << u"select code, ':y' as lit, 'a::b' as cast_like from bill where coalesce(hm, '') <> ':y' and cyear = :y"_s
            << QVariantMap{{u"y"_s, 2011}} << u"4"_s;
        QTest::newRow("chinese text") << u"select * from bill where hm = :h"_s << QVariantMap{{u"h"_s, u"李四"_s}}
                                      << u"2"_s;
        // The Null carries the type QString instead of being an untyped QVariant. Both sides of
        // the comparison become '' through coalesce, so the bill without a name is found.
        QTest::newRow("null value") << u"select * from bill where coalesce(hm, '') = coalesce(:h, '')"_s
                                    << QVariantMap{{u"h"_s, QVariant(QMetaType::fromType<QString>())}} << u"5"_s;
        QTest::newRow("money") << u"select * from bill where sfje = :je"_s << QVariantMap{{u"je"_s, fixture::money("7.05")}}
                               << u"3"_s;
        // A year without bills gives an empty list of codes, but the data set still opens and
        // knows its columns.
        QTest::newRow("no rows") << u"select * from bill where cyear = :y"_s << QVariantMap{{u"y"_s, 1999}} << QString();
    }

    void boundValuesReachTheirPlaces()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, codes);
        OPEN_SHARED_FIXTURE();
        DataSet ds(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            ds.setParam(it.key(), it.value());
        QVERIFY2(ds.open(), qPrintable(ds.lastError()));
        // The fetched variable is also called codes and hides the helper, hence the leading :: to
        // reach the function.
        QCOMPARE(::codes(ds), codes);
        QVERIFY(ds.field(u"code"_s)); // the columns are there even without rows
        // Only the statement with the quoted colons has the columns lit and cast_like. They are
        // read back to see that the search for parameters did not alter the literals.
        if (sql.contains(u"lit")) {
            QCOMPARE(ds.fieldByName(u"lit"_s).asString(), u":y"_s);
            QCOMPARE(ds.fieldByName(u"cast_like"_s).asString(), u"a::b"_s);
        }
    }

    // Values no declaration types (counts, sums, the largest text) and a moment with more decimals of
    // the second than a data set keeps.
    void computedValuesAndFineMoments()
    {
        OPEN_FIXTURE(t);
        // The bills of 2012 are 1, 2, 3 and 5, so the count is 4. The sum leaves out the Null of
        // bill 5: 12.30 + 100 + 7.05 = 119.35.
        DataSet sums(u"select count(*) as n, sum(sfje) as total, min(hm) as first from bill where cyear = :y"_s);
        sums.setParam(u"y"_s, 2012);
        QVERIFY2(sums.open(), qPrintable(sums.lastError()));
        QCOMPARE(sums.fieldByName(u"n"_s).asInteger(), 4);
        QCOMPARE(sums.fieldByName(u"total"_s).asMoney(), Money::parse(u"119.35").value());
        // By code point 张 (U+5F20) comes before 李 (U+674E) and 王 (U+738B), which makes 张三 the
        // smallest text here. The data set's own sort goes by pinyin instead and puts 李四 first.
        QCOMPARE(sums.fieldByName(u"first"_s).asString(), u"张三"_s);

        QVERIFY(t.db()->exec(u"UPDATE bill SET cbrq = '2012-06-01 10:20:30.123456' WHERE code = '00000001'"_s));
        DataSet moment(u"select cbrq from bill where code = :c"_s);
        moment.setParam(u"c"_s, u"00000001"_s);
        QVERIFY2(moment.open(), qPrintable(moment.lastError()));
        // The stored .123456 is kept as 123 milliseconds; the further digits are dropped.
        QCOMPARE(moment.fieldByName(u"cbrq"_s).asDateTime(), QDateTime(QDate(2012, 6, 1), QTime(10, 20, 30, 123)));
    }

    // A statement that fails after some rows were sent leaves nothing half read, and the connection
    // goes on working.
    void failureAfterTheFirstRows()
    {
        OPEN_SHARED_FIXTURE();
        const bool server = test::currentDialect() == Database::Kind::PostgreSQL;
        // With m = 3 the first two bills give 10 / -2 = -5 and 10 / -1 = -10, and the third
        // divides by zero. The error thus comes after rows that could be computed, and the data
        // set must not keep those.
        DataSet ds(u"select code, 10 / (cmonth - :m) as q from bill order by id"_s);
        ds.setParam(u"m"_s, 3);
        if (server) {
            QVERIFY(!ds.open()); // the third bill divides by zero
            QVERIFY(!ds.isActive());
            QVERIFY2(ds.lastError().contains(u"division by zero"), qPrintable(ds.lastError()));
        } else {
            QVERIFY(ds.open()); // SQLite divides by zero into Null
        }
        // Another statement with a parameter on the same connection shows that no remains of the
        // failed one are read as its result.
        DataSet next(u"select * from bill where cyear = :y order by id"_s);
        next.setParam(u"y"_s, 2011);
        QVERIFY2(next.open(), qPrintable(next.lastError()));
        QCOMPARE(::codes(next), u"4"_s);
    }

    // --- cursor

    void navigationFollowsBofEofRules()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        // A closed data set stands on record 0 and does not move. Record numbers of an open one
        // start at 1.
        QCOMPARE(ds.recNo(), 0);
        QVERIFY(!ds.next());
        QVERIFY(ds.open());
        QCOMPARE(ds.recNo(), 1);
        // An open with rows puts the cursor on the first of them and sets bof without an extra
        // call to first().
        QVERIFY(ds.bof());
        QVERIFY(!ds.eof());
        QVERIFY(!ds.prior()); // already first
        QVERIFY(ds.bof());
        QVERIFY(ds.next());
        QVERIFY(!ds.bof());
        QVERIFY(ds.last());
        // last() sets eof at once, although the cursor stands on a valid row. A loop that tests
        // eof therefore has to begin with first(), or it would end before its first pass.
        QVERIFY(ds.eof());
        QCOMPARE(ds.recNo(), 5);
        int seen = 0;
        for (ds.first(); !ds.eof(); ds.next())
            ++seen;
        QCOMPARE(seen, 5);
        QCOMPARE(ds.recNo(), 5); // next() on the last row sets eof without moving
        // The cursor is already on row 5, so a step of 10 goes nowhere and gives false. The step
        // of -10 stops at row 1 and gives true, because the cursor did move, if not by the full
        // distance.
        QVERIFY(!ds.moveBy(10));
        QVERIFY(ds.moveBy(-10));
        QCOMPARE(ds.recNo(), 1);

        DataSet empty(u"select * from bill where 1 = 0"_s);
        QVERIFY(empty.open());
        QVERIFY(empty.isEmpty());
        QCOMPARE(empty.recNo(), 0);
        // With no rows both ends are reached at once, so a loop from first() until eof runs zero
        // times.
        QVERIFY(empty.bof() && empty.eof());
        QVERIFY(!empty.first());
    }

    void recordNumberTolerance_data()
    {
        // Unlike moveBy, which goes as far as it can, setRecNo refuses a number outside 1 to 5 and
        // leaves the cursor alone.
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<int>("after");
        QTest::newRow("inside") << 4 << true << 4;
        QTest::newRow("last") << 5 << true << 5;
        QTest::newRow("zero stays") << 0 << false << 2;
        QTest::newRow("negative stays") << -3 << false << 2;
        QTest::newRow("past the end stays") << 6 << false << 2;
    }

    void recordNumberTolerance()
    {
        QFETCH(int, target);
        QFETCH(bool, moved);
        QFETCH(int, after);
        OPEN_SHARED_FIXTURE();
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        // Starting from row 2 makes a wrong move visible: pulling a bad number to the nearest
        // valid one would end on row 1 or row 5, and both differ from 2.
        QVERIFY(ds.setRecNo(2));
        QCOMPARE(ds.setRecNo(target), moved);
        QCOMPARE(ds.recNo(), after);
    }

    void bookmarksSurviveSortAndFilter()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        QVERIFY(ds.setRecNo(3));
        // The bookmark belongs to the record and not to its position, so it must still lead to
        // bill 3 after the rows were put in another order and the cursor moved away.
        const DataSet::Bookmark mark = ds.bookmark();
        QVERIFY(ds.setSort(u"sfje desc"_s));
        QVERIFY(ds.first());
        QVERIFY(ds.gotoBookmark(mark));
        QCOMPARE(ds.value(u"code"_s).toString(), u"00000003"_s);
        // The filter leaves just bill 4. A bookmark on a hidden row counts as invalid for that
        // time and works again once the filter is off.
        QVERIFY(ds.setFilter(u"cyear = 2011"_s));
        QVERIFY(ds.setFiltered(true));
        QVERIFY(!ds.bookmarkValid(mark)); // filtered out
        QVERIFY(ds.setFiltered(false));
        QVERIFY(ds.gotoBookmark(mark));
        QVERIFY(ds.reopen());
        // A reopen loads new rows, and a mark taken on the old ones no longer fits. Code that
        // wants to return to a record after a reopen has to locate it by a key.
        QVERIFY(!ds.bookmarkValid(mark));
    }

    // --- editing and posting

    void appendTakesDefaultsAndReadsBackIdentity()
    {
        OPEN_FIXTURE(t);
        // Clock::today() gives this date for as long as the object lives, so the default set in
        // the new-record handler can be compared with a fixed day.
        test::FixedClock clock(QDate(2013, 5, 6));
        DataSet ds(u"select * from bill order by id"_s);
        // The handler runs inside append(), when the new row already takes values. What it sets
        // belongs to the row but does not mark it as modified, and that mark decides whether
        // leaving the row posts it.
        ds.setOnNewRecord([](DataSet &d) {
            d.setValue(u"rq"_s, Clock::today());
            d.setValue(u"cyear"_s, 2013);
        });
        QVERIFY(ds.open());
        QVERIFY(ds.append());
        QCOMPARE(ds.state(), DataSet::State::Insert);
        // The new row counts from the moment of append(), before anything was written: the five
        // bills of the fixture and this one make six.
        QCOMPARE(ds.recordCount(), 6);
        QCOMPARE(ds.recNo(), 6);
        QCOMPARE(ds.fieldByName(u"rq"_s).asDate(), QDate(2013, 5, 6));
        QVERIFY(!ds.isModified()); // defaults are no change of the operator's
        QVERIFY(ds.setValue(u"code"_s, u"00000009"_s));
        // A text is converted to the field's type when it is set, so 8.5 becomes an amount here.
        QVERIFY(ds.setValue(u"sfje"_s, u"8.5"_s));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        QCOMPARE(ds.state(), DataSet::State::Browse);
        // The statement set no id; the database gave it during the post and the data set read it
        // back into the row. Without that a later edit of the row could not find it by its key.
        const qlonglong id = ds.fieldByName(u"id"_s).asLargeInt();
        QVERIFY(id > 5);
        // The flag left empty took the column's default, and the row shows it.
        QVERIFY(!ds.fieldByName(u"jtbz"_s).isNull());
        QVERIFY(!ds.fieldByName(u"jtbz"_s).asBoolean());
        QCOMPARE(scalar(*t.db(), u"select code from bill where id = %1"_s.arg(id)).toString(), u"00000009"_s);
        QCOMPARE(Database::readDate(scalar(*t.db(), u"select rq from bill where id = %1"_s.arg(id))), QDate(2013, 5, 6));
    }

    void leavingNewRowPostsOnlyWhenTouched()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from mmk order by dm"_s);
        // The default makes the row non-empty without touching it. The test would otherwise not
        // tell "has values" from "was changed by the operator".
        ds.setOnNewRecord([](DataSet &d) { d.setValue(u"lsh"_s, 1); });
        QVERIFY(ds.open());
        QVERIFY(ds.append());
        // A move of the cursor ends editing. For an unmodified new row this means dropping it, so
        // neither the data set nor the table grows beyond three rows.
        QVERIFY(ds.first()); // untouched: dropped
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(scalar(*t.db(), u"select count(*) from mmk"_s).toInt(), 3);
        QVERIFY(ds.append());
        QVERIFY(ds.setValue(u"dm"_s, u"004"_s));
        // The same move posts the row once a value was set after append(). The count in the table
        // goes to 4 without an explicit post().
        QVERIFY(ds.first()); // touched: posted
        QCOMPARE(ds.recordCount(), 4);
        QCOMPARE(scalar(*t.db(), u"select count(*) from mmk"_s).toInt(), 4);
    }

    void cancelRestores_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("edit") << false;
        QTest::newRow("insert") << true;
    }

    void cancelRestores()
    {
        QFETCH(bool, inserting);
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        int cancels = 0;
        ds.setAfterCancel([&cancels](DataSet &) { ++cancels; });
        QVERIFY(ds.open());
        QVERIFY(ds.setRecNo(3));
        // The one test serves both ways of editing. In the insert case the new row takes place 3
        // for the moment, and cancel has to remove it and bring 王五 back under the cursor.
        QVERIFY(inserting ? ds.insert() : ds.edit());
        QVERIFY(ds.setValue(u"hm"_s, u"改动"_s));
        QVERIFY(ds.cancel());
        // The hook runs exactly once per cancel, which matters where it does more work, such as
        // dropping a batch.
        QCOMPARE(cancels, 1);
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(ds.recNo(), 3);
        QCOMPARE(ds.value(u"hm"_s).toString(), u"王五"_s);
        QCOMPARE(scalar(*t.db(), u"select count(*) from bill where hm = '改动'"_s).toInt(), 0);
    }

    void postWritesThroughAliases_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("keyValue");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        // The select names dm as dh, so the data set knows the key by its alias while the update
        // has to use the real column name.
        const QString login = u"select dm as dh,xm,pw as pw,cnje,lsh from mmk order by dm"_s;
        const QString rate = u"select yslb as lb,yhlb,price,fjf,price as dj from rate order by yslb"_s;
        QTest::newRow("name of an aliased key")
            << login << u"dh"_s << u"002"_s << u"xm"_s << u"李小四"_s << u"select xm from mmk where dm = '002'"_s << u"李小四"_s;
        QTest::newRow("changed key")
            << login << u"dh"_s << u"002"_s << u"dh"_s << u"009"_s << u"select xm from mmk where dm = '009'"_s << u"李四"_s;
        // The row looked up under the old key must be gone. Together with the row before it this
        // shows that a changed key renames the record and does not leave a second one.
        QTest::newRow("old key gone")
            << login << u"dh"_s << u"002"_s << u"dh"_s << u"009"_s << u"select count(*) from mmk where dm = '002'"_s << u"0"_s;
        // Both price and dj stand for the column price. A change made through the second name has
        // to reach the column as well.
        QTest::newRow("second alias reaches the column")
            << rate << u"lb"_s << u"01"_s << u"dj"_s << u"2.1"_s << u"select price from rate where yslb = '01'"_s << u"2.1"_s;
        QTest::newRow("the column itself")
            << rate << u"lb"_s << u"02"_s << u"price"_s << u"3.25"_s << u"select price from rate where yslb = '02'"_s << u"3.25"_s;
        QTest::newRow("aliased key of rate")
            << rate << u"lb"_s << u"02"_s << u"lb"_s << u"07"_s << u"select yhlb from rate where yslb = '07'"_s << u"行政事业"_s;
    }

    void postWritesThroughAliases()
    {
        QFETCH(QString, sql);
        QFETCH(QString, keyField);
        QFETCH(QString, keyValue);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        OPEN_FIXTURE(t);
        DataSet ds(sql);
        QVERIFY2(ds.open(), qPrintable(ds.lastError()));
        // The row is found by the name the field has in the data set, while the check statement
        // below uses the names of the table.
        QVERIFY(ds.locate(keyField, keyValue));
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(field, value));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        const QVariant got = scalar(*t.db(), check);
        // An amount is compared as Money, so 2.1 and 2.10 count as equal whatever form the
        // database returns. Other values are compared as text.
        if (ds.field(field)->type() == FieldType::Money)
            QCOMPARE(Money::fromVariant(got), Money::parse(expected).value());
        else
            QCOMPARE(got.toString(), expected);
    }

    void fieldsOfOneColumnAgreeAfterPost()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select yslb as lb,yhlb,price,fjf,price as dj from rate order by yslb"_s);
        QVERIFY(ds.open());
        QVERIFY(ds.edit());
        // Two fields of one column hold different values before the post, 9 and 2.2. One column
        // can take one value, so the order of the changes decides.
        QVERIFY(ds.setValue(u"price"_s, u"9"_s));
        QVERIFY(ds.setValue(u"dj"_s, u"2.2"_s)); // changed last: this one is written
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        QCOMPARE(Money::fromVariant(scalar(*t.db(), u"select price from rate where yslb = '01'"_s)), Money::parse(u"2.2").value());
        // After the post both fields show 2.2. The 9 typed first must not stay visible, since the
        // table does not hold it.
        QCOMPARE(ds.fieldByName(u"price"_s).asMoney(), Money::parse(u"2.2").value());
        QCOMPARE(ds.fieldByName(u"dj"_s).asMoney(), Money::parse(u"2.2").value());
    }

    void refusedPostKeepsTheRow()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select dm as dh,xm,pw as pw,cnje,lsh from mmk order by dm"_s);
        QVERIFY(ds.open());
        // The refusal must leave the operator's work in place: the row stays in Insert state with
        // its values, so that one corrected key is enough to post it.
        QVERIFY(ds.append());
        QVERIFY(ds.setValue(u"dh"_s, u"001"_s)); // exists
        QVERIFY(ds.setValue(u"xm"_s, u"重复"_s));
        QVERIFY(!ds.post());
        QVERIFY(!ds.lastError().isEmpty());
        // 23505 is the PostgreSQL code for a violated unique constraint. It is checked for that
        // dialect alone.
        if (test::currentDialect() == Database::Kind::PostgreSQL)
            QCOMPARE(ds.lastErrorCode(), u"23505"_s);
        QCOMPARE(ds.state(), DataSet::State::Insert);
        QCOMPARE(ds.value(u"dh"_s).toString(), u"001"_s);
        QCOMPARE(ds.value(u"xm"_s).toString(), u"重复"_s);
        QVERIFY(ds.setValue(u"dh"_s, u"004"_s));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        QCOMPARE(scalar(*t.db(), u"select xm from mmk where dm = '004'"_s).toString(), u"重复"_s);
    }

    void otherTablesAndExpressionsAreNeverPosted()
    {
        OPEN_FIXTURE(t);
        const QString sql = u"select m.dm, m.xm, r.yhlb, m.xm || '*' as tag from mmk m left join rate r on r.yslb = '01' order by m.dm"_s;
        {
            DataSet ds(sql);
            QVERIFY(ds.open());
            // Editing is still allowed without an update table, but the post fails and the row
            // stays in Edit state.
            QVERIFY(ds.updateTable().isEmpty()); // a join names no table of its own
            QVERIFY(ds.edit());
            QVERIFY(ds.setValue(u"xm"_s, u"甲"_s));
            QVERIFY(!ds.post()); // nowhere to write: said so, not pretended
            QCOMPARE(ds.state(), DataSet::State::Edit);
        }
        DataSet ds(sql);
        ds.setUpdateTable(u"mmk"_s);
        QVERIFY(ds.open());
        // Once the update table is named, its key dm is found and serves to address the row in the
        // update.
        QCOMPARE(ds.keyFields(), QStringList{u"dm"_s});
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"xm"_s, u"甲"_s));
        // Values for the foreign column and for the expression are accepted in memory. At the post
        // they are left out, so rate keeps 居民生活 while mmk takes the new name.
        QVERIFY(ds.setValue(u"yhlb"_s, u"不写"_s));
        QVERIFY(ds.setValue(u"tag"_s, u"不写"_s));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        QCOMPARE(scalar(*t.db(), u"select xm from mmk where dm = '001'"_s).toString(), u"甲"_s);
        QCOMPARE(scalar(*t.db(), u"select yhlb from rate where yslb = '01'"_s).toString(), u"居民生活"_s);
    }

    void valuesStoredAtTheColumnScale_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The third decimal is a 5, which goes away from zero in both directions: 12.345 gives
        // 12.35 and -12.345 gives -12.35. The amounts are typed as texts, so no binary fraction
        // just under the half gets in the way.
        QTest::newRow("amount half up") << u"sfje"_s << u"12.345"_s << u"12.35"_s;
        QTest::newRow("amount half away from zero") << u"sfje"_s << u"-12.345"_s << u"-12.35"_s;
        QTest::newRow("amount below half") << u"sfje"_s << u"0.3349"_s << u"0.33"_s;
        // Rounding follows the column: sl keeps three decimals, so 1.2345 becomes 1.235, where an
        // amount of scale 2 would become 1.23.
        QTest::newRow("three decimals") << u"sl"_s << u"1.2345"_s << u"1.235"_s;
        QTest::newRow("whole") << u"sfje"_s << u"7"_s << u"7"_s;
    }

    void valuesStoredAtTheColumnScale()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(field, typed));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        const Money expected = Money::parse(stored).value();
        // The column name goes into the statement through arg, since a name cannot be bound as a
        // parameter. The table and the row in the data set are both compared with the rounded
        // amount.
        QCOMPARE(Money::fromVariant(scalar(*t.db(), u"select %1 from bill where code = '00000001'"_s.arg(field))), expected);
        QCOMPARE(ds.fieldByName(field).asMoney(), expected); // the row shows what was stored
    }

    // An amount no amount can hold, typed or stored by hand, is refused with a message instead of
    // turning into another amount (or escaping as an exception from a window's handler).
    void amountsBeyondTheRange()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        QVERIFY(ds.edit());
        // The value comes as a floating number, a whole number and a text, which take different
        // ways to an amount. Either message will do, as a text may fail as no number or as too
        // large.
        for (const QVariant &typed : {QVariant(1e16), QVariant(qlonglong(1000000000000000)), QVariant(u"1e16"_s)}) {
            QVERIFY(!ds.setValue(u"sfje"_s, typed));
            QVERIFY2(ds.lastError().contains(u"超出了金额的范围"_s) || ds.lastError().contains(u"不是有效的数值"_s),
                     qPrintable(ds.lastError()));
        }
        // After the refused values the edit is dropped, and the stored 12.30 must be untouched.
        QVERIFY(ds.cancel());
        QCOMPARE(Money::fromVariant(scalar(*t.db(), u"select sfje from bill where code = '00000001'"_s)),
                 Money::parse(u"12.30").value());

        // Written past the program: SQLite keeps a whole number of any size in a NUMERIC column.
        if (test::currentDialect() == Database::Kind::PostgreSQL)
            QVERIFY(t.db()->exec(u"ALTER TABLE bill ALTER COLUMN sfje TYPE NUMERIC(20, 2)"_s));
        // The amount is put in by a plain statement, past the checks of setValue. PostgreSQL has
        // its column widened first so that it takes a number of this size too.
        QVERIFY(t.db()->exec(u"UPDATE bill SET sfje = 10000000000000000 WHERE code = '00000001'"_s));
        DataSet stored(u"select * from bill order by id"_s);
        // One bad amount stops the whole opening. No rows are shown with a substitute in its
        // place, because such a value could be saved again later.
        QVERIFY(!stored.open());
        QCOMPARE(stored.lastError(), u"数据库中有超出范围的金额，不能读出"_s);
        QVERIFY(!stored.isActive());
    }

    void textWiderThanItsColumnIsRefused()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select dm as dh, xm from mmk order by dm"_s);
        QVERIFY(ds.open());
        QCOMPARE(ds.fieldByName(u"xm"_s).size(), 14);
        QVERIFY(ds.edit());
        // setValue takes the long text; the width is checked at the post. The refusal names the
        // limit of 14 and keeps the row in editing.
        QVERIFY(ds.setValue(u"xm"_s, QString(15, u'水')));
        QVERIFY(!ds.post());
        QVERIFY(ds.lastError().contains(u"14"));
        QCOMPARE(ds.state(), DataSet::State::Edit);
        QCOMPARE(scalar(*t.db(), u"select xm from mmk where dm = '001'"_s).toString(), u"张三"_s);
        // The limit counts characters and not bytes: fourteen times 水 is 42 bytes in UTF-8 and
        // still fits.
        QVERIFY(ds.setValue(u"xm"_s, QString(14, u'水'))); // fourteen characters fit
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
    }

    void vanishedRowIsReported()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from mmk order by dm"_s);
        QVERIFY(ds.open());
        QVERIFY(ds.locate(u"dm"_s, u"002"_s));
        // The row is deleted behind the data set's back after it was loaded. edit() works on the
        // copy in memory and succeeds; the loss shows when the update finds no row.
        QVERIFY(t.db()->exec(u"delete from mmk where dm = '002'"_s));
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"xm"_s, u"某"_s));
        QVERIFY(!ds.post());
        QCOMPARE(ds.lastError(), kChangedElsewhere);
        QCOMPARE(ds.state(), DataSet::State::Edit);
        QVERIFY(ds.cancel());
        // A delete of the vanished row is refused in the same way, since it too must find the row
        // it was read from.
        QVERIFY(!ds.deleteRecord());
    }

    // The current row read again by its key: what another workstation stored shows, typed as loaded,
    // without a reload; a row gone, or one being edited, is not read.
    void refreshRecordReadsTheRowAgain()
    {
        OPEN_FIXTURE(t);
        const auto other = otherWorkstation(t);
        QVERIFY(other);
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        QVERIFY(ds.locate(u"code"_s, u"00000002"_s));
        const int row = ds.recNo();
        QVERIFY(other->exec(u"update bill set sfje = 12.34, jtbz = 1 where code = '00000002'"_s));
        // The spy is set up after the positioning, so the one signal it counts comes from
        // refreshRecord.
        QSignalSpy changed(&ds, &DataSet::rowsChanged);
        QVERIFY2(ds.refreshRecord(), qPrintable(ds.lastError()));
        QCOMPARE(ds.recNo(), row);
        // 12.34 is 1234 cents. The fresh value passes through the same conversion as at loading,
        // so it arrives as an amount and the flag as a boolean.
        QCOMPARE(ds.fieldByName(u"sfje"_s).asMoney(), Money::fromCents(1234));
        QVERIFY(ds.value(u"jtbz"_s).toBool());
        QCOMPARE(changed.count(), 1);
        // Nothing is pending: leaving the row writes nothing.
        QVERIFY(!ds.isModified());

        // A refresh during editing would overwrite what was typed, so it is refused and the edit
        // has to be ended first.
        QVERIFY(ds.edit());
        QVERIFY(!ds.refreshRecord());
        QVERIFY(ds.cancel());
        // Deleted elsewhere: said so, and the list stops showing it, standing on the row after it.
        const int listed = ds.recordCount();
        QVERIFY(other->exec(u"delete from bill where code = '00000002'"_s));
        QVERIFY(!ds.refreshRecord());
        QCOMPARE(ds.lastError(), u"此记录已不存在，已被其他用户删除！"_s);
        QCOMPARE(ds.recordCount(), listed - 1);
        // The row number stays the same while the rows behind it move up by one, so the cursor now
        // stands on the bill that followed.
        QCOMPARE(ds.recNo(), row);
        QVERIFY(ds.value(u"code"_s).toString() != u"00000002"_s);
        QVERIFY(!ds.locate(u"code"_s, u"00000002"_s));
    }

    void deleteRemovesAndMovesOn()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from mmk order by dm"_s);
        bool refuse = true;
        // The handler can stop the delete by returning false, and the text it sets with setError
        // is the one lastError() gives. The flag is captured by reference, so the test can lift
        // the refusal later without a new handler.
        ds.setBeforeDelete([&refuse](DataSet &d) {
            if (refuse)
                d.setError(u"不能删除"_s);
            return !refuse;
        });
        QVERIFY(ds.open());
        QVERIFY(ds.setRecNo(2));
        QVERIFY(!ds.deleteRecord());
        QCOMPARE(ds.lastError(), u"不能删除"_s);
        QCOMPARE(ds.recordCount(), 3);
        refuse = false;
        QVERIFY2(ds.deleteRecord(), qPrintable(ds.lastError()));
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.value(u"dm"_s).toString(), u"003"_s); // on the row that followed
        QCOMPARE(scalar(*t.db(), u"select count(*) from mmk where dm = '002'"_s).toInt(), 0);
        QVERIFY(ds.deleteRecord());
        QCOMPARE(ds.value(u"dm"_s).toString(), u"001"_s); // the last one went: back to the new last
        QVERIFY(ds.deleteRecord());
        QVERIFY(ds.isEmpty());
        // With no rows left there is nothing to delete: the call gives false and does not touch
        // the table.
        QVERIFY(!ds.deleteRecord());
    }

    void beforePostCanRefuseWithAReason()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from mmk order by dm"_s);
        ds.setBeforePost([](DataSet &d) {
            // A name that was not set is Null, which reads as an empty text here, so the check
            // covers both a missing and a blank name.
            if (d.value(u"xm"_s).toString().trimmed().isEmpty()) {
                d.setError(u"名称不能为空！"_s);
                return false;
            }
            return true;
        });
        QVERIFY(ds.open());
        QVERIFY(ds.append());
        QVERIFY(ds.setValue(u"dm"_s, u"005"_s));
        QVERIFY(!ds.post());
        QCOMPARE(ds.lastError(), u"名称不能为空！"_s);
        // A refusal by the handler has the same effect as one by the database: the row stays in
        // Insert state, and setting the name is enough to post it.
        QCOMPARE(ds.state(), DataSet::State::Insert);
        QVERIFY(ds.setValue(u"xm"_s, u"赵六"_s));
        QVERIFY(ds.post());
    }

    void editingAnEmptySetStartsANewRow()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from mmk where 1 = 0"_s);
        QVERIFY(ds.open());
        // There is no row to edit, so edit() starts a new one, and callers need not tell the two
        // cases apart. On a closed data set it fails with a message instead.
        QVERIFY(ds.edit());
        QCOMPARE(ds.state(), DataSet::State::Insert);
        DataSet closed(u"select * from mmk"_s);
        QVERIFY(!closed.edit());
        QVERIFY(!closed.lastError().isEmpty());
        DataSet readOnly(u"select * from mmk"_s);
        // Read-only blocks the ways into a change, namely edit, append and delete. setValue then
        // fails because the data set is not in an editing state.
        readOnly.setReadOnly(true);
        QVERIFY(readOnly.open());
        QVERIFY(!readOnly.edit());
        QVERIFY(!readOnly.append());
        QVERIFY(!readOnly.deleteRecord());
        QVERIFY(!readOnly.setValue(u"xm"_s, u"x"_s)); // not editing
    }

    // A key changed in batch mode finds the row by the key it was loaded with, also when the row is
    // changed again before the batch goes out; afterwards the new key is the row's key.
    void batchWritesAChangedKey()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select dm as dh, xm from mmk order by dm"_s);
        ds.setBatchMode(true);
        QVERIFY(ds.open());
        QVERIFY(ds.locate(u"dh"_s, u"002"_s));
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"dh"_s, u"009"_s));
        // In batch mode post() keeps the change in memory. The table still has the key 002 at this
        // point, while the row shows 009.
        QVERIFY(ds.post());
        // The second edit starts from a row that already shows 009. The update must still look for
        // 002, the key in the table, or it would find nothing.
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"xm"_s, u"九"_s));
        QVERIFY(ds.post());
        QVERIFY2(ds.applyUpdates(), qPrintable(ds.lastError()));
        QCOMPARE(scalar(*t.db(), u"select count(*) from mmk where dm = '002'"_s).toInt(), 0);
        QCOMPARE(scalar(*t.db(), u"select xm from mmk where dm = '009'"_s).toString(), u"九"_s);
        // After a successful apply the key remembered for the row has to move on to 009. This
        // second round would fail if the old key 002 were still used.
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"xm"_s, u"十"_s));
        QVERIFY(ds.post());
        QVERIFY2(ds.applyUpdates(), qPrintable(ds.lastError()));
        QCOMPARE(scalar(*t.db(), u"select xm from mmk where dm = '009'"_s).toString(), u"十"_s);
    }

    // An update the database refuses keeps the row in editing with the typed values.
    void refusedUpdateKeepsTheRow()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        QVERIFY(ds.edit());
        // An empty QVariant sets the field to Null. The data set lets it through and the database
        // refuses it at the post.
        QVERIFY(ds.setValue(u"code"_s, QVariant())); // NOT NULL
        QVERIFY(ds.setValue(u"sfje"_s, u"3.21"_s));
        QVERIFY(!ds.post());
        QVERIFY(!ds.lastError().isEmpty());
        // 23502 is the PostgreSQL code for a violated NOT NULL constraint.
        if (test::currentDialect() == Database::Kind::PostgreSQL)
            QCOMPARE(ds.lastErrorCode(), u"23502"_s);
        QCOMPARE(ds.state(), DataSet::State::Edit);
        QCOMPARE(ds.fieldByName(u"sfje"_s).asMoney(), Money::parse(u"3.21").value());
        QVERIFY(ds.fieldByName(u"code"_s).isNull());
        // The amount typed beside the bad code must not be stored either: the update goes in as a
        // whole or not at all.
        QCOMPARE(Money::fromVariant(scalar(*t.db(), u"select sfje from bill where code = '00000001'"_s)),
                 Money::parse(u"12.30").value());
        QVERIFY(ds.setValue(u"code"_s, u"00000001"_s));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        QCOMPARE(Money::fromVariant(scalar(*t.db(), u"select sfje from bill where code = '00000001'"_s)),
                 Money::parse(u"3.21").value());
    }

    // A new row finds itself again by the identity key the database gave it.
    void newRowIsFoundByItsIdentity()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        QVERIFY(ds.append());
        QVERIFY(ds.setValue(u"code"_s, u"00000011"_s));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        // The id was given by the database at the post. The edit and the delete below address the
        // row by it, without a reload in between.
        const qlonglong id = ds.fieldByName(u"id"_s).asLargeInt();
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"hm"_s, u"新户"_s));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        QCOMPARE(scalar(*t.db(), u"select hm from bill where id = %1"_s.arg(id)).toString(), u"新户"_s);
        QVERIFY2(ds.deleteRecord(), qPrintable(ds.lastError()));
        QCOMPARE(scalar(*t.db(), u"select count(*) from bill where id = %1"_s.arg(id)).toInt(), 0);
    }

    // --- rows changed at another workstation

    // Two workstations edit one bill. A column changed here must still hold what was read (or already
    // hold what is typed here), else the save is refused and the typed values stay; columns changed
    // only elsewhere merge. Values stored in odd forms (REAL money, dates as other text, fractions of
    // a second) still count as what was read.
    void rowChangedElsewhere_data()
    {
        QTest::addColumn<QString>("before");    // run elsewhere before this workstation reads
        QTest::addColumn<QString>("code");      // the bill edited here
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<QString>("elsewhere"); // run elsewhere between reading and saving
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("check");     // answers "ok" when the row holds what it should
        // The conditions are appended to the statements below, hence the leading space. Bill 1 is
        // filled in and bill 5 has a Null name.
        const QString b1 = u" WHERE code = '00000001'"_s;
        const QString b5 = u" WHERE code = '00000005'"_s;
        const QVariant typedName = u"甲"_s;
        QTest::newRow("same field") << QString() << u"00000001"_s << u"hm"_s << typedName
                                    << u"UPDATE bill SET hm = '乙'"_s + b1 << false
                                    << u"SELECT CASE WHEN hm = '乙' THEN 'ok' END FROM bill"_s + b1;
        // Another column was changed there than here, so both changes must be in the row
        // afterwards: the name from this side and the amount from the other.
        QTest::newRow("different fields merge") << QString() << u"00000001"_s << u"hm"_s << typedName
                                                << u"UPDATE bill SET sfje = 99.5"_s + b1 << true
                                                << u"SELECT CASE WHEN hm = '甲' AND sfje = 99.5 THEN 'ok' END FROM bill"_s + b1;
        // The update elsewhere touched the row but left the values alone. What counts is the
        // value, not the fact that somebody wrote to the row.
        QTest::newRow("written back unchanged elsewhere") << QString() << u"00000001"_s << u"hm"_s << typedName
                                                          << u"UPDATE bill SET hm = hm"_s + b1 << true
                                                          << u"SELECT CASE WHEN hm = '甲' THEN 'ok' END FROM bill"_s + b1;
        QTest::newRow("same value typed elsewhere") << QString() << u"00000001"_s << u"hm"_s << typedName
                                                    << u"UPDATE bill SET hm = '甲'"_s + b1 << true
                                                    << u"SELECT CASE WHEN hm = '甲' THEN 'ok' END FROM bill"_s + b1;
        // The name was Null when read. In SQL a Null is not equal to itself, so the comparison
        // with the value read needs its own treatment of Null; here it has to notice that the Null
        // is gone.
        QTest::newRow("null filled elsewhere") << QString() << u"00000005"_s << u"hm"_s << typedName
                                               << u"UPDATE bill SET hm = '丁'"_s + b5 << false
                                               << u"SELECT CASE WHEN hm = '丁' THEN 'ok' END FROM bill"_s + b5;
        QTest::newRow("row deleted elsewhere") << QString() << u"00000001"_s << u"hm"_s << typedName
                                               << u"DELETE FROM bill"_s + b1 << false
                                               << u"SELECT CASE WHEN COUNT(*) = 0 THEN 'ok' END FROM bill"_s + b1;
        QTest::newRow("money changed elsewhere") << QString() << u"00000001"_s << u"sfje"_s << fixture::money("5")
                                                 << u"UPDATE bill SET sfje = 7"_s + b1 << false
                                                 << u"SELECT CASE WHEN sfje = 7 THEN 'ok' END FROM bill"_s + b1;
        // In SQLite the sum is a REAL of about 0.30000000000000004, which reads as the amount 0.3.
        // A plain comparison of the stored value with 0.3 would fail and refuse the save although
        // nobody changed the row.
        QTest::newRow("money stored as a sum") << u"UPDATE bill SET sfje = 0.1 + 0.2"_s + b1 << u"00000001"_s
                                               << u"sfje"_s << fixture::money("5") << QString() << true
                                               << u"SELECT CASE WHEN sfje = 5 THEN 'ok' END FROM bill"_s + b1;
        QTest::newRow("day stored without a time") << u"UPDATE bill SET rq = '2012-01-15'"_s + b1 << u"00000001"_s
                                                   << u"rq"_s << QVariant(QDate(2012, 2, 1)) << QString() << true
                                                   << u"SELECT CASE WHEN SUBSTR(CAST(rq AS TEXT), 1, 10) = '2012-02-01' "
                                                      u"THEN 'ok' END FROM bill"_s + b1;
        // The stored text differs in form from the one the data set would write, with a T between
        // date and time and a fraction of a second. Nobody changed it since the reading, so the
        // save has to go through.
        QTest::newRow("moment stored with a fraction")
            << u"UPDATE bill SET cbrq = '2012-01-15T10:00:00.123'"_s + b1 << u"00000001"_s << u"cbrq"_s
            << QVariant(QDateTime(QDate(2012, 3, 1), QTime(8, 0))) << QString() << true
            << u"SELECT CASE WHEN SUBSTR(CAST(cbrq AS TEXT), 1, 16) = '2012-03-01 08:00' THEN 'ok' END FROM bill"_s + b1;
        QTest::newRow("moment changed elsewhere")
            << QString() << u"00000001"_s << u"cbrq"_s << QVariant(QDateTime(QDate(2012, 3, 1), QTime(8, 0)))
            << u"UPDATE bill SET cbrq = '2012-01-16 09:00:00'"_s + b1 << false
            << u"SELECT CASE WHEN SUBSTR(CAST(cbrq AS TEXT), 1, 10) = '2012-01-16' THEN 'ok' END FROM bill"_s + b1;
        QTest::newRow("number changed elsewhere") << QString() << u"00000001"_s << u"bl"_s << QVariant(0.75)
                                                  << u"UPDATE bill SET bl = 0.625"_s + b1 << false
                                                  << u"SELECT CASE WHEN bl = 0.625 THEN 'ok' END FROM bill"_s + b1;
        QTest::newRow("number kept elsewhere") << QString() << u"00000001"_s << u"bl"_s << QVariant(0.75)
                                               << u"UPDATE bill SET jtbz = 0"_s + b1 << true
                                               << u"SELECT CASE WHEN bl = 0.75 AND jtbz = 0 THEN 'ok' END FROM bill"_s + b1;
    }
    void rowChangedElsewhere()
    {
        QFETCH(QString, before);
        QFETCH(QString, code);
        QFETCH(QString, field);
        QFETCH(QVariant, typed);
        QFETCH(QString, elsewhere);
        QFETCH(bool, saved);
        QFETCH(QString, check);
        OPEN_FIXTURE(t);
        const auto other = otherWorkstation(t);
        QVERIFY(other);
        // This statement runs before the data set opens, so its result is what the data set reads.
        // The one in `elsewhere` runs later and plays the conflict.
        if (!before.isEmpty())
            QVERIFY2(other->exec(before), qPrintable(other->error().text));
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        QVERIFY(ds.locate(u"code"_s, code));
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(field, typed));
        // The other workstation writes after the value was typed and just before the post, so the
        // data set has no chance to notice earlier than at the update itself.
        if (!elsewhere.isEmpty())
            QVERIFY2(other->exec(elsewhere), qPrintable(other->error().text));
        QCOMPARE(ds.post(), saved);
        // The check goes through the other connection, so it sees what the post has really made
        // available to others and not the data set's memory.
        QCOMPARE(other->scalar(check).toString(), u"ok"_s);
        if (saved) {
            // The record shows what the row holds now, the other workstation's columns included.
            QVERIFY(ds.lastError().isEmpty());
            // After a merge the row in memory would be out of date in the columns changed
            // elsewhere. It is compared with the table, in the amount and in the flag.
            QCOMPARE(ds.fieldByName(u"sfje"_s).asMoney(),
                     Money::fromVariant(other->scalar(u"SELECT sfje FROM bill WHERE code = :c"_s, {{u"c"_s, code}})));
            QCOMPARE(ds.value(u"jtbz"_s).toBool(),
                     other->scalar(u"SELECT jtbz FROM bill WHERE code = :c"_s, {{u"c"_s, code}}).toInt() != 0);
            return;
        }
        // Refused: the operator's values are still there to save again after a refresh.
        QCOMPARE(ds.lastError(), kChangedElsewhere);
        QCOMPARE(ds.state(), DataSet::State::Edit);
        QCOMPARE(ds.value(field), typed);
        // The reopen loads the row as the other workstation left it. These values become the new
        // base for the comparison, so the same edit passes the second time.
        QVERIFY(ds.reopen());
        if (!ds.locate(u"code"_s, code))
            return; // deleted elsewhere: nothing to save into
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(field, typed));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
    }

    // A delete takes only the row as it was read; NULLs, REAL money and dates in another text form
    // still count as read.
    void deleteOfRowChangedElsewhere_data()
    {
        // A delete is checked more widely than an update. The whole row as read has to match,
        // because a change in a column not looked at here would be lost with the row.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("unchanged") << u"00000002"_s << QString() << QString() << true;
        // Bill 5 holds several Nulls. They have to match themselves in the comparison, or a row
        // with an empty column could not be deleted.
        QTest::newRow("unchanged with nulls") << u"00000005"_s << QString() << QString() << true;
        QTest::newRow("odd stored forms")
            << u"00000002"_s
            << u"UPDATE bill SET sfje = 0.1 + 0.2, rq = '2012-02-20', cbrq = '2012-02-20T10:00:00.123' WHERE code = '00000002'"_s
            << QString() << true;
        QTest::newRow("written back unchanged") << u"00000002"_s << QString()
                                                << u"UPDATE bill SET hm = hm WHERE code = '00000002'"_s << true;
        // Nothing was edited here, yet the amount changed elsewhere is enough to refuse the
        // delete.
        QTest::newRow("changed elsewhere") << u"00000002"_s << QString()
                                           << u"UPDATE bill SET sfje = 1 WHERE code = '00000002'"_s << false;
        QTest::newRow("null filled elsewhere") << u"00000005"_s << QString()
                                               << u"UPDATE bill SET bz = '补' WHERE code = '00000005'"_s << false;
    }
    void deleteOfRowChangedElsewhere()
    {
        QFETCH(QString, code);
        QFETCH(QString, before);
        QFETCH(QString, elsewhere);
        QFETCH(bool, deleted);
        OPEN_FIXTURE(t);
        const auto other = otherWorkstation(t);
        QVERIFY(other);
        if (!before.isEmpty())
            QVERIFY2(other->exec(before), qPrintable(other->error().text));
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        QVERIFY(ds.locate(u"code"_s, code));
        if (!elsewhere.isEmpty())
            QVERIFY2(other->exec(elsewhere), qPrintable(other->error().text));
        QCOMPARE(ds.deleteRecord(), deleted);
        const QVariantMap key{{u"c"_s, code}};
        QCOMPARE(other->scalar(u"SELECT COUNT(*) FROM bill WHERE code = :c"_s, key).toInt(), deleted ? 0 : 1);
        // Five bills are loaded, so four are left after a delete. On a refusal the row stays in
        // the list and under the cursor.
        QCOMPARE(ds.recordCount(), deleted ? 4 : 5);
        if (!deleted) {
            QCOMPARE(ds.lastError(), kChangedElsewhere);
            QCOMPARE(ds.value(u"code"_s).toString(), code);
        }
    }

    // A batch holding a row changed elsewhere writes nothing and keeps every change pending.
    void batchStopsAtRowChangedElsewhere()
    {
        OPEN_FIXTURE(t);
        const auto other = otherWorkstation(t);
        QVERIFY(other);
        DataSet ds(u"select dm as dh, xm, cnje from mmk order by dm"_s);
        ds.setBatchMode(true);
        QVERIFY(ds.open());
        // Both rows are changed and posted into the batch before the other workstation steps in,
        // so the batch holds one row that can be saved and one that cannot.
        for (const QString &dh : {u"001"_s, u"002"_s}) {
            QVERIFY(ds.locate(u"dh"_s, dh));
            QVERIFY(ds.edit());
            QVERIFY(ds.setValue(u"xm"_s, QString(u"改"_s + dh)));
            QVERIFY(ds.post());
        }
        QVERIFY(other->exec(u"UPDATE mmk SET xm = '别处' WHERE dm = '002'"_s));
        QVERIFY(!ds.applyUpdates());
        QCOMPARE(ds.lastError(), kChangedElsewhere);
        QVERIFY(ds.updatesPending());
        // Row 001 had no conflict and comes first in the list, but it must not be written when 002
        // fails. The batch goes in as one unit.
        QCOMPARE(other->scalar(u"SELECT xm FROM mmk WHERE dm = '001'"_s).toString(), u"张三"_s);
        QCOMPARE(other->scalar(u"SELECT xm FROM mmk WHERE dm = '002'"_s).toString(), u"别处"_s);
        // The other workstation's change to another column of a row changed here merges.
        QVERIFY(ds.locate(u"dh"_s, u"002"_s));
        QVERIFY(ds.edit());
        // The value typed now equals the one stored elsewhere, which counts as no conflict. This
        // resolves row 002 without a reload that would drop the pending change of 001.
        QVERIFY(ds.setValue(u"xm"_s, u"别处"_s));
        QVERIFY(ds.post());
        QVERIFY(other->exec(u"UPDATE mmk SET cnje = 8 WHERE dm = '001'"_s));
        QVERIFY2(ds.applyUpdates(), qPrintable(ds.lastError()));
        QCOMPARE(other->scalar(u"SELECT xm FROM mmk WHERE dm = '001'"_s).toString(), u"改001"_s);
        QVERIFY(ds.locate(u"dh"_s, u"001"_s));
        // The 8 was written by the other workstation after this data set had loaded the row. The
        // apply has to bring it into the row along with saving the name.
        QCOMPARE(ds.fieldByName(u"cnje"_s).asMoney(), Money::parse(u"8").value());
    }

    // --- batch mode

    void batchChangesWaitForApply()
    {
        OPEN_FIXTURE(t);
        Database &db = *t.db();
        DataSet ds(u"select dm as dh, xm, lsh from mmk order by dm"_s);
        ds.setBatchMode(true);
        QVERIFY(ds.open());
        // One change, one new row and one deletion, so that apply and cancel meet all three kinds.
        // A failing QVERIFY in here leaves just the lambda: the failure is recorded, but the test
        // goes on after the call.
        auto change = [&ds] {
            QVERIFY(ds.locate(u"dh"_s, u"001"_s));
            QVERIFY(ds.edit());
            QVERIFY(ds.setValue(u"xm"_s, u"甲"_s));
            QVERIFY(ds.post());
            QVERIFY(ds.append());
            QVERIFY(ds.setValue(u"dh"_s, u"004"_s));
            QVERIFY(ds.setValue(u"xm"_s, u"新"_s));
            QVERIFY(ds.post());
            QVERIFY(ds.locate(u"dh"_s, u"003"_s));
            QVERIFY(ds.deleteRecord());
        };
        // Lists the table as code:name pairs read straight from the database, so that a change
        // still waiting in the batch does not appear.
        auto dbRows = [&db] {
            QStringList out;
            QSqlQuery q;
            db.exec(u"select dm, xm from mmk order by dm"_s, {}, &q);
            while (q.next())
                out.append(q.value(0).toString() + u':' + q.value(1).toString());
            return out.join(u',');
        };
        const QString original = dbRows();
        change();
        QVERIFY(ds.updatesPending());
        QCOMPARE(dbRows(), original);
        // Undoes all three kinds in memory: the name is back, the new row is gone and the deleted
        // one is there again. The second change() below depends on this, as it looks for rows 001
        // and 003 once more.
        ds.cancelUpdates();
        QVERIFY(!ds.updatesPending());
        QCOMPARE(dbRows(), original);
        QCOMPARE(ds.recordCount(), 3);
        QVERIFY(ds.locate(u"dh"_s, u"001"_s));
        QCOMPARE(ds.value(u"xm"_s).toString(), u"张三"_s);
        QVERIFY(ds.locate(u"dh"_s, u"003"_s));

        change();
        QVERIFY2(ds.applyUpdates(), qPrintable(ds.lastError()));
        QVERIFY(!ds.updatesPending());
        // Row 001 carries the new name, 003 is gone and 004 was added, while 002 was left alone.
        QCOMPARE(dbRows(), u"001:甲,002:李四,004:新"_s);
    }

    void failedApplyChangesNothing()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select dm as dh, xm from mmk order by dm"_s);
        ds.setBatchMode(true);
        QVERIFY(ds.open());
        // The first change is valid and would succeed alone. It is there to show that it is taken
        // back when the insert after it fails.
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"xm"_s, u"乙"_s));
        QVERIFY(ds.post());
        QVERIFY(ds.append());
        QVERIFY(ds.setValue(u"dh"_s, u"002"_s)); // exists: the insert fails
        QVERIFY(ds.post());                     // held locally
        QVERIFY(!ds.applyUpdates());
        QVERIFY(!ds.lastError().isEmpty());
        QVERIFY(ds.updatesPending());
        QCOMPARE(scalar(*t.db(), u"select xm from mmk where dm = '001'"_s).toString(), u"张三"_s);
        // Mend the row and apply again: now everything goes in.
        QVERIFY(ds.locate(u"dh;xm"_s, {u"002"_s, QVariant()}));
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"dh"_s, u"008"_s));
        QVERIFY(ds.post());
        QVERIFY2(ds.applyUpdates(), qPrintable(ds.lastError()));
        QCOMPARE(scalar(*t.db(), u"select xm from mmk where dm = '001'"_s).toString(), u"乙"_s);
        QCOMPARE(scalar(*t.db(), u"select count(*) from mmk where dm = '008'"_s).toInt(), 1);
    }

    void afterCancelCanDiscardTheBatch()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from mmk order by dm"_s);
        ds.setBatchMode(true);
        // The handler extends a cancel of one row to the whole batch. It runs after the row itself
        // was restored.
        ds.setAfterCancel([](DataSet &d) { d.cancelUpdates(); });
        QVERIFY(ds.open());
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"lsh"_s, 50));
        QVERIFY(ds.next()); // posts row 1 locally
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"lsh"_s, 60));
        // Row 1 was already posted into the batch, row 2 is being edited. The one cancel takes
        // back both, so nothing is pending and row 1 shows its loaded 1 again.
        QVERIFY(ds.cancel());
        QVERIFY(!ds.updatesPending());
        QVERIFY(ds.first());
        QCOMPARE(ds.value(u"lsh"_s).toInt(), 1);
    }

    // --- filter

    void filterGrammar_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("rows");
        QTest::newRow("text equal") << u"hm = '张三'"_s << u"1"_s;
        // Texts compare without regard to case, unlike in locate, where this has to be asked for.
        // A quote inside the text is written twice, as in SQL.
        QTest::newRow("text without case, quote doubled") << u"hm = 'smith o''brien'"_s << u"4"_s;
        QTest::newRow("field name without case") << u"HM = '李四'"_s << u"2"_s;
        QTest::newRow("like leading") << u"hm like '*三'"_s << u"1"_s;
        QTest::newRow("like trailing") << u"hm like 'smith*'"_s << u"4"_s;
        QTest::newRow("like inside") << u"code like '*000*'"_s << u"1,2,3,4,5"_s;
        QTest::newRow("like percent") << u"hm like '%O''B%'"_s << u"4"_s;
        QTest::newRow("like in the middle") << u"hm like 'S*n'"_s << u"4"_s;
        // In C++ the pattern reads *\**: anything, a real star, anything. No name contains a star,
        // so nothing is found; if the escape were ignored, every filled name would match.
        QTest::newRow("like with an escaped wildcard") << u"hm like '*\\**'"_s << u""_s;
        QTest::newRow("like with an escaped letter") << u"hm like '\\S*'"_s << u"4"_s;
        // A Null name is neither like nor unlike a pattern, so bill 5 is missing from the result
        // along with 李四.
        QTest::newRow("not like skips nulls") << u"hm not like '*四*'"_s << u"1,3,4"_s;
        // The star is a wildcard for like alone. Under = it is an ordinary character, and no code
        // contains one.
        QTest::newRow("star is plain under equal") << u"code = '*1*'"_s << QString();
        QTest::newRow("number bare") << u"sfje > 10"_s << u"1,2"_s;
        QTest::newRow("number quoted") << u"sfje >= '12.3'"_s << u"1,2"_s;
        QTest::newRow("number decimals") << u"sfje = 7.05"_s << u"3"_s;
        // Bill 4 has the amount 0 and is found; bill 5 has Null, which is not taken as 0.
        QTest::newRow("negative number") << u"sfje > -1"_s << u"1,2,3,4"_s;
        QTest::newRow("like on a number") << u"sfje like '100'"_s << u"2"_s;
        QTest::newRow("not equal") << u"cmonth <> 2"_s << u"1,3,4"_s;
        QTest::newRow("and") << u"cyear = 2012 and cmonth = 2"_s << u"2,5"_s;
        // Read as 2011 or (month 3 and over 100), this finds bill 4, because bill 3 is just 7.05.
        // Grouped the other way it would find nothing, so the result tells the two readings apart.
        QTest::newRow("and binds tighter than or") << u"cyear = 2011 or cmonth = 3 and sfje > 100"_s << u"4"_s;
        QTest::newRow("parentheses") << u"(cyear = 2011 or cmonth = 3) and sfje < 100"_s << u"3,4"_s;
        QTest::newRow("not") << u"not (cyear = 2012)"_s << u"4"_s;
        QTest::newRow("dates as dates") << u"rq >= '2012-02-01'"_s << u"2,3"_s;
        // The day is compared as a date, so a month without its leading zero is understood. As
        // texts, '2012-01-15' and '2012-1-16' would be compared digit by digit.
        QTest::newRow("date without zeros") << u"rq < '2012-1-16'"_s << u"1,4"_s;
        QTest::newRow("date-time equal to a day") << u"cbrq = '2012-02-20'"_s << u"2"_s;
        QTest::newRow("flag by number") << u"jtbz = 1"_s << u"1,4"_s;
        QTest::newRow("flag by word") << u"jtbz = 'True'"_s << u"1,4"_s;
        QTest::newRow("is null") << u"hm is null"_s << u"5"_s;
        // Here = null means the same as is null. In SQL such a comparison is true for no row.
        QTest::newRow("equal null") << u"sfje = null"_s << u"5"_s;
        QTest::newRow("is not null") << u"sfje is not null and sfje = 0"_s << u"4"_s;
        QTest::newRow("lookup field") << u"Tyslb = '居民生活'"_s << u"1,3"_s;
    }

    void filterGrammar()
    {
        QFETCH(QString, expression);
        QFETCH(QString, rows);
        OPEN_SHARED_FIXTURE();
        DataSet rate(u"select * from rate"_s);
        QVERIFY(rate.open());
        DataSet ds(u"select * from bill order by id"_s);
        // The lookup keeps reading from rate, so that data set has to live at least as long as ds.
        // Being declared first, it is destroyed last.
        ds.addLookupField(u"Tyslb"_s, u"yslb"_s, &rate, u"yslb"_s, u"yhlb"_s);
        QVERIFY(ds.open());
        QVERIFY2(ds.setFilter(expression), qPrintable(ds.lastError()));
        QVERIFY(ds.setFiltered(true));
        QCOMPARE(codes(ds), rows);
    }

    void unreadableFilterIsRefusedWhole_data()
    {
        QTest::addColumn<QString>("expression");
        // The texts fail in different ways: a value that does not fit the field's type, an unknown
        // field, or broken grammar. In all these cases setFilter gives false with a message.
        QTest::newRow("not a number") << u"sfje > 'abc'"_s;
        QTest::newRow("not a date") << u"rq = '2012-13-40'"_s;
        QTest::newRow("unknown field") << u"nosuch = 1"_s;
        QTest::newRow("no value") << u"hm = "_s;
        QTest::newRow("no operator") << u"hm '张三'"_s;
        QTest::newRow("open parenthesis") << u"(hm = '张三'"_s;
        QTest::newRow("leading connective") << u" and hm = '张三'"_s;
        QTest::newRow("unquoted text") << u"hm = 张三"_s;
        QTest::newRow("dangling and") << u"hm = '张三' and"_s;
    }

    void unreadableFilterIsRefusedWhole()
    {
        QFETCH(QString, expression);
        OPEN_SHARED_FIXTURE();
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        // A working filter is set first. The refused text must change neither filter() nor the
        // visible rows, so no part of it may take effect before the whole was understood.
        QVERIFY(ds.setFilter(u"cyear = 2012"_s));
        QVERIFY(ds.setFiltered(true));
        QVERIFY(!ds.setFilter(expression));
        QVERIFY(!ds.lastError().isEmpty());
        QCOMPARE(ds.filter(), u"cyear = 2012"_s);
        QCOMPARE(codes(ds), u"1,2,3,5"_s);
    }

    void filterTextAndSwitchAreApart()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.setFilter(u"cyear = 2011"_s)); // before open: applied once opened and switched on
        QVERIFY(ds.open());
        QCOMPARE(ds.recordCount(), 5);
        // A filter needs both the text and the switch. The text alone, even if set before the
        // open, leaves all five rows visible.
        QVERIFY(ds.setFiltered(true));
        QCOMPARE(codes(ds), u"4"_s);
        // While the switch is on, a new text takes effect at once. The row that was current is
        // hidden by it, and the cursor goes to the first visible one.
        QVERIFY(ds.setFilter(u"cmonth = 2"_s));
        QCOMPARE(codes(ds), u"2,5"_s);
        QCOMPARE(ds.recNo(), 1);
        QVERIFY(ds.setFilter(QString())); // an empty text shows everything again
        QCOMPARE(ds.recordCount(), 5);
        QVERIFY(ds.setFilter(u"cmonth = 2"_s));
        QVERIFY(ds.setFiltered(false));
        QCOMPARE(ds.recordCount(), 5);
        // Neither part is reset by a reopen: the switch stays off, and the text waits until it is
        // switched on again.
        QVERIFY(ds.reopen());
        QVERIFY(!ds.isFiltered());
        QVERIFY(ds.setFiltered(true));
        QCOMPARE(codes(ds), u"2,5"_s); // the text survived the reopen
    }

    // --- locate and sort

    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<DataSet::LocateOptions>("options");
        QTest::addColumn<int>("recNo"); // 0: not found, the cursor stays on row 2
        const DataSet::LocateOptions none;
        QTest::newRow("text") << u"code"_s << QVariantList{u"00000003"_s} << none << 3;
        // An exact comparison by default, so the small letters do not find Smith O'Brien; the next
        // row asks for the looser one by an option.
        QTest::newRow("case matters by default") << u"hm"_s << QVariantList{u"smith o'brien"_s} << none << 0;
        QTest::newRow("case ignored") << u"hm"_s << QVariantList{u"smith o'brien"_s} << DataSet::LocateOptions(DataSet::CaseInsensitive) << 4;
        QTest::newRow("partial") << u"hm"_s << QVariantList{u"Smi"_s} << DataSet::LocateOptions(DataSet::PartialKey) << 4;
        QTest::newRow("partial without case") << u"hm"_s << QVariantList{u"smi"_s}
                                              << (DataSet::CaseInsensitive | DataSet::PartialKey) << 4;
        // Bills 2 and 5 both match; the earlier one is taken. Several field names are separated by
        // a semicolon or a comma, with one value for each in the same order.
        QTest::newRow("two fields") << u"cyear;cmonth"_s << QVariantList{2012, 2} << none << 2;
        QTest::newRow("two fields with comma") << u"cyear,cmonth"_s << QVariantList{2012, 3} << none << 3;
        // The value is brought to the type of the field before comparing, so a text or a whole
        // number finds an amount as well.
        QTest::newRow("money as text") << u"sfje"_s << QVariantList{u"7.05"_s} << none << 3;
        QTest::newRow("money as number") << u"sfje"_s << QVariantList{100} << none << 2;
        QTest::newRow("date") << u"rq"_s << QVariantList{QDate(2011, 12, 31)} << none << 4;
        // An empty QVariant searches for Null and finds the bill without a name.
        QTest::newRow("null") << u"hm"_s << QVariantList{QVariant()} << none << 5;
        QTest::newRow("missing") << u"code"_s << QVariantList{u"nope"_s} << none << 0;
        // An unknown field name gives false, just as a value that is not there does.
        QTest::newRow("unknown field") << u"nosuch"_s << QVariantList{1} << none << 0;
    }

    void locate()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(DataSet::LocateOptions, options);
        QFETCH(int, recNo);
        OPEN_SHARED_FIXTURE();
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        // Row 2 is the starting point because a failed search has to leave the cursor on it; row 1
        // would not show whether the cursor had been sent back to the start.
        QVERIFY(ds.setRecNo(2));
        QCOMPARE(ds.locate(fields, values, options), recNo > 0);
        QCOMPARE(ds.recNo(), recNo > 0 ? recNo : 2);
    }

    void sort_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("rows");
        // Nulls first; ASCII before Chinese; Chinese in pinyin order (李 li, 王 wang, 张 zhang).
        QTest::newRow("names") << u"hm"_s << u"5,4,2,3,1"_s;
        // The exact reverse of the row above, so Nulls come last when descending.
        QTest::newRow("names descending") << u"hm desc"_s << u"1,3,2,4,5"_s;
        // Bills 2 and 5 are equal in year and month and keep their loaded order. Bill 4 is the one
        // of 2011 and comes last.
        QTest::newRow("two keys, stable") << u"cyear desc, cmonth"_s << u"1,2,5,3,4"_s;
        QTest::newRow("money") << u"sfje"_s << u"5,4,3,1,2"_s;
        QTest::newRow("dates descending") << u"rq DESC"_s << u"3,2,1,4,5"_s;
        QTest::newRow("flag then code") << u"jtbz desc; code"_s << u"1,4,2,3,5"_s;
        // Bill 5 has no key and thus no name to show, so it comes first as a Null. Bills 1 and 3
        // share 居民生活, and the second key in descending order puts 3 before 1.
        QTest::newRow("lookup") << u"Tyslb, code desc"_s << u"5,3,1,4,2"_s;
        QTest::newRow("none") << QString() << u"1,2,3,4,5"_s;
    }

    void sort()
    {
        QFETCH(QString, order);
        QFETCH(QString, rows);
        OPEN_SHARED_FIXTURE();
        DataSet rate(u"select * from rate"_s);
        QVERIFY(rate.open());
        DataSet ds(u"select * from bill order by id"_s);
        ds.addLookupField(u"Tyslb"_s, u"yslb"_s, &rate, u"yslb"_s, u"yhlb"_s);
        QVERIFY(ds.open());
        // The cursor is set before the sort, since the current record has to be kept while its
        // position changes.
        QVERIFY(ds.locate(u"code"_s, u"00000003"_s));
        QVERIFY2(ds.setSort(order), qPrintable(ds.lastError()));
        QCOMPARE(codes(ds), rows);
        QCOMPARE(ds.value(u"code"_s).toString(), u"00000003"_s); // the current record stays current
        // A sort over an unknown field is refused and must leave the present order as it is.
        QVERIFY(!ds.setSort(u"nosuch"_s));
        QCOMPARE(codes(ds), rows);
    }

    void sortIsKeptAcrossReopen()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        // The order is set while the data set is still closed and is applied when the rows are
        // loaded.
        QVERIFY(ds.setSort(u"sfje desc"_s));
        QVERIFY(ds.open());
        QCOMPARE(codes(ds), u"2,1,3,4,5"_s);
    }

    void calibresListedInNumericOrder()
    {
        OPEN_FIXTURE(t);
        // The codes are texts, and as texts 100 would come before 15 and 20. Padded on the left to
        // one width they sort like numbers.
        DataSet ds(u"select * from ratesb order by "_s + leftPadSql(u"sbxh"_s, 6));
        QVERIFY2(ds.open(), qPrintable(ds.lastError()));
        QStringList order;
        for (ds.first(); !ds.eof(); ds.next())
            order.append(ds.value(u"sbxh"_s).toString());
        QCOMPARE(order, (QStringList{u"15"_s, u"20"_s, u"100"_s}));
        // A code longer than the width neither breaks the statement nor jumps ahead.
        QVERIFY(t.db()->exec(u"insert into ratesb (sbxh) values ('1234')"_s));
        // With a width of 3 the code 1234 is longer than the room for it. It must still be listed,
        // and after 100.
        ds.setSql(u"select * from ratesb order by "_s + leftPadSql(u"sbxh"_s, 3));
        QVERIFY2(ds.open(), qPrintable(ds.lastError()));
        QVERIFY(ds.last());
        QCOMPARE(ds.value(u"sbxh"_s).toString(), u"1234"_s);
    }

    // --- lookups and handlers

    void lookupFields()
    {
        OPEN_FIXTURE(t);
        DataSet rate(u"select yslb, yhlb from rate"_s);
        DataSet ds(u"select * from bill order by id"_s);
        // The pointer is taken before the open and used to the end of the test, so the field
        // object has to survive opening, editing and the reopening of the list.
        Field *name = ds.addLookupField(u"Tyslb"_s, u"yslb"_s, &rate, u"yslb"_s, u"yhlb"_s);
        QVERIFY(ds.open());
        QVERIFY(name->isNull()); // the list is closed
        // Opening the list is enough for the name to appear; the data set that shows it is not
        // reopened.
        QVERIFY(rate.open());
        QCOMPARE(name->asString(), u"居民生活"_s);
        QVERIFY(name->isReadOnly() == false);
        QVERIFY(ds.setRecNo(5));
        QVERIFY(name->isNull()); // no key
        QVERIFY(ds.first());
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"yslb"_s, u"02"_s));
        QCOMPARE(name->asString(), u"行政事业"_s); // follows the edited key at once
        // A lookup field holds no value of its own. Setting a name searches the list for it and
        // writes its key into yslb; a name that is not in the list is refused.
        QVERIFY(name->setValue(u"居民生活"_s));      // choosing by name sets the key
        QCOMPARE(ds.value(u"yslb"_s).toString(), u"01"_s);
        QVERIFY(!name->setValue(u"没有这种"_s));
        QVERIFY(ds.cancel());
        // A changed list is read again.
        QVERIFY(t.db()->exec(u"update rate set yhlb = '居民' where yslb = '01'"_s));
        // The names must not be kept from the first reading, or the field would still show 居民生活
        // after the list was reloaded.
        QVERIFY(rate.reopen());
        QCOMPARE(name->asString(), u"居民"_s);
    }

    void fieldChangeHandlers()
    {
        OPEN_FIXTURE(t);
        DataSet ratesb(u"select * from ratesb"_s);
        QVERIFY(ratesb.open());
        DataSet ds(u"select * from bill order by id"_s);
        int calls = 0;
        // As the meter-change records do: a calibre brings its price along, when it is known.
        ds.onFieldChange(u"yslb"_s, [&calls, &ratesb](Field &f) {
            ++calls;
            DataSet &d = *f.dataSet();
            if (ratesb.locate(u"sbxh"_s, f.value()))
                d.setValue(u"sfje"_s, ratesb.value(u"dj"_s));
            f.setValue(f.value()); // setting itself again does not fire again
        });
        QVERIFY(ds.open());
        // Outside editing the value is refused before the handler is asked, so a handler can rely
        // on the row being in editing.
        QVERIFY(!ds.setValue(u"yslb"_s, u"15"_s)); // browsing: refused, no call
        QCOMPARE(calls, 0);
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"yslb"_s, u"15"_s));
        // Exactly one call, although the handler sets its own field again. Without that stop it
        // would call itself without end.
        QCOMPARE(calls, 1);
        QCOMPARE(ds.fieldByName(u"sfje"_s).asMoney(), Money::fromYuan(10));
        QVERIFY(ds.setValue(u"yslb"_s, u"99"_s)); // unknown calibre: price left as it is
        // The handler did run for 99, but its locate found no such calibre. The amount of 10 from
        // calibre 15 is therefore still there.
        QCOMPARE(calls, 2);
        QCOMPARE(ds.fieldByName(u"sfje"_s).asMoney(), Money::fromYuan(10));
    }

    void badValuesAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("money text") << u"sfje"_s << QVariant(u"12元"_s);
        QTest::newRow("integer fraction") << u"cyear"_s << QVariant(u"2012.5"_s);
        // Each value has the wrong form for its field's type: a unit after an amount, a fraction
        // or a word for a whole number, a day that February does not have, a word that is no flag.
        QTest::newRow("integer text") << u"cmonth"_s << QVariant(u"三月"_s);
        QTest::newRow("date") << u"rq"_s << QVariant(u"2012-02-30"_s);
        QTest::newRow("flag") << u"jtbz"_s << QVariant(u"也许"_s);
    }

    void badValuesAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        // The shared database will do although the row is put in editing, because no value is
        // accepted and so nothing can be posted.
        OPEN_SHARED_FIXTURE();
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        QVERIFY(ds.edit());
        const QVariant before = ds.value(field);
        QVERIFY(!ds.setValue(field, value));
        QVERIFY(!ds.lastError().isEmpty());
        QCOMPARE(ds.value(field), before);
        // A refused value must not mark the row as changed, or leaving it would write to the
        // database for nothing.
        QVERIFY(!ds.isModified());
    }

    // --- presentation

    void displayFormats()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select yslb as lb,yhlb,price,fjf,price as dj from rate order by yslb"_s);
        // The format has no digit place before its first point and three zeros after it. The value
        // 0.2 therefore shows as .200, without a leading zero.
        ds.declareField(u"fjf"_s)->setDisplayFormat(u".0.00"_s); // set before open, kept
        QVERIFY(ds.open());
        ds.field(u"price"_s)->setDisplayFormat(u"0.000"_s);
        ds.field(u"dj"_s)->setDisplayFormat(u"0.000"_s);
        // Display and edit text have formats of their own, so a field can look different while it
        // is being typed in.
        ds.field(u"dj"_s)->setEditFormat(u"0.000"_s);
        QCOMPARE(ds.fieldByName(u"fjf"_s).displayText(), u".200"_s);
        QCOMPARE(ds.fieldByName(u"price"_s).displayText(), u"1.800"_s);
        QCOMPARE(ds.fieldByName(u"dj"_s).editText(), u"1.800"_s);
        // An empty format brings back the plain form without trailing zeros. asString() gives the
        // same text, as it does not follow the display format.
        ds.field(u"price"_s)->setDisplayFormat(QString()); // a login without a price format
        QCOMPARE(ds.fieldByName(u"price"_s).displayText(), u"1.8"_s);
        QCOMPARE(ds.fieldByName(u"price"_s).asString(), u"1.8"_s);
        QVERIFY(ds.reopen());
        // The format set before the first open still holds after the reopen, so a window needs to
        // set it once.
        QCOMPARE(ds.fieldByName(u"fjf"_s).displayText(), u".200"_s);

        DataSet bill(u"select * from bill order by id"_s);
        QVERIFY(bill.open());
        QCOMPARE(bill.fieldByName(u"jtbz"_s).displayText(), u"True"_s);
        // The text before the semicolon stands for true and the one after it for false, in place
        // of the default True.
        bill.field(u"jtbz"_s)->setDisplayValues(u"是;否"_s);
        QCOMPARE(bill.fieldByName(u"jtbz"_s).displayText(), u"是"_s);
        // The small m stands for the month here, while QDate::toString expects a capital M and
        // takes the small one for minutes. The month and day come without leading zeros.
        bill.field(u"rq"_s)->setDisplayFormat(u"yyyy年m月d日"_s);
        QCOMPARE(bill.fieldByName(u"rq"_s).displayText(), u"2012年1月15日"_s);
        QCOMPARE(bill.fieldByName(u"sfje"_s).alignment() & Qt::AlignRight, Qt::AlignRight);
    }

    // --- procedures and copies

    void procedureResultsAreHeldTyped()
    {
        OPEN_FIXTURE(t);
        // The handler stays in the registry after this test has ended, so it counts in a static
        // variable; a captured local would be gone by then. The count starts at 0 again on each
        // run, since the test is repeated for each dialect.
        static int calls;
        calls = 0;
        ProcedureRegistry::instance().add(u"test_rows"_s, {u"code"_s}, [](Database &, const ProcParams &p, ProcResult &r, QString &) {
            ++calls;
            r.columns = {u"code"_s, u"je"_s, u"rq"_s, u"n"_s, u"flag"_s};
            // There is no statement and no table here, so the field types come from the values: an
            // amount, a date, a whole number and a flag. The second row has Null for two of them
            // and must not upset the types.
            r.addRow({p.value(u"code"_s), QVariant::fromValue(Money::parse(u"1.5").value()), QDate(2012, 1, 1), 3, true});
            r.addRow({u"x"_s, QVariant(), QVariant(), 4, false});
            return true;
        });
        DataSet ds;
        // The parameter is given as CODE and read as code, so its name is matched without regard
        // to case.
        QVERIFY2(ds.openProcedure(u"test_rows"_s, ProcParams({{u"CODE"_s, u"00000001"_s}})), qPrintable(ds.lastError()));
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.value(u"code"_s).toString(), u"00000001"_s);
        QCOMPARE(ds.field(u"je"_s)->type(), FieldType::Money);
        QCOMPARE(ds.field(u"rq"_s)->type(), FieldType::Date);
        QCOMPARE(ds.field(u"n"_s)->type(), FieldType::Integer);
        QCOMPARE(ds.field(u"flag"_s)->type(), FieldType::Boolean);
        // A reopen runs the procedure again with the same parameters instead of showing the rows
        // kept from the first run, hence the second call.
        QVERIFY(ds.reopen());
        QCOMPARE(calls, 2);
        // Windows recompute columns of such rows in memory; nothing goes back.
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"je"_s, u"2"_s));
        QVERIFY(ds.post());
        QCOMPARE(ds.fieldByName(u"je"_s).asMoney(), Money::fromYuan(2));
        QVERIFY(!ds.openProcedure(u"no_such_procedure"_s));
        QVERIFY(!ds.lastError().isEmpty());
    }

    void copiesAreIndependentViews()
    {
        OPEN_FIXTURE(t);
        DataSet rate(u"select * from rate"_s);
        QVERIFY(rate.open());
        DataSet shared(u"select * from bill order by id"_s);
        shared.addLookupField(u"Tyslb"_s, u"yslb"_s, &rate, u"yslb"_s, u"yhlb"_s);
        QVERIFY(shared.open());
        shared.field(u"sfje"_s)->setDisplayFormat(u"0.00"_s);
        // The copy belongs to the caller, who holds it in a unique_ptr. It comes already open,
        // with the rows, the display formats and the lookup fields of the source.
        std::unique_ptr<DataSet> view(shared.clone());
        QVERIFY(view->isActive());
        QCOMPARE(view->recordCount(), 5);
        QCOMPARE(view->fieldByName(u"sfje"_s).displayText(), u"12.30"_s);
        QCOMPARE(view->fieldByName(u"Tyslb"_s).asString(), u"居民生活"_s);
        QVERIFY(view->setFilter(u"cyear = 2011"_s));
        QVERIFY(view->setFiltered(true));
        QCOMPARE(view->recordCount(), 1);
        QCOMPARE(shared.recordCount(), 5); // the filter stays in the view
        // The filter leaves bill 4 as the one row of the view, so this is the row that is changed.
        QVERIFY(view->edit());
        QVERIFY(view->setValue(u"hm"_s, u"改了"_s));
        QVERIFY2(view->post(), qPrintable(view->lastError()));
        // The view posted to the database, but the source keeps the name it loaded. It would show
        // the new one after a reopen or a refresh.
        QVERIFY(shared.setRecNo(4));
        QCOMPARE(shared.value(u"hm"_s).toString(), u"Smith O'Brien"_s); // its own copy of the rows
        QCOMPARE(scalar(*t.db(), u"select hm from bill where code = '00000004'"_s).toString(), u"改了"_s);
    }

    void disabledControlsGetOneReset()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        QSignalSpy moved(&ds, &DataSet::currentChanged);
        QSignalSpy resets(&ds, &DataSet::reset);
        int scrolls = 0;
        ds.setAfterScroll([&scrolls](DataSet &) { ++scrolls; });
        // The calls are counted, so nested blocks of code can each switch the controls off and on.
        // Two calls here need two calls of enableControls.
        ds.disableControls();
        ds.disableControls();
        // The walk moves the cursor over all five rows while no currentChanged may go out.
        // Attached views get one reset at the end instead of a signal for each step.
        for (ds.first(); !ds.eof(); ds.next()) {
        }
        ds.enableControls();
        QCOMPARE(resets.count(), 0); // still disabled once
        ds.enableControls();
        QCOMPARE(moved.count(), 0);
        QCOMPARE(resets.count(), 1);
        QVERIFY(scrolls >= 5); // the window's own hooks still ran
        // One call too many must not take the counter below zero, or the next disableControls
        // would have no effect. The signal after prior() shows that notifications work normally
        // again.
        ds.enableControls(); // unbalanced: ignored
        QCOMPARE(resets.count(), 1);
        QVERIFY(ds.prior());
        QCOMPARE(moved.count(), 1);
    }
};

// Makes a main function with a QCoreApplication, so the tests run without a display. The .moc file
// has to be included below, because the class with Q_OBJECT is declared in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestDataSet)
#include "test_dataset.moc"
