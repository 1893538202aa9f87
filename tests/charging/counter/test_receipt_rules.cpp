// The receipt rules without a database: which periods go on one receipt, the receipt's record, the month
// labels, the document variables with their types, and which documents print in which order.

#include "charging/rules/receipt_documents.h"
#include "charging/rules/receipt_group.h"
#include "core/rules/money_testing.h"

#include <QTest>

#include <optional>

// Checks the pure rules behind a paid receipt by building bill periods in memory and comparing
// results with literal values. Periods go through the grouping rule, are gathered into a
// ReceiptGroup, become document variables and finally drive a print plan. The helpers replay that
// plan on a variable store, because a printed document sees whatever the store holds at its turn.
// Most tests are table driven: a slot ending in _data fills rows that the slot of the same name
// fetches by column name. The types used as columns need their metatype declared before they can
// travel in those rows.
Q_DECLARE_METATYPE(tapbill::ReceiptSwitches)
Q_DECLARE_METATYPE(tapbill::BillPeriod)

using namespace tapbill;
using namespace Qt::StringLiterals;
using tapbill::test::money;

namespace {

// A period of customer `code` in month `month` of 2010 with the four grouping prices.
BillPeriod period(const QString &code, int month, const QString &price = u"1.8"_s, const QString &pwdj = u"0.8"_s,
                  const QString &wwfdj = u"0"_s, const QString &qt1 = u"0"_s)
{
    // Fields not set here keep the defaults of BillPeriod, so a test that depends on volumes or
    // amounts has to fill them itself.
    BillPeriod p;
    p.code = code;
    p.hm = u"张三"_s;
    p.cyear = 2010;
    p.cmonth = month;
    p.cbrq = QDate(2010, month, 20);
    // The previous reading is one calendar month back, so month 1 gives 2009-12-20 and the period
    // crosses the year.
    p.scbrq = QDate(2010, month, 20).addMonths(-1);
    p.shyf = u"2010年%1月份"_s.arg(month);
    p.price = money(price);
    // Prices arrive as text so that rows can tell spellings such as 1.2 and 1.20 apart before they
    // become Money.
    p.pwdj = money(pwdj);
    p.wwfdj = money(wwfdj);
    p.qt1 = money(qt1);
    return p;
}

// The receipts the list falls into, taken from the head one after the other.
QList<int> receipts(QList<BillPeriod> periods, bool merge)
{
    // Works on its own copy of the list, because each round cuts the finished receipt off the
    // front.
    QList<int> sizes;
    while (!periods.isEmpty()) {
        // The size must be at least 1 for a list that is not empty: a 0 would remove nothing and
        // the loop would never end. Three equal periods with merging give one round of 3, without
        // merging three rounds of 1.
        const int n = receiptGroupSize(periods, merge);
        sizes.append(n);
        periods.remove(0, n);
    }
    return sizes;
}

// What each printed document sees of the named variables when the plan runs on a store that holds
// `start`.
struct Printed
{
    // The three values are copied at the moment of printing, so a later Set step does not change
    // what an earlier document is recorded as showing.
    QString templateName;
    QVariant settlement, fee1, fee2;
};

// Replays the steps strictly in plan order. The store is taken by value, so Set steps pile up for
// the following prints but leave the caller's store as it was. Inform steps have no effect here;
// informs() collects them.
QList<Printed> run(const ReceiptDocumentPlan &plan, DocumentVariables store)
{
    QList<Printed> out;
    for (const DocumentStep &s : plan.steps) {
        // A Set overwrites only the names it carries; every other variable keeps the value from
        // the receipt or from an earlier step.
        if (s.kind == DocumentStep::Kind::Set)
            for (const auto &item : s.values.items())
                store.set(item.first, item.second);
        if (s.kind == DocumentStep::Kind::Print)
            out.append({s.templateName, store.value(u"所属性质"_s), store.value(u"卫生费1"_s), store.value(u"卫生费2"_s)});
    }
    return out;
}

// Collects the reminder texts in plan order. The plan's question is not among them, since it is
// held apart from the steps.
QStringList informs(const ReceiptDocumentPlan &plan)
{
    QStringList list;
    for (const DocumentStep &s : plan.steps)
        if (s.kind == DocumentStep::Kind::Inform)
            list.append(s.text);
    return list;
}

} // namespace

