/*
 * Drives a customer list window and its record editor, both working on one shared DataSet, and
 * checks rights, buttons, modes, row positions and saved data. New or Edit on the list puts the
 * data set into Insert or Edit; the editor, opened after that, takes its mode from it, and saving,
 * cancelling or closing there changes what the list shows. Tests either let the list open the
 * editor modally and answer it from a callback, or switch that off and open the editor beside the
 * list. The database and table are set up first, then rights, then the windows.
 */
#include "core/forms/listform.h"
#include "core/forms/editform.h"
#include "core/gridtools/gridexport.h"
#include "core/helpers/formhelpers.h"
#include "core/mainwindow/mainwindow.h"
#include "scratchtables.h"
#include "support/windowtest.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/testdatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Both windows take this as their RightCode and the tests grant rights under it, so the two sides
// have to agree.
const QString kRight = u"B010"_s;
const QString kList = u"TfmYhglfrm"_s;
// The key that Office registers the editor's factory under and that the list passes to
// ShowModalForm.
const QString kEditor = u"TfmYheditfrm"_s;

// A list of customers as the office's lists are written: right code, data set, columns, and New / Edit
// opening the record editor on the same data set.
class TfmYhglfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    // The list is borrowed and has to outlive the window. Only the columns are set up here; the
    // data set is attached later, in FormCreate.
    explicit TfmYhglfrm(DataSet *list)
        : m_list(list)
    {
        setWindowTitle(u"用户档案资料管理"_s);
        DBGridEh1->addColumn(u"code"_s, u"用户编号"_s, 90);
        DBGridEh1->addColumn(u"hm"_s, u"用户名称"_s, 120);
        DBGridEh1->addColumn(u"dz"_s, u"地址"_s, 200);
    }
    // The right code and the data set are set before the base runs, so that its own start-up
    // already finds them.
    void FormCreate() override
    {
        RightCode = kRight;
        main_dbf->setDataSet(m_list);
        Tbaseform_one1::FormCreate();
    }
    // The base call puts the data set into Insert, and the editor opened next works on that
    // pending row. ShowModalForm returns once the editor has closed, so the toolbar is then
    // refreshed from the state the editor left behind.
    void cmd_newClick() override
    {
        ++newClicks;
        Tbaseform_one1::cmd_newClick();
        if (openEditor)
            ShowModalForm(kEditor);
        UpdateToolbar();
    }
    // Same order as New: start the edit, run the editor on it, then refresh the toolbar for
    // whatever state came back.
    void cmd_editClick() override
    {
        Tbaseform_one1::cmd_editClick();
        if (openEditor)
            ShowModalForm(kEditor);
        UpdateToolbar();
    }
    void DBGridEh1DblClick() override { cmd_editClick(); }

    // When false, New and Edit leave the data set in Insert or Edit with no modal editor, so a
    // test can inspect that state or open an editor beside the list.
    bool openEditor = true;
    // Lets a test tell that the menu item reached this override and not just the base handler.
    int newClicks = 0;

private:
    // Not owned: it belongs to Office or to the test that made it.
    DataSet *m_list;
};

// Its record editor: code (new), name (edit) and address; both first required.
class TfmYheditfrm : public Tbaseform_one2
{
    Q_OBJECT
public:
    // new_ and edit come from the base and only need a field; the address input is created here,
    // is owned by the window as its Qt parent, and needs its data source set as well.
    explicit TfmYheditfrm(DataSet *list)
        : m_list(list)
    {
        setWindowTitle(u"用户档案资料"_s);
        new_->setDataField(u"code"_s);
        edit->setDataField(u"hm"_s);
        address = new DbEdit(this);
        address->setObjectName(u"dz"_s);
        address->setDataSource(main_dbf);
        address->setDataField(u"dz"_s);
        // The label names given in these rows are the ones cmd_saveClick passes on for the
        // required check. The caption also feeds the message: an empty name under "用户名称：" is
        // refused with "用户名称不能为空！".
        addEditorRow(u"Label1"_s, u"用户编号："_s, new_);
        addEditorRow(u"Label2"_s, u"用户名称："_s, edit);
        addEditorRow(u"Label3"_s, u"地址："_s, address);
        chk_cont->setVisible(true);
    }
    // All the settings are filled in before the base FormCreate runs. withKey is read here, so
    // changing it later has no effect on an editor that is already open.
    void FormCreate() override
    {
        main_dbf->setDataSet(m_list);
        RightCode = kRight;
        TableName = u"fmyh"_s;
        KeyFieldName = withKey ? u"code"_s : QString();
        Tbaseform_one2::FormCreate();
    }
    // Returning before the base call means nothing is posted: a refused new row stays in Insert
    // with mode "N", and the operator can go on typing.
    void cmd_saveClick() override
    {
        if (!CheckRequiredFields(1, this, {u"Label1"_s, u"Label2"_s}, {u"new"_s, u"edit"_s}))
            return;
        Tbaseform_one2::cmd_saveClick();
    }

