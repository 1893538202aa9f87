// 每月超标水用户明细表 with the switch to basic consumption, 阶梯用水量统计, 水表口径统计 and
// 卫生费户数统计 against the hand figures of tieroffice.h.

#include "core/mainwindow/mainwindow.h"
#include "core/windows/waitform.h"
#include "core/windows/windowregistry.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/analysis/analysis_windows.h"
#include "reports/analysis/statisticsreports.h"
#include "reports/analysis/tierreports.h"
#include "reports/support/reportwindowtestbase.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "support/windowtest.h"
#include "tieroffice.h"
#include "support/testpaths.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// In June the month fields start at 06, so the tests type the months that hold their figures.
const QDate kToday(2024, 6, 18);

QStringList rows(DataSet *ds, const QStringList &fields)
{
    QStringList out;
    for (int row = 0; ds->isActive() && row < ds->recordCount(); ++row) {
        QStringList cells;
        for (const QString &f : fields)
            cells << ds->displayTextAt(row, ds->fieldIndex(f));
        out << cells.join(u'|');
    }
    return out;
}

// Puts the jtdtbj flag of every customer into one line such as "S1=1 S2=1", ordered by number so
// it can be compared directly. A failed query yields an empty text and so fails the comparison.
QString flags(Database &db)
{
    QSqlQuery q = db.newQuery();
    db.exec(u"SELECT code, jtdtbj FROM jmda ORDER BY code"_s, {}, &q);
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + u'=' + q.value(1).toString();
    return out.join(u' ');
}

// Four of the seven start flagged, so clearing all of them shows as a change, and so does an
// update that stops halfway.
const QString kFlagsBefore = u"S1=1 S2=1 S3=0 S4=1 S5=0 S6=1 S7=0"_s;
const QString kFlagsAfter = u"S1=0 S2=0 S3=0 S4=0 S5=0 S6=0 S7=0"_s;

} // namespace

