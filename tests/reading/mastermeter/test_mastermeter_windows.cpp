// The master-meter reading windows (list, editor, batch entry), the water-loss statistic and the
// missed-reading check, driven as the operator drives them.

#include "customers/services/customer_lists.h"
#include "masteroffice.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/procedure_registry.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "reading/mastermeter/mastermeterreadings.h"
#include "reading/mastermeter/statisticwindows.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "support/testpaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace tapbill::mastertest;
using namespace Qt::StringLiterals;

namespace {

// Every test of the list window opens it by this name and gives open the matching type beside it.
const QString kList = u"Tzbcbglfrm"_s;

// Calls the procedure crea_zbcb directly, without a window. It takes a Database and returns a bool
// as seedCustomers does, so a test can hand it to TAPBILL_OPEN_OFFICE after seedMeters. The
// operator goes in as 王操作, and batchCarriesOnlyTheListsMonth finds that name again in the June row
// it has edited; a row generated through the window carries the logged-in 测试员 instead.
bool generateJune(Database &db)
{
    return ProcedureRegistry::instance().call(db, u"crea_zbcb"_s,
                                              ProcParams({{u"cyear"_s, u"2024"_s}, {u"cmonth"_s, u"06"_s},
                                                          {u"cbrq"_s, today()}, {u"jbr"_s, u"王操作"_s}}));
}

// The rows listed as "meter/month".
QStringList listed(const DataSet *ds)
{
    // A closed dataset yields an entry of its own, so a test expecting an empty list fails when
    // the query never opened, instead of passing by accident.
    if (!ds->isActive())
        return {u"closed"_s};
    QStringList rows;
    for (int row = 0; row < ds->recordCount(); ++row)
        rows << ds->valueAt(row, u"bh"_s).toString() + u'/' + ds->valueAt(row, u"cmonth"_s).toString();
    return rows;
}

// The month's reading of a meter as "previous,this,volume,reader,operator".
QString storedReading(Database &db, const QString &bh, int month)
{
    // Reads the table itself and not the window's dataset, so the tests see what was really saved.
    // A failed statement and a missing row both give "none".
    QSqlQuery q;
    if (!db.exec(u"SELECT syxzds, byxzds, sysl, cby, czy FROM zbcbjl WHERE bh = :bh AND cmonth = :m"_s,
                 {{u"bh"_s, bh}, {u"m"_s, month}}, &q)
        || !q.next())
        return u"none"_s;
    QStringList parts;
    for (int i = 0; i < 3; ++i)
        parts << QString::number(q.value(i).toLongLong());
    // A reader that is null or empty leaves nothing between its commas, as in "0,600,600,,测试员" for
    // a meter without one.
    parts << q.value(3).toString() << q.value(4).toString();
    return parts.join(u',');
}

// Customers of the missed-reading check; every one created on 1 January 2024 unless noted.
//
//  code      created     June bill                         other
//  00000001  2024-07-02  -
//  00000002  2024-06-30  -                                 master meter Z1, book 0101
//  00000003              read generated row
//  00000004              entered row, written off, unread
//  00000005              unread generated row              master meter Z1
//  00000006              -                                 meter stopped
//  00000007  none        -                                 book 0101
//  00000008  2023-12-31  (May only)
bool seedCustomers(Database &db)
{
    // Areas have lb 0 and no parent; books have lb 1 and name their area as parent. Area 01 gets
    // one book and area 02 two, which lets missedReadingsNarrowed see the book list shrink to a
    // single row when area 01 is chosen.
    const QStringList statements{
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('01', '城东片区', 0, NULL)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('02', '城西片区', 0, NULL)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('0101', '人民路册', 1, '01')"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('0201', '西区册', 1, '02')"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('0202', '河西册', 1, '02')"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Customer
    {
        int n;
        // A variant, so that customer 7 can go in with a null creation date. The check treats such
        // a customer as existing in any month asked for here: it is expected for June 2024 and for
        // December 2023.
        QVariant czrq;
        QString zbbh, cbch;
        int tbbz;
    };
    const QDate jan(2024, 1, 1);
    const QList<Customer> customers{
        {1, QDate(2024, 7, 2), {}, u"0201"_s, 0}, {2, QDate(2024, 6, 30), u"Z1"_s, u"0101"_s, 0},
        {3, jan, {}, u"0201"_s, 0},               {4, jan, {}, u"0201"_s, 0},
        {5, jan, u"Z1"_s, u"0201"_s, 0},          {6, jan, {}, u"0201"_s, 1},
        {7, QVariant(), {}, u"0101"_s, 0},        {8, QDate(2023, 12, 31), {}, u"0201"_s, 0},
    };
    for (const Customer &c : customers) {
        const QString cbch = c.cbch;
        // The number is padded with zeros to the eight characters of a code, so 5 becomes
        // 00000005. The area is the first two characters of the book, 02 for book 0201, and an
        // empty master meter is stored as null.
        if (!db.exec(u"INSERT INTO jmda (code, hm, czrq, zbbh, cbch, qhbh, tbbz, yslb, sbxh) "
                     u"VALUES (:code, :hm, :czrq, :zbbh, :cbch, :qhbh, :tbbz, '1', '15')"_s,
                     {{u"code"_s, u"%1"_s.arg(c.n, 8, 10, QChar(u'0'))}, {u"hm"_s, u"用户%1"_s.arg(c.n)},
                      {u"czrq"_s, c.czrq}, {u"zbbh"_s, c.zbbh.isEmpty() ? QVariant() : QVariant(c.zbbh)},
                      {u"cbch"_s, cbch}, {u"qhbh"_s, cbch.left(2)}, {u"tbbz"_s, c.tbbz}}))
            return false;
    }
    // A customer counts as missed without a row of the month, or with a generated row (autoc 1)
    // still unread (cbbz 0). Row 4 has cbbz 0 as well, but autoc 0 marks it as entered, so it is
    // not missed. The row of customer 8 belongs to May and does not help it in June.
    const QStringList bills{
        u"INSERT INTO cb (code, cyear, cmonth, autoc, cbbz, yjbz) VALUES ('00000003', 2024, 6, 1, 1, '0')"_s,
        u"INSERT INTO cb (code, cyear, cmonth, autoc, cbbz, yjbz) VALUES ('00000004', 2024, 6, 0, 0, '9')"_s,
        u"INSERT INTO cb (code, cyear, cmonth, autoc, cbbz, yjbz) VALUES ('00000005', 2024, 6, 1, 0, '3')"_s,
        u"INSERT INTO cb (code, cyear, cmonth, autoc, cbbz, yjbz) VALUES ('00000008', 2024, 5, 0, 1, '1')"_s,
    };
    for (const QString &s : bills)
        if (!db.exec(s))
            return false;
    return true;
}

QList<int> customersListed(const DataSet *ds)
{
    // No code converts to -1, so a closed dataset cannot be taken for a check that found nobody.
    if (!ds->isActive())
        return {-1};
    QList<int> codes;
    for (int row = 0; row < ds->recordCount(); ++row)
        codes << ds->valueAt(row, u"code"_s).toString().toInt();
    return codes;
}

} // namespace

// Most slots build an office of their own under a fixed clock, log in with the rights the window
// needs, work its widgets and then compare three things: the messages raised, the rows shown and
// what the database holds. Message and modal helpers are set up before the click that needs them,
// because a modal window would otherwise hold up the test.
class TestMasterMeterWindows : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global to the class: Qt Test repeats every test function for each of
    // them, on top of the function's own data rows.
    void initTestCase_data() { addDialects(); }
    void initTestCase() { registerOnce(); }

