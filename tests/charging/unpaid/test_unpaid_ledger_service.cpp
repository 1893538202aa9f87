// The unpaid ledger's search statement, and its changes to a listed bill: write-off, deletion, payment
// without receipt, the late-fee switch and the saved correction, each with its log row and each left
// alone when the bill was settled at another workstation meanwhile.

#include "charging/services/unpaid_ledger_service.h"
#include "core/rules/customer_code.h"
#include "platform/data/dataset.h"
#include "support/criteriatext.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/statementrows.h"
#include "support/testdatabase.h"
#include "unpaidoffice.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The one day shared by the fixed clock and the expected dates, so results don't depend on when
// the tests run.
QDate today()
{
    return QDate(2024, 7, 3);
}

// The bill list of the ledger, standing on bill `id`.
std::unique_ptr<DataSet> billList(Database &db, int id)
{
    // Only unpaid bills are listed, so a bill settled before the list is opened can't be located
    // and the caller gets a null pointer.
    auto ds = std::make_unique<DataSet>(u"select a.* from cb a where a.yjbz = '0' order by a.code, a.cbrq"_s);
    ds->setDatabase(&db);
    // Table and key tell the data set which row an edit goes back to; the correction tests save
    // through this list.
    ds->setUpdateTable(u"cb"_s);
    ds->setKeyFields({u"id"_s});
    if (!ds->open() || !ds->locate(u"id"_s, id))
        return nullptr;
    return ds;
}

// Takes the bill as the clerk saw it when listing. A bill that isn't in the unpaid list gives a
// default ListedBill, so call this before anything settles the bill.
ListedBill listedBill(Database &db, int id)
{
    auto ds = billList(db, id);
    return ds ? ListedBill::fromRow(*ds) : ListedBill{};
}

// Pays bill `id` through a connection of its own, as another workstation would.
bool payElsewhere(OfficeFixture &t, int id)
{
    // A second connection with the same parameters, closed again before the service is called.
    // Only yjbz changes, so a receipt number found on the bill later could only come from the
    // service under test.
    Database other;
    if (!other.open(t.database().params()))
        return false;
    const bool ok = other.exec(u"UPDATE cb SET yjbz = '1' WHERE id = :id"_s, {{u"id"_s, id}});
    other.close();
    return ok;
}

// Reads one column afresh from the table, past any open list. The column name becomes part of the
// SQL text and must be a plain column name; the id is bound.
QVariant stored(OfficeFixture &t, int id, const QString &column)
{
    return t->scalar(u"SELECT "_s + column + u" FROM cb WHERE id = :id"_s, {{u"id"_s, id}});
}

} // namespace

