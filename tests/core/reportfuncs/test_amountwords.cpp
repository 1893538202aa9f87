/*
 * Checks the functions that write a money amount in Chinese numerals, first by direct calls and
 * then through placeholders in report text. Both write the digits of the amount in fen one after
 * another, without unit words, so 1 yuan reads 壹零零. One takes the number of blanks between
 * numerals, the other pads on the left to 18 GBK bytes. The template tests need the registration
 * done in initTestCase, because report text finds functions by name.
 */
#include "core/reportfuncs/amountwords.h"
#include "platform/report/reportexpression.h"
#include "platform/report/reportfunctions.h"
#include "platform/report/reportvalue.h"
#include "platform/text/gbk.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {
// The parse result is dereferenced unchecked, so rows may only use texts that Money::parse
// accepts.
Money amount(const QString &text)
{
    return *Money::parse(text);
}
} // namespace

class TestAmountWords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerReportFunctions(); }

    void withSpacing_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QString>("text");
        // 123.45 is 12345 fen, hence five numerals; the blank goes in front of each one, including
        // the first.
        QTest::newRow("123.45, one blank") << u"123.45"_s << 1 << u"￥ 壹 贰 叁 肆 伍"_s;
        QTest::newRow("1234.5, two blanks") << u"1234.5"_s << 2 << u"￥  壹  贰  叁  肆  伍  零"_s;
        // -5 is 500 fen. One blank stands between ￥ and 负 even with spacing 0, and spacing 1 does
        // not add a second one there.
        QTest::newRow("negative") << u"-5"_s << 0 << u"￥ 负伍零零"_s;
        QTest::newRow("negative with spacing") << u"-5"_s << 1 << u"￥ 负 伍 零 零"_s;
        // Leading zeros are not written, so 0 fen is a single 零 and one fen is a single numeral.
        QTest::newRow("zero") << u"0"_s << 0 << u"￥零"_s;
        QTest::newRow("zero with spacing") << u"0"_s << 3 << u"￥   零"_s;
        QTest::newRow("one fen below zero") << u"-0.01"_s << 0 << u"￥ 负壹"_s;
        QTest::newRow("0.29 is 29 fen") << u"0.29"_s << 0 << u"￥贰玖"_s;
        QTest::newRow("every numeral") << u"12345678.9"_s << 0 << u"￥壹贰叁肆伍陆柒捌玖零"_s;
        QTest::newRow("more decimals round to the fen") << u"12.3456"_s << 0 << u"￥壹贰叁伍"_s;
        // 0.005 becomes 1 fen. In the next row -0.004 becomes 0 fen, and the sign is dropped with
        // it.
        QTest::newRow("half a fen rounds away from zero") << u"0.005"_s << 0 << u"￥壹"_s;
        QTest::newRow("below half a fen is no minus") << u"-0.004"_s << 0 << u"￥零"_s;
        QTest::newRow("negative spacing counts as none") << u"1"_s << -3 << u"￥壹零零"_s;
        // That is 9876543210123456 fen, above 2^53 (9007199254740992), where a double no longer
        // holds every whole number.
        QTest::newRow("fifteen digits and more stay exact") << u"98765432101234.56"_s << 0
                                                            << u"￥玖捌柒陆伍肆叁贰壹零壹贰叁肆伍陆"_s;
    }
    void withSpacing()
    {
        QFETCH(QString, amount);
        QFETCH(int, spacing);
        QFETCH(QString, text);
        // The leading :: reaches the helper function, which the fetched variable of the same name
        // hides here.
        QCOMPARE(GetRMBdx(::amount(amount), spacing), text);
    }

    void paddedTo18Bytes_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("text");
        // In GBK ￥ and each numeral take two bytes and a blank takes one: six characters make 12
        // bytes, so 6 blanks lead.
        QTest::newRow("123.45") << u"123.45"_s << QString(6, u' ') + u"￥壹贰叁肆伍"_s;
        // Unlike GetRMBdx, no blank separates ￥ from 负 here.
        QTest::newRow("-0.01") << u"-0.01"_s << QString(12, u' ') + u"￥负壹"_s;
        QTest::newRow("zero") << u"0"_s << QString(14, u' ') + u"￥零"_s;
        QTest::newRow("exactly 18 bytes") << u"123456.78"_s << u"￥壹贰叁肆伍陆柒捌"_s;
        // Twelve characters are 24 bytes: 18 is a minimum width, so no blanks are added and
        // nothing is dropped.
        QTest::newRow("longer is not cut") << u"-12345678.9"_s << u"￥负壹贰叁肆伍陆柒捌玖零"_s;
    }
    void paddedTo18Bytes()
    {
        QFETCH(QString, amount);
        QFETCH(QString, text);
        const QString s = GetRMBdx1(::amount(amount));
        QCOMPARE(s, text);
        QCOMPARE(gbkLength(s), qMax<qsizetype>(18, gbkLength(text)));
    }

    void registeredForTemplates()
    {
        const auto *f = ReportFunctionRegistry::instance().find(u"GetRMBdx"_s);
        QVERIFY(f);
        QCOMPARE(f->category, u"其它"_s);
        QCOMPARE(f->description, u"返回人民币大写(dj)"_s);
        QCOMPARE(f->parameterHint, u"金额, 相差位置"_s);
        const auto *f1 = ReportFunctionRegistry::instance().find(u"GetRMBdx1"_s);
        QVERIFY(f1);
        QCOMPARE(f1->category, u"其它"_s);
        QCOMPARE(f1->description, u"返回人民币大写1"_s);
        QCOMPARE(f1->parameterHint, u"金额"_s);
        // A lower bound, so further functions may join the category.
        QVERIFY(ReportFunctionRegistry::instance().functionsIn(u"其它"_s).size() >= 2);
    }

    // What a template gets for the values windows hand over: fixed-point numbers, floats, texts.
    void inTemplates_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        QTest::newRow("money") << QVariant::fromValue(Money::fromCents(12345)) << u"[GetRMBdx(金额,1)]"_s << u"￥ 壹 贰 叁 肆 伍"_s;
        QTest::newRow("float 0.29") << QVariant(0.29) << u"[GetRMBdx(金额,0)]"_s << u"￥贰玖"_s;
        // As doubles 0.1 + 0.2 is slightly more than 0.3; rounding to the fen gives 30, written
        // 叁零.
        QTest::newRow("float noise") << QVariant(0.1 + 0.2) << u"[GetRMBdx1(金额)]"_s << QString(12, u' ') + u"￥叁零"_s;
        QTest::newRow("whole number") << QVariant(qlonglong(7)) << u"[GetRMBdx(金额,0)]"_s << u"￥柒零零"_s;
        QTest::newRow("numeric text") << QVariant(u"12.5"_s) << u"[GetRMBdx(金额,0)]"_s << u"￥壹贰伍零"_s;
        QTest::newRow("spacing from a variable") << QVariant::fromValue(Money::fromYuan(1)) << u"[GetRMBdx(金额,间隔)]"_s
                                                 << u"￥  壹  零  零"_s;
        // The expression is evaluated before the call: 150 + 150 fen gives 300.
        QTest::newRow("sum of amounts") << QVariant::fromValue(Money::fromCents(150)) << u"[GetRMBdx(金额 + 金额, 0)]"_s << u"￥叁零零"_s;
        // The angle brackets are plain text around the placeholder, so <> shows that it yielded
        // nothing while the rest was still printed.
        QTest::newRow("missing amount prints nothing") << QVariant() << u"<[GetRMBdx(金额,1)]>"_s << u"<>"_s;
        QTest::newRow("text that is no amount") << QVariant(u"暂无"_s) << u"<[GetRMBdx1(金额)]>"_s << u"<>"_s;
        QTest::newRow("date is no amount") << QVariant(QDate(2010, 1, 1)) << u"<[GetRMBdx1(金额)]>"_s << u"<>"_s;
        QTest::newRow("beyond what money holds") << QVariant(1e20) << u"<[GetRMBdx1(金额)]>"_s << u"<>"_s;
        QTest::newRow("wrong argument count") << QVariant(1.0) << u"<[GetRMBdx(金额)]>"_s << u"<>"_s;
    }
    void inTemplates()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, source);
        QFETCH(QString, text);
        ReportVariables vars;
        // The row with an invalid QVariant leaves the variable undefined instead of setting it to
        // an empty value.
        if (value.isValid())
            vars.set(u"金额"_s, value);
        vars.setInteger(u"间隔"_s, 2);
        ReportEvalContext ctx;
        // The context only points to the variables, so they must outlive the evaluation.
        ctx.variables = &vars;
        QCOMPARE(ReportText(source).evaluate(ctx), text);
    }
};

QTEST_MAIN(TestAmountWords)
#include "test_amountwords.moc"
