// The procedures of the handheld task: which customers a task holds, in which order, with which status
// and unpaid count, and the ticked books kept apart per workstation.

#include "reading/handheld/handheldoffice.h"

#include "platform/data/procedure_registry.h"
#include "reading/handheld/handheld_procedures.h"
#include "reading/handheld/taskfile_service.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::handheldtest;
using namespace Qt::StringLiterals;

namespace {

// Calls N_getcbzl2 through the registry and hands back its rows. The result alone does not tell a
// refused call from an empty task, so a test that cares about the difference passes ok.
ProcResult task(Database &db, const QVariantMap &params, bool *ok = nullptr)
{
    ProcResult r;
    const bool done = ProcedureRegistry::instance().call(db, u"N_getcbzl2"_s, ProcParams(params), &r);
    if (ok)
        *ok = done;
    return r;
}

QStringList column(const ProcResult &r, const QString &name)
{
    QStringList values;
    const int c = r.columnIndex(name);
    for (const QVariantList &row : r.rows)
        values << (c < 0 ? u"<none>"_s : row.at(c).toString());
    return values;
}

} // namespace

// Each test function opens its own seeded office, so changes to cbsele in one do not reach the
// next. Rows added in initTestCase_data are global in Qt Test: the test functions, with their own
// data rows, run again for each of them.
class TestHandheldProcedures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerOnce(); }

    // lb 1 builds the task from the ticked books and lb 2 from the customer numbers from..to. pxlb
    // 1 sorts in reading order, 2 by customer number.
    void whoIsInTheTask_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<int>("lb");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("pxlb");
        QTest::addColumn<QStringList>("codes");
        // In reading order 00000002 comes before 00000001, so a result sorted by number cannot
        // pass for this one.
        const QStringList book0101{u"00000002"_s, u"00000001"_s, u"00000003"_s};
        // The range names book 0201 while 0101 is ticked. The customers of 0101 are expected, so
        // in mode 1 the tick decides and the range has no say.
        QTest::newRow("one ticked book in reading order")
            << QStringList{u"0101"_s} << 1 << u"0201"_s << u"0201"_s << 1 << book0101;
        QTest::newRow("two ticked books by number")
            << QStringList{u"0102"_s, u"0101"_s} << 1 << QString() << QString() << 2
            << QStringList{u"00000001"_s, u"00000002"_s, u"00000003"_s, u"00000004"_s, u"00000005"_s, u"00000006"_s};
        QTest::newRow("no ticked book") << QStringList{} << 1 << u"0101"_s << u"0201"_s << 1 << QStringList{};
        // Mode 2 turns this round: book 0201 is ticked, yet the customers of 0101 and 0102 come
        // back because their numbers lie in the range. 00000007 and 00000008 are inside it too but
        // closed.
        QTest::newRow("numbers in reading order, closed ones left out")
            << QStringList{u"0201"_s} << 2 << u"00000001"_s << u"00000008"_s << 1
            << QStringList{u"00000002"_s, u"00000001"_s, u"00000003"_s, u"00000004"_s, u"00000005"_s, u"00000006"_s};
        // Both ends belong to the range: 00000005 and 00000010 are in the result.
        QTest::newRow("numbers by number") << QStringList{} << 2 << u"00000005"_s << u"00000010"_s << 2
                                           << QStringList{u"00000005"_s, u"00000006"_s, u"00000009"_s, u"00000010"_s};
        // A start above the end is no error. The call must still succeed, with no rows.
        QTest::newRow("an empty range") << QStringList{} << 2 << u"00000009"_s << u"00000001"_s << 1 << QStringList{};
    }
    void whoIsInTheTask()
    {
        QFETCH(QStringList, ticked);
        QFETCH(int, lb);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, pxlb);
        QFETCH(QStringList, codes);
        TAPBILL_OPEN_OFFICE(t, seedHandheldOffice);
        QString error;
        // The ticks must be stored before the call, and on the same connection, because the
        // procedure reads them from the database and not from its parameters. An empty list has to
        // be accepted as well.
        QVERIFY2(selectTaskBooks(*t.db(), ticked, u"10:00:00"_s, &error), qPrintable(error));
        bool ok = false;
        // Year and month go in as text here and as numbers in statusAndUnpaidBills; the procedure
        // has to take both forms.
        const ProcResult r = task(*t.db(),
                                  {{u"cbch1"_s, from}, {u"cbch2"_s, to}, {u"year"_s, u"2013"_s},
                                   {u"month"_s, u"02"_s}, {u"lb"_s, lb}, {u"pxlb"_s, pxlb}},
                                  &ok);
        QVERIFY2(ok, qPrintable(t->error().text));
        QCOMPARE(column(r, u"code"_s), codes);
    }

    // Sorting by number fixes the row positions, and the checks below rely on it: row 0 is
    // 00000001 and row 1 is 00000002.
    void statusAndUnpaidBills()
    {
        TAPBILL_OPEN_OFFICE(t, seedHandheldOffice);
        const ProcResult r = task(*t.db(),
                                  {{u"cbch1"_s, u"00000001"_s}, {u"cbch2"_s, u"00000010"_s}, {u"year"_s, 2013},
                                   {u"month"_s, 2}, {u"lb"_s, 2}, {u"pxlb"_s, 2}});
        QCOMPARE(column(r, u"code"_s),
                 (QStringList{u"00000001"_s, u"00000002"_s, u"00000003"_s, u"00000004"_s, u"00000005"_s,
                              u"00000006"_s, u"00000009"_s, u"00000010"_s}));
        // A space marks a customer still to be read. The tally is two spaces, two "3" and four
        // "4", the same split as the 应抄户, 停表户 and 停抄户 counters in test_taskdownload.cpp for this
        // range.
        QCOMPARE(column(r, u"post_Flag"_s),
                 (QStringList{u" "_s, u"3"_s, u"3"_s, u"4"_s, u"4"_s, u"4"_s, u" "_s, u"4"_s}));
        // Unpaid bills up to February: January and February; March is later, December paid, the unread
        // generated row owes nothing.
        QCOMPARE(column(r, u"cnys"_s).first(), u"2"_s);
        // A customer without unpaid bills must give 0, not null, which would turn into an empty
        // string here.
        QCOMPARE(column(r, u"cnys"_s).at(1), u"0"_s);
        // The 25 columns the window and the exchange file read, with the tariffs joined.
        for (const QString &c : {u"hm"_s, u"dz"_s, u"phone"_s, u"syxzds"_s, u"byxzds"_s, u"syxd"_s, u"yslb"_s,
                                 u"pwlb"_s, u"jybz"_s, u"sbxh"_s, u"zbxh"_s, u"kdjxz"_s, u"yhlb"_s, u"price"_s,
                                 u"V_pwdj"_s, u"cbrq"_s, u"bj"_s, u"tbbz"_s, u"xcrq"_s, u"cbzq"_s, u"cbch"_s, u"cbid"_s})
            QVERIFY2(r.columnIndex(c) >= 0, qPrintable(c));
        const QVariantList &first = r.rows.first();
        QCOMPARE(first.at(r.columnIndex(u"yhlb"_s)).toString(), u"居民生活用水"_s);
        QCOMPARE(first.at(r.columnIndex(u"kdjxz"_s)).toDouble(), 9999.0);
        QCOMPARE(first.at(r.columnIndex(u"byxzds"_s)).toLongLong(), 1200);
        QCOMPARE(first.at(r.columnIndex(u"cbrq"_s)).toDateTime().date(), QDate(2013, 1, 5));
        // The loop above has shown that xcrq exists, so this null is the value of the row and not
        // the sign of an absent column.
        QVERIFY(first.at(r.columnIndex(u"xcrq"_s)).isNull());
        // In March the March bill counts too.
        const ProcResult march = task(*t.db(),
                                      {{u"cbch1"_s, u"00000001"_s}, {u"cbch2"_s, u"00000001"_s}, {u"year"_s, 2013},
                                       {u"month"_s, 3}, {u"lb"_s, 2}});
        QCOMPARE(column(march, u"cnys"_s), QStringList{u"3"_s});
    }

    void badParametersAreRefused_data()
    {
        QTest::addColumn<QVariantMap>("params");
        // Each row has one thing wrong. The absent range is not what gets the two lb 1 rows
        // refused: workstationsKeepTheirTicksApart leaves it out as well and gets its customers.
        QTest::newRow("no month") << QVariantMap{{u"year"_s, 2013}, {u"lb"_s, 1}};
        QTest::newRow("month 13") << QVariantMap{{u"year"_s, 2013}, {u"month"_s, 13}, {u"lb"_s, 1}};
        QTest::newRow("mode 3") << QVariantMap{{u"year"_s, 2013}, {u"month"_s, 1}, {u"lb"_s, 3}};
    }
    void badParametersAreRefused()
    {
        QFETCH(QVariantMap, params);
        TAPBILL_OPEN_OFFICE(t, seedHandheldOffice);
        // Starts as true so that only the call itself can make the check below pass.
        bool ok = true;
        task(*t.db(), params, &ok);
        QVERIFY(!ok);
        QVERIFY(!t->error().text.isEmpty());
    }

    // A new selection replaces the workstation's earlier one whole, however many books it holds; one the
    // database refuses leaves the earlier selection as it was.
    void selectionReplacesTheEarlierOne_data()
    {
        QTest::addColumn<int>("books");
        QTest::addColumn<bool>("refused");
        QTest::newRow("one book") << 1 << false;
        QTest::newRow("more books than one statement takes") << 1203 << false;
        QTest::newRow("refused") << 3 << true;
    }
    void selectionReplacesTheEarlierOne()
    {
        QFETCH(int, books);
        QFETCH(bool, refused);
        TAPBILL_OPEN_OFFICE(t, seedHandheldOffice);
        QString error;
        // The two selections carry different times, so stime tells later which one a row came
        // from.
        QVERIFY2(selectTaskBooks(*t.db(), {u"0101"_s, u"0102"_s}, u"09:00:00"_s, &error), qPrintable(error));
        QStringList chosen;
        // Pads to four digits, 0000 up to 1202 in the longest case, so the numbers stay distinct.
        // That list includes 0101 and 0102 again: old rows left behind would make 1205 instead of
        // 1203.
        for (int i = 0; i < books; ++i)
            chosen << u"%1"_s.arg(i, 4, 10, QChar(u'0'));
        // Armed only after the first selection is stored, since that one has to insert into cbsele
        // too.
        if (refused)
            QVERIFY(test::refuse(*t.db(), u"cbsele"_s, u"INSERT"_s));
        QCOMPARE(selectTaskBooks(*t.db(), chosen, u"10:00:00"_s, &error), !refused);
        if (refused) {
            QVERIFY2(error.contains(u"refused"_s), qPrintable(error));
            // Together the two counts show that both old rows survived and that no row of the
            // refused selection stands beside them.
            QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM cbsele WHERE stime = '09:00:00'"_s), 2);
            QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM cbsele"_s), 2);
        } else {
            // The first count finds the new rows complete, the second rules out a book stored
            // twice, and the third rules out leftovers of the 09:00:00 selection.
            QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM cbsele WHERE stime = '10:00:00'"_s), books);
            QCOMPARE(test::count(*t.db(), u"SELECT COUNT(DISTINCT bh) FROM cbsele"_s), books);
            QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM cbsele"_s), books);
        }
    }

    // Two workstations building at once each get the books they ticked, and emptying one's selection
    // leaves the other's.
    void workstationsKeepTheirTicksApart()
    {
        TAPBILL_OPEN_OFFICE(t, seedHandheldOffice);
        // A second connection to the same database plays the other workstation. Both write to the
        // same cbsele table.
        Database other;
        QVERIFY2(other.open(t.database().params()), qPrintable(other.error().text));
        QString error;
        QVERIFY2(selectTaskBooks(*t.db(), {u"0101"_s}, u"10:00:00"_s, &error), qPrintable(error));
        QVERIFY2(selectTaskBooks(other, {u"0102"_s}, u"10:00:01"_s, &error), qPrintable(error));
        const QVariantMap byBooks{{u"year"_s, 2013}, {u"month"_s, 2}, {u"lb"_s, 1}, {u"pxlb"_s, 1}};
        // QStringList(3, x) is a list of three equal entries, so one customer from the other
        // workstation's book would already fail the comparison.
        QCOMPARE(column(task(*t.db(), byBooks), u"cbch"_s), QStringList(3, u"0101"_s));
        QCOMPARE(column(task(other, byBooks), u"cbch"_s), QStringList(3, u"0102"_s));
        // Runs on the second connection only. The single row left in cbsele at the end is the
        // first one's tick on 0101.
        QVERIFY(ProcedureRegistry::instance().call(other, u"N_dcbsele"_s, {}));
        QCOMPARE(task(other, byBooks).rows.size(), 0);
        QCOMPARE(task(*t.db(), byBooks).rows.size(), 3);
        QCOMPARE(test::count(*t.db(), u"SELECT COUNT(*) FROM cbsele"_s), 1);
    }
};

QTEST_MAIN(TestHandheldProcedures)
#include "test_handheld_procedures.moc"
