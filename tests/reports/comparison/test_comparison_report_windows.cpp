// The consumption comparison windows and the value-added-tax customers' paid details: the criteria as
// the procedures receive them, the two views of one result, the figures in the grids with their
// footers, printing, and refusing a month that is not one.

#include "core/windows/waitform.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/comparison/comparison_procedures.h"
#include "reports/comparison/comparison_windows.h"
#include "reports/comparison/comparisonwindows.h"
#include "reports/comparison/taxdetailreport.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "comparisonoffice.h"
#include "reports/support/reportwindowtest.h"
#include "reports/support/reportwindowtestbase.h"
#include "support/testpaths.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// Lies in the month that holds most of the seeded bills, so windows left at their defaults already
// select figures worth checking: March 2024, with 2023 as the comparison year.
const QDate kToday(2024, 3, 18);

// The comparison office with the master-meter classes and the payment methods the tax window lists.
bool seedOffice(Database &db)
{
    // The two codes are the tsdm values of the seeded customers, so choosing 01 in the window
    // leads to customer 0001 and 02 to 0002.
    return seedComparisonOffice(db)
        && db.exec(u"INSERT INTO bhlb (tsdm, tsmc) VALUES ('01', '一号总表'), ('02', '二号总表')"_s);
}

// A kind's column as its grid shows it.
QStringList gridColumn(TGroupedReportForm *w, int xh, const QString &field)
{
    // Reads the text the grid displays rather than the field's value, so formatting such as 100.00
    // is checked too. A data set that is not open gives an empty list. The kind must have a grid:
    // the fee kind of the same-months window has none and cannot be passed here.
    QStringList out;
    DataGrid *grid = w->kindGrid(xh);
    DataSet *ds = w->kindDataSet(xh);
    const int c = grid->columnIndex(field);
    for (int row = 0; ds->isActive() && row < ds->recordCount(); ++row)
        out << grid->cellText(row, c);
    return out;
}

// Renders the report into a recorder and returns its texts, or an empty string when rendering
// fails. Call PrepareReport first. The pieces are joined by line breaks, so a text searched for
// must lie within one recorded piece.
QString printed(TGroupedReportForm *w)
{
    RecordingCanvas canvas;
    if (!w->report().render(canvas))
        return {};
    return canvas.textStrings().join(u'\n');
}

} // namespace

