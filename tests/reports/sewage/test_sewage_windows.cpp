// The sewage-fee report windows: the criteria as each kind's procedure receives them, the sewage totals
// agreeing across the kinds, the class grids showing the volume bearing the fee while the templates get
// every column, and exporting the last kinds.

#include "core/gridtools/gridexport.h"
#include "core/windows/waitform.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/receivable/receivable_procedures.h"
#include "reports/received/received_procedures.h"
#include "reports/sewage/sewage_procedures.h"
#include "reports/sewage/sewage_windows.h"
#include "reports/sewage/sewagereports.h"
#include "reports/support/reportwindowtest.h"
#include "reports/support/reportwindowtestbase.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "sewageoffice.h"

#include <QComboBox>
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

// The day the tests take as today. Windows opened on it start at year 2024 and month 05, the month
// most of the seeded bills belong to, so tests that leave the period alone report on May 2024.
const QDate kToday(2024, 5, 18);

// One run of a replaced procedure, as the window called it. The count and the values are kept
// apart because the values are filled up to the procedure's whole parameter list.
struct Call
{
    QString procedure;
    int given = 0; // parameters the window passed
    QVariantList args;
};
// Global because the recorder sits in the procedure registry and outlives the function that
// installed it. A test counts its calls from zero, so the list has to be emptied between data
// rows; the callback given to the base class does that.
QList<Call> g_givenCalls;

// Puts a recorder in the registry under the name of a real procedure, so a test sees what the
// window passes without running any query. The real procedure must already be registered, since
// its parameter names are read first and reused for the recorder.
void recordGivenCalls(const QString &name)
{
    const QStringList parameters = ProcedureRegistry::instance().parameters(name);
    ProcedureRegistry::instance().add(name, parameters,
                                      [name, parameters](Database &, const ProcParams &p, ProcResult &r, QString &) {
                                          Call c{name, int(p.values().size()), {}};
                                          // Values are read by name in declared order, so a
                                          // position in args is the position in the procedure's
                                          // parameter list, whatever the window left out.
                                          for (const QString &n : parameters)
                                              c.args << p.value(n);
                                          g_givenCalls.append(c);
                                          // One column, no rows and a true return make a
                                          // successful but empty report, which the window has to
                                          // take without showing a message.
                                          r.columns = {u"sysl"_s};
                                          return true;
                                      });
}

// Several kinds of the sewage windows run the water-fee procedures, such as N_rsytjqh for the paid
// kind by area, so the receivable and received sets are needed beside the sewage one.
void registerAll()
{
    registerReceivableProcedures();
    registerReceivedProcedures();
    registerSewageProcedures();
}

// Reads a column's footer total as money. Thousands separators are taken out before parsing, and a
// footer that does not parse gives -999999, which matches no expected total, so the comparison
// fails with a visible figure.
Money footerAmount(DataGrid *grid, const QString &field)
{
    return Money::parse(grid->footerText(grid->columnIndex(field)).remove(u','))
        .value_or(Money::fromYuan(-999999));
}

} // namespace

