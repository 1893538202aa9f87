// The receivable report windows: the criteria as the procedures receive them, running and refusing,
// kinds and printing, the figures in the grids and the window's own lists.

#include "core/gridtools/gridexport.h"
#include "customers/services/customer_lists.h"
#include "core/windows/waitform.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/receivable/receivable_procedures.h"
#include "reports/receivable/receivable_windows.h"
#include "reports/receivable/receivablereports.h"
#include "reports/support/reportwindowtest.h"
#include "reports/support/reportwindowtestbase.h"
#include "reports/support/unreadgeneratedrow.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "receivableoffice.h"
#include "support/testpaths.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// A day in the middle of the seeded month. The monthly window therefore opens on 2024/03, and
// tests that do not set a period still get bills 1-8 and 14.
const QDate kToday(2024, 3, 18);

// Sets the length of a customer number and whether typed numbers are filled with zeros up to it.
// The statement has no condition, so it applies to every row of syscs; the flag is stored as 0 or
// 1.
bool setCodes(Database &db, int codelen, bool lauto)
{
    return db.exec(u"UPDATE syscs SET codelen = :c, Lauto = :l"_s, {{u"c"_s, codelen}, {u"l"_s, int(lauto)}});
}

} // namespace

// Drives the daily and the monthly window through their own editors and buttons. Most tests follow
// one path: fix the clock, open a seeded office, log in, open a window, choose a kind by its
// number, click run, then look at the recorded arguments, the kind's data set, its grid or its
// report.
class TestReceivableWindows : public ReportWindowTestBase
{
    Q_OBJECT
public:
    // The base class receives the two registration functions, one for the windows and one for the
    // procedures, so the tests below do not call them.
    TestReceivableWindows()
        : ReportWindowTestBase(registerReceivableReportWindows, registerReceivableProcedures)
    {
    }

private slots:
    void opening()
    {
        // Fixed before the windows are opened, because they take their first period from the
        // current day.
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t);
        QVERIFY(t.logIn({}));
        auto d = t.open<TR_ysrbfrm>(u"TR_ysrbfrm"_s);
        auto m = t.open<TR_ysybfrm>(u"TR_ysybfrm"_s);
        QCOMPARE(d->windowTitle(), u"应收水费日统计查询"_s);
        QCOMPARE(d->rq1->date(), kToday);
        QCOMPARE(d->rq2->date(), kToday);
        QCOMPARE(m->cyear->value(), 2024);
        QCOMPARE(m->cmonth->currentText(), u"03"_s);
        QCOMPARE(d->code1->maxLength(), 8);
        // No kind is chosen at the start, and a run in this state is refused with a message, as
        // the refused runs below show.
        QVERIFY(d->repname->displayText().isEmpty());
        // Each kind box offers its own kinds only, in their order.
        QCOMPARE(kindNames(d->repname),
                 (QStringList{u"按用水性质汇总"_s, u"按水表口径汇总"_s, u"按所属区域汇总"_s, u"按抄表册汇总"_s,
                              u"应收水费明细表"_s}));
        QCOMPARE(kindNames(m->repname).size(), 6);
        QCOMPARE(kindNames(m->repname).last(), u"按所属总表汇总"_s);
        // The same field has a different heading in these two grids, so the heading is looked up
        // in each grid by the position of the column.
        QCOMPARE(d->DBGridEh1->columnTitle(d->DBGridEh1->columnIndex(u"cnje"_s)), u"超标金额"_s);
        QCOMPARE(d->DBGridEh3->columnTitle(d->DBGridEh3->columnIndex(u"cnje"_s)), u"违约金"_s);
    }

    // Each row describes what is entered in a window, the complete argument list its procedure
    // must then receive, and what the two number boxes show afterwards. A daily list has 12 values
    // and a monthly one 14.
    void arguments_data()
    {
        QTest::addColumn<bool>("monthly");
        QTest::addColumn<int>("codelen");
        QTest::addColumn<bool>("lauto");
        QTest::addColumn<bool>("lists");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("sysl1");
        QTest::addColumn<int>("sysl2");
        QTest::addColumn<QVariantList>("expected");
        QTest::addColumn<QString>("shownFrom");
        QTest::addColumn<QString>("shownTo");

        // A criterion left empty must arrive as null and not as an empty string, which would be a
        // value to compare with.
        const QVariant n;
        const QDate d1(2024, 3, 1), d2(2024, 3, 31);
        QTest::newRow("nothing chosen") << false << 8 << true << false << u""_s << u""_s << u""_s << 0 << 0
            << QVariantList{n, n, d1, d2, n, n, n, n, n, n, n, n} << u""_s << u""_s;
        QTest::newRow("lists pass their codes") << false << 8 << true << true << u""_s << u""_s << u""_s << 0 << 0
            << QVariantList{u"2"_s, u"02"_s, d1, d2, n, n, u"01"_s, u"0101"_s, u"T0009"_s, u"B"_s, u"100"_s, u"Z2"_s}
            << u""_s << u""_s;
        // An empty upper number takes over the lower one, so a single typed number selects one
        // customer. With filling on and a length of 8, "123" becomes "00000123" in both places.
        QTest::newRow("filled to eight, 到 from 从") << false << 8 << true << false << u"123"_s << u""_s << u""_s
            << 0 << 0 << QVariantList{n, n, d1, d2, u"00000123"_s, u"00000123"_s, n, n, n, n, n, n}
            << u"00000123"_s << u"00000123"_s;
        QTest::newRow("filled to ten") << false << 10 << true << false << u"7"_s << u"8"_s << u""_s << 0 << 0
            << QVariantList{n, n, d1, d2, u"0000000007"_s, u"0000000008"_s, n, n, n, n, n, n}
            << u"0000000007"_s << u"0000000008"_s;
        // Taking over the lower number does not depend on the filling: with filling off both
        // places hold "123" as typed.
        QTest::newRow("not filled") << false << 8 << false << false << u"123"_s << u""_s << u""_s << 0 << 0
            << QVariantList{n, n, d1, d2, u"123"_s, u"123"_s, n, n, n, n, n, n} << u"123"_s << u"123"_s;
        // The copy goes one way only. A lone upper number leaves the lower one null, which means
        // everything up to "200".
        QTest::newRow("only 到") << false << 8 << false << false << u""_s << u"200"_s << u""_s << 0 << 0
            << QVariantList{n, n, d1, d2, n, u"200"_s, n, n, n, n, n, n} << u""_s << u"200"_s;
        QTest::newRow("a quote as typed") << false << 8 << false << false << u"1'2"_s << u""_s << u""_s << 0 << 0
            << QVariantList{n, n, d1, d2, u"1'2"_s, u"1'2"_s, n, n, n, n, n, n} << u"1'2"_s << u"1'2"_s;
        // A threshold box showing 0 means no threshold, so both places are null. Passing 0 as an
        // upper limit would be a real restriction.
        QTest::newRow("monthly, no thresholds") << true << 8 << true << false << u""_s << u""_s << u"03"_s << 0 << 0
            << QVariantList{n, n, 2024, 3, n, n, n, n, n, n, n, n, n, n} << u""_s << u""_s;
        // Each threshold is judged on its own: 10 is passed as the lower one while the upper one,
        // left at 0, stays null. The master meter comes last, after both.
        QTest::newRow("monthly, lower threshold") << true << 8 << true << true << u""_s << u""_s << u"11"_s << 10 << 0
            << QVariantList{u"2"_s, u"02"_s, 2024, 11, n, n, u"01"_s, u"0101"_s, u"T0009"_s, u"B"_s, u"100"_s,
                            qlonglong(10), n, u"Z2"_s}
            << u""_s << u""_s;
        // The month may be typed without its leading zero; "1" is passed as the number 1.
        QTest::newRow("monthly, both thresholds") << true << 8 << true << false << u""_s << u""_s << u"1"_s << 5 << 9
            << QVariantList{n, n, 2024, 1, n, n, n, n, n, n, n, qlonglong(5), qlonglong(9), n} << u""_s << u""_s;
    }

    void arguments()
    {
        QFETCH(bool, monthly);
        QFETCH(int, codelen);
        QFETCH(bool, lauto);
        QFETCH(bool, lists);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, month);
        QFETCH(int, sysl1);
        QFETCH(int, sysl2);
        QFETCH(QVariantList, expected);
        QFETCH(QString, shownFrom);
        QFETCH(QString, shownTo);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivableOffice,
                            [&](Database &db) { return setCodes(db, codelen, lauto); });
        QVERIFY(t.logIn({}));
        // Every kind's procedure is recorded; the by-area kind is run.
        for (const QString &p : {u"N_ysrtjqh"_s, u"N_ysytjqh"_s})
            recordCalls(p);
        // Either window is held through the common base form, so the number boxes and lists are
        // filled by the same lines for both. Just the thresholds need the monthly type.
        auto opened = monthly ? t.open<TGroupedReportForm>(u"TR_ysybfrm"_s)
                              : t.open<TGroupedReportForm>(u"TR_ysrbfrm"_s);
        TGroupedReportForm *f = opened.get();
        QVERIFY(f);
        if (monthly) {
            // The text is put into the editable box as if typed, not picked from its list, so the
            // window has to turn it into a number itself.
            f->cmonth->setEditText(month);
            auto *m = qobject_cast<TR_ysybfrm *>(f);
            m->sysl1->setValue(sysl1);
            m->sysl2->setValue(sysl2);
        } else {
            f->rq1->setDate(QDate(2024, 3, 1));
            f->rq2->setDate(QDate(2024, 3, 31));
        }
        if (lists) {
            f->jffs->setKeyValue(u"2"_s);
            f->cby->setKeyValue(u"02"_s);
            f->qhbh->setKeyValue(u"01"_s);
            f->cbch->setKeyValue(u"0101"_s);
            f->sky->setKeyValue(u"T0009"_s);
            f->yslb->setKeyValue(u"B"_s);
            f->sbxh->setKeyValue(u"100"_s);
            f->zbbh->setKeyValue(u"Z2"_s);
            // The box shows the name of the class, while the code B is what the procedure must
            // receive.
            QCOMPARE(f->yslb->displayText(), u"商业用水"_s);
        }
        f->code1->setText(from);
        f->code2->setText(to);
        // Kind 3 is the grouping by area in both windows, so one number reaches either of the two
        // recorded procedures.
        choose(f, 3);
        MessageRecorder messages;
        f->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        // One click must lead to exactly one call.
        QCOMPARE(g_calls.size(), 1);
        QCOMPARE(g_calls.first(), expected);
        // The completed numbers are written back into the boxes, so the user sees the range that
        // was really used.
        QCOMPARE(f->code1->text(), shownFrom);
        QCOMPARE(f->code2->text(), shownTo);
    }

    // In each row only one thing is wrong. The case without a kind has the valid month 03, so its
    // message cannot come from the month check.
    void refusedRuns_data()
    {
        QTest::addColumn<bool>("chooseKind");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("message");
        QTest::newRow("no kind") << false << u"03"_s << u"请选择报表类别！"_s;
        QTest::newRow("month 13") << true << u"13"_s << u"月份输入有误！"_s;
        QTest::newRow("month abc") << true << u"abc"_s << u"月份输入有误！"_s;
        QTest::newRow("month 0") << true << u"0"_s << u"月份输入有误！"_s;
    }

    void refusedRuns()
    {
        QFETCH(bool, chooseKind);
        QFETCH(QString, month);
        QFETCH(QString, message);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivableOffice);
        QVERIFY(t.logIn({}));
        // This is the procedure of kind 1, the kind chosen below. If a refusal came too late, the
        // call would be recorded and the check for an empty list would fail.
        recordCalls(u"N_ysyrate"_s);
        auto w = t.open<TR_ysybfrm>(u"TR_ysybfrm"_s);
        w->cmonth->setEditText(month);
        w->code1->setText(u"45"_s);
        if (chooseKind)
            choose(w.get(), 1);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{message});
        QVERIFY(g_calls.isEmpty());
        QVERIFY(!w->kindDataSet(1)->isActive());
        // The customer numbers are filled all the same.
        QCOMPARE(w->code1->text(), u"00000045"_s);
        // The filling and the copy into the upper box happen before the checks that refuse the
        // run, so "45" is completed in both boxes even though nothing is queried.
        QCOMPARE(w->code2->text(), u"00000045"_s);
        // The waiting window may never have been created, so a null pointer is accepted as well as
        // a hidden window.
        QVERIFY(!waitform() || !waitform()->isVisible());
    }

    void failingProcedure()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivableOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_ysrbfrm>(u"TR_ysrbfrm"_s);
        w->rq1->setDate(QDate(2024, 3, 1));
        w->rq2->setDate(QDate(2024, 3, 31));
        choose(w.get(), 2);
        // A successful run comes first, so that the data set holds the three calibres 15, 20 and
        // 100. Without these rows the later checks could not tell whether a failure clears old
        // results.
        w->cmd_run->click();
        QCOMPARE(w->kindDataSet(2)->recordCount(), 3);
        // Puts a procedure that only fails under the same name. It keeps the daily parameter list,
        // so the window's call still fits and the failure comes from the procedure itself.
        ProcedureRegistry::instance().add(u"N_ysrsbkj"_s, dailyReportParameters(),
                                          [](Database &, const ProcParams &, ProcResult &, QString &error) {
                                              error = u"口径统计失败"_s;
                                              return false;
                                          });
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.requests().size(), 1);
        // The procedure's own text has to reach the user, but it may stand in the message or in
        // its detail.
        QVERIFY(messages.requests().first().text.contains(u"口径统计失败"_s)
                || messages.requests().first().detail.contains(u"口径统计失败"_s));
        // The rows of the earlier run have to go too, or the grid would show old figures under the
        // criteria of the failed run.
        QVERIFY(!w->kindDataSet(2)->isActive());
        QCOMPARE(w->DBGridEh3->model()->rowCount(), 0);
        QVERIFY(!waitform() || !waitform()->isVisible());
        // Nothing of the failed run is printed.
        QVERIFY(!w->PrepareReport());
    }

    void kindsAndPrinting()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivableOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_ysrbfrm>(u"TR_ysrbfrm"_s);
        w->rq1->setDate(QDate(2024, 3, 1));
        w->rq2->setDate(QDate(2024, 3, 31));
        w->qhbh->setKeyValue(u"02"_s);
        choose(w.get(), 2);
        // Kinds are numbered from 1 and pages from 0, so kind 2 is shown on page 1.
        QCOMPARE(w->PageControl2->currentWidget(), w->tabs.at(1));
        // Choosing queries nothing and nothing prints before the kind has run.
        QVERIFY(!w->kindDataSet(2)->isActive());
        QVERIFY(!w->PrepareReport());
        w->cmd_run->click();
        // Area 02 has bills 3 and 4 in these days, with calibres 100 and 15. The seeded calibre 20
        // has no bill there and forms no group.
        QCOMPARE(column(w->kindDataSet(2), u"sbxh"_s), (QStringList{u"15"_s, u"100"_s}));

        choose(w.get(), 3);
        QCOMPARE(w->PageControl2->currentWidget(), w->tabs.at(2));
        // Printing depends on the chosen kind's own run: kind 2 has rows by now, but kind 3 has
        // not been run and is refused.
        QVERIFY(!w->PrepareReport());

        // A criterion changed after the run does not reach the heading of that run's rows.
        w->qhbh->setKeyValue(u"01"_s);
        choose(w.get(), 2);
        // Going back to kind 2 needs no second run, because each kind keeps its own rows together
        // with the criteria they were read with.
        QVERIFY(w->PrepareReport());
        QCOMPARE(w->report().variables().value(u"所属区域"_s).toString(), u"城西区"_s);
        QCOMPARE(w->report().variables().value(u"起始日期"_s).toDate(), QDate(2024, 3, 1));
        QCOMPARE(w->report().variables().value(u"制单人"_s).toString(), u"测试员"_s);
        // Collects the drawn texts in memory, so the printed page can be searched without a
        // printer.
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        const QString printed = canvas.textStrings().join(u'\n');
        QVERIFY2(printed.contains(u"所属区域：城西区"_s), qPrintable(printed));
        // The heading must carry the name of the area and not the code that went to the procedure.
        QVERIFY(!printed.contains(u"所属区域：02"_s));
        QVERIFY(printed.contains(u"制单人：测试员"_s));
        // The total of area 02 is that of bill 4 alone, since bill 3 has no volume and no amounts.
        QVERIFY(canvas.findText(u"114.00"_s));
    }

    void missingTemplate()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivableOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_ysybfrm>(u"TR_ysybfrm"_s);
        choose(w.get(), 1);
        // The kind is run first. Otherwise the report would be refused for having no rows, and the
        // absent template would never be looked for.
        w->cmd_run->click();
        QTemporaryDir empty;
        Database::setProgramFolder(empty.path());
        MessageRecorder messages;
        // The result is kept and the program folder put back before anything is checked. A failing
        // QVERIFY returns from the function at once and would leave the empty folder in place for
        // the tests that follow.
        const bool prepared = w->PrepareReport();
        Database::setProgramFolder(tapbill::test::sourceDataDir());
        QVERIFY(!prepared);
        QCOMPARE(messages.requests().size(), 1);
    }

    // The expected values are the footer cells of the listed fields, in the same order. All kinds
    // of a window cover the same bills, so their footers agree however the bills are grouped.
    void figures_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("xh");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("expected");
        const QStringList sums{u"sysl"_s, u"sfje"_s, u"pwje"_s, u"wwf"_s, u"cnje"_s, u"zje"_s};
        // The footer adds up the groups: 43 + 30 + 12 = 85 units and 120.15 + 114.00 + 18.00 =
        // 252.15.
        const QStringList daily{u"合计"_s, u"85"_s, u"197.45"_s, u"36.50"_s, u"12.50"_s, u"5.70"_s, u"252.15"_s};
        // The month adds bill 8 to the daily figures: 85 + 7 = 92 units and 252.15 + 18.50 =
        // 270.65. Bill 14 adds nothing.
        const QStringList monthly{u"合计"_s, u"92"_s, u"211.45"_s, u"40.00"_s, u"13.50"_s, u"5.70"_s, u"270.65"_s};
        QTest::newRow("daily by class") << u"TR_ysrbfrm"_s << 1 << QStringList{u"yhlb"_s} + sums << daily;
        // The grouping by calibre has no name column to carry the word for the total, so the first
        // expected value is dropped.
        QTest::newRow("daily by calibre") << u"TR_ysrbfrm"_s << 2 << sums << daily.mid(1);
        QTest::newRow("daily by area") << u"TR_ysrbfrm"_s << 3 << QStringList{u"qhmc"_s} + sums << daily;
        QTest::newRow("daily by book") << u"TR_ysrbfrm"_s << 4 << QStringList{u"name"_s} + sums << daily;
        // In the detail the footer under the reading date is the number of bills, 7 for these
        // days.
        QTest::newRow("daily detail") << u"TR_ysrbfrm"_s << 5 << QStringList{u"hm"_s, u"cbrq"_s} + sums
            << QStringList{u"合计"_s, u"7"_s} + daily.mid(1);
        QTest::newRow("monthly by class") << u"TR_ysybfrm"_s << 1 << QStringList{u"yhlb"_s} + sums << monthly;
        QTest::newRow("monthly by calibre") << u"TR_ysybfrm"_s << 2 << sums << monthly.mid(1);
        QTest::newRow("monthly by area") << u"TR_ysybfrm"_s << 3 << QStringList{u"qhmc"_s} + sums << monthly;
        QTest::newRow("monthly by book") << u"TR_ysybfrm"_s << 4 << QStringList{u"name"_s} + sums << monthly;
        QTest::newRow("monthly by master meter") << u"TR_ysybfrm"_s << 6 << QStringList{u"zbmc"_s} + sums << monthly;
        // The detail leaves the late fee out: the total is the bills' total less it.
        QTest::newRow("monthly detail") << u"TR_ysybfrm"_s << 5
            << QStringList{u"hm"_s, u"cbrq"_s, u"sysl"_s, u"sfje"_s, u"pwje"_s, u"wwf"_s, u"zje"_s}
            << QStringList{u"合计"_s, u"9"_s, u"92"_s, u"211.45"_s, u"40.00"_s, u"13.50"_s, u"264.95"_s};
    }

    void figures()
    {
        QFETCH(QString, window);
        QFETCH(int, xh);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivableOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TGroupedReportForm>(window);
        // In the monthly window this pointer is null. Its period is not set here, as the fixed
        // clock already makes it open on 2024/03.
        if (w->rq1) {
            w->rq1->setDate(QDate(2024, 3, 1));
            w->rq2->setDate(QDate(2024, 3, 31));
        }
        choose(w.get(), xh);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(footers(w->kindGrid(xh), fields), expected);
    }

    // The month holds a generated row not yet read, carrying a fixed sanitation fee: it owes nothing, so
    // in every monthly kind each row's fees and late fee add up to its total.
    void monthlyColumnsAddUp_data()
    {
        QTest::addColumn<int>("xh");
        // All six kinds are covered, the detail included, where each bill is a row of its own.
        for (int xh = 1; xh <= 6; ++xh)
            QTest::newRow(qPrintable(u"kind %1"_s.arg(xh))) << xh;
    }

    void monthlyColumnsAddUp()
    {
        QFETCH(int, xh);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivableOffice, [](Database &db) {
            // The added customer has class A, calibre 15, area 01, book 0101 and master meter Z1,
            // so in the grouped kinds the generated row falls into groups that also hold real
            // bills.
            return addUnreadGeneratedRow(db, {u"00000006"_s, 2024, 3, u"10.00"_s, u"A"_s, u"15"_s, u"01"_s, u"0101"_s,
                                              u"Z1"_s});
        });
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_ysybfrm>(u"TR_ysybfrm"_s);
        choose(w.get(), xh);
        w->cmd_run->click();
        DataSet *rows = w->kindDataSet(xh);
        QVERIFY(rows->isActive());
        // Without this check an empty result would pass, because the loop below would compare
        // nothing.
        QVERIFY(rows->recordCount() > 0);
        Money fees;
        for (int row = 0; row < rows->recordCount(); ++row) {
            auto money = [&](const QString &f) { return Money::fromVariant(rows->valueAt(row, f)); };
            // This also holds for the detail: it shows the late fee as 0.00 and has already taken
            // it out of the total.
            const Money added = money(u"sfje"_s) + money(u"pwje"_s) + money(u"wwf"_s) + money(u"cnje"_s);
            QCOMPARE(added.toString(2), money(u"zje"_s).toString(2));
            // Only the sanitation fee is summed, as the generated row carries nothing else. Had
            // its 10.00 been counted in both the fee and the total, each row would still add up,
            // but this sum would be 23.50.
            fees += money(u"wwf"_s);
        }
        // The sanitation fees of bills 1-8 alone.
        QCOMPARE(fees.toString(2), u"13.50"_s);
    }

    void monthlyDetail()
    {
        FixedClock clock(kToday);
        // Numbers typed as they are: no filling.
        TAPBILL_OPEN_OFFICE(t, seedReceivableOffice, [](Database &db) { return setCodes(db, 8, false); });
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_ysybfrm>(u"TR_ysybfrm"_s);
        choose(w.get(), 5);
        w->cmd_run->click();
        DataSet *mx = w->kindDataSet(5);
        // The rows are ordered by number as text, so 1000 stands before 150. The unread bill of
        // 00000005 is listed too, which makes nine rows.
        QCOMPARE(column(mx, u"code"_s),
                 (QStringList{u"00000001"_s, u"00000001"_s, u"00000002"_s, u"00000002"_s, u"00000003"_s,
                              u"00000004"_s, u"00000005"_s, u"1000"_s, u"150"_s}));
        // A customer can have several bills in the month, so a bill is found by its remark, which
        // contains its place in the seeded list.
        QVERIFY(mx->locate(u"bz"_s, u"第1张"_s));
        // Bill 1 has jmsy 1 at a price of 2.345, and 1 x 2.345 is 2.35 with two decimals.
        QCOMPARE(mx->value(u"jmje"_s).value<Money>().toString(2), u"2.35"_s);
        QCOMPARE(mx->value(u"cnje"_s).value<Money>().toString(2), u"0.00"_s);
        // The bill's total is 31.95; without its late fee of 0.50 the detail shows 31.45.
        QCOMPARE(mx->value(u"zje"_s).value<Money>().toString(2), u"31.45"_s);
        QCOMPARE(mx->value(u"wwf"_s).value<Money>().toString(2), u"3.00"_s);
        QCOMPARE(mx->value(u"cbyname"_s).toString(), u"李抄表"_s);
        QCOMPARE(mx->value(u"yhlb"_s).toString(), u"居民用水"_s);
        // The written-off bill is listed with its amounts.
        QVERIFY(mx->locate(u"bz"_s, u"第4张"_s));
        // Here too the late fee is taken out: 114.00 - 4.00 = 110.00.
        QCOMPARE(mx->value(u"zje"_s).value<Money>().toString(2), u"110.00"_s);

        // Numbers compare as text: 100 to 200 typed without filling takes 1000 too.
        w->code1->setText(u"100"_s);
        w->code2->setText(u"200"_s);
        w->cmd_run->click();
        QCOMPARE(column(mx, u"code"_s), (QStringList{u"1000"_s, u"150"_s}));
        // A quote typed into a number is a character of the number.
        w->code1->setText(u"1'"_s);
        w->code2->setText(u"1'"_s);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        // An active data set without rows shows that the query ran and found nothing. After a
        // failed run it would be closed.
        QVERIFY(mx->isActive());
        QCOMPARE(mx->recordCount(), 0);
    }

    void ownLists()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivableOffice);
        QVERIFY(t.logIn({}));
        auto d = t.open<TR_ysrbfrm>(u"TR_ysrbfrm"_s);
        auto m = t.open<TR_ysybfrm>(u"TR_ysybfrm"_s);
        // The area is chosen before the book box gets the focus, because entering that box is what
        // narrows its list to the books of the area.
        d->qhbh->setKeyValue(u"02"_s);
        // A widget receives the keyboard focus only in the active window, and two windows are open
        // here.
        test::activate(d.get());
        d->cbch->setFocus();
        QApplication::processEvents();
        QVERIFY(d->cbch->hasFocus());
        QCOMPARE(d->cbch->count(), 1);
        QCOMPARE(d->cbch->itemText(0), u"西一册"_s);
        // The narrowing stays within one window: the other window's box and the shared customer
        // list still hold both books.
        QCOMPARE(m->cbch->count(), 2);
        QCOMPARE(customerLists().cbch->recordCount(), 2);
        // Leaving the box offers every book again.
        d->code1->setFocus();
        QApplication::processEvents();
        QCOMPARE(d->cbch->count(), 2);
        QCOMPARE(kindNames(d->repname).size(), 5);
        QCOMPARE(kindNames(m->repname).size(), 6);
    }

    void exporting()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedReceivableOffice);
        QVERIFY(t.logIn({}));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.csv"_s);
        // Answers the question for a file name with a fixed path and format, so no dialog opens
        // and waits for a user. The previous chooser is kept to be put back later.
        const ExportFileChooser previous = setExportFileChooser([&](QWidget *, const QString &, const QString &) {
            return std::optional<ExportChoice>(ExportChoice{path, ExportFormat::Csv});
        });
        auto w = t.open<TR_ysybfrm>(u"TR_ysybfrm"_s);
        choose(w.get(), 6);
        w->cmd_out->click();
        QVERIFY(!QFile::exists(path)); // not run yet: nothing is written
        w->cmd_run->click();
        w->cmd_out->click();
        // The replacement refers to the local path, so it is taken out while that variable still
        // exists.
        setExportFileChooser(previous);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromLocal8Bit(f.readAll());
        QVERIFY(!text.isEmpty());
        QVERIFY(text.contains(u"Z1"_s));
        // The file has to hold the chosen kind alone: master meter codes are in it, and the book
        // code 0101 is not.
        QVERIFY(!text.contains(u"0101"_s));
    }

};

// Unlike the procedure tests, these create windows and need a full widget application.
QTEST_MAIN(TestReceivableWindows)
#include "test_receivable_windows.moc"
