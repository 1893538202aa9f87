// The bad-debt ledger and the voided-receipt register driven as an operator drives them: the month of
// the write-off, the book and the reading-sequence range, typed numbers and names; returning a bad
// debt to unpaid, declined, done, refused by the database, and already done at another workstation.

#include "charging/registers/baddebtledger.h"
#include "charging/registers/registers_windows.h"
#include "charging/registers/voidedreceipts.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

//  id code      hm          zbxh        cbrq        yjbz jkrq              cbzf (voided receipt)
//  1  00000001  张三        0101000001  2010-01-05  9    2010-03-31 23:59  yes, paid that moment
//  2  00000002  O'Neil%李   0102000003  2010-02-05  9    2010-03-01 00:00  yes
//  3  00000003  王五        0101000005  2010-02-10  9    2010-04-01 00:00  yes
//  4  00000004  赵六        0101000007  2010-03-10  0                      no
bool seedWrittenOff(Database &db)
{
    const QStringList statements{
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('01', '城东片区', 0, NULL)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('0101', '人民路册', 1, '01')"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('0102', '解放路册', 1, '01')"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    // jkrq serves as both the payment moment and the void moment of a written-off bill; left
    // invalid, it marks the bill as unpaid.
    struct Bill
    {
        QString code, hm, zbxh;
        QDate cbrq;
        QString yjbz;
        QDateTime jkrq;
    };
    // The three paid bills stand on the edges of March: the last minute of the 31st, the first
    // moment of the 1st, and the first moment of April, since a null QTime beside a valid date
    // means midnight. The fourth was never paid, so neither window may list it.
    const QList<Bill> bills{
        {u"00000001"_s, u"张三"_s, u"0101000001"_s, QDate(2010, 1, 5), u"9"_s,
         QDateTime(QDate(2010, 3, 31), QTime(23, 59))},
        {u"00000002"_s, u"O'Neil%李"_s, u"0102000003"_s, QDate(2010, 2, 5), u"9"_s, QDateTime(QDate(2010, 3, 1), QTime())},
        {u"00000003"_s, u"王五"_s, u"0101000005"_s, QDate(2010, 2, 10), u"9"_s, QDateTime(QDate(2010, 4, 1), QTime())},
        {u"00000004"_s, u"赵六"_s, u"0101000007"_s, QDate(2010, 3, 10), u"0"_s, QDateTime()},
    };
    for (const Bill &b : bills) {
        // The year and month come from the reading date, so bill 1 is of January though it was
        // paid in March. A bill without a payment moment binds a null that still has the date-time
        // type, so that the column gets NULL.
        const QVariantMap p{{u"code"_s, b.code},
                            {u"hm"_s, b.hm},
                            {u"zbxh"_s, b.zbxh},
                            {u"cyear"_s, b.cbrq.year()},
                            {u"cmonth"_s, b.cbrq.month()},
                            {u"cbrq"_s, QDateTime(b.cbrq, QTime())},
                            {u"jkrq"_s, b.jkrq.isValid() ? QVariant(b.jkrq) : QVariant(QMetaType(QMetaType::QDateTime))},
                            {u"yjbz"_s, b.yjbz}};
        // Every bill gets cbch '0101', even the one whose zbxh starts with 0102. The book search
        // expects that bill under 0102, so it can only pass in the ledger if the choice goes by
        // zbxh and not by cbch.
        if (!db.exec(u"INSERT INTO cb (code, hm, dz, cbch, zbxh, cyear, cmonth, scbrq, cbrq, syxzds, byxzds, ysds, "
                     "jmsy, jbxf, sysl, bs, yslb, price, sfje, pwlb, pwdj, pwje, wwflb, wwfdj, wwf, qt1, cnje, wzhk, "
                     "zje, jffs, yjbz, sbxh, jtbj, jtbh, rs, j2sl, cnj, bj, jkrq, sky) VALUES (:code, :hm, '街', "
                     "'0101', :zbxh, :cyear, :cmonth, :cbrq, :cbrq, 100, 110, 10, 0, 0, 10, 1, '1', 1.5, 15, '1', "
                     "0.8, 8, '', 0.3, 3, 6, 2, 1, 35, '2', :yjbz, '15', 0, '', 1, 0, 0, '', :jkrq, 'T0009')"_s,
                     p))
            return false;
        // Only a written-off bill gets a register row. Its zfrq and jkrq are both bound to the
        // bill's payment moment, which is what lets one table of expected codes serve both windows
        // in search().
        if (b.yjbz == u"9"
            && !db.exec(u"INSERT INTO cbzf (code, hm, dz, cbrq, jkrq, zbxh, yslb, sbxh, sfje, zje, lsh, sf_no, zfrq, "
                        "jbr, sky) VALUES (:code, :hm, '街', :cbrq, :jkrq, :zbxh, '1', '15', 15, 35, '00000041', "
                        "'A001', :jkrq, 'T0002', 'T0009')"_s,
                        {{u"code"_s, b.code},
                         {u"hm"_s, b.hm},
                         {u"cbrq"_s, QDateTime(b.cbrq, QTime())},
                         {u"jkrq"_s, b.jkrq},
                         {u"zbxh"_s, b.zbxh}}))
            return false;
    }
    return true;
}

// Gives the codes in the order of the rows, so comparing the result checks the sorting too. A data
// set that is not open gives an empty list, the same as one without rows; trimming drops the
// blanks a fixed-width column may add.
QStringList listedCodes(const DataSet *ds)
{
    QStringList codes;
    for (int row = 0; ds->isActive() && row < ds->recordCount(); ++row)
        codes << ds->valueAt(row, u"code"_s).toString().trimmed();
    return codes;
}

// The operator's rights for a window: its menu code and its own.
QHash<QString, QString> rightsFor(const QString &window, const QString &own = AllRights)
{
    // The register needs two entries, of which `own` limits only C030; C040 stays at full rights.
    // Any other window name is given the ledger's single code.
    if (window == u"Tzfglfrm")
        return {{u"C040"_s, AllRights}, {u"C030"_s, own}};
    return {{u"C060"_s, own}};
}

} // namespace

