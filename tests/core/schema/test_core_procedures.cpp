/*
 * Runs the procedures N_tzdmx, N_dxcrea and p_useright by name through the ProcedureRegistry and
 * checks the rows they return or write. Each test opens a database with the full schema, sets the
 * late fee rule where the numbers depend on it, inserts bills and customers with the helpers
 * below, then calls a procedure and reads cells by column name. Unless a test says otherwise, a
 * bill is an unpaid one of 100 for March 2012, which keeps the expected fees easy to work out by
 * hand. The late fee tests depend on the rule in cnjrq and the decimals in syscs1, so both have to
 * be set before the call.
 */
#include "core/schema/schema_step.h"
#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"

#include <QSqlQuery>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// A malformed literal makes value() throw, so a typo in a test cannot pass as an amount of 0.
Money yuan(const char *text)
{
    return Money::parse(QString::fromLatin1(text)).value();
}

// One row of cb with defaults for an ordinary unpaid bill. Tests fill code, year and month by
// position, as in BillRow{code, 2012, 3}, so these three members must stay first and in this
// order; the rest are set by name.
struct BillRow
{
    QString code;
    int year = 2012;
    int month = 3;
    // Amounts are kept as text and parsed into Money on insertion, so no binary fraction gets in.
    // The struct stores only the pointer, so the text has to outlive it, as a string literal does.
    const char *sfje = "100";
    const char *pwje = "0";
    const char *wwf = "0";
    const char *qt1 = "0";
    // 1 marks a late fee set by hand: the procedures then take cnje from the bill instead of
    // computing it.
    int cnj = 0;
    const char *cnje = "0";
    int cnjts = 0;
    // Left invalid it is stored as NULL, which the filter tests need to tell an empty column from
    // a filled one.
    QVariant zbbh;
    QString cbch = u"0001"_s;
    QString hm = u"户名"_s;
    // "1" marks the bill as paid and keeps it out of the lists.
    QString yjbz = u"0"_s;
};

// Stores one bill. The total zje goes in as 0, so a correct total in a result must have been
// worked out by the procedure. The address differs from the one addCustomer writes, which shows
// where an address in a result came from.
void addBill(Database &db, const BillRow &b)
{
    // An unset zbbh is bound as a null that still carries the string type, not as an invalid
    // variant.
    const bool ok = db.exec(
        u"INSERT INTO cb (code, hm, dz, cyear, cmonth, cbrq, sfje, pwje, wwf, qt1, cnj, cnje, cnjts, zje, zbbh, cbch, "
        "yjbz, autoc, cbbz, jtbj) VALUES (:code, :hm, '旧地址', :y, :m, :cbrq, :sfje, :pwje, :wwf, :qt1, :cnj, :cnje, "
        ":cnjts, 0, :zbbh, :cbch, :yjbz, 0, 1, 0)"_s,
        {{u"code"_s, b.code}, {u"hm"_s, b.hm}, {u"y"_s, b.year}, {u"m"_s, b.month},
         {u"cbrq"_s, QDate(b.year, b.month, 5)}, {u"sfje"_s, QVariant::fromValue(yuan(b.sfje))},
         {u"pwje"_s, QVariant::fromValue(yuan(b.pwje))}, {u"wwf"_s, QVariant::fromValue(yuan(b.wwf))},
         {u"qt1"_s, QVariant::fromValue(yuan(b.qt1))}, {u"cnj"_s, b.cnj}, {u"cnje"_s, QVariant::fromValue(yuan(b.cnje))},
         {u"cnjts"_s, b.cnjts}, {u"zbbh"_s, b.zbbh.isValid() ? b.zbbh : QVariant(QMetaType::fromType<QString>())},
         {u"cbch"_s, b.cbch}, {u"yjbz"_s, b.yjbz}});
    // QVERIFY2 returns from this helper only: the failure is recorded, but the calling test goes
    // on to its next line.
    QVERIFY2(ok, qPrintable(db.error().text));
}

