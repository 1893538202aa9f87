// The sanitation-fee received report: which paid bills count, the town and village split, the order of
// the detail, the heading dates that select nothing, and typed text that stays a value.

#include "core/windows/waitform.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/received/received_windows.h"
#include "reports/received/sanitationreport.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "sanitationoffice.h"
#include "support/testpaths.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the sanitation-fee window on a seeded office, once per database dialect, and compares what
// its datasets, footers and printed pages show. A test sets criteria on the widgets, picks kind 1
// (by class), 5 (detail) or 6 (by collection way), clicks cmd_run and then reads the kind's
// dataset or prepares and renders the report. The two helpers below turn grids and datasets into
// string lists, so expected figures are compared as displayed text. The program folder is shared
// by all the tests: it is switched before the first and put back after the last.
const QDate kToday(2024, 5, 18);

// Footer texts come back in the order of the fields asked for, whatever the order of the grid's
// columns.
QStringList footers(DataGrid *grid, const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << grid->footerText(grid->columnIndex(f));
    return out;
}

// Every row as "a|b|c".
QStringList rows(DataSet *ds, const QStringList &fields)
{
    QStringList out;
    // An inactive dataset gives an empty list, so a run that opened nothing fails the comparison
    // instead of being read.
    for (int row = 0; ds->isActive() && row < ds->recordCount(); ++row) {
        QStringList cells;
        // Display text is compared, not the stored number, so formatting counts: 7 has to appear
        // as 7.00.
        for (const QString &f : fields)
            cells << ds->displayTextAt(row, ds->fieldIndex(f));
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

class TestSanitationReport : public QObject
{
    Q_OBJECT
private slots:
    // Rows added in initTestCase_data are global data in Qt Test, so every test in the class runs
    // again for each dialect.
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        registerReceivedReportWindows();
        // The old folder has to be read before the next line replaces it, or cleanupTestCase would
        // have nothing to restore.
        m_folder = Database::programFolder();
        Database::setProgramFolder(tapbill::test::sourceDataDir());
    }
    void cleanupTestCase() { Database::setProgramFolder(m_folder); }

    void opening()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedSanitationOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_rswwffrm>(u"TR_rswwffrm"_s);
        QCOMPARE(w->windowTitle(), u"已收卫生费统计查询"_s);
        QCOMPARE(w->cyear->value(), 2024);
        QCOMPARE(w->cmonth->currentText(), u"05"_s);
        QVERIFY(w->rq1->isNull());
        QVERIFY(w->rq2->isNull());
        // Button 0 is 全部; figures uses 1 for the town and 2 for the village.
        QCOMPARE(w->wwf_dlb->checkedId(), 0);
        // isHidden tells whether the widget itself was hidden, while isVisible would also be false
        // just because its window is not shown.
        QVERIFY(w->zbbh->isHidden());
        w->lb->setKeyValue(u"2"_s);
        QCOMPARE(w->lb->displayText(), u"商户卫生费"_s);
    }

    void figures_data()
    {
        QTest::addColumn<int>("xh");
        QTest::addColumn<int>("split");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("footer");
        // In each expected row hj is wwf plus qt1: 7.00 and 2.00 make 9.00.
        const QStringList cls{u"wwflb"_s, u"wwfmc"_s, u"wwf"_s, u"qt1"_s, u"hj"_s, u"hs"_s};
        const QStringList sums{u"wwf"_s, u"qt1"_s, u"hj"_s, u"hs"_s};
        // Bill 3 has no wwf and counts with its qt1; bill 4 has no fee, 5 is June's, 6 unpaid.
        QTest::newRow("all, by class") << 1 << 0 << u"05"_s << cls
            << QStringList{u"1|居民卫生费|7.00|2.00|9.00|2"_s, u"2|商户卫生费|1.00|6.00|7.00|2"_s}
            << QStringList{u"8.00"_s, u"8.00"_s, u"16.00"_s, u"4"_s};
        // A month typed as 5 must give the same rows and footers as 05.
        QTest::newRow("May typed without its zero") << 1 << 0 << u"5"_s << cls
            << QStringList{u"1|居民卫生费|7.00|2.00|9.00|2"_s, u"2|商户卫生费|1.00|6.00|7.00|2"_s}
            << QStringList{u"8.00"_s, u"8.00"_s, u"16.00"_s, u"4"_s};
        // A bill without tsdm counts only under 全部.
        QTest::newRow("town") << 1 << 1 << u"05"_s << cls
            << QStringList{u"1|居民卫生费|3.00|2.00|5.00|1"_s, u"2|商户卫生费|1.00|1.00|2.00|1"_s}
            << QStringList{u"4.00"_s, u"3.00"_s, u"7.00"_s, u"2"_s};
        // Town and village do not add up to 全部: 7.00 and 4.00 make 11.00 of 16.00. The other 5.00
        // belongs to the bill without tsdm, which is also why class 2 falls from 7.00 to 2.00
        // under the town and is absent here.
        QTest::newRow("village") << 1 << 2 << u"05"_s << cls << QStringList{u"1|居民卫生费|4.00|0.00|4.00|1"_s}
            << QStringList{u"4.00"_s, u"0.00"_s, u"4.00"_s, u"1"_s};
        QTest::newRow("June") << 1 << 0 << u"06"_s << cls << QStringList{u"1|居民卫生费|6.00|0.00|6.00|1"_s}
            << QStringList{u"6.00"_s, u"0.00"_s, u"6.00"_s, u"1"_s};
        // Grouping by collection way moves the same money into other rows, 12.00 and 4.00, so the
        // footers equal those by class.
        QTest::newRow("by collection way") << 6 << 0 << u"05"_s
            << QStringList{u"skfsbh"_s, u"mc"_s, u"wwf"_s, u"qt1"_s, u"hj"_s, u"hs"_s}
            << QStringList{u"001|现金|4.00|8.00|12.00|3"_s, u"006|银行代扣|4.00|0.00|4.00|1"_s}
            << QStringList{u"8.00"_s, u"8.00"_s, u"16.00"_s, u"4"_s};
        // The detail's rows and order are those of detailOrder; here its footers.
        QTest::newRow("detail") << 5 << 0 << u"05"_s << QStringList{} << QStringList{}
            << QStringList{u"8.00"_s, u"8.00"_s, u"16.00"_s, u"4"_s};
    }

    void figures()
    {
        QFETCH(int, xh);
        QFETCH(int, split);
        QFETCH(QString, month);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, footer);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedSanitationOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_rswwffrm>(u"TR_rswwffrm"_s);
        w->cmonth->setEditText(month);
        w->wwf_dlb->button(split)->setChecked(true);
        w->repname->setKeyValue(xh);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        // The detail row passes no fields, so only its footers are compared.
        if (!fields.isEmpty())
            QCOMPARE(rows(w->kindDataSet(xh), fields), expected);
        // The detail shows its row count under jkrq, where the grouped kinds have hs; both give 4
        // for May.
        const QStringList sums{u"wwf"_s, u"qt1"_s, u"hj"_s, xh == 5 ? u"jkrq"_s : u"hs"_s};
        QCOMPARE(footers(w->kindGrid(xh), sums), footer);
    }

    // The detail by payment moment, customer and reading date; with a cashier also by receipt serial.
    void detailOrder_data()
    {
        QTest::addColumn<QString>("cashier");
        QTest::addColumn<QStringList>("expected");
        // The order is told by the customer codes alone, so the two rows of 00000001 could change
        // places unnoticed here.
        QTest::newRow("no cashier") << u""_s
            << QStringList{u"00000001"_s, u"00000001"_s, u"00000002"_s, u"00000003"_s};
        // L0 before L2 settles the order within customer 00000001. The three rows add up to 12.00
        // of the 16.00, because the bill of 00000002 was not taken by T01.
        QTest::newRow("a cashier") << u"T01"_s
            << QStringList{u"00000001|L0|2.00|张收款"_s, u"00000001|L2|5.00|张收款"_s, u"00000003|L3|5.00|张收款"_s};
    }

    void detailOrder()
    {
        QFETCH(QString, cashier);
        QFETCH(QStringList, expected);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedSanitationOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_rswwffrm>(u"TR_rswwffrm"_s);
        // Without a cashier the box stays untouched, which is the case where all four bills are
        // listed.
        if (!cashier.isEmpty())
            w->sky->setKeyValue(cashier);
        w->repname->setKeyValue(5);
        w->cmd_run->click();
        const QStringList fields = cashier.isEmpty() ? QStringList{u"code"_s}
                                                     : QStringList{u"code"_s, u"lsh"_s, u"hj"_s, u"Tsky"_s};
        QCOMPARE(rows(w->kindDataSet(5), fields), expected);
    }

    // A quote or an expression typed into a box is a value: no database error, no row that does not
    // have it.
    void typedText_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        // Pasted into a statement, this text would close the literal and add a condition that is
        // true for every row, so an empty result shows it was compared as a value.
        QTest::newRow("a quote in 到") << u"code2"_s << u"0' OR '1'='1"_s;
        // This one has no quote, so it covers a value that would be written into a statement as a
        // bare number.
        QTest::newRow("an expression in 从") << u"code1"_s << u"5 or 1=1"_s;
        QTest::newRow("a quote in the receipt range") << u"pjbh1"_s << u"X' OR 1=1"_s;
    }

    void typedText()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        FixedClock clock(kToday);
        // Only this test passes the extra step, which sets Lauto to 0 in syscs and returns whether
        // the update succeeded.
        TAPBILL_OPEN_OFFICE(t, seedSanitationOffice, [](Database &db) {
            return db.exec(u"UPDATE syscs SET Lauto = 0"_s);
        });
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_rswwffrm>(u"TR_rswwffrm"_s);
        // The box is found by its object name, so the names in the data rows must match the
        // window's; findChild returns null for an unknown one.
        w->findChild<QLineEdit *>(box)->setText(text);
        w->repname->setKeyValue(1);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        // An empty dataset proves something only if the query really ran, so it has to be active
        // as well as have no rows.
        QVERIFY(w->kindDataSet(1)->isActive());
        QCOMPARE(w->kindDataSet(1)->recordCount(), 0);
    }

    void refusedMonth()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedSanitationOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_rswwffrm>(u"TR_rswwffrm"_s);
        w->cmonth->setEditText(u"13"_s);
        w->repname->setKeyValue(1);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{u"月份输入有误！"_s});
        // The dataset was never opened: the month is refused before any query.
        QVERIFY(!w->kindDataSet(1)->isActive());
        QVERIFY(!waitform() || !waitform()->isVisible());
    }

    // The heading dates select nothing: two runs with different dates give the same rows, and each
    // prints its own dates.
    void headingDates()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedSanitationOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_rswwffrm>(u"TR_rswwffrm"_s);
        w->repname->setKeyValue(6);
        const QStringList fields{u"skfsbh"_s, u"hj"_s, u"hs"_s};
        // Two days in May first, then a range of three years: if the dates selected bills, the two
        // runs could be expected to differ.
        w->rq1->setDate(QDate(2024, 5, 1));
        w->rq2->setDate(QDate(2024, 5, 2));
        w->cmd_run->click();
        // The rows are copied out now because the second run refills the same dataset.
        const QStringList first = rows(w->kindDataSet(6), fields);
        w->rq1->setDate(QDate(2023, 1, 1));
        w->rq2->setDate(QDate(2025, 12, 31));
        w->cmd_run->click();
        QCOMPARE(rows(w->kindDataSet(6), fields), first);
        // Two equal but empty results would also pass the comparison above; the size rules that
        // out.
        QCOMPARE(first.size(), 2);
        QVERIFY(w->PrepareReport());
        // The report is prepared after the second run, so it carries the second pair of dates.
        QCOMPARE(w->report().variables().value(u"起始日期"_s).toDate(), QDate(2023, 1, 1));
        QVERIFY(!w->report().variables().contains(u"年份"_s));
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        QVERIFY(canvas.findText(u"16.00"_s));
    }

    void printing_data()
    {
        QTest::addColumn<int>("xh");
        QTest::newRow("by class") << 1;
        QTest::newRow("detail") << 5;
        QTest::newRow("by collection way") << 6;
    }

    void printing()
    {
        QFETCH(int, xh);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedSanitationOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TR_rswwffrm>(u"TR_rswwffrm"_s);
        // Restricting the run to class 1 leaves 7.00 and 2.00, hence the 9.00 looked for on the
        // page whichever kind is printed.
        w->lb->setKeyValue(u"1"_s);
        w->repname->setKeyValue(xh);
        w->cmd_run->click();
        QVERIFY(w->PrepareReport());
        // The variable holds the name shown in the box, not the key 1 that was set.
        QCOMPARE(w->report().variables().value(u"类别"_s).toString(), u"居民卫生费"_s);
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        const QString printed = canvas.textStrings().join(u'\n');
        QVERIFY2(printed.contains(u"9.00"_s), qPrintable(printed));
        QVERIFY(printed.contains(u"类别：居民卫生费"_s));
    }

private:
    // The program folder as it was before the tests, kept from initTestCase to cleanupTestCase.
    QString m_folder;
};

QTEST_MAIN(TestSanitationReport)
#include "test_sanitation_report.moc"
