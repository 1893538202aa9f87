// The notices per customer against the notices per bill, and the customers of a range of reading books
// or master meters, on both databases.

#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"

#include "noticeoffice.h"

#include <QSet>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

using namespace tapbill::noticetest;

bool seedOffice(Database &db)
{
    // The order matters: the inserts need the tables of the full schema, and && stops at the first
    // step that fails, so no later seed runs on an incomplete office.
    return test::installFullSchema(db) && seedArchive(db) && seedBills(db);
}

// Calls a procedure through the registry by argument position. A failed call puts the database's
// error text in the log and still returns the result, so a comparison that fails further on has
// its cause printed above it.
ProcResult call(Database &db, const QString &name, const QVariantList &args)
{
    ProcResult result;
    if (!ProcedureRegistry::instance().callPositional(db, name, args, &result))
        qWarning() << db.error().text;
    return result;
}

// The fifteen arguments both notice procedures take, by position: year, month and master meter
// first, the customer number bounds at indexes 7 and 8, the date the late fee is counted to at 14.
// The fixed year and date keep the fee days the same whatever day the test runs.
QVariantList noticeArgs(int month, const QString &zbbh = {}, const QString &code1 = {}, const QString &code2 = {})
{
    return {2012, month, zbbh, QString(), QString(), QString(), QString(), code1, code2, QString(),
            QString(), QString(), QString(), QString(), QDateTime(QDate(2012, 6, 1), QTime())};
}

// Finds the column by name, so the order of a procedure's columns does not matter. An unknown
// column gives an invalid QVariant, which reads as an empty string or 0; the row must exist.
QVariant at(const ProcResult &r, int row, const char *column)
{
    const int c = r.columnIndex(QLatin1StringView(column));
    return c < 0 ? QVariant() : r.rows.at(row).at(c);
}

Money money(const ProcResult &r, int row, const char *column)
{
    return Money::fromVariant(at(r, row, column));
}

// Keeps the row order, so comparing the list checks order and number of rows together.
QStringList column(const ProcResult &r, const char *name)
{
    QStringList values;
    for (int i = 0; i < r.rows.size(); ++i)
        values << at(r, i, name).toString();
    return values;
}

} // namespace

