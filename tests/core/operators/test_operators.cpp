#include "core/forms/dbspinedit.h"
#include "core/gridtools/filterdialog.h"
#include "core/operators/operatorrules.h"
#include "core/operators/operatorwindow.h"
#include "core/operators/operatorwindows.h"
#include "operatorsfixture.h"
#include "support/modalanswer.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "support/fullschema.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QGroupBox>
#include <QTest>

using namespace tapbill;
using namespace tapbill::operatorstest;
using namespace Qt::StringLiterals;

namespace {

// An office with the supervisor 00001 and the collector 00002, each holding three rights rows.
bool installOffice(Database &db)
{
    if (!test::installFullSchema(db) || !addOperator(db, u"00002"_s, u"张收费"_s, u"abc"_s))
        return false;
    for (const QString &code : {u"A010"_s, u"C010"_s, u"C020"_s})
        if (!addRight(db, u"00002"_s, code, true))
            return false;
    return true;
}

// The operator window over the office, opened by a supervisor who holds every right.
struct Window : SupervisorWindow<Tczyfrm>
{
    using SupervisorWindow::SupervisorWindow;

    DataSet *list() const { return w->main_dbf->dataSet(); }
};

// Narrows the window to the operator `code` with its Filter button; false when the dialog did not show.
bool filterByCode(Tczyfrm *w, const QString &code)
{
    test::ModalAnswer<TFilterPublicForm> filter([code](TFilterPublicForm *d) {
        d->edtRow1->setCurrentIndex(d->edtFieldValue->findText(u"dh"_s));
        d->edtValue1->setText(code);
        d->bbYes->click();
    });
    w->cmd_Filter->click();
    return filter.came();
}

} // namespace

