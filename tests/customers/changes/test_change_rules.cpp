// How a manage window fills the typed numbers before it searches, per kind of change: by the zero-fill
// setting or always, sequence numbers filled or left as typed, a missing upper bound taking the lower.

#include "customers/changes/change_rules.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

// Calls the rules directly with plain values, so no database, login or window is needed.
class TestChangeRules : public QObject
{
    Q_OBJECT
private slots:
    void fill_data()
    {
        // The enum travels through the table as an int and is cast back in fill().
        QTest::addColumn<int>("fill"); // NumberFill
        QTest::addColumn<bool>("fillSequence");
        QTest::addColumn<bool>("lauto");
        QTest::addColumn<QStringList>("typed");  // code1, code2, zbxh1, zbxh2
        QTest::addColumn<QStringList>("filled");

        const int bySetting = int(NumberFill::BySetting);
        const int always = int(NumberFill::Always);
        // The lower number is filled first and then copied to the empty upper one: 123 becomes
        // 00000123 in both, a search for one customer.
        QTest::newRow("setting on") << bySetting << true << true << QStringList{u"123"_s, u""_s, u""_s, u""_s}
                                    << QStringList{u"00000123"_s, u"00000123"_s, u""_s, u""_s};
        QTest::newRow("setting off") << bySetting << true << false << QStringList{u"123"_s, u""_s, u""_s, u""_s}
                                     << QStringList{u"123"_s, u"123"_s, u""_s, u""_s};
        QTest::newRow("always, setting off") << always << true << false
                                             << QStringList{u"123"_s, u"45"_s, u""_s, u""_s}
                                             << QStringList{u"00000123"_s, u"00000045"_s, u""_s, u""_s};
        // Nine digits exceed the width of eight and are kept whole, never cut.
        QTest::newRow("long number stays") << always << true << true
                                           << QStringList{u"123456789"_s, u""_s, u""_s, u""_s}
                                           << QStringList{u"123456789"_s, u"123456789"_s, u""_s, u""_s};
        // The copying goes one way: an upper number alone leaves the lower one empty.
        QTest::newRow("upper only") << bySetting << true << true << QStringList{u""_s, u"7"_s, u""_s, u""_s}
                                    << QStringList{u""_s, u"00000007"_s, u""_s, u""_s};
        // Sequence numbers are filled on the right, to ten digits: 0102 becomes 0102000000.
        // Customer numbers get their zeros on the left.
        QTest::newRow("sequence filled") << bySetting << true << true
                                         << QStringList{u""_s, u""_s, u"0102"_s, u""_s}
                                         << QStringList{u""_s, u""_s, u"0102000000"_s, u"0102000000"_s};
        // Without the fill, the blanks around the number are still trimmed, and the upper bound
        // takes the trimmed text.
        QTest::newRow("sequence as typed") << bySetting << false << true
                                           << QStringList{u""_s, u""_s, u" 0102 "_s, u""_s}
                                           << QStringList{u""_s, u""_s, u"0102"_s, u"0102"_s};
    }

    void fill()
    {
        QFETCH(int, fill);
        QFETCH(bool, fillSequence);
        QFETCH(bool, lauto);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, filled);
        ChangeKind kind;
        kind.numberFill = NumberFill(fill);
        kind.fillSequence = fillSequence;
        ChangeSearch s;
        s.code1 = typed[0];
        s.code2 = typed[1];
        s.zbxh1 = typed[2];
        s.zbxh2 = typed[3];
        // The 8 is the width customer numbers are filled to. The extra parentheses in the next
        // line keep the commas in the braces from splitting the macro's arguments.
        const ChangeSearch f = fillChangeSearch(kind, s, 8, lauto);
        QCOMPARE((QStringList{f.code1, f.code2, f.zbxh1, f.zbxh2}), filled);
    }

    // The approval check of a meter change: a life above 0 and a calibre.
    void meterApprovalCheck_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("complete") << QVariantMap{{u"xyqx"_s, 6}, {u"sbxh"_s, u"25"_s}} << QString();
        QTest::newRow("life 0") << QVariantMap{{u"xyqx"_s, 0}, {u"sbxh"_s, u"25"_s}} << u"请输入水表使用期限！"_s;
        // A record without the field is treated like a life of 0.
        QTest::newRow("no life") << QVariantMap{{u"sbxh"_s, u"25"_s}} << u"请输入水表使用期限！"_s;
        // A calibre made up of blanks counts as missing.
        QTest::newRow("no calibre") << QVariantMap{{u"xyqx"_s, 6}, {u"sbxh"_s, u" "_s}} << u"请输入水表口径！"_s;
    }

    void meterApprovalCheck()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, refusal);
        // An empty answer means the approval may go ahead; any other text is the message for the
        // user.
        QCOMPARE(meterChangeKind().approvalCheck(record), refusal);
    }
};

QTEST_MAIN(TestChangeRules)
#include "test_change_rules.moc"
