/*
 * Checks that conditions like those of the filter dialog, and the text of a find, become filter
 * expressions that pick the right bills on each database dialect. The data-driven tests build an
 * expression, set it on an open DataSet, switch filtering on and compare the ids of the rows left.
 * Other tests cover rejected values, the kind name of a field and the plain text of a value.
 * OPEN_GRID_DB comes first in a test: it makes the dialect's database on first use, keeps it in
 * sharedDatabases() and makes it current.
 */
#include "core/gridtools/gridfilter.h"
#include "platform/data/dataset.h"

#include "platform/widgets/gridfixture.h"
#include "support/testdatabase.h"

#include <QTest>

#include <map>
#include <memory>

using namespace tapbill;
using namespace tapbill::gridfilter;
using namespace Qt::StringLiterals;

// Lets a whole list of conditions be one column of test data.
Q_DECLARE_METATYPE(QList<tapbill::gridfilter::Condition>)

namespace {

// These tests only read, so each dialect's database is made once and shared by every case.
std::map<Database::Kind, std::unique_ptr<test::TestDatabase>> &sharedDatabases()
{
    // The map owns the databases and lives until the program ends, so cleanupTestCase empties it
    // earlier.
    static std::map<Database::Kind, std::unique_ptr<test::TestDatabase>> dbs;
    return dbs;
}

// A macro because QSKIP and QFAIL have to return from the test function itself. Indexing the map
// adds an empty pointer for a new dialect, which is then filled. A database that failed to open
// stays in the map, so later tests of that dialect fail with the same text instead of trying
// again. The current database is set on each use, as the previous test may have run on another
// dialect.
#define OPEN_GRID_DB(t)                                                                                      \
    if (test::currentDialect() == Database::Kind::PostgreSQL && !test::postgresConfigured())                 \
        QSKIP("PostgreSQL not configured (TAPBILL_TEST_PG)");                                                \
    auto &t = sharedDatabases()[test::currentDialect()];                                                    \
    if (!t)                                                                                                  \
        t = std::make_unique<test::TestDatabase>(test::currentDialect(), u"grid"_s, gridfixture::install);  \
    if (!t->isValid())                                                                                       \
        QFAIL(qPrintable(t->failure()));                                                                     \
    Database::setCurrent(t->db());

// The ids of the visible rows: "1,3".
QString ids(const DataSet &ds)
{
    // Row order is kept, so the expected lists depend on the order of billSql(). No visible rows
    // give an empty string, which the backslash case expects.
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.valueAt(r, u"id"_s).toString());
    return out.join(u',');
}

// Shortens the tables below. The connective joins a condition to the ones before it, so it has no
// effect on the first.
Condition when(const char *field, Comparison c, const QString &value, Connective k = Connective::And)
{
    return {QString::fromLatin1(field), c, value, k};
}

} // namespace

