// The criteria panel of the search windows: how its boxes fill, enable and read into a criteria value.

#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "platform/data/clock.h"
#include "support/testclock.h"
#include "support/windowtest.h"
#include "platform/data/dataset.h"
#include "platform/widgets/dbeditors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

using namespace tapbill;
using tapbill::test::FixedClock;
using tapbill::test::tabAway;
using namespace Qt::StringLiterals;

namespace {

// The first key carries a trailing blank on purpose: ticks() selects "1 " and expects the criteria
// to hold "1". Without the blank here and there, nothing would check that lookup keys are trimmed.
ProcResult kindRows()
{
    ProcResult r;
    r.columns = {u"lb"_s, u"yhlb"_s};
    r.addRow({u"1 "_s, u"居民生活用水"_s});
    r.addRow({u"2"_s, u"行政事业用水"_s});
    return r;
}

} // namespace

// Qt Test runs each test slot once per row of the slot with the same name plus _data, so the tests
// share no state: every run builds its own widget, builder and panel. The columns are matched by
// name and type, so renaming or retyping one in addColumn needs the same change in the matching
// QFETCH.
class TestCriteriaPanel : public QObject
{
    Q_OBJECT
private slots:
    // A customer number is zero-filled when the operator leaves its box, and again when the criteria
    // are taken (a number pasted and searched without leaving the box).
    void customerNumbers_data()
    {
        QTest::addColumn<int>("codelen");
        QTest::addColumn<bool>("lauto");
        QTest::addColumn<bool>("always");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filled");

        QTest::newRow("filled to eight") << 8 << true << false << u"123"_s << u"00000123"_s;
        // The blanks go before the zeros are counted: " 1 " becomes "1", then nine zeros are put
        // in front to reach ten characters.
        QTest::newRow("filled to ten") << 10 << true << false << u" 1 "_s << u"0000000001"_s;
        QTest::newRow("office fills nothing") << 8 << false << false << u"123"_s << u"123"_s;
        // CodeFill::Always outweighs an lauto of false; the row above has the same number and rule
        // without it and stays "123".
        QTest::newRow("a list that always fills") << 8 << false << true << u"123"_s << u"00000123"_s;
        QTest::newRow("full length kept") << 8 << true << false << u"12345678"_s << u"12345678"_s;
        QTest::newRow("empty stays empty") << 8 << true << false << QString() << QString();
        // Blanks count as no number at all, so the result is empty and not eight zeros, which
        // would search for a customer.
        QTest::newRow("blanks only") << 8 << true << false << u"   "_s << QString();
    }
    // The two boxes take the two routes to a filled number: the lower one is left with the tab
    // key, the upper one is only read by take().
    void customerNumbers()
    {
        QFETCH(int, codelen);
        QFETCH(bool, lauto);
        QFETCH(bool, always);
        QFETCH(QString, typed);
        QFETCH(QString, filled);

        // Declared before the builder and the panel, which are given its address, so that it is
        // destroyed after them.
        QWidget area;
        FormBuilder b(&area, nullptr, 2);
        CriteriaPanel panel(&area);
        panel.setCodeRule(codelen, lauto);
        if (always)
            panel.setCodeFill(CriteriaPanel::CodeFill::Always);
        const CriteriaPanel::Range codes = panel.codeRange(b, u"用户编号:从"_s);
        QCOMPARE(codes.from->objectName(), u"code1"_s);
        QCOMPARE(codes.to->objectName(), u"code2"_s);
        panel.open();
        QCOMPARE(codes.from->maxLength(), codelen);

        // A box the window limited itself keeps its limit.
        codes.to->setMaxLength(10);
        // A second open() must not put the code length back over a limit set by hand. Only the
        // rows with a length of eight can show this, as the other row's length is itself ten.
        panel.open();
        QCOMPARE(codes.to->maxLength(), 10);

        codes.from->setText(typed);
        tabAway(codes.from);
        QCOMPARE(codes.from->text(), filled);

        // No tabAway here, so take() has to do the filling and also write it back to the box. The
        // box now accepts ten characters, yet "123" still becomes "00000123" under the
        // eight-character rule: the fill length follows the code rule, not the box limit.
        codes.to->setText(typed);
        const SearchCriteria c = panel.take();
        QCOMPARE(codes.to->text(), filled);
        QCOMPARE(c.code2, filled);
    }

