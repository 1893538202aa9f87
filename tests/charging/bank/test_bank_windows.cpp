// The two bank windows driven as an operator drives them: the collection export from the list to the
// locked bank, and the result import from the file to the posted bills, with their refusals and states.

#include "bankoffice.h"

#include "charging/bank/bank_windows.h"
#include "charging/bank/bankexport.h"
#include "charging/bank/bankimport.h"
#include "core/forms/formwidgets.h"
#include "platform/data/dataset.h"
#include "platform/text/gbk.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

// The one date the tests run on. Expected values hang on it: the file name PMRK0305, the closing
// month 03 of 2010 and the opening date of the export, so changing it means changing those too.
QDate today()
{
    return QDate(2010, 3, 5);
}

// True only when the file opened and every byte was accepted. WriteOnly empties an existing file,
// which importAmounts relies on when it writes a second result over the first at the same path.
// The file closes when f goes out of scope, before the window reads it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Counts over the whole table, not one bank or customer. The seeded office already holds one paid
// bill, so a posting that settles one more bill gives 2, and a refused one leaves 1.
int paid(Database &db)
{
    return count(db, u"SELECT COUNT(*) FROM cb WHERE yjbz = '1'"_s);
}

// Reads the flag from the database and not from the window, so a test sees what was really stored:
// 1 after the export has written its file, 0 again after the result is posted.
int lock(Database &db)
{
    return count(db, u"SELECT lock FROM dkyh WHERE yhbh = '01'"_s);
}

// The result of bank 01 at a QVA site: bill 1 debited, bill 5 not.
QByteArray qvaResult()
{
    // Amounts stand in the fifth and sixth fields and are added: 20.00 and 1.00 give the 21 the
    // tests look for. The ninth field is the bank's answer, 0000 for a debit, while 3001 comes out
    // as 余额不足. The closing blank line must not become a third row.
    return toGbk(u"00000001|2010-01-05|6222000011112222|张三|20.00|1.00|20100310||0000|\r\n"
                 u"00000003|2010-01-06|6222000033334444|王五|0|0|||3001|\r\n\r\n"_s);
}

} // namespace

// Each test builds its own clock, seeded office, login and window, so none depends on what another
// left in the database. The clock is fixed before the office opens, and site or table changes are
// made before the window opens. Clicks then drive the window, and the last recorded message, the
// widget states and direct queries are compared. QCOMPARE and QVERIFY leave the test function at
// the first failure, so later steps may rely on earlier ones.
class TestBankWindows : public QObject
{
    Q_OBJECT
private slots:
    // Rows added in initTestCase_data are global in Qt Test: every test function below runs once
    // for each of them, multiplied by its own data rows where it has some.
    void initTestCase_data() { addDialects(); }
    // Runs once before the first test, as the tests open the windows by their class name.
    void initTestCase() { registerBankWindows(); }