class TestSewageWindows : public ReportWindowTestBase
{
    Q_OBJECT
public:
    TestSewageWindows()
        : ReportWindowTestBase(registerSewageReportWindows, [] {
              // Clears the recorded calls and registers the real procedures again, so a recorder
              // from an earlier row does not stay in place of the procedure it replaced.
              g_givenCalls.clear();
              registerAll();
          })
    {
    }

private slots:
    // Both windows are held open together on purpose: the checks on the kind boxes would prove
    // little if one window were closed before the other opened.
    void opening()
    {
        // The clock has to be fixed before the windows open, because they take their starting year
        // and month from it.
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedSewageOffice);
        QVERIFY(t.logIn({}));
        auto ys = t.open<TR_yspwybfrm>(u"TR_yspwybfrm"_s);
        auto rs = t.open<TR_rspwybfrm>(u"TR_rspwybfrm"_s);
        QCOMPARE(ys->windowTitle(), u"应收污处费月统计查询"_s);
        QCOMPARE(rs->windowTitle(), u"已收污处费月统计查询"_s);
        QCOMPARE(ys->cyear->value(), 2024);
        // The month is text with a leading zero, while the year is a number from a spin box.
        QCOMPARE(ys->cmonth->currentText(), u"05"_s);
        // Each kind box keeps to its own window's kinds while the other is open.
        QCOMPARE(kindNames(ys->repname), (QStringList{u"按用水性质汇总"_s, u"按水表口径汇总"_s, u"按所属区域汇总"_s,
                                                      u"按抄表册汇总"_s, u"应收污处费明细表"_s, u"按所属总表汇总"_s}));
        // A kind's place in this list, counted from 1, is the xh used by the tests below: 5 is the
        // detail list and 6 the kind that differs between the two windows.
        QCOMPARE(kindNames(rs->repname), (QStringList{u"按用水性质汇总"_s, u"按水表口径汇总"_s, u"按所属区域汇总"_s,
                                                      u"按抄表册汇总"_s, u"已收污处费明细表"_s, u"按收款方式汇总"_s}));
        QCOMPARE(rs->pjbh1->maxLength(), 8);
        QCOMPARE(rs->pjbh2->maxLength(), 10);
        // Setting the code must show the bank's name, which comes from the seeded bank list.
        rs->yhbh->setKeyValue(u"000123"_s);
        QCOMPARE(rs->yhbh->displayText(), u"城南银行"_s);
        // The class grids show the volume bearing the fee and no water fee; the details title the
        // sewage price plainly.
        for (TGroupedReportForm *w : {static_cast<TGroupedReportForm *>(ys.get()), static_cast<TGroupedReportForm *>(rs.get())}) {
            DataGrid *g = w->DBGridEh1;
            QVERIFY(g->isColumnVisible(g->columnIndex(u"jfsl"_s)));
            // The hidden columns are still in the grid and are found by name; only their
            // visibility is off.
            QVERIFY(!g->isColumnVisible(g->columnIndex(u"sfje"_s)));
            QVERIFY(!g->isColumnVisible(g->columnIndex(u"zje"_s)));
            QCOMPARE(w->DBGridEh2->columnTitle(w->DBGridEh2->columnIndex(u"pwdj"_s)), u"单价"_s);
        }
        QCOMPARE(rs->DBGridEh6->columnTitle(rs->DBGridEh6->columnIndex(u"jmsy"_s)), u"追减水量"_s);
    }

    // What each kind's procedure receives, opened in May 2024.
    void arguments_data()
    {
        // Not every column concerns both windows: from is used only by the billed one, and pjbh1,
        // pjbh2 and bank only by the paid one.
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("xh");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("area");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("pjbh1");
        QTest::addColumn<QString>("pjbh2");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("expected");
        // An invalid variant stands for a criterion that was not given. It is not equal to an
        // empty string, and the rows below rely on that difference.
        const QVariant n;
        const QString ys = u"TR_yspwybfrm"_s;
        const QString rs = u"TR_rspwybfrm"_s;
        // Thresholds left at 0 arrive as nulls in positions 12 and 13, so zero means no limit. The
        // billed procedures get fourteen values.
        QTest::newRow("billed by class, thresholds 0/0") << ys << 1 << u""_s << u""_s << 0 << u""_s << u""_s << u""_s
            << u"N_ysypwrate"_s << QVariantList{n, n, 2024, 5, n, n, n, n, n, n, n, n, n, n};
        QTest::newRow("billed detail, threshold 10/0") << ys << 5 << u""_s << u""_s << 10 << u""_s << u""_s << u""_s
            << u"N_ysypwmxb"_s << QVariantList{n, n, 2024, 5, n, n, n, n, n, n, n, 10, n, n};
        // A number typed only in the first box goes to both ends of the customer range, positions
        // 5 and 6, so the report covers that one customer; the area follows in position 7.
        QTest::newRow("master meters with a number and an area") << ys << 6 << u"00000002"_s << u"02"_s << 0 << u""_s
            << u""_s << u""_s << u"N_ysyzb"_s
            << QVariantList{n, n, 2024, 5, u"00000002"_s, u"00000002"_s, u"02"_s, n, n, n, n, n, n, n};
        // With only the lower bound typed, the upper one arrives as an empty string and not as
        // null, so W002 in position 14 still works as a range. The sewage procedures of the paid
        // window get fifteen values.
        QTest::newRow("paid by class, only 从") << rs << 1 << u""_s << u""_s << 0 << u"W002"_s << u""_s << u""_s
            << u"N_rsypwlb"_s << QVariantList{n, n, 2024, 5, n, n, n, n, n, n, n, n, n, u"W002"_s, u""_s};
        // An upper bound alone makes no range: W009 is dropped and both positions stay null.
        QTest::newRow("paid detail, only 到") << rs << 5 << u""_s << u""_s << 0 << u""_s << u"W009"_s << u""_s
            << u"N_rsypwmxb"_s << QVariantList{n, n, 2024, 5, n, n, n, n, n, n, n, n, n, n, n};
        // Position 12 carries the bank here, while for the billed window it carries the lower
        // volume threshold.
        QTest::newRow("paid by way, a bank and a range") << rs << 6 << u""_s << u""_s << 0 << u"W001"_s << u"W009"_s
            << u"000123"_s << u"N_rsypwskfs"_s
            << QVariantList{n, n, 2024, 5, n, n, n, n, n, n, n, u"000123"_s, n, u"W001"_s, u"W009"_s};
        // The water-fee procedures get thirteen: no receipt range reaches them.
        const QVariantList thirteen{n, n, 2024, 5, n, n, n, n, n, n, n, u"000123"_s, n};
        QTest::newRow("paid by calibre") << rs << 2 << u""_s << u""_s << 0 << u"W002"_s << u""_s << u"000123"_s
            << u"N_rsytjsbkj"_s << thirteen;
        QTest::newRow("paid by area") << rs << 3 << u""_s << u""_s << 0 << u"W002"_s << u""_s << u"000123"_s
            << u"N_rsytjqh"_s << thirteen;
        QTest::newRow("paid by book") << rs << 4 << u""_s << u""_s << 0 << u"W002"_s << u"W009"_s << u"000123"_s
            << u"N_rsytjcbch"_s << thirteen;
    }

    void arguments()
    {
        QFETCH(QString, window);
        QFETCH(int, xh);
        QFETCH(QString, code);
        QFETCH(QString, area);
        QFETCH(int, from);
        QFETCH(QString, pjbh1);
        QFETCH(QString, pjbh2);
        QFETCH(QString, bank);
        QFETCH(QString, procedure);
        QFETCH(QVariantList, expected);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedSewageOffice);
        QVERIFY(t.logIn({}));
        // Must come before the run button is clicked, and after the office is opened, when the
        // real procedure's parameter list can be read.
        recordGivenCalls(procedure);
        auto w = t.open<TGroupedReportForm>(window);
        w->code1->setText(code);
        // An empty area is not set at all, so the box stays as it opened and the row tests an
        // unfilled criterion; the bank below is treated the same way.
        if (!area.isEmpty())
            w->qhbh->setKeyValue(area);
        // Each cast succeeds only for its own window, so one body fills in the criteria of both.
        if (auto *ys = qobject_cast<TR_yspwybfrm *>(w.get()))
            ys->sysl1->setValue(from);
        if (auto *rs = qobject_cast<TR_rspwybfrm *>(w.get())) {
            rs->pjbh1->setText(pjbh1);
            rs->pjbh2->setText(pjbh2);
            if (!bank.isEmpty())
                rs->yhbh->setKeyValue(bank);
        }
        choose(w.get(), xh);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(g_givenCalls.size(), 1);
        // The count is compared by itself because args also covers parameters that were not
        // passed. Without this check a missing trailing null would go unnoticed.
        QCOMPARE(g_givenCalls.first().given, expected.size());
        QCOMPARE(g_givenCalls.first().args.mid(0, expected.size()), expected);
    }

    // With no receipt range every kind of a window comes to the same sewage fee: the kinds of their own
    // leave out the bills without one, which add nothing to the others.
    void sewageTotals_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("xh");
        QTest::addColumn<QString>("total");
        for (int xh = 1; xh <= 6; ++xh) {
            // Bills 1 to 4 were billed in May: 9.00 + 2.50 + 18.00 + 6.30 = 35.80. Bill 5 adds 0
            // where a kind includes it.
            QTest::addRow("billed %d", xh) << u"TR_yspwybfrm"_s << xh << u"35.80"_s;
            // Bills 1, 2 and 6 were paid in May: 9.00 + 2.50 + 3.00 = 14.50. Bill 3 was paid in
            // June and stays out.
            QTest::addRow("paid %d", xh) << u"TR_rspwybfrm"_s << xh << u"14.50"_s;
        }
    }

    void sewageTotals()
    {
        QFETCH(QString, window);
        QFETCH(int, xh);
        QFETCH(QString, total);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedSewageOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TGroupedReportForm>(window);
        choose(w.get(), xh);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(footerAmount(w->kindGrid(xh), u"pwje"_s), *Money::parse(total));
        // Printing takes the same rows.
        QVERIFY(w->PrepareReport());
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        // The texts are joined so that the total, year and month are also found inside longer
        // printed strings.
        const QString printed = canvas.textStrings().join(u'\n');
        QVERIFY2(printed.contains(total), qPrintable(printed));
        QVERIFY(printed.contains(u"年份：2024"_s));
        QVERIFY(printed.contains(u"月份：05"_s));
    }

    // The class kind shows the volume bearing the fee; its template also prints the hidden water fee.
    void classTemplates_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("chargedVolume");
        QTest::addColumn<QString>("waterFee");
        // Volume 9 + 5 + 18 + 6.3 = 38.3, and water fee 20 + 10 + 60 + 14 = 104. Bill 5's water
        // fee of 24.00 is left out, as it carries no sewage fee.
        QTest::newRow("billed") << u"TR_yspwybfrm"_s << u"38.300"_s << u"104.00"_s;
        // Bills 1, 2 and 6 give a volume of 9 + 5 + 4 = 18 and a water fee of 20 + 10 + 12 = 42.
        QTest::newRow("paid") << u"TR_rspwybfrm"_s << u"18.000"_s << u"42.00"_s;
    }

    void classTemplates()
    {
        QFETCH(QString, window);
        QFETCH(QString, chargedVolume);
        QFETCH(QString, waterFee);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedSewageOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TGroupedReportForm>(window);
        choose(w.get(), 1);
        w->cmd_run->click();
        QVERIFY(w->PrepareReport());
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        // The list is not joined here, so each figure has to be a printed text of its own, with
        // exactly these decimals.
        const QStringList printed = canvas.textStrings();
        QVERIFY2(printed.contains(chargedVolume), qPrintable(printed.join(u'\n')));
        QVERIFY2(printed.contains(waterFee), qPrintable(printed.join(u'\n')));
    }

    void exporting_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("absent");
        QTest::newRow("master meters") << u"TR_yspwybfrm"_s << QStringList{u"总表名称"_s, u"二号总表"_s, u"35.80"_s}
            << u"类别编号"_s;
        QTest::newRow("collection ways") << u"TR_rspwybfrm"_s
            << QStringList{u"票据张数"_s, u"现金"_s, u"银行代扣"_s, u"14.50"_s} << u"类别编号"_s;
    }

    void exporting()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, present);
        QFETCH(QString, absent);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedSewageOffice);
        QVERIFY(t.logIn({}));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.htm"_s);
        // Stands in for the file dialog, which would otherwise wait for a user, and answers with
        // an HTML file in the temporary folder.
        const ExportFileChooser previous = setExportFileChooser([&](QWidget *, const QString &, const QString &) {
            return std::optional<ExportChoice>(ExportChoice{path, ExportFormat::Html});
        });
        auto w = t.open<TGroupedReportForm>(window);
        choose(w.get(), 6);
        w->cmd_run->click();
        w->cmd_out->click();
        // The chooser refers to the local path, so the previous one is put back before the
        // function can return. No check that could leave early stands between setting and
        // restoring it.
        setExportFileChooser(previous);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        for (const QString &p : present)
            QVERIFY2(html.contains(p), qPrintable(p));
        // The heading of a column that kind 6 does not have must not appear, which shows that the
        // chosen kind's grid was exported.
        QVERIFY(!html.contains(absent));
    }

    void refusedMonth_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("billed, 13") << u"TR_yspwybfrm"_s << u"13"_s << u"N_ysypwrate"_s;
        QTest::newRow("billed, 0") << u"TR_yspwybfrm"_s << u"0"_s << u"N_ysypwrate"_s;
        QTest::newRow("paid, a word") << u"TR_rspwybfrm"_s << u"五月"_s << u"N_rsypwlb"_s;
    }

    // A bad month must be stopped by the window itself: one message is shown and the procedure is
    // not called.
    void refusedMonth()
    {
        QFETCH(QString, window);
        QFETCH(QString, month);
        QFETCH(QString, procedure);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedSewageOffice);
        QVERIFY(t.logIn({}));
        recordGivenCalls(procedure);
        auto w = t.open<TGroupedReportForm>(window);
        // Typed as text, since the values tried are not months the list would offer.
        w->cmonth->setEditText(month);
        choose(w.get(), 1);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{u"月份输入有误！"_s});
        QVERIFY(g_givenCalls.isEmpty());
        // The wait window may not have been created at all; if it was, it must not be left on
        // screen after the refusal.
        QVERIFY(!waitform() || !waitform()->isVisible());
    }

private:
    QString m_folder;
};

// These tests create real widgets and so need a full application object, unlike the procedure
// tests, which run without a GUI.
QTEST_MAIN(TestSewageWindows)
#include "test_sewage_windows.moc"
