// The paid ledger's search by month of payment, and its deletion and saved correction, each left alone
// when the bill's receipt was undone at another workstation meanwhile.

#include "charging/services/paid_ledger_service.h"
#include "paidoffice.h"
#include "platform/data/dataset.h"
#include "support/criteriatext.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/statementrows.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The ledger's list of July 2024, standing on bill `id`.
std::unique_ptr<DataSet> julyList(Database &db, int id)
{
    // The list uses the same statement the search test checks, with its parameters copied over one
    // by one. The caller gets null when the query fails or the bill is not among those paid in
    // July, and must keep the database open as long as the list is in use.
    const UnpaidStatement st = paidSearchStatement(PaidSearch{2024, 7}, db.dialect());
    auto ds = std::make_unique<DataSet>(st.sql);
    ds->setDatabase(&db);
    for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
        ds->setParam(it.key(), it.value());
    // Table and key tell the data set where an edited row is written back: to cb, found by its id.
    ds->setUpdateTable(u"cb"_s);
    ds->setKeyFields({u"id"_s});
    if (!ds->open() || !ds->locate(u"id"_s, id))
        return nullptr;
    return ds;
}

// Carries bill `id` back to unpaid through a connection of its own, as another workstation would.
bool carriedBackElsewhere(OfficeFixture &t, int id)
{
    // A second connection leaves the data set in the test untouched, so that one goes on showing
    // the bill as paid.
    Database other;
    if (!other.open(t.database().params()))
        return false;
    // Only the paid flag and the serial change; operator and payment time keep their values. An id
    // that matches no row would still return true, because an UPDATE of nothing is no error.
    const bool ok = other.exec(u"UPDATE cb SET yjbz = '0', lsh = NULL WHERE id = :id"_s, {{u"id"_s, id}});
    other.close();
    return ok;
}

} // namespace

