// 用户用水对比分析 and 换表户数统计: the criteria as their procedures receive them, the rows of a run,
// the refusal of a month that is not one, and the printout's heading from the run that filled it.

#include "core/windows/waitform.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/analysis/analysis_procedures.h"
#include "reports/analysis/analysis_windows.h"
#include "reports/analysis/comparisonreports.h"
#include "reports/support/reportwindowtest.h"
#include "reports/support/reportwindowtestbase.h"
#include "support/messagerecorder.h"
#include "support/numberlength.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "analysisoffice.h"
#include "support/testpaths.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// Fixes the defaults the windows take from the clock: month 03 for the comparison, and 17 February
// to 18 March for the meter changes.
const QDate kToday(2024, 3, 18);

// Sets the number length and Lauto for the office. The seeded customers keep their eight digits,
// so the tests using this look at the arguments passed, not at rows.
bool withCodes(Database &db, int codelen)
{
    return seedAnalysisOffice(db)
        && db.exec(u"UPDATE syscs SET Lauto = 1, codelen = :len"_s, {{u"len"_s, codelen}});
}

} // namespace

// Each test opens a fresh office under a fixed clock, logs in, fills a window's fields and clicks
// cmd_run. Some then read the arguments kept by recordCalls in g_calls, others the result rows and
// the printed text.
class TestComparisonWindows : public ReportWindowTestBase
{
    Q_OBJECT
public:
    // The windows reach their figures through registered procedures, so the base gets both
    // registration functions.
    TestComparisonWindows()
        : ReportWindowTestBase(registerAnalysisWindows, registerAnalysisProcedures)
    {
    }

private slots:
    void comparisonArguments_data()
    {
        QTest::addColumn<int>("codelen");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QVariantList>("expected"); // positions 5, 6 and 11
        const QVariant n;
        // A threshold of 0 is passed as a number and not as null, while number fields left blank
        // arrive as null.
        QTest::newRow("threshold 0 passes 0") << 8 << u""_s << u""_s << 0.0 << QVariantList{n, n, qint64(0)};
        // An upper number alone is padded to eight digits and leaves the lower end open.
        QTest::newRow("only 到") << 8 << u""_s << u"12"_s << 0.0 << QVariantList{n, u"00000012"_s, qint64(0)};
        // A lower number alone is copied to the upper field, which narrows the run to that one
        // customer; both are padded to ten digits.
        QTest::newRow("only 从 fills 到") << 10 << u"5"_s << u""_s << 20.0
                                         << QVariantList{u"0000000005"_s, u"0000000005"_s, qint64(20)};
        // 10000000000 is beyond the 32-bit limit of 2147483647 but exact in a double, so it must
        // arrive as a 64-bit integer without being cut.
        QTest::newRow("threshold beyond 32 bits") << 8 << u""_s << u""_s << 10000000000.0
                                                  << QVariantList{n, n, qint64(10000000000)};
    }

