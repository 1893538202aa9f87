// 重新登录 while the customer list is open: the windows follow the operator who logged in last. The
// supervisor opens the list from the main menu; another operator logs in over him; the list closes
// when he may not open it, and otherwise offers only what his rights allow, the editor it opens
// included.

#include "archiveoffice.h"
#include "core/login/loginform.h"
#include "core/mainwindow/mainwindow.h"
#include "core/settings/registryvalues.h"
#include "customers/archive/customereditor.h"
#include "customers/archive/customerlist.h"
#include "customers/services/customer_lists.h"
#include "customers/refdata/nodetree.h"
#include "platform/widgets/datagrid.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::archivetest;

namespace {

const QString kList = u"Tdnglfrm"_s;
const QString kClerk = u"00002"_s;

// The clerk 王收费 (no password) and his rights rows: right code → flags as test::rightFlags reads them.
OfficeFixture::Seed clerkWith(const QHash<QString, QString> &rights)
{
    return [rights](Database &db) {
        if (!db.exec(u"INSERT INTO mmk (dm, xm, pw, cnje, lsh, sf_no, wf_no) VALUES (:dm, '王收费', NULL, 0, 1, 0, 0)"_s,
                     {{u"dm"_s, kClerk}}))
            return false;
        for (auto it = rights.cbegin(); it != rights.cend(); ++it) {
            const RightFlags f = rightFlags(it.value());
            if (f.found
                && !db.exec(u"INSERT INTO useright (user_id, pbh, pename, run, new, edit, del, prn, \"true\", untrue, "
                            u"logt, out) VALUES (:u, :c, :c, :run, :new, :edit, :del, :prn, :au, :un, 0, :out)"_s,
                            {{u"u"_s, kClerk}, {u"c"_s, it.key()}, {u"run"_s, int(f.run)}, {u"new"_s, int(f.insert)},
                             {u"edit"_s, int(f.edit)}, {u"del"_s, int(f.del)}, {u"prn"_s, int(f.prn)},
                             {u"au"_s, int(f.audit)}, {u"un"_s, int(f.unaudit)}, {u"out"_s, int(f.out)}}))
                return false;
        }
        return true;
    };
}

// 重新登录 from the main menu as `code` (empty password); an empty code cancels the dialog instead.
bool relogin(Tmainform &main, const QString &code)
{
    bool in = false;
    ModalAnswer<TloginForm> answer([&](TloginForm *form) {
        if (code.isEmpty()) {
            form->Cancel->click();
            return;
        }
        form->user->setKeyValue(code);
        form->password->clear();
        form->ok->click();
        in = form->result() == QDialog::Accepted;
    });
    main.menuActionByText(u"重新登录"_s)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return answer.came() && (in || code.isEmpty());
}

} // namespace

class TestReloginRights : public QObject
{
    Q_OBJECT

    QTemporaryDir m_registry;

private slots:
    void initTestCase_data() { test::addDialects(); }
    void initTestCase()
    {
        registerOnce();
        registry::setStorageFile(m_registry.filePath(u"registry.ini"_s));
    }
    void cleanupTestCase() { registry::setStorageFile({}); }

    void openWindowsFollowTheNewOperator_data()
    {
        QTest::addColumn<QString>("clerkRights"); // his flags for B010; "none": no rights row
        QTest::addColumn<bool>("cancelled");      // the dialog is cancelled instead of logging him in
        QTest::addColumn<bool>("listStays");
        QTest::addColumn<QStringList>("enabled"); // the list's commands then enabled, of 新增, 修改, 删除
        QTest::addColumn<bool>("editorEdits");    // the editor opened by a double click offers 修改

        const QStringList all{u"cmd_new"_s, u"cmd_edit"_s, u"cmd_delete"_s};
        QTest::newRow("no rights row: closed") << u"none"_s << false << false << QStringList() << false;
        QTest::newRow("rights without run: closed") << u"new,edit,del,prn,out"_s << false << false << QStringList()
                                                    << false;
        QTest::newRow("run only: nothing to change") << u"run"_s << false << true << QStringList() << false;
        QTest::newRow("run and edit") << u"run,edit"_s << false << true << QStringList{u"cmd_edit"_s} << true;
        QTest::newRow("every right") << AllRights << false << true << all << true;
        QTest::newRow("cancelled: the supervisor's rights stay") << u"none"_s << true << true << all << true;
    }

