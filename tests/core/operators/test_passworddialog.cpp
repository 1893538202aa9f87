/*
 * Drives the password dialog against a database prepared afresh in each test, from the typed boxes
 * to the message shown, the stored value and the next login. The table-driven test logs an
 * operator in first, because the dialog works on whoever is logged in, then fills the three boxes
 * and confirms. Expected values are built with scramblePassword, so the checks never hold a
 * scrambled text themselves. Two smaller tests cover moving by keyboard and a session whose
 * operator code is unknown.
 */
#include "core/operators/passworddialog.h"
#include "operatorsfixture.h"
#include "support/fullschema.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QTest>

using namespace tapbill;
using namespace tapbill::operatorstest;
using namespace Qt::StringLiterals;

namespace {

// These texts are more than expected output: changing() also derives from them whether the dialog
// must have closed and which box must hold the focus.
const QString kWrong = u"密码不对！"_s;
const QString kMismatch = u"新密码与确认新密码不匹配！"_s;
const QString kChanged = u"密码修改成功！"_s;
const QString kFailed = u"密码修改失败！"_s;

// Gives two starting points: 00002 has the password abc, while 00001 comes with the schema and has
// none.
bool installOffice(Database &db)
{
    return test::installFullSchema(db) && addOperator(db, u"00002"_s, u"张收费"_s, u"abc"_s);
}

// Trimmed, so a column holding only blanks reads as no password.
QString storedPassword(Database &db, const QString &code)
{
    return db.scalar(u"SELECT pw FROM mmk WHERE dm = :dm"_s, {{u"dm"_s, code}}).toString().trimmed();
}

} // namespace

class TestPasswordDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { test::registerAllTables(); }
    // Qt runs each test function once per row of this global table, so every row of
    // changing_data() is repeated for each dialect.
    void initTestCase_data() { test::addDialects(); }

    // The three boxes against the stored password: its messages, what is stored, the next login.
    void changing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("oldTyped");
        QTest::addColumn<QString>("newTyped");
        QTest::addColumn<QString>("confirmTyped");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("password"); // what he logs in with afterwards
        QTest::newRow("changed") << u"00002"_s << u"abc"_s << u"x9y"_s << u"x9y"_s << kChanged << u"x9y"_s;
        QTest::newRow("wrong old password") << u"00002"_s << u"abd"_s << u"x9y"_s << u"x9y"_s << kWrong << u"abc"_s;
        QTest::newRow("old left blank") << u"00002"_s << QString() << u"x9y"_s << u"x9y"_s << kWrong << u"abc"_s;
        QTest::newRow("confirmation differs") << u"00002"_s << u"abc"_s << u"x9y"_s << u"x9z"_s << kMismatch << u"abc"_s;
        QTest::newRow("blanks around the old") << u"00002"_s << u"  abc "_s << u"x9y"_s << u"x9y"_s << kChanged << u"x9y"_s;
        // Blanks are cut before the two boxes are compared: "x9y " and "x9y" count as equal, so no
        // mismatch is reported.
        QTest::newRow("trailing blank in one box") << u"00002"_s << u"abc"_s << u"x9y "_s << u"x9y"_s << kChanged << u"x9y"_s;
        QTest::newRow("blanks around the new") << u"00002"_s << u"abc"_s << u" 新密码 "_s << u"新密码"_s << kChanged << u"新密码"_s;
        // Two blanks and an empty box both trim to nothing, which removes the password: abc is
        // gone and the next login needs none.
        QTest::newRow("new password blank twice") << u"00002"_s << u"abc"_s << u"  "_s << QString() << kChanged << QString();
        QTest::newRow("none before, blank old") << u"00001"_s << QString() << u"root"_s << u"root"_s << kChanged << u"root"_s;
        QTest::newRow("none before, typed old") << u"00001"_s << u"x"_s << u"root"_s << u"root"_s << kWrong << QString();
        // Longer than the table keeps: refused by the database, the old password stays.
        QTest::newRow("too long") << u"00002"_s << u"abc"_s << QString(41, u'k') << QString(41, u'k') << kFailed << u"abc"_s;
    }
    void changing()
    {
        QFETCH(QString, code);
        QFETCH(QString, oldTyped);
        QFETCH(QString, newTyped);
        QFETCH(QString, confirmTyped);
        QFETCH(QString, message);
        QFETCH(QString, password);
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        Session session(t.db());
        test::MessageRecorder messages;
        // Logs in with the password in force before the change, whatever the row types as the old
        // one.
        QVERIFY(logIn(code, code == u"00002"_s ? u"abc"_s : QString()));
        // A QPointer turns null when the dialog deletes itself, which the check after closing
        // relies on.
        QPointer<Tchangepwfrm> w = CreateForm<Tchangepwfrm>();
        QVERIFY(activate(w));
        QCOMPARE(w->xm->text(), code == u"00002"_s ? u"张收费"_s : u"系统管理员"_s);
        QVERIFY(w->ma1->text().isEmpty());
        QCOMPARE(w->ma1->echoMode(), QLineEdit::Password);
        w->ma1->setText(oldTyped);
        w->ma2->setText(newTyped);
        w->ma3->setText(confirmTyped);
        w->ok->click();
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.requests().first().title, u"提示信息"_s);
        // A refusal by the database closes the dialog just as success does; only a wrong old
        // password or a mismatch leaves it open for another try.
        const bool closes = message == kChanged || message == kFailed;
        QCOMPARE(w->isVisible(), !closes);
        if (message == kWrong)
            QCOMPARE(QApplication::focusWidget(), w->ma1);
        if (message == kMismatch)
            QCOMPARE(QApplication::focusWidget(), w->ma2);
        // The dialog frees itself when it closes.
        if (closes)
            QTRY_VERIFY(!w);
        else
            delete w.data();
        // For the row "wrong old password" this must still be the scrambled abc, not x9y.
        const QString stored = storedPassword(*t.db(), code);
        QCOMPARE(stored, password.isEmpty() ? QString() : scramblePassword(password));
        messages.clear();
        QVERIFY(logIn(code, password));
    }

    // Enter walks from the old password to the new, the confirmation and 确认.
    void enterMovesOn()
    {
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        Session session(t.db());
        QVERIFY(logIn(u"00002"_s, u"abc"_s));
        std::unique_ptr<Tchangepwfrm> w(CreateForm<Tchangepwfrm>());
        // The unique_ptr owns the form here. If closing also deleted it, the Cancel click below
        // would lead to a second delete.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // focusWidget() answers only while a window of the application is active, so this comes
        // before the focus checks.
        QVERIFY(activate(w.get()));
        QCOMPARE(QApplication::focusWidget(), w->ma1);
        QTest::keyClick(w->ma1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->ma2);
        QTest::keyClick(w->ma2, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->ma3);
        // Enter in the last box only moves the focus to the button; the dialog staying visible
        // shows that nothing was submitted.
        QTest::keyClick(w->ma3, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->ok);
        QVERIFY(w->isVisible());
        QVERIFY(w->grab().save(QDir::temp().filePath(u"tapbill-Tchangepwfrm.png"_s)));
        w->Cancel->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(storedPassword(*t.db(), u"00002"_s), scramblePassword(u"abc"_s));
    }

    // Without a logged-in operator there is nobody to change: the boxes stay disabled.
    void nobodyLoggedIn()
    {
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        Session session(t.db());
        // Set directly, without a login: the office holds only 00001 and 00002, so this code finds
        // no operator.
        OperatorCode = u"00099"_s;
        std::unique_ptr<Tchangepwfrm> w(CreateForm<Tchangepwfrm>());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        for (QWidget *c : {static_cast<QWidget *>(w->ma1), static_cast<QWidget *>(w->ma2),
                           static_cast<QWidget *>(w->ma3), static_cast<QWidget *>(w->ok)})
            QVERIFY(!c->isEnabled());
        QVERIFY(w->xm->text().isEmpty());
    }
};

QTEST_MAIN(TestPasswordDialog)
#include "test_passworddialog.moc"