// Adds the archive row of a customer. The name is made from the code and the address is fixed,
// both unlike those of the bill; the account number and 'B-77' are the values the notice test
// reads back. A blank xtl means a customer without a message number.
void addCustomer(Database &db, const QString &code, const QString &cbch, const QString &xtl)
{
    QVERIFY2(db.exec(u"INSERT INTO jmda (code, hm, dz, xtl, cbch, yhbh, yhzh, sbno) VALUES (:code, :hm, '新地址', :xtl, "
                     ":cbch, '1', '6222', 'B-77')"_s,
                     {{u"code"_s, code}, {u"hm"_s, QString(u"用户"_s + code)}, {u"xtl"_s, xtl}, {u"cbch"_s, cbch}}),
             qPrintable(db.error().text));
}

// Sets the day a1, the months a3, the rate a2 and the minimum a5, with bj switching the minimum
// on. The UPDATE has no condition and relies on the row the schema delivers; with no row it would
// succeed and change nothing. The minimum is off by default so that it does not lift the small
// fees of the other tests.
void setLateFeeRule(Database &db, const QString &a1, int a3, const char *rate, int bj = 0, const char *minimum = "0")
{
    QVERIFY2(db.exec(u"UPDATE cnjrq SET a1 = :a1, a2 = :a2, a3 = :a3, a5 = :a5, bj = :bj"_s,
                     {{u"a1"_s, a1}, {u"a2"_s, QVariant::fromValue(yuan(rate))}, {u"a3"_s, a3},
                      {u"a5"_s, QVariant::fromValue(yuan(minimum))}, {u"bj"_s, bj}}),
             qPrintable(db.error().text));
}

// The '011' decimals; -1 removes the row.
void setLateFeeDecimals(Database &db, int cs)
{
    // Once the row is deleted an UPDATE finds nothing to change, so the removal lasts for the rest
    // of that test's database.
    if (cs < 0)
        QVERIFY(db.exec(u"DELETE FROM syscs1 WHERE bh = '011'"_s));
    else
        QVERIFY(db.exec(u"UPDATE syscs1 SET cs = :cs WHERE bh = '011'"_s, {{u"cs"_s, cs}}));
}

// cyear and cmonth set the last billing period to list, while fkrq is the day up to which late
// days are counted. The two are independent: a March list can be drawn up as of June.
QVariantMap callParams(const QDate &asOf, int year = 2012, int month = 3)
{
    return {{u"cyear"_s, year}, {u"cmonth"_s, month}, {u"fkrq"_s, asOf}};
}

// Returns a value, so QVERIFY cannot be used here, as it expands to a plain return. A failed call
// is logged with the database's text, and the comparisons are left to the calling test.
ProcResult run(Database &db, const QString &name, const QVariantMap &params)
{
    ProcResult result;
    const bool ok = ProcedureRegistry::instance().call(db, name, ProcParams(params), &result);
    if (!ok)
        qWarning() << db.error().text;
    return result;
}

// An unknown column or a row past the end gives an invalid QVariant instead of an access out of
// range; toInt() reads that as 0.
QVariant value(const ProcResult &r, int row, const char *column)
{
    const int c = r.columnIndex(QLatin1StringView(column));
    return c < 0 || row >= r.rows.size() ? QVariant() : r.rows.at(row).at(c);
}

} // namespace