    // A window that asks one number or one sequence instead of a range: the box fills as a range's
    // would, and the criteria hold no upper bound of their own.
    void singleBoxes_data()
    {
        QTest::addColumn<QString>("typedCode");
        QTest::addColumn<QString>("filledCode");
        QTest::addColumn<QString>("typedSequence");
        QTest::addColumn<QString>("filledSequence");
        // Numbers are filled on the left and sequences on the right: "12" gets six zeros in front,
        // "0101" gets six behind.
        QTest::newRow("both typed") << u"12"_s << u"00000012"_s << u"0101"_s << u"0101000000"_s;
        QTest::newRow("number only") << u" 7"_s << u"00000007"_s << QString() << QString();
        QTest::newRow("sequence only") << QString() << QString() << u"01010000"_s << u"0101000000"_s;
    }
    void singleBoxes()
    {
        QFETCH(QString, typedCode);
        QFETCH(QString, filledCode);
        QFETCH(QString, typedSequence);
        QFETCH(QString, filledSequence);
        QWidget area;
        FormBuilder b(&area, nullptr, 2);
        CriteriaPanel panel(&area);
        panel.setCodeRule(8, true);
        QLineEdit *code = panel.makeCodeBox(b);
        QLineEdit *sequence = panel.makeSequenceBox(b);
        QCOMPARE(code->objectName(), u"code1"_s);
        QCOMPARE(sequence->objectName(), u"zbxh1"_s);
        panel.open();
        QCOMPARE(code->maxLength(), 8);
        QCOMPARE(sequence->maxLength(), 10);
        code->setText(typedCode);
        tabAway(code);
        QCOMPARE(code->text(), filledCode);
        // The sequence box is not left before take(), since sequences are filled only at that
        // point, whereas the number was already filled by tabAway.
        sequence->setText(typedSequence);
        const SearchCriteria c = panel.take();
        QCOMPARE(sequence->text(), filledSequence);
        QCOMPARE(c.code1, filledCode);
        QCOMPARE(c.zbxh1, filledSequence);
        QVERIFY(c.code2.isEmpty() && c.zbxh2.isEmpty());
        // codeUpper() falls back to the lower number, so a single box still gives a closed range
        // from the number to itself, while code2 stays empty.
        QCOMPARE(c.codeUpper(), filledCode);
    }

