// The arrears list and the sending window driven as the operator drives them, with the gateway
// replaced by a scripted fake.

#include "charging/charging_windows.h"
#include "charging/messages/arrearslist.h"
#include "charging/messages/messagesending.h"
#include "core/settings/scrambler.h"
#include "core/settings/systemini.h"
#include "platform/data/dataset.h"
#include "platform/ini/inifile.h"
#include "platform/outside/fakesmsgateway.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "support/testpaths.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// Batches saved on this day are numbered from 1206010001, and sent notices carry 2012-06-01 in
// dtrq.
const QDate Today(2012, 6, 1);

// 00000001 and 00000003 owe March 2012 and have a mobile number (00000003's longer than a notice
// keeps); 00000002 owes as much without one.
bool seedDebtors(Database &db)
{
    // The third number has 27 characters; the 20 that a notice keeps end at "13900000003 /
    // 0571-8".
    const char *customers[][2] = {{"00000001", "13800000001"}, {"00000002", ""},
                                  {"00000003", "13900000003 / 0571-88888888"}};
    for (const auto &c : customers) {
        const QString code = QString::fromLatin1(c[0]);
        if (!db.exec(u"INSERT INTO jmda (code, hm, dz, xtl, cbch, yhbh, yhzh, sbno) VALUES (:code, :hm, '新地址', :xtl, "
                     "'0101', '1', '6222', 'B-1')"_s,
                     {{u"code"_s, code}, {u"hm"_s, QString(u"用户"_s + code)}, {u"xtl"_s, QString::fromLatin1(c[1])}}))
            return false;
        // One bill per customer, for March 2012: 30 + 2 + 1 = 33 with no late fee stored. A search
        // up to February must therefore find nothing.
        if (!db.exec(u"INSERT INTO cb (code, hm, dz, cyear, cmonth, cbrq, sfje, pwje, wwf, qt1, cnj, cnje, cnjts, zje, "
                     "cbch, yjbz, autoc, cbbz, jtbj) VALUES (:code, '户', '旧', 2012, 3, :cbrq, 30, 2, 1, 0, 0, 0, 0, 33, "
                     "'0101', '0', 0, 1, 0)"_s,
                     {{u"code"_s, code}, {u"cbrq"_s, QDateTime(QDate(2012, 3, 5), QTime())}}))
            return false;
    }
    // An UPDATE that matches no row still succeeds, so this relies on the new office already
    // holding a row in cnjrq.
    return db.exec(u"UPDATE cnjrq SET a1 = '1', a2 = 0.01, a3 = 1, a5 = 0, bj = 0"_s);
}

// Two batches of the last days; the newer holds five notices, one without sewage or late fee.
bool seedBatches(Database &db)
{
    // The days match the numbers: four days before 1 June is 28 May (120528), one day before is 31
    // May (120531).
    if (!db.exec(u"INSERT INTO dxjl (dh, rq, cyear, cmonth) VALUES ('1205280001', :rq, 2012, 4)"_s,
                 {{u"rq"_s, Today.addDays(-4).startOfDay()}})
        || !db.exec(u"INSERT INTO dxjl (dh, rq, cyear, cmonth) VALUES ('1205310001', :rq, 2012, 5)"_s,
                    {{u"rq"_s, Today.addDays(-1).startOfDay()}}))
        return false;
    for (int i = 1; i <= 5; ++i) {
        // The blanks around the phone are deliberate: sendAll() expects the gateway to get the
        // number without them. Notice 1 owes 20 for water alone, the others 20 + 2 = 22, which
        // gives two different texts to preview.
        if (!db.exec(u"INSERT INTO dxtzmx (dh, code, phone, qs, sfje, wwf, pwje, cnje, zje, hm) VALUES ('1205310001', "
                     ":code, :phone, 1, 20, 0, :pwje, 0, :zje, :hm)"_s,
                     {{u"code"_s, u"0000000%1"_s.arg(i)}, {u"phone"_s, u" 1380000000%1 "_s.arg(i)},
                      {u"pwje"_s, i == 1 ? 0 : 2}, {u"zje"_s, i == 1 ? 20 : 22}, {u"hm"_s, u"户%1"_s.arg(i)}}))
            return false;
    }
    return db.exec(u"INSERT INTO dxtzmx (dh, code, phone, qs, sfje, zje, hm) VALUES ('1205280001', '00000009', '139', "
                   "1, 5, 5, '旧')"_s);
}