    void comparisonArguments()
    {
        QFETCH(int, codelen);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, threshold);
        QFETCH(QVariantList, expected);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, [codelen](Database &db) { return withCodes(db, codelen); });
        QVERIFY(t.logIn({}));
        // From here on the calls are kept in g_calls, so it has to stand before the click.
        recordCalls(u"FX_SLDB"_s, {u"code"_s});
        auto w = t.open<TFX_sldbfrm>(u"TFX_sldbfrm"_s);
        QCOMPARE(w->Bmonth->currentText(), u"03"_s);
        w->code1->setText(from);
        w->code2->setText(to);
        w->f_qs->setValue(threshold);
        w->qhbh->setKeyValue(u"02"_s);
        // Must exist before the click, as it gathers the messages shown while it lives.
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(g_calls.size(), 1);
        const QVariantList args = g_calls.first();
        // Nothing was chosen for the months, so both sides carry the clock's month, as the number
        // 3 although the box shows 03.
        QCOMPARE(args.mid(0, 4), (QVariantList{2024, 3, 2024, 3}));
        // The list counts from 0, so indexes 4, 5 and 10 are positions 5, 6 and 11.
        QCOMPARE((QVariantList{args.at(4), args.at(5), args.at(10)}), expected);
        QCOMPARE(args.at(11), QVariant(u"02"_s));
        // Master meter, book, class and calibre were left alone and must arrive as null; an empty
        // text would be a value to compare with.
        QVERIFY(args.at(6).isNull() && args.at(7).isNull() && args.at(8).isNull() && args.at(9).isNull());
    }

    void changeArguments_data()
    {
        QTest::addColumn<int>("codelen");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QVariantList>("expected"); // positions 3 to 7
        const QVariant n;
        // Only the first number is typed, as 123, yet both positions expect it: padded to ten
        // digits, and copied to the upper end.
        QTest::newRow("a longer number length") << 10 << u""_s
                                                << QVariantList{u"0000000123"_s, u"0000000123"_s, n, n, n};
        // An area and a book are chosen in the same field and travel in the same last position.
        QTest::newRow("an area") << 6 << u"02"_s << QVariantList{u"000123"_s, u"000123"_s, n, n, u"02"_s};
        QTest::newRow("a book") << 8 << u"0101"_s << QVariantList{u"00000123"_s, u"00000123"_s, n, n, u"0101"_s};
    }

    void changeArguments()
    {
        QFETCH(int, codelen);
        QFETCH(QString, book);
        QFETCH(QVariantList, expected);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, [codelen](Database &db) { return withCodes(db, codelen); });
        QVERIFY(t.logIn({}));
        recordCalls(u"N_hbhstj"_s, {u"code"_s});
        auto w = t.open<Thbhstjfrm>(u"Thbhstjfrm"_s);
        w->code1->setText(u"123"_s);
        if (!book.isEmpty()) {
            w->cbch->setKeyValue(book);
            // The field shows the number of the book, not its name 东一册.
            QCOMPARE(w->cbch->displayText(), book);
        }
        w->cmd_run->click();
        QCOMPARE(g_calls.size(), 1);
        // The default range ends today and starts 30 days earlier, on 17 February since 2024 has a
        // 29th.
        QCOMPARE(g_calls.first().mid(0, 2), (QVariantList{kToday.addDays(-30), kToday}));
        QCOMPARE(g_calls.first().mid(2), expected);
        // The padding is also written back to the field, so the user sees the number that was
        // searched.
        QCOMPARE(w->code1->text(), expected.first().toString());
    }

    // 换表户数统计 fills a typed number to the office's number length, whatever the fill switch says:
    // the changes of a customer stored under a shorter or a longer number than eight are counted.
    void changeCountsOfTheOfficesLength_data()
    {
        QTest::addColumn<int>("codelen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("codelen 6") << 6 << u"000001"_s;
        QTest::newRow("codelen 10") << 10 << u"0000000001"_s;
    }
    void changeCountsOfTheOfficesLength()
    {
        QFETCH(int, codelen);
        QFETCH(QString, stored);
        FixedClock clock(kToday);
        // The switch is off here (false). The number is changed in all three tables, so that
        // customer, bills and meter changes still belong together.
        TAPBILL_OPEN_OFFICE(t, seedAnalysisOffice, [&](Database &db) {
            return setNumberLength(db, codelen, false) && renumberIn(db, u"00000001"_s, stored, {u"jmda"_s, u"cb"_s, u"hbjl"_s});
        });
        QVERIFY(t.logIn({}));
        auto w = t.open<Thbhstjfrm>(u"Thbhstjfrm"_s);
        w->rq1->setDate(QDate(2024, 3, 1));
        w->rq2->setDate(QDate(2024, 3, 31));
        w->code1->setText(u"1"_s);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(w->code1->text(), stored);
        QCOMPARE(w->code2->text(), stored);
        // Both of his changes in March took out a 15.
        QCOMPARE(column(w->result, u"osbxh"_s), QStringList{u"15"_s});
        // One and not two, because hs counts customers.
        QCOMPARE(column(w->result, u"hs"_s), QStringList{u"1"_s});
    }

    void comparisonRows()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedAnalysisOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TFX_sldbfrm>(u"TFX_sldbfrm"_s);
        // The window may carry the maximised state itself or just the property that records it;
        // either will do.
        QVERIFY(w->isMaximized() || w->property("tapbillMaximized").toBool());
        // Typed without a zero, which the heading below repeats as 2月, while the untouched Bmonth
        // prints as 03月.
        w->Smonth->setEditText(u"2"_s);
        w->f_qs->setValue(20);
        w->cmd_run->click();
        QCOMPARE(column(w->result, u"code"_s), (QStringList{u"00000001"_s, u"00000002"_s, u"00000003"_s}));
        QCOMPARE(column(w->result, u"xcsl"_s), (QStringList{u"20"_s, u"-20"_s, u"30"_s}));
        // The grid's title has two levels parted by |, whereas the field's own label is a single
        // text; they are set separately and can drift apart.
        QCOMPARE(w->DBGridEh1->columnTitle(w->DBGridEh1->columnIndex(u"s_sysl"_s)), u"对比月份|实用水量"_s);
        QCOMPARE(w->result->fieldByName(u"s_sysl"_s).displayLabel(), u"对比实用水量"_s);

        // The printout describes the run, not criteria changed after it.
        w->Bmonth->setEditText(u"7"_s);
        MessageRecorder messages;
        // Has to succeed before render(), since it fills the report from the last run.
        QVERIFY(w->PrepareReport());
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        const QString printed = canvas.textStrings().join(u'\n');
        QVERIFY2(printed.contains(u"统计月份：2024年03月"_s), qPrintable(printed));
        QVERIFY(printed.contains(u"对比月份：2024年2月"_s));
        QVERIFY(printed.contains(u"王三"_s));
        QVERIFY(printed.contains(u"制单人：测试员"_s));
        QCOMPARE(messages.texts(), QStringList());
    }

    void changeRows()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedAnalysisOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<Thbhstjfrm>(u"Thbhstjfrm"_s);
        // The default range would end on 18 March and miss the change of the 20th, and with it the
        // row for calibre 15.
        w->rq1->setDate(QDate(2024, 3, 1));
        w->rq2->setDate(QDate(2024, 3, 31));
        w->yybh->setKeyValue(u"02"_s);
        w->cmd_run->click();
        // Reason 02 fits two changes: 00000001 on the 20th with a 15 and 00000004 on the 10th with
        // a 25.
        QCOMPARE(column(w->result, u"osbxh"_s), (QStringList{u"15"_s, u"25"_s}));
        QCOMPARE(column(w->result, u"hs"_s), (QStringList{u"1"_s, u"1"_s}));
        QVERIFY(w->PrepareReport());
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        const QString printed = canvas.textStrings().join(u'\n');
        QVERIFY2(printed.contains(u"2024-03-01 至 2024-03-31"_s), qPrintable(printed));
        // The heading names the reason by its text, not by the number 02 that was chosen.
        QVERIFY(printed.contains(u"换表原因：到期"_s));
    }

    void refusedMonthAndNothingToPrint()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedAnalysisOffice);
        QVERIFY(t.logIn({}));
        recordCalls(u"FX_SLDB"_s, {u"code"_s});
        auto w = t.open<TFX_sldbfrm>(u"TFX_sldbfrm"_s);
        // Before a run there is nothing to print, and the window says so by returning false.
        QVERIFY(!w->PrepareReport());
        w->Smonth->setEditText(u"13"_s);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{u"月份输入有误！"_s});
        // The month is checked before the procedure is called, so a refused run leaves no trace in
        // the registry's calls.
        QVERIFY(g_calls.isEmpty());
        // The busy window may not exist yet; if it does, it must be hidden.
        QVERIFY(!waitform() || !waitform()->isVisible());
        QVERIFY(!w->PrepareReport());
    }

    void failureHidesTheBusyWindow()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedAnalysisOffice);
        QVERIFY(t.logIn({}));
        // Takes the place of the real procedure under its name. The same parameter list keeps the
        // window's call valid, so the failure comes from the body and not from the arguments.
        ProcedureRegistry::instance().add(u"N_hbhstj"_s, meterChangeParameters(),
                                          [](Database &, const ProcParams &, ProcResult &, QString &error) {
                                              error = u"连接中断"_s;
                                              return false;
                                          });
        auto w = t.open<Thbhstjfrm>(u"Thbhstjfrm"_s);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts().size(), 1);
        // The procedure's own error text must get through to the one message shown.
        QVERIFY2(messages.texts().first().contains(u"连接中断"_s), qPrintable(messages.texts().join(u'\n')));
        QVERIFY(!waitform() || !waitform()->isVisible());
        // A failed run leaves the result closed, not open and empty, which would look like a run
        // that found nothing.
        QVERIFY(!w->result->isActive());
    }

};

// The windows are widgets and need a full QApplication, unlike the procedure tests beside it.
QTEST_MAIN(TestComparisonWindows)
#include "test_comparison_windows.moc"