// Tests follow one order: fix the clock, open the seeded office, log in, open a window by its
// name, set criteria, choose a kind and click run. Results are then read from the grid, the
// recorded procedure calls, the recorded messages or the printed texts. Kinds are numbered from 1
// throughout.
class TestComparisonReportWindows : public ReportWindowTestBase
{
    Q_OBJECT
public:
    // The base takes both registrations because the tests open windows by name, and a run in such
    // a window calls its procedures by name.
    TestComparisonReportWindows()
        : ReportWindowTestBase(registerComparisonReportWindows, registerComparisonProcedures)
    {
    }

private slots:
    // The closing caption is part of the table because the monthly window's accelerator is H while
    // the other three use X.
    void opening_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("exports");
        QTest::addColumn<bool>("monthShown");
        QTest::addColumn<QString>("closing");
        QTest::newRow("monthly") << u"TR_yfxfrm"_s << u"月用水分类对比分析"_s
                                 << QStringList{u"用水量分类比例"_s, u"水费金额分类比例"_s, u"按水表口径对比"_s} << false
                                 << true << u"返回(&H)"_s;
        QTest::newRow("annual") << u"TR_nfxfrm"_s << u"年用水分类对比分析"_s
                                << QStringList{u"各月用水量比例"_s, u"各月水费金额比例"_s, u"按水表口径对比"_s} << true
                                << false << u"返回(&X)"_s;
        QTest::newRow("same months") << u"TR_tqnfxfrm"_s << u"年份同期水量对比表"_s
                                     << QStringList{u"同期用水量对比"_s, u"同期水费金额对比"_s} << true << false
                                     << u"返回(&X)"_s;
        QTest::newRow("tax") << u"TR_zjsmxfrm"_s << u"增值税户已交明细表"_s
                             << QStringList{u"增值税户已交明细表"_s, u"增值税户已交水费金额"_s} << false << false
                             << u"返回(&X)"_s;
    }

    // Each window opened beside another comparison lists only its own kinds.
    void opening()
    {
        // The clock below has to be fixed before the window is created, as the year and month
        // boxes take their first values from today.
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QStringList, kinds);
        QFETCH(bool, exports);
        QFETCH(bool, monthShown);
        QFETCH(QString, closing);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({}));
        // The second window stays open during the checks, so kinds leaking from one window's list
        // into the other's would show. The monthly window is paired with the annual one, the
        // others with the monthly one.
        auto other = t.open<TGroupedReportForm>(window == u"TR_yfxfrm"_s ? u"TR_nfxfrm"_s : u"TR_yfxfrm"_s);
        auto w = t.open<TGroupedReportForm>(window);
        // Without show() the children would report themselves as not visible, and the visibility
        // checks below would say nothing.
        w->show();
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(kindNames(w->repname), kinds);
        // Compares the first kind alone, because 按水表口径对比 is rightly listed by both the monthly and
        // the annual window.
        QVERIFY(!kindNames(other->repname).contains(kinds.first()));
        for (const QString &name : {u"cmd_Preview"_s, u"cmd_print"_s, u"cmd_Design"_s})
            QVERIFY2(w->findChild<QToolButton *>(name), qPrintable(name));
        QCOMPARE(w->cmd_out->isVisible(), exports);
        QCOMPARE(w->SpeedButton3->text(), closing);
        QVERIFY(!w->findChild<QPushButton *>(u"cmd_1"_s));
        // The form's month box pointer can be null, hence the guard. A hidden box is still filled,
        // with the month as two digits.
        if (w->cmonth) {
            QCOMPARE(w->cmonth->isVisible(), monthShown);
            QCOMPARE(w->cmonth->currentText(), u"03"_s);
            QCOMPARE(w->cyear->value(), 2024);
        }
    }

    void sameMonthsOpening()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({}));
        // Opened as its own class to reach cyear1, which starts at the year before today's.
        auto w = t.open<TR_tqnfxfrm>(u"TR_tqnfxfrm"_s);
        QCOMPARE(w->cyear1->value(), 2023);
        QCOMPARE(w->chosenKind(), 1);
        QCOMPARE(w->findChild<QLabel *>(u"lbl_cyear"_s)->text(), u"统计年份"_s);
    }

    void taxOpening()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_zjsmxfrm>(u"TR_zjsmxfrm"_s);
        // Shown because the visibility check and the focus, key and mouse steps below need a real
        // window on screen.
        w->show();
        QCOMPARE(w->chosenKind(), 1);
        QCOMPARE(w->rq1->date(), kToday);
        QCOMPARE(w->rq2->date(), kToday);
        QVERIFY(!w->zbbh->isVisible());
        QCOMPARE(w->findChild<QLabel *>(u"lbl_qhbh"_s)->text(), u"所属总表"_s);
        // 所属总表 offers the master-meter classes; 抄表册号 every area and book, whatever 所属总表 holds.
        w->qhbh->setKeyValue(u"01"_s);
        QCOMPARE(w->qhbh->displayText(), u"一号总表"_s);
        w->cbch->setFocus();
        // Book 0201 belongs to area 02, so its name could not be found if the 01 chosen above
        // narrowed this list.
        w->cbch->setKeyValue(u"0201"_s);
        QCOMPARE(w->cbch->displayText(), u"西一册"_s);
        w->cbch->setKeyValue(u"02"_s);
        QCOMPARE(w->cbch->displayText(), u"城西区"_s);
        // Delete empties a date box; clicking it again brings today back rather than its blank lowest date.
        QTest::keyClick(w->rq1, Qt::Key_Delete);
        // dateCriterion is how an emptied box is told apart: it gives a null value where the box
        // itself still holds a date.
        QVERIFY(TR_zjsmxfrm::dateCriterion(w->rq1).isNull());
        // A quarter of the way across, at half height, the click lands in the text and clear of
        // the button at the right edge.
        QTest::mouseClick(w->rq1, Qt::LeftButton, {}, QPoint(w->rq1->width() / 4, w->rq1->height() / 2));
        QCOMPARE(w->rq1->date(), kToday);
    }

    // What each kind hands its procedure, by position.
    void arguments_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("xh");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QVariantList>("expected");
        const QVariant n;
        // A null that still carries the date type. It does not compare equal to the untyped n, so
        // the cases below pin down which of the two an emptied date box hands over.
        const QVariant noDay(QMetaType::fromType<QDate>());
        const QVariantList none{n, n, n, n, n, n, n, n};
        // Two nulls, year, month and eight more nulls: twelve arguments for the comparison
        // procedures. The tax lists below have eleven.
        auto monthly = [&](const QVariant &year, const QVariant &month) {
            return QVariantList{n, n, year, month} + none;
        };
        QTest::newRow("monthly, volume") << u"TR_yfxfrm"_s << 1 << u"N_yfxrate"_s << u""_s << monthly(2024, 3);
        QTest::newRow("monthly, fee") << u"TR_yfxfrm"_s << 2 << u"N_yfxrate"_s << u""_s << monthly(2024, 3);
        QTest::newRow("monthly, calibre") << u"TR_yfxfrm"_s << 3 << u"N_yfxsbkj"_s << u""_s << monthly(2024, 3);
        // The class goes into position 10 as its code B, not as the name 商业用水 that the box shows.
        QTest::newRow("monthly, a class chosen")
            << u"TR_yfxfrm"_s << 1 << u"N_yfxrate"_s << u"yslb"_s
            << QVariantList{n, n, 2024, 3, n, n, n, n, n, u"B"_s, n, n};
        // A typed 7 must reach the procedure as the number 7, just as the listed 03 arrives as 3.
        QTest::newRow("monthly, month typed without zero")
            << u"TR_yfxfrm"_s << 1 << u"N_yfxrate"_s << u"month 7"_s << monthly(2024, 7);
        QTest::newRow("annual, volume") << u"TR_nfxfrm"_s << 1 << u"N_nfxrate"_s << u""_s << monthly(2024, 3);
        QTest::newRow("annual, fee") << u"TR_nfxfrm"_s << 2 << u"N_nfxrate"_s << u""_s << monthly(2024, 3);
        // The hidden month box still holds 03, so the window has to replace it by null; passed on,
        // it would cut the calibres down to March.
        QTest::newRow("annual, calibre covers the year")
            << u"TR_nfxfrm"_s << 3 << u"N_yfxsbkj"_s << u""_s << monthly(2024, n);
        QTest::newRow("same months") << u"TR_tqnfxfrm"_s << 1 << u"N_tqnfx"_s << u""_s << monthly(2024, 2023);
        // The year goes to position 3 and the comparison year to position 4, where the other
        // windows pass the month. The years 2022 and 2020 are not neighbours, so a comparison year
        // derived from the first would be noticed.
        QTest::newRow("same months, years chosen")
            << u"TR_tqnfxfrm"_s << 1 << u"N_tqnfx"_s << u"years"_s << monthly(2022, 2020);
        QTest::newRow("tax, today twice")
            << u"TR_zjsmxfrm"_s << 1 << u"N_zjsmxb"_s << u""_s
            << QVariantList{n, n, kToday, kToday, n, n, n, n, n, n, n};
        // Both tax views must hand over identical arguments, because they show the same bills.
        QTest::newRow("tax, fee view") << u"TR_zjsmxfrm"_s << 2 << u"N_zjsmxb"_s << u""_s
                                       << QVariantList{n, n, kToday, kToday, n, n, n, n, n, n, n};
        QTest::newRow("tax, 从 emptied") << u"TR_zjsmxfrm"_s << 1 << u"N_zjsmxb"_s << u"empty rq1"_s
                                         << QVariantList{n, n, noDay, kToday, n, n, n, n, n, n, n};
        QTest::newRow("tax, 到 emptied") << u"TR_zjsmxfrm"_s << 1 << u"N_zjsmxb"_s << u"empty rq2"_s
                                         << QVariantList{n, n, kToday, noDay, n, n, n, n, n, n, n};
        // The master-meter class goes to position 7 and the book to position 8. Class 01 and book
        // 0201 do not belong together, which is allowed since neither narrows the other.
        QTest::newRow("tax, class and book chosen")
            << u"TR_zjsmxfrm"_s << 1 << u"N_zjsmxb"_s << u"qhbh cbch"_s
            << QVariantList{n, n, kToday, kToday, n, n, u"01"_s, u"0201"_s, n, n, n};
        // A single number typed in the first box becomes both ends of the range, filled up with
        // zeros to eight digits: 1 turns into 00000001 twice.
        QTest::newRow("tax, customer numbers") << u"TR_zjsmxfrm"_s << 1 << u"N_zjsmxb"_s << u"codes"_s
                                               << QVariantList{n, n, kToday, kToday, u"00000001"_s, u"00000001"_s, n, n, n, n, n};
    }

    // Applies the named change to an open window, runs the kind and compares the one recorded call
    // with the expected list. An empty change leaves the defaults as they opened.
    void arguments()
    {
        QFETCH(QString, window);
        QFETCH(int, xh);
        QFETCH(QString, procedure);
        QFETCH(QString, change);
        QFETCH(QVariantList, expected);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({}));
        // Recording has to be in place before the click below, otherwise the call would leave
        // nothing in g_calls.
        recordCalls(procedure);
        auto w = t.open<TGroupedReportForm>(window);
        if (change == u"yslb"_s)
            w->yslb->setKeyValue(u"B"_s);
        else if (change == u"month 7"_s)
            w->cmonth->setEditText(u"7"_s);
        else if (change == u"years"_s) {
            w->cyear->setValue(2022);
            // Looked up by object name because the window is held here as the common form class.
            w->findChild<QSpinBox *>(u"cyear1"_s)->setValue(2020);
        } else if (change == u"empty rq1"_s) {
            // The lowest date stands for an empty box. Setting it here and pressing Delete in the
            // next branch are two ways to the same state, and both must give the typed null.
            w->rq1->setDate(w->rq1->minimumDate());
        } else if (change == u"empty rq2"_s) {
            QTest::keyClick(w->rq2, Qt::Key_Delete);
        } else if (change == u"qhbh cbch"_s) {
            w->qhbh->setKeyValue(u"01"_s);
            w->cbch->setKeyValue(u"0201"_s);
        } else if (change == u"codes"_s) {
            w->code1->setText(u"1"_s);
        }
        w->repname->setKeyValue(xh);
        // Created before the click so that it catches whatever message the run raises; an empty
        // list afterwards shows that the run went through quietly.
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        // Exactly one call: filling two views from one result must not run the procedure twice.
        QCOMPARE(g_calls.size(), 1);
        QCOMPARE(g_calls.first(), expected);
        // The wait window may not exist at all, but if it does, it must be hidden again once the
        // run is over.
        QVERIFY(!waitform() || !waitform()->isVisible());
    }

    // A chosen criterion passes its code while the printed heading shows its name; the heading is that
    // of the run that filled the rows.
    void headingShowsNames()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_yfxfrm>(u"TR_yfxfrm"_s);
        // B is run first and C chosen afterwards without another run. The heading must go on
        // naming B, since the rows still are B's; read from the boxes at printing time it would
        // name C above them.
        w->yslb->setKeyValue(u"B"_s);
        w->repname->setKeyValue(1);
        w->cmd_run->click();
        w->yslb->setKeyValue(u"C"_s);
        QVERIFY(w->PrepareReport());
        QCOMPARE(w->report().variables().value(u"用水性质"_s).toString(), u"商业用水"_s);
        QCOMPARE(w->report().variables().value(u"月份"_s).toString(), u"03"_s);
        // Confirms that the rows were not fetched again by PrepareReport.
        QCOMPARE(column(w->kindDataSet(1), u"yslb"_s), QStringList{u"B"_s});

        auto tax = t.open<TR_zjsmxfrm>(u"TR_zjsmxfrm"_s);
        tax->qhbh->setKeyValue(u"02"_s);
        tax->cmd_run->click();
        QVERIFY(tax->PrepareReport());
        // The box is labelled 所属总表 on the window, but the report variable keeps the name 区号. The
        // two checks after this one make sure that the value is not also passed under other names.
        QCOMPARE(tax->report().variables().value(u"区号"_s).toString(), u"二号总表"_s);
        QVERIFY(!tax->report().variables().contains(u"所属总表"_s));
        QVERIFY(!tax->report().variables().contains(u"所属区域"_s));
    }

    // The figures of the grids against totals worked out by hand from the office (comparisonoffice.h).
    void figures_data()
    {
        // Each row checks two columns of one grid: field with its values and footer, then share
        // with its values. In the last row the second column is no share but the volumes of the
        // other year.
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("xh");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("share");
        QTest::addColumn<QStringList>("shares");
        QTest::newRow("classes of March") << u"TR_yfxfrm"_s << 1 << 3 << u"sysl"_s
                                          << QStringList{u"50"_s, u"30"_s, u"20"_s} << u"100"_s << u"slbl"_s
                                          << QStringList{u"0.500000"_s, u"0.300000"_s, u"0.200000"_s};
        QTest::newRow("fees of March") << u"TR_yfxfrm"_s << 2 << 3 << u"sfje"_s
                                       << QStringList{u"100.00"_s, u"90.00"_s, u"50.00"_s} << u"240.00"_s << u"sfbl"_s
                                       << QStringList{u"0.416667"_s, u"0.375000"_s, u"0.208333"_s};
        // July's only bill has no volume, so the share would be 0/0; the grid must show 0.000000.
        QTest::newRow("a month whose whole is 0") << u"TR_yfxfrm"_s << 1 << 7 << u"sysl"_s << QStringList{u"0"_s}
                                                  << u"0"_s << u"slbl"_s << QStringList{u"0.000000"_s};
        QTest::newRow("calibres of March") << u"TR_yfxfrm"_s << 3 << 3 << u"sysl"_s
                                           << QStringList{u"50"_s, u"30"_s, u"20"_s} << u"100"_s << u"slbl"_s
                                           << QStringList{u"0.500000"_s, u"0.300000"_s, u"0.200000"_s};
        // March is set as the month, yet the expected total is the year's 50+40+20 = 110.
        QTest::newRow("calibres of the year") << u"TR_nfxfrm"_s << 3 << 3 << u"sysl"_s
                                              << QStringList{u"50"_s, u"40"_s, u"20"_s} << u"110"_s << u"slbl"_s
                                              << QStringList{u"0.454545"_s, u"0.363636"_s, u"0.181818"_s};
        // Index 0 is January, so March's 100 is at index 2 and May's 10 at index 4. July's bill
        // has no volume and cannot be told from an empty month in this column.
        const QStringList yearVolumes{u"0"_s, u"0"_s, u"100"_s, u"0"_s, u"10"_s, u"0"_s,
                                      u"0"_s, u"0"_s, u"0"_s,   u"0"_s, u"0"_s,  u"0"_s};
        QStringList yearShares(12, u"0.000000"_s);
        yearShares[2] = u"0.909091"_s;
        yearShares[4] = u"0.090909"_s;
        QTest::newRow("twelve months") << u"TR_nfxfrm"_s << 1 << 3 << u"sysl"_s << yearVolumes << u"110"_s
                                       << u"slbl"_s << yearShares;
        // The 2023 volumes: 40 in March and 5 in December, together the footer's 45.
        QStringList compared(12, u"0"_s);
        compared[2] = u"40"_s;
        compared[11] = u"5"_s;
        QTest::newRow("the comparison year") << u"TR_tqnfxfrm"_s << 1 << 3 << u"ssysl"_s << compared << u"45"_s
                                             << u"bsysl"_s << yearVolumes;
    }

    void figures()
    {
        QFETCH(QString, window);
        QFETCH(int, xh);
        QFETCH(int, month);
        QFETCH(QString, field);
        QFETCH(QStringList, values);
        QFETCH(QString, footer);
        QFETCH(QString, share);
        QFETCH(QStringList, shares);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TGroupedReportForm>(window);
        // Set in all three windows alike, although the month box is visible only in the monthly
        // one.
        w->cmonth->setEditText(QString::number(month));
        w->repname->setKeyValue(xh);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        DataGrid *grid = w->kindGrid(xh);
        // Kinds count from 1 and tabs from 0; the run must also have brought the page of its kind
        // to the front.
        QCOMPARE(w->PageControl2->currentWidget(), w->tabs.at(xh - 1));
        QCOMPARE(gridColumn(w.get(), xh, field), values);
        // The footer is compared on its own, since correct cells do not prove a correct total.
        QCOMPARE(grid->footerText(grid->columnIndex(field)), footer);
        QCOMPARE(gridColumn(w.get(), xh, share), shares);
    }

    // Running the volume view fills the fee view too: choosing it shows and prints the same rows through
    // the fee template.
    void oneResultTwoViews_data()
    {
        // The totals tell which template was printed: March is 240.00 in fees and 100 in volume,
        // the year 2024 is 240.00+30.00 = 270.00, and 2023 is 80.00+15.00 = 95.00.
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("run");
        QTest::addColumn<int>("print");
        QTest::addColumn<QString>("total");
        QTest::newRow("monthly, volume run, fee printed") << u"TR_yfxfrm"_s << 1 << 2 << u"240.00"_s;
        QTest::newRow("monthly, fee run, volume printed") << u"TR_yfxfrm"_s << 2 << 1 << u"100"_s;
        QTest::newRow("annual, volume run, fee printed") << u"TR_nfxfrm"_s << 1 << 2 << u"270.00"_s;
        QTest::newRow("same months, fee printed") << u"TR_tqnfxfrm"_s << 1 << 2 << u"95.00"_s;
    }

    void oneResultTwoViews()
    {
        QFETCH(QString, window);
        QFETCH(int, run);
        QFETCH(int, print);
        QFETCH(QString, total);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TGroupedReportForm>(window);
        // Compares the pointers: both kinds share one data set, which is why a run of either fills
        // the other.
        QCOMPARE(w->kindDataSet(1), w->kindDataSet(2));
        // The kind to be printed is chosen before the run too, so the refusal concerns the very
        // view that succeeds later.
        w->repname->setKeyValue(print);
        QVERIFY(!w->PrepareReport()); // nothing before a run
        w->repname->setKeyValue(run);
        w->cmd_run->click();
        // Choosing the other kind after the run must keep the rows; no second click follows before
        // printing.
        w->repname->setKeyValue(print);
        MessageRecorder messages;
        QVERIFY(w->PrepareReport());
        QCOMPARE(messages.texts(), QStringList());
        const QString text = printed(w.get());
        QVERIFY2(text.contains(total), qPrintable(text));
        QVERIFY(text.contains(u"制单人：测试员"_s));
        // The comparison year has to appear in the heading, as the table alone would not say which
        // year its second set of columns belongs to.
        if (window == u"TR_tqnfxfrm"_s)
            QVERIFY2(text.contains(u"对比年份：2023"_s), qPrintable(text));
        else if (window == u"TR_yfxfrm"_s)
            QVERIFY(text.contains(u"居民用水"_s));
    }

    // The fee view of the same months has no page and no run of its own.
    void sameMonthsFeeViewRunsNothing()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_tqnfxfrm>(u"TR_tqnfxfrm"_s);
        // Kind 2 is chosen before anything has run, so the shared data set can only be filled by
        // the click below, and that must do nothing.
        w->repname->setKeyValue(2);
        // The first page stays in front because this kind has no page to switch to.
        QCOMPARE(w->PageControl2->currentIndex(), 0);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        // The data set is the one the volume view uses, so finding it closed shows that the volume
        // query did not run in its place.
        QVERIFY(!w->kindDataSet(2)->isActive());
        QVERIFY(!w->PrepareReport());
        QVERIFY(!w->kindGrid(2)); // so nothing to export either
        QVERIFY(!waitform() || !waitform()->isVisible());
    }

    // The tax customers' bills paid in the range, with their tax numbers: not the ordinary customer,
    // not the unpaid bill, not the bills paid outside the range.
    void taxDetails_data()
    {
        // An invalid date in from or to stands for an emptied box, that is an open bound.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("qhbh");
        QTest::addColumn<QString>("cbch");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("taxNumbers");
        const QDate april(2024, 4, 1), aprilEnd(2024, 4, 30);
        QTest::newRow("April") << april << aprilEnd << u""_s << u""_s << QStringList{u"0001"_s, u"0002"_s}
                               << QStringList{u"TAX001"_s, u"TAX002"_s};
        // Leaving the end open adds the bill of 0002 paid in June, so that customer appears twice:
        // rows are bills, not customers.
        QTest::newRow("open end") << april << QDate() << u""_s << u""_s
                                  << QStringList{u"0001"_s, u"0002"_s, u"0002"_s}
                                  << QStringList{u"TAX001"_s, u"TAX002"_s, u"TAX002"_s};
        // Leaving the start open adds the bill of 0001 paid in April 2023.
        QTest::newRow("open start") << QDate() << aprilEnd << u""_s << u""_s
                                    << QStringList{u"0001"_s, u"0001"_s, u"0002"_s}
                                    << QStringList{u"TAX001"_s, u"TAX001"_s, u"TAX002"_s};
        QTest::newRow("a master-meter class") << april << aprilEnd << u"01"_s << u""_s << QStringList{u"0001"_s}
                                              << QStringList{u"TAX001"_s};
        // The same box takes a book here and an area in the next case. Book 0201 holds the bills
        // of 0002, area 01 those of 0001.
        QTest::newRow("a book") << april << aprilEnd << u""_s << u"0201"_s << QStringList{u"0002"_s}
                                << QStringList{u"TAX002"_s};
        QTest::newRow("an area") << april << aprilEnd << u""_s << u"01"_s << QStringList{u"0001"_s}
                                 << QStringList{u"TAX001"_s};
    }

    void taxDetails()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, qhbh);
        QFETCH(QString, cbch);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, taxNumbers);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_zjsmxfrm>(u"TR_zjsmxfrm"_s);
        // An open bound is entered as the box's lowest date, its empty state; handing an invalid
        // QDate to setDate would leave today in place.
        w->rq1->setDate(from.isValid() ? from : w->rq1->minimumDate());
        w->rq2->setDate(to.isValid() ? to : w->rq2->minimumDate());
        if (!qhbh.isEmpty())
            w->qhbh->setKeyValue(qhbh);
        if (!cbch.isEmpty())
            w->cbch->setKeyValue(cbch);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(gridColumn(w.get(), 1, u"code"_s), codes);
        QCOMPARE(gridColumn(w.get(), 1, u"zjsh"_s), taxNumbers);
        // The bill stores only the cashier's code T01; the name comes from the cashier table.
        QCOMPARE(gridColumn(w.get(), 1, u"skyname"_s), QStringList(codes.size(), u"张收款"_s));
        // The detail grid shows no total under the fee, unlike the comparison grids with their
        // footers.
        QVERIFY(w->DBGridEh1->footerText(w->DBGridEh1->columnIndex(u"sfje"_s)).isEmpty());
        // The fee view shows the same rows; only the fee is a column of them.
        w->repname->setKeyValue(2);
        QCOMPARE(w->PageControl2->currentWidget(), w->tabs.at(1));
        QCOMPARE(gridColumn(w.get(), 2, u"sfje"_s).size(), codes.size());
        // The detail rows have no customer count, so this column stays blank in each row instead
        // of showing 0.
        QCOMPARE(gridColumn(w.get(), 2, u"hs"_s), QStringList(codes.size(), QString()));
        QVERIFY(w->PrepareReport());
        QVERIFY(printed(w.get()).contains(taxNumbers.first()));
    }

    // The dates are moved to April because no bill was paid on the fixed today, which would leave
    // nothing to print.
    void taxPrinting()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_zjsmxfrm>(u"TR_zjsmxfrm"_s);
        w->rq1->setDate(QDate(2024, 4, 1));
        w->rq2->setDate(QDate(2024, 4, 30));
        w->cmd_run->click();
        QVERIFY(w->PrepareReport());
        const QString text = printed(w.get());
        QVERIFY2(text.contains(u"统计日期：2024-04-01 至 2024-04-30"_s), qPrintable(text));
        QVERIFY(text.contains(u"TAX002"_s));
        // The total is that of zje: the 9.00 and 1.50 on the bill of 0002 are included, where the
        // fees alone would give 150.00.
        QVERIFY(text.contains(u"160.50"_s)); // 60.00 + 100.50
    }

    // One value above the range, one below, one that is no number and one left blank; all four
    // must end in the same message.
    void refusedMonth_data()
    {
        QTest::addColumn<QString>("month");
        QTest::newRow("13") << u"13"_s;
        QTest::newRow("0") << u"0"_s;
        QTest::newRow("text") << u"三"_s;
        QTest::newRow("empty") << u""_s;
    }

    void refusedMonth()
    {
        QFETCH(QString, month);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({}));
        // Recorded so that the test can show the procedure was not reached: the window itself has
        // to stop the run, not pass the month on and report the procedure's error.
        recordCalls(u"N_yfxrate"_s);
        auto w = t.open<TR_yfxfrm>(u"TR_yfxfrm"_s);
        w->cmonth->setEditText(month);
        w->repname->setKeyValue(1);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{u"月份输入有误！"_s});
        QVERIFY(g_calls.isEmpty());
        // A refused run must not leave the wait window standing over the message.
        QVERIFY(!waitform() || !waitform()->isVisible());
    }

};

// Real widgets are created here, so a full GUI application is needed, unlike in the test of the
// procedures.
QTEST_MAIN(TestComparisonReportWindows)
#include "test_comparison_report_windows.moc"
