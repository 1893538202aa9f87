// The water-fee invoice of continuous printing: one bill's values under the names continuous printing
// uses, where they differ from a counter receipt.

#include "charging/rules/continuous_documents.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// The text must be a valid amount: the parse result is dereferenced without a check, so a literal
// that does not parse has no value to give.
Money m(const char16_t *text)
{
    return *Money::parse(QStringView(text));
}

ContinuousInvoice sampleInvoice()
{
    ContinuousInvoice inv;
    BillPeriod &b = inv.bill;
    b.code = u"00000201"_s;
    b.hm = u"张三"_s;
    b.zbxh = u"0101000001"_s;
    b.yhlb = u"居民"_s;
    b.sbxh = u"15"_s;
    b.cyear = 2024;
    b.cmonth = 6;
    b.cbrq = QDate(2024, 6, 10);
    b.scbrq = QDate(2024, 5, 10);
    // The figures agree with one another: 112 - 100 = 12 metered, less 2 deducted leaves 10
    // billed; 10 at 2 makes the 20 of sfje, and 10 at 0.5 the 5 of pwje.
    b.syxzds = 100;
    b.byxzds = 112;
    b.ysds = 12;
    b.jmsy = 2;
    b.sysl = 10;
    b.price = m(u"2");
    b.sfje = m(u"20");
    b.pwdj = m(u"0.5");
    b.pwje = m(u"5");
    b.wwf = m(u"3");
    b.qt1 = m(u"1");
    b.split = SewageSplit{m(u"0.3"), m(u"6"), m(u"1.8"), m(u"0.6"), m(u"4"), m(u"2.4")};
    b.cnjts = 5;
    b.cnje = m(u"1.4");
    // 20 + 5 + 3 + 1 + 1.4 = 30.4, so the late fee is part of the total.
    b.zje = m(u"30.4");
    // Differs on purpose from the 1 expected under 水费期数, which shows that the printed value is not
    // taken from here.
    b.qs = 3;
    inv.bs = m(u"2");
    // The blanks here and after 支票 below are there to be trimmed; the table expects both texts
    // without them.
    inv.remark = u"  按时缴费 "_s;
    inv.address = u"东街1号"_s;
    inv.paymentDate = QDate(2024, 7, 6);
    inv.collectionWay = u"支票 "_s;
    inv.operatorName = u"测试员"_s;
    inv.monthWithWords = true;
    return inv;
}

QString shown(const QVariant &v)
{
    if (!v.isValid())
        return u"<unset>"_s;
    // canConvert alone would also accept another type with a registered conversion to Money. The
    // exact type check keeps the four decimals for values really held as Money.
    if (v.canConvert<Money>() && v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString(4);
    if (v.metaType() == QMetaType::fromType<QDate>())
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

} // namespace

class TestContinuousInvoice : public QObject
{
    Q_OBJECT
private slots:
    void values_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("dates of use under their own names") << u"用水日期(起)"_s << u"2024-05-10"_s;
        QTest::newRow("to") << u"用水日期(止)"_s << u"2024-06-10"_s;
        QTest::newRow("the month by '012'") << u"所属月份"_s << u"2024年6月"_s;
        QTest::newRow("collection date") << u"收费日期"_s << u"2024-07-06"_s;
        QTest::newRow("the bill's own multiplier") << u"倍数"_s << u"2.0000"_s;
        QTest::newRow("water fee") << u"本期水费"_s << u"20.0000"_s;
        // The decimals check the type too: an int 12 would reach the last line of shown() and come
        // out as "12", failing the row.
        QTest::newRow("metered as a number") << u"本期度数"_s << u"12.0000"_s;
        QTest::newRow("deducted as a number") << u"本期追减"_s << u"2.0000"_s;
        QTest::newRow("billed as a number") << u"本期计费水量"_s << u"10.0000"_s;
        QTest::newRow("no earlier arrears") << u"上月欠交水费"_s << u"0.0000"_s;
        QTest::newRow("sewage split 1") << u"污处费金额1"_s << u"1.8000"_s;
        QTest::newRow("sewage split 2") << u"污处费单价2"_s << u"0.6000"_s;
        QTest::newRow("sanitation fee") << u"卫生费"_s << u"3.0000"_s;
        QTest::newRow("late fee as listed") << u"滞纳金"_s << u"1.4000"_s;
        QTest::newRow("late-fee days") << u"滞纳金天数"_s << u"5.0000"_s;
        QTest::newRow("remark trimmed") << u"备注"_s << u"按时缴费"_s;
        QTest::newRow("one period") << u"水费期数"_s << u"1"_s;
        QTest::newRow("collection way shown") << u"收款方式"_s << u"支票"_s;
        QTest::newRow("cashier") << u"收费员"_s << u"测试员"_s;
        QTest::newRow("address") << u"用户地址"_s << u"东街1号"_s;
        // From here on the names must carry no value. shown() gives <unset> for an invalid variant
        // alone, so even an empty text under one of these names fails its row.
        QTest::newRow("not set: collector") << u"收款员"_s << u"<unset>"_s;
        QTest::newRow("not set: serial") << u"流水号"_s << u"<unset>"_s;
        QTest::newRow("not set: last previous reading") << u"本期上行"_s << u"<unset>"_s;
        QTest::newRow("not set: sanitation detail") << u"卫生费1"_s << u"<unset>"_s;
        QTest::newRow("not set: counter's names of the dates") << u"用水日期_起"_s << u"<unset>"_s;
        QTest::newRow("not set: settlement") << u"所属性质"_s << u"<unset>"_s;
    }
    void values()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        const DocumentVariables v = continuousInvoiceVariables(sampleInvoice());
        QCOMPARE(shown(v.value(name)), value);
    }
};

QTEST_GUILESS_MAIN(TestContinuousInvoice)
#include "test_continuous_invoice.moc"