// QTest runs the private slots as test functions and calls a matching _data slot first, once for
// each table. Tests share no members, so each builds its own periods and groups and can be run
// alone.
class TestReceiptRules : public QObject
{
    Q_OBJECT

private slots:
    void grouping_data()
    {
        QTest::addColumn<QList<BillPeriod>>("periods");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QList<int>>("expected");

        // Two codes that differ only in the last digit. Rows that give no prices use the helper's
        // defaults: water 1.8, sewage 0.8 and both sanitation values 0.
        const QString a = u"00000001"_s, b = u"00000002"_s;
        QTest::newRow("three months at equal prices") << QList{period(a, 1), period(a, 2), period(a, 3)} << true
                                                       << QList<int>{3};
        QTest::newRow("without merging one per period") << QList{period(a, 1), period(a, 2), period(a, 3)} << false
                                                         << QList<int>{1, 1, 1};
        // Only the third period has another price, so the first receipt stops before it: 2
        // periods, then 1.
        QTest::newRow("water price changes from March")
            << QList{period(a, 1), period(a, 2), period(a, 3, u"2.1"_s)} << true << QList<int>{2, 1};
        // Prices have to be compared as numbers; comparing their text would split this pair into
        // two receipts.
        QTest::newRow("1.2 and 1.20 are one price")
            << QList{period(a, 1, u"1.2"_s), period(a, 2, u"1.20"_s)} << true << QList<int>{2};
        // From here on the water price stays at 1.8 and one other price changes at a time, so each
        // row shows that this price alone ends a receipt.
        QTest::newRow("sewage price changes") << QList{period(a, 1), period(a, 2, u"1.8"_s, u"0.9"_s)} << true
                                              << QList<int>{1, 1};
        QTest::newRow("sanitation price changes")
            << QList{period(a, 1), period(a, 2, u"1.8"_s, u"0.8"_s, u"0.1"_s)} << true << QList<int>{1, 1};
        // The change from 0 to 5 cuts after the first period, and the two periods at 5 then share
        // a receipt, which shows that the comparison starts afresh with each group.
        QTest::newRow("fixed sanitation fee changes")
            << QList{period(a, 1), period(a, 2, u"1.8"_s, u"0.8"_s, u"0"_s, u"5"_s), period(a, 3, u"1.8"_s, u"0.8"_s, u"0"_s, u"5"_s)}
            << true << QList<int>{1, 2};
        // All four prices are equal here, so the customer code is the only thing that can separate
        // the two pairs.
        QTest::newRow("two customers never share")
            << QList{period(a, 1), period(a, 2), period(b, 1), period(b, 2)} << true << QList<int>{2, 2};
        // The helper's loop is not entered, so the size rule is not called with an empty list.
        QTest::newRow("empty list") << QList<BillPeriod>{} << true << QList<int>{};
    }
    void grouping()
    {
        QFETCH(QList<BillPeriod>, periods);
        QFETCH(bool, merge);
        QFETCH(QList<int>, expected);
        QCOMPARE(receipts(periods, merge), expected);
    }

