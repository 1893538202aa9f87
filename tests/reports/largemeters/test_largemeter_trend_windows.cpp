// The large-meter trend windows: the criteria as the procedures receive them, the history and chart
// that follow the list's current customer, the two chart styles, the move buttons, the red rows above
// the rated flow, and a failing procedure.

#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/largemeters/largemeter_procedures.h"
#include "reports/largemeters/largemeters_windows.h"
#include "reports/largemeters/largemetertrendforms.h"
#include "reports/support/reportwindowtest.h"
#include "reports/support/reportwindowtestbase.h"
#include "support/messagerecorder.h"
#include "support/numberlength.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "largemeteroffice.h"

#include <QCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

const QDate kToday(2024, 3, 31); // the criteria's dates: 2024-03-01 to 2024-03-31

// Both procedures record their arguments by position and find nothing.
void recordTrendCalls()
{
    // The recorder goes in under both procedure names, so the same test body can drive either
    // window.
    for (const QString &name : {u"FX_dbsl"_s, u"FX_dbLL"_s})
        recordCalls(name, {u"code"_s, u"hm"_s, u"zbxh"_s, u"maxsl"_s, u"sbxh"_s, u"dz"_s});
}

// The field of every row, without the padding of fixed-width columns.
QStringList trimmedColumn(DataSet *ds, const QString &field)
{
    QStringList out;
    // The check for an active data set makes a closed list answer with no rows, so a test can
    // compare it like an empty one.
    for (int row = 0; ds->isActive() && row < ds->recordCount(); ++row)
        out << ds->displayTextAt(row, ds->fieldIndex(field)).trimmed();
    return out;
}

QStringList lineValues(QLineSeries *s)
{
    QStringList out;
    // The y values alone are taken; x is the place along the axis. Small whole figures come out
    // without decimals, so 120.0 reads "120".
    for (const QPointF &p : s->points())
        out << QString::number(p.y());
    return out;
}

QStringList barValues(QBarSeries *s)
{
    QStringList out;
    // The sets are joined one after the other. The result follows the order of the readings as
    // long as one set holds them all.
    for (QBarSet *set : s->barSets())
        for (int i = 0; i < set->count(); ++i)
            out << QString::number(set->at(i));
    return out;
}

// setText() does not emit editingFinished, and click() on a button does not move the focus. What
// the tests see of filled-up numbers therefore comes from the run itself, not from leaving the
// box.
void fill(QLineEdit *box, const QString &text)
{
    box->setText(text);
}

} // namespace

