// The arrears window's late fees computed to today on the detail rows and its periods filter, and the
// annual window's criteria as its procedures receive them.

#include "core/session/session.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/annual/annual_procedures.h"
#include "reports/annual/annualreport.h"
#include "reports/arrears/arrears_procedures.h"
#include "reports/arrears/arrearsreport.h"
#include "reports/arrears/arrears_windows.h"
#include "reports/support/reportwindowtest.h"
#include "reports/support/reportwindowtestbase.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "arrearsoffice.h"
#include "support/testpaths.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

void registerAll()
{
    registerArrearsProcedures();
    registerAnnualProcedures();
}

// One bill of April 2010 that falls due on 24 May 2010 (cnjrq a1 25, a3 1); its fees add up to `base`.
struct LateFeeCase
{
    QString rate;
    bool minimum = false;
    QString a5;
};

// The stored late fee, 7 days and 5.55, is wrong on purpose: a test can tell a recomputed row from
// one left as it was. The parameters are set by an UPDATE, so cnjrq must already hold its row.
bool seedOneBill(Database &db, const QString &base, bool fixed, const LateFeeCase &c)
{
    const Money total = *Money::parse(base);
    // The other three fees are fixed in the INSERT: 2 + 1 + 0.5 = 3.50. A base of 13.50 therefore
    // leaves 10.00 of water fee; the base must not be below 3.50 if the water fee is to stay at or
    // above zero.
    const Money water = total - *Money::parse(u"3.50"_s);
    return db.exec(u"INSERT INTO jmda (code, hm, phone, hand) VALUES ('00000001', '张三', '111', '139001')"_s)
        && db.exec(u"UPDATE cnjrq SET a1 = '25', a2 = :a2, a3 = 1, a5 = :a5, bj = :bj"_s,
                   {{u"a2"_s, QVariant::fromValue(*Money::parse(c.rate))},
                    {u"a5"_s, QVariant::fromValue(*Money::parse(c.a5))},
                    {u"bj"_s, c.minimum ? 1 : 0}})
        && db.exec(u"INSERT INTO cb (code, hm, cyear, cmonth, cbrq, yjbz, sysl, sfje, pwje, wwf, qt1, cnj, cnjts, "
                   "cnje, zje) VALUES ('00000001', '张三', 2010, 4, :cbrq, '0', 10, :sfje, 2, 1, 0.5, :cnj, 7, 5.55, "
                   ":zje)"_s,
                   {{u"cbrq"_s, QDateTime(QDate(2010, 4, 20), QTime(9, 0))},
                    {u"sfje"_s, QVariant::fromValue(water)},
                    {u"cnj"_s, fixed ? 1 : 0},
                    {u"zje"_s, QVariant::fromValue(total + *Money::parse(u"5.55"_s))}});
}

// Detail rows held in memory, as the worker hands them to the recomputation; remembers which rows were
// written.
class MemoryRows : public RowsOnTheWay
{
public:
    // The order is the layout of each row: cnjts, cnje and zje sit at 8, 9 and 10, the positions
    // recomputedRows reads back. Rows must be filled in the same order.
    QStringList names{u"cnj"_s, u"cyear"_s, u"cmonth"_s, u"cbrq"_s, u"sfje"_s, u"pwje"_s, u"wwf"_s, u"qt1"_s,
                      u"cnjts"_s, u"cnje"_s, u"zje"_s};
    QList<QVariantList> rows;
    // A row is entered on each setValue, even when the value is the same, so a needless write
    // shows up here too.
    QSet<int> written;

    int rowCount() const override { return int(rows.size()); }
    // Lower-cases the wanted name because the names above are lower case; an unknown name gives
    // -1.
    int column(const QString &name) const override { return int(names.indexOf(name.toLower())); }
    QVariant value(int row, int column) const override { return rows.at(row).at(column); }
    bool setValue(int row, int column, const QVariant &value) override
    {
        rows[row][column] = value;
        written.insert(row);
        return true;
    }
};

} // namespace