    void monthLabels_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("cbrq");
        QTest::addColumn<bool>("words");
        QTest::addColumn<bool>("fromReading");
        QTest::addColumn<QString>("expected");
        // The first two rows label the period's own year and month, and the month carries no
        // leading zero in either form.
        QTest::newRow("point") << 2010 << 4 << QDate(2010, 4, 20) << false << false << u"2010.4"_s;
        QTest::newRow("words") << 2010 << 4 << QDate(2010, 4, 20) << true << false << u"2010年4月"_s;
        // One month before 31 March has no 31st, so the label must come from a date clamped to the
        // end of February. The words flag is off, yet the label has the word form with a two-digit
        // month: labels taken from the reading ignore that flag.
        QTest::newRow("reading on the 31st") << 2010 << 3 << QDate(2010, 3, 31) << false << true << u"2010年02月"_s;
        // Going back from January also lowers the year, although the year column says 2010.
        QTest::newRow("reading in January") << 2010 << 1 << QDate(2010, 1, 15) << true << true << u"2009年12月"_s;
    }
    void monthLabels()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QDate, cbrq);
        QFETCH(bool, words);
        QFETCH(bool, fromReading);
        QFETCH(QString, expected);
        QCOMPARE(monthLabel(year, month, cbrq, MonthLabelStyle{words, fromReading}), expected);
    }

    // The record of a receipt of three periods: extremes, sums, the last period's values and labels.
    void groupRecord()
    {
        QList<BillPeriod> ps{period(u"00000001"_s, 1), period(u"00000001"_s, 2), period(u"00000001"_s, 3)};
        for (int i = 0; i < 3; ++i) {
            // The volumes become 10, 20, 30 and the counts 11, 22, 33, so a sum, a first value and
            // a last value are all different and cannot be confused in the checks below.
            ps[i].sysl = 10 * (i + 1);
            ps[i].ysds = 11 * (i + 1);
            // The readings join up: each period starts where the one before ended, 100 to 110, 110
            // to 120 and 120 to 130.
            ps[i].syxzds = 100 + 10 * i;
            ps[i].byxzds = 110 + 10 * i;
            // The water fees are 18, 36 and 54, which add up to 108.
            ps[i].sfje = money(u"18"_s) * (i + 1);
            ps[i].cnje = money(u"1.5"_s);
            ps[i].cnjts = 10;
            ps[i].wwf = money(u"2"_s);
            ps[i].qt1 = money(u"3"_s);
            ps[i].split.pwje1 = money(u"4.25"_s);
            // The first sewage price rises from 1.0 over 1.1 to 1.2 to show which period's value
            // the group keeps. It is not one of the prices the grouping rows vary.
            ps[i].split.pwdj1 = money(u"1.0"_s) + money(u"0.1"_s) * i;
        }
        // Only the first period has the note, so the check further down proves that adding periods
        // with no note does not wipe it.
        ps[0].qt1bz = u"元/户"_s;
        // The first period opens the group and the rest are added in time order. The order
        // matters, because the start values come from the first period and the "last" values from
        // the latest one added.
        ReceiptGroup g(ps[0], money(u"1.5"_s), MonthLabelStyle{true, false});
        g.add(ps[1]);
        g.add(ps[2]);
        QCOMPARE(g.qs, 3);
        QCOMPARE(g.scbrq, QDate(2009, 12, 20));
        QCOMPARE(g.cbrq, QDate(2010, 3, 20));
        // The days run over the whole span, 2009-12-20 to 2010-03-20, which is 90 days.
        QCOMPARE(g.ysts, QDate(2009, 12, 20).daysTo(QDate(2010, 3, 20)));
        QCOMPARE(g.daysOfUse(), g.ysts);
        QCOMPARE(g.syxzds, 100);
        // The group keeps two starting readings: 100 from the first period and 120 from the last.
        QCOMPARE(g.lastSyxzds, 120);
        QCOMPARE(g.byxzds, 130);
        // Total and last volume are separate fields: 10 + 20 + 30 = 60 here, and 30 for the last
        // period alone.
        QCOMPARE(g.hjsl, 60);
        QCOMPARE(g.sysl, 30);
        QCOMPARE(g.ysds, 66);
        // The same split holds for the water fee: 54 is the last period's, 108 the sum of all
        // three.
        QCOMPARE(g.bqsfje, money(u"54"_s));
        QCOMPARE(g.sfje, money(u"108"_s));
        QCOMPARE(g.cnje, money(u"4.5"_s));
        QCOMPARE(g.cnjts, 30);
        // Both sanitation fees go into one total: three times 2 + 3.
        QCOMPARE(g.wwfhj, money(u"15"_s));
        // Amounts are summed, 3 × 4.25 = 12.75, while the price beside it is the last period's,
        // 1.2.
        QCOMPARE(g.pwje1, money(u"12.75"_s));
        QCOMPARE(g.pwdj1, money(u"1.2"_s));
        // This is the value handed to the constructor. It is not summed over the periods, unlike
        // the late fee, which is also 1.5 in each of them.
        QCOMPARE(g.bs, money(u"1.5"_s));
        QCOMPARE(g.qt1bz, u"元/户"_s);
        QCOMPARE(g.monthRange(), u"2010年1月-2010年3月"_s);
        // This range joins the periods' own month texts, whereas monthRange() builds its labels
        // from the chosen style.
        QCOMPARE(g.monthTextRange(), u"2010年1月份-2010年3月份"_s);
        QVERIFY(g.takesWaterNumber());
        // Holds although the loop sets no pwje; the periods carry only split amounts and
        // sanitation fees.
        QVERIFY(g.takesSewageNumber());

        // With one period the end label stays empty, and both ranges must then show a single month
        // with no dash. The default style gives the point form.
        ReceiptGroup single(ps[0], Money(), MonthLabelStyle{});
        QCOMPARE(single.monthRange(), u"2010.1"_s);
        QVERIFY(single.yfend.isEmpty());
        QCOMPARE(single.monthTextRange(), ps[0].shyf);
        const DocumentVariables v = counterReceiptVariables(single, {});
        QCOMPARE(v.value(u"上月欠交水费"_s).value<Money>(), Money());
        QCOMPARE(v.value(u"所属月份"_s).toString(), u"2010.1"_s);
        QCOMPARE(v.value(u"所属月份1"_s).toString(), ps[0].shyf);
    }

    // Every variable of the counter's list, in its order, under the counter's names; the context's
    // values where they belong.
    void variablesInOrder()
    {
        BillPeriod p = period(u"00000001"_s, 4);
        p.sfje = money(u"20"_s);
        ReceiptGroup g(p, Money(), MonthLabelStyle{});
        // The way of payment is padded with blanks on purpose: both the variable and the remark
        // built from it must come out trimmed.
        const DocumentVariables v =
            counterReceiptVariables(g, {QDate(2010, 6, 30), u" 现金 "_s, u"王会计"_s, u"测试员"_s, u"00000017"_s});
        // The expected names come from the same table the code uses, which proves order and
        // completeness. The literal first and last names below tie that table to fixed text.
        QStringList expected;
        for (ReceiptVariable r : receiptVariables(ReceiptDocumentKind::Counter))
            expected.append(receiptVariableName(r, ReceiptDocumentKind::Counter));
        QCOMPARE(v.names(), expected);
        QCOMPARE(v.names().first(), u"用户编号"_s);
        QCOMPARE(v.names().last(), u"是否邮寄"_s);
        QCOMPARE(v.value(u"流水号"_s).toString(), u"00000017"_s);
        QCOMPARE(v.value(u"备注"_s).toString(), u"现金支付"_s);
        QCOMPARE(v.value(u"收款方式"_s).toString(), u"现金"_s);
        // Collector and operator are two neighbouring strings in the context, so different names
        // are needed to notice a swap.
        QCOMPARE(v.value(u"收款员"_s).toString(), u"王会计"_s);
        QCOMPARE(v.value(u"收费员"_s).toString(), u"测试员"_s);
        QCOMPARE(v.value(u"收费日期"_s).toDate(), QDate(2010, 6, 30));
        QCOMPARE(v.value(u"用水日期_起"_s).toDate(), p.scbrq);
        // The type is checked on its own because reading a variant through a conversion would hide
        // a whole number stored as Money, or the reverse.
        QCOMPARE(v.value(u"水费期数"_s).metaType(), QMetaType::fromType<qlonglong>());
        QCOMPARE(v.value(u"本期上行"_s).metaType(), QMetaType::fromType<qlonglong>());
        QCOMPARE(v.value(u"上期行度"_s).metaType(), QMetaType::fromType<Money>());
    }

    // The names the other printing windows use for the same values, from the one table.
    void namesOfTheOtherWindows()
    {
        // The same value is called with an underscore on the counter and debit bills but with
        // brackets on the reprint and the continuous bill, so callers must name the document kind
        // when they look up a variable.
        QCOMPARE(receiptVariableName(ReceiptVariable::UseFrom, ReceiptDocumentKind::Counter), u"用水日期_起"_s);
        QCOMPARE(receiptVariableName(ReceiptVariable::UseFrom, ReceiptDocumentKind::Reprint), u"用水日期(起)"_s);
        QCOMPARE(receiptVariableName(ReceiptVariable::UseTo, ReceiptDocumentKind::ContinuousBill), u"用水日期(止)"_s);
        QCOMPARE(receiptVariableName(ReceiptVariable::UseFrom, ReceiptDocumentKind::DebitBill), u"用水日期_起"_s);
        // An empty name means that this kind of document has no such variable.
        QVERIFY(receiptVariableName(ReceiptVariable::Collector, ReceiptDocumentKind::Reprint).isEmpty());
        QVERIFY(!receiptVariables(ReceiptDocumentKind::Counter).contains(ReceiptVariable::Sanitation));
        QVERIFY(receiptVariables(ReceiptDocumentKind::DebitBill).contains(ReceiptVariable::Sanitation));
    }

    // A reprint sets what the counter's receipt set, under the same name, to the same value of the same
    // type, so that the reprinted paper reads as the original (the address, the collection way's name
    // before "支付"); only the sanitation lines its own template lays out differently may differ.
    void reprintPrintsAsTheCounter_data()
    {
        QTest::addColumn<int>("periods");
        QTest::addColumn<QString>("wwf");
        QTest::addColumn<QString>("qt1");
        // The volume fee fits the sample: 12 × 0.3 = 3.6. The other rows keep the price of 0.3 but
        // have no volume fee, so an amount of 0 meets a price that is not 0.
        QTest::newRow("one period, both sanitation fees") << 1 << u"3.6"_s << u"10"_s;
        QTest::newRow("three periods, fixed fee") << 3 << u"0"_s << u"10"_s;
        QTest::newRow("three periods, no sanitation fee") << 3 << u"0"_s << u"0"_s;
    }
    void reprintPrintsAsTheCounter()
    {
        QFETCH(int, periods);
        QFETCH(QString, wwf);
        QFETCH(QString, qt1);
        // A group cannot start empty, since its constructor needs the first period; the optional
        // delays building it until the loop has one.
        std::optional<ReceiptGroup> g;
        for (int m = 1; m <= periods; ++m) {
            BillPeriod p = period(u"00000001"_s, m, u"1.8"_s, u"0.8"_s, u"0.3"_s, qt1);
            p.dz = u"东街1号"_s;
            p.sysl = 12;
            p.sfje = money(u"21.6"_s);
            p.wwf = money(wwf);
            p.qt1bz = u"元/户"_s;
            if (g)
                g->add(p);
            else
                g.emplace(p, money(u"1"_s), MonthLabelStyle{});
        }
        const DocumentVariables counter =
            counterReceiptVariables(*g, {QDate(2010, 6, 30), u"现金"_s, u"王会计"_s, u"测试员"_s, u"00000017"_s});
        // No collector is given here. The reprint has no name for that variable, so the comparison
        // passes over it.
        StoredReceiptContext stored;
        stored.paymentDate = QDate(2010, 6, 30);
        stored.collectionWay = u"现金"_s; // the bills keep the way's key; its name is looked up
        stored.operatorName = u"测试员"_s;
        stored.serial = u"00000017"_s;
        const DocumentVariables reprint = reprintReceiptVariables(*g, stored);
        int compared = 0;
        for (const auto &[name, value] : counter.items()) {
            // These names are left out of the comparison only; the loop still requires equality
            // for each other name both documents carry.
            static const QStringList ownLayout{u"卫生费征收标准1"_s, u"卫生费计费数量2"_s, u"卫生费征收标准2"_s,
                                               u"卫生费2"_s};
            if (!reprint.contains(name) || ownLayout.contains(name))
                continue;
            const QVariant again = reprint.value(name);
            // Both type and value must match, because variants holding different number types can
            // compare equal after conversion.
            QVERIFY2(again.metaType() == value.metaType() && again == value,
                     qPrintable(name + u": "_s + value.toString() + u" ("_s + QString::fromLatin1(value.typeName())
                                + u") reprinted as "_s + again.toString() + u" ("_s
                                + QString::fromLatin1(again.typeName()) + u")"_s));
            ++compared;
        }
        // Names the reprint lacks are skipped, so without this lower limit the test would also
        // pass if the reprint set almost nothing.
        QVERIFY(compared > 40);
        QCOMPARE(reprint.value(u"用户地址"_s).toString(), u"东街1号"_s);
        QCOMPARE(reprint.value(u"备注"_s).toString(), u"现金支付"_s);
    }

    // The variables whose type follows the amounts.
    void conditionalTypes_data()
    {
        QTest::addColumn<QString>("wwf");
        QTest::addColumn<QString>("qt1");
        QTest::addColumn<QString>("qt1bz");
        QTest::addColumn<QVariant>("rate1");
        QTest::addColumn<QVariant>("quantity1");
        QTest::addColumn<QVariant>("rate2");
        QTest::addColumn<QVariant>("quantity2");
        QTest::addColumn<QVariant>("fee2");
        QTest::addColumn<QVariant>("unit2");
        const QVariant zero = QVariant::fromValue<qlonglong>(0);
        // A missing fee does not give one uniform empty value: the rates are the whole number 0,
        // the first quantity is the text "0", the second quantity and the unit are empty text, and
        // the second fee is a Money of 0. The note is filled in, yet no unit is shown.
        QTest::newRow("no sanitation fee")
            << u"0"_s << u"0"_s << u"元/户"_s << zero << QVariant(u"0"_s) << zero << QVariant(QString())
            << QVariant::fromValue(Money()) << QVariant(QString());
        // The fixed fee appears twice in different forms: as a rate with two decimals, "24.00",
        // and as a fee without needless zeros, "24". The unit is the first two bytes of the note,
        // which the one character 元 fills.
        QTest::newRow("both fees, whole fixed fee")
            << u"3.6"_s << u"24"_s << u"元/户"_s << QVariant(u"0.30"_s) << QVariant(u"12"_s) << QVariant(u"24.00"_s)
            << QVariant::fromValue<qlonglong>(1) << QVariant(u"24"_s) << QVariant(u"元"_s);
        // 12.5 becomes "12.50" as a rate but stays "12.5" as a fee. With no volume fee the first
        // rate is 0.
        QTest::newRow("fixed fee with a half") << u"0"_s << u"12.5"_s << u"ab户"_s << zero << QVariant(u"0"_s)
                                               << QVariant(u"12.50"_s) << QVariant::fromValue<qlonglong>(1)
                                               << QVariant(u"12.5"_s) << QVariant(u"ab"_s);
        // Two bytes never end in half a character.
        QTest::newRow("note starting with one byte") << u"0"_s << u"5"_s << u"a户"_s << zero << QVariant(u"0"_s)
                                                     << QVariant(u"5.00"_s) << QVariant::fromValue<qlonglong>(1)
                                                     << QVariant(u"5"_s) << QVariant(u"a"_s);
    }
    void conditionalTypes()
    {
        QFETCH(QString, wwf);
        QFETCH(QString, qt1);
        QFETCH(QString, qt1bz);
        // The sanitation price is 0.3 in each row, so the rows with a rate of 0 prove that the
        // amount decides, not the price.
        BillPeriod p = period(u"00000001"_s, 4, u"1.8"_s, u"0.8"_s, u"0.3"_s, qt1);
        p.sysl = 12;
        p.wwf = money(wwf);
        p.qt1bz = qt1bz;
        ReceiptGroup g(p, Money(), MonthLabelStyle{});
        const DocumentVariables v = counterReceiptVariables(g, {});
        QFETCH(QVariant, rate1);
        QFETCH(QVariant, quantity1);
        QFETCH(QVariant, rate2);
        QFETCH(QVariant, quantity2);
        QFETCH(QVariant, fee2);
        QFETCH(QVariant, unit2);
        const QList<QPair<QString, QVariant>> expected{{u"卫生费征收标准1"_s, rate1}, {u"卫生费计费数量1"_s, quantity1},
                                                       {u"卫生费征收标准2"_s, rate2}, {u"卫生费计费数量2"_s, quantity2},
                                                       {u"卫生费2"_s, fee2},          {u"卫生费单位2"_s, unit2}};
        for (const auto &[name, value] : expected) {
            const QVariant actual = v.value(name);
            // The type is half of what is tested: a text "0" and a whole number 0 must not pass
            // for each other.
            QVERIFY2(actual.metaType() == value.metaType() && actual == value,
                     qPrintable(name + u": "_s + actual.toString() + u" ("_s + QString::fromLatin1(actual.typeName())
                                + u")"_s));
        }
    }

    // Which documents print, in which order, with which town or village values.
    void documentPlan_data()
    {
        QTest::addColumn<QStringList>("amounts"); // sfje, cnje, pwje, wwf, qt1
        QTest::addColumn<QDate>("cbrq");
        QTest::addColumn<ReceiptSwitches>("switches");
        QTest::addColumn<bool>("town");
        QTest::addColumn<bool>("question");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("settlements"); // 所属性质 at each print
        QTest::addColumn<QStringList>("fees1");       // 卫生费1 at each print
        QTest::addColumn<int>("informs");

        const QDate june(2010, 6, 15), july(2010, 7, 15), august(2010, 8, 15);
        // The default switches ask nothing and remind of nothing, but do print the sewage voucher;
        // each variant below changes only the fields it names.
        ReceiptSwitches plain;
        ReceiptSwitches asking = plain;
        asking.askBeforeWaterReceipt = true;
        asking.remindBeforeSewage = true;
        ReceiptSwitches noVoucher = plain;
        noVoucher.sewageReceipt = 0;
        ReceiptSwitches qvc = plain;
        qvc.townAndVillage = true;
        // With 1 the separate sanitation voucher prints silently; with 2, set below, a reminder
        // comes before it.
        qvc.sanitationVoucher = 1;
        ReceiptSwitches qvcReminding = qvc;
        qvcReminding.sanitationVoucher = 2;

        // Water fee 0 and late fee 3: the late fee alone is enough for a water receipt. An empty
        // entry in the fee column means that the fee is not checked at that print.
        QTest::newRow("late fee only: the water receipt") << QStringList{u"0"_s, u"3"_s, u"0"_s, u"0"_s, u"0"_s}
                                                         << june << plain << false << false << QStringList{u"sfd.apt"_s}
                                                         << QStringList{u""_s} << QStringList{u""_s} << 0;
        QTest::newRow("water and sewage, asking first")
            << QStringList{u"18"_s, u"0"_s, u"8"_s, u"0"_s, u"0"_s} << june << asking << false << true
            << QStringList{u"sfd.apt"_s, u"pwd.apt"_s} << QStringList{u""_s, u""_s} << QStringList{u""_s, u""_s} << 1;
        QTest::newRow("sewage only, voucher switched off: nothing")
            << QStringList{u"0"_s, u"0"_s, u"8"_s, u"0"_s, u"0"_s} << june << noVoucher << false << false
            << QStringList{} << QStringList{} << QStringList{} << 0;
        QTest::newRow("sewage only: no water receipt")
            << QStringList{u"0"_s, u"0"_s, u"8"_s, u"0"_s, u"0"_s} << june << plain << false << false
            << QStringList{u"pwd.apt"_s} << QStringList{u""_s} << QStringList{u""_s} << 0;
        // The sewage voucher must show a fee of 0 and the sanitation voucher after it 2, so the
        // plan has to clear the fee and then put it back. The town or village value is set only
        // after the water receipt.
        QTest::newRow("QVC village July: voucher without sanitation, then its own")
            << QStringList{u"18"_s, u"0"_s, u"8"_s, u"2"_s, u"3"_s} << july << qvc << false << false
            << QStringList{u"sfd.apt"_s, u"pwd.apt"_s, u"wwf.apt"_s} << QStringList{u""_s, u"村"_s, u"村"_s}
            << QStringList{u""_s, u"0"_s, u"2"_s} << 0;
        // The same amounts read in August give no third document, and the reminding switch then
        // causes no reminder.
        QTest::newRow("QVC village August: sanitation on the voucher")
            << QStringList{u"18"_s, u"0"_s, u"8"_s, u"2"_s, u"3"_s} << august << qvcReminding << false << false
            << QStringList{u"sfd.apt"_s, u"pwd.apt"_s} << QStringList{u""_s, u"村"_s} << QStringList{u""_s, u""_s} << 0;
        QTest::newRow("QVC town July: no sanitation voucher")
            << QStringList{u"0"_s, u"0"_s, u"8"_s, u"2"_s, u"0"_s} << july << qvc << true << false
            << QStringList{u"pwd.apt"_s} << QStringList{u"镇"_s} << QStringList{u""_s} << 0;
        // Without a sewage fee the fixed sanitation fee of 3 still calls for a voucher, on another
        // template.
        QTest::newRow("QVC without sewage: pwd1")
            << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"3"_s} << august << qvc << true << false
            << QStringList{u"pwd1.apt"_s} << QStringList{u"镇"_s} << QStringList{u""_s} << 0;
        // The only fee is the fixed one, so the checked volume fee is 0 on both documents, the
        // second time because the bill itself has none.
        QTest::newRow("QVC village July reminding")
            << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"3"_s} << july << qvcReminding << false << false
            << QStringList{u"pwd1.apt"_s, u"wwf.apt"_s} << QStringList{u"村"_s, u"村"_s}
            << QStringList{u"0"_s, u"0"_s} << 1;
    }
    void documentPlan()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QDate, cbrq);
        QFETCH(ReceiptSwitches, switches);
        QFETCH(bool, town);
        QFETCH(bool, question);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, settlements);
        QFETCH(QStringList, fees1);
        QFETCH(int, informs);
        BillPeriod p = period(u"00000001"_s, cbrq.month());
        // The helper puts the reading on the 20th; the row's date replaces it, since the plan
        // depends on the reading date.
        p.cbrq = cbrq;
        p.sfje = money(amounts[0]);
        p.cnje = money(amounts[1]);
        p.pwje = money(amounts[2]);
        p.wwf = money(amounts[3]);
        p.qt1 = money(amounts[4]);
        ReceiptGroup g(p, Money(), MonthLabelStyle{});
        const ReceiptDocumentPlan plan = planReceiptDocuments(g, switches, town);
        QCOMPARE(plan.question.has_value(), question);
        if (question)
            QCOMPARE(*plan.question, u"将发票放入打印机内，准备好吗？"_s);
        QCOMPARE(plan.printed(), printed);
        // The fetched number hides the helper of the same name, so the helper has to be called
        // through the global scope.
        QCOMPARE(::informs(plan).size(), informs);

        // An earlier receipt of the same dialog left its values in the store: this one's show.
        DocumentVariables earlier;
        earlier.set(u"所属性质"_s, u"镇"_s);
        DocumentVariables store = earlier;
        // The receipt must carry the town or village variable even when it is empty, otherwise the
        // value left in the store would show on the water receipt.
        const DocumentVariables receipt = counterReceiptVariables(g, {});
        for (const auto &item : receipt.items())
            store.set(item.first, item.second);
        const QList<Printed> seen = run(plan, store);
        // The row's lists run in parallel, one entry for each print; the sizes are compared first
        // because the loop indexes them by position.
        QCOMPARE(seen.size(), printed.size());
        for (int i = 0; i < seen.size(); ++i) {
            QCOMPARE(seen[i].settlement.toString(), settlements[i]);
            if (!fees1[i].isEmpty())
                QCOMPARE(seen[i].fee1.value<Money>(), money(fees1[i]));
        }
    }
};

// Runs with a core application only, so the rules have to work without any window system.
QTEST_GUILESS_MAIN(TestReceiptRules)
#include "test_receipt_rules.moc"