bool allCodes(Database &db)
{
    // The thirteen answer codes the sending window expects in dxdm: 000 and -01 to -12.
    const QStringList codes{u"000"_s, u"-01"_s, u"-02"_s, u"-03"_s, u"-04"_s, u"-05"_s, u"-06"_s,
                            u"-07"_s, u"-08"_s, u"-09"_s, u"-10"_s, u"-11"_s, u"-12"_s};
    // The text 已有 marks rows that were there before the window opened, so opening() can tell them
    // from rows the window adds.
    for (const QString &c : codes)
        if (!db.exec(u"INSERT INTO dxdm (bh, mess) VALUES (:bh, '已有')"_s, {{u"bh"_s, c}}))
            return false;
    return true;
}

bool noAccount(Database &db)
{
    // Without an account row, saving the account has to insert one instead of updating it.
    return db.exec(u"DELETE FROM dxzh"_s);
}

QStringList listed(DataSet *ds)
{
    QStringList codes;
    // Rows are read by index, which leaves the current record where the test put it; a data set
    // that is not open gives an empty list.
    for (int row = 0; ds->isActive() && row < ds->recordCount(); ++row)
        codes << ds->valueAt(row, u"code"_s).toString();
    return codes;
}

void searchMarch(Tdxcreafrm *w)
{
    // Sets the month before the click, because the search reads the boxes at that moment.
    w->cyear->setValue(2012);
    w->cmonth->setCurrentText(u"3"_s);
    w->cmd_getda->click();
}

qint64 sendCount(Database &db, const QString &code)
{
    // cs is null until the first sending, so COALESCE turns "not sent yet" into 0. Only the newer
    // seeded batch is looked at.
    return db.scalar(u"SELECT COALESCE(cs, 0) FROM dxtzmx WHERE dh = '1205310001' AND code = :c"_s, {{u"c"_s, code}})
        .toLongLong();
}

} // namespace

// The tests share the program folder, which is global to the process, but open an office of their
// own with their own seeds. A clock, gateway or message recorder, where used, is created before
// the window so that nothing done while opening escapes it.
class TestMessageWindows : public QObject
{
    Q_OBJECT

