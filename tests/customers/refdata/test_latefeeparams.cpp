/*
 * Checks the late-fee parameter window, which edits a single fixed row, and the waived-days
 * window, which keeps one row per month. Each test opens an office, logs in with the window's
 * right code and works through the buttons, then reads the tables by SQL. As in the other code
 * windows, cmd_new saves once a row is being edited. Focus is checked and moved on purpose, since
 * leaving or entering a box can change its value.
 */
#include "core/forms/dbspinedit.h"
#include "customers/refdata/latefee.h"
#include "platform/data/datasource.h"
#include "platform/data/money.h"
#include "core/forms/codetableform.h"
#include "customers/refdata/refdata_windows.h"
#include "support/modalanswer.h"
#include "support/officefixture.h"
#include "support/messagerecorder.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using test::ModalAnswer;
using test::Opened;

namespace {

// Replaces the day by real key presses instead of setValue. An empty text leaves the box blank, a
// state setValue could not produce. The focus stays in the box afterwards.
void typeDay(QSpinBox *day, const QString &text)
{
    day->setFocus();
    // A spin box keeps its text in an inner line edit, and the keys have to be sent to that.
    QLineEdit *line = day->findChild<QLineEdit *>();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    if (!text.isEmpty())
        QTest::keyClicks(line, text);
}

} // namespace