class TestNoticeProcedures : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the test functions once for each row of this global table, and within that once
    // for each row of their own _data function.
    void initTestCase_data() { test::addDialects(); }

    // One notice per customer: the latest selected bill, the others summed as arrears; the amounts are
    // the per-bill notices' own, so a customer owes the same in both windows.
    void noticePerCustomer_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("zbbh");
        QTest::addColumn<QString>("code1");
        QTest::addColumn<QString>("code2");
        QTest::addColumn<QStringList>("codes");  // in book order
        // Entry i of mainMonth and count belongs to entry i of codes: the month of the notice's
        // main bill and its number of bills, the main one included.
        QTest::addColumn<QList<int>>("mainMonth");
        QTest::addColumn<QList<int>>("count");
        // Customer 1 counts three bills, January to March: the paid December bill and the
        // generated March row are left out. Customer 2 comes first because book 0101 precedes
        // 0102.
        QTest::newRow("all customers, March") << 3 << QString() << QString() << QString()
                                              << QStringList{u"00000002"_s, u"00000001"_s, u"00000003"_s}
                                              << QList<int>{3, 3, 3} << QList<int>{1, 3, 2};
        QTest::newRow("up to February: the February bill is the main one")
            << 2 << QString() << QString() << QString() << QStringList{u"00000001"_s, u"00000003"_s}
            << QList<int>{2, 2} << QList<int>{2, 1};
        // Only the master meter's bills are selected; the other bills of the customer are not arrears.
        QTest::newRow("master meter Z1") << 3 << u"Z1"_s << QString() << QString()
                                         << QStringList{u"00000001"_s, u"00000003"_s} << QList<int>{3, 3}
                                         << QList<int>{1, 1};
        QTest::newRow("one customer") << 3 << QString() << u"00000001"_s << u"00000001"_s
                                      << QStringList{u"00000001"_s} << QList<int>{3} << QList<int>{3};
        // Without a lower number the range is open below: 00000001 and 00000002 come, 00000003
        // does not.
        QTest::newRow("only an upper number") << 3 << QString() << QString() << u"00000002"_s
                                              << QStringList{u"00000002"_s, u"00000001"_s} << QList<int>{3, 3}
                                              << QList<int>{1, 3};
    }
    void noticePerCustomer()
    {
        QFETCH(int, month);
        QFETCH(QString, zbbh);
        QFETCH(QString, code1);
        QFETCH(QString, code2);
        QFETCH(QStringList, codes);
        QFETCH(QList<int>, mainMonth);
        QFETCH(QList<int>, count);
        TAPBILL_OPEN_TEST_DB(t, "notices", seedOffice);
        Database &db = *t.db();
        const QVariantList args = noticeArgs(month, zbbh, code1, code2);
        const ProcResult notices = call(db, u"N_tzd"_s, args);
        const ProcResult bills = call(db, u"N_tzdmx"_s, args);
        // Checked first because QCOMPARE leaves the function on a failure: codes, mainMonth and
        // count are indexed by row below.
        QCOMPARE(column(notices, "code"), codes);
        const QStringList ids = column(notices, "id");
        // As many different ids as customers means that no two notices share a main bill.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), codes.size());
        for (int row = 0; row < notices.rows.size(); ++row) {
            const QString code = codes.at(row);
            QCOMPARE(at(notices, row, "cmonth").toInt(), mainMonth.at(row));
            QCOMPARE(at(notices, row, "qqs").toInt(), count.at(row));
            // The per-bill rows of this customer: the main one by id, the rest summed.
            Money sfje, pwje, wwf, cnje, zje, total;
            int days = 0;
            int seen = 0;
            for (int b = 0; b < bills.rows.size(); ++b) {
                if (at(bills, b, "code").toString() != code)
                    continue;
                ++seen;
                total += money(bills, b, "zje");
                // The notice carries the id of its main bill. That bill is compared field by field
                // and then skipped, or it would be counted among the arrears as well.
                if (at(bills, b, "id") == at(notices, row, "id")) {
                    QCOMPARE(money(notices, row, "cnje"), money(bills, b, "cnje"));
                    QCOMPARE(at(notices, row, "cnjts").toInt(), at(bills, b, "cnjts").toInt());
                    QCOMPARE(money(notices, row, "zje"), money(bills, b, "zje"));
                    // The notice shows wwf and qt1 as one amount, 0.5 + 2 = 2.5 for customer 1 in
                    // March.
                    QCOMPARE(money(notices, row, "wwf1"), money(bills, b, "wwf") + money(bills, b, "qt1"));
                    continue;
                }
                sfje += money(bills, b, "sfje");
                pwje += money(bills, b, "pwje");
                wwf += money(bills, b, "wwf") + money(bills, b, "qt1");
                cnje += money(bills, b, "cnje");
                zje += money(bills, b, "zje");
                // The arrears days are the longest of the single bills, not their sum: 122 and 93
                // give 122.
                days = std::max(days, at(bills, b, "cnjts").toInt());
            }
            QCOMPARE(seen, count.at(row));
            QCOMPARE(money(notices, row, "qsfje"), sfje);
            QCOMPARE(money(notices, row, "qpwje"), pwje);
            QCOMPARE(money(notices, row, "qwwf"), wwf);
            QCOMPARE(money(notices, row, "qcnje"), cnje);
            QCOMPARE(at(notices, row, "qcnjts").toInt(), days);
            QCOMPARE(money(notices, row, "qjje"), zje);
            // What the customer owes in all is what his per-bill notices add up to.
            QCOMPARE(money(notices, row, "yjhj"), total);
            // The address is the archive's; the bills were seeded with '旧', so a notice that took
            // the bill's address would fail here.
            QCOMPARE(at(notices, row, "dz").toString(), u"新地址"_s);
            QCOMPARE(at(notices, row, "sbno").toString(), u"B-1"_s);
        }
    }

    // Customer 1 in March, worked by hand: main March bill 30 + 1.5 + 0.5 + 2 = 34 with 62 days' fee
    // (due 2012-03-31, counted to 2012-06-01) of 34 × 62 × 0.01 = 21.08; January owes 16 for 122 days
    // (19.52), February 25 for 93 days (23.25).
    void noticeFigures()
    {
        TAPBILL_OPEN_TEST_DB(t, "notices", seedOffice);
        const ProcResult r = call(*t.db(), u"N_tzd"_s, noticeArgs(3, {}, u"00000001"_s, u"00000001"_s));
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(money(r, 0, "sfje"), yuan("30"));
        QCOMPARE(at(r, 0, "cnjts").toInt(), 62);
        QCOMPARE(money(r, 0, "cnje"), yuan("21.08"));
        QCOMPARE(money(r, 0, "zje"), yuan("55.08"));
        QCOMPARE(money(r, 0, "wwf1"), yuan("2.5"));
        // Arrears of January and February by column: 10 + 20, then 3 + 2, then (1 + 2) + (1 + 2)
        // for wwf with qt1.
        QCOMPARE(money(r, 0, "qsfje"), yuan("30"));
        QCOMPARE(money(r, 0, "qpwje"), yuan("5"));
        QCOMPARE(money(r, 0, "qwwf"), yuan("6"));
        QCOMPARE(at(r, 0, "qcnjts").toInt(), 122);
        QCOMPARE(money(r, 0, "qcnje"), yuan("42.77"));
        // 30 + 5 + 6 + 42.77; with the 55.08 of the main bill this gives the 138.85 of yjhj.
        QCOMPARE(money(r, 0, "qjje"), yuan("83.77"));
        QCOMPARE(money(r, 0, "yjhj"), yuan("138.85"));
    }

    // The customers of a range of books (master meters): closed ones left out, the unpaid periods up to
    // the month, the terminal marks by state, ordered by book (master meter), position and number.
    void readingBook_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("month");
        QTest::addColumn<QStringList>("rows"); // code:book:unpaid:mark
        // An empty last book limits the range to the first. Customer 6 stands in this book too,
        // but his xhbz flag closes him.
        QTest::newRow("one book") << u"N_getcbzl"_s << u"0101"_s << QString() << 3
                                  << QStringList{u"00000002:0101:1:3"_s};
        // Within book 0102 the position decides, so 00000004 at 1 precedes 00000001 at 2. The mark
        // is 3 for state 02 and for 07 with tbbz set, 4 for 03 and 04, a space without a state.
        // Customer 5 at position 3 is closed and missing.
        QTest::newRow("two books") << u"N_getcbzl"_s << u"0101"_s << u"0102"_s << 3
                                   << QStringList{u"00000002:0101:1:3"_s, u"00000004:0102:0:4"_s,
                                                  u"00000001:0102:3: "_s, u"00000007:0102:0:3"_s};
        QTest::newRow("earlier month counts fewer") << u"N_getcbzl"_s << u"0102"_s << u"0102"_s << 1
                                                    << QStringList{u"00000004:0102:0:4"_s, u"00000001:0102:1: "_s,
                                                                   u"00000007:0102:0:3"_s};
        QTest::newRow("a book without customers") << u"N_getcbzl"_s << u"0103"_s << u"0199"_s << 3 << QStringList();
        QTest::newRow("a quote in the range") << u"N_getcbzl"_s << u"01'"_s << u"01'"_s << 3 << QStringList();
        // Customer 3 stands under Z2 and counts two unpaid periods, although his February bill
        // names no meter and his March bill names Z1: the count does not go by the meter on the
        // bill.
        QTest::newRow("master meters") << u"N_getcbzlzb"_s << u"Z1"_s << u"Z2"_s << 3
                                       << QStringList{u"00000002:0101:1:3"_s, u"00000004:0102:0:4"_s,
                                                      u"00000001:0102:3: "_s, u"00000007:0102:0:3"_s,
                                                      u"00000003:0201:2:4"_s};
    }
    void readingBook()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, month);
        QFETCH(QStringList, rows);
        TAPBILL_OPEN_TEST_DB(t, "notices", seedOffice);
        const ProcResult r = call(*t.db(), procedure, {first, last, 2012, month, 1});
        QStringList got;
        for (int i = 0; i < r.rows.size(); ++i)
            got << u"%1:%2:%3:%4"_s.arg(at(r, i, "code").toString(), at(r, i, "cbch").toString(),
                                        at(r, i, "cnys").toString(), at(r, i, "post_Flag").toString());
        QCOMPARE(got, rows);
        for (int i = 0; i < r.rows.size(); ++i) {
            // These come from the tables the customer refers to: yslb '1' leads to the rate, sbxh
            // '15' to the ratesb row with 9999.
            QCOMPARE(at(r, i, "yhlb").toString(), u"居民生活用水"_s);
            QCOMPARE(at(r, i, "kdjxz").toLongLong(), 9999);
            QVERIFY(!at(r, i, "zbbh").toString().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestNoticeProcedures)
#include "test_notice_procedures.moc"
