// The reading-data window as an operator drives it: its criteria and their defaults, the search over
// bills of any state, the totals, the commands by rights, and the correction of a bill in the bill
// editor while this window's rules recompute the row.

#include "core/windows/windowregistry.h"
#include "customers/refdata/nodetree.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reading/billing/bill_ledger.h"
#include "reading/readingdata/readingdatamanager.h"
#include "readingdataoffice.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cmath>

using namespace tapbill;
using namespace tapbill::test;
using namespace tapbill::readingdatatest;
using namespace Qt::StringLiterals;

namespace {

const QString kWindow = u"Tmycbglfrm"_s;

// Stands in for the charging subsystem's bill editor: it takes the opener's bill list as the real
// one does, and the test plays the operator on it.
class FakeBillEditor : public QDialog, public FormLifecycle
{
    Q_OBJECT
public:
    // The dialog deletes itself once closed, so a test may use it only inside its ModalAnswer
    // handler.
    FakeBillEditor() { setAttribute(Qt::WA_DeleteOnClose); }
    // Picks up the ledger the opener has handed over, so the opener must do that before the
    // editor's FormCreate runs.
    void FormCreate() override { ledger = BillLedger::handedOver(); }
    // Null until FormCreate has run, and still null if nothing was handed over, which is why the
    // handlers check it first.
    BillLedger *ledger = nullptr;
};

// Reads by row number and so leaves the current record where it is. A data set not yet opened
// gives an empty list, the same as a search without hits.
QList<int> listed(const DataSet *ds)
{
    QList<int> ids;
    for (int row = 0; ds->isActive() && row < ds->recordCount(); ++row)
        ids << ds->valueAt(row, u"id"_s).toInt();
    return ids;
}

// A null field gives an empty text instead of 0.0000, so a value that was never computed cannot
// pass for zero.
QString text(const DataSet *ds, const QString &field)
{
    const QVariant v = ds->value(field);
    if (v.isNull())
        return {};
    return Money::fromVariant(v).toString(4);
}

// Brings an expected value into the form text() returns, so 114.8 and 114.80 compare equal.
QString four(const QString &value)
{
    return Money::fromVariant(QVariant(value)).toString(4);
}

// Stands on a bill of the whole list (every book and period).
bool standOn(Tmycbglfrm *w, int id)
{
    // Both ticks are on when the window opens and would hide bills of other books or months, such
    // as bill 3 of February. The result is false if the bill is not in the list.
    w->chk_cbch->setChecked(false);
    w->CheckBox2->setChecked(false);
    w->getda->click();
    return w->cbzl->locate(u"id"_s, id);
}

} // namespace

class TestReadingDataWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        readingtest::registerOnce();
        WindowRegistry::instance().add(u"Twjeditfrm"_s, [] { return new FakeBillEditor; });
    }

    void opening()
    {
        // Has to stand before the window opens: the date boxes and the period take their defaults
        // from it.
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBills);
        QVERIFY(t.logIn({{u"D040"_s, AllRights}}));
        auto w = t.open<Tmycbglfrm>(kWindow);
        QVERIFY(w.get());
        QCOMPARE(w->windowTitle(), u"抄表数据管理"_s);
        QVERIFY(w->chk_cbch->isChecked());
        QVERIFY(w->chk_auto->isChecked());
        QVERIFY(w->GroupBox2->isOpen());
        QVERIFY(!w->GroupBox3->isOpen());
        QVERIFY(!w->CheckBox1->isChecked());
        QVERIFY(!w->rq1->isEnabled());
        QCOMPARE(w->rq1->date(), today());
        QCOMPARE(w->rq2->date(), today());
        QVERIFY(w->CheckBox2->isChecked());
        QCOMPARE(w->cyear->value(), 2013);
        QCOMPARE(w->cmonth->currentText(), u"03"_s);
        // Eight is the codelen that seedBills writes to syscs.
        QCOMPARE(w->code1->maxLength(), 8);
        QVERIFY(w->sbKJ->listDataSet()); // the calibres to choose from
        // Nothing is listed before the first search, also when the tree stands on its first node.
        QCOMPARE(w->DBTreeView1->currentItem(), w->DBTreeView1->topLevelItem(0));
        QCOMPARE(listed(w->cbzl), QList<int>{});
        QVERIFY(!w->cmd_edit->isEnabled());
        // Choosing a book searches it.
        w->DBTreeView1->setCurrentItem(w->DBTreeView1->nodeOf(u"0101"_s));
        // Bill 3 belongs to the same book but to February, and the period is ticked by default.
        // Bill 2 precedes bill 1 because the seed puts customer 00000001 ninth.
        QCOMPARE(listed(w->cbzl), (QList<int>{2, 1}));
        w->chk_auto->setChecked(false);
        w->DBTreeView1->setCurrentItem(w->DBTreeView1->nodeOf(u"0201"_s));
        // With chk_auto off, moving to another node must not search, so the former book stays
        // listed.
        QCOMPARE(listed(w->cbzl), (QList<int>{2, 1}));
    }

    // Each row sets the criteria named and leaves the others at their defaults (the tree on the area
    // 01, the period March 2013).
    void search_data()
    {
        QTest::addColumn<QString>("node"); // empty: 抄表册号查询 not ticked
        QTest::addColumn<QString>("code1");
        QTest::addColumn<QString>("code2");
        QTest::addColumn<QString>("zbxh1");
        QTest::addColumn<QString>("zbxh2");
        QTest::addColumn<QString>("hm");
        QTest::addColumn<QString>("dz");
        QTest::addColumn<QString>("month"); // empty: 所属 not ticked
        QTest::addColumn<QString>("dates"); // "from,to"; empty: 抄表日期 not ticked
        QTest::addColumn<QString>("other"); // "category,calibre,payment"
        QTest::addColumn<QList<int>>("ids");

        const QString m = u"03"_s;
        // The node's code is compared with the bill's book as a whole, not as a prefix: the books
        // are 0101 and 0201, so 01 equals neither.
        QTest::newRow("an area finds nothing") << u"01"_s << "" << "" << "" << "" << "" << "" << m << "" << ",,"
                                               << QList<int>{};
        QTest::newRow("a book in reading order") << u"0101"_s << "" << "" << "" << "" << "" << "" << m << "" << ",,"
                                                 << QList<int>{2, 1};
        QTest::newRow("every book") << "" << "" << "" << "" << "" << "" << "" << m << "" << ",,"
                                    << QList<int>{2, 1, 4, 5};
        QTest::newRow("every period") << "" << "" << "" << "" << "" << "" << "" << "" << "" << ",,"
                                      << QList<int>{2, 3, 1, 4, 5};
        // The box normally shows two digits, but a typed 2 has to be read as the same month as 02.
        QTest::newRow("the month typed without its zero") << "" << "" << "" << "" << "" << "" << "" << u"2"_s << ""
                                                          << ",," << QList<int>{3};
        // Customer numbers are filled with zeros on the left, so 2 is searched as 00000002. The
        // sequence numbers below are filled on the right.
        QTest::newRow("only the upper number") << "" << "" << u"2"_s << "" << "" << "" << "" << m << "" << ",,"
                                               << QList<int>{2, 1};
        QTest::newRow("only the lower number") << "" << u"1"_s << "" << "" << "" << "" << "" << m << "" << ",,"
                                               << QList<int>{1};
        QTest::newRow("a one-character sequence number") << "" << "" << "" << u"4"_s << "" << "" << "" << m << ""
                                                         << ",," << QList<int>{5};
        QTest::newRow("only the upper sequence number") << "" << "" << "" << "" << u"0101000001"_s << "" << "" << m
                                                        << "" << ",," << QList<int>{1};
        // The range ends at 0201000000, just below bill 4. Bill 3 lies inside it but is of
        // February, and the ticked period drops it.
        QTest::newRow("a sequence range") << "" << "" << "" << u"0101000002"_s << u"0201"_s << "" << "" << m << ""
                                          << ",," << QList<int>{2};
        QTest::newRow("a quote and a percent sign in the name") << "" << "" << "" << "" << "" << u"'九%"_s << "" << m
                                                                << "" << ",," << QList<int>{4};
        // As a wildcard it would find all five bills, the period being off; only bill 4 has the
        // sign in its name.
        QTest::newRow("a percent sign stands for itself") << "" << "" << "" << "" << "" << u"%"_s << "" << "" << ""
                                                          << ",," << QList<int>{4};
        QTest::newRow("the archive's address") << "" << "" << "" << "" << "" << "" << u"王五的"_s << "" << "" << ",,"
                                               << QList<int>{3};
        QTest::newRow("reading dates, the last day whole") << "" << "" << "" << "" << "" << "" << "" << ""
                                                           << u"2013-03-10,2013-03-31"_s << ",,"
                                                           << QList<int>{2, 4, 5};
        QTest::newRow("category") << "" << "" << "" << "" << "" << "" << "" << "" << "" << u"2,,"_s
                                  << QList<int>{3};
        QTest::newRow("calibre") << "" << "" << "" << "" << "" << "" << "" << "" << "" << u",00,"_s
                                 << QList<int>{5};
        QTest::newRow("payment method") << "" << "" << "" << "" << "" << "" << "" << "" << "" << u",,1"_s
                                        << QList<int>{4};
    }
    void search()
    {
        QFETCH(QString, node);
        QFETCH(QString, code1);
        QFETCH(QString, code2);
        QFETCH(QString, zbxh1);
        QFETCH(QString, zbxh2);
        QFETCH(QString, hm);
        QFETCH(QString, dz);
        QFETCH(QString, month);
        QFETCH(QString, dates);
        QFETCH(QString, other);
        QFETCH(QList<int>, ids);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBills);
        QVERIFY(t.logIn({{u"D040"_s, AllRights}}));
        auto w = t.open<Tmycbglfrm>(kWindow);
        // Turned off first, so that choosing the node below does not search with half of the
        // criteria set.
        w->chk_auto->setChecked(false);
        w->chk_cbch->setChecked(!node.isEmpty());
        if (!node.isEmpty())
            w->DBTreeView1->setCurrentItem(w->DBTreeView1->nodeOf(node));
        w->code1->setText(code1);
        w->code2->setText(code2);
        w->zbxh1->setText(zbxh1);
        w->zbxh2->setText(zbxh2);
        w->hm->setText(hm);
        w->dz->setText(dz);
        w->CheckBox2->setChecked(!month.isEmpty());
        // Sets the text as if typed, which also allows values the drop-down does not offer in that
        // form.
        if (!month.isEmpty())
            w->cmonth->setEditText(month);
        w->CheckBox1->setChecked(!dates.isEmpty());
        if (!dates.isEmpty()) {
            w->rq1->setDate(QDate::fromString(dates.section(u',', 0, 0), Qt::ISODate));
            w->rq2->setDate(QDate::fromString(dates.section(u',', 1, 1), Qt::ISODate));
        }
        // split keeps empty parts, so ",," still gives three entries and o[2] exists in every row.
        const QStringList o = other.split(u',');
        w->cxCheckBox1->setChecked(!o[0].isEmpty());
        w->rate->setKeyValue(o[0].isEmpty() ? QVariant() : QVariant(o[0]));
        w->cxCheckBox2->setChecked(!o[1].isEmpty());
        w->sbKJ->setKeyValue(o[1].isEmpty() ? QVariant() : QVariant(o[1]));
        // No tick is set for this look-up: its key alone decides, and a null key asks nothing.
        w->jffs->setKeyValue(o[2].isEmpty() ? QVariant() : QVariant(o[2]));
        MessageRecorder messages;
        w->getda->click();
        // Checked before the list, because a refused search would leave the old list and show up
        // only as wrong ids.
        QCOMPARE(messages.texts(), QStringList{});
        QCOMPARE(listed(w->cbzl), ids);
    }

    // The typed numbers are shown as they were searched for.
    void typedNumbersAreFilled()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBills);
        QVERIFY(t.logIn({{u"D040"_s, AllRights}}));
        auto w = t.open<Tmycbglfrm>(kWindow);
        w->code1->setText(u"1"_s);
        w->zbxh1->setText(u"0101"_s);
        w->getda->click();
        // 1 is filled on the left to the code length, 0101 on the right to ten characters.
        QCOMPARE(w->code1->text(), u"00000001"_s);
        QCOMPARE(w->zbxh1->text(), u"0101000000"_s);
    }

    void badMonthIsRefused()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBills);
        QVERIFY(t.logIn({{u"D040"_s, AllRights}}));
        auto w = t.open<Tmycbglfrm>(kWindow);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        // A good search comes first, so that there is a list the refused one could wrongly clear.
        QCOMPARE(listed(w->cbzl), (QList<int>{2, 1, 4, 5}));
        w->cmonth->setEditText(u"13"_s);
        MessageRecorder messages;
        w->getda->click();
        // Exactly one message: the refusal must neither be silent nor be told twice.
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(messages.texts().value(0).contains(u"月份"_s));
        QCOMPARE(listed(w->cbzl), (QList<int>{2, 1, 4, 5})); // the last list stays
    }

    void gridAndTotals()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBills);
        QVERIFY(t.logIn({{u"D040"_s, AllRights}}));
        QVERIFY(t->exec(u"UPDATE cb SET pwje = 1.25, cnje = 0.5, wwf = 2, qt1 = 6, zje = 0 WHERE id IN (1, 2)"_s));
        auto w = t.open<Tmycbglfrm>(kWindow);
        w->DBTreeView1->setCurrentItem(w->DBTreeView1->nodeOf(u"0101"_s));
        QCOMPARE(listed(w->cbzl), (QList<int>{2, 1}));
        DataGrid *g = w->DBGridEh1;
        // Finds the column by field name, so the checks do not depend on the order of the columns.
        const auto footer = [g](const QString &field) { return g->footerText(g->columnIndex(field)); };
        QCOMPARE(footer(u"code"_s), u"合计"_s);
        // This footer counts rows instead of adding values.
        QCOMPARE(footer(u"hm"_s), u"2"_s);
        // 17 of bill 1 and 40 of bill 2; at 2.00 they give the 34 + 80 = 114.00 below.
        QCOMPARE(footer(u"sysl"_s), u"57"_s);
        QCOMPARE(footer(u"sfje"_s), u"114.00"_s);
        QCOMPARE(footer(u"pwje"_s), u"2.50"_s);
        QCOMPARE(footer(u"cnje"_s), u"1.00"_s);
        QCOMPARE(footer(u"wwf"_s), u"4.00"_s);
        QCOMPARE(footer(u"qt1"_s), u"12.00"_s);
        QCOMPARE(footer(u"rs"_s), u"7"_s);
        // Looked-up names.
        QVERIFY(w->cbzl->locate(u"id"_s, 1));
        QCOMPARE(w->cbzl->value(u"cbymc"_s).toString(), u"张抄表"_s);
        // Compared with the table's own text, as the names of the meter states are not set by this
        // test's seed.
        QCOMPARE(w->cbzl->value(u"sbztmc"_s).toString(),
                 t->scalar(u"SELECT ztmc FROM sbzt WHERE ztbh = '01'"_s).toString());
        // A filter narrows the sums to what is shown.
        w->cbzl->setFilter(u"code = '00000001'"_s);
        w->cbzl->setFiltered(true);
        QCOMPARE(footer(u"hm"_s), u"1"_s);
        // The footers have to be recomputed when the filter is switched on, without a new search;
        // bill 2 and its 40 drop out.
        QCOMPARE(footer(u"sysl"_s), u"17"_s);
    }

    void commandsFollowTheRights_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("out");
        QTest::newRow("all") << AllRights << true << true;
        QTest::newRow("without edit") << u"run,out,new,del"_s << false << true;
        QTest::newRow("without out") << u"run,edit,new,del"_s << true << false;
    }
    void commandsFollowTheRights()
    {
        QFETCH(QString, rights);
        QFETCH(bool, edit);
        QFETCH(bool, out);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBills);
        QVERIFY(t.logIn({{u"D040"_s, rights}}));
        auto w = t.open<Tmycbglfrm>(kWindow);
        // The button is also off when nothing is listed, so a row must be current before its state
        // says anything about the rights.
        QVERIFY(standOn(w.get(), 1));
        QCOMPARE(w->cmd_edit->isEnabled(), edit);
        QCOMPARE(w->Cmd_out->isEnabled(), out);
        // Off in all three rows, though each of them grants the right to add; the delete button is
        // likewise hidden despite the right to delete.
        QVERIFY(!w->cmd_new->isEnabled());
        QVERIFY(w->cmd_delete->isHidden());
        QVERIFY(!w->DBGridEh1->popupMenu());
        // An empty list leaves nothing to correct.
        w->hm->setText(u"无此人"_s);
        w->getda->click();
        QVERIFY(!w->cmd_edit->isEnabled());
    }

    // Readings typed in the editor give the volume, the tier split, the water fee and the total of a
    // tiered bill (previous reading 500, price 2.00, late fee 1.50, sanitation 0.30, fixed sanitation
    // 6.00 left out of the total).
    void tieredBill_data()
    {
        QTest::addColumn<QString>("jtbh");
        // Scheme 03 multiplies its bounds by this number. With 0 the bounds fall to zero, so in
        // the first row all 30 cubic metres land in the third step: 30 × 2.00 × 2.00 = 120.0.
        QTest::addColumn<int>("persons");
        QTest::addColumn<QDate>("reading");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("j1sl");
        QTest::addColumn<QString>("j2sl");
        QTest::addColumn<QString>("j3sl");
        QTest::addColumn<QString>("sfje");
        QTest::addColumn<bool>("fault");

        // The months choose the scaling: the expected volumes are unscaled in February, scaled by
        // 28/31 in March, and unscaled in April, whose row has 0 days.
        const QDate feb(2013, 2, 20), mar(2013, 3, 20), apr(2013, 4, 20);
        // Half a cent is added and the volumes are kept cut to cents, so it shows only where it
        // carries: the fee is computed from the volumes as kept.
        QTest::newRow("bounds per person, no persons") << u"03"_s << 0 << feb << 530 << "0" << "0" << "30" << "120.0"
                                                       << false;
        // The bound belongs to the lower step: all 20 stay in the first one, 20 × 2.00 = 40.0.
        QTest::newRow("volume equal to the first bound") << u"01"_s << 4 << feb << 520 << "20" << "0" << "0" << "40.0"
                                                         << false;
        // The fifth person widens the first step from 20 to 25, while the second keeps its width
        // of 10. The fee is 25 × 2 + 10 × 3 + 3 × 4 = 92.
        QTest::newRow("a household beyond the scheme") << u"01"_s << 5 << feb << 538 << "25" << "10" << "3"
                                                       << "92.0" << false;
        // The first two steps shrink to 20 × 28/31 = 18.06 and 10 × 28/31 = 9.03. The third is 40
        // less the uncut 27.0968, hence 12.90 and not 12.91. The fee is 36.12 + 27.09 + 51.60 =
        // 114.81, kept as 114.8.
        QTest::newRow("28 reading days of 31") << u"01"_s << 4 << mar << 540 << "18.06" << "9.03" << "12.90"
                                               << "114.8" << false;
        // Dividing by the month's 0 days has to be avoided; the plain steps give 20 × 2 + 10 × 3 +
        // 10 × 4 = 110.
        QTest::newRow("a month of no days scales nothing") << u"01"_s << 4 << apr << 540 << "20" << "10" << "10"
                                                           << "110.0" << false;
        // A negative volume stays whole in the first step. The fee of -20 gets 0.05 added and is
        // then cut toward zero: -19.95 becomes -19.9.
        QTest::newRow("a lower reading") << u"01"_s << 4 << feb << 490 << "-10" << "0" << "0" << "-19.9" << false;
        // The third step starts at 30 and takes 10, and nothing fills the gap between 20 and 30.
        // The expected fee of 80 is both the seeded one and 40 × 2.00, so this row does not tell
        // which of the two it is.
        QTest::newRow("a scheme without its second step") << u"04"_s << 4 << feb << 540 << "20" << "0" << "10"
                                                          << "80" << true;
        QTest::newRow("an unknown scheme") << u"09"_s << 4 << feb << 540 << "0" << "0" << "0" << "80" << true;
    }
    void tieredBill()
    {
        QFETCH(QString, jtbh);
        QFETCH(int, persons);
        QFETCH(QDate, reading);
        QFETCH(int, current);
        QFETCH(QString, j1sl);
        QFETCH(QString, j2sl);
        QFETCH(QString, j3sl);
        QFETCH(QString, sfje);
        QFETCH(bool, fault);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBills);
        QVERIFY(t.logIn({{u"D040"_s, AllRights}}));
        // Written before the window opens, so that its search loads these values. The class X is
        // not meant to be found, which leaves the sewage fee to the rule without a class.
        QVERIFY(t->exec(u"UPDATE cb SET jtbh = :jtbh, rs = :rs, cbrq = :cbrq, pwlb = 'X', cnje = 1.5, wwf = 0.3, "
                        u"qt1 = 6 WHERE id = 2"_s,
                        {{u"jtbh"_s, jtbh}, {u"rs"_s, persons}, {u"cbrq"_s, reading.startOfDay()}}));
        auto w = t.open<Tmycbglfrm>(kWindow);
        QVERIFY(standOn(w.get(), 2));
        DataSet *ds = w->cbzl;
        QVERIFY(ds->edit());
        // Starts after the search, so it records only what the recomputation reports.
        MessageRecorder messages;
        // One assignment runs volume, steps, fees and total before it returns. The rows with 540
        // assign the value already stored and still expect a recomputation.
        QVERIFY(ds->setValue(u"byxzds"_s, current));
        const QString fault_ = u"阶梯水价设置有问题，请检查！"_s;
        QCOMPARE(messages.texts(), fault ? QStringList{fault_} : QStringList{});
        QCOMPARE(text(ds, u"sysl"_s), four(QString::number(current - 500)));
        QCOMPARE(text(ds, u"j1sl"_s), four(j1sl));
        QCOMPARE(text(ds, u"j2sl"_s), four(j2sl));
        QCOMPARE(text(ds, u"j3sl"_s), four(j3sl));
        QCOMPARE(text(ds, u"sfje"_s), four(sfje));
        // Without a class the sewage fee is rounded half up to one decimal (cut toward zero).
        const Money pwje = Money::fromVariant(ds->value(u"pwje"_s));
        // For 490 this is trunc(-80 + 0.5) / 10 = -7.9, and for 538 trunc(304 + 0.5) / 10 = 30.4.
        const Money expectedSewage = Money::fromVariant(QVariant(std::trunc((current - 500) * 0.8 * 10 + 0.5) / 10));
        QCOMPARE(pwje.toString(4), expectedSewage.toString(4));
        // 1.8 is the 1.5 of cnje plus the 0.3 of wwf. For the reading of 520 the total is 40.0 +
        // 16.0 + 1.8 = 57.8; the 6 in qt1 is not in it.
        QCOMPARE(text(ds, u"zje"_s),
                 (Money::fromVariant(QVariant(sfje)) + pwje + Money::fromVariant(QVariant(u"1.8"_s))).toString(4));
    }

    // Prices and sewage classes of an untiered bill of one cubic metre more.
    void untieredBill_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("pwlb");
        QTest::addColumn<QString>("pwdj");
        QTest::addColumn<QString>("sfje");
        QTest::addColumn<QString>("pwje");
        // The plain fee is not rounded to a decimal: it is kept at the column's cents.
        QTest::newRow("plain fee") << u"2.345"_s << u"X"_s << u"0"_s << u"2.35"_s << u"0"_s;
        // Volume and sewage price are the same as in the next row, yet the fee is a tenth higher:
        // bills with a known class and those without one are rounded by different rules, which
        // must not be merged.
        QTest::newRow("a class bearing the whole volume") << u"0"_s << u"3"_s << u"12.34375"_s << u"0"_s << u"12.4"_s;
        QTest::newRow("an unknown class") << u"0"_s << u"X"_s << u"12.34375"_s << u"0"_s << u"12.3"_s;
    }
    void untieredBill()
    {
        QFETCH(QString, price);
        QFETCH(QString, pwlb);
        QFETCH(QString, pwdj);
        QFETCH(QString, sfje);
        QFETCH(QString, pwje);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBills);
        QVERIFY(t.logIn({{u"D040"_s, AllRights}}));
        auto w = t.open<Tmycbglfrm>(kWindow);
        QVERIFY(standOn(w.get(), 1));
        DataSet *ds = w->cbzl;
        QVERIFY(ds->edit());
        // The class and both prices go in before the reading, so the recomputation the reading
        // starts already works with them.
        QVERIFY(ds->setValue(u"pwlb"_s, pwlb));
        QVERIFY(ds->setValue(u"price"_s, QVariant::fromValue(Money::fromVariant(QVariant(price)))));
        QVERIFY(ds->setValue(u"pwdj"_s, QVariant::fromValue(Money::fromVariant(QVariant(pwdj)))));
        QVERIFY(ds->setValue(u"byxzds"_s, 101)); // after 100: one cubic metre
        QCOMPARE(text(ds, u"sysl"_s), four(u"1"_s));
        QCOMPARE(text(ds, u"sfje"_s), four(sfje));
        QCOMPARE(text(ds, u"pwje"_s), four(pwje));
        // Nothing else is added, because the seed leaves cnje and wwf of this bill at 0.
        QCOMPARE(text(ds, u"zje"_s),
                 (Money::fromVariant(QVariant(sfje)) + Money::fromVariant(QVariant(pwje))).toString(4));
    }

    // Bills of two reading months corrected in turn: the steps are scaled for each month once, never
    // twice, and a scheme changed in the meantime is read with the new month.
    void twoReadingMonthsInTurn()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBills);
        QVERIFY(t.logIn({{u"D040"_s, AllRights}}));
        // Gives bill 1 the scheme, persons and volume of bill 2, so that the reading month is the
        // only difference between their fees.
        QVERIFY(t->exec(u"UPDATE cb SET jtbj = 1, jtbh = '01', rs = 4, byxzds = 140, sysl = 40 WHERE id = 1"_s));
        QVERIFY(t->exec(u"UPDATE cb SET cbrq = :d WHERE id = 1"_s, {{u"d"_s, QDateTime(QDate(2013, 4, 2), QTime(8, 0))}}));
        auto w = t.open<Tmycbglfrm>(kWindow);
        DataSet *ds = w->cbzl;
        // Recomputes the fee of one bill and cancels the edit, so each call starts from the stored
        // row. A bill that is not found, or cannot be edited, gives a null text, which matches no
        // expected fee.
        const auto recompute = [&](int id) {
            if (!ds->locate(u"id"_s, id) || !ds->edit())
                return QString();
            // Called directly instead of assigning a reading, so the fee is tested without a
            // change to the volume.
            w->RecalcWaterFee();
            const QString fee = text(ds, u"sfje"_s);
            ds->cancel();
            return fee;
        };
        QVERIFY(standOn(w.get(), 2));
        QCOMPARE(recompute(2), four(u"114.8"_s)); // March: 28 days of 31
        // Scaling the already scaled steps again would shrink the first one from 18.06 to about
        // 16.3 and change the fee.
        QCOMPARE(recompute(2), four(u"114.8"_s));
        QCOMPARE(recompute(1), four(u"110.0"_s)); // April: unscaled
        // Changed behind the open window. The last recomputation was for April, so the next one
        // for March has to fetch the steps again and meets the new factor: 3 × 2.00 = 6.00 in the
        // third step.
        QVERIFY(t->exec(u"UPDATE jtbhs SET bl = 3 WHERE bh = '01' AND jb = 3"_s));
        // March again, the steps read afresh: 18.06 × 2 + 9.03 × 3 + 12.90 × 6.
        QCOMPARE(recompute(2), four(u"140.6"_s));
    }

    // 修改: the row goes into edit and the editor opens on it; a reading typed there runs volume, water
    // fee, sewage fee and total through this window; the list then shows the row as the editor left it.
    void correctionThroughTheEditor_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("closed without saving") << false;
    }
    void correctionThroughTheEditor()
    {
        QFETCH(bool, save);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBills);
        QVERIFY(t.logIn({{u"D040"_s, AllRights}}));
        QVERIFY(t->exec(u"UPDATE cb SET pwlb = '1', cnje = 1.5, wwf = 0.3 WHERE id = 2"_s));
        auto w = t.open<Tmycbglfrm>(kWindow);
        QVERIFY(standOn(w.get(), 2));
        // Filled by the handler while the editor is open and checked after it has closed.
        QStringList assigned;
        bool editing = false;
        ModalAnswer<FakeBillEditor> editor([&](FakeBillEditor *e) {
            QVERIFY(e->ledger);
            DataSet *ds = e->ledger->ledgerBills();
            // Taken before anything is assigned, to show that the window itself put the row into
            // edit.
            editing = ds->isEditing();
            // Notes the field names in the order the recomputation writes them; the order is
            // checked further down.
            const QMetaObject::Connection c = QObject::connect(ds, &DataSet::fieldChanged, ds, [&, ds](int index) {
                assigned << ds->fields().at(index)->name().toLower();
            });
            ds->setValue(u"byxzds"_s, 538);
            // Disconnected before post, so that fields written while saving do not mix into the
            // recorded order.
            QObject::disconnect(c);
            // Without the post, the editor closes on a row still in edit, and the window has to
            // discard the change.
            if (save)
                ds->post();
            e->reject();
        });
        // The click returns only after the modal editor has closed, so the handler above has run
        // by the next line.
        w->cmd_edit->click();
        QVERIFY(editor.came());
        QVERIFY(editing);
        // The volume, then the tiers and the water fee, then the sewage fee, the total after it.
        QVERIFY(assigned.contains(u"sysl"_s));
        // indexOf gives -1 for a field never written. As sysl is known to be present, each strict
        // comparison down the chain also proves that the later field was written.
        QVERIFY(assigned.indexOf(u"sysl"_s) < assigned.indexOf(u"j1sl"_s));
        QVERIFY(assigned.indexOf(u"j1sl"_s) < assigned.indexOf(u"sfje"_s));
        QVERIFY(assigned.indexOf(u"sfje"_s) < assigned.indexOf(u"pwje"_s));
        // The last write of the total counts, since it may be written more than once on the way
        // and only the final one has to include the sewage fee.
        QVERIFY(assigned.indexOf(u"pwje"_s) < assigned.lastIndexOf(u"zje"_s));
        // wwf goes into the total but is never an outcome of it.
        QVERIFY(!assigned.contains(u"wwf"_s));

        DataSet *ds = w->cbzl;
        QVERIFY(!ds->isEditing());
        // The window must still stand on the corrected bill after the editor has closed.
        QCOMPARE(ds->value(u"id"_s).toInt(), 2);
        const QVariant stored = t->scalar(u"SELECT zje FROM cb WHERE id = 2"_s);
        if (save) {
            // March: 18.06 + 9.03 + 10.90 at 2.00, 3.00, 4.00; sewage 38 × 0.80 × 0.9 = 27.36 → 27.4;
            // with the late fee and the sanitation fee.
            QCOMPARE(text(ds, u"sysl"_s), four(u"38"_s));
            // 18.06 × 2 + 9.03 × 3 + 10.90 × 4 = 106.81, kept to one decimal. The total is 106.8 +
            // 27.4 + 1.5 + 0.3 = 136.0.
            QCOMPARE(text(ds, u"sfje"_s), four(u"106.8"_s));
            QCOMPARE(text(ds, u"pwje"_s), four(u"27.4"_s));
            QCOMPARE(text(ds, u"zje"_s), four(u"136.0"_s));
            QCOMPARE(Money::fromVariant(stored).toString(4), four(u"136.0"_s));
        } else {
            // The reading and the total are the seeded ones, both on the screen and in the table.
            QCOMPARE(text(ds, u"byxzds"_s), four(u"540"_s));
            QCOMPARE(text(ds, u"zje"_s), four(u"80"_s));
            QCOMPARE(Money::fromVariant(stored).toString(4), four(u"80"_s));
        }
    }

    // A double click opens the editor on the row without putting it into edit: the editor applies its
    // own rights.
    void doubleClickOpensTheEditor()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBills);
        // The operator may only run the window, so the edit button would not serve here.
        QVERIFY(t.logIn({{u"D040"_s, u"run"_s}}));
        auto w = t.open<Tmycbglfrm>(kWindow);
        QVERIFY(standOn(w.get(), 4));
        // Starts as true, the value the test rejects, so the check cannot pass unless the handler
        // has set it.
        bool editing = true;
        QString code;
        ModalAnswer<FakeBillEditor> editor([&](FakeBillEditor *e) {
            QVERIFY(e->ledger);
            editing = e->ledger->ledgerBills()->isEditing();
            code = e->ledger->ledgerBills()->value(u"code"_s).toString();
            e->reject();
        });
        // Calls the handler directly; no mouse event has to hit the right cell.
        w->DBGridEh1DblClick();
        QVERIFY(editor.came());
        QVERIFY(!editing);
        QCOMPARE(code, u"00000007"_s);
    }
};

// With Qt Widgets in use this macro creates a QApplication, which the windows and dialogs here
// need. The moc file is included after it because the Q_OBJECT classes are declared in this source
// file.
QTEST_MAIN(TestReadingDataWindow)
#include "test_reading_data_window.moc"