class TestGridFilter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { gridfixture::declare(); }
    void initTestCase_data() { test::addDialects(); }
    // Frees the databases while the application object still exists; static destruction would come
    // only after main() has ended.
    void cleanupTestCase() { sharedDatabases().clear(); }

    void fieldKinds()
    {
        OPEN_GRID_DB(t);
        DataSet ds(gridfixture::billSql());
        QVERIFY(ds.open());
        QCOMPARE(FieldKindName(ds.field(u"hm"_s)), u"Str"_s);
        QCOMPARE(FieldKindName(ds.field(u"sysl"_s)), u"Int"_s);
        // sfje holds decimals such as 12.5 and is still "Int": the name covers numbers in general.
        // Likewise "Date" covers jkrq, which also has a time.
        QCOMPARE(FieldKindName(ds.field(u"sfje"_s)), u"Int"_s);
        QCOMPARE(FieldKindName(ds.field(u"id"_s)), u"Int"_s);
        QCOMPARE(FieldKindName(ds.field(u"jtbz"_s)), u"Bool"_s);
        QCOMPARE(FieldKindName(ds.field(u"cbrq"_s)), u"Date"_s);
        QCOMPARE(FieldKindName(ds.field(u"jkrq"_s)), u"Date"_s);
        // A missing field gives an empty name, not a crash.
        QCOMPARE(FieldKindName(nullptr), QString());
    }

    // Each case builds the expression from dialog rows and applies it to the bills.
    void conditionsSelectTheRightRows_data()
    {
        QTest::addColumn<QList<Condition>>("conditions");
        QTest::addColumn<QString>("rows");
        using C = Comparison;
        QTest::newRow("text equal means contains") << QList<Condition>{when("hm", C::Equal, u"张"_s)} << u"1,3"_s;
        // The apostrophe has to be escaped on its way into the expression, where it would
        // otherwise end the text.
        QTest::newRow("a quote is a literal") << QList<Condition>{when("hm", C::Equal, u"张'五"_s)} << u"3"_s;
        QTest::newRow("a quote alone") << QList<Condition>{when("bz", C::Equal, u"'"_s)} << u"3"_s;
        QTest::newRow("a percent sign is a literal") << QList<Condition>{when("bz", C::Equal, u"5%"_s)} << u"4"_s;
        QTest::newRow("an asterisk is a literal") << QList<Condition>{when("bz", C::Equal, u"0*抄"_s)} << u"2"_s;
        QTest::newRow("a backslash is a literal") << QList<Condition>{when("bz", C::Equal, u"\\"_s)} << u""_s;
        // The exact complement of the "contains" case above: all ten bills but 1 and 3.
        QTest::newRow("text not equal means does not contain")
            << QList<Condition>{when("hm", C::NotEqual, u"张"_s)} << u"2,4,5,6,7,8,9,10"_s;
        QTest::newRow("value trimmed") << QList<Condition>{when("hm", C::Equal, u"  李四 "_s)} << u"2"_s;
        // Codes are compared character by character. Bill 1 has 00001023, whose fifth character 1
        // is above the 0 in 00000009, so it passes.
        QTest::newRow("text ordering uses no wildcards")
            << QList<Condition>{when("code", C::GreaterOrEqual, u"00000009"_s)} << u"1,2,9,10"_s;
        // Compared as texts, "5" would come after "10" and let small quantities through.
        QTest::newRow("numbers compare as numbers")
            << QList<Condition>{when("sysl", C::GreaterOrEqual, u"10"_s)} << u"1,3,5,7,8,10"_s;
        QTest::newRow("number equal") << QList<Condition>{when("sysl", C::Equal, u"100"_s)} << u"3"_s;
        QTest::newRow("number not equal") << QList<Condition>{when("sysl", C::NotEqual, u"0"_s)}
                                          << u"1,2,3,5,6,7,8,9,10"_s;
        QTest::newRow("money below") << QList<Condition>{when("sfje", C::Less, u"10"_s)} << u"2,4,6"_s;
        QTest::newRow("money with decimals") << QList<Condition>{when("sfje", C::Equal, u"12.5"_s)} << u"1"_s;
        // The comma has to be dropped, not end the number: read as 1, the limit would lose bill 1
        // with its 12.5.
        QTest::newRow("money with a thousands comma")
            << QList<Condition>{when("sfje", C::LessOrEqual, u"1,000"_s)} << u"1,2,3,4,5,6,7,8,9,10"_s;
        QTest::newRow("dates compare as dates")
            << QList<Condition>{when("cbrq", C::GreaterOrEqual, u"2024-03-05"_s)} << u"5,6,7,8,9,10"_s;
        QTest::newRow("date equal") << QList<Condition>{when("cbrq", C::Equal, u"2024-02-15"_s)} << u"3"_s;
        // A plain date stands for the whole day when the field has a time.
        QTest::newRow("date and time equal covers the day")
            << QList<Condition>{when("jkrq", C::Equal, u"2024-03-05"_s)} << u"4,5"_s;
        // The limit is the end of the day: bills 1 and 2 are earlier, 4 and 5 fall on the day
        // itself.
        QTest::newRow("date and time up to a day includes it")
            << QList<Condition>{when("jkrq", C::LessOrEqual, u"2024-03-05"_s)} << u"1,2,4,5"_s;
        QTest::newRow("date and time after a day") << QList<Condition>{when("jkrq", C::Greater, u"2024-03-05"_s)}
                                                   << u"7"_s;
        // Bill 3 has no jkrq and is missing here as well as in the "equal" case: an empty value
        // matches neither.
        QTest::newRow("date and time not on a day")
            << QList<Condition>{when("jkrq", C::NotEqual, u"2024-03-05"_s)} << u"1,2,7"_s;
        QTest::newRow("flag") << QList<Condition>{when("jtbz", C::Equal, u"1"_s)} << u"1,4,7"_s;
        QTest::newRow("flag in words") << QList<Condition>{when("jtbz", C::Equal, u"是"_s)} << u"1,4,7"_s;
        // The quantity alone gives 1,3,5,7,8,10; the first condition takes out 5 and 8.
        QTest::newRow("and") << QList<Condition>{when("yslb", C::Equal, u"01"_s),
                                                 when("sysl", C::GreaterOrEqual, u"10"_s)}
                             << u"1,3,7,10"_s;
        // Bill 4 comes from the name and bill 3, with a quantity of 100, from the second
        // condition.
        QTest::newRow("or") << QList<Condition>{when("hm", C::Equal, u"王"_s),
                                                when("sysl", C::Greater, u"50"_s, Connective::Or)}
                            << u"3,4"_s;
        // The empty condition is skipped, and the Or of the next one goes with it; an expression
        // starting with a connective would not parse.
        QTest::newRow("first row empty: no leading connective")
            << QList<Condition>{when("hm", C::Equal, u""_s), when("hm", C::Equal, u"张"_s, Connective::Or)}
            << u"1,3"_s;
        // A value of blanks only is trimmed to nothing and skipped, leaving the first and third
        // conditions joined by And.
        QTest::newRow("empty rows between")
            << QList<Condition>{when("yslb", C::Equal, u"02"_s), when("hm", C::Equal, u" "_s),
                                when("sysl", C::Less, u"9"_s, Connective::And)}
            << u"9"_s;
        QTest::newRow("case does not matter in texts") << QList<Condition>{when("bz", C::Equal, u"ABC"_s)} << u"5,6"_s;
        // With no usable condition the call still succeeds, and filtering with the result hides
        // nothing.
        QTest::newRow("nothing given: every row") << QList<Condition>{when("hm", C::Equal, u""_s)}
                                                  << u"1,2,3,4,5,6,7,8,9,10"_s;
    }

    void conditionsSelectTheRightRows()
    {
        QFETCH(QList<Condition>, conditions);
        QFETCH(QString, rows);
        OPEN_GRID_DB(t);
        DataSet ds(gridfixture::billSql());
        QVERIFY(ds.open());
        QString e, error;
        // The order matters: build the expression, hand it to the data set, then switch filtering
        // on. The first two steps report their own error text, so a failure shows which one
        // refused.
        QVERIFY2(buildExpression(&ds, conditions, &e, &error), qPrintable(error));
        QVERIFY2(ds.setFilter(e), qPrintable(e + u" → "_s + ds.lastError()));
        QVERIFY(ds.setFiltered(true));
        QCOMPARE(ids(ds), rows);
    }

    void unsuitableValuesAreReported_data()
    {
        QTest::addColumn<Condition>("condition");
        // 十 is the Chinese word for ten, but only digits count as a number.
        QTest::newRow("letters in a number") << when("sysl", Comparison::Equal, u"十"_s);
        // Shaped like a date, but there is no month 13.
        QTest::newRow("not a date") << when("cbrq", Comparison::Equal, u"2024-13-45"_s);
        QTest::newRow("not a flag") << when("jtbz", Comparison::Equal, u"maybe"_s);
        QTest::newRow("no such column") << when("nosuch", Comparison::Equal, u"1"_s);
    }

    void unsuitableValuesAreReported()
    {
        QFETCH(Condition, condition);
        OPEN_GRID_DB(t);
        DataSet ds(gridfixture::billSql());
        QVERIFY(ds.open());
        // Starting from a known text shows that a failed build leaves the caller's expression as
        // it was.
        QString e = u"unchanged"_s, error;
        QVERIFY(!buildExpression(&ds, {condition}, &e, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(e, u"unchanged"_s);
    }

    // The narrowing of a find: texts contain, other kinds equal; what cannot be said narrows nothing.
    void findNarrowing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rows");
        QTest::newRow("text") << u"hm"_s << u"张"_s << u"1,3"_s;
        QTest::newRow("quote") << u"bz"_s << u"O'B"_s << u"3"_s;
        // Equality, not "contains": otherwise bill 3 with its quantity of 100 would match as well.
        QTest::newRow("number equals") << u"sysl"_s << u"10"_s << u"1"_s;
        QTest::newRow("money equals") << u"sfje"_s << u"130"_s << u"3"_s;
        QTest::newRow("date equals") << u"cbrq"_s << u"2024-03-05"_s << u"5"_s;
        QTest::newRow("date and time on the day") << u"jkrq"_s << u"2024-03-05"_s << u"4,5"_s;
        // Half a date cannot be compared as a date, so all ten bills stay visible instead of none.
        QTest::newRow("partial date narrows nothing") << u"cbrq"_s << u"2024-03"_s << u"1,2,3,4,5,6,7,8,9,10"_s;
        QTest::newRow("letters in a number narrow nothing") << u"sysl"_s << u"abc"_s << u"1,2,3,4,5,6,7,8,9,10"_s;
    }

    void findNarrowing()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, rows);
        OPEN_GRID_DB(t);
        DataSet ds(gridfixture::billSql());
        QVERIFY(ds.open());
        // Unlike buildExpression, this returns just the expression and has no way to report an
        // unsuitable text. The result must still be one that setFilter accepts.
        const QString e = findExpression(ds.field(field), text);
        QVERIFY2(ds.setFilter(e), qPrintable(e + u" → "_s + ds.lastError()));
        QVERIFY(ds.setFiltered(true));
        QCOMPARE(ids(ds), rows);
    }

    void plainTexts()
    {
        OPEN_GRID_DB(t);
        DataSet ds(gridfixture::billSql());
        QVERIFY(ds.open());
        ds.field(u"sfje"_s)->setDisplayFormat(u"#,##0.00"_s); // the find compares plain values
        // Row numbers start at 0, so row 2 is bill 3. Its amount comes out as 130, without the two
        // decimals of the display format.
        QCOMPARE(plainText(ds.field(u"sfje"_s), ds.valueAt(2, u"sfje"_s)), u"130"_s);
        QCOMPARE(plainText(ds.field(u"sfje"_s), ds.valueAt(0, u"sfje"_s)), u"12.5"_s);
        QCOMPARE(plainText(ds.field(u"cbrq"_s), ds.valueAt(0, u"cbrq"_s)), u"2024-01-15"_s);
        QCOMPARE(plainText(ds.field(u"jkrq"_s), ds.valueAt(0, u"jkrq"_s)), u"2024-02-01 12:30:00"_s);
        // At midnight the time is left out, so the same field gives either a date alone or a date
        // with a time.
        QCOMPARE(plainText(ds.field(u"jkrq"_s), ds.valueAt(3, u"jkrq"_s)), u"2024-03-05"_s);
        // An empty value gives an empty text.
        QCOMPARE(plainText(ds.field(u"jkrq"_s), ds.valueAt(2, u"jkrq"_s)), QString());
        QCOMPARE(plainText(ds.field(u"jtbz"_s), ds.valueAt(0, u"jtbz"_s)), u"True"_s);
    }
};

QTEST_MAIN(TestGridFilter)
#include "test_gridfilter.moc"