    // The upper bound of a range stands for the lower one when left empty.
    void upperBounds_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("upper");
        QTest::newRow("one number") << u"00000003"_s << QString() << u"00000003"_s;
        QTest::newRow("a range") << u"00000001"_s << u"00000009"_s << u"00000009"_s;
        QTest::newRow("only the upper") << QString() << u"00000009"_s << u"00000009"_s;
        QTest::newRow("nothing") << QString() << QString() << QString();
    }
    // Works on a bare SearchCriteria without a panel, and puts the same values in the number and
    // sequence pairs because both follow the same fallback rule.
    void upperBounds()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, upper);
        SearchCriteria c;
        c.code1 = from;
        c.code2 = to;
        c.zbxh1 = from;
        c.zbxh2 = to;
        QCOMPARE(c.codeUpper(), upper);
        QCOMPARE(c.zbxhUpper(), upper);
    }

    // Reading sequences are right-filled to ten characters when taken, unless the window passes them on
    // as typed; the boxes take ten characters at most.
    void sequences_data()
    {
        QTest::addColumn<bool>("fill");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");
        QTest::newRow("a book") << true << u"0101"_s << u"0101000000"_s;
        QTest::newRow("one character") << true << u"1"_s << u"1000000000"_s;
        // The single zero goes at the end, giving "0101000010"; filling inside or on the left
        // would name a different sequence.
        QTest::newRow("nine characters") << true << u"010100001"_s << u"0101000010"_s;
        QTest::newRow("whole") << true << u"0101000012"_s << u"0101000012"_s;
        QTest::newRow("empty") << true << QString() << QString();
        // With filling off the criteria still lose the outer blanks, while the box keeps them.
        QTest::newRow("as typed") << false << u" 0101 "_s << u"0101"_s;
    }
    void sequences()
    {
        QFETCH(bool, fill);
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        QWidget area;
        FormBuilder b(&area);
        CriteriaPanel panel(&area);
        panel.setCodeRule(8, true);
        const CriteriaPanel::Range seq = panel.sequenceRange(b, u"抄表编号:从"_s, 1, fill);
        QCOMPARE(seq.from->maxLength(), 10);
        seq.from->setText(typed);
        // Leaving a sequence box changes nothing: sequences are filled as searched.
        tabAway(seq.from);
        QCOMPARE(seq.from->text(), typed);
        const SearchCriteria c = panel.take();
        QCOMPARE(c.zbxh1, taken);
        // take() writes the filled sequence back to the box, but leaves the box's text alone when
        // filling is off.
        QCOMPARE(seq.from->text(), fill ? taken : typed);
    }

    // A ticked criterion: its box follows the tick, and is asked only while the tick is on.
    void ticks_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("dated");
        QTest::newRow("off") << false << QString() << false;
        QTest::newRow("on, the key without blanks") << true << u"1"_s << true;
    }
    void ticks()
    {
        QFETCH(bool, tick);
        QFETCH(QString, category);
        QFETCH(bool, dated);
        // Fixes today at 1 June 2012, the day the date boxes are expected to show after open(), so
        // it has to be set up before the panel.
        FixedClock clock(QDateTime(QDate(2012, 6, 1), QTime(9, 0)));
        // The lookups keep working from this data set by pointer, so it is declared before the
        // panel and outlives it.
        DataSet kinds;
        QVERIFY(kinds.openResult(kindRows()));
        QWidget area;
        FormBuilder b(&area);
        CriteriaPanel panel(&area);
        panel.setCodeRule(8, true);
        // Starts null and is set by tickedLookup, which hands back the tick box through this
        // argument and the lookup as its result.
        QCheckBox *cxCheckBox1 = nullptr;
        DbLookupComboBox *rate = panel.tickedLookup(b, cxCheckBox1, u"cxCheckBox1"_s, u"用水性质"_s, u"rate"_s,
                                                    &kinds, u"lb"_s, u"yhlb"_s);
        DbLookupComboBox *always = panel.lookup(b, u"jffs"_s, u"收款方式"_s, &kinds, u"lb"_s, u"yhlb"_s);
        const CriteriaPanel::Dates dates = panel.dateRange(b, u"CheckBox1"_s, u"抄表日期:"_s);
        panel.open();
        QCOMPARE(dates.from->date(), QDate(2012, 6, 1));
        QVERIFY(!rate->isEnabled());
        QVERIFY(!dates.from->isEnabled() && !dates.to->isEnabled());

        // The key is chosen while the box is still locked, so in the "off" row the box holds a
        // choice that must not reach the criteria.
        rate->setKeyValue(u"1 "_s);
        always->setKeyValue(u"2"_s);
        cxCheckBox1->setChecked(tick);
        dates.tick->setChecked(tick);
        QCOMPARE(rate->isEnabled(), tick);
        QCOMPARE(dates.to->isEnabled(), tick);
        const SearchCriteria c = panel.value();
        QCOMPARE(c.key(u"rate"_s), category);
        // A lookup made without a tick is reported in both rows, whatever the ticks say.
        QCOMPARE(c.key(u"jffs"_s), u"2"_s);
        QCOMPARE(c.date1.has_value(), dated);
        // The upper date is never touched, so it still holds the clock's day; unticked, the
        // missing value is compared as a null date.
        QCOMPARE(c.date2.value_or(QDate()), dated ? QDate(2012, 6, 1) : QDate());

        // Unticked again: the box is locked and forgotten, though it still shows the choice.
        cxCheckBox1->setChecked(false);
        QVERIFY(!rate->isEnabled());
        QVERIFY(panel.value().key(u"rate"_s).isEmpty());
    }

    // Texts and the billing period as the boxes hold them.
    void textsAndPeriod_data()
    {
        QTest::addColumn<bool>("twoDigits");
        QTest::addColumn<QString>("monthShown");
        QTest::newRow("one-digit months") << false << u"3"_s;
        QTest::newRow("two-digit months") << true << u"03"_s;
    }
    void textsAndPeriod()
    {
        QFETCH(bool, twoDigits);
        QFETCH(QString, monthShown);
        QWidget area;
        FormBuilder b(&area);
        CriteriaPanel panel(&area);
        QLineEdit *hm = panel.text(b, u"hm"_s, u"户名"_s);
        const CriteriaPanel::Period period = panel.makePeriod(b, twoDigits);
        b.place(u"所属"_s, panel.periodCell(b, period));
        QCOMPARE(period.month->count(), 12);
        QCOMPARE(period.year->minimum(), 1999);
        // Only the outer blanks are dropped; the one inside the name must survive.
        hm->setText(u" 张 三 "_s);
        period.year->setValue(2012);
        // The index counts from zero, so 2 is the third month: shown as "3" or "03", but read as
        // the number 3 in both rows.
        period.month->setCurrentIndex(2);
        QCOMPARE(period.month->currentText(), monthShown);
        const SearchCriteria c = panel.value();
        QCOMPARE(c.text(u"hm"_s), u"张 三"_s);
        QCOMPARE(c.year.value_or(0), 2012);
        QCOMPARE(c.month.value_or(0), 3);
        // A window without those criteria asks for nothing.
        QVERIFY(c.code1.isEmpty() && !c.date1 && c.keys.isEmpty());
    }
};

// Supplies a main() with the QApplication that the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCriteriaPanel)
#include "test_criteriapanel.moc"
