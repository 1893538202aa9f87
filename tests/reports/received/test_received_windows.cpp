// The received report windows: the criteria as the procedures receive them, the figures in the grids
// with their footers, the cashier's name, and refusing a month that is not one.

#include "core/windows/waitform.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/received/received_procedures.h"
#include "reports/received/received_windows.h"
#include "reports/received/receivedreports.h"
#include "reports/support/reportwindowtest.h"
#include "reports/support/reportwindowtestbase.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "receivedoffice.h"
#include "support/testpaths.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// Drives the daily and the monthly window through their own widgets against a seeded office: each
// test fixes the clock, opens the office, logs in and opens its window, and most then pick a
// report kind and click cmd_run. Results are read back from the kind's dataset, the grid footers
// or a canvas that records the printed text. Two tests call recordCalls before the run and look at
// g_calls, the shared list of argument lists, so they check what the window sends rather than what
// comes back.
const QDate kToday(2024, 3, 18);

} // namespace

class TestReceivedWindows : public ReportWindowTestBase
{
    Q_OBJECT
public:
    // Windows are opened by name and their procedures are called by name, so the base is handed
    // both registration functions.
    TestReceivedWindows()
        : ReportWindowTestBase(registerReceivedReportWindows, registerReceivedProcedures)
    {
    }

private slots:
    void opening()
    {
        // The clock is fixed before the office and the windows open, so a date taken while opening
        // is already 2024-03-18.
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivedOffice);
        QVERIFY(t.logIn({}));
        auto d = t.open<TR_rsrbfrm>(u"TR_rsrbfrm"_s);
        auto m = t.open<TR_rsybfrm>(u"TR_rsybfrm"_s);
        QCOMPARE(d->windowTitle(), u"已收水费日统计查询"_s);
        QCOMPARE(m->windowTitle(), u"已收水费月统计查询"_s);
        QCOMPARE(d->pjbh1->maxLength(), 8);
        QCOMPARE(d->pjbh2->maxLength(), 10);
        QVERIFY(d->findChild<QToolButton *>(u"SpeedButton5"_s));
        QVERIFY(m->findChild<QToolButton *>(u"cmd_out"_s));
        // A kind's place in this list, counted from 1, is the number the other tests pass to
        // choose: 5 is the detail, 6 the collection ways.
        QCOMPARE(kindNames(d->repname),
                 (QStringList{u"按用水性质汇总"_s, u"按水表口径汇总"_s, u"按所属区域汇总"_s, u"按抄表册汇总"_s,
                              u"已收水费明细表"_s, u"按收款方式汇总"_s}));
        d->yhbh->setKeyValue(u"000123"_s);
        QCOMPARE(d->yhbh->displayText(), u"城南银行"_s);
        // Titles that differ between the two windows.
        QCOMPARE(d->DBGridEh1->columnTitle(d->DBGridEh1->columnIndex(u"sysl"_s)), u"用水量"_s);
        QCOMPARE(m->DBGridEh1->columnTitle(m->DBGridEh1->columnIndex(u"sysl"_s)), u"计费水量"_s);
        QCOMPARE(m->DBGridEh4->columnTitle(m->DBGridEh4->columnIndex(u"sysl"_s)), u"实用水量"_s);
        QCOMPARE(d->DBGridEh2->columnTitle(d->DBGridEh2->columnIndex(u"lsh"_s)), u"电脑流水号"_s);
        QCOMPARE(m->DBGridEh2->columnTitle(m->DBGridEh2->columnIndex(u"lsh"_s)), u"流水号"_s);
    }

    // Positions 12 to 15: the bank, the master meter and the receipt range, whose upper bound follows
    // the emptiness of 从.
    void receiptArguments_data()
    {
        QTest::addColumn<bool>("monthly");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QVariantList>("expected");
        const QVariant n;
        // A null QVariant means the criterion was not given; it is not equal to an empty string,
        // and the next row depends on that difference.
        QTest::newRow("nothing") << false << u""_s << u""_s << u""_s << QVariantList{n, n, n, n};
        // With 从 filled and 到 empty, the upper bound arrives as an empty string instead of null.
        QTest::newRow("only 从") << false << u""_s << u"S002"_s << u""_s << QVariantList{n, n, u"S002"_s, u""_s};
        // 到 alone is dropped: S003 is typed, yet both bounds stay null.
        QTest::newRow("only 到") << false << u""_s << u""_s << u"S003"_s << QVariantList{n, n, n, n};
        QTest::newRow("both") << true << u""_s << u"S002"_s << u"S003"_s << QVariantList{n, n, u"S002"_s, u"S003"_s};
        QTest::newRow("a bank") << true << u"000123"_s << u""_s << u""_s << QVariantList{u"000123"_s, n, n, n};
    }

    void receiptArguments()
    {
        QFETCH(bool, monthly);
        QFETCH(QString, bank);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QVariantList, expected);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivedOffice);
        QVERIFY(t.logIn({}));
        recordCalls(monthly ? u"N_rsytjrate"_s : u"N_rsrate"_s);
        // Both branches open the window as the common base class, so the conditional has one type.
        // The result owns the window and has to outlive the plain pointer w.
        auto opened = monthly ? t.open<TReceivedReportForm>(u"TR_rsybfrm"_s)
                              : t.open<TReceivedReportForm>(u"TR_rsrbfrm"_s);
        TReceivedReportForm *w = opened.get();
        // An empty bank leaves the box untouched, so those rows test a bank nobody chose.
        if (!bank.isEmpty())
            w->yhbh->setKeyValue(bank);
        w->pjbh1->setText(from);
        w->pjbh2->setText(to);
        choose(w, 1);
        MessageRecorder messages;
        w->cmd_run->click();
        // Checked before the calls, so that a refused criterion shows its message text and not
        // just a wrong call count.
        QCOMPARE(messages.texts(), QStringList());
        // A failed QCOMPARE returns from the test, so first() below is never reached with an empty
        // list.
        QCOMPARE(g_calls.size(), 1);
        QCOMPARE(g_calls.first().size(), 15);
        // Index 11 is position 12, so mid(11) of the 15 arguments leaves exactly the four compared
        // here.
        QCOMPARE(g_calls.first().mid(11), expected);
        // The third argument shows which period the window sends: the year for the monthly one, a
        // date for the daily one. No period was typed, so both values come from the fixed clock.
        QCOMPARE(g_calls.first().at(2), monthly ? QVariant(2024) : QVariant(kToday));
    }

    void collectionWays()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivedOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_rsybfrm>(u"TR_rsybfrm"_s);
        // The month is typed without its leading zero and still has to select March.
        w->cmonth->setEditText(u"3"_s);
        choose(w.get(), 6);
        w->cmd_run->click();
        QCOMPARE(column(w->kindDataSet(6), u"skfs"_s), (QStringList{u"现金"_s, u"银行代扣"_s}));
        QCOMPARE(footers(w->DBGridEh6, {u"fszs"_s, u"jmsy"_s, u"zje"_s, u"jtje"_s, u"jmje"_s}),
                 (QStringList{u"4"_s, u"5"_s, u"164.23"_s, u"1.20"_s, u"11.64"_s}));
    }

    void detailWithCashiers()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivedOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_rsrbfrm>(u"TR_rsrbfrm"_s);
        w->rq1->setDate(QDate(2024, 3, 1));
        // The range runs past the fixed today to the end of March, so the whole month is asked
        // for.
        w->rq2->setDate(QDate(2024, 3, 31));
        choose(w.get(), 5);
        w->cmd_run->click();
        // T09 is no longer an operator: no name.
        QCOMPARE(column(w->kindDataSet(5), u"Tsky"_s),
                 (QStringList{u"张收款"_s, u"张收款"_s, u"张收款"_s, u"李收款"_s, u""_s}));
        // Kind 5 is shown in DBGridEh2, so grid numbers do not follow kind numbers. The footer
        // under jkrq is a row count: 5, for the five cashier entries above.
        QCOMPARE(footers(w->DBGridEh2, {u"jkrq"_s, u"sysl"_s, u"wwf1"_s, u"zje"_s}),
                 (QStringList{u"5"_s, u"49"_s, u"9.50"_s, u"164.23"_s}));
    }

    // Every kind prints its rows on its own template, with the total of what was received.
    void printing_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("xh");
        // Two windows times six kinds give twelve rows, named like "TR_rsrbfrm 1".
        for (const QString &w : {u"TR_rsrbfrm"_s, u"TR_rsybfrm"_s})
            for (int xh = 1; xh <= 6; ++xh)
                QTest::addRow("%s %d", qPrintable(w), xh) << w << xh;
    }

    void printing()
    {
        QFETCH(QString, window);
        QFETCH(int, xh);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivedOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TGroupedReportForm>(window);
        // rq1 is null on a window without date boxes; such a window keeps the period it opened
        // with.
        if (w->rq1) {
            w->rq1->setDate(QDate(2024, 3, 1));
            w->rq2->setDate(QDate(2024, 3, 31));
        }
        choose(w.get(), xh);
        MessageRecorder messages;
        w->cmd_run->click();
        // The report is prepared from the data of the run, so cmd_run has to be clicked first.
        QVERIFY(w->PrepareReport());
        QCOMPARE(messages.texts(), QStringList());
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        const QString printed = canvas.textStrings().join(u'\n');
        // The same total is expected from all twelve rows, since the kinds only group the same
        // receipts differently. On failure the whole printed text is shown.
        QVERIFY2(printed.contains(u"164.23"_s), qPrintable(printed));
        QVERIFY(printed.contains(u"制单人：测试员"_s));
    }

    void refusedMonth()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivedOffice);
        QVERIFY(t.logIn({}));
        recordCalls(u"N_rsyskfs"_s);
        auto w = t.open<TR_rsybfrm>(u"TR_rsybfrm"_s);
        w->cmonth->setEditText(u"13"_s);
        choose(w.get(), 6);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{u"月份输入有误！"_s});
        // The month is refused before the procedure is called, so nothing was recorded.
        QVERIFY(g_calls.isEmpty());
        // The wait window may never have been created, or may exist from before; either way it
        // must not be left showing.
        QVERIFY(!waitform() || !waitform()->isVisible());
    }

};

// QTEST_MAIN supplies the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestReceivedWindows)
#include "test_received_windows.moc"