    void exportOpens_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("name");
        // Without a site code no file name is proposed and the operator has to type one, the case
        // exportFromListToLock refuses when left empty.
        QTest::newRow("plain") << QString() << QString();
        QTest::newRow("QVA") << u"QVA"_s << u"DATAIN"_s;
        QTest::newRow("QVB: PMRK and today's month and day") << u"QVB"_s << u"PMRK0305"_s;
    }

    void exportOpens()
    {
        QFETCH(QString, site);
        QFETCH(QString, name);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QVERIFY(setSite(*t.db(), site));
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tyhdkoutfrm>(u"Tyhdkoutfrm"_s);
        QVERIFY(w.get());
        QCOMPARE(w->windowTitle(), u"输出银行代收盘"_s);
        QCOMPARE(w->objectName(), u"yhdkoutfrm"_s);
        QCOMPARE(w->filename->text(), name);
        // The period opens wide, from January 1999 to the month of the fixed clock, so that old
        // unpaid bills are not left out by default.
        QCOMPARE(w->cyear1->value(), 1999);
        QCOMPARE(w->cmonth1->currentText(), u"01"_s);
        QCOMPARE(w->cyear2->value(), 2010);
        QCOMPARE(w->cMonth2->currentText(), u"03"_s);
        QCOMPARE(w->rq->date(), today());
        QVERIFY(w->chk_cnj->isChecked());
        QVERIFY(w->yhbh->isEnabled());
        // Cancelling and writing the file stay off until a list has been made; only the bank can
        // be chosen at first.
        QVERIFY(!w->cmd_canel->isEnabled());
        QVERIFY(!w->cmd_outdata->isEnabled());
        QVERIFY(QDir(w->folder()).exists());
        QCOMPARE(w->cmd_exit->text(), u"返回(&H)"_s);
    }

    void exportFromListToLock()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tyhdkoutfrm>(u"Tyhdkoutfrm"_s);
        QVERIFY(w.get());
        MessageRecorder m;
        w->cmd_getdata->click();
        QCOMPARE(m.last(), u"请选择代口银行！"_s);
        // The refusal comes before any query is run, so the dataset is still closed.
        QVERIFY(!w->yhdata()->isActive());

        w->yhbh->setKeyValue(u"01"_s);
        w->rq->setDate(QDate(2010, 3, 1));
        w->cmd_getdata->click();
        QCOMPARE(m.last(), u"数据生成完毕！"_s);
        QCOMPARE(w->yhdata()->recordCount(), 3);
        QCOMPARE(w->yhdata()->valueAt(0, u"cnje"_s).value<Money>(), Money::fromYuan(1));
        QCOMPARE(w->yhdata()->valueAt(0, u"lsh"_s).toString(), u"20100105"_s);
        // Once the list exists the bank is frozen, so the file cannot be written for a bank other
        // than the one the list was made for. Cancelling frees it again.
        QVERIFY(!w->yhbh->isEnabled());
        QVERIFY(w->cmd_canel->isEnabled());
        QVERIFY(w->cmd_outdata->isEnabled());
        const int footer = w->DBGridEh1->columnIndex(u"hm"_s);
        // One footer cell carries the label and another the count, which must agree with the three
        // records above.
        QCOMPARE(w->DBGridEh1->footerText(footer), u"3"_s);
        QCOMPARE(w->DBGridEh1->footerText(w->DBGridEh1->columnIndex(u"code"_s)), u"户数"_s);

        QTemporaryDir dir;
        // A temporary folder replaces the window's own, so the test leaves nothing behind on disk.
        w->L_path->setText(QDir::toNativeSeparators(dir.path()));
        w->filename->clear();
        w->cmd_outdata->click();
        QCOMPARE(m.last(), u"请输入文件名！"_s);
        // A refused output must not lock the bank, or the operator could not try again after
        // typing a name.
        QCOMPARE(lock(*t.db()), 0);
        w->filename->setText(u"DATAIN"_s);
        w->cmd_outdata->click();
        QCOMPARE(m.last(), u"资料输出完毕！"_s);
        // The name is typed without an extension; the export adds .txt itself.
        QVERIFY(QFile::exists(dir.filePath(u"DATAIN.txt"_s)));
        QCOMPARE(lock(*t.db()), 1);
        // The list is still on screen and the button still works, but the bank was locked by the
        // first output, so the second is turned away and the same bills are not sent twice.
        w->cmd_outdata->click();
        QCOMPARE(m.last(), u"数据已送银行！"_s);

        w->cmd_canel->click();
        QVERIFY(w->yhbh->isEnabled());
        QVERIFY(!w->cmd_outdata->isEnabled());
        // Cancelling changes only the state of the controls; the rows stay in the grid.
        QCOMPARE(w->yhdata()->recordCount(), 3);
    }

    void exportRefusals()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        // The late fee box is ticked on opening, so a zero parameter stops the list before it is
        // made and the bank remains free to choose.
        QVERIFY(t->exec(u"UPDATE cnjrq SET a1 = '0'"_s));
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tyhdkoutfrm>(u"Tyhdkoutfrm"_s);
        QVERIFY(w.get());
        MessageRecorder m;
        w->yhbh->setKeyValue(u"01"_s);
        w->cmd_getdata->click();
        QCOMPARE(m.last(), u"滞纳金参数设置有误，请检查！"_s);
        QVERIFY(w->yhbh->isEnabled());
        // Unticked, the list needs no parameters; an empty list is still made.
        w->chk_cnj->setChecked(false);
        // A start in 2011 lies after the closing month of March 2010, so no bill can match. Making
        // the list succeeds all the same, and the refusal comes only when the file is to be
        // written.
        w->cyear1->setValue(2011);
        w->cmd_getdata->click();
        QCOMPARE(m.last(), u"数据生成完毕！"_s);
        w->cmd_outdata->click();
        QCOMPARE(m.last(), u"无银行代扣资料！"_s);
    }

    void agreementList()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tyhdkoutfrm>(u"Tyhdkoutfrm"_s);
        QVERIFY(w.get());
        MessageRecorder m;
        QTemporaryDir dir;
        w->L_path->setText(QDir::toNativeSeparators(dir.path()));
        w->cxButton1->click();
        QCOMPARE(m.last(), u"请选择代口银行！"_s);
        w->yhbh->setKeyValue(u"01"_s);
        // The date is a lower limit on the agreements: from 1 January 2010 there are some to
        // write, from 1 February none. The second click therefore gets the message that nothing is
        // new.
        w->xxrq->setDate(QDate(2010, 1, 1));
        w->cxButton1->click();
        QCOMPARE(m.last(), u"协议输出完毕！"_s);
        QVERIFY(QFile::exists(dir.filePath(u"yhxx.xls"_s)));
        w->xxrq->setDate(QDate(2010, 2, 1));
        w->cxButton1->click();
        QCOMPARE(m.last(), u"无新增的银行协议！"_s);
        // The agreement list is no debit file, so writing it leaves the bank unlocked.
        QCOMPARE(lock(*t.db()), 0);
    }

    void importReadsAndPosts()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QVERIFY(setSite(*t.db(), u"QVA"_s));
        // Stands in for an earlier export, which would have locked the bank; posting the result
        // has to set it back to 0.
        QVERIFY(t->exec(u"UPDATE dkyh SET lock = 1"_s));
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tyhdkinfrm>(u"Tyhdkinfrm"_s);
        QVERIFY(w.get());
        QCOMPARE(w->windowTitle(), u"读入银行代扣盘"_s);
        QVERIFY(w->filename->isReadOnly());
        QVERIFY(!w->cmd_outdata->isEnabled());
        QVERIFY(!w->cmd_gettxt->isVisible());
        QTemporaryDir dir;
        const QString path = dir.filePath(u"result.txt"_s);
        QVERIFY(writeFile(path, qvaResult()));
        // The field is read-only for the operator, but setText from code still works, so no file
        // dialog is needed.
        w->filename->setText(path);
        MessageRecorder m;
        w->cmd_getdata->click();
        QCOMPARE(m.last(), u"请选择代口银行！"_s);
        w->yhbh->setKeyValue(u"01"_s);
        w->cmd_getdata->click();
        QCOMPARE(m.last(), u"数据读入完毕！"_s);
        // One debited and one refused row, each with its number and sum. The refused row carries 0
        // in both amounts, hence the 0 beside the 21.
        QCOMPARE(w->chs->text(), u"1"_s);
        QCOMPARE(w->cje->text(), u"21"_s);
        QCOMPARE(w->bhs->text(), u"1"_s);
        QCOMPARE(w->bje->text(), u"0"_s);
        QCOMPARE(w->tmp()->recordCount(), 2);
        QCOMPARE(w->tmp()->valueAt(0, u"hm"_s).toString(), u"张三"_s);
        QCOMPARE(w->tmp()->valueAt(1, u"yyname"_s).toString(), u"余额不足"_s);
        QVERIFY(!w->yhbh->isEnabled());
        QVERIFY(w->cmd_outdata->isEnabled());

        // The three buttons filter the rows already read: one failed, one successful, two in all.
        // The file is not read again.
        w->rb_failed->click();
        QCOMPARE(w->tmp()->recordCount(), 1);
        w->rb_success->click();
        QCOMPARE(w->tmp()->recordCount(), 1);
        w->rb_all->click();
        QCOMPARE(w->tmp()->recordCount(), 2);

        w->cmd_outdata->click();
        QCOMPARE(m.last(), u"数据上传完毕！"_s);
        // The bill paid before plus the one debited. The refused row is posted too but settles no
        // bill.
        QCOMPARE(paid(*t.db()), 2);
        QCOMPARE(lock(*t.db()), 0);
        // The grid shows the stage as the posting left it: both rows marked, the rest as read.
        QCOMPARE(w->tmp()->recordCount(), 2);
        QCOMPARE(w->tmp()->valueAt(0, u"bj"_s).toInt(), 1);
        QCOMPARE(w->tmp()->valueAt(1, u"bj"_s).toInt(), 1);
        QCOMPARE(w->tmp()->valueAt(0, u"skje"_s).value<Money>(), Money::fromYuan(21));
        QCOMPARE(w->tmp()->valueAt(0, u"cbrq"_s).toDate(), QDate(2010, 1, 5));
        QCOMPARE(w->tmp()->valueAt(1, u"yyname"_s).toString(), u"余额不足"_s);
        QVERIFY(w->yhbh->isEnabled());
        QVERIFY(!w->cmd_outdata->isEnabled());

        // The same file read and posted again is blocked with word that its bills are paid, and the grid
        // shows the row without its mark, still in the view the operator chose.
        w->cmd_getdata->click();
        QVERIFY(w->rb_all->isChecked());
        w->rb_success->click();
        w->cmd_outdata->click();
        QCOMPARE(m.last(), u"文件中 1 户的水费已经收取，不能再次上传！"_s);
        QCOMPARE(w->tmp()->recordCount(), 1);
        QCOMPARE(w->tmp()->valueAt(0, u"code"_s).toString(), u"00000001"_s);
        QCOMPARE(w->tmp()->valueAt(0, u"bj"_s).toInt(), 0);
        // The blocked posting leaves the window in its read state, and the paid count below shows
        // that nothing was posted twice.
        QVERIFY(w->cmd_outdata->isEnabled());
        QCOMPARE(paid(*t.db()), 2);
    }

    void importRefusals_data()
    {
        QTest::addColumn<QString>("site"); // "-": no 'DW' row
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("read"); // the window went to the read state
        QTest::newRow("no site row") << u"-"_s << qvaResult() << u"代扣银行参数设置有误！"_s << false;
        QTest::newRow("a site without a result layout") << QString() << qvaResult() << u"代扣银行参数设置有误！"_s
                                                        << false;
        QTest::newRow("a bad line") << u"QVA"_s << QByteArray("\r\n00000001|2010-13-05|6222|A|1|1|20100310||0|\r\n")
                                    << u"第2行数据有误，请检查！"_s << false;
        QTest::newRow("QVC reads the QVA layout") << u"QVC"_s << qvaResult() << u"数据读入完毕！"_s << true;
    }

    void importRefusals()
    {
        QFETCH(QString, site);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QFETCH(bool, read);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        if (site == u"-"_s)
            QVERIFY(t->exec(u"DELETE FROM syscs1 WHERE bh = 'DW'"_s));
        else
            QVERIFY(setSite(*t.db(), site));
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tyhdkinfrm>(u"Tyhdkinfrm"_s);
        QVERIFY(w.get());
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(u"r.txt"_s), file));
        w->filename->setText(dir.filePath(u"r.txt"_s));
        w->yhbh->setKeyValue(u"01"_s);
        MessageRecorder m;
        w->cmd_getdata->click();
        QCOMPARE(m.last(), message);
        // One flag decides all three checks: after a good read posting is on, the bank frozen and
        // two rows shown; after a refusal the window is as it was opened, with no rows.
        QCOMPARE(w->cmd_outdata->isEnabled(), read);
        QCOMPARE(w->yhbh->isEnabled(), !read);
        QCOMPARE(w->tmp()->recordCount(), read ? 2 : 0);
    }

    // A result line whose amount would come out wrong stages nothing and pays nothing; the largest
    // amount that fits is read, staged and posted as it is.
    void importAmounts_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("debited"); // empty: the line is refused
        QTest::newRow("two amounts whose sum wrapped round")
            << u"900000000000000"_s << u"900000000000000"_s << QString();
        QTest::newRow("negative") << u"-21"_s << u"0"_s << QString();
        QTest::newRow("not a number") << u"21元"_s << u"0"_s << QString();
        // Less than one yuan above the largest amount in the last row, so the limit is tested from
        // both sides.
        QTest::newRow("beyond the range") << u"922337203685478"_s << u"0"_s << QString();
        // 900000000000000 and 22337203685477.58 add up to exactly 922337203685477.58. The sum must
        // keep its last fen on the way through file, stage and window.
        QTest::newRow("the largest amount that fits")
            << u"900000000000000"_s << u"22337203685477.58"_s << u"922337203685477.58"_s;
    }

    void importAmounts()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, debited);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QVERIFY(setSite(*t.db(), u"QVA"_s));
        QVERIFY(t->exec(u"UPDATE dkyh SET lock = 1"_s));
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tyhdkinfrm>(u"Tyhdkinfrm"_s);
        QVERIFY(w.get());
        QTemporaryDir dir;
        const QString path = dir.filePath(u"result.txt"_s);
        // A good file read first: a refused one must not leave its rows staged either.
        QVERIFY(writeFile(path, qvaResult()));
        w->filename->setText(path);
        w->yhbh->setKeyValue(u"01"_s);
        MessageRecorder m;
        w->cmd_getdata->click();
        QCOMPARE(m.last(), u"数据读入完毕！"_s);
        // Returns the window to the choosing state, so the file can be read a second time.
        w->cmd_canel->click();

        QVERIFY(writeFile(path, toGbk(u"00000003|2010-01-06|6222000033334444|王五|0|0|||3001|\r\n"
                                      u"00000001|2010-01-05|6222000011112222|张三|%1|%2|20100310||0000|\r\n"_s.arg(a, b))));
        w->cmd_getdata->click();
        // Asks the staging table itself, as the grid could look empty while rows were still
        // stored.
        const int staged = count(*t.db(), u"SELECT COUNT(*) FROM tmpyhin"_s);
        if (debited.isEmpty()) {
            QCOMPARE(m.last(), u"第2行数据有误，请检查！"_s);
            QCOMPARE(staged, 0);
            QVERIFY(!w->cmd_outdata->isEnabled());
            // Qt ignores click() on a disabled button, so this shows that the operator has no way
            // to post after a refusal: the paid count and the lock stay as they were.
            w->cmd_outdata->click();
            QCOMPARE(paid(*t.db()), 1); // the bill paid before
            QCOMPARE(lock(*t.db()), 1);
            return;
        }
        QCOMPARE(m.last(), u"数据读入完毕！"_s);
        QCOMPARE(staged, 2);
        // The other line has zero amounts, so the total of the window equals this one amount. It
        // is compared as text to catch rounding or an exponent form.
        QCOMPARE(w->cje->text(), debited);
        QCOMPARE(w->tmp()->valueAt(1, u"skje"_s).value<Money>().toString(2), debited);
        w->cmd_outdata->click();
        QCOMPARE(m.last(), u"数据上传完毕！"_s);
        QCOMPARE(paid(*t.db()), 2);
        QCOMPARE(lock(*t.db()), 0);
    }

    void importSpreadsheet()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBankOffice);
        QVERIFY(setSite(*t.db(), u"QVA"_s));
        QVERIFY(t.logIn({{u"C010"_s, AllRights}}));
        auto w = t.open<Tyhdkinfrm>(u"Tyhdkinfrm"_s);
        QVERIFY(w.get());
        // No filter is set until the box is first clicked; each click then sets the one that fits
        // its new state.
        QVERIFY(w->fileFilter.isEmpty());
        w->CHK_xls->click();
        QVERIFY(!w->SpeedButton8->isEnabled());
        QCOMPARE(w->fileFilter, u"Excel文件(.xls)|*.xls"_s);
        w->yhbh->setKeyValue(u"01"_s);
        MessageRecorder m;
        // Replaces the question for a workbook, which would wait for a user, with an empty name,
        // as if the operator had cancelled.
        w->askWorkbook = [](QWidget *) { return QString(); };
        w->cmd_getdata->click();
        QVERIFY(m.contains(u"请选择EXCEL数据表格！"_s));
        // The cancelled choice is reported first, but the read still runs to its end with no rows,
        // so two messages are checked: one anywhere in the record and one as the last.
        QCOMPARE(m.last(), u"数据读入完毕！"_s);
        QVERIFY(!w->cmd_outdata->isEnabled()); // nothing staged: nothing to post

        w->CHK_xls->click();
        QVERIFY(w->SpeedButton8->isEnabled());
        QCOMPARE(w->fileFilter, u"文本文件(.txt)|*.txt"_s);
    }
};

// Supplies main() with the application object that widgets need. The moc include must follow the
// class, because a Q_OBJECT class defined in a source file has its generated code compiled in
// here.
QTEST_MAIN(TestBankWindows)
#include "test_bank_windows.moc"
