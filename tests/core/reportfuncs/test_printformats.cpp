/*
 * Checks the sample values offered for each print format, then renders every default format's
 * template with them. Rendering goes to a recording canvas, which keeps the texts and rectangles
 * so that they can be compared with the expected words, the paper size and the width of each box.
 * The samples depend only on the format code, the operator name and the day passed in, which the
 * tests keep fixed. The report functions are registered first, so that templates can call them by
 * name.
 */
#include "core/reportfuncs/amountwords.h"
#include "core/reportfuncs/printformats.h"
#include "platform/report/report.h"
#include "platform/report/reportcanvas.h"
#include "support/testpaths.h"

#include <QFontMetricsF>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {
// A fixed day keeps the date samples the same on every run; 30 days before it is 2024-05-31.
const QDate kToday(2024, 6, 30);
} // namespace

class TestPrintFormats : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerReportFunctions(); }

    // The sample sets: the bill set always, then the format's own set over it.
    void samples_data()
    {
        QTest::addColumn<QString>("bh");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        const QVariant operatorName(u"李收费"_s);
        QTest::newRow("bill: serial") << u"01"_s << u"流水号"_s << QVariant(u"000001"_s);
        QTest::newRow("bill: period with closing point") << u"02"_s << u"所属月份1"_s << QVariant(u"2007.8-2007.10."_s);
        // 70 cents is the 0.70 that the rendered sfd.apt and dfd.apt pages must show.
        QTest::newRow("bill: price as money") << u"09"_s << u"水费单价"_s << QVariant::fromValue(Money::fromCents(70));
        QTest::newRow("bill: receipt periods as whole number") << u"05"_s << u"水费期数"_s << QVariant(qlonglong(3));
        QTest::newRow("bill: start 30 days back") << u"06"_s << u"用水日期_起"_s << QVariant(kToday.addDays(-30));
        QTest::newRow("bill: cashier is the operator") << u"01"_s << u"收费员"_s << operatorName;
        QTest::newRow("bill: account of 21 ones") << u"01"_s << u"银行帐号"_s << QVariant(QString(21, u'1'));
        QTest::newRow("survey: cycle") << u"03"_s << u"抄表周期"_s << QVariant(u"月抄"_s);
        QTest::newRow("survey keeps the bill set") << u"03"_s << u"收款员"_s << QVariant(u"财务部"_s);
        QTest::newRow("registration: phone") << u"04"_s << u"电话"_s << QVariant(u"123456789"_s);
        QTest::newRow("registration: operator") << u"04"_s << u"收费员"_s << operatorName;
        // Both sets have this name and the format's own value wins over 000001; the next row
        // checks a name that only the bill set supplies.
        QTest::newRow("label overwrites the serial") << u"07"_s << u"流水号"_s << QVariant(u"123456789"_s);
        QTest::newRow("label keeps the bill set") << u"07"_s << u"用水性质"_s << QVariant(u"居民用水"_s);
        QTest::newRow("tier form") << u"08"_s << u"用户编号"_s << QVariant(u"00000008"_s);
        // A code without a set of its own is no error: the bill samples come back unchanged.
        QTest::newRow("unknown code: bill set only") << u"99"_s << u"流水号"_s << QVariant(u"000001"_s);
    }
    void samples()
    {
        QFETCH(QString, bh);
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        const ReportVariables v = printFormatSamples(bh, u"李收费"_s, kToday);
        // Checked before the value, so a missing name is reported as such and not as a mismatch
        // with an empty value.
        QVERIFY2(v.contains(name), qPrintable(name));
        QCOMPARE(v.value(name), value);
    }

    void surveyPhoneHasElevenDigits()
    {
        const QString phone = printFormatSamples(u"03"_s, {}, kToday).value(u"电话"_s).toString();
        QCOMPARE(phone.size(), 11);
        QVERIFY(std::all_of(phone.begin(), phone.end(), [](QChar c) { return c.isDigit(); }));
        // The same kind of length check on a registration sample; the number expected on the
        // fkdjb.apt page also has 17 characters.
        QCOMPARE(printFormatSamples(u"04"_s, {}, kToday).value(u"身份证号码"_s).toString().size(), 17);
    }

    // Every shipped template loads, fills a single page with its samples, leaves no placeholder
    // unresolved, keeps every item on the paper and every line of text inside its box.
    void shippedTemplates_data()
    {
        QTest::addColumn<QString>("bh");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        // Common to the bill templates; the branches below add the amounts. For sfd.apt 1330.00 is
        // 133000 fen, so its words read 壹 叁 叁 零 零 零.
        const QStringList bill{u"00000008"_s, u"王建国"_s, u"2007.8-2007.10"_s};
        for (const PrintFormat &f : defaultPrintFormats()) {
            // Stays empty for a template without a branch below. Such a format still gets a row,
            // but only the page count, layout and placeholder checks apply to it.
            QStringList expected;
            if (f.report == u"sfd.apt" || f.report == u"dfd.apt")
                expected = bill + QStringList{u"￥ 壹 叁 叁 零 零 零"_s, u"￥1330.00"_s, u"1000"_s, u"0.70"_s};
            else if (f.report == u"pwd.apt")
                expected = bill + QStringList{u"￥ 叁 伍 零 零 零"_s, u"￥350.00"_s, u"150.00"_s, u"镇"_s};
            else if (f.report == u"wwf.apt" || f.report == u"pwd1.apt")
                expected = bill + QStringList{u"￥ 贰 零 零 零 零"_s, u"￥200.00"_s, u"0.55"_s};
            else if (f.report == u"dcb.apt")
                expected = QStringList{u"00000008"_s, u"月抄"_s, u"13912345678"_s, u"1寸"_s};
            else if (f.report == u"jtdcb.apt")
                expected = QStringList{u"00000008"_s, u"101000123909"_s, u"城关镇解放路128号"_s};
            else if (f.report == u"fkdjb.apt")
                expected = QStringList{u"11010519491231002"_s, u"李收费"_s, u"123456789"_s};
            else if (f.report == u"yh_yt.apt")
                expected = QStringList{u"3"_s, u"4"_s, u"1"_s, u"0"_s, u"王建国　收"_s, u"流水号：123456789"_s};
            QTest::newRow(qPrintable(f.bh + u' ' + f.report)) << f.bh << f.report << expected;
        }
    }
    void shippedTemplates()
    {
        QFETCH(QString, bh);
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        Report report;
        QVERIFY2(report.loadTemplate(tapbill::test::sourcePath(QStringLiteral("data/reports")) + u'/' + file), qPrintable(report.errorString()));
        // The samples must be in place before render(), which puts them into the placeholders.
        report.variables().merge(printFormatSamples(bh, u"李收费"_s, kToday));
        RecordingCanvas canvas;
        QVERIFY(report.render(canvas));
        QCOMPARE(canvas.pageCount(), 1);
        // The canvas counts pages from 1, while renderPageImage() further down takes 0 for the
        // same page.
        const QSizeF paper = canvas.pageSize(1);
        const QStringList texts = canvas.textStrings();
        // An expected text may stand alone or inside a longer one, such as a number after its
        // caption: filter() keeps the strings that contain it.
        for (const QString &e : expected)
            QVERIFY2(texts.contains(e) || texts.filter(e).size() > 0, qPrintable(e + u" in " + texts.join(u'|')));
        for (const auto &e : canvas.elements()) {
            // A rectangle with a negative width or height is turned round first, so that left and
            // top really are the smaller edges. The 0.01 mm allowance absorbs rounding at the
            // right and bottom.
            const QRectF r = e.rect.normalized();
            QVERIFY2(r.left() >= 0 && r.top() >= 0 && r.right() <= paper.width() + 0.01
                         && r.bottom() <= paper.height() + 0.01,
                     qPrintable(e.text));
            // Other kinds of element only have to lie on the paper; the checks below concern text.
            if (e.kind != RecordingCanvas::Element::Text)
                continue;
            // Placeholders are written in square brackets, so a bracket in the output means that
            // one was left unreplaced.
            QVERIFY2(!e.text.contains(u'[') && !e.text.contains(u']'), qPrintable(e.text));
            // Wrapped text may be longer than its box is wide, so measuring it as a single line
            // would prove nothing.
            if (e.flags & Qt::TextWordWrap)
                continue;
            // Measured at 72 dpi a point is a point: width in mm = points × 25.4 / 72.
            QFont font = reportQFont(e.font);
            // Nothing is drawn on this image; it only gives the font metrics a known resolution.
            // 72 dots per inch is 72 / 0.0254, rounded to 2835 dots per metre.
            QImage device(1, 1, QImage::Format_RGB32);
            device.setDotsPerMeterX(qRound(72 / 0.0254));
            device.setDotsPerMeterY(qRound(72 / 0.0254));
            const double width = QFontMetricsF(font, &device).horizontalAdvance(e.text) * 25.4 / 72;
            // A text 144 points wide measures 50.8 mm and passes in a box of 50.6 mm or more; the
            // 0.2 mm covers small differences in font metrics.
            QVERIFY2(width <= e.rect.width() + 0.2,
                     qPrintable(u"“%1” is %2 mm wide in a %3 mm box"_s.arg(e.text).arg(width).arg(e.rect.width())));
        }
        // Optional output for looking at the pages: with the variable set to a folder, fkdjb.apt
        // is also written there as fkdjb.png. The result of save() does not affect the test.
        if (qEnvironmentVariableIsSet("TAPBILL_REPORT_PNG_DIR")) {
            report.renderPageImage(0, 110).save(qEnvironmentVariable("TAPBILL_REPORT_PNG_DIR") + u'/'
                                                + QFileInfo(file).completeBaseName() + u".png"_s);
        }
    }
};

QTEST_MAIN(TestPrintFormats)
#include "test_printformats.moc"