// Qt Test runs each test function once for every dialect row combined with every row of its own
// _data function. Each test that opens a window sets the clock first, because the starting month
// follows it, and passes the same seed, because the counts checked start from three write-offs and
// an empty sfxg.
class TestWrittenOffWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase() { registerBillRegisterWindows(); }

    // Both windows open on this month with an empty list and no commands that change rows.
    void opening_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("bad-debt ledger") << u"Tdzglfrm"_s;
        QTest::newRow("voided-receipt register") << u"Tzfglfrm"_s;
    }
    void opening()
    {
        QFETCH(QString, window);
        FixedClock clock(QDate(2010, 3, 15));
        TAPBILL_OPEN_OFFICE(t, seedWrittenOff);
        QVERIFY(t.logIn(rightsFor(window)));
        auto w = t.open<TwrittenOffForm>(window);
        QVERIFY(w.get());
        QCOMPARE(w->cyear->value(), 2010);
        QCOMPARE(w->cmonth->currentText(), u"03"_s);
        // Nothing has been searched yet: the list stays empty although March has two write-offs in
        // the seed.
        QVERIFY(listedCodes(w->cbzl).isEmpty());
        QVERIFY(!w->cmd_new->isVisible());
        QVERIFY(!w->cmd_edit->isVisible());
        QVERIFY(!w->cmd_delete->isVisible());
        QVERIFY(!w->zbxh->isEnabled());
    }

    // The criteria select the same bills in the ledger and the register (the register's rows carry
    // the bills' payment dates).
    void search_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("book"); // "-": not ticked; "": ticked, none chosen
        QTest::addColumn<QString>("code1");
        QTest::addColumn<QString>("zbxh1");
        QTest::addColumn<QString>("zbxh2");
        QTest::addColumn<QString>("hm");
        QTest::addColumn<QStringList>("expected");
        for (const QString &window : {u"Tdzglfrm"_s, u"Tzfglfrm"_s}) {
            const QByteArray w = window.toLatin1() + ": ";
            // Written off at 23:59 on 31 March, billed in January: still March.
            QTest::newRow(QByteArray(w + "march").constData()) << window << 3 << u"-"_s << u""_s << u""_s << u""_s << u""_s
                                       << QStringList{u"00000001"_s, u"00000002"_s};
            // Bill 3 was paid at midnight as April began: it belongs here, and the March case
            // above fails if the month's upper bound takes that moment in.
            QTest::newRow(QByteArray(w + "april").constData()) << window << 4 << u"-"_s << u""_s << u""_s << u""_s << u""_s
                                       << QStringList{u"00000003"_s};
            QTest::newRow(QByteArray(w + "book").constData()) << window << 3 << u"0102"_s << u""_s << u""_s << u""_s << u""_s
                                      << QStringList{u"00000002"_s};
            QTest::newRow(QByteArray(w + "book ticked, none chosen").constData()) << window << 3 << u""_s << u""_s << u""_s << u""_s << u""_s
                                                          << QStringList{u"00000001"_s, u"00000002"_s};
            // Typed bounds are right-filled to ten characters.
            QTest::newRow(QByteArray(w + "reading-sequence range").constData()) << window << 3 << u"-"_s << u""_s << u"0102"_s << u"0102999"_s
                                                        << u""_s << QStringList{u"00000002"_s};
            QTest::newRow(QByteArray(w + "typed number").constData()) << window << 3 << u"-"_s << u"1"_s << u""_s << u""_s << u""_s
                                              << QStringList{u"00000001"_s};
            // The quote would end an SQL string if the name were pasted into the statement
            // unescaped, and the percent sign is part of the stored name.
            QTest::newRow(QByteArray(w + "name with quote and percent").constData()) << window << 3 << u"-"_s << u""_s << u""_s << u""_s
                                                             << u"O'Neil%"_s << QStringList{u"00000002"_s};
            // Read as a wildcard, %三 would find 张三, who is in the March list. Taken literally it
            // matches no seeded name, so the list must be empty.
            QTest::newRow(QByteArray(w + "percent is no wildcard").constData()) << window << 3 << u"-"_s << u""_s << u""_s << u""_s
                                                        << u"%三"_s << QStringList{};
        }
    }
    void search()
    {
        QFETCH(QString, window);
        QFETCH(int, month);
        QFETCH(QString, book);
        QFETCH(QString, code1);
        QFETCH(QString, zbxh1);
        QFETCH(QString, zbxh2);
        QFETCH(QString, hm);
        QFETCH(QStringList, expected);
        // The clock stands in May, a month without write-offs in the seed, so a listed row proves
        // that the month set below was used.
        FixedClock clock(QDate(2010, 5, 15));
        TAPBILL_OPEN_OFFICE(t, seedWrittenOff);
        QVERIFY(t.logIn(rightsFor(window)));
        auto w = t.open<TwrittenOffForm>(window);
        w->cyear->setValue(2010);
        w->cmonth->setCurrentIndex(month - 1);
        if (book != u"-") {
            w->CHK_zbxh->setChecked(true);
            QVERIFY(w->zbxh->isEnabled());
            if (!book.isEmpty())
                w->zbxh->setKeyValue(book);
        }
        w->code1->setText(code1);
        w->zbxh1->setText(zbxh1);
        w->zbxh2->setText(zbxh2);
        w->hm->setText(hm);
        w->getda->click();
        QCOMPARE(listedCodes(w->cbzl), expected);
        if (!code1.isEmpty()) {
            // The typed number is filled, and the empty upper bound takes it.
            QCOMPARE(w->code1->text(), u"00000001"_s);
            QCOMPARE(w->code2->text(), u"00000001"_s);
        }
    }

    void returnRight_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all") << AllRights << true;
        // Only "untrue" is dropped and "true" stays, so a check that confuses the two rights fails
        // here.
        QTest::newRow("without untrue") << u"run,edit,del,true,prn,out"_s << false;
    }
    void returnRight()
    {
        QFETCH(QString, rights);
        QFETCH(bool, enabled);
        FixedClock clock(QDate(2010, 3, 15));
        TAPBILL_OPEN_OFFICE(t, seedWrittenOff);
        QVERIFY(t.logIn(rightsFor(u"Tdzglfrm"_s, rights)));
        auto w = t.open<Tdzglfrm>(u"Tdzglfrm"_s);
        QVERIFY(w->N_untrue->isVisible());
        QCOMPARE(w->N_untrue->text(), u"结转未交"_s);
        QVERIFY(!w->N_untrue->isEnabled()); // nothing listed yet
        w->getda->click();
        QCOMPARE(w->N_untrue->isEnabled(), enabled);
        QVERIFY(!w->N_edit->isVisible());
        // Called around the menu as well: without the right nothing is asked.
        MessageRecorder m;
        // With the right the question is asked, and answering No leaves all three bad debts as
        // they were; so the final count holds for both rows.
        m.setDefaultAnswer(QMessageBox::No);
        // The direct call passes by the disabled action, so the handler's own check of the right
        // is what is tested.
        w->N_untrueClick();
        QCOMPARE(m.texts().isEmpty(), !enabled);
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"yjbz = '9'"_s), 3);
    }

    void returnToUnpaid_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void returnToUnpaid()
    {
        QFETCH(bool, confirm);
        FixedClock clock(QDate(2010, 3, 15));
        TAPBILL_OPEN_OFFICE(t, seedWrittenOff);
        QVERIFY(t.logIn(rightsFor(u"Tdzglfrm"_s)));
        auto w = t.open<Tdzglfrm>(u"Tdzglfrm"_s);
        w->getda->click();
        // The command acts on the current row, so the bill is picked by moving to it; the question
        // then has to name its code and reading date.
        QVERIFY(w->cbzl->locate(u"code"_s, u"00000002"_s));
        MessageRecorder m;
        m.answer(confirm ? QMessageBox::Yes : QMessageBox::No);
        w->N_untrue->trigger();
        QCOMPARE(m.texts(), QStringList{u"是否将编号：00000002 抄表日期：2010-02-05结转未交，确认吗？"_s});
        // The seed gave this bill yjbz '9', a payment date and sky 'T0009'; all three have to be
        // reset together, and none when the operator declines.
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"code = '00000002' AND yjbz = '0' AND jkrq IS NULL AND sky = ''"_s),
                 confirm ? 1 : 0);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s), confirm ? 1 : 0);
        // The log row keeps the yjbz from before the change, '9', with the reason in bj.
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s, u"code = '00000002' AND bj = '呆帐结转未交' AND yjbz = '9'"_s),
                 confirm ? 1 : 0);
        // Searched again: a returned bill has left the list.
        QCOMPARE(listedCodes(w->cbzl).contains(u"00000002"_s), !confirm);
        QCOMPARE(listedCodes(w->cbzl).contains(u"00000001"_s), true);
    }

    // Returned at another workstation while listed here: nothing written, the operator told, the list
    // searched again.
    void returnedElsewhere()
    {
        FixedClock clock(QDate(2010, 3, 15));
        TAPBILL_OPEN_OFFICE(t, seedWrittenOff);
        QVERIFY(t.logIn(rightsFor(u"Tdzglfrm"_s)));
        auto w = t.open<Tdzglfrm>(u"Tdzglfrm"_s);
        w->getda->click();
        QVERIFY(w->cbzl->locate(u"code"_s, u"00000001"_s));
        {
            // A second connection to the same database plays the other workstation. It changes the
            // bill after the search and is closed before the command runs, so the window still
            // shows a row that is no longer a bad debt.
            Database other;
            QVERIFY(other.open(t.database().params()));
            QVERIFY(other.exec(u"UPDATE cb SET yjbz = '0', jkrq = NULL, sky = '' WHERE code = '00000001'"_s));
            other.close();
        }
        MessageRecorder m;
        w->N_untrue->trigger();
        QCOMPARE(m.texts().value(1), u"此资料已被其他用户处理，请重新查找！"_s);
        QCOMPARE(rowCount(*t.db(), u"sfxg"_s), 0);
        QCOMPARE(listedCodes(w->cbzl), QStringList{u"00000002"_s});
    }

    // A failing log row leaves the bill a bad debt, and the operator sees the database's text.
    void refusedLogKeepsTheBadDebt()
    {
        FixedClock clock(QDate(2010, 3, 15));
        TAPBILL_OPEN_OFFICE(t, seedWrittenOff);
        QVERIFY(t.logIn(rightsFor(u"Tdzglfrm"_s)));
        auto w = t.open<Tdzglfrm>(u"Tdzglfrm"_s);
        w->getda->click();
        QVERIFY(w->cbzl->locate(u"code"_s, u"00000001"_s));
        // The refusal is put in place after the search and before the command, so it is the insert
        // into sfxg that fails, once the question is answered.
        QVERIFY(refuse(*t.db(), u"sfxg"_s, u"INSERT"_s));
        MessageRecorder m;
        w->N_untrue->trigger();
        QCOMPARE(m.requests().size(), 2);
        QVERIFY(m.texts().value(1).contains(u"结转未交失败"_s));
        // The change to cb and its log row stand or fall together: with the insert refused, yjbz
        // is still '9' and the list still shows both bills.
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"code = '00000001' AND yjbz = '9'"_s), 1);
        QCOMPARE(listedCodes(w->cbzl), (QStringList{u"00000001"_s, u"00000002"_s}));
    }
};

// The windows need a QApplication, which QTEST_MAIN creates; the .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestWrittenOffWindows)
#include "test_written_off_windows.moc"