    void openWindowsFollowTheNewOperator()
    {
        QFETCH(QString, clerkRights);
        QFETCH(bool, cancelled);
        QFETCH(bool, listStays);
        QFETCH(QStringList, enabled);
        QFETCH(bool, editorEdits);
        TAPBILL_OPEN_OFFICE(t, seedOffice, clerkWith({{u"B010"_s, clerkRights}}));
        test::MessageRecorder messages;
        Tmainform main;
        main.setAskBeforeExit(false);
        setMainform(&main);
        const auto forget = qScopeGuard([] { setMainform(nullptr); });
        main.setReloginHandler([&main] { RunLoginDialog(&main); });
        main.show();

        // The supervisor (every right) opens the list and stands on 李四.
        QVERIFY(relogin(main, u"00001"_s));
        main.menuActionByText(u"用户档案资料管理"_s)->trigger();
        QPointer<Tdnglfrm> list = WindowRegistry::instance().windowAs<Tdnglfrm>(kList);
        QVERIFY(list);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        list->DBTreeView1->setCurrentItem(list->DBTreeView1->nodeOf(u"0101"_s));
        QVERIFY(customerLists().jmda->locate(u"code"_s, u"00000002"_s));
        QVERIFY(list->cmd_new->isEnabled() && list->cmd_edit->isEnabled() && list->cmd_delete->isEnabled());
        main.resize(1280, 800);
        QVERIFY(main.grab().save(QDir::temp().filePath(u"tapbill-relogin-%1.png"_s.arg(int(currentDialect())))));

        QVERIFY(relogin(main, cancelled ? QString() : kClerk));
        QCOMPARE(OperatorCode, cancelled ? u"00001"_s : kClerk);
        QCOMPARE(main.statusPanel(3)->text(), cancelled ? u"操作员：系统管理员"_s : u"操作员：王收费"_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bool(list), listStays);
        QCOMPARE(bool(WindowRegistry::instance().window(kList)), listStays);
        QCOMPARE(main.mdiArea()->subWindowList().size(), listStays ? 1 : 0);
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        if (!listStays) {
            // Nor can he open it again.
            main.menuActionByText(u"用户档案资料管理"_s)->trigger();
            QVERIFY(!WindowRegistry::instance().window(kList));
            QCOMPARE(messages.texts().size(), 1);
            return;
        }
        QStringList on;
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(list->cmd_new), static_cast<QAbstractButton *>(list->cmd_edit),
                                   static_cast<QAbstractButton *>(list->cmd_delete)})
            if (b->isEnabled())
                on << b->objectName();
        QCOMPARE(on, enabled);
        QCOMPARE(list->Mchgbh->isEnabled(), enabled.contains(u"cmd_edit"_s));

        // What the list opens follows him too: the editor offers 修改 only with his edit right, and
        // the customer is changed in the database only through it.
        bool offered = false;
        ModalAnswer<Tdneditfrm> editor([&](Tdneditfrm *e) {
            offered = e->cmd_edit->isVisible() && e->cmd_edit->isEnabled();
            if (offered) {
                e->cmd_edit->click();
                retype(e->edit, u"李四四"_s);
                e->cmd_save->click();
            }
            e->cmd_exit->click();
        });
        DataSetModel *model = list->DBGridEh1->dataModel();
        const QRect at = list->DBGridEh1->visualRect(model->index(customerLists().jmda->currentRow(), model->columnOf(u"dz"_s)));
        QTest::mouseDClick(list->DBGridEh1->viewport(), Qt::LeftButton, {}, at.center());
        QVERIFY(editor.came());
        QCOMPARE(offered, editorEdits);
        QCOMPARE(t->scalar(u"SELECT hm FROM jmda WHERE code = '00000002'"_s).toString(),
                 editorEdits ? u"李四四"_s : u"李四"_s);
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
    }
};

QTEST_MAIN(TestReloginRights)
#include "test_reloginrights.moc"