// Each test seeds its own office, so a deleted or corrected bill does not affect the next one.
class TestPaidLedgerService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }

    void search_data()
    {
        QTest::addColumn<int>("month");
        // name=value;... as criteriaFromText reads them, in 2024; book stands for the tree, which the window
        // adds to the search itself.
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QList<int>>("ids");
        // The ids are compared in list order: the March, May and June bills of customer 00000123,
        // then the January bill of 00000125. Bill 3 was paid in June and bill 5 not at all.
        QTest::newRow("July by payment date, whatever the billing month, 23:59:59 of the 31st in")
            << 7 << QString() << QList<int>{4, 1, 2, 6};
        QTest::newRow("June") << 6 << QString() << QList<int>{3};
        // Bill 7 was paid at 00:00:00 on 1 August. It has to appear here and be missing in July,
        // so a month includes its first instant and excludes that of the next.
        QTest::newRow("August: midnight of the 1st") << 8 << QString() << QList<int>{7};
        QTest::newRow("December: the month after is in the next year") << 12 << QString() << QList<int>{};
        QTest::newRow("a book") << 7 << u"book=0102"_s << QList<int>{6};
        // Bills carry the number of a book, 0101 or 0102. Area 01 is only the parent of both, and
        // the search compares the whole number, not its beginning.
        QTest::newRow("an area selects nothing") << 7 << u"book=01"_s << QList<int>{};
        // With no lower end the range takes in everything up to 00000123, which leaves out bill 6.
        QTest::newRow("only 到: from the empty text") << 7 << u"code2=00000123"_s << QList<int>{4, 1, 2};
        QTest::newRow("only 从: that customer") << 7 << u"code1=00000125"_s << QList<int>{6};
        QTest::newRow("customer range") << 7 << u"code1=00000120;code2=00000125"_s << QList<int>{4, 1, 2, 6};
        QTest::newRow("payment method") << 7 << u"jffs=3"_s << QList<int>{6};
        // The bills of book 0101 stand at 0101000001, between 0101000000 and 0102000000. Bill 6 at
        // 0102000005 lies beyond the upper end, so naming 0102 there does not bring in that book's
        // customers.
        QTest::newRow("reading sequence, right-filled") << 7 << u"zbxh1=0101;zbxh2=0102"_s
                                                        << QList<int>{4, 1, 2};
        QTest::newRow("reading sequence 到 alone") << 7 << u"zbxh2=0102"_s << QList<int>{4, 1, 2};
        // The quote must be searched for as part of the name and not end the SQL text; no stored
        // name contains it.
        QTest::newRow("name with a quote") << 7 << u"hm=王'"_s << QList<int>{};
        QTest::newRow("name") << 7 << u"hm=王"_s << QList<int>{6};
        QTest::newRow("address") << 7 << u"dz=东街"_s << QList<int>{4, 1, 2, 6};
        QTest::newRow("class and calibre") << 7 << u"rate=2;sbKJ=20"_s << QList<int>{6};
        // A key that is present with an empty value must act like an absent one, not look for an
        // empty class, calibre or method.
        QTest::newRow("look-ups whose ticks are off ask nothing") << 7 << u"rate=;sbKJ=;jffs="_s
                                                                 << QList<int>{4, 1, 2, 6};
        // The full ten digits give the same bills as the short forms above.
        QTest::newRow("reading sequences as the panel fills them") << 7 << u"zbxh1=0101000000;zbxh2=0102000000"_s
                                                                   << QList<int>{4, 1, 2};
    }
    void search()
    {
        QFETCH(int, month);
        QFETCH(QString, criteria);
        QFETCH(QList<int>, ids);
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        SearchCriteria c = criteriaFromText(criteria);
        c.year = 2024;
        c.month = month;
        // take() removes the book from the keys while reading it, so it neither trips the check
        // below nor reaches paidSearchOf(). A missing book stays nullopt, which is distinct from
        // an empty text.
        const std::optional<QString> book =
            c.keys.contains(u"book"_s) ? std::optional<QString>(c.keys.take(u"book"_s)) : std::nullopt;
        // A misspelt criterion would otherwise be ignored and its row could pass without testing
        // anything. Only the three look-ups may remain among the keys.
        for (auto it = c.keys.cbegin(); it != c.keys.cend(); ++it)
            if (!QStringList{u"rate"_s, u"sbKJ"_s, u"jffs"_s}.contains(it.key()))
                QFAIL(qPrintable(u"unknown criterion "_s + it.key()));
        PaidSearch s = paidSearchOf(c);
        s.book = book;
        QCOMPARE(listedIds(*t.db(), paidSearchStatement(s, t->dialect())), ids);
    }

    void deleteBill_data()
    {
        QTest::addColumn<bool>("undoneElsewhere");
        QTest::newRow("still paid") << false;
        QTest::newRow("carried back elsewhere") << true;
    }
    void deleteBill()
    {
        QFETCH(bool, undoneElsewhere);
        FixedClock clock(QDate(2024, 7, 5));
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        auto bills = julyList(*t.db(), 1);
        QVERIFY(bills);
        // The bill is captured before the other workstation changes it. Taken afterwards from a
        // fresh list, it would not be stale and there would be nothing to detect.
        const ListedPaidBill bill = ListedPaidBill::fromRow(*bills);
        if (undoneElsewhere)
            QVERIFY(carriedBackElsewhere(t, 1));
        const LedgerOutcome o = deletePaidBill(*t.db(), bill, u"T0001"_s);
        QCOMPARE(o.kind, undoneElsewhere ? LedgerOutcome::Kind::MovedElsewhere : LedgerOutcome::Kind::Done);
        // The deletion must leave the row in place once the bill is no longer paid as listed.
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 1"_s), undoneElsewhere ? 1 : 0);
        // The log row carries the unpaid flag although the deleted bill was paid, together with
        // the operator who deleted it and the old total.
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s,
                          u"bj = '删除已交资料' AND yjbz = '0' AND czy = 'T0001' AND code = '00000123' AND zje = 30.2"_s),
                 undoneElsewhere ? 0 : 1);
        // Counting without a condition rules out a further log row with other contents.
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s), undoneElsewhere ? 0 : 1);
    }

    void saveCorrection_data()
    {
        QTest::addColumn<QString>("changes"); // column=value;...
        QTest::addColumn<int>("corrections");
        // The number of rows expected in sfgz. A change with 0 is still saved to the bill; it just
        // leaves no correction record.
        QTest::newRow("unchanged") << QString() << 0;
        QTest::newRow("remark") << u"bj=核对过"_s << 0;
        QTest::newRow("meter reader") << u"cby=C2"_s << 0;
        QTest::newRow("no late fee flag") << u"cnj=1"_s << 0;
        // 30.200 and 30.20 are the same amount, so the comparison with the old bill must go by
        // value and not by text.
        QTest::newRow("total as a longer decimal text") << u"zje=30.200"_s << 0;
        // Two changed columns make one correction row. The other charges are 29.00, so a late fee
        // of 2.50 fits the total of 31.50.
        QTest::newRow("late fee with its total") << u"cnje=2.5;zje=31.5"_s << 1;
        QTest::newRow("current reading") << u"byxzds=111"_s << 1;
    }
    void saveCorrection()
    {
        QFETCH(QString, changes);
        QFETCH(int, corrections);
        FixedClock clock(QDate(2024, 7, 5));
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        auto bills = julyList(*t.db(), 1);
        QVERIFY(bills);
        // Read before edit(), because the correction is judged against these old values and its
        // record must show the former total of 30.2.
        const LoggedBill before = LoggedBill::fromRow(*bills);
        QVERIFY(bills->edit());
        // The part before the first = is the column and all that follows is the value, handed over
        // as text.
        for (const QString &pair : changes.split(u';', Qt::SkipEmptyParts))
            QVERIFY(bills->setValue(pair.section(u'=', 0, 0), pair.section(u'=', 1)));
        const LedgerOutcome o = savePaidCorrection(*t.db(), *bills, before, u"T0001"_s);
        QVERIFY2(o.done(), qPrintable(o.error));
        // A successful save also ends the editing state, so the caller has no post of its own to
        // do.
        QVERIFY(!bills->isEditing());
        QCOMPARE(rowCount(*t.db(), u"sfgz"_s), corrections);
        if (corrections)
            QCOMPARE(rowCount(*t.db(), u"sfgz"_s,
                              u"code = '00000123' AND bj = 'E' AND yjbz = '1' AND czy = 'T0001' AND o_zje = 30.2"_s),
                     1);
        for (const QString &pair : changes.split(u';', Qt::SkipEmptyParts)) {
            // Read straight from the table, so the check covers what was stored and not what the
            // data set holds. Comparing as Money lets 30.200 match a stored 30.20.
            const QVariant v = t->scalar(u"SELECT "_s + pair.section(u'=', 0, 0) + u" FROM cb WHERE id = 1"_s);
            QCOMPARE(Money::fromVariant(v), Money::fromVariant(QVariant(pair.section(u'=', 1))));
        }
    }

    // A bill whose receipt was undone elsewhere is not saved over: the row stays in editing.
    void saveCorrectionUndoneElsewhere()
    {
        TAPBILL_OPEN_OFFICE(t, seedPaidOffice);
        auto bills = julyList(*t.db(), 1);
        QVERIFY(bills);
        const LoggedBill before = LoggedBill::fromRow(*bills);
        // The data set is not reloaded, so edit() and setValue() below still succeed on the old
        // row; the change elsewhere comes to light only when saving.
        QVERIFY(carriedBackElsewhere(t, 1));
        QVERIFY(bills->edit());
        QVERIFY(bills->setValue(u"byxzds"_s, 120));
        const LedgerOutcome o = savePaidCorrection(*t.db(), *bills, before, u"T0001"_s);
        QCOMPARE(o.kind, LedgerOutcome::Kind::MovedElsewhere);
        QCOMPARE(o.error, u"此资料已被其他用户处理，请重新查找！"_s);
        // Staying in editing keeps the typed values at hand after the refusal.
        QVERIFY(bills->isEditing());
        QCOMPARE(rowCount(*t.db(), u"sfgz"_s), 0);
        // The reading is still 110, not the 120 entered. Money serves here only to compare numbers
        // whatever type the column returns.
        QCOMPARE(Money::fromVariant(t->scalar(u"SELECT byxzds FROM cb WHERE id = 1"_s)), Money::fromYuan(110));
    }
};

QTEST_GUILESS_MAIN(TestPaidLedgerService)
#include "test_paid_ledger_service.moc"
