// The single-customer bill query driven as an operator drives it: the estimate shown on unpaid rows,
// the stored values after 刷新, the missing-criteria message and the reading sequence as filled; the
// list printed as shown, and a window without its template.

#include "charging/registers/billquery.h"
#include "charging/registers/correctionlog.h"
#include "platform/widgets/datagrid.h"
#include "charging/registers/registers_windows.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/money.h"
#include "platform/report/reportcanvas.h"
#include "support/messagerecorder.h"
#include "support/numberlength.h"
#include "support/officefixture.h"
#include "support/printrecorder.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "support/testpaths.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

bool seedQuery(Database &db)
{
    const QStringList statements{
        u"DELETE FROM cnjrq"_s,
        u"INSERT INTO cnjrq (a1, a2, a3, a5, bj) VALUES ('25', 0.003, 1, 5, 1)"_s,
        u"INSERT INTO jmda (code, hm) VALUES ('00000001', '张三')"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    // Bill 1 unpaid, bill 2 unpaid with a fixed fee, bill 3 paid; all read on 10 April 2010.
    const QList<std::pair<QString, int>> bills{{u"0"_s, 0}, {u"0"_s, 1}, {u"1"_s, 0}};
    int month = 1;
    for (const auto &[yjbz, cnj] : bills) {
        if (!db.exec(u"INSERT INTO cb (code, hm, dz, cbch, zbxh, cyear, cmonth, scbrq, cbrq, syxzds, byxzds, ysds, "
                     "jmsy, jbxf, sysl, bs, yslb, price, sfje, pwlb, pwdj, pwje, wwflb, wwfdj, wwf, qt1, cnje, wzhk, "
                     "zje, jffs, yjbz, sbxh, jtbj, jtbh, rs, j2sl, cnj, bj) VALUES ('00000001', '张三', '街', '0101', "
                     "'0101000000', 2010, :m, :cbrq, :cbrq, 100, 110, 10, 0, 0, 10, 1, '1', 1.5, 100, '1', 0.8, 8, '', "
                     "0.3, 3, 6, 2, 1, 35, '2', :yjbz, '15', 0, '', 1, 0, :cnj, '')"_s,
                     {{u"m"_s, month++},
                      {u"cbrq"_s, QDateTime(QDate(2010, 4, 10), QTime())},
                      {u"yjbz"_s, yjbz},
                      {u"cnj"_s, cnj}}))
            return false;
    }
    return true;
}

QStringList shown(const DataSet &ds)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << Money::fromVariant(ds.valueAt(r, u"cnje"_s)).toString() + u'/'
                   + Money::fromVariant(ds.valueAt(r, u"zje"_s)).toString();
    return out;
}

} // namespace

class TestBillQueryWindow : public QObject
{
    Q_OBJECT