class TestOperators : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { test::registerAllTables(); }
    void initTestCase_data() { test::addDialects(); }

    void registered()
    {
        registerOperatorWindows();
        for (const QString &name : {u"Tczyfrm"_s, u"Trightfrm"_s, u"Tchangepwfrm"_s})
            QVERIFY2(WindowRegistry::instance().isRegistered(name), qPrintable(name));
    }

    // Stored passwords: trimmed, scrambled, empty for none; compared the same way.
    void passwordRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("storedAs"); // the password whose scrambled form is stored; empty: none
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("blanks only") << u"   "_s << QString();
        QTest::newRow("plain") << u"abc"_s << u"abc"_s;
        QTest::newRow("blanks around") << u" abc  "_s << u"abc"_s;
        QTest::newRow("Chinese") << u"水务 2024"_s << u"水务 2024"_s;
    }
    void passwordRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, storedAs);
        const QString stored = StoredPassword(typed);
        QCOMPARE(stored, storedAs.isEmpty() ? QString() : scramblePassword(storedAs));
        QCOMPARE(stored.isEmpty(), storedAs.isEmpty());
        QVERIFY(PasswordMatches(stored, typed));
        QVERIFY(PasswordMatches(stored.toLower() + u"  "_s, storedAs));
        QVERIFY(!PasswordMatches(stored, typed + u"x"_s));
    }

    // A new operator starts at receipt number 1 and invoice numbers 0, without a password.
    void newOperatorCounters()
    {
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        test::MessageRecorder messages;
        Window f(t.db());
        QVERIFY(f.open());
        QVERIFY(f.w->cmd_new->isEnabled());
        f.w->cmd_new->click();
        QCOMPARE(f.list()->state(), DataSet::State::Insert);
        QCOMPARE(f.w->lsh->text(), u"1"_s);
        QCOMPARE(f.w->sf_no->text(), u"0"_s);
        QCOMPARE(f.w->wf_no->text(), u"0"_s);
        QVERIFY(f.w->lsh->isReadOnly());
        QVERIFY(f.w->sf_no->isEnabled() && !f.w->sf_no->isReadOnly());
        typeText(f.w->cxnew, u"00007"_s);
        f.w->cxedit->setFocus();
        typeText(f.w->cxedit, u"李新"_s);
        f.w->cmd_new->click(); // 保存
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        QCOMPARE(f.list()->state(), DataSet::State::Browse);
        QSqlQuery q;
        QVERIFY(t->exec(u"SELECT xm, lsh, sf_no, wf_no, pw FROM mmk WHERE dm = '00007'"_s, {}, &q));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"李新"_s);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toInt(), 0);
        QCOMPARE(q.value(3).toInt(), 0);
        QVERIFY(q.value(4).toString().trimmed().isEmpty());
        // He logs in with no password; the login dialog knows him at once.
        QVERIFY(logIn(u"00007"_s, QString()));
        QCOMPARE(OperatorName, u"李新"_s);
    }

    // Code and name are required; a code in use is refused; nothing is saved either way.
    void refusedSaves_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("no code") << QString() << u"李新"_s << u"编号不能为空！"_s;
        QTest::newRow("blank code") << u"  "_s << u"李新"_s << u"编号不能为空！"_s;
        QTest::newRow("no name") << u"00007"_s << QString() << u"名称不能为空！"_s;
        QTest::newRow("code in use") << u"00002"_s << u"李新"_s << u"此编号以存在！"_s;
    }
    void refusedSaves()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        test::MessageRecorder messages;
        Window f(t.db());
        QVERIFY(f.open());
        f.w->cmd_new->click();
        typeText(f.w->cxnew, code);
        f.w->cxedit->setFocus();
        typeText(f.w->cxedit, name);
        f.w->cmd_new->click();
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(f.list()->state(), DataSet::State::Insert);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM mmk"_s), 2);
    }

    // The counters can be corrected; the receipt serial stays as the counter left it.
    void correctingInvoiceNumbers()
    {
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        QVERIFY(t->exec(u"UPDATE mmk SET lsh = 57, sf_no = 1200 WHERE dm = '00002'"_s));
        test::MessageRecorder messages;
        Window f(t.db());
        QVERIFY(f.open());
        QVERIFY(f.list()->locate(u"dh"_s, u"00002"_s));
        QCOMPARE(f.w->lsh->text(), u"57"_s);
        f.w->cmd_edit->click();
        f.w->sf_no->setFocus();
        QTest::keyClick(f.w->sf_no, Qt::Key_Up);
        QTest::keyClick(f.w->sf_no, Qt::Key_Up);
        f.w->lsh->setFocus();
        typeText(f.w->lsh, u"9"_s); // shown only: the key is refused
        f.w->cmd_new->click();
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(count(*t.db(), u"SELECT sf_no FROM mmk WHERE dm = '00002'"_s), 1202);
        QCOMPARE(count(*t.db(), u"SELECT lsh FROM mmk WHERE dm = '00002'"_s), 57);
    }

    // Deleting an operator deletes his rights rows with him; answered No, or refused by the
    // database, both stay.
    void deletingAnOperator_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("databaseRefuses");
        QTest::addColumn<bool>("narrowed"); // the window filtered to him first
        QTest::addColumn<int>("operatorsLeft");
        QTest::addColumn<int>("hisRightsLeft");
        QTest::newRow("confirmed") << true << false << false << 1 << 0;
        QTest::newRow("answered No") << false << false << false << 2 << 3;
        QTest::newRow("database refuses") << true << true << false << 2 << 3;
        QTest::newRow("confirmed in a filtered window") << true << false << true << 1 << 0;
        QTest::newRow("database refuses in a filtered window") << true << true << true << 2 << 3;
    }
    void deletingAnOperator()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, databaseRefuses);
        QFETCH(bool, narrowed);
        QFETCH(int, operatorsLeft);
        QFETCH(int, hisRightsLeft);
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        const int supervisorRights = count(*t.db(), u"SELECT COUNT(*) FROM useright WHERE user_id = '00001'"_s);
        QVERIFY(supervisorRights > 0);
        if (databaseRefuses) {
            // Something else still needs the operator: the database refuses to delete him.
            QVERIFY(t->exec(u"CREATE TABLE keepop (dm VARCHAR(5) REFERENCES mmk (dm))"_s));
            QVERIFY(t->exec(u"INSERT INTO keepop (dm) VALUES ('00002')"_s));
            if (t->kind() == Database::Kind::SQLite)
                QVERIFY(t->exec(u"PRAGMA foreign_keys = ON"_s));
        }
        test::MessageRecorder messages;
        messages.answer(confirm ? QMessageBox::Yes : QMessageBox::No);
        Window f(t.db());
        QVERIFY(f.open());
        if (narrowed)
            QVERIFY(filterByCode(f.w, u"00002"_s));
        QVERIFY(f.list()->locate(u"dh"_s, u"00002"_s));
        f.w->cmd_delete->click();
        QCOMPARE(messages.texts().first(), u"是否删除当前记录资料；确认吗?"_s);
        if (databaseRefuses)
            QCOMPARE(messages.last(), u"删除失败，请检查原因！"_s);
        else
            QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM mmk"_s), operatorsLeft);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM useright WHERE user_id = '00002'"_s), hisRightsLeft);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM useright WHERE user_id = '00001'"_s), supervisorRights);
        QCOMPARE(f.list()->recordCount(), narrowed ? operatorsLeft - 1 : operatorsLeft);
        QCOMPARE(f.list()->locate(u"dh"_s, u"00002"_s), operatorsLeft == 2);
        // The login dialog's list knows what the database holds.
        QCOMPARE(dataform().login->recordCount(), operatorsLeft);
        QCOMPARE(dataform().login->findRow(u"dh"_s, {u"00002"_s}) >= 0, operatorsLeft == 2);
    }

    // A filter set in the window stays in the window; the login dialog lists every operator.
    void filterStaysInTheWindow()
    {
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        Window f(t.db());
        QVERIFY(f.open());
        QVERIFY(filterByCode(f.w, u"00002"_s));
        QCOMPARE(f.list()->recordCount(), 1);
        QCOMPARE(dataform().login->recordCount(), 2);
        QVERIFY(logIn(u"00001"_s, QString()));
        QCOMPARE(dataform().login->recordCount(), 2);
        QCOMPARE(f.list()->recordCount(), 1);
    }

    void screenshot()
    {
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        Window f(t.db());
        QVERIFY(f.open());
        QVERIFY(f.w->grab().save(QDir::temp().filePath(u"tapbill-Tczyfrm.png"_s)));
    }
};

QTEST_MAIN(TestOperators)
#include "test_operators.moc"