    // Static because the editors are built from the list alone, leaving no way to pass this in. It
    // outlives each window, so init() sets it back to true before every run.
    static inline bool withKey = true;
    DbEdit *address;

private:
    DataSet *m_list;
};

// Holds the data set and the windows of one test. The data set is a member and so lasts until the
// destructor body has deleted both windows that point to it.
struct Office
{
    // Ordered by code so that row numbers match codes in the scratch table: row 7 is customer
    // 00000007.
    DataSet list{u"select code, hm, dz from fmyh order by code"_s};
    // Windows can delete themselves after closing. QPointer then turns null, which tests use to
    // see that a window has gone and which makes the destructor's delete harmless.
    QPointer<TfmYhglfrm> w;
    QPointer<TfmYheditfrm> editor;

    Office()
    {
        // The factory captures this Office, so it must not stay registered after the Office is
        // destroyed.
        WindowRegistry::instance().add(kEditor, [this] { return new TfmYheditfrm(&list); });
    }
    // Windows go first, while the list still exists; then an empty factory replaces the one that
    // captured this object.
    ~Office()
    {
        delete editor.data();
        delete w.data();
        WindowRegistry::instance().add(kEditor, {});
    }
    // Showing the window is left to the caller, which activates it or, for the picker, calls
    // exec().
    TfmYhglfrm *open(bool openEditor = true)
    {
        w = CreateForm<TfmYhglfrm>(&list);
        w->openEditor = openEditor;
        return w;
    }
    // The editor shown beside the list (not modally), as the list would open it now.
    TfmYheditfrm *openEditorHere()
    {
        // Created directly and not through the registry, so this pointer is what tracks the
        // window. The editor reads the data set as it stands: click New or Edit on the list before
        // calling this, not after.
        editor = CreateForm<TfmYheditfrm>(&list);
        test::activate(editor);
        return editor;
    }
};

// Asks the database and not the shared data set, so it shows what was really saved and not what is
// only in the edit buffer.
QString customerName(Database &db, const QString &code)
{
    return db.scalar(u"SELECT hm FROM fmyh WHERE code = :c"_s, {{u"c"_s, code}}).toString();
}

// Runs `act` on the modal editor as soon as it is up.
test::ModalAnswer<TfmYheditfrm> onEditor(std::function<void(TfmYheditfrm *)> act)
{
    // Has to be set up before the click that opens the editor, because that click does not return
    // until the modal editor has closed.
    return test::ModalAnswer<TfmYheditfrm>(std::move(act));
}

} // namespace