class TestLargeMeterTrendWindows : public ReportWindowTestBase
{
    Q_OBJECT
public:
    // The base receives the two registering functions; the tests then open the windows by their
    // class names.
    TestLargeMeterTrendWindows()
        : ReportWindowTestBase(registerLargeMeterTrendWindows, registerLargeMeterTrendProcedures)
    {
    }

private slots:
    void opening()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedLargeMeterOffice);
        QVERIFY(t.logIn({}));
        auto s = t.open<TFX_dbslfrm>(u"TFX_dbslfrm"_s);
        auto l = t.open<TFX_dbllfrm>(u"TFX_dbllfrm"_s);
        QCOMPARE(s->windowTitle(), u"大表水量差异查询 "_s);
        QCOMPARE(l->windowTitle(), u"日均用水量超标用户资料"_s);
        // The range starts at the first of the month of the fixed clock's day and ends on that
        // day. Without the fixed clock these dates would change with the day of the test run.
        QCOMPARE(s->rq1->date(), QDate(2024, 3, 1));
        QCOMPARE(s->rq2->date(), kToday);
        // isVisibleTo() asks whether the box would show together with its window, so the answer
        // does not depend on the window itself being on screen.
        QVERIFY(s->f_qs->isVisibleTo(s.get()));
        QVERIFY(!l->f_qs->isVisibleTo(l.get()));
        QCOMPARE(s->chart->title(), u"日均用水量走势图"_s);
        QVERIFY(s->Series1->isVisible());
        QVERIFY(!s->Series2->isVisible());
        QCOMPARE(s->DBGridEh1->columnTitle(s->DBGridEh1->columnIndex(u"maxsl"_s)), u"最大水量差"_s);
        QCOMPARE(l->DBGridEh1->columnTitle(l->DBGridEh1->columnIndex(u"rysl"_s)), u"日流量"_s);
        // An index of -1 means that the grid has no such column: the changes belong to the other
        // window.
        QCOMPARE(l->DBGridEh1->columnIndex(u"maxsl"_s), -1);
        // Every area and book is offered, by its code.
        s->cbch->setKeyValue(u"01"_s);
        QCOMPARE(s->cbch->keyValue().toString(), u"01"_s);
    }

    // The nine arguments by position after 计算: dates, threshold, numbers filled, book, name pattern.
    void runArguments_data()
    {
        QTest::addColumn<bool>("overRated");
        QTest::addColumn<QStringList>("typed"); // code1, code2, zbxh1, zbxh2, hm, f_qs
        QTest::addColumn<QStringList>("passed"); // positions 3 to 9 as texts
        QTest::newRow("nothing typed") << false << QStringList{u""_s, u""_s, u""_s, u""_s, u""_s, u"0"_s}
            << QStringList{u"0"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"%%"_s};
        // Customer numbers are filled with zeros on the left to eight places, "123" to "00000123".
        // An upper number left out takes over the lower one, so the run looks for that one
        // customer.
        QTest::newRow("a short number, upper bound taken from it")
            << false << QStringList{u"123"_s, u""_s, u""_s, u""_s, u""_s, u"15"_s}
            << QStringList{u"15"_s, u"00000123"_s, u"00000123"_s, u""_s, u""_s, u""_s, u"%%"_s};
        // The copying works in one direction only: an upper number alone is filled, but the lower
        // one stays open.
        QTest::newRow("only the upper number") << false << QStringList{u""_s, u"77"_s, u""_s, u""_s, u""_s, u"0"_s}
            << QStringList{u"0"_s, u""_s, u"00000077"_s, u""_s, u""_s, u""_s, u"%%"_s};
        // Sequence numbers are filled on the right to ten places, unlike customer numbers, because
        // their front part is the book: "1010" becomes "1010000000". The upper bound again takes
        // over the lower one.
        QTest::newRow("a book's sequence number")
            << false << QStringList{u""_s, u""_s, u"1010"_s, u""_s, u""_s, u"0"_s}
            << QStringList{u"0"_s, u""_s, u""_s, u"1010000000"_s, u"1010000000"_s, u""_s, u"%%"_s};
        // Ten characters are already the full length, so the upper number passes unchanged while
        // "0101" is filled.
        QTest::newRow("both sequence numbers, long ones as typed")
            << false << QStringList{u""_s, u""_s, u"0101"_s, u"0201000002"_s, u""_s, u"0"_s}
            << QStringList{u"0"_s, u""_s, u""_s, u"0101000000"_s, u"0201000002"_s, u""_s, u"%%"_s};
        QTest::newRow("a part of the name") << false << QStringList{u""_s, u""_s, u""_s, u""_s, u"大表"_s, u"0"_s}
            << QStringList{u"0"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"%大表%"_s};
        // The box holds 40, yet "0" is passed. opening() shows that this window keeps the box
        // hidden, so its content must not reach the procedure.
        QTest::newRow("the rated-flow window passes no threshold")
            << true << QStringList{u"9"_s, u""_s, u""_s, u""_s, u""_s, u"40"_s}
            << QStringList{u"0"_s, u"00000009"_s, u"00000009"_s, u""_s, u""_s, u""_s, u"%%"_s};
    }
    void runArguments()
    {
        QFETCH(bool, overRated);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, passed);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedLargeMeterOffice);
        QVERIFY(t.logIn({}));
        // The recorders have to be in place before the click, or the run would reach the real
        // procedures and g_calls would stay empty.
        recordTrendCalls();
        // Both windows are opened as their common base form, which holds the criteria boxes used
        // here.
        auto w = t.open<TFX_trendform>(overRated ? u"TFX_dbllfrm"_s : u"TFX_dbslfrm"_s);
        fill(w->code1, typed[0]);
        fill(w->code2, typed[1]);
        fill(w->zbxh1, typed[2]);
        fill(w->zbxh2, typed[3]);
        fill(w->hm, typed[4]);
        fill(w->f_qs, typed[5]);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{});
        QCOMPARE(g_calls.size(), 1);
        const QVariantList args = g_calls.first();
        QCOMPARE(args.value(0).toDate(), QDate(2024, 3, 1));
        QCOMPARE(args.value(1).toDate(), kToday);
        QStringList got;
        for (int i = 2; i < 9; ++i) {
            // toString() turns a null variant into an empty text, so the comparison below could
            // not tell a null argument from an empty one.
            QVERIFY2(!args.value(i).isNull(), qPrintable(u"argument %1 is null"_s.arg(i + 1)));
            got << args.value(i).toString();
        }
        QCOMPARE(got, passed);
        // The boxes show the numbers as searched.
        QCOMPARE(w->code1->text(), passed[1]);
        QCOMPARE(w->code2->text(), passed[2]);
        QCOMPARE(w->zbxh1->text(), passed[3]);
        QCOMPARE(w->zbxh2->text(), passed[4]);
    }

    // Both windows fill a typed number to the office's number length, whatever the fill switch says:
    // the customer stored under a shorter or a longer number than eight is found.
    void numbersOfTheOfficesLength_data()
    {
        QTest::addColumn<bool>("overRated");
        QTest::addColumn<int>("codelen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("changes, codelen 6") << false << 6 << u"000101"_s;
        QTest::newRow("changes, codelen 10") << false << 10 << u"0000000101"_s;
        QTest::newRow("above the rated flow, codelen 6") << true << 6 << u"000101"_s;
        QTest::newRow("above the rated flow, codelen 10") << true << 10 << u"0000000101"_s;
    }
    void numbersOfTheOfficesLength()
    {
        QFETCH(bool, overRated);
        QFETCH(int, codelen);
        QFETCH(QString, stored);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedLargeMeterOffice, [&](Database &db) {
            // The number changes in jmda and cb_db together. With one table left out, the customer
            // would lose the readings that are found through the code.
            return setNumberLength(db, codelen, false) && renumberIn(db, u"00000101"_s, stored, {u"jmda"_s, u"cb_db"_s});
        });
        QVERIFY(t.logIn({}));
        auto w = t.open<TFX_trendform>(overRated ? u"TFX_dbllfrm"_s : u"TFX_dbslfrm"_s);
        fill(w->code1, u"101"_s);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{});
        QCOMPARE(w->code1->text(), stored);
        QCOMPARE(w->code2->text(), stored);
        // Finding exactly this customer shows that "101" was filled to the office's length: to
        // 000101 with codelen 6 and to 0000000101 with codelen 10. Filled to eight places it would
        // match neither.
        QCOMPARE(trimmedColumn(w->tmp, u"code"_s), QStringList{stored});
        QCOMPARE(trimmedColumn(w->tmp, u"hm"_s), QStringList{u"大表甲"_s});
        // The history is looked up by the same number, so it has to find the renumbered readings
        // as well.
        QCOMPARE(trimmedColumn(w->tmpcb, u"rysl"_s), (QStringList{u"120"_s, u"90"_s}));
    }

    void emptyDateRunsNothing_data()
    {
        QTest::addColumn<bool>("from");
        QTest::newRow("从 empty") << true;
        QTest::newRow("到 empty") << false;
    }
    void emptyDateRunsNothing()
    {
        QFETCH(bool, from);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedLargeMeterOffice);
        QVERIFY(t.logIn({}));
        recordTrendCalls();
        auto w = t.open<TFX_dbslfrm>(u"TFX_dbslfrm"_s);
        fill(w->code1, u"5"_s);
        (from ? w->rq1 : w->rq2)->setDate(DbDateEdit::nullDate());
        MessageRecorder messages;
        w->cmd_run->click();
        // One missing date is enough to stop the run, whichever end it is.
        QCOMPARE(messages.texts(), QStringList{u"请输入统计日期！"_s});
        QVERIFY(g_calls.isEmpty());
        // The number is still "5", not filled up: the dates are checked before the boxes are
        // touched.
        QCOMPARE(w->code1->text(), u"5"_s);
        QVERIFY(!w->tmp->isActive());
    }

    // After a run the history and the chart follow the list, by the buttons and by the list itself.
    void followingTheList()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedLargeMeterOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TFX_dbslfrm>(u"TFX_dbslfrm"_s);
        MessageRecorder messages;
        w->cmd_run->click();
        QCOMPARE(messages.texts(), QStringList{});
        QCOMPARE(trimmedColumn(w->tmp, u"code"_s),
                 (QStringList{u"00000102"_s, u"00000101"_s, u"00000103"_s, u"00000104"_s}));
        // The order is by the change, largest first, and not by number. The list position is
        // therefore the rank shown as 名次 in the chart title.
        QCOMPARE(trimmedColumn(w->tmp, u"maxsl"_s), (QStringList{u"70"_s, u"30"_s, u"2"_s, u"0"_s}));
        // The first customer: the reading late on the last day belongs to the range.
        QCOMPARE(w->chart->title(), u"名次：1   抄表序号：0101000002  户名：大表乙走势图"_s);
        QCOMPARE(trimmedColumn(w->tmpcb, u"rysl"_s), (QStringList{u"80"_s, u"150"_s}));
        // ts counts the days since the previous reading. 乙's first reading has no scbrq and stays
        // blank; from 10 to 31 March makes 21.
        QCOMPARE(trimmedColumn(w->tmpcb, u"ts"_s), (QStringList{u""_s, u"21"_s}));
        QCOMPARE(w->DBEdit2->text(), u"大表乙"_s);

        w->cmd_next->click();
        QCOMPARE(w->chart->title(), u"名次：2   抄表序号：0101000001  户名：大表甲走势图"_s);
        QCOMPARE(trimmedColumn(w->tmpcb, u"rysl"_s), (QStringList{u"120"_s, u"90"_s}));
        // From 20 February to 5 March is 14 days in a leap year. From 5 March 09:00 to 20 March
        // 08:00 is an hour short of 15 full days but still 15 by the calendar.
        QCOMPARE(trimmedColumn(w->tmpcb, u"ts"_s), (QStringList{u"14"_s, u"15"_s}));
        QCOMPARE(lineValues(w->Series1), (QStringList{u"120"_s, u"90"_s}));
        // The bars are filled along with the line although they are hidden in this style, so
        // changing the style needs no new query.
        QCOMPARE(barValues(w->Series2), (QStringList{u"120"_s, u"90"_s}));
        QCOMPARE(w->axisX->categoriesLabels(), (QStringList{u"2024-03-05"_s, u"2024-03-20"_s}));
        QCOMPARE(w->DBEdit4->text(), u"甲路1号"_s);

        // Moving in the list itself; the readings outside the range stay out.
        w->tmp->setRecNo(4);
        QCOMPARE(w->chart->title(), u"名次：4   抄表序号：0201000002  户名：大表丁走势图"_s);
        // 丁's 300 on 29 February and 500 at midnight on 1 April would show up here if the history
        // used a wider range than the list.
        QCOMPARE(trimmedColumn(w->tmpcb, u"rysl"_s), QStringList{u"100"_s});
        QCOMPARE(lineValues(w->Series1), QStringList{u"100"_s});
    }

    // The move buttons: nothing before a run; past either end the button pressed disables itself.
    void moveButtons()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedLargeMeterOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TFX_dbslfrm>(u"TFX_dbslfrm"_s);
        // The list is still closed at this point. The buttons must neither open it nor change the
        // chart title.
        w->cmd_next->click();
        w->cmd_prior->click();
        QVERIFY(!w->tmp->isActive());
        QCOMPARE(w->chart->title(), u"日均用水量走势图"_s);

        w->code1->setText(u"00000101"_s);
        w->code2->setText(u"00000102"_s);
        w->cmd_run->click();
        // The two numbers keep 乙 and 甲, in that order because 70 comes before 30, and the run
        // starts on 乙.
        QCOMPARE(w->tmp->recordCount(), 2);
        w->cmd_next->click(); // to the last
        w->cmd_next->click(); // runs off the end, stays
        // Running off the end leaves the record at 2 and the button usable; the next press finds
        // the end already reached and switches it off.
        QVERIFY(w->cmd_next->isEnabled());
        w->cmd_next->click(); // already past the end
        QVERIFY(!w->cmd_next->isEnabled());
        QVERIFY(w->cmd_prior->isEnabled());
        QCOMPARE(w->tmp->recNo(), 2);
        w->cmd_prior->click();
        // Moving back makes the other button usable again, and one press is enough to go from
        // record 2 to 1, although the end had been passed.
        QVERIFY(w->cmd_next->isEnabled());
        QCOMPARE(w->tmp->recNo(), 1);
        QCOMPARE(w->chart->title(), u"名次：1   抄表序号：0101000002  户名：大表乙走势图"_s);
    }

    // A customer's scale comes from that customer's readings alone, not from the customers looked at
    // before: nice numbers change the tick count they start from.
    void scaleOfOneCustomerOnly()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedLargeMeterOffice, [](Database &db) {
            // With the same figure in every reading, each customer has the same highest value. A
            // scale that differs between them can only come from the customer shown before.
            return db.exec(u"UPDATE cb_db SET rysl = 194"_s);
        });
        QVERIFY(t.logIn({}));
        auto w = t.open<TFX_dbslfrm>(u"TFX_dbslfrm"_s);
        w->cmd_run->click();
        QVERIFY(w->tmp->recordCount() >= 2);
        // The limits and the tick count are compared together, because a tick count left over from
        // the last customer would change the steps even where the limits agree.
        const auto scale = [&] {
            return QList<qreal>{w->axisY->min(), w->axisY->max(), qreal(w->axisY->tickCount())};
        };
        const QList<qreal> first{0, 300, 4}; // 194 and a margin, in steps of 100
        QCOMPARE(scale(), first);
        w->cmd_next->click();
        QCOMPARE(scale(), first);
        // Going back draws a customer for the second time, which would show a scale that grows
        // with each redraw.
        w->cmd_prior->click();
        QCOMPARE(scale(), first);
    }

    // A year of readings cannot show every date under the chart: at most twelve are written, each under
    // its own reading, the first reading's always; a day read twice keeps two places.
    void dateLabels_data()
    {
        QTest::addColumn<int>("extraDays");
        // With the two seeded readings this makes 32 for 甲, far more than the labels allowed. 5
        // and 20 March are each read twice.
        QTest::newRow("every day of March") << 30;
        // Seven readings, few enough for a label each. 5 March is read at 09:00 and again at
        // 10:00.
        QTest::newRow("a few readings, one day read twice") << 5;
    }
    void dateLabels()
    {
        QFETCH(int, extraDays);
        FixedClock clock(kToday);
        // The added readings are taken at 10:00, so they never fall on the same moment as 甲's
        // seeded ones at 09:00 and 08:00.
        TAPBILL_OPEN_OFFICE(t, seedLargeMeterOffice, [extraDays](Database &db) {
            for (int day = 1; day <= extraDays; ++day)
                if (!db.exec(u"INSERT INTO cb_db (code, cbrq, scbrq, rysl, srysl, sbxh) "
                             u"VALUES ('00000101', :cbrq, NULL, :rysl, 0, '50')"_s,
                             {{u"cbrq"_s, QDateTime(QDate(2024, 3, day), QTime(10, 0))}, {u"rysl"_s, 10 + day}}))
                    return false;
            return true;
        });
        QVERIFY(t.logIn({}));
        auto w = t.open<TFX_dbslfrm>(u"TFX_dbslfrm"_s);
        w->cmd_run->click();
        // 甲 is not the first record: the largest change added is 40, from 0 to 10 + 30, and 乙's 70
        // stays ahead. The eof() check ends the loop if 甲 is missing from the list.
        while (w->tmp->value(u"code"_s).toString().trimmed() != u"00000101"_s && !w->tmp->eof())
            w->cmd_next->click();
        const int rows = w->tmpcb->recordCount();
        QCOMPARE(rows, extraDays + 2);
        QCOMPARE(w->Series1->count(), rows);
        const QStringList labels = w->axisX->categoriesLabels();
        QVERIFY(labels.size() <= 12);
        // The lower limit keeps the chart from writing too few dates: at least 10 for the 32
        // readings, and all 7 for the short history.
        QVERIFY(labels.size() >= std::min(rows, 10));
        QStringList expected;
        for (const QString &label : labels) {
            // The end value of a label is its place on the axis and equals the row of its reading
            // in tmpcb. Looking the date up by that row proves that the label stands under its own
            // reading.
            const int row = int(w->axisX->endValue(label));
            expected << w->tmpcb->valueAt(row, u"cbrq"_s).toDate().toString(Qt::ISODate);
        }
        QCOMPARE(int(w->axisX->endValue(labels.first())), 0);
        QStringList trimmed;
        // Labels may carry blanks around the date, so they are trimmed before the comparison with
        // plain dates.
        for (const QString &label : labels)
            trimmed << label.trimmed();
        QCOMPARE(trimmed, expected);
        // Taken untrimmed, the labels have to differ. QCategoryAxis needs unique labels, so a day
        // read twice cannot use the same text for both places.
        QCOMPARE(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size());
    }

    void chartStyle_data()
    {
        QTest::addColumn<bool>("withData");
        QTest::newRow("with a history") << true;
        QTest::newRow("before any run") << false;
    }
    void chartStyle()
    {
        QFETCH(bool, withData);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedLargeMeterOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TFX_dbllfrm>(u"TFX_dbllfrm"_s);
        if (withData)
            w->cmd_run->click();
        // The title and the line's values are kept from before the first change of style, to show
        // that switching there and back alters neither.
        const QString title = w->chart->title();
        const QStringList line = lineValues(w->Series1);
        w->cxComboBox1->setCurrentIndex(1);
        QVERIFY(!w->Series1->isVisible());
        QVERIFY(w->Series2->isVisible());
        w->cxComboBox1->setCurrentIndex(0);
        QVERIFY(w->Series1->isVisible());
        QVERIFY(!w->Series2->isVisible());
        QCOMPARE(w->chart->title(), title);
        QCOMPARE(lineValues(w->Series1), line);
        // Makes sure that the two cases really differ: after a run there are values to lose,
        // before a run there are none.
        QCOMPARE(line.isEmpty(), !withData);
        if (!withData)
            QCOMPARE(title, u"日均用水量走势图"_s);
    }

    // Over the rated flow: the customers and their figures, the title, and which history rows are red.
    void ratedFlow_data()
    {
        QTest::addColumn<int>("recNo");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("rysl");
        QTest::addColumn<QList<bool>>("red");
        // The rated flow is 100, so 120 is red and 90 is not. The list holds 甲 for the one reading
        // above, but the history shows both.
        QTest::newRow("above the rated flow, then below it")
            << 1 << u"0101000001 大表甲走势图"_s << QStringList{u"120"_s, u"90"_s} << QList<bool>{true, false};
        QTest::newRow("no average before, then above")
            << 2 << u"0101000002 大表乙走势图"_s << QStringList{u"80"_s, u"150"_s} << QList<bool>{false, true};
        // Without a rated flow the 5 is compared with 0 and turns red, in line with the list,
        // which includes 丙 for the same reason.
        QTest::newRow("a calibre without rated flow")
            << 3 << u"0201000001 大表丙走势图"_s << QStringList{u"5"_s} << QList<bool>{true};
    }
    void ratedFlow()
    {
        QFETCH(int, recNo);
        QFETCH(QString, title);
        QFETCH(QStringList, rysl);
        QFETCH(QList<bool>, red);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedLargeMeterOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TFX_dbllfrm>(u"TFX_dbllfrm"_s);
        w->cmd_run->click();
        QCOMPARE(trimmedColumn(w->tmp, u"code"_s), (QStringList{u"00000101"_s, u"00000102"_s, u"00000103"_s}));
        QCOMPARE(trimmedColumn(w->tmp, u"rysl"_s), (QStringList{u"120"_s, u"150"_s, u"5"_s}));
        // Moving the record alone has to refresh the history and the title; no button is pressed.
        w->tmp->setRecNo(recNo);
        QCOMPARE(w->chart->title(), title);
        QCOMPARE(trimmedColumn(w->tmpcb, u"rysl"_s), rysl);
        QList<bool> got;
        // The colour is asked row by row from the history grid, so the test covers what the user
        // sees and not just the rule behind it.
        for (int row = 0; row < w->tmpcb->recordCount(); ++row)
            got << (w->DBGridEh2->rowTextColor(row) == QColor(Qt::red));
        QCOMPARE(got, red);
    }

    // The rated rule against 丁's reading that equals its rated flow, seen through the window.
    void equalToRatedFlowIsNotRed()
    {
        FixedClock clock(kToday);
        // Both of 甲's readings are set to exactly 100. 甲 then drops out of the list, as 丁 with its
        // 100 already does; a comparison with "at least" would keep both.
        TAPBILL_OPEN_OFFICE(t, seedLargeMeterOffice, [](Database &db) {
            return db.exec(u"UPDATE cb_db SET rysl = 100 WHERE code = '00000101'"_s);
        });
        QVERIFY(t.logIn({}));
        auto w = t.open<TFX_dbllfrm>(u"TFX_dbllfrm"_s);
        w->cmd_run->click();
        QCOMPARE(trimmedColumn(w->tmp, u"code"_s), (QStringList{u"00000102"_s, u"00000103"_s}));
    }

    void failingProcedure()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedLargeMeterOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TFX_dbslfrm>(u"TFX_dbslfrm"_s);
        // A good run comes first, so that there is a list, a history and a chart for the failing
        // run to clear.
        w->cmd_run->click();
        QVERIFY(w->tmpcb->isActive());
        // The failing version is added under the same name with the parameters already registered,
        // so the window's call still fits and the failure comes from the procedure itself.
        ProcedureRegistry::instance().add(u"FX_dbsl"_s, ProcedureRegistry::instance().parameters(u"FX_dbsl"_s),
                                          [](Database &, const ProcParams &, ProcResult &, QString &e) {
                                              e = u"统计失败"_s;
                                              return false;
                                          });
        MessageRecorder messages;
        w->cmd_run->click();
        QString shown;
        // The error text may stand in the message or in its detail, so both are joined before the
        // search.
        for (const MessageRequest &r : messages.requests())
            shown += r.text + u"\n"_s + r.detail;
        QVERIFY2(shown.contains(u"统计失败"_s), qPrintable(shown));
        // After a failure nothing of the earlier run may stay beside the error: list and history
        // are closed, the line is empty and the title is back to the one shown before a run.
        QVERIFY(!w->tmp->isActive());
        QVERIFY(!w->tmpcb->isActive());
        QVERIFY(w->Series1->points().isEmpty());
        QCOMPARE(w->chart->title(), u"日均用水量走势图"_s);
        // The buttons do nothing on a closed list.
        w->cmd_next->click();
        QVERIFY(!w->tmp->isActive());
    }

    // Pictures of the window in both chart styles, for looking at (saved in the temporary folder).
    void pictures()
    {
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedLargeMeterOffice);
        QVERIFY(t.logIn({}));
        auto w = t.open<TFX_dbslfrm>(u"TFX_dbslfrm"_s);
        w->resize(1400, 900);
        w->cmd_run->click();
        // The second customer is 甲, whose two readings give the line something to draw.
        w->cmd_next->click();
        for (int style : {0, 1}) {
            w->cxComboBox1->setCurrentIndex(style);
            QTest::qWait(50); // the chart's scene lays out its items in the event loop
            const QImage shot = w->grab().toImage();
            QVERIFY(!shot.isNull());
            // The name carries the style and the kind of database, so pictures taken on different
            // databases do not overwrite each other.
            shot.save(QDir::temp().filePath(u"largemeter_trend_%1_%2.png"_s.arg(style).arg(
                t.db()->kind() == Database::Kind::SQLite ? u"sqlite"_s : u"pg"_s)));
        }
    }
};

// These tests open real widgets and charts, so a full QApplication is needed, unlike in the tests
// of the procedures and rules.
QTEST_MAIN(TestLargeMeterTrendWindows)
#include "test_largemeter_trend_windows.moc"