    // The date range starts 30 days before today, 15 June 2024, but its box is unticked; the month
    // box is ticked. The seed holds readings of Z1 for April and May alone, so the June list is
    // open and empty, which listed tells apart from closed.
    void listOpening()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        QVERIFY(t.logIn({{u"D110"_s, AllRights}}));
        auto w = t.open<Tzbcbglfrm>(kList);
        QVERIFY(w.get());
        QCOMPARE(w->rq1->date(), QDate(2024, 5, 16));
        QCOMPARE(w->rq2->date(), today());
        QVERIFY(!w->cxCheckBox2->isChecked());
        QVERIFY(w->cxCheckBox1->isChecked());
        QCOMPARE(w->yearText(), u"2024"_s);
        QCOMPARE(w->cmonth->text(), u"06"_s);
        QCOMPARE(w->main_dbf->dataSet(), w->zbcbjl);
        QCOMPARE(listed(w->zbcbjl), QStringList());
    }

    void query_data()
    {
        QTest::addColumn<QString>("code1");
        QTest::addColumn<QString>("code2");
        QTest::addColumn<int>("month"); // 0: 所属 unticked
        QTest::addColumn<bool>("dates"); // 抄表日期 30 April alone
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("the month") << QString() << QString() << 5 << false << QStringList{u"Z1/5"_s};
        QTest::newRow("every month, in order") << QString() << QString() << 0 << false
                                               << QStringList{u"Z1/4"_s, u"Z1/5"_s};
        // Only the second number is filled here, and Z2 below fills only the first, so copying is
        // tested in both directions.
        QTest::newRow("one number alone is both bounds")
            << QString() << u"Z1"_s << 0 << false << QStringList{u"Z1/4"_s, u"Z1/5"_s};
        // Z2 has no reading in the seed, so the bounds Z2 to Z2 match nothing.
        QTest::newRow("a number past every meter") << u"Z2"_s << QString() << 0 << false << QStringList();
        // An empty row list, not "closed", together with no message shows that the quote was
        // searched for as part of the number and did not break the statement.
        QTest::newRow("a quote finds nothing") << u"Z'1"_s << QString() << 0 << false << QStringList();
        QTest::newRow("a reading date counts its whole day") << QString() << QString() << 0 << true
                                                             << QStringList{u"Z1/4"_s};
    }
    void query()
    {
        QFETCH(QString, code1);
        QFETCH(QString, code2);
        QFETCH(int, month);
        QFETCH(bool, dates);
        QFETCH(QStringList, rows);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        // Moves the April reading to 16:20. With both dates at 30 April, an upper bound of
        // midnight at the start of that day would lose it.
        QVERIFY(t->exec(u"UPDATE zbcbjl SET cbrq = :late WHERE cmonth = 4"_s,
                        {{u"late"_s, QDateTime(QDate(2024, 4, 30), QTime(16, 20))}}));
        QVERIFY(t.logIn({{u"D110"_s, AllRights}}));
        auto w = t.open<Tzbcbglfrm>(kList);
        QVERIFY(w.get());
        w->code1->setText(code1);
        w->code2->setText(code2);
        w->cxCheckBox1->setChecked(month != 0);
        if (month != 0)
            w->cmonth->setValue(month);
        w->cxCheckBox2->setChecked(dates);
        // The dates are set for every data row, even with their box unticked. "the month" still
        // has to find the May reading, which proves that unticked dates are ignored.
        w->rq1->setDate(QDate(2024, 4, 30));
        w->rq2->setDate(QDate(2024, 4, 30));
        MessageRecorder messages;
        w->getda->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(listed(w->zbcbjl), rows);
        // True when exactly one number was given: the window must then have copied it into the
        // other box.
        if (code1.isEmpty() != code2.isEmpty())
            QCOMPARE(w->code1->text(), w->code2->text());
    }

    // Walks through refusing, confirming, repeating and leaving out the date in one office, so the
    // row counts build on each other: 2 seeded rows, still 2 after No, 5 after Yes for three
    // meters, and 5 again after the repeat.
    void generating()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        QVERIFY(t.logIn({{u"D110"_s, AllRights}}));
        auto w = t.open<Tzbcbglfrm>(kList);
        QVERIFY(w.get());
        MessageRecorder messages;
        messages.answer(QMessageBox::No);
        w->SpeedButton1->click();
        QCOMPARE(messages.texts(), QStringList{u"是否生成2024年06月总表的抄表资料；确认吗?"_s});
        QCOMPARE(rowCount(*t.db(), u"zbcbjl"_s), 2);

        messages.clear();
        messages.answer(QMessageBox::Yes);
        w->SpeedButton1->click();
        QCOMPARE(messages.texts(),
                 (QStringList{u"是否生成2024年06月总表的抄表资料；确认吗?"_s, u"资料生成完毕！"_s}));
        // The list shows the new rows without a click on the query button, so generating refreshes
        // it.
        QCOMPARE(listed(w->zbcbjl), (QStringList{u"Z1/6"_s, u"Z2/6"_s, u"Z3/6"_s}));
        QCOMPARE(w->DBGridEh1->cellText(0, w->DBGridEh1->columnIndex(u"name"_s)), u"一号总表"_s);
        // A generated row begins and ends at the reading the meter stands at, 1000 for Z1, which
        // makes its volume 0 until someone types a reading.
        QCOMPARE(storedReading(*t.db(), u"Z1"_s, 6), u"1000,1000,0,张抄表,测试员"_s);

        // Again: nothing more.
        messages.answer(QMessageBox::Yes);
        w->SpeedButton1->click();
        QCOMPARE(rowCount(*t.db(), u"zbcbjl"_s), 5);

        // Without a date nothing is asked.
        messages.clear();
        // The box's minimum date stands for no date. The check comes before the question, since
        // the message about the date is the only one recorded.
        w->cbrq->setDate(w->cbrq->minimumDate());
        w->SpeedButton1->click();
        QCOMPARE(messages.texts(), QStringList{u"请输入抄表日期！"_s});
    }

    void enteringAReading_data()
    {
        QTest::addColumn<QString>("meter");
        QTest::addColumn<int>("reading");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("meterAfter");
        // The stored volume is this reading less the previous one, 1100 - 1000 = 100. The meter
        // takes over both the reading and its date.
        QTest::newRow("forward") << u"Z1"_s << 1100 << u"1000,1100,100,张抄表,测试员"_s << u"1100@2024-06-15"_s;
        QTest::newRow("a lower reading is a negative volume")
            << u"Z1"_s << 950 << u"1000,950,-50,张抄表,测试员"_s << u"950@2024-06-15"_s;
        // Z2 and Z3 have no earlier reading, so their rows start from 0 although the meter of Z2
        // stands at 500. The reading of 15 June is saved, but the meter already holds 1 July and
        // is not set back.
        QTest::newRow("older than the meter's date: kept, meter unchanged")
            << u"Z2"_s << 600 << u"0,600,600,,测试员"_s << u"500@2024-07-01"_s;
        QTest::newRow("a meter without date takes it") << u"Z3"_s << 40 << u"0,40,40,,测试员"_s << u"40@2024-06-15"_s;
    }
    void enteringAReading()
    {
        QFETCH(QString, meter);
        QFETCH(int, reading);
        QFETCH(QString, stored);
        QFETCH(QString, meterAfter);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        QVERIFY(t.logIn({{u"D110"_s, AllRights}}));
        auto w = t.open<Tzbcbglfrm>(kList);
        QVERIFY(w.get());
        MessageRecorder messages;
        // The function runs while the editor is open and the click on cmd_new is still waiting, so
        // it has to be in place first. A failed check inside it leaves just this function, not the
        // test, and came() afterwards proves that it ran at all.
        ModalAnswer<Tzbcbeditfrm> editor([&](Tzbcbeditfrm *e) {
            QCOMPARE(e->EditMode, u"N"_s);
            // An empty list: this month, today.
            QCOMPARE(e->cyear->text(), u"2024"_s);
            QCOMPARE(e->cmonth->text(), u"6"_s);
            QCOMPARE(e->cbrq->date(), today());
            retype(e->new_, meter);
            // Committing the number is what looks the meter up, as unknownMeter shows, so it comes
            // before the reading is typed.
            e->new_->commit();
            retype(e->byxzds, QString::number(reading));
            e->byxzds->commit();
            e->cmd_save->click();
        });
        w->cmd_new->click();
        QVERIFY(editor.came());
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(storedReading(*t.db(), meter, 6), stored);
        QCOMPARE(meterState(*t.db(), meter), meterAfter);
    }

    // Z1 already has a May reading. A new one for the same month must be refused on saving, with
    // the row still in Insert and 1300 reaching neither the table nor the meter.
    void secondReadingOfAMonth()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        QVERIFY(t.logIn({{u"D110"_s, AllRights}}));
        auto w = t.open<Tzbcbglfrm>(kList);
        QVERIFY(w.get());
        w->cmonth->setValue(5);
        // The query has to run first so that the list stands on the May row; the editor takes its
        // month from there instead of from today.
        w->getda->click();
        MessageRecorder messages;
        ModalAnswer<Tzbcbeditfrm> editor([&](Tzbcbeditfrm *e) {
            // The month of the row the list stood on.
            QCOMPARE(e->cmonth->text(), u"5"_s);
            retype(e->new_, u"Z1"_s);
            e->new_->commit();
            retype(e->byxzds, u"1300"_s);
            e->byxzds->commit();
            e->cmd_save->click();
            QCOMPARE(e->main_dbf->dataSet()->state(), DataSet::State::Insert);
        });
        w->cmd_new->click();
        QVERIFY(editor.came());
        QCOMPARE(messages.texts(), QStringList{u"抄表数据已录入！"_s});
        QCOMPARE(rowCount(*t.db(), u"zbcbjl"_s), 2);
        QCOMPARE(meterState(*t.db(), u"Z1"_s), u"1000@2024-05-31"_s);
    }

    void savingIsWhole()
    {
        // A reading the database refuses leaves the master meter where it was.
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        // Switched on once the office is seeded, because the seed needs its own inserts into
        // zbcbjl to succeed.
        QVERIFY(refuse(*t.db(), u"zbcbjl"_s, u"INSERT"_s));
        QVERIFY(t.logIn({{u"D110"_s, AllRights}}));
        auto w = t.open<Tzbcbglfrm>(kList);
        QVERIFY(w.get());
        MessageRecorder messages;
        ModalAnswer<Tzbcbeditfrm> editor([&](Tzbcbeditfrm *e) {
            retype(e->new_, u"Z1"_s);
            e->new_->commit();
            retype(e->byxzds, u"1100"_s);
            e->byxzds->commit();
            e->cmd_save->click();
            // The typed reading stays for another try.
            QCOMPARE(e->main_dbf->dataSet()->state(), DataSet::State::Insert);
            // Formatting through Money without decimals makes the comparison independent of how
            // the dataset holds the number.
            QCOMPARE(Money::fromVariant(e->main_dbf->dataSet()->value(u"byxzds"_s)).toString(0), u"1100"_s);
        });
        w->cmd_new->click();
        QVERIFY(editor.came());
        QCOMPARE(messages.texts(), QStringList{u"存盘失败，请检查原因！"_s});
        // The reading and the meter are saved together or not at all: with the insert refused, the
        // meter must not have moved to 1100.
        QCOMPARE(meterState(*t.db(), u"Z1"_s), u"1000@2024-05-31"_s);
        QCOMPARE(rowCount(*t.db(), u"zbcbjl"_s), 2);
    }

    // In mode M the year and month are locked, so a change cannot move a reading to another month;
    // saving unlocks them again. The volume is worked out anew, 950 - 800 = 150, and the operator
    // stays 录入员 although 测试员 is logged in.
    void changingAnOlderReading()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        QVERIFY(t.logIn({{u"D110"_s, AllRights}}));
        auto w = t.open<Tzbcbglfrm>(kList);
        QVERIFY(w.get());
        w->cmonth->setValue(4);
        w->getda->click();
        MessageRecorder messages;
        ModalAnswer<Tzbcbeditfrm> editor([&](Tzbcbeditfrm *e) {
            QCOMPARE(e->EditMode, u"M"_s);
            QCOMPARE(e->cby->currentText(), u"李抄表"_s);
            QVERIFY(!e->cyear->isEnabled());
            QVERIFY(!e->cmonth->isEnabled());
            retype(e->byxzds, u"950"_s);
            e->byxzds->commit();
            e->cmd_save->click();
            QVERIFY(e->cyear->isEnabled());
        });
        w->cmd_edit->click();
        QVERIFY(editor.came());
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(storedReading(*t.db(), u"Z1"_s, 4), u"800,950,150,李抄表,录入员"_s);
        // April is older than the meter's May reading.
        QCOMPARE(meterState(*t.db(), u"Z1"_s), u"1000@2024-05-31"_s);
    }

    // The message comes from committing the number alone; nothing is saved and the two seeded
    // readings remain.
    void unknownMeter()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        QVERIFY(t.logIn({{u"D110"_s, AllRights}}));
        auto w = t.open<Tzbcbglfrm>(kList);
        QVERIFY(w.get());
        MessageRecorder messages;
        ModalAnswer<Tzbcbeditfrm> editor([&](Tzbcbeditfrm *e) {
            retype(e->new_, u"Z9"_s);
            e->new_->commit();
        });
        w->cmd_new->click();
        QVERIFY(editor.came());
        QCOMPARE(messages.texts(), QStringList{u"无此编号的总表资料！"_s});
        QCOMPARE(rowCount(*t.db(), u"zbcbjl"_s), 2);
    }

    // With the month box unticked the list covers every month, yet its month still reads 06. The
    // batch window saves the typed reading of any row, but hands readings on to the meters for
    // that one month.
    void batchCarriesOnlyTheListsMonth()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedMeters, generateJune);
        QVERIFY(t.logIn({{u"D110"_s, AllRights}}));
        auto w = t.open<Tzbcbglfrm>(kList);
        QVERIFY(w.get());
        w->cxCheckBox1->setChecked(false);
        w->getda->click();
        QCOMPARE(listed(w->zbcbjl), (QStringList{u"Z1/4"_s, u"Z1/5"_s, u"Z1/6"_s, u"Z2/6"_s, u"Z3/6"_s}));
        MessageRecorder messages;
        ModalAnswer<Tzbcbplfrm> batch([&](Tzbcbplfrm *p) {
            DataSet *ds = p->main_dbf->dataSet();
            const auto type = [&](const QString &bh, int month, int reading) {
                // Z1 has three rows in this list, so the meter number alone would not find the
                // right one. The reading is set in the dataset and saved row by row.
                QVERIFY(ds->locate(u"bh;cmonth"_s, {bh, month}));
                QVERIFY(ds->edit());
                QVERIFY(ds->setValue(u"byxzds"_s, reading));
                p->cmd_save->click();
            };
            type(u"Z1"_s, 5, 1010);
            type(u"Z1"_s, 6, 1200);
            type(u"Z2"_s, 6, 650);
            p->cmd_exit->click();
        });
        w->SpeedButton2->click();
        QVERIFY(batch.came());
        QCOMPARE(messages.texts(), QStringList());
        // The May row takes the correction, 1010 - 900 = 110, but the meter does not get 1010.
        QCOMPARE(storedReading(*t.db(), u"Z1"_s, 5), u"900,1010,110,张抄表,录入员"_s);
        QCOMPARE(storedReading(*t.db(), u"Z1"_s, 6), u"1000,1200,200,张抄表,王操作"_s);
        // June only; a meter holding a later date keeps it; one not typed keeps its reading.
        QCOMPARE(meterState(*t.db(), u"Z1"_s), u"1200@2024-06-15"_s);
        QCOMPARE(meterState(*t.db(), u"Z2"_s), u"500@2024-07-01"_s);
        QCOMPARE(meterState(*t.db(), u"Z3"_s), u"30@2024-06-15"_s);
    }

    void waterLoss()
    {
        FixedClock clock(today());
        // The order matters: generateJune can only make rows for meters that seedMeters has
        // already put in.
        TAPBILL_OPEN_OFFICE(t, seedMeters, seedBills, generateJune);
        // Gives Z1 and Z2 a volume of exactly 1000, moving the reading with it so the row stays
        // consistent: Z1 goes from 1000 to 2000. Z3 keeps volume 0 and must show a loss of 0.00,
        // not an error.
        QVERIFY(t->exec(u"UPDATE zbcbjl SET byxzds = syxzds + 1000, sysl = 1000 WHERE cmonth = 6 AND bh IN ('Z1', 'Z2')"_s));
        // No right is granted, and the statistic is still expected to open.
        QVERIFY(t.logIn({}));
        auto w = t.open<Tzbsxtjfrm>(u"Tzbsxtjfrm"_s);
        QVERIFY(w.get());
        QCOMPARE(w->cmonth->text(), u"06"_s);
        w->cmd_run->click();
        DataGrid *grid = w->DBGridEh1;
        // Takes the text of the grid cells instead of the dataset's values, so the two decimals
        // and the empty area of Z3 are checked as the operator sees them.
        QStringList shown;
        for (int row = 0; row < w->zbsxtj->recordCount(); ++row)
            shown << grid->cellText(row, grid->columnIndex(u"zbbh"_s)) + u' '
                       + grid->cellText(row, grid->columnIndex(u"sx"_s)) + u' '
                       + grid->cellText(row, grid->columnIndex(u"bz"_s));
        QCOMPARE(shown, (QStringList{u"Z1 5.00 东区"_s, u"Z2 -20.00 西区"_s, u"Z3 0.00 "_s}));
        QCOMPARE(w->zbsxtj->recNo(), 1);
        // Nothing written back.
        QCOMPARE(rowCount(*t.db(), u"zbcbjl"_s, u"cmonth = 6"_s), 3);

        const QString previous = Database::programFolder();
        Database::setProgramFolder(tapbill::test::sourceDataDir());
        const bool prepared = w->prepareReport();
        // The program folder is shared by the whole process. It is put back before the result is
        // checked, because a failing QVERIFY returns at once and would leave the changed folder to
        // the tests that follow.
        Database::setProgramFolder(previous);
        QVERIFY(prepared);
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        QStringList drawn;
        for (const RecordingCanvas::Element &e : canvas.elements())
            drawn << e.text;
        QVERIFY(drawn.contains(u"2024年06月"_s));
        QVERIFY(drawn.contains(u"5.00"_s));
        QVERIFY(drawn.contains(u"-20.00"_s));
    }

    void missedReadings_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<bool>("leaveOutStopped");
        QTest::addColumn<QString>("code1");
        QTest::addColumn<bool>("lauto");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("shownMonth");
        // 1 created after the month; 3 read; 4 entered (any state counts as read); 6 stopped.
        QTest::newRow("June") << 2024 << u"06"_s << true << QString() << false << QList<int>{2, 5, 7, 8} << u"06"_s;
        QTest::newRow("stopped meters counted") << 2024 << u"06"_s << false << QString() << false
                                                << QList<int>{2, 5, 6, 7, 8} << u"06"_s;
        QTest::newRow("a month of one digit") << 2024 << u"6"_s << true << QString() << false
                                              << QList<int>{2, 5, 7, 8} << u"06"_s;
        // With Lauto on and codelen 8 the typed 5 becomes 00000005 in both boxes, so just customer
        // 5 is looked at.
        QTest::newRow("the lower number alone, filled") << 2024 << u"06"_s << true << u"5"_s << true << QList<int>{5}
                                                        << u"06"_s;
        QTest::newRow("a quote in the number") << 2024 << u"06"_s << true << u"0'"_s << false << QList<int>{}
                                               << u"06"_s;
        // The end of the month is tested across the year: customer 8 was created on 31 December
        // 2023 and counts, those of 1 January 2024 do not. Customer 7 has no date and is listed
        // again.
        QTest::newRow("December") << 2023 << u"12"_s << true << QString() << false << QList<int>{7, 8} << u"12"_s;
    }
    void missedReadings()
    {
        QFETCH(int, year);
        QFETCH(QString, month);
        QFETCH(bool, leaveOutStopped);
        QFETCH(QString, code1);
        QFETCH(bool, lauto);
        QFETCH(QList<int>, codes);
        QFETCH(QString, shownMonth);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedMeters, seedCustomers);
        if (lauto)
            QVERIFY(t->exec(u"UPDATE syscs SET Lauto = 1, codelen = 8"_s));
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Tcb_checkfrm>(u"Tcb_checkfrm"_s);
        QVERIFY(w.get());
        QVERIFY(w->CHK_Tbbz->isChecked());
        w->Cyear->setValue(year);
        // Typed as text and not picked from the list, so that "6" can be entered; the window must
        // turn it into "06".
        w->Cmonth->setEditText(month);
        w->CHK_Tbbz->setChecked(leaveOutStopped);
        w->code1->setText(code1);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(customersListed(w->temp), codes);
        QCOMPARE(w->Cmonth->currentText(), shownMonth);
        if (lauto)
            QCOMPARE(w->code2->text(), u"00000005"_s);
    }

    // Narrows the check by master meter, area and book in turn. Each filter is cleared before the
    // next is set, since they would add up: customer 7 has no master meter and would be missing
    // under area 01 if Z1 were still chosen.
    void missedReadingsNarrowed()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedMeters, seedCustomers);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Tcb_checkfrm>(u"Tcb_checkfrm"_s);
        QVERIFY(w.get());
        w->Cmonth->setEditText(u"06"_s);
        w->zbbh->setKeyValue(u"Z1"_s);
        w->cmd_run->click();
        QCOMPARE(customersListed(w->temp), (QList<int>{2, 5}));
        QCOMPARE(w->DBGridEh1->footerText(w->DBGridEh1->columnIndex(u"hm"_s)), u"合计"_s);
        w->zbbh->clearValue();
        // The area's books only in this window's own view.
        const int allBooks = customerLists().cbch->recordCount();
        w->qhbh->setKeyValue(u"01"_s);
        QCOMPARE(w->books()->recordCount(), 1);
        QCOMPARE(customerLists().cbch->recordCount(), allBooks);
        w->cmd_run->click();
        QCOMPARE(customersListed(w->temp), (QList<int>{2, 7}));
        w->qhbh->clearValue();
        QCOMPARE(w->books()->recordCount(), allBooks);
        w->cbch->setKeyValue(u"0201"_s);
        w->cmd_run->click();
        // Book 0201 also holds customers 1, 3, 4 and 6, who are left out as created later, read,
        // entered and stopped.
        QCOMPARE(customersListed(w->temp), (QList<int>{5, 8}));
    }

    void missedReadingsBadMonth()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedMeters, seedCustomers);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        auto w = t.open<Tcb_checkfrm>(u"Tcb_checkfrm"_s);
        QVERIFY(w.get());
        // The month box accepts typed text, so a month outside the year can reach the check and
        // must be turned away with a message.
        w->Cmonth->setEditText(u"13"_s);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{u"请选择正确的统计月份！"_s});
    }
};

QTEST_MAIN(TestMasterMeterWindows)
#include "test_mastermeter_windows.moc"