class TestListForm : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data: Qt Test runs each test function once per row, combined
    // with the function's own data rows where it has them.
    void initTestCase_data() { test::addDialects(); }
    // Both values are shared beyond a single window, so one run could otherwise influence the
    // next.
    void init()
    {
        TfmYheditfrm::withKey = true;
        SavedRecNo = 0;
    }

    // The expected names are compared as an ordered list, so they have to follow the order in
    // which the test walks the buttons and then the menu items.
    void toolbarFollowsRights_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("enabled");

        // These four need no right: they stay enabled even in the row that grants "none".
        const QStringList always{u"cmd_find"_s, u"cmd_Filter"_s, u"cmd_refresh"_s, u"cmd_exit"_s};
        QTest::newRow("every right")
            << test::AllRights << 10
            << QStringList{u"cmd_new"_s, u"cmd_edit"_s, u"cmd_delete"_s, u"cmd_printer"_s, u"Cmd_out"_s} + always
                   + QStringList{u"N_new"_s, u"N_edit"_s, u"N_delete"_s, u"N_true"_s, u"N_untrue"_s};
        // An empty list: no Edit or Delete on the bar, but the menu's Delete keeps the right.
        QTest::newRow("every right, empty list")
            << test::AllRights << 0
            << QStringList{u"cmd_new"_s, u"cmd_printer"_s, u"Cmd_out"_s} + always
                   + QStringList{u"N_new"_s, u"N_delete"_s, u"N_true"_s, u"N_untrue"_s};
        // The print right enables the printer button but not Cmd_out.
        QTest::newRow("only prn") << u"run,prn"_s << 10 << QStringList{u"cmd_printer"_s} + always;
        QTest::newRow("no rights row") << u"none"_s << 10 << always;
        // Approval rights show only in the two audit menu items; no further toolbar button is
        // enabled by them.
        QTest::newRow("approving only") << u"run,true,untrue"_s << 10
                                        << always + QStringList{u"N_true"_s, u"N_untrue"_s};
    }

    // Grants the rights before the window is made, then collects the names of the enabled buttons
    // and menu items and compares them in one go, so an item wrongly enabled fails as surely as
    // one wrongly disabled.
    void toolbarFollowsRights()
    {
        QFETCH(QString, rights);
        QFETCH(int, rows);
        QFETCH(QStringList, enabled);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), rows));
        test::Rights r;
        r.set(kRight, rights);
        Office o;
        TfmYhglfrm *w = o.open();
        QVERIFY(test::activate(w));

        QVERIFY(!w->cmd_sele->isVisible());
        QVERIFY(!w->N_true->isVisible());
        QVERIFY(!w->N_untrue->isVisible());
        // A hidden menu item never reads as enabled; shown, as a list that approves shows them, the
        // audit items follow the rights the tool-bar refresh gave them.
        w->N_true->setVisible(true);
        w->N_untrue->setVisible(true);
        QStringList on;
        for (QToolButton *b : {w->cmd_new, w->cmd_edit, w->cmd_delete, w->cmd_printer, w->Cmd_out, w->cmd_find,
                               w->cmd_Filter, w->cmd_refresh, w->cmd_exit})
            if (b->isEnabled())
                on << b->objectName();
        for (QAction *a : {w->N_new, w->N_edit, w->N_delete, w->N_true, w->N_untrue})
            if (a->isEnabled())
                on << a->objectName();
        QCOMPARE(on, enabled);
        QCOMPARE(w->cmd_new->text(), u"新增&N"_s);
        QCOMPARE(w->Cmd_out->text(), u"输出"_s);
        QCOMPARE(w->Cmd_out->imageIndex(), 10);
    }

    // The menu's Delete stays enabled on an empty list, so its handler has to cope with having no
    // row: the confirmation comes first, then the failure message.
    void emptyListFromTheMenu()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 0));
        test::Rights r;
        r.set(kRight, test::AllRights);
        Office o;
        TfmYhglfrm *w = o.open(false);
        QVERIFY(test::activate(w));
        test::MessageRecorder messages;
        w->N_delete->trigger();
        QCOMPARE(messages.texts(), (QStringList{u"是否删除当前记录资料；确认吗?"_s, u"删除失败，请检查原因！"_s}));

        // Edit on an empty list (through a descendant's own path) starts nothing but records the row.
        SavedRecNo = 99;
        // SavedRecNo was set to 99, a number this empty list cannot produce, so reading 0
        // afterwards proves that the handler wrote it.
        w->cmd_editClick();
        QCOMPARE(SavedRecNo, 0);
        QCOMPARE(o.list.state(), DataSet::State::Browse);
    }

    // With the editor switched off, the Insert begun by the menu item is still pending afterwards
    // and can be examined. SavedRecNo is 2, the row the list stood on when New was chosen.
    void popupItemsRunTheWindowsHandlers()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        Office o;
        TfmYhglfrm *w = o.open(false);
        QVERIFY(test::activate(w));
        QCOMPARE(w->DBGridEh1->popupMenu(), w->PopupMenu1);
        QVERIFY(o.list.setRecNo(2));
        w->N_new->trigger();
        QCOMPARE(w->newClicks, 1);
        QCOMPARE(o.list.state(), DataSet::State::Insert);
        QCOMPARE(SavedRecNo, 2);
        QCOMPARE(w->EditMode, u"N"_s);
        // Ends the pending insert before the windows and the list are torn down.
        QVERIFY(o.list.cancel());
    }

    // The callback runs inside the click on cmd_new, while the editor is up, so what it sees is
    // copied into locals and compared once the click has returned.
    void newThenCancelInTheEditor()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 10));
        test::Rights r;
        r.set(kRight, test::AllRights);
        Office o;
        TfmYhglfrm *w = o.open();
        QVERIFY(test::activate(w));
        QVERIFY(o.list.setRecNo(4));

        QString modeSeen;
        // The starting values of these locals are the opposite of what is expected, or impossible,
        // so a callback that never ran cannot pass the checks.
        int savedSeen = -1;
        QString focusSeen;
        bool exitWhileEditing = true;
        const auto editor = onEditor([&](TfmYheditfrm *e) {
            modeSeen = e->EditMode;
            savedSeen = e->SavedRecordNo;
            focusSeen = e->focusWidget() ? e->focusWidget()->objectName() : QString();
            exitWhileEditing = e->cmd_exit->isEnabled();
            test::retype(e->new_, u"00000011"_s);
            // Cancel has to come before Exit, since Exit is disabled while the row is being
            // edited.
            e->cmd_undo->click();
            e->cmd_exit->click();
        });
        w->cmd_new->click();

        QCOMPARE(modeSeen, u"N"_s);
        QCOMPARE(savedSeen, 4);
        QCOMPARE(focusSeen, u"new"_s);
        QVERIFY(!exitWhileEditing);
        QCOMPARE(o.list.state(), DataSet::State::Browse);
        // The list returns to row 4, where New was clicked, and not to the first or last row.
        QCOMPARE(o.list.recNo(), 4);
        QCOMPARE(o.list.recordCount(), 10);
        QCOMPARE(test::rowCount(*t.db(), u"fmyh"_s), 10);
        QCOMPARE(w->StatusBar1->panelText(0), u"当前位置：4/10"_s);
        // The test does not return to the event loop here, so the editor's deferred deletion has
        // to be carried out by hand before the registry is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::instance().window(kEditor)); // the editor freed itself
    }

    // The editor frees itself when it closes, but only once control is back in the event loop; opening
    // it again before then (a handler that opens it twice) must get a fresh editor, not the closed one.
    void reopeningTheEditorInTheSameTurnGetsANewOne()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        Office o;
        TfmYhglfrm *w = o.open();
        QVERIFY(test::activate(w));

        // A closed editor is marked; a new one carries no mark.
        QList<bool> fresh;
        // The first visit leaves a property on the editor. Had the second click been given the
        // same object, the property would still be there and false would be recorded.
        const auto answer = [&](TfmYheditfrm *e) {
            fresh.append(!e->property("answered").isValid());
            e->setProperty("answered", true);
            e->cmd_exit->click();
        };
        const auto first = onEditor(answer);
        const auto second = onEditor(answer);
        // Nothing processes deferred deletions between these two clicks, so the first editor may
        // still exist, closed, when the second is asked for.
        w->cmd_edit->click();
        w->cmd_edit->click();

        QCOMPARE(fresh, QList<bool>({true, true}));
        QCOMPARE(o.list.state(), DataSet::State::Browse);
    }

    // Exit is clicked only after the save, which ends the edit. The list has to stay on row 7, and
    // the new name is read back from the database under code 00000007.
    void editThenSaveStaysOnTheRow()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 10));
        test::Rights r;
        r.set(kRight, test::AllRights);
        Office o;
        TfmYhglfrm *w = o.open();
        QVERIFY(test::activate(w));
        QVERIFY(o.list.setRecNo(7));

        QString modeAfterSave;
        bool codeEnabled = true;
        QString focusSeen;
        const auto editor = onEditor([&](TfmYheditfrm *e) {
            // The code input is locked when modifying an existing row, so focus starts on the name
            // instead.
            codeEnabled = e->new_->isEnabled();
            focusSeen = e->focusWidget() ? e->focusWidget()->objectName() : QString();
            test::retype(e->edit, u"周九妹"_s);
            e->cmd_save->click();
            modeAfterSave = e->EditMode;
            e->cmd_exit->click();
        });
        w->cmd_edit->click();

        QVERIFY(!codeEnabled);
        QCOMPARE(focusSeen, u"edit"_s);
        QCOMPARE(modeAfterSave, u"S"_s);
        QCOMPARE(customerName(*t.db(), u"00000007"_s), u"周九妹"_s);
        QCOMPARE(o.list.recNo(), 7);
        QCOMPARE(o.list.state(), DataSet::State::Browse);
    }

    void saveAndContinue_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("modeAfter");
        QTest::addColumn<DataSet::State>("stateAfter");
        QTest::addColumn<int>("rowAfter");
        QTest::addColumn<QString>("focusAfter");

        // With 10 rows, the saved record becomes the 11th and the further new one stands at 12,
        // wherever the list was before (row 3 here).
        QTest::newRow("new row: a further new row") << u"N"_s << 3 << u"N"_s << DataSet::State::Insert << 12
                                                    << u"new"_s;
        QTest::newRow("modified row: the next row") << u"M"_s << 5 << u"M"_s << DataSet::State::Edit << 6
                                                    << u"edit"_s;
        QTest::newRow("last but one: onto the last") << u"M"_s << 9 << u"M"_s << DataSet::State::Edit << 10
                                                     << u"edit"_s;
        // There is no row after the 10th to move on to, so the save ends in Browse with mode "S".
        // The empty focus name means that focus is not checked.
        QTest::newRow("last row: ends browsing") << u"M"_s << 10 << u"S"_s << DataSet::State::Browse << 10
                                                 << QString();
    }

    // With chk_cont ticked, a save goes straight on to the next piece of work: another new row
    // after "N", or editing the following row after "M".
    void saveAndContinue()
    {
        QFETCH(QString, start);
        QFETCH(int, row);
        QFETCH(QString, modeAfter);
        QFETCH(DataSet::State, stateAfter);
        QFETCH(int, rowAfter);
        QFETCH(QString, focusAfter);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 10));
        test::Rights r;
        r.set(kRight, test::AllRights);
        Office o;
        TfmYhglfrm *w = o.open(false);
        QVERIFY(test::activate(w));
        QVERIFY(o.list.setRecNo(row));
        (start == u"N" ? w->cmd_new : w->cmd_edit)->click();
        // Opened after the click on the list, so that it finds the data set already in Insert or
        // Edit and starts in that mode.
        TfmYheditfrm *e = o.openEditorHere();
        QCOMPARE(e->EditMode, start);
        e->chk_cont->setChecked(true);
        test::MessageRecorder messages;

        // The code is typed only for a new row; for an existing one that input is disabled.
        if (start == u"N")
            test::retype(e->new_, u"00000011"_s);
        test::retype(e->edit, u"新名字"_s);
        e->cmd_save->click();

        QVERIFY(messages.texts().isEmpty());
        // Rebuilds the code from the row number, padded with zeros to eight digits: row 5 gives
        // 00000005.
        const QString saved = start == u"N" ? u"00000011"_s : QStringLiteral("%1").arg(row, 8, 10, QChar(u'0'));
        QCOMPARE(customerName(*t.db(), saved), u"新名字"_s);
        QCOMPARE(e->EditMode, modeAfter);
        QCOMPARE(o.list.state(), stateAfter);
        QCOMPARE(o.list.recNo(), rowAfter);
        if (!focusAfter.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
        // Save is shown only while a row is being edited, so it is hidden in the one case that
        // ends in Browse.
        QCOMPARE(e->cmd_save->isVisible(), stateAfter != DataSet::State::Browse);
        if (stateAfter == DataSet::State::Browse)
            QVERIFY(!e->cmd_next->isEnabled());
    }

    void editorSaveRefusals_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("rowsAfter");

        // The name is filled in, so the required check passes and the refusal comes from the
        // base's save, which finds the code already present.
        QTest::newRow("existing code") << true << u"00000002"_s << u"重复"_s << QStringList{u"此编号以存在！"_s} << 10;
        QTest::newRow("name required") << true << u"00000011"_s << QString()
                                       << QStringList{u"用户名称不能为空！"_s} << 10;
        // With an empty KeyFieldName the save goes through without a message, and 10 rows become
        // 11.
        QTest::newRow("no key field: no check") << false << u"00000011"_s << u"新户"_s << QStringList() << 11;
    }

    void editorSaveRefusals()
    {
        QFETCH(bool, withKey);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, messages);
        QFETCH(int, rowsAfter);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 10));
        test::Rights r;
        r.set(kRight, test::AllRights);
        // Must be set before the editor is opened, because its FormCreate reads the flag.
        TfmYheditfrm::withKey = withKey;
        Office o;
        TfmYhglfrm *w = o.open(false);
        QVERIFY(test::activate(w));
        w->cmd_new->click();
        TfmYheditfrm *e = o.openEditorHere();
        // Installed after New and after the editor is up, so that it is compared with the messages
        // from typing and saving only.
        test::MessageRecorder recorder;
        test::retype(e->new_, code);
        test::retype(e->edit, name);
        e->cmd_save->click();
        QCOMPARE(recorder.texts(), messages);
        QCOMPARE(test::rowCount(*t.db(), u"fmyh"_s), rowsAfter);
        // A refusal must not lose the input: the editor stays in mode "N", the insert is still
        // pending and Save can be tried again.
        if (!messages.isEmpty()) {
            QCOMPARE(e->EditMode, u"N"_s);
            QCOMPARE(o.list.state(), DataSet::State::Insert);
            QVERIFY(e->cmd_save->isVisible());
        }
    }

    // A start of "R" leaves the list untouched, while "N" and "M" click New or Edit on it first.
    // Names in the usable list have to follow the order in which the test walks the controls.
    void editorButtonStates_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("usable"); // shown and enabled
        QTest::addColumn<QString>("focus");

        const QString all = test::AllRights;
        // Prior is absent because the list stands on its first row. The inputs count as usable
        // even though nothing is being edited.
        QTest::newRow("browsing list, first row")
            << u"R"_s << 3 << all << QString()
            << QStringList{u"cmd_next"_s, u"cmd_new"_s, u"cmd_edit"_s, u"cmd_exit"_s, u"new"_s, u"edit"_s}
            << QString();
        // Without rights New and Edit drop out, but moving to the next row and leaving remain
        // possible.
        QTest::newRow("browsing list, no rights row")
            << u"R"_s << 3 << u"none"_s << QString()
            << QStringList{u"cmd_next"_s, u"cmd_exit"_s, u"new"_s, u"edit"_s} << QString();
        // With no rows there is nothing to move to or edit, so Next and Edit drop out while New
        // stays.
        QTest::newRow("browsing an empty list")
            << u"R"_s << 0 << all << QString() << QStringList{u"cmd_new"_s, u"cmd_exit"_s, u"new"_s, u"edit"_s}
            << QString();
        QTest::newRow("list started New") << u"N"_s << 3 << all << u"N"_s
                                          << QStringList{u"cmd_save"_s, u"cmd_undo"_s, u"new"_s, u"edit"_s}
                                          << u"new"_s;
        // The "new" input is missing from the expected names because the code cannot be changed on
        // an existing row.
        QTest::newRow("list started Edit") << u"M"_s << 3 << all << u"M"_s
                                           << QStringList{u"cmd_save"_s, u"cmd_undo"_s, u"edit"_s} << u"edit"_s;
    }

    void editorButtonStates()
    {
        QFETCH(QString, start);
        QFETCH(int, rows);
        QFETCH(QString, rights);
        QFETCH(QString, mode);
        QFETCH(QStringList, usable);
        QFETCH(QString, focus);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), rows));
        test::Rights r;
        r.set(kRight, rights);
        Office o;
        TfmYhglfrm *w = o.open(false);
        QVERIFY(test::activate(w));
        if (start == u"N")
            w->cmd_new->click();
        else if (start == u"M")
            w->cmd_edit->click();
        TfmYheditfrm *e = o.openEditorHere();

        QCOMPARE(e->EditMode, mode);
        QStringList on;
        // The list type is spelled out because buttons and inputs are different classes, and a
        // plain braced list could not settle on one element type.
        for (QWidget *c : std::initializer_list<QWidget *>{e->cmd_prior, e->cmd_next, e->cmd_new, e->cmd_save,
                                                            e->cmd_edit, e->cmd_undo, e->cmd_exit, e->new_, e->edit})
            if (c->isVisible() && c->isEnabled())
                on << c->objectName();
        QCOMPARE(on, usable);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    // Shows the editor opened with no edit pending: it can move through the shared list and start
    // an edit of its own, and here only the edit right is granted.
    void editorOnABrowsingList()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, u"run,edit"_s);
        Office o;
        TfmYhglfrm *w = o.open(false);
        QVERIFY(test::activate(w));
        TfmYheditfrm *e = o.openEditorHere();

        QVERIFY(e->EditMode.isEmpty());
        QVERIFY(!e->cmd_new->isEnabled()); // no new right
        QVERIFY(e->cmd_edit->isEnabled());
        QVERIFY(!e->cmd_save->isVisible());
        // Freshly positioned on the first row: Prior off; Next off once a move hits the end.
        QVERIFY(!e->cmd_prior->isEnabled());
        QVERIFY(e->cmd_next->isEnabled());
        e->cmd_next->click();
        e->cmd_next->click();
        QCOMPARE(o.list.recNo(), 3);
        // Standing on row 3 of 3 does not count as the end yet. Only the third click, which finds
        // no further row, turns Next off.
        QVERIFY(e->cmd_next->isEnabled());
        e->cmd_next->click();
        QVERIFY(!e->cmd_next->isEnabled());
        QVERIFY(e->cmd_prior->isEnabled());

        // Edit here, then Cancel: back on the row where the edit began.
        e->cmd_prior->click();
        QCOMPARE(o.list.recNo(), 2);
        e->cmd_edit->click();
        QCOMPARE(e->EditMode, u"M"_s);
        // Moving is blocked during an edit, so the row being changed cannot be left by Prior.
        QVERIFY(!e->cmd_prior->isEnabled());
        test::retype(e->edit, u"改了"_s);
        e->cmd_undo->click();
        // After a cancel the mode is "R", whereas an editor that has not yet edited anything has
        // an empty mode.
        QCOMPARE(e->EditMode, u"R"_s);
        QCOMPARE(o.list.recNo(), 2);
        QCOMPARE(o.list.value(u"hm"_s).toString(), u"李四"_s);
        QCOMPARE(e->edit->text(), u"李四"_s);
    }

    // Two fields are changed so that the first text has already reached the data set when the
    // window closes; the discard therefore has to undo buffered data and not just text in an
    // input.
    void closingTheEditorWhileEditingDiscards()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        Office o;
        TfmYhglfrm *w = o.open(false);
        QVERIFY(test::activate(w));
        QVERIFY(o.list.setRecNo(2));
        w->cmd_edit->click();
        TfmYheditfrm *e = o.openEditorHere();
        test::retype(e->edit, u"不存了"_s);
        test::retype(e->address, u"新地址"_s); // the name editor has written its text by now

        // Esc does nothing while editing; the system menu's close does, and discards.
        QTest::keyClick(e->address, Qt::Key_Escape);
        // Had Esc closed the editor, this would delete it and clear the pointer, so the next check
        // would notice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(o.editor);
        e->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!o.editor);
        QCOMPARE(o.list.state(), DataSet::State::Browse);
        // Checked in the shared list and again in the database: the edit must be neither kept in
        // memory nor posted.
        QCOMPARE(o.list.value(u"hm"_s).toString(), u"李四"_s);
        QCOMPARE(customerName(*t.db(), u"00000002"_s), u"李四"_s);
    }

    void escapeClosesTheListOnlyWhenBrowsing()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        Office o;
        TfmYhglfrm *w = o.open(false);
        QVERIFY(test::activate(w));
        w->cmd_edit->click(); // the shared data set is being edited (its editor would be open)
        // This Esc must be ignored because the list's data set is in Edit. After the cancel below,
        // the same key closes the window and it is freed.
        QTest::keyClick(w->DBGridEh1, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(o.w);
        QVERIFY(o.list.cancel());
        QTest::keyClick(w->DBGridEh1, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!o.w);
    }

    // No rights are granted here, which shows that the panels and Refresh do not depend on them.
    void statusBar()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 10));
        test::Rights r;
        Office o;
        TfmYhglfrm *w = o.open(false);
        QVERIFY(test::activate(w));
        QVERIFY(o.list.setRecNo(3));
        QCOMPARE(w->StatusBar1->panelText(0), u"当前位置：3/10"_s);
        QCOMPARE(w->StatusBar1->panelText(1), u"浏览状态"_s);
        o.list.close(); // the panels keep their last text
        QCOMPARE(w->StatusBar1->panelText(0), u"当前位置：3/10"_s);
        QCOMPARE(w->StatusBar1->panelText(1), u"浏览状态"_s);
        // Refresh reads the list again and returns to the row.
        QVERIFY(o.list.open());
        QVERIFY(o.list.setRecNo(6));
        // Deletes the row directly in the database, so the list does not learn of it until Refresh
        // reads it again.
        QVERIFY(t->exec(u"DELETE FROM fmyh WHERE code = '00000001'"_s));
        w->cmd_refresh->click();
        // Refresh restores the position, not the record. Row 6 held 00000006; with 00000001 gone
        // that customer moves up to 5, and row 6 of 9 is now 00000007.
        QCOMPARE(w->StatusBar1->panelText(0), u"当前位置：6/9"_s);
    }

    void pickerListKeepsItsTag()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        Office o;
        TfmYhglfrm *w = o.open(false);
        // The tag of 1 turns the list into a picker with cmd_sele visible, and it is set before
        // exec() shows the window.
        w->setTag(1);
        bool shown = false;
        // Runs while exec() is waiting: it moves to row 3 and clicks the choose button, which ends
        // exec() with Accepted.
        test::ModalAnswer<TfmYhglfrm> choose([&](TfmYhglfrm *) {
            shown = w->cmd_sele->isVisible();
            o.list.setRecNo(3);
            w->cmd_sele->click();
        });
        QCOMPARE(w->exec(), int(QDialog::Accepted));
        QVERIFY(shown);
        QCOMPARE(o.list.recNo(), 3);
        // The window may have freed itself on closing, so the raw pointer is used only if the
        // QPointer still holds it.
        if (o.w)
            QCOMPARE(w->tag(), 1);
    }

    void exportProposesTheCaption()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        Office o;
        TfmYhglfrm *w = o.open(false);
        QVERIFY(test::activate(w));
        QTemporaryDir dir;
        QString proposed;
        // Replaces the file dialog with a callback that records the proposed name and answers with
        // a path in the temporary directory. The former chooser is kept so that it can be put
        // back.
        const ExportFileChooser previous =
            setExportFileChooser([&](QWidget *, const QString &, const QString &name) -> std::optional<ExportChoice> {
                proposed = name;
                return ExportChoice{dir.filePath(u"用户.csv"_s), ExportFormat::Csv};
            });
        w->Cmd_out->click();
        // Restored before the checks, because a failing QCOMPARE returns at once and would leave a
        // chooser installed that refers to locals of this function.
        setExportFileChooser(previous);
        QCOMPARE(proposed, u"用户档案资料管理"_s);
        QFile file(dir.filePath(u"用户.csv"_s));
        QVERIFY(file.exists());
        QVERIFY(file.size() > 0);
    }

    // Opens the list through the registry as the main window does, and checks that it sits
    // maximized in one MDI frame and that Exit removes both the window and the frame.
    void mdiChildOfTheMainWindow()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCustomerTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        DataSet list(u"select code, hm, dz from fmyh order by code"_s);
        WindowRegistry::instance().add(kList, [&list] { return new TfmYhglfrm(&list); });
        {
            // The inner scope destroys the main window, and any child still in it, before the list
            // they read from and before the factory is cleared.
            Tmainform main;
            main.setAskBeforeExit(false);
            main.show();
            QVERIFY(ShowChildFormChecked(kList, kRight));
            auto *w = WindowRegistry::instance().windowAs<TfmYhglfrm>(kList);
            QVERIFY(w);
            auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
            QVERIFY(sub);
            QVERIFY(sub->isMaximized());
            QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
            w->cmd_exit->click();
            // Window and frame must really be deleted before the checks below, so the deferred
            // deletions are carried out here instead of being left to the event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!WindowRegistry::instance().window(kList));
            QVERIFY(main.mdiArea()->subWindowList().isEmpty());
        }
        // The factory holds a reference to the local list, so it has to be cleared before the
        // function ends.
        WindowRegistry::instance().add(kList, {});
    }
};

// The classes marked Q_OBJECT are defined in this .cpp, so the moc output is included after them.
QTEST_MAIN(TestListForm)
#include "test_listform.moc"
