/*
 * Checks how report texts turn into output, from single values up to whole placeholders. The first
 * groups call report::formatValue() with number and date patterns; the later ones evaluate a
 * ReportText against a context that carries variables, a table, the current row, a row range and
 * page numbers. The aggregate tests use a table with nulls of their own, and the last test adds a
 * function to the shared registry. Most cases are data rows, so a new rule usually needs only one
 * more row.
 */
#include "platform/report/reportexpression.h"
#include "platform/report/reportfunctions.h"
#include "platform/report/reporttable.h"
#include "platform/report/reportvalue.h"
#include "support/testclock.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {
// Wraps an exact amount in a QVariant. The parse result is used unchecked, so the text must be a
// valid amount.
QVariant money(const char *text)
{
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text)));
}
} // namespace

class TestReportExpression : public QObject
{
    Q_OBJECT
private slots:
    // Number patterns as the office's templates write them.
    void numberFormats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals") << money("12.3") << u"0.00"_s << u"12.30"_s;
        // Halves are rounded away from zero on both sides: 2.345 becomes 2.35 and -2.345 becomes
        // -2.35.
        QTest::newRow("half away from zero") << money("2.345") << u"0.00"_s << u"2.35"_s;
        QTest::newRow("negative half away") << money("-2.345") << u"0.00"_s << u"-2.35"_s;
        // The sign is decided after rounding, so an amount that rounds to nothing does not print
        // as -0.00.
        QTest::newRow("negative rounding to zero") << money("-0.004") << u"0.00"_s << u"0.00"_s;
        QTest::newRow("thousands") << money("1234567.5") << u"#,##0.00"_s << u"1,234,567.50"_s;
        // A comma is enough to switch on grouping; the leading # signs are not required.
        QTest::newRow("thousands, short form") << money("1234.5") << u",0.00"_s << u"1,234.50"_s;
        QTest::newRow("three decimals") << money("0.0005") << u"0.000"_s << u"0.001"_s;
        QTest::newRow("whole") << QVariant(qlonglong(1000)) << u"0"_s << u"1000"_s;
        QTest::newRow("whole from money rounds") << money("2.5") << u"0"_s << u"3"_s;
        // A # prints a digit only where one is needed. That drops the zero before the point here,
        // and in the next case the decimals together with the point.
        QTest::newRow("optional decimals") << money("0.5") << u"#.##"_s << u".5"_s;
        QTest::newRow("optional decimals, none left") << money("5") << u"0.##"_s << u"5"_s;
        QTest::newRow("literal text around") << money("8") << u"￥0.00元"_s << u"￥8.00元"_s;
        QTest::newRow("quoted literal") << money("8") << u"'合计：'0.0"_s << u"合计：8.0"_s;
        // Semicolons separate the patterns for positive, negative and zero values. The negative
        // pattern supplies its own sign, so -8 prints as (8.00) without a minus.
        QTest::newRow("negative section") << money("-8") << u"0.00;(0.00)"_s << u"(8.00)"_s;
        QTest::newRow("zero section blank") << money("0") << u"0.00;-0.00;''"_s << QString();
        // The zero pattern applies to a value that is really zero, and 0.01 still uses the first
        // one.
        QTest::newRow("zero section not used") << money("0.01") << u"0.00;-0.00;''"_s << u"0.01"_s;
        QTest::newRow("double from a float field") << QVariant(12.3) << u"0.00"_s << u"12.30"_s;
        // The double nearest to 0.285 lies slightly below it, so rounding its binary value would
        // give 0.28. The expected 0.29 follows the decimal number as it was written.
        QTest::newRow("double binary noise") << QVariant(0.285) << u"0.00"_s << u"0.29"_s;
        QTest::newRow("six decimals") << QVariant(1.5) << u"0.000000"_s << u"1.500000"_s;
        // A number pattern leaves a string alone, even one that looks like a number: 0.55 does not
        // become 0.550.
        QTest::newRow("text stays text") << QVariant(u"0.55"_s) << u"0.000"_s << u"0.55"_s;
    }
    void numberFormats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(report::formatValue(value, format), text);
    }

    void defaultTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("money shortest") << money("0.70") << u"0.7"_s;
        QTest::newRow("money whole") << money("1000") << u"1000"_s;
        QTest::newRow("money negative") << money("-12.5") << u"-12.5"_s;
        QTest::newRow("integer") << QVariant(qlonglong(-3)) << u"-3"_s;
        // The sum is 0.30000000000000004 as a double, and the default text must not show that
        // tail.
        QTest::newRow("double") << QVariant(0.1 + 0.2) << u"0.3"_s;
        QTest::newRow("date") << QVariant(QDate(2010, 3, 5)) << u"2010-03-05"_s;
        // A time of midnight is left out, so a date read as date and time prints like a plain
        // date.
        QTest::newRow("midnight") << QVariant(QDateTime(QDate(2010, 3, 5), QTime(0, 0))) << u"2010-03-05"_s;
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2010, 3, 5), QTime(13, 4, 5))) << u"2010-03-05 13:04:05"_s;
        QTest::newRow("boolean") << QVariant(true) << u"是"_s;
        QTest::newRow("null") << QVariant() << QString();
    }
    void defaultTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(report::formatValue(value), text);
    }

    void dateFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // mm means the month here, but after hours it means minutes, as in the hh:mm case. The
        // letter n stands for minutes wherever it appears.
        QTest::newRow("office style") << u"yyyy-mm-dd"_s << u"2010-03-05"_s;
        QTest::newRow("chinese") << u"yyyy年mm月dd日"_s << u"2010年03月05日"_s;
        QTest::newRow("short") << u"yyyy.m.d"_s << u"2010.3.5"_s;
        QTest::newRow("qt month") << u"yyyy-MM-dd"_s << u"2010-03-05"_s;
        QTest::newRow("minutes after hours") << u"hh:mm"_s << u"07:09"_s;
        QTest::newRow("minutes as n") << u"yyyy-mm-dd hh:nn:ss"_s << u"2010-03-05 07:09:02"_s;
        QTest::newRow("two-digit year") << u"yy/mm"_s << u"10/03"_s;
        QTest::newRow("quoted letters") << u"'day' d"_s << u"day 5"_s;
    }
    void dateFormats()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(report::formatValue(QDateTime(QDate(2010, 3, 5), QTime(7, 9, 2)), format), text);
    }

    // Placeholders over variables, fields and functions, as a template's text items use them.
    void texts_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        QTest::newRow("literal only") << u"用户编号："_s << u"用户编号："_s;
        QTest::newRow("variable") << u"户名：[用户名称]"_s << u"户名：王建国"_s;
        QTest::newRow("names ignore case") << u"[CODE]/[code]"_s << u"00000008/00000008"_s;
        QTest::newRow("qualified field") << u"[数据表.sfje:0.00]"_s << u"12.30"_s;
        QTest::newRow("unknown name is empty") << u"<[nosuchfield]>"_s << u"<>"_s;
        QTest::newRow("unknown qualified field is empty") << u"<[数据表.nosuch]>"_s << u"<>"_s;
        // The whole bracket is a variable's name although it looks like a function call, so names
        // have to be tried before the text is parsed as an expression.
        QTest::newRow("name with parentheses") << u"[用水日期(起)]"_s << u"2010-02-05"_s;
        // 12.3 + 3.45 = 15.75 from the second table row, the current one.
        QTest::newRow("arithmetic on money") << u"[sfje+pwje:0.00]"_s << u"15.75"_s;
        QTest::newRow("money times price") << u"[sysl*水费单价:0.00]"_s << u"8.40"_s;
        QTest::newRow("precedence and parentheses") << u"[(1+2)*3-4/2]"_s << u"7"_s;
        // A result that cannot be computed prints as nothing, so a template never shows an error
        // text in its place.
        QTest::newRow("division by zero is empty") << u"<[sfje/0]>"_s << u"<>"_s;
        // The literal is larger than Money::max(), which is 922337203685477.5807, so it cannot be
        // held as an amount.
        QTest::newRow("a decimal beyond what an amount holds is a real, not 0")
            << u"[IIF(1000000000000000.5 > 0, 'Y', 'N')]"_s << u"Y"_s;
        QTest::newRow("a product beyond what an amount holds is empty")
            << u"<[sfje * 100000000000000000]>"_s << u"<>"_s;
        // Adding 12.3 to the largest amount leaves the range and prints nothing, while subtracting
        // it gives 922337203685477.5807 - 12.3 = 922337203685465.2807.
        QTest::newRow("a sum beyond what an amount holds is empty")
            << u"<[最大金额 + sfje]>|[最大金额 - sfje]"_s << u"<>|922337203685465.2807"_s;
        // Rounded to a whole number the value would be 922337203685478, above the maximum. With
        // two decimals it is rounded down from .5807 to .58 and still fits.
        QTest::newRow("the largest amount rounded beyond it by its format is empty")
            << u"<[最大金额:0]>|[最大金额:0.00]"_s << u"<>|922337203685477.58"_s;
        QTest::newRow("text joins") << u"[用户名称 + '（' + code + '）']"_s << u"王建国（00000008）"_s;
        QTest::newRow("ampersand joins numbers") << u"[sysl & '吨']"_s << u"12吨"_s;
        // The variable holds the text 0.55. Next to a number it is added, 12.3 + 0.55 = 12.85, but
        // two such texts are joined even if both look like numbers.
        QTest::newRow("number plus numeric text adds") << u"[sfje + 征收标准]"_s << u"12.85"_s;
        QTest::newRow("two texts join") << u"[征收标准 + 征收标准]"_s << u"0.550.55"_s;
        QTest::newRow("number plus other text joins") << u"[sysl + '吨']"_s << u"12吨"_s;
        // From 5 February to 5 March 2010 is 28 days; a difference of dates is a plain number.
        QTest::newRow("date minus date") << u"[用水日期_止 - 用水日期_起]"_s << u"28"_s;
        QTest::newRow("date minus nothing is empty") << u"<[用水日期_止 - nosuch]>"_s << u"<>"_s;
        QTest::newRow("date plus days") << u"[用水日期_止 + 3]"_s << u"2010-03-08"_s;
        QTest::newRow("comparison and iif") << u"[IIF(sfje > 10, '多', '少')]"_s << u"多"_s;
        // sysl = 12 holds but sfje < 1 does not, so the inner condition is false and the not makes
        // it true.
        QTest::newRow("and/or/not") << u"[IIF(not (sysl = 12 and sfje < 1) or false, 'Y', 'N')]"_s << u"Y"_s;
        QTest::newRow("text compares with number") << u"[IIF(征收标准 = 0.55, 'Y', 'N')]"_s << u"Y"_s;
        QTest::newRow("format date function") << u"[FormatDate('yyyy年m月d日', 收费日期)]"_s << u"2010年3月5日"_s;
        QTest::newRow("date format after colon") << u"[收费日期:yyyy年mm月]"_s << u"2010年03月"_s;
        QTest::newRow("today from the clock") << u"[Date()]"_s << u"2024-06-30"_s;
        QTest::newRow("string functions") << u"[Left(code,4)]-[Right(code,2)]-[Mid(code,3,2)]-[Len(用户名称)]"_s << u"0000-08-00-3"_s;
        // The first two brackets print one literal bracket, the third opens the placeholder, and
        // the last bracket is ordinary text again. Trim removes the outer blanks only.
        QTest::newRow("trim") << u"[[[Trim('  a b  ')]]"_s << u"[a b]"_s;
        QTest::newRow("round") << u"[Round(2.345,2)] [Round(-2.5)]"_s << u"2.35 -3"_s;
        QTest::newRow("abs") << u"[Abs(0-sfje)]"_s << u"12.3"_s;
        QTest::newRow("format float") << u"[FormatFloat('#,##0.0', 1234.56)]"_s << u"1,234.6"_s;
        QTest::newRow("escaped bracket") << u"[[金额]"_s << u"[金额]"_s;
        QTest::newRow("unclosed bracket is text") << u"[金额"_s << u"[金额"_s;
        // Text that cannot be parsed is printed as it stands, so the mistake is visible on paper.
        // An unknown function or a wrong number of arguments parses correctly and prints nothing
        // instead.
        QTest::newRow("bad expression shows itself") << u"[sfje +* 2]"_s << u"[sfje +* 2]"_s;
        QTest::newRow("unknown function is empty") << u"<[NoSuchFunction(1)]>"_s << u"<>"_s;
        QTest::newRow("wrong argument count is empty") << u"<[Left('abc')]>"_s << u"<>"_s;
        // A closing bracket inside quotes does not end the placeholder.
        QTest::newRow("quoted bracket inside") << u"[IIF(true, ']', 'x')]"_s << u"]"_s;
        QTest::newRow("line number") << u"#[Line()]"_s << u"#2"_s;
        QTest::newRow("page numbers") << u"第[Page()]页/共[Pages()]页"_s << u"第3页/共7页"_s;
    }
    void texts()
    {
        QFETCH(QString, source);
        QFETCH(QString, text);
        // Makes Date() return a fixed day. It has to live until the text has been evaluated.
        test::FixedClock clock(QDate(2024, 6, 30));
        ReportVariables vars;
        vars.setText(u"用户名称"_s, u"王建国"_s);
        vars.setDate(u"用水日期(起)"_s, QDate(2010, 2, 5));
        vars.setDate(u"用水日期_起"_s, QDate(2010, 2, 5));
        vars.setDate(u"用水日期_止"_s, QDate(2010, 3, 5));
        vars.setDate(u"收费日期"_s, QDate(2010, 3, 5));
        vars.setMoney(u"水费单价"_s, Money::fromCents(70));
        vars.setMoney(u"最大金额"_s, Money::max());
        vars.setText(u"征收标准"_s, u"0.55"_s);
        // The table has a field of the same name apart from case, and the field must win over the
        // variable.
        vars.setText(u"code"_s, u"shadowed by the field"_s);
        MemoryReportTable table({u"Code"_s, u"sfje"_s, u"pwje"_s, u"sysl"_s});
        table.addRow({u"00000001"_s, money("1"), money("1"), qlonglong(1)});
        table.addRow({u"00000008"_s, money("12.3"), money("3.45"), qlonglong(12)});
        ReportEvalContext ctx;
        ctx.variables = &vars;
        ctx.table = &table;
        ctx.tableName = u"数据表"_s;
        // Rows count from 0, so this is the second row, and Line() prints 2. The end of the range
        // is one past its last row.
        ctx.row = 1;
        ctx.rangeBegin = 0;
        ctx.rangeEnd = 2;
        ctx.page = 3;
        ctx.pageCount = 7;
        QCOMPARE(ReportText(source).evaluate(ctx), text);
    }

    void aggregates_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        QTest::newRow("sum of money") << u"[Sum(sfje)]"_s << u"16.3"_s;
        QTest::newRow("sum of integers") << u"[Sum(sysl)]"_s << u"13"_s;
        // The rows give 2, 15.75 and 3, together 20.75. In the third row pwje is null, and adding
        // it leaves sfje as it is.
        QTest::newRow("sum of an expression") << u"[Sum(sfje + pwje):0.00]"_s << u"20.75"_s;
        // Count with an argument counts the rows where it is not null, one here, while Count()
        // counts all three. The slash lies outside the brackets and is plain text.
        QTest::newRow("nulls are skipped") << u"[Count(note)]/[Count()]"_s << u"1/3"_s;
        // A zero is a value and not a null, so the third row counts: 13 / 3 = 4.33.
        QTest::newRow("average") << u"[Avg(sysl):0.00]"_s << u"4.33"_s;
        QTest::newRow("minimum and maximum") << u"[Min(sfje)]..[Max(sfje)]"_s << u"1..12.3"_s;
        QTest::newRow("max of texts") << u"[Max(Code)]"_s << u"00000008"_s;
        QTest::newRow("sum of a field the table lacks") << u"[Sum(nosuch)]"_s << u"0"_s;
        // The amount of 12.3 in the second row multiplied by this factor already exceeds the
        // largest amount, so the total is empty and not a partial sum.
        QTest::newRow("a sum beyond what an amount holds is empty")
            << u"<[Sum(sfje * 100000000000000)]>"_s << u"<>"_s;
    }
    void aggregates()
    {
        QFETCH(QString, source);
        QFETCH(QString, text);
        MemoryReportTable table({u"Code"_s, u"sfje"_s, u"pwje"_s, u"sysl"_s, u"note"_s});
        table.addRow({u"00000001"_s, money("1"), money("1"), qlonglong(1), QVariant()});
        table.addRow({u"00000008"_s, money("12.3"), money("3.45"), qlonglong(12), u"x"_s});
        table.addRow({u"00000003"_s, money("3"), QVariant(), qlonglong(0), QVariant()});
        // No variables and no current row are set; the aggregates work from the table and the
        // range 0 to 3 alone.
        ReportEvalContext ctx;
        ctx.table = &table;
        ctx.tableName = u"数据表"_s;
        ctx.rangeBegin = 0;
        ctx.rangeEnd = 3;
        QCOMPARE(ReportText(source).evaluate(ctx), text);
    }

    void registryLookup()
    {
        // The registry is one object for the whole process, so the function stays registered after
        // this test. Its category must not be used elsewhere in this program, or the count at the
        // end would no longer be 1.
        auto &registry = ReportFunctionRegistry::instance();
        registry.add({u"TestTwice"_s, u"测试"_s, u"两倍"_s, u"数值"_s, 1, 1,
                      [](const QVariantList &a) { return QVariant(double(report::toReal(a[0]) * 2)); }});
        QVERIFY(registry.contains(u"testtwice"_s));
        QVERIFY(registry.categories().contains(u"测试"_s));
        // The name is found regardless of case, and an empty context is enough because the
        // argument is a literal: 2.5 * 2 = 5.
        QCOMPARE(ReportText(u"[TESTTWICE(2.5)]"_s).evaluate({}), u"5"_s);
        // Registering the name again replaces the function.
        registry.add({u"TestTwice"_s, u"测试"_s, u"三倍"_s, u"数值"_s, 1, 1,
                      [](const QVariantList &a) { return QVariant(double(report::toReal(a[0]) * 3)); }});
        QCOMPARE(ReportText(u"[TestTwice(2)]"_s).evaluate({}), u"6"_s);
        // The second registration took the place of the first, so the category still lists a
        // single function.
        QCOMPARE(registry.functionsIn(u"测试"_s).size(), 1);
        QCOMPARE(registry.find(u"TestTwice"_s)->description, u"三倍"_s);
    }
};

QTEST_MAIN(TestReportExpression)
#include "test_reportexpression.moc"