// Drives the real windows: a test sets the clock, opens an office, logs in, fills the criteria and
// clicks run, then looks at the data sets, the grid footers or the printed text.
class TestArrearsAnnualWindows : public ReportWindowTestBase
{
    Q_OBJECT
public:
    TestArrearsAnnualWindows()
        : ReportWindowTestBase(registerArrearsReportWindows, registerAll)
    {
    }

private slots:
    // The fee is base × rate × days overdue, counted from 24 May 2010, then rounded. Each row
    // varies one condition around that.
    void lateFees_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("minimum");
        QTest::addColumn<bool>("wholeYuan");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("cnje");
        QTest::addColumn<QString>("zje");
        const QDate dayAfter(2010, 5, 25);
        QTest::newRow("not yet due") << QDate(2010, 5, 20) << u"0.003"_s << false << false << u"13.50"_s << false
                                     << 0 << u"0.00"_s << u"13.50"_s;
        QTest::newRow("not yet due, minimum on") << QDate(2010, 5, 20) << u"0.003"_s << true << false << u"13.50"_s
                                                 << false << 0 << u"0.00"_s << u"13.50"_s;
        // On the due day itself the count is still 0, and the minimum does not turn that into a
        // fee.
        QTest::newRow("the due day") << QDate(2010, 5, 24) << u"0.003"_s << true << false << u"13.50"_s << false
                                     << 0 << u"0.00"_s << u"13.50"_s;
        QTest::newRow("a day overdue") << dayAfter << u"0.003"_s << false << false << u"100.00"_s << false << 1
                                       << u"0.30"_s << u"100.30"_s;
        // 24 May to 23 June is 30 days: 100.00 × 0.003 × 30 = 9.00.
        QTest::newRow("thirty days") << QDate(2010, 6, 23) << u"0.003"_s << false << false << u"100.00"_s << false
                                     << 30 << u"9.00"_s << u"109.00"_s;
        // A bill with cnj 1 keeps its stored 7 days and 5.55, although 30 days have passed.
        QTest::newRow("fixed fee kept") << QDate(2010, 6, 23) << u"0.003"_s << false << false << u"100.00"_s << true
                                        << 7 << u"5.55"_s << u"105.55"_s;
        // 239.00 × 0.01 = 2.39 goes down to 2 while 2.41 in the next row goes up to 3, so the cut
        // between whole yuan lies well below one half.
        QTest::newRow("whole yuan, 2.39") << dayAfter << u"0.01"_s << false << true << u"239.00"_s << false << 1
                                          << u"2.00"_s << u"241.00"_s;
        QTest::newRow("whole yuan, 2.41") << dayAfter << u"0.01"_s << false << true << u"241.00"_s << false << 1
                                          << u"3.00"_s << u"244.00"_s;
        QTest::newRow("one decimal, 2.33") << dayAfter << u"0.01"_s << false << false << u"233.00"_s << false << 1
                                           << u"2.30"_s << u"235.30"_s;
        // The half goes up: 2.35 becomes 2.40, where 2.33 in the row before becomes 2.30.
        QTest::newRow("one decimal, 2.35") << dayAfter << u"0.01"_s << false << false << u"235.00"_s << false << 1
                                           << u"2.40"_s << u"237.40"_s;
        // 0.30 is below the minimum a5 of 1.00, so the minimum is charged instead.
        QTest::newRow("minimum over 0.30") << dayAfter << u"0.003"_s << true << false << u"100.00"_s << false << 1
                                           << u"1.00"_s << u"101.00"_s;
    }

    void lateFees()
    {
        QFETCH(QDate, today);
        QFETCH(QString, rate);
        QFETCH(bool, minimum);
        QFETCH(bool, wholeYuan);
        QFETCH(QString, base);
        QFETCH(bool, fixed);
        QFETCH(int, days);
        QFETCH(QString, cnje);
        QFETCH(QString, zje);
        // Set before the window opens, because the window takes its closing date from the clock
        // and the days overdue are counted to the same day.
        FixedClock clock(today);
        // The amount of the minimum is given in each case; only the flag decides whether it
        // applies.
        const LateFeeCase c{rate, minimum, u"1.00"_s};
        TAPBILL_OPEN_OFFICE(t, [&](Database &db) { return seedOneBill(db, base, fixed, c); });
        QVERIFY(t.logIn({}));
        // Set for both kinds of rounding, so that no case runs on the value the case before it
        // left behind.
        LateFeeRounding = wholeYuan ? RoundingPair::wholeYuan() : RoundingPair::oneDecimal();
        auto w = t.open<TR_qjtjfrm>(u"TR_qjtjfrm"_s);
        QCOMPARE(w->rq1->date(), QDate(1900, 1, 1));
        QCOMPARE(w->rq2->date(), today);
        // Kind 5 is the detail, whose rows get the late fees recomputed.
        w->repname->setKeyValue(5);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        DataSet *rows = w->kindDataSet(5);
        QCOMPARE(rows->recordCount(), 1);
        QCOMPARE(rows->valueAt(0, u"cnjts"_s).toInt(), days);
        QCOMPARE(Money::fromVariant(rows->valueAt(0, u"cnje"_s)), *Money::parse(cnje));
        QCOMPARE(Money::fromVariant(rows->valueAt(0, u"zje"_s)), *Money::parse(zje));
        // With a single row the footer must equal that row's figure, which shows that the totals
        // are taken after the recomputation and not from the stored 5.55.
        QCOMPARE(w->DBGridEh2->footerText(w->DBGridEh2->columnIndex(u"cnje"_s)), cnje);
        QCOMPARE(w->DBGridEh2->footerText(w->DBGridEh2->columnIndex(u"zje"_s)), zje);
        // The phone from the customer list and the mobile number from the archive, by the customer.
        QCOMPARE(column(rows, u"phone"_s), QStringList{u"111"_s});
        QCOMPARE(column(rows, u"hand"_s), QStringList{u"139001"_s});
    }

    // Many rows in one pass, as of 25 May 2010 (the April bills fell due on the 24th): each row gets its
    // own figures, a fixed fee and a row already right stay as they came, Null figures are filled in.
    void recomputedRows()
    {
        struct Row
        {
            const char *what;
            int cnj, month;
            QVariant cnjts, cnje, zje;  // as stored
            int days;
            const char *fee, *total;    // expected
            // Whether the row may be touched at all: a row whose stored figures already match must
            // not be written.
            bool written;
        };
        const QVariant none;
        const auto m = [](const char *text) { return QVariant::fromValue(*Money::parse(QString::fromLatin1(text))); };
        // The bills of May fall due a month later, on 24 June, so as of 25 May a stored fee of
        // 0.90 has to go back to 0.00.
        const QList<Row> table{
            {"stale figures", 0, 4, 7, m("5.55"), m("105.55"), 1, "0.30", "100.30", true},
            {"already right", 0, 4, 1, m("0.30"), m("100.30"), 1, "0.30", "100.30", false},
            {"fixed fee", 1, 4, 7, m("5.55"), m("105.55"), 7, "5.55", "105.55", false},
            {"Null figures", 0, 4, none, none, none, 1, "0.30", "100.30", true},
            {"May, not yet due", 0, 5, 0, m("0.00"), m("100.00"), 0, "0.00", "100.00", false},
            {"May, stale fee", 0, 5, 3, m("0.90"), m("100.90"), 0, "0.00", "100.00", true},
        };
        MemoryRows rows;
        // The whole base of 100.00 is put into sfje and the other three fees are zero; one day
        // overdue then gives 100.00 × 0.003 = 0.30.
        for (const Row &r : table)
            rows.rows.append({r.cnj, 2010, r.month, QDateTime(QDate(2010, r.month, 20), QTime(9, 0)), m("100.00"),
                              m("0.00"), m("0.00"), m("0.00"), r.cnjts, r.cnje, r.zje});
        LateFeeParameters p;
        p.a1 = u"25"_s;
        p.a2 = *Money::parse(u"0.003"_s);
        p.a3 = 1;
        // Starts at -1, so a progress report that never came cannot be taken for a count of 0.
        qint64 last = -1;
        const QString error = recomputeLateFeeRows(rows, p, RoundingPair::oneDecimal(), QDate(2010, 5, 25),
                                                   [&](qint64 done) {
                                                       last = done;
                                                       return true;
                                                   });
        QCOMPARE(error, QString());
        // The progress must end at the number of rows, counting also those that needed no write.
        QCOMPARE(last, qint64(table.size()));
        for (int i = 0; i < table.size(); ++i) {
            const Row &r = table.at(i);
            const QVariantList &got = rows.rows.at(i);
            // The description of the row is the failure message, as a bare index would not tell
            // which case broke.
            QVERIFY2(got.at(8).toInt() == r.days, r.what);
            QVERIFY2(Money::fromVariant(got.at(9)) == *Money::parse(QString::fromLatin1(r.fee)), r.what);
            QVERIFY2(Money::fromVariant(got.at(10)) == *Money::parse(QString::fromLatin1(r.total)), r.what);
            QVERIFY2(rows.written.contains(i) == r.written, r.what);
        }
    }

    // A second run starts from the procedure's rows, as of the new today.
    void runTwice()
    {
        // The first run is one day after the due day, giving 0.30; the second, 30 days after it,
        // must give 9.00. Rows kept from the first run would still show 0.30.
        FixedClock clock(QDate(2010, 5, 25));
        TAPBILL_OPEN_OFFICE(t, [](Database &db) { return seedOneBill(db, u"100.00"_s, false, {u"0.003"_s, false, u"0"_s}); });
        QVERIFY(t.logIn({}));
        LateFeeRounding = RoundingPair::oneDecimal();
        auto w = t.open<TR_qjtjfrm>(u"TR_qjtjfrm"_s);
        w->repname->setKeyValue(5);
        w->cmd_run->click();
        QCOMPARE(Money::fromVariant(w->kindDataSet(5)->valueAt(0, u"cnje"_s)), *Money::parse(u"0.30"_s));
        Clock::setFixed(QDate(2010, 6, 23).startOfDay().addSecs(9 * 3600));
        // The window was opened on 25 May and its closing date is moved by hand here, along with
        // the clock.
        w->rq2->setDate(QDate(2010, 6, 23));
        w->cmd_run->click();
        QCOMPARE(Money::fromVariant(w->kindDataSet(5)->valueAt(0, u"cnje"_s)), *Money::parse(u"9.00"_s));
        QCOMPARE(w->kindDataSet(5)->valueAt(0, u"cnjts"_s).toInt(), 30);
    }

    void missingParameters()
    {
        FixedClock clock(QDate(2010, 6, 23));
        TAPBILL_OPEN_OFFICE(t, [](Database &db) {
            // The bill is seeded first, since the seeding updates cnjrq; only then is the
            // parameter row removed.
            return seedOneBill(db, u"100.00"_s, false, {u"0.003"_s, false, u"0"_s}) && db.exec(u"DELETE FROM cnjrq"_s);
        });
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_qjtjfrm>(u"TR_qjtjfrm"_s);
        w->repname->setKeyValue(5);
        MessageRecorder messages;
        w->cmd_run->click();
        // The run reports the missing parameters once and still shows its rows.
        QCOMPARE(messages.texts(), QStringList{u"滞纳金参数设置有误，请检查！"_s});
        // Nothing recomputed: the rows as the procedure returned them.
        QCOMPARE(Money::fromVariant(w->kindDataSet(5)->valueAt(0, u"cnje"_s)), *Money::parse(u"5.55"_s));
        QCOMPARE(w->kindDataSet(5)->valueAt(0, u"cnjts"_s).toInt(), 7);
    }

    void periodsFilter()
    {
        FixedClock clock(QDate(2024, 3, 31));
        TAPBILL_OPEN_OFFICE(t, seedArrearsOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_qjtjfrm>(u"TR_qjtjfrm"_s);
        // The buttons must be reachable by object name as well as through the members, and
        // SpeedButton4 must be a push button with its own caption.
        QCOMPARE(w->findChild<QToolButton *>(u"SpeedButton6"_s), w->SpeedButton6);
        QCOMPARE(w->findChild<QPushButton *>(u"SpeedButton4"_s)->text(), u"确认(&R)"_s);
        w->repname->setKeyValue(6);
        w->cmd_run->click();
        // Fetched once and read again after the later run, so the window has to refill the same
        // data set rather than replace it.
        DataSet *rows = w->kindDataSet(6);
        DataGrid *grid = w->DBGridEh6;
        QCOMPARE(column(rows, u"bh"_s), (QStringList{u"00000001"_s, u"00000002"_s, u"00000003"_s}));
        auto confirm = [&](const QString &text) {
            w->f_qs->findChild<QLineEdit *>()->setText(text);
            // Setting the text in code does not move the focus, so the handler for leaving the
            // field is called by hand before the button is clicked.
            w->f_qsExit();
            w->SpeedButton4->click();
        };
        // Only 00000001 owes two bills, 26.50 + 21.00 = 47.50, and the footer has to follow the
        // filter.
        confirm(u"2"_s);
        QCOMPARE(column(rows, u"bh"_s), QStringList{u"00000001"_s});
        QCOMPARE(grid->footerText(grid->columnIndex(u"zje"_s)), u"47.50"_s);
        // 0, an empty text and a negative one leave the filter as it was.
        for (const QString &text : {u"0"_s, u""_s, u"-1"_s}) {
            confirm(text);
            // The field itself falls back to 0, also after an empty or negative text.
            QCOMPARE(w->f_qs->text(), u"0"_s);
            QCOMPARE(column(rows, u"bh"_s), QStringList{u"00000001"_s});
        }
        // It stays through a new run.
        w->cmd_run->click();
        QCOMPARE(column(rows, u"bh"_s), QStringList{u"00000001"_s});
        // Takes the filter off: the three customers return, with 47.50 + 73.50 + 18.50 = 139.50.
        w->SpeedButton5->click();
        QCOMPARE(rows->recordCount(), 3);
        QCOMPARE(grid->footerText(grid->columnIndex(u"zje"_s)), u"139.50"_s);
        // Nobody owes ten bills, so a filter that matches nothing gives an empty list.
        confirm(u"10"_s);
        QCOMPARE(rows->recordCount(), 0);
    }

    void annualArguments()
    {
        FixedClock clock(QDate(2024, 3, 18));
        TAPBILL_OPEN_OFFICE(t, seedArrearsOffice);
        QVERIFY(t.logIn({}));
        // Recording has to be set up before the runs, whose arguments are compared at the end.
        recordCalls(u"N_nb1"_s);
        recordCalls(u"N_nb4"_s);
        auto w = t.open<TR_nbfrm>(u"TR_nbfrm"_s);
        QCOMPARE(w->windowTitle(), u"水费年报表"_s);
        QCOMPARE(w->chosenKind(), 1);
        // The month is hidden but still passed: the 3 in the calls below comes from the clock, 18
        // March.
        QVERIFY(w->cmonth->isHidden());
        w->cyear->setValue(2023);
        w->cmd_run->click();
        w->repname->setKeyValue(4);
        w->qhbh->setKeyValue(u"02"_s);
        w->cmd_run->click();
        QCOMPARE(g_calls.size(), 2);
        const QVariant n;
        // Position 3 is the year and 4 the month. Criteria left unset arrive as Null and not as
        // empty text, and the list has its full twelve positions.
        QCOMPARE(g_calls.at(0), (QVariantList{n, n, 2023, 3, n, n, n, n, n, n, n, n}));
        // Same year and month, with the chosen area at position 7.
        QCOMPARE(g_calls.at(1), (QVariantList{n, n, 2023, 3, n, n, u"02"_s, n, n, n, n, n}));
    }

    void annualFigures()
    {
        FixedClock clock(QDate(2024, 5, 2));
        TAPBILL_OPEN_OFFICE(t, seedArrearsOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_nbfrm>(u"TR_nbfrm"_s);
        MessageRecorder messages;
        // No criteria are touched: the window starts with kind 1 and takes the year 2024 from the
        // clock.
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        DataGrid *grid = w->DBGridEh1;
        QCOMPARE(w->kindDataSet(1)->recordCount(), 12);
        QCOMPARE(grid->columnTitle(grid->columnIndex(u"yswf"_s)), u"卫生清洁费|应收"_s);
        // The grid has no late fee column, although the data still carries it; the printed
        // template checked at the end needs it.
        QCOMPARE(grid->columnIndex(u"cnje"_s), -1);
        // Receivable over the months is 20.00 + 76.00 + 42.00 + 8.00 = 146.00; less the 10.00 paid
        // in March, 136.00 is outstanding.
        QCOMPARE(grid->footerText(grid->columnIndex(u"yssf"_s)), u"146.00"_s);
        QCOMPARE(grid->footerText(grid->columnIndex(u"dssf"_s)), u"136.00"_s);
        QVERIFY(w->PrepareReport());
        QCOMPARE(messages.texts(), QStringList());
        // The month goes to the template as two digits, 05 for May.
        QCOMPARE(w->report().variables().value(u"月份"_s).toString(), u"05"_s);
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        QVERIFY(canvas.textStrings().contains(u"0.30"_s)); // the late fee reaches the template
    }

    // Every kind prints its rows on its own template: the arrears as of the end of March 2024 (the
    // detail with late fees of the office's rate 0), the year 2024.
    void printing_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("xh");
        QTest::addColumn<QString>("total");
        // With the rate 0, the recomputation in the detail drops the stored late fees of 0.50 and
        // 1.00: 139.50 - 1.50 = 138.00. The other kinds keep them.
        for (int xh = 1; xh <= 6; ++xh)
            QTest::addRow("arrears %d", xh) << u"TR_qjtjfrm"_s << xh << (xh == 5 ? u"138.00"_s : u"139.50"_s);
        // Kinds 1 and 2 total the fees; 3 and 4 total the volume, 10 + 28 + 18 + 4 = 60.
        for (int xh = 1; xh <= 4; ++xh)
            QTest::addRow("annual %d", xh) << u"TR_nbfrm"_s << xh << (xh <= 2 ? u"146.00"_s : u"60"_s);
    }

    void printing()
    {
        QFETCH(QString, window);
        QFETCH(int, xh);
        QFETCH(QString, total);
        // Closes the arrears on 31 March, which leaves out bill 8, read on 5 April, and gives the
        // annual window its year.
        FixedClock clock(QDate(2024, 3, 31));
        TAPBILL_OPEN_OFFICE(t, seedArrearsOffice);
        QVERIFY(t.logIn({}));
        // Opened through the base type both windows share, so one test body serves the two.
        auto w = t.open<TGroupedReportForm>(window);
        w->repname->setKeyValue(xh);
        MessageRecorder messages;
        w->cmd_run->click();
        QVERIFY(w->PrepareReport());
        QCOMPARE(messages.texts(), QStringList());
        RecordingCanvas canvas;
        // The report is drawn on a canvas that keeps the texts, after PrepareReport has set it up
        // from the rows just run.
        QVERIFY(w->report().render(canvas));
        const QStringList printed = canvas.textStrings();
        // The total must be a printed text of its own, not part of a longer one; on failure the
        // message lists what was printed.
        QVERIFY2(printed.contains(total), qPrintable(printed.join(u'\n')));
    }

};

// The windows are real widgets, so this test needs a full application object.
QTEST_MAIN(TestArrearsAnnualWindows)
#include "test_arrears_annual_windows.moc"