class TestCoreProcedures : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test treats rows added under this name as global data: each test, with each row of its
    // own table, is repeated for every one of them.
    void initTestCase_data() { test::addDialects(); }

    // A bill belongs to the list up to its own period and no earlier one.
    void periodCutOff_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("rows");
        QTest::newRow("same month") << 2012 << 3 << 2;
        // Of the unpaid bills, March 2012 lies after the cut-off and drops out, leaving December
        // 2011.
        QTest::newRow("month before") << 2012 << 2 << 1;
        // January 2013 must still include March and December, so the year is compared before the
        // month; comparing months alone would lose both bills.
        QTest::newRow("next year") << 2013 << 1 << 2;
        QTest::newRow("year before") << 2011 << 12 << 1;
    }
    void periodCutOff()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, rows);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        addBill(db, BillRow{u"00000001"_s, 2012, 3});
        addBill(db, BillRow{u"00000001"_s, 2011, 12});
        // This bill is older than every period in the table, so only its paid mark can keep it
        // out. If it were listed, each expected count would be one too low.
        BillRow paid{u"00000001"_s, 2011, 11};
        paid.yjbz = u"1"_s;
        addBill(db, paid);
        QCOMPARE(run(db, u"N_tzdmx"_s, callParams(QDate(2013, 1, 1), year, month)).rows.size(), rows);
    }

    // The due date is the day before day a1 of the month a3 months after the billing month; a day the
    // month lacks is its last day.
    void lateFeeDays_data()
    {
        QTest::addColumn<QString>("a1");
        QTest::addColumn<int>("a3");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("asOf");
        QTest::addColumn<int>("days");
        QTest::newRow("on the due date") << u"15"_s << 1 << 3 << QDate(2012, 4, 14) << 0;
        QTest::newRow("six days late") << u"15"_s << 1 << 3 << QDate(2012, 4, 20) << 6;
        // Days before the due date count as 0, not as a negative number that would lower the bill.
        QTest::newRow("before the due date") << u"15"_s << 1 << 3 << QDate(2012, 3, 20) << 0;
        // 31 March plus a month is 30 April, so the due date is 29 April, and 1 May is two days
        // later.
        QTest::newRow("day 31 after a long month") << u"31"_s << 1 << 3 << QDate(2012, 5, 1) << 2;
        // The day is first lowered to 30 April, which gives 30 May and a due date of 29 May; 31
        // May is two days late.
        QTest::newRow("day 31 in a short month") << u"31"_s << 1 << 4 << QDate(2012, 5, 31) << 2;
        // With no months added, 5 March gives a due date of 4 March, six days before the 10th.
        QTest::newRow("same month") << u"5"_s << 0 << 3 << QDate(2012, 3, 10) << 6;
        QTest::newRow("across the year") << u"15"_s << 1 << 12 << QDate(2013, 1, 16) << 2;
    }
    void lateFeeDays()
    {
        QFETCH(QString, a1);
        QFETCH(int, a3);
        QFETCH(int, month);
        QFETCH(QDate, asOf);
        QFETCH(int, days);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        setLateFeeRule(db, a1, a3, "0.001");
        addBill(db, BillRow{u"00000001"_s, 2012, month});
        // January 2013 lies after every billing month in the table, December 2012 included, so the
        // period cut-off cannot hide the bill.
        const ProcResult r = run(db, u"N_tzdmx"_s, callParams(asOf, 2013, 1));
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(value(r, 0, "cnjts").toInt(), days);
        // 100 × days × 0.001, at the two decimals of the delivered '011' row.
        QCOMPARE(value(r, 0, "cnje").value<Money>(), Money::fromCents(10 * days));
    }

    // The fee is (sfje + pwje + wwf + qt1) × days × rate, rounded half away from zero to the decimals of
    // syscs1 '011', where 0 and a missing row mean one decimal.
    void lateFeeAmount_data()
    {
        QTest::addColumn<int>("decimals"); // -1: no '011' row
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("fee");
        // 100 × 7 × 0.0037 = 2.59, which one decimal turns into 2.60 in the rows below.
        QTest::newRow("two decimals") << 2 << u"0.0037"_s << 7 << u"2.59"_s;
        QTest::newRow("one decimal") << 1 << u"0.0037"_s << 7 << u"2.60"_s;
        QTest::newRow("0 means one decimal") << 0 << u"0.0037"_s << 7 << u"2.60"_s;
        QTest::newRow("no row means one decimal") << -1 << u"0.0037"_s << 7 << u"2.60"_s;
        // 100 × 5 × 0.0005 = 0.25 lies exactly on the half and goes up to 0.30; rounding half to
        // even would give 0.20.
        QTest::newRow("half rounds away from zero") << 1 << u"0.0005"_s << 5 << u"0.30"_s;
        // 100 × 7 × 0.0002 = 0.14, which one decimal brings down to 0.10.
        QTest::newRow("below half rounds down") << 1 << u"0.0002"_s << 7 << u"0.10"_s;
    }
    void lateFeeAmount()
    {
        QFETCH(int, decimals);
        QFETCH(QString, rate);
        QFETCH(int, days);
        QFETCH(QString, fee);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        // The temporary byte array lives until the end of this statement, long enough for the
        // helper to parse the text.
        setLateFeeRule(db, u"15"_s, 1, rate.toLatin1().constData());
        setLateFeeDecimals(db, decimals);
        // 70 + 20 + 6 + 4 = 100, due on 14 April.
        BillRow b{u"00000001"_s};
        // The 100 is split over all four parts, so leaving one out of the base changes the fee:
        // sfje alone at 0.0037 for 7 days would give 1.81 instead of 2.59.
        b.sfje = "70";
        b.pwje = "20";
        b.wwf = "6";
        b.qt1 = "4";
        addBill(db, b);
        const ProcResult r = run(db, u"N_tzdmx"_s, callParams(QDate(2012, 4, 14).addDays(days)));
        QCOMPARE(value(r, 0, "cnjts").toInt(), days);
        // Compared as text with two decimals, which is why the table writes 2.60 even where the
        // fee is rounded to one.
        QCOMPARE(value(r, 0, "cnje").value<Money>().toString(2), fee);
        QCOMPARE(value(r, 0, "zje").value<Money>(), yuan("100") + Money::parse(fee).value());
        // There are no earlier arrears here, so the amount to pay equals the bill's own total.
        QCOMPARE(value(r, 0, "yjhj").value<Money>(), value(r, 0, "zje").value<Money>());
    }

    void minimumFee_data()
    {
        QTest::addColumn<int>("bj");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QDate>("asOf");
        QTest::addColumn<QString>("fee");
        QTest::newRow("below the minimum") << 1 << u"0.0037"_s << QDate(2012, 4, 21) << u"5.00"_s;
        // A zero rate computes a fee of 0, yet the minimum of 5 is charged: what brings it in is a
        // late day, not a fee above zero.
        QTest::newRow("days counted, nothing computed") << 1 << u"0"_s << QDate(2012, 4, 21) << u"5.00"_s;
        // Seven days past 14 April at 0.01 make 7.00, which is above the minimum and stays as
        // computed.
        QTest::newRow("above the minimum") << 1 << u"0.01"_s << QDate(2012, 4, 21) << u"7.00"_s;
        // On the due date itself no day is late, so the minimum must not appear either.
        QTest::newRow("not late") << 1 << u"0.0037"_s << QDate(2012, 4, 14) << u"0.00"_s;
        QTest::newRow("minimum switched off") << 0 << u"0.0037"_s << QDate(2012, 4, 21) << u"2.59"_s;
    }
    void minimumFee()
    {
        QFETCH(int, bj);
        QFETCH(QString, rate);
        QFETCH(QDate, asOf);
        QFETCH(QString, fee);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        setLateFeeRule(db, u"15"_s, 1, rate.toLatin1().constData(), bj, "5");
        setLateFeeDecimals(db, 2);
        addBill(db, BillRow{u"00000001"_s});
        const ProcResult r = run(db, u"N_tzdmx"_s, callParams(asOf));
        QCOMPARE(value(r, 0, "cnje").value<Money>().toString(2), fee);
    }

    // A bill whose late fee was set by hand keeps it; its total still adds it up.
    void fixedLateFeeKept()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        // By this rule 1 June is 48 days past 14 April, which would make a fee of 48.00 with a
        // minimum of 5. The 1.23 can therefore only be the amount stored with the bill.
        setLateFeeRule(db, u"15"_s, 1, "0.01", 1, "5");
        BillRow b{u"00000001"_s};
        b.cnj = 1;
        b.cnje = "1.23";
        b.cnjts = 3;
        addBill(db, b);
        for (const QString &name : {u"N_tzdmx"_s, u"N_dxcrea"_s}) {
            // N_dxcrea lists only customers with a message number, so the archive row is added
            // before its turn; N_tzdmx runs first and lists the bill without one.
            if (name == u"N_dxcrea"_s)
                addCustomer(db, u"00000001"_s, u"0001"_s, u"13900000000"_s);
            const ProcResult r = run(db, name, callParams(QDate(2012, 6, 1)));
            QCOMPARE(r.rows.size(), 1);
            QCOMPARE(value(r, 0, "cnje").value<Money>(), yuan("1.23"));
            QCOMPARE(value(r, 0, "zje").value<Money>(), yuan("101.23"));
        }
    }

    // An empty filter is no condition: bills whose column is empty are listed too.
    void emptyFilterIncludesEmptyColumns_data()
    {
        QTest::addColumn<QString>("zbbh");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("no filter") << QString() << QStringList{u"00000001"_s, u"00000002"_s};
        // A lone blank is treated like an empty filter, not as a value to look for.
        QTest::newRow("blank filter") << u" "_s << QStringList{u"00000001"_s, u"00000002"_s};
        // A real filter does leave out the bill whose zbbh is NULL.
        QTest::newRow("filter") << u"Z1"_s << QStringList{u"00000002"_s};
    }
    void emptyFilterIncludesEmptyColumns()
    {
        QFETCH(QString, zbbh);
        QFETCH(QStringList, codes);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        addBill(db, BillRow{u"00000001"_s});
        BillRow other{u"00000002"_s};
        other.zbbh = u"Z1"_s;
        addBill(db, other);
        QVariantMap params = callParams(QDate(2012, 4, 1));
        params.insert(u"zbbh"_s, zbbh);
        const ProcResult r = run(db, u"N_tzdmx"_s, params);
        QStringList got;
        for (int i = 0; i < r.rows.size(); ++i)
            got << value(r, i, "code").toString();
        // The codes are compared unsorted, so this also checks that the bills come back in the
        // order of their numbers.
        QCOMPARE(got, codes);
    }

    void textFilters_data()
    {
        QTest::addColumn<QVariantMap>("filters");
        QTest::addColumn<QStringList>("codes");
        // The typed text may be any part of the name: 李 finds 李四.
        QTest::newRow("name contains") << QVariantMap{{u"hm"_s, u"李"_s}} << QStringList{u"00000002"_s};
        // Both ends of the range are included. Either end may be missing, and the range is then
        // open on that side, as the next row shows for the upper one.
        QTest::newRow("number range") << QVariantMap{{u"code1"_s, u"00000002"_s}, {u"code2"_s, u"00000003"_s}}
                                      << QStringList{u"00000002"_s, u"00000003"_s};
        QTest::newRow("lower bound only") << QVariantMap{{u"code1"_s, u"00000003"_s}} << QStringList{u"00000003"_s};
        QTest::newRow("book") << QVariantMap{{u"cbch"_s, u"0002"_s}} << QStringList{u"00000003"_s};
        // The text fits no address, so all three bills remain only because the procedure accepts
        // dz without narrowing the list by it.
        QTest::newRow("address is ignored") << QVariantMap{{u"dz"_s, u"不存在"_s}}
                                            << QStringList{u"00000001"_s, u"00000002"_s, u"00000003"_s};
    }
    void textFilters()
    {
        QFETCH(QVariantMap, filters);
        QFETCH(QStringList, codes);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        BillRow a{u"00000001"_s};
        a.hm = u"张三"_s;
        BillRow b{u"00000002"_s};
        b.hm = u"李四"_s;
        BillRow c{u"00000003"_s};
        c.hm = u"王五"_s;
        c.cbch = u"0002"_s;
        addBill(db, a);
        addBill(db, b);
        addBill(db, c);
        QVariantMap params = callParams(QDate(2012, 4, 1));
        // Merges the row's filters into the basic parameters; a key present in both would take the
        // filter's value.
        params.insert(filters);
        const ProcResult r = run(db, u"N_tzdmx"_s, params);
        QStringList got;
        for (int i = 0; i < r.rows.size(); ++i)
            got << value(r, i, "code").toString();
        // Only the selection matters here, so the order is evened out before comparing.
        got.sort();
        QCOMPARE(got, codes);
    }

    // A name criterion finds the typed text as it stands: %, _, ', \ and * are no wildcards.
    void nameCriterionTakesSignsLiterally_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        // Every name in this test is an a, one sign and a b, so an underscore working as a
        // wildcard would find all six bills instead of one.
        QTest::newRow("underscore") << u"a_b"_s << QStringList{u"00000002"_s};
        QTest::newRow("percent") << u"a%b"_s << QStringList{u"00000003"_s};
        QTest::newRow("asterisk") << u"a*b"_s << QStringList{u"00000004"_s};
        QTest::newRow("backslash") << u"a\\b"_s << QStringList{u"00000005"_s};
        // The quote would also end a text literal early if the typed name were pasted into the
        // statement unescaped.
        QTest::newRow("quote") << u"a'b"_s << QStringList{u"00000006"_s};
        QTest::newRow("letters") << u"axb"_s << QStringList{u"00000001"_s};
    }
    void nameCriterionTakesSignsLiterally()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        // The position in this list decides the code: the first name belongs to 00000001, the
        // sixth to 00000006. The expected codes in the table depend on this order.
        const QStringList names{u"axb"_s, u"a_b"_s, u"a%b"_s, u"a*b"_s, u"a\\b"_s, u"a'b"_s};
        for (int i = 0; i < names.size(); ++i) {
            BillRow b{u"0000000%1"_s.arg(i + 1)};
            b.hm = names.at(i);
            addBill(db, b);
        }
        for (const char *procedure : {"N_tzdmx", "N_dxcrea"}) {
            if (QLatin1StringView(procedure) == u"N_dxcrea") {
                // Each customer needs a message number, or N_dxcrea would drop the row for a
                // reason that has nothing to do with the name.
                for (int i = 0; i < names.size(); ++i)
                    addCustomer(db, u"0000000%1"_s.arg(i + 1), u"0001"_s, u"1390000000%1"_s.arg(i + 1));
            }
            QVariantMap params = callParams(QDate(2012, 4, 1));
            params.insert(u"hm"_s, typed);
            const ProcResult r = run(db, QLatin1StringView(procedure), params);
            QStringList got;
            for (int i = 0; i < r.rows.size(); ++i)
                got << value(r, i, "code").toString();
            QCOMPARE(got, codes);
        }
    }

    // N_dxcrea: one row per customer with a message number, ordered by book, then number.
    void messagesGroupPerCustomer()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        setLateFeeRule(db, u"15"_s, 1, "0.001");
        setLateFeeDecimals(db, 2);
        addCustomer(db, u"00000001"_s, u"0002"_s, u"13900000001"_s);
        addCustomer(db, u"00000002"_s, u"0002"_s, u" "_s); // no message number
        // The higher number sits in the lower book, so this customer comes first only if the book
        // is sorted before the number.
        addCustomer(db, u"00000009"_s, u"0001"_s, u"13900000009"_s);
        BillRow march{u"00000001"_s, 2012, 3};
        // The result has no qt1 column: the 5 here and the 2 below come back together as a wwf of
        // 7.
        march.wwf = "5";
        march.qt1 = "2";
        BillRow april{u"00000001"_s, 2012, 4};
        addBill(db, march);
        addBill(db, april);
        addBill(db, BillRow{u"00000002"_s});
        addBill(db, BillRow{u"00000009"_s});
        BillRow paid{u"00000009"_s, 2012, 2};
        paid.yjbz = u"1"_s;
        addBill(db, paid);

        // The list runs to April, so both bills of the first customer are in it. Counted to 20 May
        // they are 36 and 6 days late, from due dates of 14 April and 14 May.
        const ProcResult r = run(db, u"N_dxcrea"_s, callParams(QDate(2012, 5, 20), 2012, 4));
        QCOMPARE(r.columns, (QStringList{u"code"_s, u"hm"_s, u"dz"_s, u"xtl"_s, u"sfje"_s, u"pwje"_s, u"wwf"_s,
                                         u"cnje"_s, u"zje"_s, u"qs"_s}));
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(value(r, 0, "code").toString(), u"00000009"_s);
        QCOMPARE(value(r, 1, "code").toString(), u"00000001"_s);
        QCOMPARE(value(r, 1, "hm").toString(), u"用户00000001"_s);
        QCOMPARE(value(r, 1, "dz").toString(), u"新地址"_s);
        // qs counts the bills gathered into the row, here March and April.
        QCOMPARE(value(r, 1, "qs").toInt(), 2);
        QCOMPARE(value(r, 1, "sfje").value<Money>(), yuan("200"));
        QCOMPARE(value(r, 1, "wwf").value<Money>(), yuan("7"));
        // March: 107 × 36 days × 0.001 = 3.852; April: 100 × 6 days × 0.001 = 0.60.
        QCOMPARE(value(r, 1, "cnje").value<Money>(), yuan("3.85") + yuan("0.60"));
        // The four parts add up to 107 for March and 100 for April; the two fees of 3.85 and 0.60
        // come on top, 211.45 in all.
        QCOMPARE(value(r, 1, "zje").value<Money>(), yuan("207") + yuan("4.45"));
    }

    // N_tzdmx: each bill with the customer's current address and bank, its totals and the columns of
    // a notice without earlier arrears.
    void noticeRowCarriesArchiveAndTotals()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        // The missing message number does not matter here: N_tzdmx lists bills whether or not a
        // message could be sent.
        addCustomer(db, u"00000001"_s, u"0001"_s, QString());
        BillRow b{u"00000001"_s};
        b.wwf = "3";
        b.qt1 = "2";
        addBill(db, b);
        addBill(db, BillRow{u"00000002"_s}); // no longer in the archive
        const ProcResult r = run(db, u"N_tzdmx"_s, callParams(QDate(2012, 4, 1)));
        QCOMPARE(r.rows.size(), 2);
        const QStringList tail{u"shy"_s, u"sbno"_s, u"wwf1"_s, u"qsfje"_s, u"qpwje"_s, u"qwwf"_s, u"qqt1"_s,
                               u"qcnje"_s, u"qcnjts"_s, u"qjje"_s, u"qqs"_s, u"yjhj"_s};
        // The last columns are checked by name and order, counted from the end. The ones before
        // them may change freely, apart from the two looked up next.
        QCOMPARE(r.columns.mid(r.columns.size() - tail.size()), tail);
        QVERIFY(r.columnIndex(u"jkrq"_s) >= 0 && r.columnIndex(u"id"_s) >= 0);

        QCOMPARE(value(r, 0, "dz").toString(), u"新地址"_s);
        QCOMPARE(value(r, 0, "yhzh").toString(), u"6222"_s);
        QCOMPARE(value(r, 0, "sbno").toString(), u"B-77"_s);
        // The name comes from the bill; the archive holds 用户00000001 for this customer.
        QCOMPARE(value(r, 0, "shy").toString(), u"户名"_s);
        // wwf1 joins wwf and qt1, 3 + 2.
        QCOMPARE(value(r, 0, "wwf1").value<Money>(), yuan("5"));
        QCOMPARE(value(r, 0, "qqs").toInt(), 1);
        QCOMPARE(value(r, 0, "qjje").value<Money>(), Money());
        // 100 + 3 + 2, with no late fee in it as of 1 April.
        QCOMPARE(value(r, 0, "yjhj").value<Money>(), yuan("105"));
        // Without an archive row the bill keeps its own address and the name stands in for the meter.
        QCOMPARE(value(r, 1, "dz").toString(), u"旧地址"_s);
        QCOMPARE(value(r, 1, "sbno").toString(), u"户名"_s);
    }

    void unusableLateFeeParameters_data()
    {
        QTest::addColumn<QString>("change");
        // Each row is a whole statement that spoils the rule in one way. A missing row counts as a
        // wrong setting, not as a rule without late fees.
        QTest::newRow("no row") << u"DELETE FROM cnjrq"_s;
        QTest::newRow("day not a number") << u"UPDATE cnjrq SET a1 = 'x'"_s;
        QTest::newRow("day 0") << u"UPDATE cnjrq SET a1 = '0'"_s;
    }
    void unusableLateFeeParameters()
    {
        QFETCH(QString, change);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        addBill(db, BillRow{u"00000001"_s});
        QVERIFY(db.exec(change));
        for (const QString &name : {u"N_tzdmx"_s, u"N_dxcrea"_s}) {
            ProcResult r;
            // Calls the registry directly because failure is the expected outcome and the error
            // text is needed. No customer was added, so N_dxcrea has to refuse over the parameters
            // even where it would have nobody to list.
            QVERIFY(!ProcedureRegistry::instance().call(db, name, ProcParams(callParams(QDate(2012, 5, 1))), &r));
            QCOMPARE(db.error().text, u"滞纳金参数设置有误，请检查！"_s);
        }
    }

    // p_useright: every operator gets one row per function; rows already there keep their flags.
    void rightsRowsForEveryOperator()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Database &db = *t.db();
        // Counted before the new function is added below, hence the functions + 1 in the checks.
        const int functions = db.scalar(u"SELECT COUNT(*) FROM pn"_s).toInt();
        QVERIFY(db.exec(u"INSERT INTO mmk (dm, xm, pw) VALUES ('00002', '张三', '')"_s));
        // A right granted by hand, which filling in the missing rows must leave untouched.
        QVERIFY(db.exec(u"INSERT INTO useright (user_id, pbh, pename, run, edit) VALUES ('00002', 'C010', 'C010', 1, 1)"_s));
        QVERIFY(db.exec(u"INSERT INTO pn (pename, pcname) VALUES ('X999', '新功能')"_s));
        // The second pass finds every row in place and must add none, so the same counts hold
        // after both.
        for (int pass = 0; pass < 2; ++pass) {
            QVERIFY2(ProcedureRegistry::instance().call(db, u"p_useright"_s, {}), qPrintable(db.error().text));
            QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM useright WHERE user_id = '00002'"_s).toInt(), functions + 1);
            QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM useright WHERE user_id = '00001'"_s).toInt(), functions + 1);
        }
        QCOMPARE(db.scalar(u"SELECT run + edit FROM useright WHERE user_id = '00002' AND pename = 'C010'"_s).toInt(), 2);
        // The sum is the one right granted above: every row the procedure added for this operator
        // starts with run at 0.
        QCOMPARE(db.scalar(u"SELECT SUM(run) FROM useright WHERE user_id = '00002'"_s).toInt(), 1);
        // "true" is a column of the table; the quotes keep it from being read as the keyword. The
        // row 00001 had before the call still holds both flags.
        QCOMPARE(db.scalar(u"SELECT run + \"true\" FROM useright WHERE user_id = '00001' AND pename = 'A010'"_s).toInt(), 2);
        // Even the operator who had rights before gets a new function switched off.
        QCOMPARE(db.scalar(u"SELECT run FROM useright WHERE user_id = '00001' AND pename = 'X999'"_s).toInt(), 0);
        // The function was entered without a pbh, and the new row takes its pename for it.
        QCOMPARE(db.scalar(u"SELECT pbh FROM useright WHERE user_id = '00002' AND pename = 'X999'"_s).toString(),
                 u"X999"_s);
    }
};

// The SQL drivers are loaded as plugins and need a QCoreApplication, but no display.
QTEST_GUILESS_MAIN(TestCoreProcedures)
#include "test_core_procedures.moc"
