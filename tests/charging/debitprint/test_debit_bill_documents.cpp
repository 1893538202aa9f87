// The documents of a debited bill: its variables where they differ from the counter's receipt, the
// documents printed together for one bill, and the sewage split at the class prices.

#include "charging/rules/debit_bill_documents.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// The text must be a valid amount: the result of parse is dereferenced unchecked, so this is for
// literals only.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// A bill of customer 00000001, read 2010-08-05 for July, with sanitation fees by volume and fixed.
BillPeriod sampleBill(bool sanitation)
{
    // Several fields differ on purpose so that a wrong source shows: the bill's address is not the
    // context's, the period is July while the reading is in August, and ysds is 12 against a
    // billed volume of 10.
    BillPeriod b;
    b.id = 1;
    b.code = u"00000001"_s;
    b.hm = u"张三"_s;
    b.dz = u"旧地址"_s;
    b.zbxh = u"0100000001"_s;
    b.cyear = 2010;
    b.cmonth = 7;
    b.cbrq = QDate(2010, 8, 5);
    b.scbrq = QDate(2010, 7, 5);
    b.ysds = 12;
    b.sysl = 10;
    b.price = m("2");
    // The fees follow from the volume of 10: water 10 × 2 = 20, sewage 10 × 0.4 = 4 and sanitation
    // 10 × 0.3 = 3.
    b.sfje = m("20");
    b.cnje = m("1");
    b.pwdj = m("0.4");
    b.pwje = m("4");
    b.wwfdj = m("0.3");
    // The flag removes only the amounts. The sanitation price stays at 0.3, which lets a test show
    // that the rate variable follows the amount.
    b.wwf = sanitation ? m("3") : Money();
    b.qt1 = sanitation ? m("2") : Money();
    // Two groups of price, volume and amount: 1 × 6.4 = 6.4 and 1.2 × 1.6 = 1.92.
    b.split = {m("1"), m("6.4"), m("6.4"), m("1.2"), m("1.6"), m("1.92")};
    b.qs = 1;
    return b;
}

// Mailing and town code are the only parts that vary; the rest is fixed text that the expected
// values repeat.
DebitBillContext sampleContext(bool mailed, const QString &tsdm)
{
    DebitBillContext c;
    c.address = u"人民路1号"_s;
    c.paymentDate = QDate(2010, 8, 10);
    c.bankName = u"工商银行"_s;
    c.account = u"A1"_s;
    c.mailed = mailed;
    c.tsdm = tsdm;
    c.collector = u"代收点"_s;
    c.operatorName = u"测试员"_s;
    c.serial = u"00000500"_s;
    return c;
}

// Wraps the amount as Money itself, because the tests compare the type of a variable as well as
// its value.
QVariant money(const char *text)
{
    return QVariant::fromValue(m(text));
}

// Gives a 64-bit whole number, the counterpart to money() for variables that must not be Money.
QVariant whole(qlonglong n)
{
    return QVariant::fromValue(n);
}

} // namespace

