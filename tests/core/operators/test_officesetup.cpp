// The supervisor sets up a new collector entirely through the windows of the main menu: creates him,
// gives him the counter right only, sees him log in and be refused elsewhere, lets him change his
// password, and changes the workstation's settings.

#include "core/mainwindow/mainwindow.h"
#include "core/operators/operatorwindow.h"
#include "core/operators/operatorwindows.h"
#include "core/operators/passworddialog.h"
#include "core/operators/rightswindow.h"
#include "core/settings/systemini.h"
#include "core/workstation/personaldialog.h"
#include "core/workstation/settingsdialog.h"
#include "core/workstation/workstationwindows.h"
#include "operatorsfixture.h"
#include "platform/data/dataset.h"
#include "platform/ini/inifile.h"
#include "platform/widgets/datagrid.h"
#include "support/fullschema.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/testdatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>

using namespace tapbill;
using namespace tapbill::operatorstest;
using namespace Qt::StringLiterals;

namespace {

QString shot(const QString &name)
{
    return QDir::temp().filePath(u"tapbill-setup-%1-%2.png"_s.arg(name).arg(int(test::currentDialect())));
}

// Chooses `item` in the main menu and, once the modal window of class W it opens is up, runs `drive`
// on it; a window still open afterwards is closed, so a failed check never leaves the test waiting.
// Answers whether such a window came up.
template<class W>
bool throughMenu(Tmainform &main, const QString &item, const std::function<void(W *)> &drive)
{
    // An answer of this call only: when no window comes up it ends here instead of answering later.
    test::ModalAnswer<W> answer(drive);
    main.menuActionByText(item)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return answer.came();
}

// 重新登录 as `code`; each password is tried in turn until one is taken.
bool relogin(Tmainform &main, const QString &code, const QStringList &passwords)
{
    bool in = false;
    const bool came = throughMenu<TloginForm>(main, u"重新登录"_s, [&](TloginForm *form) {
        form->user->setKeyValue(code);
        for (const QString &password : passwords) {
            form->password->setText(password);
            form->ok->click();
            if (form->result() == QDialog::Accepted) {
                in = true;
                return;
            }
        }
    });
    return came && in;
}

QColor centreColour(const QLabel *label)
{
    const QImage image = label->pixmap().toImage();
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

} // namespace

class TestOfficeSetup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        test::registerAllTables();
        registerOperatorWindows();
        registerWorkstationWindows();
    }
    void initTestCase_data() { test::addDialects(); }

    void supervisorSetsUpACollector()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Session session(t.db());
        const QString previousFolder = Database::programFolder();
        Database::setProgramFolder(session.folder());
        LoadSystemIni();
        test::MessageRecorder messages;
        Tmainform main;
        main.setAskBeforeExit(false);
        setMainform(&main);
        main.setReloginHandler([&main] { RunLoginDialog(&main); });
        main.show();

        QVERIFY(relogin(main, u"00001"_s, {QString()}));
        QCOMPARE(main.statusPanel(3)->text(), u"操作员：系统管理员"_s);

        // 1. A new operator.
        QVERIFY(throughMenu<Tczyfrm>(main, u"操作员管理"_s, [](Tczyfrm *w) {
            w->cmd_new->click();
            typeText(w->cxnew, u"00002"_s);
            w->cxedit->setFocus();
            typeText(w->cxedit, u"王收费"_s);
            w->cmd_new->click();
            QVERIFY(w->grab().save(shot(u"Tczyfrm"_s)));
            w->cmd_exit->click();
        }));
        QCOMPARE(t->scalar(u"SELECT xm FROM mmk WHERE dm = '00002'"_s).toString(), u"王收费"_s);
        QCOMPARE(t->scalar(u"SELECT lsh FROM mmk WHERE dm = '00002'"_s).toInt(), 1);

        // 2. Only the counter right.
        QVERIFY(throughMenu<Trightfrm>(main, u"操作员权限管理"_s, [](Trightfrm *w) {
            const int row = dataform().login1->findRow(u"dh"_s, {u"00002"_s});
            QVERIFY(row >= 0);
            w->DBGridEh1->selectRow(row);
            QCOMPARE(w->DBEdit1->text(), u"王收费"_s);
            w->cmd_edit->click();
            DataSet *rights = w->main_dbf->dataSet();
            const int counter = rights->findRow(u"pename"_s, {u"C010"_s});
            QVERIFY(counter >= 0);
            const QModelIndex cell = w->DBGridEh2->dataModel()->index(counter, w->DBGridEh2->dataModel()->columnOf(u"run"_s));
            static_cast<QTableView *>(w->DBGridEh2)->scrollTo(cell);
            QTest::mouseClick(w->DBGridEh2->viewport(), Qt::LeftButton, {}, w->DBGridEh2->visualRect(cell).center());
            QVERIFY(w->grab().save(shot(u"Trightfrm"_s)));
            w->cmd_new->click();
            w->cmd_exit->click();
        }));
        QCOMPARE(t->scalar(u"SELECT run FROM useright WHERE user_id = '00002' AND pename = 'C010'"_s).toInt(), 1);
        QCOMPARE(t->scalar(u"SELECT COUNT(*) FROM useright WHERE user_id = '00002' AND (run = 1 OR new = 1 OR edit = 1 "
                           u"OR del = 1 OR prn = 1 OR \"true\" = 1 OR untrue = 1 OR out = 1)"_s)
                     .toInt(),
                 1);
        QVERIFY(messages.texts().isEmpty());

        // 3. He logs in (no password yet): the counter is his, everything else is refused.
        QVERIFY(relogin(main, u"00002"_s, {QString()}));
        QCOMPARE(main.statusPanel(3)->text(), u"操作员：王收费"_s);
        QVERIFY(TestRight(u"C010"_s));
        for (const QString &item : {u"操作员管理"_s, u"操作员权限管理"_s, u"系统参数设置"_s}) {
            messages.clear();
            QVERIFY(!throughMenu<QDialog>(main, item, [](QDialog *) {}));
            QCOMPARE(messages.texts(), QStringList{u"您无权执行该功能。"_s});
        }
        QVERIFY(!WindowRegistry::instance().window(u"Tczyfrm"_s));

        // 4. His own password.
        messages.clear();
        QVERIFY(throughMenu<Tchangepwfrm>(main, u"修改密码"_s, [](Tchangepwfrm *w) {
            QCOMPARE(w->xm->text(), u"王收费"_s);
            w->ma2->setText(u"s3cret"_s);
            w->ma3->setText(u"s3cret"_s);
            QVERIFY(w->grab().save(shot(u"Tchangepwfrm"_s)));
            w->ok->click();
        }));
        QCOMPARE(messages.texts(), QStringList{u"密码修改成功！"_s});
        messages.clear();
        QVERIFY(relogin(main, u"00002"_s, {QString(), u"s3cret"_s}));
        QCOMPARE(messages.texts(), QStringList{u"密码不对！"_s});

        // 5. The workstation's settings, as the supervisor.
        QVERIFY(relogin(main, u"00001"_s, {QString()}));
        messages.clear();
        DisplayPortNo = 1;
        QVERIFY(throughMenu<Tsetcomfrm>(main, u"系统参数设置"_s, [](Tsetcomfrm *w) {
            w->lcd_port->setCurrentText(u"COM2"_s);
            w->ck_port->setCurrentText(u" COM4 "_s);
            w->chk_cksf->setChecked(true);
            w->PDXCHK->setChecked(true);
            QVERIFY(w->grab().save(shot(u"Tsetcomfrm"_s)));
            w->cmd_run->click();
        }));
        QCOMPARE(DisplayPortNo, 2);
        QCOMPARE(CardReaderPort, u"COM4"_s);
        QCOMPARE(CardChargingFlag, u"1"_s);
        IniFile ini(QDir(session.folder()).filePath(u"System.ini"_s));
        QCOMPARE(ini.readString(u"port"_s, u"lcd_port"_s), u"COM2"_s);
        QCOMPARE(ini.readString(u"port"_s, u"ck_port"_s), u"COM4"_s);
        QCOMPARE(ini.readString(u"CBset"_s, u"PDXCHK"_s), u"1"_s);

        // 6. A picture for the main window, shown at once.
        QImage picture(80, 60, QImage::Format_RGB32);
        picture.fill(QColor(0x20, 0x80, 0x40));
        const QString path = QDir(session.folder()).filePath(u"水厂.png"_s);
        QVERIFY(picture.save(path));
        const auto previous = Tgxhfrm::setPictureChooser([&path](QWidget *, const QString &) { return path; });
        QVERIFY(throughMenu<Tgxhfrm>(main, u"其他设置"_s, [](Tgxhfrm *w) {
            QTest::mouseClick(w->Image1, Qt::LeftButton);
            w->CheckBox2->setChecked(false);
            QVERIFY(w->grab().save(shot(u"Tgxhfrm"_s)));
            w->Button1->click();
        }));
        Tgxhfrm::setPictureChooser(previous);
        QCOMPARE(centreColour(main.Image1), QColor(0x20, 0x80, 0x40));
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(main.grab().save(shot(u"main"_s)));

        setMainform(nullptr);
        Database::setProgramFolder(previousFolder);
    }
};

QTEST_MAIN(TestOfficeSetup)
#include "test_officesetup.moc"