// Tests that need data open an office seeded by seedUnpaidOffice and then change it freely.
// Expected figures such as a single sfxg row or receipt counter 41 hold only when the office
// starts from that seed, so a change to the seed means going through the ids and amounts here.
class TestUnpaidLedgerService : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here form Qt's global data table: every test function, with all its own rows,
    // runs once for each of them.
    void initTestCase_data() { addDialects(); }

    void search_data()
    {
        // name=value;... as criteriaFromText reads them; book and tier stand for the tree and the tier tick,
        // which the window adds to the search itself.
        QTest::addColumn<QString>("criteria");
        // The order counts too: by customer code, then by reading date, as in the first row.
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("none: every unpaid bill by customer and date") << QString() << QList<int>{5, 7, 1, 2, 3, 6};
        // A lower code alone means that one customer, so bill 3 of customer 00000124 stays out. An
        // upper code alone, two rows further down, takes everything up to it.
        QTest::newRow("123 filled to eight, upper bound empty")
            << u"code1="_s + CodeZeroPad(u"123"_s, 8, true) << QList<int>{7, 1, 2};
        QTest::newRow("customer range") << u"code1=00000123;code2=00000124"_s << QList<int>{7, 1, 2, 3};
        QTest::newRow("upper bound alone") << u"code2=00000123"_s << QList<int>{5, 7, 1, 2};
        // Both ends are filled with zeros on the right, 0102 becoming 0102000000. Bill 3 with
        // sequence 0102000003 therefore lies just above the range, and the filled form below has
        // to find the same bills.
        QTest::newRow("reading sequence 0101 to 0102, right-filled")
            << u"zbxh1=0101;zbxh2=0102"_s << QList<int>{7, 1, 2};
        QTest::newRow("reading sequence of one character") << u"zbxh1=7"_s << QList<int>{6};
        QTest::newRow("reading sequences as the panel fills them")
            << u"zbxh1=0101000000;zbxh2=0102000000"_s << QList<int>{7, 1, 2};
        QTest::newRow("lower reading sequence alone: that one") << u"zbxh1=0102000003"_s << QList<int>{3};
        QTest::newRow("upper reading sequence alone: everything up to it") << u"zbxh2=0101"_s << QList<int>{5};
        QTest::newRow("name with a quote and a percent sign") << u"hm=O'Neil%"_s << QList<int>{3};
        // The typed percent sign has to be matched as a character; acting as a wildcard it could
        // bring in other addresses.
        QTest::newRow("a percent sign finds itself only") << u"dz=0%"_s << QList<int>{5};
        // Readings carry a time, bill 2 for instance 10:30 on 1 June, so the upper day has to run
        // to its end and not stop at midnight.
        QTest::newRow("reading dates, both days whole") << u"date1=2024-06-01;date2=2024-06-15"_s
                                                        << QList<int>{2, 3, 6};
        QTest::newRow("tiered bills above the first tier") << u"tier=1"_s << QList<int>{2};
        QTest::newRow("a book") << u"book=0102"_s << QList<int>{3, 6};
        // The book is compared whole: 01 doesn't pick up the bills of book 0102.
        QTest::newRow("an area selects nothing") << u"book=01"_s << QList<int>{};
        QTest::newRow("payment method") << u"jffs=3"_s << QList<int>{3};
        // Criteria are combined, so a bill has to meet both.
        QTest::newRow("class and calibre") << u"rate=2;sbKJ=20"_s << QList<int>{3};
        QTest::newRow("calibre alone") << u"sbKJ=15"_s << QList<int>{5, 7, 1, 2, 6};
        // A key that is present but empty must add no condition; searching for an empty class
        // would list nothing.
        QTest::newRow("look-ups whose ticks are off ask nothing")
            << u"rate=;sbKJ=;jffs="_s << QList<int>{5, 7, 1, 2, 3, 6};
    }
    void search()
    {
        QFETCH(QString, criteria);
        QFETCH(QList<int>, ids);
        TAPBILL_OPEN_OFFICE(t, seedUnpaidOffice);
        SearchCriteria c = criteriaFromText(criteria);
        // Taking book and tier out of the keys leaves only what the panel itself supplies. For the
        // tier the presence of the key decides, not its value.
        const std::optional<QString> book =
            c.keys.contains(u"book"_s) ? std::optional<QString>(c.keys.take(u"book"_s)) : std::nullopt;
        const bool tier = c.keys.remove(u"tier"_s) > 0;
        // A misspelt key in a row would otherwise drop its condition unnoticed, and the row would
        // test a wider search than it names.
        for (auto it = c.keys.cbegin(); it != c.keys.cend(); ++it)
            if (!QStringList{u"rate"_s, u"sbKJ"_s, u"jffs"_s}.contains(it.key()))
                QFAIL(qPrintable(u"unknown criterion "_s + it.key()));
        UnpaidSearch s = unpaidSearchOf(c);
        s.book = book;
        s.overFirstTier = tier;
        const UnpaidStatement st = unpaidSearchStatement(s, t->dialect());
        QVERIFY2(!st.sql.contains(u"O'Neil"_s), "typed text reaches the statement only bound");
        QCOMPARE(listedIds(*t.db(), st), ids);
    }

    // Writing off moves yjbz from 0 to 9 and records day and cashier on the bill. The log row
    // keeps the state before the change, hence yjbz = '0' there.
    void writeOff()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedUnpaidOffice);
        const LedgerOutcome o = writeOffUnpaidBill(*t.db(), listedBill(*t.db(), 2), u"T0001"_s, today());
        QVERIFY2(o.done(), qPrintable(o.error));
        QCOMPARE(stored(t, 2, u"yjbz"_s).toString(), u"9"_s);
        QCOMPARE(Database::readDate(stored(t, 2, u"jkrq"_s)), today());
        QCOMPARE(stored(t, 2, u"sky"_s).toString(), u"T0001"_s);
        // Counting all rows first and the matching ones next shows that the one row written is the
        // right one.
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s), 1);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s,
                          u"code = '00000123' AND bj = '未交结转呆帐' AND yjbz = '0' AND czy = 'T0001' AND zje = 35 "
                          "AND sysl = 10 AND yslb = '1'"_s),
                 1);
        QCOMPARE(Database::readDateTime(t->scalar(u"SELECT rq FROM sfxg"_s)), today().startOfDay());
        // The reading date has to reach the log with its time of day, not cut to the date.
        QCOMPARE(Database::readDateTime(t->scalar(u"SELECT cbrq FROM sfxg"_s)),
                 QDateTime(QDate(2024, 6, 1), QTime(10, 30)));
    }

    // A bill paid at another workstation after it was listed is neither written off nor deleted nor
    // paid again, and nothing is logged.
    void settledElsewhere_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("write-off") << u"writeOff"_s;
        QTest::newRow("deletion") << u"delete"_s;
        QTest::newRow("payment without receipt") << u"pay"_s;
    }
    void settledElsewhere()
    {
        QFETCH(QString, action);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedUnpaidOffice);
        // Listed before the other workstation pays. The other way round the unpaid filter would
        // hide the bill and the service would get an empty one, not an outdated one.
        const ListedBill bill = listedBill(*t.db(), 3);
        QVERIFY(payElsewhere(t, 3));
        LedgerOutcome o;
        if (action == u"writeOff")
            o = writeOffUnpaidBill(*t.db(), bill, u"T0001"_s, today());
        else if (action == u"delete")
            o = deleteUnpaidBill(*t.db(), bill, u"T0001"_s);
        else
            o = payUnpaidWithoutReceipt(*t.db(), bill, u"T0001"_s, today(), u"01"_s);
        QCOMPARE(int(o.kind), int(LedgerOutcome::Kind::MovedElsewhere));
        QCOMPARE(o.error, u"此资料已被其他用户处理，请重新查找！"_s);
        QCOMPARE(stored(t, 3, u"yjbz"_s).toString(), u"1"_s);
        // No receipt number on the bill and the cashier's counter still at 41: a refused payment
        // must not use up a number.
        QVERIFY(stored(t, 3, u"lsh"_s).toString().isEmpty());
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s), 0);
        QCOMPARE(t->scalar(u"SELECT lsh FROM mmk WHERE dm = 'T0001'"_s).toInt(), 41);
    }

    void deletion()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedUnpaidOffice);
        const LedgerOutcome o = deleteUnpaidBill(*t.db(), listedBill(*t.db(), 5), u"T0001"_s);
        QVERIFY2(o.done(), qPrintable(o.error));
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 5"_s), 0);
        // The bill itself is gone by now, so the log row is found by customer code and action.
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s, u"code = '00000100' AND bj = '删除未交资料' AND yjbz = '0'"_s), 1);
    }

    // The database refuses: the bill stays and no log row is left behind.
    void refusedDeletion()
    {
        TAPBILL_OPEN_OFFICE(t, seedUnpaidOffice);
        // Makes the database reject deletions from cb, so the failure comes in the middle of the
        // service's work. Bill and log have to agree afterwards: neither a deleted bill without a
        // log row nor a log row for a bill that remains.
        QVERIFY(refuse(*t.db(), u"cb"_s, u"DELETE"_s));
        const LedgerOutcome o = deleteUnpaidBill(*t.db(), listedBill(*t.db(), 5), u"T0001"_s);
        QCOMPARE(int(o.kind), int(LedgerOutcome::Kind::Failed));
        QVERIFY(o.error.contains(u"refused"_s));
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"id = 5"_s), 1);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s), 0);
    }

    void payWithoutReceipt()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedUnpaidOffice);
        // The payment date differs from the clock's 3 July on purpose: jkrq must come from the
        // argument.
        const LedgerOutcome o =
            payUnpaidWithoutReceipt(*t.db(), listedBill(*t.db(), 1), u"T0001"_s, QDate(2024, 7, 1), u"01"_s);
        QVERIFY2(o.done(), qPrintable(o.error));
        // The cashier's counter holds the next number to use: 41 is padded to eight digits for the
        // bill, then the counter moves on to 42.
        QCOMPARE(o.lsh, u"00000041"_s);
        QCOMPARE(stored(t, 1, u"yjbz"_s).toString(), u"1"_s);
        QCOMPARE(stored(t, 1, u"lsh"_s).toString(), u"00000041"_s);
        QCOMPARE(Database::readDate(stored(t, 1, u"jkrq"_s)), QDate(2024, 7, 1));
        QCOMPARE(stored(t, 1, u"sky"_s).toString(), u"T0001"_s);
        QCOMPARE(stored(t, 1, u"skfsbh"_s).toString(), u"01"_s);
        // Late fee and total as listed; no invoice numbers.
        QCOMPARE(stored(t, 1, u"zje"_s).toDouble(), 35.0);
        QCOMPARE(stored(t, 1, u"cnje"_s).toDouble(), 2.0);
        QVERIFY(stored(t, 1, u"sf_no"_s).toString().isEmpty());
        QCOMPARE(t->scalar(u"SELECT lsh FROM mmk WHERE dm = 'T0001'"_s).toInt(), 42);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s), 1);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s, u"bj = '结转已交' AND yjbz = '0' AND code = '00000123'"_s), 1);
    }

    // 不收违约金 on every unpaid bill of the customer, the fixed sanitation amount kept in the total;
    // 收违约金 switches the automatic late fee back on. Paid bills and other customers stay.
    void lateFee()
    {
        TAPBILL_OPEN_OFFICE(t, seedUnpaidOffice);
        // Bill 1 turns into the paid bill that must stay untouched. With the bill inserted next,
        // the customer again has three unpaid ones.
        QVERIFY(t->exec(u"UPDATE cb SET yjbz = '1' WHERE id = 1"_s));
        // The total is the sum of the parts: 20 + 8 + 3 + 6 + 1 + 2 = 40, the 2 being the late
        // fee.
        QVERIFY(t->exec(u"INSERT INTO cb (code, cbrq, sfje, pwje, wwf, qt1, wzhk, cnje, zje, cnj, yjbz) "
                        "VALUES ('00000123', '2024-03-01', 20, 8, 3, 6, 1, 2, 40, 0, '0')"_s));
        QVERIFY(setLateFeeWaived(*t.db(), u"00000123"_s, true));
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"code = '00000123' AND yjbz = '0' AND cnj = 1 AND cnje = 0"_s), 3);
        // Waiving takes the late fee out of the total: the two seeded bills end at 33, the
        // inserted one at 40 − 2 = 38 with its other parts kept.
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"code = '00000123' AND yjbz = '0' AND zje = 33"_s), 2);
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"code = '00000123' AND yjbz = '0' AND zje = 38"_s), 1);
        // Paid bill 1 keeps its late fee, and bill 3 of another customer keeps its switch off.
        QCOMPARE(stored(t, 1, u"cnje"_s).toDouble(), 2.0);
        QCOMPARE(stored(t, 3, u"cnj"_s).toInt(), 0);
        QVERIFY(setLateFeeWaived(*t.db(), u"00000123"_s, false));
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"code = '00000123' AND yjbz = '0' AND cnj = 0"_s), 3);
    }

    // What a saved correction logs: readings and volume as numbers, amounts as their shortest text.
    void correctionLogged_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("saved");
        QTest::addColumn<bool>("logged");
        QTest::newRow("nothing changed") << u"bj"_s << QVariant() << QVariant() << false;
        // The same amount as a double and as Money. Compared as variants of different types they
        // could count as a change; their shortest text is equal.
        QTest::newRow("12.5 against 12.50") << u"zje"_s << QVariant(12.5) << QVariant::fromValue(Money::fromCents(1250))
                                            << false;
        QTest::newRow("sewage fee") << u"pwje"_s << QVariant(8.0) << QVariant(8.1) << true;
        QTest::newRow("water fee by a cent") << u"sfje"_s << QVariant(15.0) << QVariant(15.01) << true;
        QTest::newRow("reading, same number") << u"byxzds"_s << QVariant(110) << QVariant(110.0) << false;
        QTest::newRow("reading") << u"byxzds"_s << QVariant(110) << QVariant(111) << true;
        // An emptied field differs from 10, so clearing a value is logged like any other change.
        QTest::newRow("volume emptied") << u"sysl"_s << QVariant(10) << QVariant() << true;
    }
    void correctionLogged()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        // The name has to match the data column and hides the helper stored() inside this
        // function.
        QFETCH(QVariant, saved);
        QFETCH(bool, logged);
        LoggedBill a;
        a.syxzds = 100;
        a.byxzds = 110;
        a.sysl = 10;
        a.sfje = 15.0;
        a.pwje = 8.0;
        a.zje = 35.0;
        // Both sides start out equal, so a difference can only come from the column the row names.
        BillCorrection c{a, a};
        const auto set = [&column](LoggedBill &b, const QVariant &v) {
            if (column == u"zje") b.zje = v;
            else if (column == u"pwje") b.pwje = v;
            else if (column == u"sfje") b.sfje = v;
            else if (column == u"byxzds") b.byxzds = v;
            else if (column == u"sysl") b.sysl = v;
        };
        // Skipped when both values are invalid, which is the row without changes. Volume emptied
        // has one valid value and still goes through, setting the saved side to null.
        if (stored.isValid() || saved.isValid()) {
            set(c.stored, stored);
            set(c.saved, saved);
        }
        QCOMPARE(correctionChangesLoggedValues(c), logged);
    }

    // A saved correction writes only what the edit changed, and its 'E' row when the values differ.
    void saveCorrection_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        // The number of sfgz rows expected: a remark isn't among the logged values, a fee is.
        QTest::addColumn<int>("corrections");
        QTest::newRow("remark only") << u"bj"_s << u"核对过"_s << 0;
        QTest::newRow("sewage fee") << u"pwje"_s << u"9.5"_s << 1;
    }
    void saveCorrection()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(int, corrections);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedUnpaidOffice);
        auto bills = billList(*t.db(), 3);
        QVERIFY(bills);
        // Taken before edit(), because it supplies the old side of the log row.
        const LoggedBill before = LoggedBill::fromRow(*bills);
        // The open list still holds the former name. If the save wrote back whole rows, it would
        // undo this change; the check on hm below guards against that.
        QVERIFY(t->exec(u"UPDATE cb SET hm = '改名' WHERE id = 3"_s)); // another column changed meanwhile
        QVERIFY(bills->edit());
        QVERIFY(bills->setValue(column, value));
        const LedgerOutcome o = saveUnpaidCorrection(*t.db(), *bills, before, u"T0001"_s);
        QVERIFY2(o.done(), qPrintable(o.error));
        // The service posts the edit itself; the caller only starts it and sets values.
        QVERIFY(!bills->isEditing());
        if (column == u"bj")
            QCOMPARE(stored(t, 3, column).toString(), value);
        else
            QCOMPARE(stored(t, 3, column).toDouble(), value.toDouble());
        QCOMPARE(stored(t, 3, u"hm"_s).toString(), u"改名"_s);
        QCOMPARE(rowCount(*t.db(), u"sfgz"_s), corrections);
        if (corrections) {
            // Only the sewage fee was edited, so volume and total are the same on the old and new
            // side: 10 and 35.
            QCOMPARE(rowCount(*t.db(), u"sfgz"_s,
                              u"code = '00000124' AND bj = 'E' AND yjbz = '0' AND czy = 'T0001' AND o_sysl = 10 "
                              "AND n_sysl = 10 AND o_zje = 35 AND n_zje = 35 AND yslb = '2' AND rno IS NULL"_s),
                     1);
        }
    }

    // Refused by the database, or the bill paid elsewhere meanwhile: the row stays editing, nothing logged.
    void refusedSave_data()
    {
        QTest::addColumn<bool>("paidElsewhere");
        QTest::newRow("refused") << false;
        QTest::newRow("paid elsewhere") << true;
    }
    void refusedSave()
    {
        QFETCH(bool, paidElsewhere);
        TAPBILL_OPEN_OFFICE(t, seedUnpaidOffice);
        auto bills = billList(*t.db(), 3);
        QVERIFY(bills);
        const LoggedBill before = LoggedBill::fromRow(*bills);
        // Either way the trouble starts after the list was loaded, so the edit begins on a row
        // that still looks unpaid.
        if (paidElsewhere)
            QVERIFY(payElsewhere(t, 3));
        else
            QVERIFY(refuse(*t.db(), u"cb"_s, u"UPDATE"_s));
        QVERIFY(bills->edit());
        QVERIFY(bills->setValue(u"pwje"_s, 9.5));
        const LedgerOutcome o = saveUnpaidCorrection(*t.db(), *bills, before, u"T0001"_s);
        QCOMPARE(int(o.kind),
                 int(paidElsewhere ? LedgerOutcome::Kind::MovedElsewhere : LedgerOutcome::Kind::Failed));
        // The row stays in edit mode so that the typed 9.5 isn't lost, while the table still holds
        // 8.0.
        QVERIFY(bills->isEditing());
        QCOMPARE(stored(t, 3, u"pwje"_s).toDouble(), 8.0);
        QCOMPARE(rowCount(*t.db(), u"sfgz"_s), 0);
    }
};

// A core application is enough, as the service and its data sets are driven without any window.
QTEST_GUILESS_MAIN(TestUnpaidLedgerService)
#include "test_unpaid_ledger_service.moc"