// The tests go from the variables of one bill to the plan of its documents, then join both by
// replaying the plan, and end with the template choice and the sewage split. Bills and contexts
// are built afresh in each test, so no order between them is needed.
class TestDebitBillDocuments : public QObject
{
    Q_OBJECT
private slots:
    void variables_data()
    {
        QTest::addColumn<bool>("sanitation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("address from the archive") << true << u"用户地址"_s << QVariant(u"人民路1号"_s);
        QTest::newRow("posting date") << true << u"收费日期"_s << QVariant(QDate(2010, 8, 10));
        // The label follows the bill's year and month, not the reading of 2010-08-05.
        QTest::newRow("month by the bill's period") << true << u"所属月份"_s << QVariant(u"2010.7"_s);
        QTest::newRow("metered volume is the billed volume") << true << u"实用水量"_s << money("10");
        QTest::newRow("water fee") << true << u"本期水费"_s << money("20");
        QTest::newRow("no earlier water fee, as a whole number") << true << u"上月欠交水费"_s << whole(0);
        QTest::newRow("split amount") << true << u"污处费金额2"_s << money("1.92");
        // Here the rate is a Money of 0.3, whereas the counter's receipt gives it as text with two
        // decimals.
        QTest::newRow("sanitation rate as a number") << true << u"卫生费征收标准1"_s << money("0.3");
        // The sample still has a price of 0.3, so the 0 comes from the missing amount, and it is a
        // whole number rather than Money.
        QTest::newRow("no volume sanitation: rate 0") << false << u"卫生费征收标准1"_s << whole(0);
        QTest::newRow("fixed sanitation quantity") << true << u"卫生费计费数量2"_s << QVariant(u"1"_s);
        QTest::newRow("no fixed sanitation: empty quantity") << false << u"卫生费计费数量2"_s << QVariant(QString());
        QTest::newRow("fixed sanitation fee as a number") << true << u"卫生费2"_s << money("2");
        // Unlike the rate, the fee stays Money when it is 0, so its type does not depend on the
        // amount.
        QTest::newRow("fixed sanitation fee 0 as a number") << false << u"卫生费2"_s << money("0");
        // The volume fee of 3 and the fixed fee of 2 are added.
        QTest::newRow("both sanitation fees") << true << u"卫生费"_s << money("5");
        QTest::newRow("remark names the bank") << true << u"备注"_s << QVariant(u"工商银行银行代扣"_s);
        QTest::newRow("one period") << true << u"水费期数"_s << whole(1);
        QTest::newRow("collector of the window") << true << u"收款员"_s << QVariant(u"代收点"_s);
        QTest::newRow("operator") << true << u"收费员"_s << QVariant(u"测试员"_s);
        QTest::newRow("stamped serial") << true << u"流水号"_s << QVariant(u"00000500"_s);
        QTest::newRow("bank") << true << u"代扣银行"_s << QVariant(u"工商银行"_s);
        QTest::newRow("account") << true << u"银行帐号"_s << QVariant(u"A1"_s);
        QTest::newRow("mailed") << true << u"是否邮寄"_s << QVariant(u"投递"_s);
        // The variable is set to empty text rather than left out; the test checks that the name is
        // there before it compares.
        QTest::newRow("not mailed") << false << u"是否邮寄"_s << QVariant(QString());
        QTest::newRow("village") << true << u"所属性质"_s << QVariant(u"村"_s);
        QTest::newRow("town") << false << u"所属性质"_s << QVariant(u"镇"_s);
        QTest::newRow("late fee as on the counter") << true << u"滞纳金"_s << money("1");
    }

    void variables()
    {
        QFETCH(bool, sanitation);
        QFETCH(QString, name);
        // One flag switches fees, mailing and town code together, so each row can reach only these
        // two combinations. The town code is passed with a trailing blank and must still be
        // recognised as town.
        QFETCH(QVariant, expected);
        // The sample with sanitation fees is a mailed village bill; the other a town bill not mailed.
        const DocumentVariables v = debitBillVariables(sampleBill(sanitation),
                                                       sampleContext(sanitation, sanitation ? u"B"_s : u"A "_s));
        // Looked up first, so that a missing variable is reported by name and not as a wrong
        // value.
        QVERIFY2(v.contains(name), qPrintable(name));
        const QVariant actual = v.value(name);
        // The types must agree before the values are compared, or a whole 0 and a Money of 0 could
        // be taken for the same result.
        QCOMPARE(actual.metaType(), expected.metaType());
        if (expected.metaType() == QMetaType::fromType<Money>())
            QCOMPARE(actual.value<Money>(), expected.value<Money>());
        else
            QCOMPARE(actual, expected);
    }

    void variablesNotSet()
    {
        // Uses the sample with all fees and mailing present, so these names are absent by rule and
        // not because an amount is 0.
        const DocumentVariables v = debitBillVariables(sampleBill(true), sampleContext(true, u"B"_s));
        for (const QString &name : {u"所属月份1"_s, u"本期上行"_s, u"追减水量"_s, u"倍数"_s, u"本期度数"_s, u"本期追减"_s,
                                    u"本期计费水量"_s, u"卫生费单位2"_s, u"滞纳金天数"_s, u"收款方式"_s})
            QVERIFY2(!v.contains(name), qPrintable(name));
    }

    void combinedDocuments_data()
    {
        QTest::addColumn<QString>("sfje");
        QTest::addColumn<QString>("pwje");
        QTest::addColumn<QString>("wwf");
        QTest::addColumn<QString>("tsdm");
        QTest::addColumn<QDate>("read");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<int>("reminders");
        // The last day of July and the first of August sit on either side of the change, so moving
        // the limit by one day breaks a row.
        const QDate july(2010, 7, 31), august(2010, 8, 1);
        // The single reminder belongs to the sewage voucher; the water receipt has the question
        // instead.
        QTest::newRow("town bill: invoice and voucher")
            << u"20"_s << u"4"_s << u"0"_s << u"A"_s << july << true << QStringList{u"sfd.apt"_s, u"pwd.apt"_s} << 1;
        QTest::newRow("water only") << u"20"_s << u"0"_s << u"0"_s << u"A"_s << july << true
                                    << QStringList{u"sfd.apt"_s} << 0;
        QTest::newRow("no water fee: no question")
            << u"0"_s << u"4"_s << u"0"_s << u"A"_s << july << false << QStringList{u"pwd.apt"_s} << 1;
        // Each of the two vouchers brings its own reminder, hence 2. The next row differs only in
        // the reading date and loses the third document together with its reminder.
        QTest::newRow("old village bill: its own sanitation voucher")
            << u"20"_s << u"4"_s << u"3"_s << u"B"_s << july << true
            << QStringList{u"sfd.apt"_s, u"pwd.apt"_s, u"wwf.apt"_s} << 2;
        QTest::newRow("village bill read in August 2010")
            << u"20"_s << u"4"_s << u"3"_s << u"B"_s << august << true << QStringList{u"sfd.apt"_s, u"pwd.apt"_s} << 1;
        // Village and July are not enough: without a sanitation fee there is no separate voucher.
        QTest::newRow("old village bill without sanitation")
            << u"20"_s << u"4"_s << u"0"_s << u"B"_s << july << true << QStringList{u"sfd.apt"_s, u"pwd.apt"_s} << 1;
    }

    void combinedDocuments()
    {
        QFETCH(QString, sfje);
        QFETCH(QString, pwje);
        QFETCH(QString, wwf);
        QFETCH(QString, tsdm);
        QFETCH(QDate, read);
        QFETCH(bool, asks);
        QFETCH(QStringList, printed);
        QFETCH(int, reminders);
        // Starts without sanitation fees, so the fixed fee stays 0 and the row's volume fee is the
        // only one.
        BillPeriod b = sampleBill(false);
        b.sfje = *Money::parse(sfje);
        // Takes away the sample's late fee of 1, leaving the row's water fee as the only amount on
        // the water side.
        b.cnje = Money();
        b.pwje = *Money::parse(pwje);
        b.wwf = *Money::parse(wwf);
        b.cbrq = read;
        const ReceiptDocumentPlan plan = planCombinedDebitDocuments(b, tsdm);
        QCOMPARE(plan.question.has_value(), asks);
        QCOMPARE(plan.printed(), printed);
        int informs = 0;
        // The comparison counts as 1 or 0, so the sum is the number of reminders.
        for (const DocumentStep &s : plan.steps)
            informs += s.kind == DocumentStep::Kind::Inform;
        QCOMPARE(informs, reminders);
    }

    void oldVillageVoucherCarriesTheSanitationFees()
    {
        BillPeriod b = sampleBill(true);
        // Moves the reading before August 2010; with the sample's own date the plan would have no
        // separate sanitation voucher.
        b.cbrq = QDate(2010, 7, 5);
        const ReceiptDocumentPlan plan = planCombinedDebitDocuments(b, u"B"_s);
        // What each printed document sees: the sewage voucher without, the sanitation voucher with them.
        DocumentVariables values = debitBillVariables(b, sampleContext(true, u"B"_s));
        // Each entry joins the template with both fees as they stand at that print, so one
        // comparison covers the order of the documents and their values.
        QStringList seen;
        for (const DocumentStep &s : plan.steps) {
            // Set values stay in force for the prints that follow. The fees cleared for the sewage
            // voucher therefore have to be set again before the sanitation voucher, or it would
            // also print 0.00/0.00.
            if (s.kind == DocumentStep::Kind::Set)
                for (const auto &item : s.values.items())
                    values.set(item.first, item.second);
            if (s.kind == DocumentStep::Kind::Print)
                seen << s.templateName + u":"_s + values.value(u"卫生费1"_s).value<Money>().toString() + u"/"_s
                            + values.value(u"卫生费2"_s).value<Money>().toString();
        }
        QCOMPARE(seen, (QStringList{u"sfd.apt:3.00/2.00"_s, u"pwd.apt:0.00/0.00"_s, u"wwf.apt:3.00/2.00"_s}));
    }

    void sewageTemplate_data()
    {
        QTest::addColumn<QString>("pwje");
        QTest::addColumn<bool>("townAndVillage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sewage fee") << u"4"_s << true << u"pwd.apt"_s;
        // The other template needs both conditions, no sewage fee and the town and village
        // setting; the rows around it each drop one of them.
        QTest::newRow("sanitation only at QVC") << u"0"_s << true << u"pwd1.apt"_s;
        QTest::newRow("sanitation only elsewhere") << u"0"_s << false << u"pwd.apt"_s;
    }

    void sewageTemplate()
    {
        QFETCH(QString, pwje);
        QFETCH(bool, townAndVillage);
        QFETCH(QString, expected);
        // Sanitation fees are kept in all rows, so a bill with a sewage fee of 0 still has
        // something to print on the voucher.
        BillPeriod b = sampleBill(true);
        b.pwje = *Money::parse(pwje);
        QCOMPARE(debitSewageTemplate(b, townAndVillage), expected);
    }

    void split_data()
    {
        QTest::addColumn<QDate>("read");
        QTest::addColumn<qint64>("sysl");
        QTest::addColumn<QString>("a5");
        QTest::addColumn<QString>("bl1");
        QTest::addColumn<QString>("pwsl1");
        QTest::addColumn<QString>("pwje1");
        QTest::addColumn<QString>("pwje2");
        // A bill read before 2006 still takes the class prices (1.00 and 1.20), not the old ones.
        QTest::newRow("read in 2005") << QDate(2005, 6, 1) << qint64(10) << u"0.8"_s << u"0.6"_s << u"4.8"_s
                                      << u"4.8"_s << u"3.84"_s;
        // Same figures and results as for 2005: 10 × 0.8 = 8, of which 0.6 is 4.8 at 1.00, and the
        // remaining 3.2 × 1.20 = 3.84.
        QTest::newRow("read in 2010") << QDate(2010, 6, 1) << qint64(10) << u"0.8"_s << u"0.6"_s << u"4.8"_s
                                      << u"4.8"_s << u"3.84"_s;
        // 5 × 0.001 × 0.05 = 0.00025 and 5 × 0.003 × 0.05 = 0.00075: halves go to the even digit.
        QTest::newRow("half to even, down") << QDate(2010, 6, 1) << qint64(5) << u"0.001"_s << u"0.05"_s
                                            << u"0.0002"_s << u"0.0002"_s << u"0.0058"_s;
        // The rest is taken from the rounded first part: 0.015 − 0.0008 = 0.0142, times 1.2 is
        // 0.01704, kept as 0.017. With the unrounded 0.00075 it would come to 0.0171.
        QTest::newRow("half to even, up") << QDate(2010, 6, 1) << qint64(5) << u"0.003"_s << u"0.05"_s
                                          << u"0.0008"_s << u"0.0008"_s << u"0.017"_s;
    }

    void split()
    {
        QFETCH(QDate, read);
        QFETCH(qint64, sysl);
        QFETCH(QString, a5);
        QFETCH(QString, bl1);
        QFETCH(QString, pwsl1);
        QFETCH(QString, pwje1);
        QFETCH(QString, pwje2);
        // The sample already carries a split with 6.4 in the first part; the expected figures
        // differ from it, so they can only come from a new calculation.
        BillPeriod b = sampleBill(false);
        b.cbrq = read;
        b.sysl = sysl;
        // The order is volume factor, first price, share of the first part, second price. All four
        // are plain amounts, so a swap would still compile.
        const SewageClassSplit c{*Money::parse(a5), m("1"), *Money::parse(bl1), m("1.2")};
        const SewageSplit s = debitSewageSplit(b, c);
        QCOMPARE(s.pwsl1, *Money::parse(pwsl1));
        QCOMPARE(s.pwje1, *Money::parse(pwje1));
        QCOMPARE(s.pwje2, *Money::parse(pwje2));
    }
};

// Needs no window system and no database, as bills, contexts and class prices are all built in the
// tests.
QTEST_GUILESS_MAIN(TestDebitBillDocuments)
#include "test_debit_bill_documents.moc"
