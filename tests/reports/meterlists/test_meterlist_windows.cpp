// The meter list prints of 水表统计报表: the missing-date messages, 打印(&P) after a run, the type of
// 新装或换表用户资料 choosing statement and template, and the printed headings and reason names.

#include "meterlistoffice.h"

#include "platform/data/dataset.h"
#include "platform/report/reportcanvas.h"
#include "platform/widgets/dbeditors.h"
#include "reports/meterlists/meterlists_windows.h"
#include "reports/meterlists/meterlistwindows.h"
#include "reports/support/reportwindowtestbase.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "support/testpaths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::meterlisttest;

namespace {

// The bh values must match the yybh codes of the seeded changes, since the printed list is
// expected to show these names for them.
bool seedReasons(Database &db)
{
    return db.exec(u"INSERT INTO hbyy (bh, yymc) VALUES ('01', '水表损坏'), ('02', '到期更换'), ('03', '其他')"_s);
}

} // namespace

// Drives the windows as a user would: each test seeds its own office, logs in, opens a window by
// its name, sets the dates and clicks cmd_run. Results are then read from the window itself: its
// temp dataset, its loaded report, its edit fields and the messages caught by a recorder.
class TestMeterListWindows : public tapbill::test::ReportWindowTestBase
{
    Q_OBJECT
public:
    TestMeterListWindows()
        : ReportWindowTestBase(registerMeterListWindows)
    {
    }

private slots:
    void aMissingDateRunsNothing_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("message");
        QTest::newRow("换表用户明细表") << u"Ttjafrm"_s << u"请输入换表统计日期！"_s;
        QTest::newRow("使用期已过的水表资料") << u"Ttjbfrm"_s << u"请输入统计日期！"_s;
        QTest::newRow("新装或换表用户资料") << u"Ttjcfrm"_s << u"请输入新装表统计日期！"_s;
        QTest::newRow("水表已使用时间统计表") << u"Ttjdfrm"_s << u"请输入统计日期！"_s;
        QTest::newRow("抄表机换表用户明细表") << u"Ttjefrm"_s << u"请输入换表统计日期！"_s;
    }

    // Runs each window twice, first without its last date and then with a full one, to show that
    // printing is opened by a completed run and not by the number of rows found.
    void aMissingDateRunsNothing()
    {
        QFETCH(QString, window);
        QFETCH(QString, message);
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        QVERIFY(t.logIn({}));
        // Has to be in place before the window opens, because the default dates checked below are
        // reckoned from this day.
        test::FixedClock clock(QDate(2013, 3, 10));
        auto w = t.open<Tmeterlistform>(window);
        QVERIFY(!w->cmd_print->isEnabled());
        // rq2 is null in a window that takes a single date; that one starts at today. A window
        // with a range starts 30 days back, here from 10 March to 8 February.
        QCOMPARE(w->rq1->date(), w->rq2 ? QDate(2013, 2, 8) : QDate(2013, 3, 10));
        (w->rq2 ? w->rq2 : w->rq1)->setDate(DbDateEdit::nullDate());
        test::MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{message});
        QVERIFY(!w->temp->isActive());
        QVERIFY(!w->cmd_print->isEnabled());
        // With its date the run goes; an empty result still opens printing.
        (w->rq2 ? w->rq2 : w->rq1)->setDate(QDate(1990, 1, 1));
        // In a single-date window this repeats the line above; in the others it makes a one-day
        // range. The earliest seeded date is 1 January 2005, so no seeded date falls on this day.
        w->rq1->setDate(QDate(1990, 1, 1));
        messages.clear();
        w->cmd_run->click();
        QVERIFY(w->temp->isActive());
        QVERIFY(w->cmd_print->isEnabled());
        // The message is checked just for an empty result, so a window whose list does find rows
        // still passes.
        if (w->temp->isEmpty())
            QCOMPARE(messages.texts(), QStringList{u"无要统计的资料！"_s});
    }

    void theTypeChoosesStatementAndTemplate()
    {
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        QVERIFY(t.logIn({}));
        auto w = t.open<Ttjcfrm>(u"Ttjcfrm"_s);
        w->rq1->setDate(QDate(2013, 2, 1));
        w->rq2->setDate(QDate(2013, 3, 1));
        test::MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(w->temp->recordCount(), 2); // installed 10 February and late on 1 March
        QVERIFY(w->report().loadedPath().endsWith(u"tjc.apt"_s));
        w->lb->setCurrentIndex(1);
        w->cmd_run->click();
        // 00000003 has a change date of 21 February but no mark; a count of 2 would mean that the
        // mark was ignored.
        QCOMPARE(w->temp->recordCount(), 1); // the changed meter of 20 February
        QCOMPARE(w->temp->value(u"code"_s).toString(), u"00000002"_s);
        // The two checks tell the templates apart, as a path ending in tjc1.apt does not end in
        // tjc.apt. The page rendered next therefore comes from the second template.
        QVERIFY(w->report().loadedPath().endsWith(u"tjc1.apt"_s));
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        const QString page = canvas.textStrings().join(u'|');
        QVERIFY2(page.contains(u"换表户"_s) && page.contains(u"2013"_s), qPrintable(page));
    }

    void theHandheldListPrintsItsDatesAndReasons()
    {
        TAPBILL_OPEN_OFFICE(t, seedMeters, seedReasons);
        QVERIFY(t.logIn({}));
        auto w = t.open<Ttjefrm>(u"Ttjefrm"_s);
        w->rq1->setDate(QDate(2013, 2, 1));
        w->rq2->setDate(QDate(2013, 2, 28));
        test::MessageRecorder messages;
        w->cmd_run->click();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        // 00000002 and 00000006. The other terminal changes drop out: 00000003 is approved and
        // 00000005 falls on 1 March.
        QCOMPARE(w->temp->recordCount(), 2);
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        const QString page = canvas.textStrings().join(u'|');
        // The two changes carry the reason codes 02 and 03, so the page has to show the names
        // seeded for them.
        for (const QString &shown : {u"到期更换"_s, u"其他"_s, u"00000002"_s, u"00000006"_s})
            QVERIFY2(page.contains(shown), qPrintable(shown + u" in "_s + page));
        QVERIFY2(page.contains(u"2013"_s), qPrintable(page));
    }

    void theRangesAreWrittenBack()
    {
        TAPBILL_OPEN_OFFICE(t, seedMeters);
        QVERIFY(t.logIn({}));
        auto w = t.open<Ttjafrm>(u"Ttjafrm"_s);
        w->rq1->setDate(QDate(2013, 2, 1));
        w->rq2->setDate(QDate(2013, 2, 28));
        w->zbxh3->setText(u"1010"_s);
        w->zbxh1->setCurrentText(u"1010"_s);
        test::MessageRecorder messages;
        w->cmd_run->click();
        // The run puts the filled bounds back into the fields: the short number is padded with
        // zeros to ten digits, and the empty upper fields take the lower values.
        QCOMPARE(w->zbxh3->text(), u"1010000000"_s);
        QCOMPARE(w->zbxh4->text(), u"1010000000"_s);
        QCOMPARE(w->zbxh2->currentText(), u"1010"_s);
        // Book 1010 alone would also bring 00000006 with 1010000001; the sequence range narrows
        // the result to one change.
        QCOMPARE(w->temp->recordCount(), 1);
        QCOMPARE(w->temp->value(u"code"_s).toString(), u"00000004"_s);
    }

};

QTEST_MAIN(TestMeterListWindows)
#include "test_meterlist_windows.moc"