    QString m_folder;
    QTemporaryDir m_dir;

private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        registerChargingWindows();
        // Must be read before setProgramFolder() below replaces it, since cleanupTestCase() puts
        // this value back.
        m_folder = Database::programFolder();
        // The template folder is beside the program; System.ini in a folder of the test's own.
        QVERIFY(QDir().mkpath(m_dir.path() + u"/reports"_s));
        // The check for a report template in listAndSave() depends on this copy being in place
        // before the window opens.
        QFile::copy(tapbill::test::sourceDataDir() + u"/reports/tzd.apt"_s, m_dir.path() + u"/reports/tzd.apt"_s);
        Database::setProgramFolder(m_dir.path());
    }
    void cleanupTestCase() { Database::setProgramFolder(m_folder); }
    // Runs before each test function and data row. Settings written by saveSettings() would
    // otherwise outlive it in the shared folder and replace the default opening, closing and
    // switches that other tests expect.
    void init() { QFile::remove(m_dir.path() + u"/System.ini"_s); }

    // The list of debtors with a mobile number, trimmed on screen and saved as the day's batches.
    void listAndSave()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedDebtors);
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        MessageRecorder messages;
        auto w = t.open<Tdxcreafrm>(u"Tdxcreafrm"_s);
        QVERIFY(w.get());
        QVERIFY(!w->cmd_new->isVisible());
        QVERIFY(w->CHK_shyf->isChecked() && !w->CHK_shyf->isEnabled());
        QVERIFY(w->report().hasTemplate());

        // Nothing owed up to February: nothing to save.
        w->cyear->setValue(2012);
        w->cmonth->setCurrentText(u"2"_s);
        w->cmd_getda->click();
        // Active and empty are separate conditions: the search did run and found nothing, which is
        // what keeps the save button disabled.
        QVERIFY(w->tzd1()->isActive());
        QVERIFY(w->tzd1()->isEmpty());
        QVERIFY(!w->cmd_sadata->isEnabled());

        searchMarch(w.get());
        // 00000002 owes the same amount but has no mobile number, so it is not listed.
        QCOMPARE(listed(w->tzd1()), (QStringList{u"00000001"_s, u"00000003"_s}));
        QVERIFY(w->cmd_sadata->isEnabled());
        // The bill commands wait for an unpaid-bill ledger with a bill; 呆帐处理 follows its right.
        QVERIFY(!w->N_edit->isEnabled());
        QVERIFY(!w->N_untrue->isEnabled());
        QVERIFY(w->N_true->isEnabled());

        // Removed on screen only, and left out of the batch.
        w->tzd1()->first();
        w->N_delete->trigger();
        QCOMPARE(listed(w->tzd1()), QStringList{u"00000003"_s});
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM jmda"_s), 3);

        // The boxes as they stand at saving are recorded.
        w->cyear->setValue(2013);
        w->cmonth->setCurrentText(u"5"_s);
        messages.clear();
        // The save starts with a question. Since the batch is then written, the recorder must have
        // answered yes.
        w->cmd_sadata->click();
        QCOMPARE(messages.texts().value(0), u"是否保存数据吗？"_s);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM dxjl WHERE dh = '1206010001' AND cyear = 2013 AND cmonth = 5"_s), 1);
        // One notice, not two: 00000001 was removed from the screen before saving.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM dxtzmx WHERE dh = '1206010001'"_s), 1);
        QCOMPARE(t->scalar(u"SELECT phone FROM dxtzmx WHERE code = '00000003'"_s).toString(), u"13900000003 / 0571-8"_s);

        // Saved again: a further batch of the day.
        w->cmd_sadata->click();
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM dxtzmx WHERE dh = '1206010002'"_s), 1);

        // A refused notice: neither notices nor batch, and the operator is told.
        QVERIFY(refuse(*t.db(), u"dxtzmx"_s, u"INSERT"_s));
        messages.clear();
        w->cmd_sadata->click();
        // Accepts the bare message as well as one followed by further detail.
        QVERIFY(messages.contains(u"存盘失败，请检查原因！"_s) || messages.last().startsWith(u"存盘失败，请检查原因！"_s));
        // Still the two batches saved before the refusal; a third row would be a batch without
        // notices.
        QCOMPARE(rowCount(*t.db(), u"dxjl"_s), 2);
    }

    // The criteria as the procedure receives them.
    void arguments_data()
    {
        QTest::addColumn<QString>("code1");
        QTest::addColumn<QString>("code2");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("category");
        // A single number fills both bounds, so the search covers exactly that customer.
        QTest::newRow("one number") << u"00000003"_s << QString() << false << u"00000003"_s << u"00000003"_s
                                    << QString();
        QTest::newRow("a range, category ticked") << u"00000001"_s << u"00000002"_s << true << u"00000001"_s
                                                  << u"00000002"_s << u"1"_s;
        // The category is chosen in this row too, but the box is not ticked, so it must reach the
        // procedure empty.
        QTest::newRow("nothing") << QString() << QString() << false << QString() << QString() << QString();
    }
    void arguments()
    {
        QFETCH(QString, code1);
        QFETCH(QString, code2);
        QFETCH(bool, tick);
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(QString, category);
        // Adds the category with key 1, which the rate box is set to below.
        TAPBILL_OPEN_OFFICE(t, seedDebtors, [](Database &db) {
            return db.exec(u"INSERT INTO rate (yslb, yhlb, price, fjf) VALUES ('1', '居民生活用水', 2.00, 0)"_s);
        });
        QVERIFY(t.logIn({{u"C020"_s, AllRights}}));
        MessageRecorder messages;
        auto w = t.open<Tdxcreafrm>(u"Tdxcreafrm"_s);
        w->code1->setText(code1);
        w->code2->setText(code2);
        w->rate->setKeyValue(u"1"_s);
        w->cxCheckBox1->setChecked(tick);
        const QVariantList args = w->listArguments();
        // The procedure takes its arguments by position: 7 and 8 are the bounds of the customer
        // number, 10 is the category. Inserting or reordering an argument shifts these indexes.
        QCOMPARE(args.size(), 15);
        QCOMPARE(args.at(7).toString(), lower);
        QCOMPARE(args.at(8).toString(), upper);
        QCOMPARE(args.at(10).toString(), category);
    }

    void opening_data()
    {
        QTest::addColumn<bool>("codesThere");
        QTest::newRow("empty code list") << false;
        QTest::newRow("all thirteen codes") << true;
    }
    void opening()
    {
        QFETCH(bool, codesThere);
        FixedClock clock(Today);
        // Seeds report success by their return value; when no codes are wanted, this one returns
        // true without touching the table.
        TAPBILL_OPEN_OFFICE(t, seedBatches, [codesThere](Database &db) { return !codesThere || allCodes(db); },
                            [](Database &db) {
                                // Stored scrambled with the window's own key, so the password box
                                // can show s3cret only if the window reverses it on opening.
                                return db.exec(u"UPDATE dxzh SET bh = 'office', pw = :pw"_s,
                                               {{u"pw"_s, scrambleToHex(u"s3cret"_s, Tdxdfqjfrm::passwordKey())}});
                            });
        QVERIFY(t.logIn({{u"C040"_s, AllRights}}));
        FakeSmsGateway::Installed gateway;
        auto w = t.open<Tdxdfqjfrm>(u"Tdxdfqjfrm"_s);
        QVERIFY(w.get());
        // Thirteen in both cases: an empty list is filled on opening, a complete one gains no
        // duplicates.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM dxdm"_s), 13);
        // Existing texts must survive. In the other case the window wrote the rows itself, so none
        // reads 已有.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM dxdm WHERE mess = '已有'"_s), codesThere ? 13 : 0);
        QCOMPARE(w->batches()->recordCount(), 2);
        // The window opens on the newest batch although it is not the first record: first()
        // further down leads to the older one.
        QCOMPARE(w->batches()->value(u"dh"_s).toString(), u"1205310001"_s);
        QCOMPARE(w->notices()->recordCount(), 5);
        QCOMPARE(w->year->text(), u"2012"_s);
        QCOMPARE(w->month->text(), u"5"_s);
        QCOMPARE(w->euid->text(), u"office"_s);
        QCOMPARE(w->epwd->text(), u"s3cret"_s);
        // There is no System.ini at this point, so the opening text and the three ticked switches
        // are the defaults.
        QCOMPARE(w->dxstr_txt->text(), u"尊敬的"_s);
        QVERIFY(w->CHK_dxhm->isChecked() && w->chk_code->isChecked() && w->chk_month->isChecked());
        // The first notice owes water fee alone.
        QCOMPARE(w->cxMemo1->toPlainText(), u"尊敬的户1您好！水表编号：00000001在2012年5月止水费共欠20.00元，多谢您一直以来的支持。【XX供水】"_s);
        // The text above has 95 GB2312 bytes, two for a Chinese character or full-width sign and
        // one for a digit or Latin letter. That is below 134, hence one message.
        QVERIFY(w->L_dxts->text().endsWith(u"（1条短信）"_s));
        // Moving to another notice must rebuild the preview; this one has a sewage charge, so 污处费
        // and the higher total appear.
        w->notices()->next();
        QVERIFY(w->cxMemo1->toPlainText().contains(u"水费、污处费共欠22.00元"_s));
        // The older batch: its own notices and month.
        w->batches()->first();
        QCOMPARE(listed(w->notices()), QStringList{u"00000009"_s});
        QCOMPARE(w->month->text(), u"4"_s);
        // Opening and browsing must not contact the gateway.
        QVERIFY(gateway.calls().isEmpty());
    }

    // One 全部发送短信 against each kind of answer.
    void sendAll_data()
    {
        QTest::addColumn<QString>("answer");
        // box is the last message shown; status holds a label's object name and its text, joined
        // by "=".
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("calls");
        QTest::addColumn<int>("marked");
        // An empty answer, a zero or an error code ends the loop at the first notice: one call and
        // nothing marked.
        QTest::newRow("no answer") << QString() << u"请检查网络！"_s << u"Lmess=请检查网络！"_s << 1 << 0;
        QTest::newRow("no balance") << u"0"_s << u"当前账号余额不足！"_s << u"Lerrmess=当前账号余额不足！"_s << 1 << 0;
        QTest::newRow("known error") << u"-02"_s << u"短信发送失败！原因：当前用户ID错误"_s
                                     << u"Lerrmess=当前用户ID错误"_s << 1 << 0;
        QTest::newRow("unknown error") << u"-99"_s << u"短信发送失败！原因：其它错误"_s << u"Lerrmess=其它错误"_s << 1
                                       << 0;
        // The blanks are trimmed and only the leading 000 decides, so what follows it does not
        // stop the notice from counting as sent.
        QTest::newRow("sent") << u" 000 12345 "_s << u"短信发送完毕！"_s << u"Lmess=成送成功"_s << 5 << 5;
        // An answer that is neither success nor a known kind of failure does not end the loop:
        // five calls are made, yet no notice is marked.
        QTest::newRow("garbage goes on unmarked") << u"xyz"_s << u"短信发送完毕！"_s << u"Lmess="_s << 5 << 0;
    }
    void sendAll()
    {
        QFETCH(QString, answer);
        QFETCH(QString, status);
        QFETCH(QString, box);
        QFETCH(int, calls);
        QFETCH(int, marked);
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedBatches);
        QVERIFY(t.logIn({{u"C040"_s, AllRights}}));
        FakeSmsGateway::Installed gateway;
        // A single scripted answer serves the whole run; the rows with five calls rely on it being
        // repeated.
        gateway.script({answer});
        MessageRecorder messages;
        auto w = t.open<Tdxdfqjfrm>(u"Tdxdfqjfrm"_s);
        // Starting from the last notice shows that sending all goes back to the first instead of
        // starting at the cursor.
        w->notices()->last();
        messages.clear();
        w->cxButton1->click();
        QCOMPARE(messages.texts().value(0), u"是否开始发送短信吗？"_s);
        QCOMPARE(messages.last(), box);
        // "Lmess=" splits into the label Lmess and an empty text, so that row checks that the
        // label is blank.
        const QString label = status.section(u'=', 0, 0), text = status.section(u'=', 1);
        QCOMPARE(w->findChild<QLabel *>(label)->text(), text);
        const QList<FakeSmsGateway::Call> made = gateway.calls();
        QCOMPARE(int(made.size()), calls);
        // From the first notice, with the trimmed number and the whole text.
        QCOMPARE(made.first().arguments.value(2), u"13800000001"_s);
        QVERIFY(made.first().arguments.value(3).startsWith(u"尊敬的户1您好！"_s));
        // A successful sending sets four columns together: the mark, a count of 1, the answer
        // code, and the day taken from the fixed clock.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM dxtzmx WHERE dtbj = 1 AND cs = 1 AND dm = '000' AND dtrq = '2012-06-01'"_s),
                 marked);
    }

    // Sent notices are sent again; a notice removed on screen is skipped; the marks on screen wait for
    // the list to be reopened.
    void sendAgain()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedBatches);
        QVERIFY(t.logIn({{u"C040"_s, AllRights}}));
        FakeSmsGateway::Installed gateway;
        MessageRecorder messages;
        auto w = t.open<Tdxdfqjfrm>(u"Tdxdfqjfrm"_s);
        w->cxButton1->click();
        // The table already holds a count of 1 here; the open list still shows the null it was
        // loaded with.
        QVERIFY(w->notices()->value(u"cs"_s).isNull());
        // Record numbers start at 1, so this is 00000003, the notice whose count stays at 1 below.
        w->notices()->setRecNo(3);
        w->N_delete->trigger();
        QCOMPARE(w->notices()->recordCount(), 4);
        w->cxButton1->click();
        // Five calls in the first run and four in the second, after the removal: 9.
        QCOMPARE(gateway.calls().size(), 9);
        QCOMPARE(sendCount(*t.db(), u"00000001"_s), 2);
        QCOMPARE(sendCount(*t.db(), u"00000003"_s), 1);
        // 单个发送短信: the current notice only.
        w->notices()->first();
        w->cxButton3->click();
        QCOMPARE(gateway.calls().size(), 10);
        QCOMPARE(sendCount(*t.db(), u"00000001"_s), 3);
        QCOMPARE(messages.last(), u"短信发送完毕！"_s);
        // 当前记录开始发送 from the fourth notice of the list.
        w->notices()->setRecNo(3);
        w->cxButton4->click();
        QCOMPARE(gateway.calls().size(), 12);
    }

    // 暂停 while the second notice is with the gateway: the loop ends before the third.
    void stop()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedBatches);
        QVERIFY(t.logIn({{u"C040"_s, AllRights}}));
        FakeSmsGateway::Installed gateway;
        MessageRecorder messages;
        auto w = t.open<Tdxdfqjfrm>(u"Tdxdfqjfrm"_s);
        QPushButton *stopButton = w->cmd_stop;
        {
            // The hook is shared with the thread that makes the gateway call, so it is set and
            // cleared under the state's mutex.
            QMutexLocker lock(&gateway.state->mutex);
            // The blocking queued click holds the gateway call until the window's thread has
            // handled the button. It needs the call to run in another thread, as it would deadlock
            // in the button's own, and the sending loop has to process events while it waits for
            // an answer.
            gateway.state->onCall = [stopButton](int call) {
                if (call == 2)
                    QMetaObject::invokeMethod(stopButton, "click", Qt::BlockingQueuedConnection);
            };
        }
        w->cxButton1->click();
        // The notice under way is finished and marked as usual; stopping only prevents the next
        // one, so there are two calls and two marks.
        QCOMPARE(gateway.calls().size(), 2);
        QVERIFY(!messages.contains(u"短信发送完毕！"_s));
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM dxtzmx WHERE cs = 1"_s), 2);
        // The next loop starts afresh.
        {
            QMutexLocker lock(&gateway.state->mutex);
            gateway.state->onCall = {};
        }
        w->cxButton1->click();
        // The earlier stop must not linger: a full run of five follows the first two calls, 2 + 5
        // = 7.
        QCOMPARE(gateway.calls().size(), 7);
    }

    void balance_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("ye");
        QTest::addColumn<QString>("status");
        QTest::newRow("no answer") << QString() << QString() << u"请检查网络！"_s;
        // Only a real balance gets the unit 元; a zero or an error code is shown as it came.
        QTest::newRow("no balance") << u"0"_s << u"0"_s << u"当前账号余额不足！"_s;
        QTest::newRow("error code, not a balance") << u"-02"_s << u"-02"_s << u"当前用户ID错误"_s;
        QTest::newRow("balance") << u"125.50"_s << u"125.50元"_s << u"余额查询成功！"_s;
    }
    void balance()
    {
        QFETCH(QString, answer);
        QFETCH(QString, ye);
        QFETCH(QString, status);
        TAPBILL_OPEN_OFFICE(t);
        QVERIFY(t.logIn({{u"C040"_s, AllRights}}));
        FakeSmsGateway::Installed gateway;
        gateway.script({answer});
        MessageRecorder messages;
        auto w = t.open<Tdxdfqjfrm>(u"Tdxdfqjfrm"_s);
        // The query uses what stands in the boxes; the account has not been saved at this point.
        w->euid->setText(u"office"_s);
        w->epwd->setText(u"pw"_s);
        w->cxButton2->click();
        QCOMPARE(w->ye->text(), ye);
        // The outcome goes to Lerrmess even when the query succeeds.
        QCOMPARE(w->Lerrmess->text(), status);
        QCOMPARE(gateway.calls().value(0).name, u"Remoney"_s);
        QCOMPARE(gateway.calls().value(0).arguments, (QStringList{u"office"_s, u"pw"_s}));
    }

    // Saving the account: checked at the gateway, then stored scrambled; the first row made when none.
    void saveAccount()
    {
        TAPBILL_OPEN_OFFICE(t, noAccount);
        QVERIFY(t.logIn({{u"C040"_s, AllRights}}));
        FakeSmsGateway::Installed gateway;
        // Answers are used in order: -03 rejects the first check, 88 lets the second pass.
        gateway.script({u"-03"_s, u"88"_s});
        MessageRecorder messages;
        auto w = t.open<Tdxdfqjfrm>(u"Tdxdfqjfrm"_s);
        w->euid->setText(u"office"_s);
        // An empty password is caught before the gateway is asked, so no scripted answer is used
        // up here.
        w->epwd->clear();
        w->cxButton8->click();
        QCOMPARE(messages.last(), u"请输入密码！"_s);
        QVERIFY(gateway.calls().isEmpty());
        w->epwd->setText(u"new pw"_s);
        w->cxButton8->click();
        QCOMPARE(messages.last(), u"当前密码错误"_s);
        // The rejected check must leave the table without a row; storing comes after the gateway
        // has accepted.
        QCOMPARE(rowCount(*t.db(), u"dxzh"_s), 0);
        // The same input again: only the gateway's answer differs.
        w->cxButton8->click();
        QCOMPARE(w->Lerrmess->text(), u"成功！"_s);
        QCOMPARE(rowCount(*t.db(), u"dxzh"_s), 1);
        QCOMPARE(t->scalar(u"SELECT bh FROM dxzh"_s).toString(), u"office"_s);
        const QString stored = t->scalar(u"SELECT pw FROM dxzh"_s).toString();
        // Different from the typed text, yet recoverable with the window's key, which opening the
        // window depends on.
        QVERIFY(stored != u"new pw"_s);
        QCOMPARE(unscrambleFromHex(stored, Tdxdfqjfrm::passwordKey()), u"new pw"_s);
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("status");
        // This row returns before the gateway is called, so its answer and status are never
        // compared.
        QTest::newRow("no new password") << QString() << u"1"_s << QString();
        QTest::newRow("changed") << u"abc"_s << u"1"_s << u"密码修改成功！"_s;
        QTest::newRow("no answer") << u"abc"_s << QString() << u"请检查网络！"_s;
        QTest::newRow("error code") << u"abc"_s << u"-03"_s << u"当前密码错误"_s;
        // An answer that is not a number is reported as 其它错误 instead of being taken for success.
        QTest::newRow("not a number") << u"abc"_s << u"ok?"_s << u"其它错误"_s;
    }
    void changePassword()
    {
        QFETCH(QString, newPassword);
        QFETCH(QString, answer);
        QFETCH(QString, status);
        TAPBILL_OPEN_OFFICE(t);
        QVERIFY(t.logIn({{u"C040"_s, AllRights}}));
        FakeSmsGateway::Installed gateway;
        gateway.script({answer});
        MessageRecorder messages;
        auto w = t.open<Tdxdfqjfrm>(u"Tdxdfqjfrm"_s);
        // COALESCE gives a null password and an empty one the same form, so the comparison at the
        // end is between plain strings.
        const QString storedBefore = t->scalar(u"SELECT COALESCE(pw, '') FROM dxzh"_s).toString();
        w->epwd->setText(u"old"_s);
        w->enewpwd->setText(newPassword);
        w->cxButton7->click();
        if (newPassword.isEmpty()) {
            QCOMPARE(messages.last(), u"请输入新密码！"_s);
            QVERIFY(gateway.calls().isEmpty());
            return;
        }
        // The first argument is the account, which this test does not set, so the comparison
        // starts at the old password.
        QCOMPARE(gateway.calls().value(0).arguments.mid(1), (QStringList{u"old"_s, newPassword}));
        QCOMPARE(w->Lerrmess->text(), status);
        // The new password is never stored by the change.
        QCOMPARE(t->scalar(u"SELECT COALESCE(pw, '') FROM dxzh"_s).toString(), storedBefore);
    }

    // 保存系数 writes the five keys and the preview follows.
    void saveSettings()
    {
        FixedClock clock(Today);
        TAPBILL_OPEN_OFFICE(t, seedBatches);
        QVERIFY(t.logIn({{u"C040"_s, AllRights}}));
        FakeSmsGateway::Installed gateway;
        auto w = t.open<Tdxdfqjfrm>(u"Tdxdfqjfrm"_s);
        // The blanks around both texts must be gone in the file as well as in the preview.
        w->dxstr_txt->setText(u"  您好 "_s);
        w->dxend_txt->setText(u" 。水司 "_s);
        w->CHK_dxhm->setChecked(false);
        w->chk_month->setChecked(false);
        w->cxButton5->click();
        // Opened after the click, on the file in the test's program folder, so it reads what was
        // really written.
        IniFile ini(m_dir.path() + u"/System.ini"_s);
        QCOMPARE(ini.readString(u"DX"_s, u"hm"_s), u"0"_s);
        QCOMPARE(ini.readString(u"DX"_s, u"code"_s), u"1"_s);
        QCOMPARE(ini.readString(u"DX"_s, u"month"_s), u"0"_s);
        QCOMPARE(ini.readString(u"DX"_s, u"dxstr"_s), u"您好"_s);
        QCOMPARE(ini.readString(u"DX"_s, u"dxend"_s), u"。水司"_s);
        // 您好 here is the new opening text, not the greeting that goes with a name. With the month
        // off too, the fees follow the meter number directly.
        QCOMPARE(w->cxMemo1->toPlainText(), u"您好水表编号：00000001水费共欠20.00元。水司"_s);
    }
};

// These tests open real windows, so they need the widgets application that QTEST_MAIN creates.
QTEST_MAIN(TestMessageWindows)
#include "test_message_windows.moc"