// Each test seeds the tier office anew, so the flags and rows one test changes do not reach the
// next. The windows are worked through their fields and buttons, and then both the screen and the
// database are checked.
class TestTierStatisticsWindows : public ReportWindowTestBase
{
    Q_OBJECT
public:
    TestTierStatisticsWindows()
        : ReportWindowTestBase(registerAnalysisWindows)
    {
    }

private slots:
    void overLimit_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("expected");
        // Number, tier name, ysts, cbsl and cbje as displayed. The three rows differ in ysts: 30,
        // −10 and none at all.
        const QString first = u"00000011|居民阶梯|30|13.00|16.0"_s;
        const QString second = u"00000012|居民阶梯|-10|1.00|1.2"_s;
        const QString third = u"00000015|居民阶梯||2.00|2.0"_s;
        // Zero switches the bound off instead of meaning "at least 0 days", or the rows with −10
        // and with no days would be missing.
        QTest::newRow("no bound on the days") << 0 << QStringList{first, second, third};
        // From 1 upwards the days are compared: −10 falls short, and an unknown count satisfies no
        // comparison.
        QTest::newRow("one day drops negative and unknown days") << 1 << QStringList{first};
        // One above the longest count of 30, so the list is empty but the run still succeeds.
        QTest::newRow("more days than any bill") << 31 << QStringList{};
    }

    void overLimit()
    {
        QFETCH(int, days);
        QFETCH(QStringList, expected);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedTierOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<Tjtcbmxfrm>(u"Tjtcbmxfrm"_s);
        w->Cmonth->setEditText(u"5"_s);
        w->f_qs->setValue(days);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(rows(w->result, {u"code"_s, u"jtname"_s, u"ysts"_s, u"cbsl"_s, u"cbje"_s}), expected);
        // This list has no totals row at its foot.
        QCOMPARE(w->DBGridEh1->isFooterVisible(), false);
    }

    // Typed criteria find what was typed, quotes included, and never reach the statement's text.
    void typedCriteria()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedTierOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<Tjtcbmxfrm>(u"Tjtcbmxfrm"_s);
        w->Cmonth->setEditText(u"05"_s);
        w->code1->setText(u"0' OR '1'='1"_s);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        // The set is open with no rows: the text was compared as a value that no number equals.
        // Had it become part of the statement, the run would have failed or listed customers.
        QVERIFY(w->result->isActive());
        QCOMPARE(w->result->recordCount(), 0);
        w->code1->setText(u"00000012"_s);
        // Emptied so that nothing left from the first run bounds the second. With a lower number
        // alone the list holds 00000012 and not 00000015 above it, so a single number means that
        // customer.
        w->code2->clear();
        w->cmd_run->click();
        QCOMPARE(rows(w->result, {u"code"_s}), QStringList{u"00000012"_s});
        QVERIFY(w->PrepareReport());
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        QVERIFY(canvas.textStrings().join(u'\n').contains(u"1.2"_s));
    }

    void basicConsumption_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("flagsAfter");
        // Expected number of DUZ rows in syscs1: 1 once the mode is on, otherwise 0.
        QTest::addColumn<int>("rows");
        QTest::newRow("yes") << true << false << kFlagsAfter << 1;
        QTest::newRow("no") << false << false << kFlagsBefore << 0;
        // Both steps stand or fall together: when the flags cannot be cleared, the DUZ row must
        // not remain either.
        QTest::newRow("the update fails") << true << true << kFlagsBefore << 0;
    }

    void basicConsumption()
    {
        QFETCH(bool, yes);
        QFETCH(bool, failing);
        QFETCH(QString, flagsAfter);
        // Inside this function the name means the expected count and hides the helper rows()
        // above.
        QFETCH(int, rows);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedTierOffice);
        QVERIFY(t.logIn({}));
        // Makes updates of jmda fail, so the trouble starts after the user has said yes.
        if (failing)
            QVERIFY(refuse(*t.db(), u"jmda"_s, u"UPDATE"_s));
        auto w = t.open<Tjtcbmxfrm>(u"Tjtcbmxfrm"_s);
        MessageRecorder messages;
        // The answer has to be ready before the click, because the question is asked and answered
        // within it.
        messages.answer(yes ? QMessageBox::Yes : QMessageBox::No);
        w->Button1->click();
        // value(0) gives an empty text when no message came, so a missing question fails the
        // comparison instead of reading past the list.
        QCOMPARE(messages.texts().value(0), u"启动最低消费将清除所有用户的最低消费标志，确认吗？"_s);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM syscs1 WHERE bh = 'DUZ'"_s), rows);
        QCOMPARE(flags(*t.db()), flagsAfter);
        if (yes && !failing)
            QCOMPARE(messages.texts().value(1), u"基本消费启动完毕！"_s);
        if (failing)
            QVERIFY(messages.texts().value(1).contains(u"启动最低消费失败"_s));

        // A second press once the mode is on changes nothing and says nothing.
        if (rows == 1) {
            // One flag is set again by hand, for otherwise a second clearing would leave no
            // visible difference. It must survive the press.
            QVERIFY(t->exec(u"UPDATE jmda SET jtdtbj = 1 WHERE code = 'S1'"_s));
            // A new recorder starts with an empty list, so even a repeated question would show up.
            MessageRecorder again;
            w->Button1->click();
            QCOMPARE(again.texts(), QStringList());
            QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM syscs1 WHERE bh = 'DUZ'"_s), 1);
            QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM jmda WHERE jtdtbj = 1"_s), 1);
        }
    }

    void tierVolumes_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");
        // 40.67 + 10.33 + 9.00 = 60.00, the total volume checked at the end of the test. Less
        // February, January holds 20.67, 10.33 and 9.00. Months may be typed with or without a
        // zero.
        QTest::newRow("both months") << u"1"_s << u"02"_s << QStringList{u"40.67"_s, u"10.33"_s, u"9.00"_s};
        QTest::newRow("February") << u"2"_s << u"2"_s << QStringList{u"20.00"_s, u"0.00"_s, u"0.00"_s};
        // An empty range is not refused; it leaves the three fields blank, unlike February, where
        // a tier without volume shows 0.00.
        QTest::newRow("from after to") << u"3"_s << u"2"_s << QStringList{u""_s, u""_s, u""_s};
    }

    void tierVolumes()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedTierOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<Tjtystjfrm>(u"Tjtystjfrm"_s);
        // The range opens at January, written without a zero, and ends at the clock's month,
        // written with one.
        QCOMPARE(w->cmonth1->currentText(), u"1"_s);
        QCOMPARE(w->cmonth2->currentText(), u"06"_s);
        // The figures lie in 2023, while the clock would offer 2024.
        w->cyear->setValue(2023);
        w->cmonth1->setEditText(from);
        w->cmonth2->setEditText(to);
        MessageRecorder messages;
        w->cmd_save->click();
        QCOMPARE(messages.texts(), QStringList{u"统计完毕！"_s});
        QCOMPARE((QStringList{w->j1sl->text(), w->j2sl->text(), w->j3sl->text()}), expected);
        QVERIFY(w->j1sl->isReadOnly());
        if (from == u"1"_s)
            QCOMPARE(w->TJ->fieldByName(u"sysl"_s).asString(), u"60"_s);
    }

    // Unlike windows that live inside the main window's area, this one stands on its own: a
    // top-level window with the main window as its parent. Opening it again brings back the same
    // object instead of a second one.
    void tierVolumesOwnWindow()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedTierOffice);
        QVERIFY(t.logIn({}));
        {
            // Declared in an inner block so that the main window is gone before the office and its
            // database are.
            Tmainform main;
            main.setAskBeforeExit(false);
            main.show();
            QVERIFY(ShowChildForm(u"Tjtystjfrm"_s));
            auto *w = WindowRegistry::instance().windowAs<Tjtystjfrm>(u"Tjtystjfrm"_s);
            QVERIFY(w);
            QVERIFY(w->isWindow());
            QCOMPARE(w->parentWidget(), &main);
            // No frame was made for it in the main window's area, which a child window would have.
            QVERIFY(main.mdiArea()->subWindowList().isEmpty());
            QVERIFY(ShowChildForm(u"Tjtystjfrm"_s));
            QCOMPARE(WindowRegistry::instance().windowAs<Tjtystjfrm>(u"Tjtystjfrm"_s), w);
            QVERIFY(w->isVisible());
            w->cmd_exit->click();
            // A deletion put off by the close waits for the event loop, which does not run again
            // inside this block. Sending the events by hand carries it out while the parent still
            // exists.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void calibres_data()
    {
        QTest::addColumn<QString>("calibre");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("footer");
        // Ten zeros: the nine columns A01 to A09 and the total hj.
        const QString zeros = u"0|0|0|0|0|0|0|0|0|0"_s;
        QTest::newRow("every calibre")
            << u""_s
            << QStringList{u"15|2|1|0|0|0|0|0|0|0|3"_s, u"20|0|0|0|0|1|0|0|0|0|1"_s, u"25|"_s + zeros}
            << QStringList{u"合计"_s, u"2"_s, u"1"_s, u"1"_s, u"4"_s};
        QTest::newRow("one calibre keeps every row")
            << u"20"_s << QStringList{u"15|"_s + zeros, u"20|0|0|0|0|1|0|0|0|0|1"_s, u"25|"_s + zeros}
            << QStringList{u"合计"_s, u"0"_s, u"0"_s, u"1"_s, u"1"_s};
    }

    void calibres()
    {
        QFETCH(QString, calibre);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, footer);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedTierOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<Tsbtjfrm>(u"Tsbtjfrm"_s);
        // Filled on opening, before any run: it counts all seven customers, whereas the table's
        // total comes to 4.
        QCOMPARE(w->hs->text(), u"7"_s);
        if (!calibre.isEmpty())
            w->sbxh->setKeyValue(calibre);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList());
        // Built in the order of the expected texts: the calibre, A01 to A09, then the total.
        QStringList fields{u"sbxh"_s};
        for (int s = 1; s <= 9; ++s)
            fields << u"A0%1"_s.arg(s);
        fields << u"hj"_s;
        QCOMPARE(rows(w->result, fields), expected);
        DataGrid *g = w->DBGridEh1;
        // Footers are looked up by field name, so moving a column does not break the test.
        QCOMPARE((QStringList{g->footerText(g->columnIndex(u"sbxh"_s)), g->footerText(g->columnIndex(u"A01"_s)),
                              g->footerText(g->columnIndex(u"A02"_s)), g->footerText(g->columnIndex(u"A05"_s)),
                              g->footerText(g->columnIndex(u"hj"_s))}),
                 footer);
        QCOMPARE(g->columnTitle(g->columnIndex(u"A09"_s)), u"其他"_s);
        QVERIFY(!waitform() || !waitform()->isVisible());
        QVERIFY(w->PrepareReport());
    }

    // The customers without a class come first on either database, as the list is printed and exported.
    void sanitationClasses()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedTierOffice);
        QVERIFY(t.logIn({{u"B010"_s, AllRights}}));
        auto w = t.open<Twwfhstjfrm>(u"Twwfhstjfrm"_s);
        // Filled without a click. Q has customers but no name and is still listed, and 2 + 3 + 1 +
        // 1 = 7 accounts for all customers.
        QCOMPARE(rows(w->fkzl, {u"wwflb"_s, u"mc"_s, u"hs"_s}),
                 (QStringList{u"||2"_s, u"A|城镇户|3"_s, u"Q||1"_s, u"Z|不收卫生费|1"_s}));
        // The user holds all rights here, so these buttons are hidden by the window itself and not
        // for want of a right.
        QVERIFY(w->cmd_new->isHidden());
        QVERIFY(w->cmd_edit->isHidden());
        QVERIFY(w->cmd_delete->isHidden());
        QVERIFY(!w->cmd_refresh->isHidden());
    }

    void sanitationRefusals_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::newRow("no rights row") << u"none"_s;
        // Other rights on the same entry do not stand in for the run right.
        QTest::newRow("without the run right") << u"new,edit"_s;
    }

    void sanitationRefusals()
    {
        QFETCH(QString, rights);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedTierOffice);
        QVERIFY(t.logIn({{u"B010"_s, rights}}));
        MessageRecorder messages;
        // Takes the path that checks the rights for B010 before opening.
        QVERIFY(!ShowChildFormChecked(u"Twwfhstjfrm"_s, u"B010"_s));
        QCOMPARE(messages.texts().size(), 1);
        // The refusal comes before the window is built, so none may be left in the registry, not
        // even a hidden one.
        QVERIFY(!WindowRegistry::instance().window(u"Twwfhstjfrm"_s));
    }

};

QTEST_MAIN(TestTierStatisticsWindows)
#include "test_tier_statistics_windows.moc"
