/*
 * Drives the login dialog through its own controls against an office database and checks what a
 * login leaves behind: session globals, status bar, open data sets, registry values and rights.
 * The database tests install the office, pass it to start(), which builds a data module and a main
 * window around it, and then mostly submit a TloginForm through logIn(). The session parameter
 * test skips the dialog and calls StartSession directly. Because the session lives in globals,
 * init() resets them before each test and cleanup() unhooks the main window and the rights lookup
 * afterwards.
 */
#include "core/datamodule/datamodule.h"
#include "core/login/loginform.h"
#include "core/login/session_start.h"
#include "core/mainwindow/mainwindow.h"
#include "core/session/session.h"
#include "core/settings/registryvalues.h"
#include "core/settings/scrambler.h"
#include "core/windows/windowregistry.h"
#include "platform/widgets/dbeditors.h"
#include "support/fullschema.h"
#include "support/messagerecorder.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// The tests compare these texts whole, so a change of wording or punctuation in the dialog has to
// be made here too.
const QString kWrong = u"密码不对！"_s;
const QString kChoose = u"请选择操作员！"_s;

// Two operators besides the seeded supervisor (00001, empty password): 张三 with "abc" and a late-fee
// range of 2.5, 李四 with "xyz", 3.5, and two rights rows only: A010 to run, C010 without run.
bool addOperators(Database &db)
{
    // The password is stored scrambled because the login compares the scrambled forms; a plain
    // "abc" in pw would not match what the operator types.
    const auto add = [&db](const QString &dm, const QString &xm, const QString &pw, const QString &cnje) {
        return db.exec(u"INSERT INTO mmk (dm, xm, pw, cnje, lsh, sf_no, wf_no) VALUES (:dm, :xm, :pw, :cnje, 1, 0, 0)"_s,
                       {{u"dm"_s, dm}, {u"xm"_s, xm}, {u"pw"_s, scramblePassword(pw)}, {u"cnje"_s, cnje}});
    };
    // The chain stops at the first statement that fails and returns false, leaving the rows
    // inserted before it in place.
    return add(u"00002"_s, u"张三"_s, u"abc"_s, u"2.5"_s) && add(u"00003"_s, u"李四"_s, u"xyz"_s, u"3.5"_s)
        && db.exec(u"INSERT INTO useright (user_id, pbh, pename, run) VALUES ('00003', 'A010', 'A010', 1)"_s)
        && db.exec(u"INSERT INTO useright (user_id, pbh, pename, run) VALUES ('00003', 'C010', 'C010', 0)"_s);
}

// The schema has to come first, since the operators go into tables it creates. The tests hand this
// function to TAPBILL_OPEN_TEST_DB as the installer.
bool installOffice(Database &db)
{
    return test::installFullSchema(db) && addOperators(db);
}

} // namespace

// The login dialog and the session it starts, on an office database of each dialect.
class TestLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared before m_main, so that even without cleanup() the main window would be destroyed
    // first and the data module after it.
    std::unique_ptr<Tdataform> m_dm;
    std::unique_ptr<Tmainform> m_main;

    // Publishes the data module before building the main window, so dataform() already answers
    // with this test's database while the window is constructed. Both objects stay alive until
    // cleanup().
    void start(Database *db)
    {
        m_dm = std::make_unique<Tdataform>(db);
        setDataform(m_dm.get());
        m_main = std::make_unique<Tmainform>();
        // With the question off, closing the window cannot stop on a prompt that the test would
        // have to answer.
        m_main->setAskBeforeExit(false);
        setMainform(m_main.get());
    }

    // Submits the dialog as an operator would and returns once the click has been handled; the
    // outcome is then read from the form's result(), its visibility and the recorded messages. The
    // form need not be shown first, as click() also works on a hidden button.
    static void logIn(TloginForm &form, const QString &code, const QString &password)
    {
        // An empty code stands for "nobody chosen", which is a cleared box and not a key that
        // happens to be empty.
        if (code.isEmpty())
            form.user->clearValue();
        else
            form.user->setKeyValue(code);
        form.password->setText(password);
        form.ok->click();
    }