class TestLateFeeParams : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerReferenceWindows(); }

    void parameterWindow()
    {
        TAPBILL_OPEN_OFFICE(t);
        QVERIFY(t.logIn({{u"C080"_s, test::AllRights}}));
        Opened<Tsfrqsetfrm> w(u"Tsfrqsetfrm"_s);
        // The one row is changed here, never added, deleted or printed.
        QVERIFY(!w->cmd_new->isEnabled());
        QVERIFY(w->cmd_edit->isEnabled());
        QVERIFY(!w->cmd_delete->isVisible());
        QVERIFY(!w->cmd_printer->isVisible());
        // The day a new office starts with; the refused saves below expect to find it unchanged.
        QCOMPARE(w->day->value(), 15);
        QVERIFY(!w->day->isEnabled());
        QVERIFY(!w->a7->isEnabled());
        QVERIFY(!w->a6->isEnabled());
        QVERIFY(w->a6Fixed->isChecked());

        w->cmd_edit->click();
        QVERIFY(w->day->isEnabled());
        QVERIFY(w->cmd_new->isEnabled()); // as Save
        QCOMPARE(QApplication::focusWidget(), w->a2);
        // A typed day is forgotten when the box is left and entered again.
        typeDay(w->day, u"7"_s);
        // The focus has to leave and come back: after both moves the box shows the stored 15
        // again, not the typed 7.
        w->a2->setFocus();
        w->day->setFocus();
        QCOMPARE(w->day->value(), 15);
    }

    void savingTheDay_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");

        // The day is stored as text, and 5 must not become 05.
        QTest::newRow("one digit, no leading zero") << u"5"_s << QString() << u"5"_s;
        QTest::newRow("two digits") << u"28"_s << QString() << u"28"_s;
        // Zero and an empty box share one message, and both leave the stored 15 alone.
        QTest::newRow("empty day") << QString() << u"计算日期设置有误！"_s << u"15"_s;
        QTest::newRow("day zero") << u"0"_s << u"计算日期设置有误！"_s << u"15"_s;
    }

    void savingTheDay()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TAPBILL_OPEN_OFFICE(t);
        QVERIFY(t.logIn({{u"C080"_s, test::AllRights}}));
        Opened<Tsfrqsetfrm> w(u"Tsfrqsetfrm"_s);
        test::MessageRecorder messages;
        w->cmd_edit->click();
        test::fill(w->a2, u"0.003"_s);
        test::fill(w->a5, u"1"_s);
        // Typed last, so that the focus is still in the day box at Save; moving on and returning
        // would bring the old day back.
        typeDay(w->day, typed);
        w->cmd_new->click();
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(t->scalar(u"SELECT a1 FROM cnjrq"_s).toString().trimmed(), stored);
        // Saving changes the one row and must never add a second, whether it is accepted or
        // refused.
        QCOMPARE(test::rowCount(*t.db(), u"cnjrq"_s), 1);
        if (message.isEmpty()) {
            QCOMPARE(w->EditMode, u"S"_s);
            QVERIFY(!w->day->isEnabled());
            // 30 raw units stand for 0.003, so one unit is 0.0001; counting in cents would lose
            // this rate.
            QCOMPARE(Money::fromVariant(t->scalar(u"SELECT a2 FROM cnjrq"_s)), Money::fromRaw(30));
            QCOMPARE(Money::fromVariant(t->scalar(u"SELECT a5 FROM cnjrq"_s)), Money::fromYuan(1));
        } else {
            QCOMPARE(w->EditMode, u"M"_s);
            // After a refusal the row is still being edited, so the operator can correct the day
            // and save again.
            QCOMPARE(w.list()->state(), DataSet::State::Edit);
            QCOMPARE(QApplication::focusWidget(), w->a2);
        }
    }

    void waivedDays_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("month"); // 0: none chosen
        QTest::addColumn<QString>("message");

        QTest::newRow("a new month") << u"2010"_s << 5 << QString();
        QTest::newRow("a month that has its row") << u"2010"_s << 4 << u"此月份资料已存在！"_s;
        QTest::newRow("no year") << QString() << 4 << u"所属年份不能为空！"_s;
        QTest::newRow("no month") << u"2010"_s << 0 << u"所属月份不能为空！"_s;
    }

    void waivedDays()
    {
        QFETCH(QString, year);
        QFETCH(int, month);
        QFETCH(QString, message);
        TAPBILL_OPEN_OFFICE(t);
        // April 2010 with 3 days serves both as the duplicate to run into and as the earlier month
        // in the sums below.
        QVERIFY(t->exec(u"INSERT INTO cnjts (cyear, cmonth, ts, cny) VALUES (2010, 4, 3, '201004')"_s));
        QVERIFY(t.logIn({{u"C090"_s, test::AllRights}}));
        Opened<Tcnjtsfrm> w(u"Tcnjtsfrm"_s);
        test::MessageRecorder messages;
        w->cmd_new->click();
        QCOMPARE(QApplication::focusWidget(), w->rq1); // the code box hands on to the start date
        test::fill(w->cxedit, u"2"_s);
        test::fill(w->cyear, year);
        // With 0 the month box is left as the new row set it up, which gives the case with no
        // month chosen.
        if (month > 0)
            w->cmonth->setKeyValue(month);
        w->cmd_new->click();
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Every refusal leaves the seeded row alone in the table and the new one waiting in insert
        // state.
        if (!message.isEmpty()) {
            QCOMPARE(w->EditMode, u"N"_s);
            QCOMPARE(w.list()->state(), DataSet::State::Insert);
            QCOMPARE(test::rowCount(*t.db(), u"cnjts"_s), 1);
            return;
        }
        QCOMPARE(test::rowCount(*t.db(), u"cnjts"_s), 2);
        // The column cny is not typed: it is put together on saving from year and month, with the
        // month padded to two digits, so 2010 and 5 give 201005. The padding lets these texts
        // compare in calendar order.
        QCOMPARE(t->scalar(u"SELECT cny FROM cnjts WHERE cmonth = 5"_s).toString(), u"201005"_s);
        // The days waived from a month onward count that month and the later ones, not earlier ones.
        QCOMPARE(t->scalar(u"SELECT COALESCE(SUM(ts), 0) FROM cnjts WHERE cny >= :c"_s, {{u"c"_s, u"201004"_s}})
                     .toInt(),
                 5);
        // From April on the sum is 3 + 2 = 5; from May on only the new 2 days are left.
        QCOMPARE(t->scalar(u"SELECT COALESCE(SUM(ts), 0) FROM cnjts WHERE cny >= :c"_s, {{u"c"_s, u"201005"_s}})
                     .toInt(),
                 2);
    }

    // The month's own row may be saved again.
    void editingAMonthKeepsIt()
    {
        TAPBILL_OPEN_OFFICE(t);
        QVERIFY(t->exec(u"INSERT INTO cnjts (cyear, cmonth, ts, cny) VALUES (2010, 4, 3, '201004')"_s));
        QVERIFY(t.logIn({{u"C090"_s, test::AllRights}}));
        Opened<Tcnjtsfrm> w(u"Tcnjtsfrm"_s);
        test::MessageRecorder messages;
        w->cmd_edit->click();
        QCOMPARE(QApplication::focusWidget(), w->cxedit);
        // Year and month stay as they are, so the check for an existing month must not count the
        // row being edited.
        test::fill(w->cxedit, u"6"_s);
        test::fill(w->meno, u"清明"_s);
        w->cmd_new->click();
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(w->EditMode, u"S"_s);
        QCOMPARE(t->scalar(u"SELECT ts FROM cnjts"_s).toInt(), 6);
        QCOMPARE(t->scalar(u"SELECT cny FROM cnjts"_s).toString(), u"201004"_s);
    }

    // The year box steps within its range and brings a typed year back into it when left.
    void yearBoxRange()
    {
        TAPBILL_OPEN_OFFICE(t);
        QVERIFY(t.logIn({{u"C090"_s, test::AllRights}}));
        Opened<Tcnjtsfrm> w(u"Tcnjtsfrm"_s);
        w->cmd_new->click();
        // 2050 is the upper end: Up leaves it there, and Down gives 2049.
        test::fill(w->cyear, u"2050"_s);
        QTest::keyClick(w->cyear, Qt::Key_Up);
        QCOMPARE(w->cyear->text(), u"2050"_s);
        QTest::keyClick(w->cyear, Qt::Key_Down);
        QCOMPARE(w->cyear->text(), u"2049"_s);
        test::fill(w->cyear, u"1800"_s);
        // Leaving the box is what corrects the year: 1800 is raised to the lower end, 1900, and
        // the field behind the box must receive the corrected value too.
        w->rq1->setFocus();
        QCOMPARE(w->cyear->text(), u"1900"_s);
        QCOMPARE(w.list()->fieldByName(u"cyear"_s).asInteger(), 1900);
    }
};

QTEST_MAIN(TestLateFeeParams)
#include "test_latefeeparams.moc"