    QString m_previousFolder;

private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        registerBillRegisterWindows();
        m_previousFolder = Database::programFolder();
        // The templates as shipped, in reports/ of the program folder.
        Database::setProgramFolder(tapbill::test::sourceDataDir());
    }
    void cleanupTestCase() { Database::setProgramFolder(m_previousFolder); }

    void estimateThenRefresh()
    {
        FixedClock clock(QDateTime(QDate(2010, 5, 5), QTime(9, 0)));
        TAPBILL_OPEN_OFFICE(t, seedQuery);
        QVERIFY(t.logIn({{u"C040"_s, AllRights}, {u"C050"_s, AllRights}}));
        auto w = t.open<Tsearchfrm>(u"Tsearchfrm"_s);
        QVERIFY(w.get());
        QVERIFY(w->rb_unpaid->isChecked());
        QVERIFY(!w->rq1->isEnabled());
        w->rb_readings->setChecked(true);
        w->zbxh1->setText(u"01010000"_s);
        w->getda->click();
        QCOMPARE(w->zbxh1->text(), u"0101000000"_s); // eight characters get two zeros, as any short one
        // 10 days on 100.00 at 0.003: 3.0; the fixed fee and the paid bill keep their stored values.
        QCOMPARE(shown(*w->cbzl), (QStringList{u"3.00/120.00"_s, u"2.00/35.00"_s, u"2.00/35.00"_s}));
        QCOMPARE(rowCount(*t.db(), u"cb"_s, u"cnje = 2 AND zje = 35"_s), 3);
        w->cmd_refresh->click();
        QCOMPARE(shown(*w->cbzl), (QStringList{u"2.00/35.00"_s, u"2.00/35.00"_s, u"2.00/35.00"_s}));
    }

    // What is printed is the list on screen: the estimate, not the stored late fee, in the row and in
    // the sums.
    void printsTheListAsShown()
    {
        FixedClock clock(QDateTime(QDate(2010, 5, 5), QTime(9, 0)));
        TAPBILL_OPEN_OFFICE(t, seedQuery);
        QVERIFY(t.logIn({{u"C040"_s, AllRights}, {u"C050"_s, AllRights}}));
        MessageRecorder m;
        auto w = t.open<Tsearchfrm>(u"Tsearchfrm"_s);
        QVERIFY(m.texts().isEmpty());
        QVERIFY(w->Mu_prev->isEnabled());
        w->code1->setText(u"1"_s);
        w->getda->click();
        QCOMPARE(w->code1->text(), u"00000001"_s);
        QCOMPARE(shown(*w->cbzl), (QStringList{u"3.00/120.00"_s, u"2.00/35.00"_s}));
        RecordingCanvas canvas;
        QVERIFY(w->report().render(canvas));
        QCOMPARE(canvas.pageCount(), 1);
        const QStringList texts = canvas.textStrings();
        for (const QString &expected : {u"用户水费明细"_s, u"张三"_s, u"3.00"_s, u"120.00"_s, u"2 笔"_s,
                                        u"200.00"_s /* water fees */, u"5.00"_s /* late fees */,
                                        u"155.00"_s /* totals */, u"2010-04-10"_s})
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        QVERIFY(!texts.contains(u"70.00"_s)); // the sum of the stored totals is not what is shown
    }

    // Both print commands hand the list on screen to the one print hook, the preview marked as such.
    void printCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("preview");
        QTest::newRow("打印预览") << u"Mu_prev"_s << true;
        QTest::newRow("打印") << u"N_print"_s << false;
    }
    void printCommands()
    {
        QFETCH(QString, command);
        QFETCH(bool, preview);
        FixedClock clock(QDateTime(QDate(2010, 5, 5), QTime(9, 0)));
        TAPBILL_OPEN_OFFICE(t, seedQuery);
        QVERIFY(t.logIn({{u"C040"_s, AllRights}, {u"C050"_s, AllRights}}));
        auto w = t.open<Tsearchfrm>(u"Tsearchfrm"_s);
        w->code1->setText(u"1"_s);
        w->getda->click();
        test::PrintRecorder printer;
        auto *action = w->findChild<QAction *>(command);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(printer.jobs.size(), 1);
        QCOMPARE(printer.jobs.at(0).templateName, u"scb_mx.apt"_s);
        QCOMPARE(printer.jobs.at(0).preview, preview);
        for (const QString &shown : {u"用户水费明细"_s, u"张三"_s, u"2 笔"_s})
            QVERIFY2(printer.jobs.at(0).drawn.contains(shown), qPrintable(shown));
    }

    // Without its template the window opens with the message and still searches; printing says so
    // again and shows nothing.
    void withoutTemplate()
    {
        FixedClock clock(QDateTime(QDate(2010, 5, 5), QTime(9, 0)));
        TAPBILL_OPEN_OFFICE(t, seedQuery);
        QVERIFY(t.logIn({{u"C040"_s, AllRights}, {u"C050"_s, AllRights}}));
        QTemporaryDir empty;
        Database::setProgramFolder(empty.path());
        MessageRecorder m;
        auto w = t.open<Tsearchfrm>(u"Tsearchfrm"_s);
        Database::setProgramFolder(tapbill::test::sourceDataDir());
        QVERIFY(w.get());
        QCOMPARE(m.requests().size(), 1);
        w->code1->setText(u"00000001"_s);
        w->getda->click();
        QCOMPARE(w->cbzl->recordCount(), 2);
        w->Mu_prev->trigger();
        QCOMPARE(m.requests().size(), 2);
        QVERIFY(!w->report().hasTemplate());
    }

    // An office that has set no number length still lets a whole number be typed, key by key.
    void wholeNumberWithoutALength()
    {
        FixedClock clock(QDateTime(QDate(2010, 5, 5), QTime(9, 0)));
        TAPBILL_OPEN_OFFICE(t, seedQuery);
        QVERIFY(setNumberLength(*t.db(), 0, true));
        QVERIFY(t.logIn({{u"C040"_s, AllRights}, {u"C050"_s, AllRights}}));
        auto w = t.open<Tsearchfrm>(u"Tsearchfrm"_s);
        w->code1->setFocus();
        QTest::keyClicks(w->code1, u"00000001"_s);
        QCOMPARE(w->code1->text(), u"00000001"_s);
        w->getda->click();
        QCOMPARE(w->cbzl->recordCount(), 2);
    }

    void needsACriterion()
    {
        TAPBILL_OPEN_OFFICE(t, seedQuery);
        QVERIFY(t.logIn({{u"C040"_s, AllRights}, {u"C050"_s, AllRights}}));
        auto w = t.open<Tsearchfrm>(u"Tsearchfrm"_s);
        MessageRecorder m;
        w->getda->click();
        QCOMPARE(m.texts(), QStringList{u"请输入用户编号或抄表序号或户名！"_s});
        QVERIFY(!w->cbzl->isActive());
    }

    // The log searches once on opening, over the last thirty days as whole days, and shows the
    // stored reading before the correction under 修改前.
    void correctionLogOnOpening()
    {
        FixedClock clock(QDate(2010, 5, 5));
        TAPBILL_OPEN_OFFICE(t, seedQuery);
        const QList<std::pair<QDateTime, int>> rows{{QDateTime(QDate(2010, 5, 5), QTime(16, 0)), 110},
                                                    {QDateTime(QDate(2010, 4, 4), QTime(12, 0)), 120}};
        for (const auto &[rq, before] : rows)
            QVERIFY(t->exec(u"INSERT INTO sfgz (code, cbrq, o_syxzds, o_byxzds, o_sysl, n_syxzds, n_byxzds, n_sysl, "
                            "o_zje, n_zje, czy, rq, bj, yjbz, yslb) VALUES ('00000001', :rq, 100, :o, 10, 100, 130, "
                            "30, 35, 80, 'T0001', :rq, 'E', '0', '1')"_s,
                            {{u"rq"_s, rq}, {u"o"_s, before}}));
        QVERIFY(t.logIn({{u"B060"_s, AllRights}, {u"C070"_s, AllRights}}));
        auto w = t.open<Tsfxgfrm>(u"Tsfxgfrm"_s);
        QVERIFY(w.get());
        QCOMPARE(w->rq1->date(), QDate(2010, 4, 5));
        QCOMPARE(w->sfgz->recordCount(), 1);
        const int before = w->DBGridEh1->columnIndex(u"o_byxzds"_s);
        QCOMPARE(w->DBGridEh1->columnTitle(before), u"修改前|本月行度"_s);
        QCOMPARE(w->DBGridEh1->cellText(0, before), u"110"_s);
        QCOMPARE(w->DBGridEh1->cellText(0, w->DBGridEh1->columnIndex(u"hm"_s)), u"张三"_s);
    }
};

QTEST_MAIN(TestBillQueryWindow)
#include "test_bill_query_window.moc"