private slots:
    void initTestCase() { test::registerAllTables(); }
    // Qt Test treats this as global data: each test function runs once per dialect and, within
    // that, once per row of its own. The ten rows of passwords() therefore run ten times for every
    // dialect.
    void initTestCase_data() { test::addDialects(); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // A registry file in a fresh directory keeps an operator remembered by one test from being
        // offered in the next.
        registry::setStorageFile(m_dir->filePath(u"registry.ini"_s));
        resetSession();
        // A code left over from an earlier test could otherwise satisfy the comparison with
        // OperatorCode without any login having set it.
        OperatorCode.clear();
        setRightsLookup({});
    }

    void cleanup()
    {
        // The global pointer is cleared before the window it points to is destroyed, and the
        // window goes before the data module it was built on.
        setMainform(nullptr);
        m_main.reset();
        m_dm.reset();
        setRightsLookup({});
        // The registry lets go of its file before the temporary directory holding it is deleted.
        registry::setStorageFile({});
        m_dir.reset();
    }

    // Passwords are compared scrambled and trimmed; a match starts the session.
    void passwords_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: logged in
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("range");
        QTest::newRow("supervisor, empty password") << u"00001"_s << u""_s << u""_s << u"系统管理员"_s << 0;
        QTest::newRow("supervisor, blanks") << u"00001"_s << u"  "_s << u""_s << u"系统管理员"_s << 0;
        // The two halves together pin down rounding to the even neighbour: 2.5 gives 2 and 3.5
        // gives 4. Rounding halves up would give 3 and 4, cutting off the decimals 2 and 3, so
        // neither passes both rows.
        QTest::newRow("2.5 rounds to 2") << u"00002"_s << u"abc"_s << u""_s << u"张三"_s << 2;
        QTest::newRow("blanks around the password") << u"00002"_s << u" abc "_s << u""_s << u"张三"_s << 2;
        QTest::newRow("3.5 rounds to 4") << u"00003"_s << u"xyz"_s << u""_s << u"李四"_s << 4;
        QTest::newRow("wrong password") << u"00002"_s << u"abd"_s << kWrong << QString() << 0;
        QTest::newRow("empty for a password") << u"00002"_s << u""_s << kWrong << QString() << 0;
        // "xyz" is a valid password, but of 00003; only the chosen operator's own may match.
        QTest::newRow("another's password") << u"00002"_s << u"xyz"_s << kWrong << QString() << 0;
        QTest::newRow("nobody chosen") << QString() << u"abc"_s << kChoose << QString() << 0;
        // No row of mmk has this code, so the dialog answers as if nobody were chosen and does not
        // speak of a wrong password.
        QTest::newRow("unknown operator") << u"00099"_s << u""_s << kChoose << QString() << 0;
    }
    void passwords()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, name);
        QFETCH(int, range);
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        // A fixed date lets the login date in the status bar be compared literally.
        test::FixedClock clock(QDate(2012, 3, 23));
        start(t.db());
        test::MessageRecorder messages;
        TloginForm form;
        form.show();
        logIn(form, code, password);
        if (message.isEmpty()) {
            QVERIFY(messages.texts().isEmpty());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(OperatorCode, code);
            QCOMPARE(OperatorName, name);
            QCOMPARE(OperatorLateFeeRange, range);
            QCOMPARE(ShortDateFormat, u"yyyy-mm-dd"_s);
            QCOMPARE(m_main->statusPanel(2)->text(), u"2012-03-23"_s);
            QCOMPARE(m_main->statusPanel(3)->text(), u"操作员："_s + name);
            // A successful login also leaves these two data sets open.
            QVERIFY(dataform().useright->isActive());
            QVERIFY(dataform().pn->isActive());
        } else {
            QCOMPARE(messages.texts(), QStringList{message});
            // Visibility is what proves the dialog is still open here: result() is 0 before any
            // decision, and QDialog::Rejected is 0 as well.
            QVERIFY(form.isVisible());
            QCOMPARE(form.result(), 0);
            QVERIFY(OperatorName.isEmpty());
            QVERIFY(m_main->statusPanel(3)->text().isEmpty());
        }
    }

    // Three wrong passwords leave the dialog open; the fourth closes it with Cancel.
    void fourthWrongPasswordCloses()
    {
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        start(t.db());
        test::MessageRecorder messages;
        TloginForm form;
        form.show();
        // The counter must rise by exactly one per wrong password, while the dialog stays up for
        // another try.
        for (int attempt = 1; attempt <= 3; ++attempt) {
            logIn(form, u"00002"_s, u"nope"_s);
            QVERIFY(form.isVisible());
            QCOMPARE(form.failedAttempts(), attempt);
        }
        // An unknown operator in between is no wrong password.
        logIn(form, u"00099"_s, u"nope"_s);
        QCOMPARE(form.failedAttempts(), 3);
        // The fourth wrong password closes the dialog but still reports its message, so the
        // recorded list ends with kWrong after the kChoose of the unknown operator.
        logIn(form, u"00002"_s, u"nope"_s);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(messages.texts(), (QStringList{kWrong, kWrong, kWrong, kChoose, kWrong}));
        QVERIFY(OperatorName.isEmpty());
    }

    // Enter walks from the operator to the password and on to 确认.
    void enterMovesOn()
    {
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        start(t.db());
        TloginForm form;
        form.show();
        // QApplication::focusWidget() only reports a widget of the active window, so the focus
        // checks have to wait for activation.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), form.user);
        QTest::keyClick(form.user, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.password);
        QTest::keyClick(form.password, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.ok);
        // Enter on the password only moves the focus to the button; the dialog has not been
        // submitted yet.
        QVERIFY(form.isVisible());
    }

    // The system parameters a login reads from syscs1.
    void sessionParameters_data()
    {
        QTest::addColumn<QVariantMap>("rows"); // bh → cs; the five rows of the test are replaced by these
        QTest::addColumn<QString>("priceFormat");
        QTest::addColumn<int>("feeScale");
        QTest::addColumn<double>("feeStep");
        QTest::addColumn<int>("lateFeeScale");
        QTest::addColumn<int>("sewage");   // the earlier values were 5 and 6
        QTest::addColumn<int>("receipt008");
        // The value in 003 is the number of price decimals (3 gives "0.000"). 004 and 011 set the
        // scales of fee and late fee as powers of ten, so 2 gives 100, and the fee step is a tenth
        // of the smallest unit, here 0.001. 007 and 008 go into the two switches unchanged.
        QTest::newRow("as delivered") << QVariantMap{{u"003"_s, 3}, {u"004"_s, 2}, {u"011"_s, 2}, {u"007"_s, 1}, {u"008"_s, 0}}
                                      << u"0.000"_s << 100 << 0.001 << 100 << 1 << 0;
        // Without rows the price format is emptied and both scales fall back to 1, but the
        // switches keep what they held before, the 5 and 6 set by the test.
        QTest::newRow("no rows: defaults, switches kept") << QVariantMap{} << u""_s << 1 << 0.1 << 1 << 5 << 6;
        QTest::newRow("one decimal") << QVariantMap{{u"003"_s, 1}, {u"004"_s, 1}, {u"011"_s, 0}}
                                     << u"0.0"_s << 10 << 0.01 << 1 << 5 << 6;
        QTest::newRow("two decimals") << QVariantMap{{u"003"_s, 2}, {u"004"_s, 0}, {u"011"_s, 1}}
                                      << u"0.00"_s << 1 << 0.1 << 10 << 5 << 6;
        // An unsupported number of price decimals gives no format, whereas a scale value above 2
        // behaves like 2: 7 gives 100.
        QTest::newRow("values out of range") << QVariantMap{{u"003"_s, 4}, {u"004"_s, 7}, {u"011"_s, 7}}
                                             << u""_s << 100 << 0.001 << 100 << 5 << 6;
        QTest::newRow("switches off and on") << QVariantMap{{u"007"_s, 0}, {u"008"_s, 2}}
                                             << u""_s << 1 << 0.1 << 1 << 0 << 2;
    }
    void sessionParameters()
    {
        QFETCH(QVariantMap, rows);
        QFETCH(QString, priceFormat);
        QFETCH(int, feeScale);
        QFETCH(double, feeStep);
        QFETCH(int, lateFeeScale);
        QFETCH(int, sewage);
        QFETCH(int, receipt008);
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        // The installed rows are removed first, so that a key absent from the test row is really
        // absent from the table.
        QVERIFY(t->exec(u"DELETE FROM syscs1 WHERE bh IN ('003', '004', '011', '007', '008')"_s));
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            QVERIFY(t->exec(u"INSERT INTO syscs1 (bh, cs) VALUES (:bh, :cs)"_s, {{u"bh"_s, it.key()}, {u"cs"_s, it.value()}}));
        start(t.db());
        // These values differ from the defaults 1 and 0 of a fresh session, so a switch that was
        // kept can be told from one that was reset. They must be set before StartSession, which
        // reads the parameters.
        SewageReceiptSwitch = 5;
        ReceiptOption008 = 6;
        PriceFormat = u"stale"_s;
        StartSession(u"00001"_s, u"系统管理员"_s, Money());
        QCOMPARE(PriceFormat, priceFormat);
        QCOMPARE(FeeRounding.scale(), feeScale);
        // QCOMPARE allows doubles a small relative tolerance, so the step need not match to the
        // last bit.
        QCOMPARE(FeeRounding.step(), feeStep);
        QCOMPARE(LateFeeRounding.scale(), lateFeeScale);
        QCOMPARE(SewageReceiptSwitch, sewage);
        QCOMPARE(ReceiptOption008, receipt008);
        // The format has to reach the price field of the rate data set too, not just the global.
        QCOMPARE(dataform().dataSet(u"rate"_s)->declareField(u"price"_s)->displayFormat(), priceFormat);
        // The list is left filtered on the last row read.
        QCOMPARE(dataform().syscs1->filter(), u"bh = '008'"_s);
    }

    // Checks the values that hold until a session reads rows 007 and 008; it needs no database.
    void freshSessionSwitches()
    {
        resetSession();
        QCOMPARE(SewageReceiptSwitch, 1);
        QCOMPARE(ReceiptOption008, 0);
    }

    // 记住登陆信息 keeps the operator for the next login; the department value is handed back untouched.
    void rememberedLogin_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("ticked") << true;
        QTest::newRow("not ticked") << false;
    }
    void rememberedLogin()
    {
        QFETCH(bool, remember);
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        start(t.db());
        // Both values must be written before the form is constructed, because the dialog already
        // shows them before it is displayed.
        QVERIFY(registry::writeString(registry::LoginKey, registry::DepartmentId, u"07"_s));
        QVERIFY(registry::writeString(registry::LoginKey, registry::UserId, u"00003"_s));
        test::MessageRecorder messages;
        {
            // The first form lives in a block of its own, so the form made below has to take its
            // operator from the registry.
            TloginForm form;
            QCOMPARE(form.user->displayText(), u"李四"_s);
            QCOMPARE(form.bac01->keyValue().toString(), u"07"_s);
            QVERIFY(!form.bac01->isEnabled());
            form.CheckBox1->setChecked(remember);
            logIn(form, u"00002"_s, u"abc"_s);
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        // Logging in without the tick leaves the earlier 00003 in place; it is neither cleared nor
        // replaced by 00002.
        QCOMPARE(registry::readString(registry::LoginKey, registry::UserId), remember ? u"00002"_s : u"00003"_s);
        QCOMPARE(registry::readString(registry::LoginKey, registry::DepartmentId), u"07"_s);
        TloginForm next;
        QCOMPARE(next.user->displayText(), remember ? u"张三"_s : u"李四"_s);
    }

    // After the login the openers test the operator's own rights rows, on every call.
    void rightsOfTheOperator_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rightCode");
        QTest::addColumn<QString>("refusal"); // empty: allowed
        QTest::newRow("run set") << u"00003"_s << u"A010"_s << QString();
        QTest::newRow("run off") << u"00003"_s << u"C010"_s << u"您无权执行该功能。"_s;
        // A missing row is refused with a different text than a row whose run is 0, even though
        // this operator has other rows.
        QTest::newRow("no row, other rights present") << u"00003"_s << u"C020"_s << u"您无权执行该功能（没设置）。"_s;
        // The supervisor is allowed C010 although addOperators gives 00001 no rights row.
        QTest::newRow("supervisor") << u"00001"_s << u"C010"_s << QString();
    }
    void rightsOfTheOperator()
    {
        QFETCH(QString, code);
        QFETCH(QString, rightCode);
        QFETCH(QString, refusal);
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        start(t.db());
        test::MessageRecorder messages;
        TloginForm form;
        logIn(form, code, code == u"00003"_s ? u"xyz"_s : QString());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The second call must be refused with a message again, so the count of messages follows
        // the call number: 1, then 2.
        for (int call = 1; call <= 2; ++call) {
            QCOMPARE(TestRight(rightCode), refusal.isEmpty());
            QCOMPARE(messages.texts().size(), refusal.isEmpty() ? 0 : call);
        }
        if (!refusal.isEmpty())
            QCOMPARE(messages.last(), refusal);
        QCOMPARE(LookupRights(rightCode).run, refusal.isEmpty());
    }

    // Logging in again and cancelling (or failing four times) keeps the session and the status bar.
    void reloginCancelledKeepsSession_data()
    {
        QTest::addColumn<bool>("fourWrong");
        QTest::newRow("cancelled") << false;
        QTest::newRow("four wrong passwords") << true;
    }
    void reloginCancelledKeepsSession()
    {
        QFETCH(bool, fourWrong);
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        start(t.db());
        test::MessageRecorder messages;
        {
            TloginForm first;
            logIn(first, u"00002"_s, u"abc"_s);
            QCOMPARE(first.result(), int(QDialog::Accepted));
        }
        // Remembered after the first login, to show that the second dialog leaves the operator's
        // panel alone.
        const QString panel = m_main->statusPanel(3)->text();
        TloginForm again;
        again.show();
        if (fourWrong) {
            // "abc" belongs to 00002, so for 00003 it is wrong each time and the fourth try closes
            // the dialog.
            for (int i = 0; i < 4; ++i)
                logIn(again, u"00003"_s, u"abc"_s);
        } else {
            // Code and password are valid here, so only Cancel keeps them from starting a new
            // session.
            again.user->setKeyValue(u"00003"_s);
            again.password->setText(u"xyz"_s);
            again.Cancel->click();
        }
        QCOMPARE(again.result(), int(QDialog::Rejected));
        QCOMPARE(OperatorCode, u"00002"_s);
        QCOMPARE(OperatorName, u"张三"_s);
        QCOMPARE(OperatorLateFeeRange, 2);
        QCOMPARE(m_main->statusPanel(3)->text(), panel);
        // The rights query must still be bound to 00002; otherwise later rights checks would use
        // another operator's rows under the old name.
        QCOMPARE(dataform().useright->param(u"dh"_s).toString(), u"00002"_s);
    }
};

// The test class is defined in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestLogin)
#include "test_login.moc"
