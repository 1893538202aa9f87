/*
 * Drives one small code-table window, TfmDmfrm, through browsing, adding, changing, deleting,
 * narrowing and picking, against a scratch table fmdm in a test database. A test creates the
 * table, fills in the operator's rights, opens the window through CodeTable and activates it;
 * table and rights come first because the window depends on both when it shows. It then clicks the
 * window's buttons and compares three things that must agree: the window's EditMode, the state of
 * the data set and the rows in the database. Message boxes are caught by a MessageRecorder and
 * modal windows by a ModalAnswer, which must exist before the click that brings them up.
 */
#include "core/forms/codetableform.h"
#include "core/gridtools/filterdialog.h"
#include "core/gridtools/finddialog.h"
#include "core/helpers/formhelpers.h"
#include "scratchtables.h"
#include "support/windowtest.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// The window asks for its rights under this code and the tests fill in the same one. If the two
// differed, the window would behave as for an operator without a rights row.
const QString kRight = u"A030"_s;

// A code table as the office's are written: table, key, right code, columns, editors, required fields.
class TfmDmfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit TfmDmfrm(DataSet *list, QWidget *parent = nullptr)
        : Tbaseform_one(parent)
        , m_list(list)
    {
        setWindowTitle(u"用水性质资料维护"_s);
        DBGridEh1->addColumn(u"dm"_s, u"编号"_s, 60);
        DBGridEh1->addColumn(u"mc"_s, u"用水性质"_s, 200);
        cxnew->setDataField(u"dm"_s);
        cxedit->setDataField(u"mc"_s);
        // The calling order fixes the layout: the code goes to row 0 and the name to row 1,
        // positions editorsFlowInColumns counts from.
        addEditorRow(u"Label1"_s, u"编号："_s, cxnew);
        addEditorRow(u"Label2"_s, u"名称："_s, cxedit);
        // Labels and editors are paired by position. An empty cxedit is reported with the text of
        // Label2, so 名称： becomes 名称不能为空！, and focus goes to the editor of that pair.
        setRequiredFields({u"Label1"_s, u"Label2"_s}, {u"cxnew"_s, u"cxedit"_s});
    }

    // The settings come before the base call so that the base finds table, key and data set in
    // place. The list is only borrowed: it belongs to the test and must outlive the window.
    void FormCreate() override
    {
        RightCode = kRight;
        TableName = u"fmdm"_s;
        // An empty key field name switches off the window's own check for an existing code, which
        // leaves a duplicate to the primary key of fmdm.
        KeyFieldName = withKey ? u"dm"_s : QString();
        main_dbf->setDataSet(m_list);
        Tbaseform_one::FormCreate();
    }

    // Static because FormCreate reads it while the window is being created, before a test has a
    // pointer to it. It therefore has to be set before open, and init puts it back for the next
    // test.
    static inline bool withKey = true;

private:
    DataSet *m_list;
};

// Keeps the list and the window on it together so that they end in the right order: the destructor
// body deletes the window first, and the list is destroyed after it as a member.
struct CodeTable
{
    // Ordering by dm makes positions predictable: with the scratch rows, record 2 is code 02 and
    // record 3 is code 03.
    DataSet list{u"select dm, mc from fmdm order by dm"_s};
    // The window can free itself when it closes. The pointer then turns null, and the delete in
    // the destructor does nothing.
    QPointer<TfmDmfrm> w;

    // Creates the window without showing it, so a test can still set a tag or a size, or check the
    // state before the first show.
    TfmDmfrm *open()
    {
        w = CreateForm<TfmDmfrm>(&list);
        return w;
    }
    ~CodeTable() { delete w.data(); }
};

QStringList enabledControls(Tbaseform_one *w)
{
    QStringList names;
    // The order of this list is the order of the result. Expected lists in buttonStates_data must
    // follow it: commands first, then the grid, then the two editors.
    for (QWidget *c : std::initializer_list<QWidget *>{w->cmd_new, w->cmd_edit, w->cmd_delete, w->cmd_printer,
                                                        w->cmd_find, w->cmd_Filter, w->cmd_refresh, w->cmd_exit,
                                                        w->DBGridEh1, w->cxnew, w->cxedit})
        if (c->isEnabled())
            names << c->objectName();
    return names;
}

// Asks the database and not the list, so it shows what was really saved. A code that is not there
// gives an empty string.
QString fetchName(Database &db, const QString &code)
{
    return db.scalar(u"SELECT mc FROM fmdm WHERE dm = :dm"_s, {{u"dm"_s, code}}).toString();
}

// Runs one of the window's narrowing dialogs as the operator would: "filter 工业" keeps the names
// containing 工业 (Filter), "filter" clears the filter, "find 工业" finds 工业 in the names with the
// filter tick, "find" is Find's 清除. False when the dialog did not show.
bool narrow(Tbaseform_one *w, const QString &step)
{
    // Splits at the first blank: "filter 工业" gives "filter" and "工业", while "filter" alone gives
    // an empty text, which stands for clearing.
    const QString how = step.section(u' ', 0, 0);
    const QString text = step.section(u' ', 1);
    bool shown = false;
    // Set up before the click at the end, since that click does not return until the dialog is
    // closed. It takes any QWidget because either of two dialog types may appear.
    test::ModalAnswer<QWidget> answer([&](QWidget *modal) {
        if (auto *d = qobject_cast<TFilterPublicForm *>(modal); d && how == u"filter") {
            shown = true;
            if (text.isEmpty()) {
                d->bbClear->click();
            } else {
                // Field names and the visible captions are in two combo boxes with matching
                // positions, so the position of mc in one selects the right entry in the other.
                d->edtRow1->setCurrentIndex(d->edtFieldValue->findText(u"mc"_s));
                d->edtValue1->setText(text);
            }
            // Pressed for clearing as well: in this dialog the clear button is followed by the
            // confirmation, whereas the find dialog's branch stops after its clear button.
            d->bbYes->click();
        } else if (auto *f = qobject_cast<TFindPublicForm *>(modal); f && how == u"find") {
            shown = true;
            if (text.isEmpty()) {
                f->bbClear->click();
                return;
            }
            f->edtCaption->setCurrentIndex(f->edtField->findText(u"mc"_s));
            f->edtName->setText(text);
            f->CHKfiter->setChecked(true);
            f->bbFind->click();
        } else if (modal) {
            // An unexpected modal window is closed so that the click can return. The flag stays
            // false and the caller's check fails instead of the test hanging.
            modal->close();
        }
    });
    (how == u"filter" ? w->cmd_Filter : w->cmd_find)->click();
    return shown;
}

} // namespace

class TestCodeTableForm : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test takes the rows added here as global data, so the tests below run once for each
    // dialect.
    void initTestCase_data() { test::addDialects(); }
    // Runs before each test and each data row, so the row of refusedSaves that turns the key off
    // cannot affect what comes after it.
    void init() { TfmDmfrm::withKey = true; }

    void buttonStates_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("enabled");
        // An empty focus means that the row makes no demand on where focus is.
        QTest::addColumn<QString>("focus");

        // These stay enabled while browsing whatever the rights are. During an edit the grid, the
        // finding commands and cmd_exit must be off, so the rows for N and M do not use this list.
        const QStringList always{u"cmd_find"_s, u"cmd_Filter"_s, u"cmd_refresh"_s, u"cmd_exit"_s, u"DBGridEh1"_s,
                                 u"cxnew"_s, u"cxedit"_s};
        const QString all = test::AllRights;
        QTest::newRow("browse, every right") << all << 3 << u"R"_s
                                             << QStringList{u"cmd_new"_s, u"cmd_edit"_s, u"cmd_delete"_s,
                                                            u"cmd_printer"_s} + always
                                             << QString();
        // Having every right is not enough here: with no record to act on, Edit, Delete and Print
        // are off and New alone is added to the common list.
        QTest::newRow("browse, empty table") << all << 0 << u"R"_s << QStringList{u"cmd_new"_s} + always << QString();
        QTest::newRow("browse, only prn") << u"run,prn"_s << 3 << u"R"_s << QStringList{u"cmd_printer"_s} + always
                                          << QString();
        QTest::newRow("browse, no rights row") << u"none"_s << 3 << u"R"_s << always << QString();
        // cmd_new and cmd_edit stay on because they serve as Save and Cancel during an edit.
        QTest::newRow("new") << all << 3 << u"N"_s
                             << QStringList{u"cmd_new"_s, u"cmd_edit"_s, u"cxnew"_s, u"cxedit"_s} << u"cxnew"_s;
        QTest::newRow("new in an empty table")
            << all << 0 << u"N"_s << QStringList{u"cmd_new"_s, u"cmd_edit"_s, u"cxnew"_s, u"cxedit"_s} << u"cxnew"_s;
        // The code editor is missing from the list: when changing a row its key is locked, so
        // focus starts in the name.
        QTest::newRow("modify") << all << 3 << u"M"_s << QStringList{u"cmd_new"_s, u"cmd_edit"_s, u"cxedit"_s}
                                << u"cxedit"_s;
    }

    void buttonStates()
    {
        QFETCH(QString, rights);
        QFETCH(int, rows);
        QFETCH(QString, mode);
        QFETCH(QStringList, enabled);
        QFETCH(QString, focus);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), rows));
        test::Rights r;
        r.set(kRight, rights);
        CodeTable c;
        TfmDmfrm *w = c.open();
        // The mode is still empty after creation and becomes R when the window is first shown, so
        // code that runs before the show cannot count on it.
        QVERIFY(w->EditMode.isEmpty());
        QVERIFY(test::activate(w));
        QCOMPARE(w->EditMode, u"R"_s);
        if (mode == u"N")
            w->cmd_new->click();
        else if (mode == u"M")
            w->cmd_edit->click();

        QCOMPARE(w->EditMode, mode);
        QCOMPARE(enabledControls(w), enabled);
        const bool editing = mode != u"R";
        // Caption and picture must change together with the meaning of the two buttons: in N and
        // M, cmd_new saves and cmd_edit cancels.
        QCOMPARE(w->cmd_new->text(), editing ? u"保存&S"_s : u"新增&N"_s);
        QCOMPARE(w->cmd_new->imageIndex(), editing ? 3 : 1);
        QCOMPARE(w->cmd_edit->text(), editing ? u"取消&R"_s : u"修改&E"_s);
        QCOMPARE(w->cmd_edit->imageIndex(), editing ? 4 : 2);
        QCOMPARE(w->StatusBar1->panelText(1),
                 mode == u"N" ? u"新增状态"_s : mode == u"M" ? u"修改状态"_s : u"浏览状态"_s);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // Typing in browse state cannot start an edit.
        if (!editing && rows > 0) {
            // The editors are enabled while browsing, as the expected lists say, so the protection
            // has to come from somewhere other than a disabled widget.
            test::typeText(w->cxedit, u"x"_s);
            QCOMPARE(c.list.state(), DataSet::State::Browse);
        }
    }

    void savingANewRow()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        CodeTable c;
        TfmDmfrm *w = c.open();
        QVERIFY(test::activate(w));
        test::MessageRecorder messages;

        w->cmd_new->click();
        test::retype(w->cxnew, u"06"_s);
        test::retype(w->cxedit, u"消防用水"_s);
        // The second click on the same button saves, because the window is in mode N by now.
        w->cmd_new->click();

        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(fetchName(*t.db(), u"06"_s), u"消防用水"_s);
        // After a save the mode is S and not R, although the status bar shows the browsing text
        // for it. Code that tests for browsing has to reckon with both.
        QCOMPARE(w->EditMode, u"S"_s);
        QCOMPARE(c.list.state(), DataSet::State::Browse);
        QCOMPARE(w->cmd_new->imageIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), w->DBGridEh1);
        // Three rows plus the new one, and the window stays on it: code 06 is the fourth of four.
        QCOMPARE(w->StatusBar1->panelText(0), u"当前位置：4/4"_s);
        QCOMPARE(w->StatusBar1->panelText(1), u"浏览状态"_s);
    }

    void refusedSaves_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Empty where the row does not check focus.
        QTest::addColumn<QString>("focus");

        QTest::newRow("existing code") << true << u"02"_s << u"重复"_s << u"此编号以存在！"_s << QString();
        // The check has to ignore the blanks around the code, or " 02 " would count as a new code
        // beside 02.
        QTest::newRow("existing code with blanks") << true << u" 02 "_s << u"重复"_s << u"此编号以存在！"_s
                                                   << QString();
        // The other field is filled in, so exactly one message is expected and it names the empty
        // one.
        QTest::newRow("required name missing") << true << u"07"_s << QString() << u"名称不能为空！"_s << u"cxedit"_s;
        QTest::newRow("required code missing") << true << QString() << u"无编号"_s << u"编号不能为空！"_s
                                               << u"cxnew"_s;
        // Code and name pass the window's own checks, and the CHECK on mc in fmdm then turns the
        // row down. This is how the test gets a failure from the database itself.
        QTest::newRow("database refuses the row") << true << u"07"_s << u"坏"_s << u"存盘失败，请检查原因！"_s
                                                  << QString();
        // Without a key field nothing checks the code before the database does.
        QTest::newRow("no key field: the database refuses")
            << false << u"02"_s << u"重复"_s << u"存盘失败，请检查原因！"_s << QString();
    }

    void refusedSaves()
    {
        QFETCH(bool, withKey);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        // Must come before open, because the window takes its key field name while it is being
        // created.
        TfmDmfrm::withKey = withKey;
        CodeTable c;
        TfmDmfrm *w = c.open();
        QVERIFY(test::activate(w));
        test::MessageRecorder messages;

        w->cmd_new->click();
        test::retype(w->cxnew, code);
        test::retype(w->cxedit, name);
        w->cmd_new->click();

        // Exactly one message: a save that is stopped by one check must not go on to the next and
        // report again.
        QCOMPARE(messages.texts(), QStringList{message});
        // What the database answered stands below a refused save.
        if (message == u"存盘失败，请检查原因！")
            QVERIFY(!messages.requests().first().detail.isEmpty());
        // Both the number of rows and the old name of 02 are compared, since a wrongly handled
        // duplicate could either add a row or overwrite the existing one.
        QCOMPARE(test::rowCount(*t.db(), u"fmdm"_s), 3);
        QCOMPARE(fetchName(*t.db(), u"02"_s), u"行政事业用水"_s);
        // The typed row waits in insert state to be corrected or cancelled.
        QCOMPARE(w->EditMode, u"N"_s);
        QCOMPARE(c.list.state(), DataSet::State::Insert);
        // Compared without blanks, so the test leaves open whether the window tidies the typed
        // code or keeps it as it was.
        QCOMPARE(w->cxnew->text().trimmed(), code.trimmed());
        QCOMPARE(w->cxedit->text(), name);
        QCOMPARE(w->cmd_new->imageIndex(), 3);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);

        // Corrected, it saves.
        messages.clear();
        // Both fields are typed again, because which of them was at fault differs from row to row.
        // Code 08 is not among the three scratch rows, so the save can go through.
        test::retype(w->cxnew, u"08"_s);
        test::retype(w->cxedit, u"绿化用水"_s);
        w->cmd_new->click();
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(fetchName(*t.db(), u"08"_s), u"绿化用水"_s);
        QCOMPARE(w->EditMode, u"S"_s);
    }

    // A changed row finds its own code in the table. Were the check for existing codes to run here
    // as for a new row, saving 02 would be refused because of 02 itself.
    void modifyingSkipsTheCodeCheck()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        CodeTable c;
        TfmDmfrm *w = c.open();
        QVERIFY(test::activate(w));
        QVERIFY(c.list.setRecNo(2));
        test::MessageRecorder messages;

        w->cmd_edit->click();
        QVERIFY(!w->cxnew->isEnabled());
        test::retype(w->cxedit, u"机关用水"_s);
        w->cmd_new->click();

        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(fetchName(*t.db(), u"02"_s), u"机关用水"_s);
        QCOMPARE(w->EditMode, u"S"_s);
        // Saving must not move the window to another row, even if the list is read again.
        QCOMPARE(c.list.recNo(), 2);
    }

    void cancelReturnsToTheRememberedRow_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("after New") << u"N"_s;
        QTest::newRow("after Edit") << u"M"_s;
    }

    // Edit stays on its row anyway, but New moves to a fresh one, so the window has to remember
    // record 2 before it inserts and go back there on cancel.
    void cancelReturnsToTheRememberedRow()
    {
        QFETCH(QString, start);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        CodeTable c;
        TfmDmfrm *w = c.open();
        QVERIFY(test::activate(w));
        QVERIFY(c.list.setRecNo(2));

        (start == u"N" ? w->cmd_new : w->cmd_edit)->click();
        test::retype(w->cxedit, u"不要了"_s);
        w->cmd_edit->click(); // 取消&R

        QCOMPARE(w->EditMode, u"R"_s);
        QCOMPARE(c.list.state(), DataSet::State::Browse);
        QCOMPARE(c.list.recNo(), 2);
        // Still three: after New the started row must be gone, not left behind empty.
        QCOMPARE(c.list.recordCount(), 3);
        QCOMPARE(fetchName(*t.db(), u"02"_s), u"行政事业用水"_s);
        QCOMPARE(QApplication::focusWidget(), w->DBGridEh1);
        QCOMPARE(w->cmd_new->text(), u"新增&N"_s);
    }

    // Goes through the real button, unlike the test of the same rule in test_baseform.cpp, so the
    // second click also shows that cmd_edit stays enabled as Cancel during the edit.
    void cancelRefusedStaysEditing()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        CodeTable c;
        TfmDmfrm *w = c.open();
        QVERIFY(test::activate(w));
        c.list.setBeforeCancel([](DataSet &) { return false; });
        test::MessageRecorder messages;
        w->cmd_edit->click();
        w->cmd_edit->click();
        QCOMPARE(messages.texts(), QStringList{u"取消操作失败！"_s});
        QCOMPARE(w->EditMode, u"M"_s);
        QCOMPARE(c.list.state(), DataSet::State::Edit);
        // CodeTable deletes the window at the end of the test. The hook goes first, so a cancel at
        // that point would not be refused.
        c.list.setBeforeCancel({});
    }

    void deleting()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        CodeTable c;
        TfmDmfrm *w = c.open();
        QVERIFY(test::activate(w));
        QVERIFY(c.list.setRecNo(3));
        test::MessageRecorder messages;

        // The question is answered with No first, and the row count of 3 shows that asking alone
        // deletes nothing.
        messages.answer(QMessageBox::No);
        w->cmd_delete->click();
        QCOMPARE(messages.texts(), QStringList{u"是否删除当前记录资料；确认吗?"_s});
        QCOMPARE(messages.requests().first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(messages.requests().first().icon, QMessageBox::Question);
        QCOMPARE(test::rowCount(*t.db(), u"fmdm"_s), 3);

        messages.clear();
        messages.answer(QMessageBox::Yes);
        w->cmd_delete->click();
        QCOMPARE(messages.texts(), QStringList{u"是否删除当前记录资料；确认吗?"_s});
        QCOMPARE(test::rowCount(*t.db(), u"fmdm"_s), 2);
        QVERIFY(fetchName(*t.db(), u"03"_s).isEmpty());

        // A delete the data set refuses.
        c.list.setBeforeDelete([](DataSet &d) {
            // The hook leaves its own reason in the data set. The window must show its fixed text
            // as the message and this reason as the detail.
            d.setError(u"已被使用"_s);
            return false;
        });
        messages.clear();
        w->cmd_delete->click();
        QCOMPARE(messages.texts(), (QStringList{u"是否删除当前记录资料；确认吗?"_s, u"删除失败，请检查原因！"_s}));
        QCOMPARE(messages.requests().last().detail, u"已被使用"_s);
        QCOMPARE(test::rowCount(*t.db(), u"fmdm"_s), 2);
        c.list.setBeforeDelete({});

        // The last rows gone, Edit and Delete switch off.
        messages.clear();
        // Codes 01 and 02 are left after the first deletion, so two clicks empty the table. After
        // the second, the buttons must switch off without a refresh.
        w->cmd_delete->click();
        w->cmd_delete->click();
        QCOMPARE(c.list.recordCount(), 0);
        QVERIFY(!w->cmd_edit->isEnabled());
        QVERIFY(!w->cmd_delete->isEnabled());
    }

    void escapeClosesOnlyWhenBrowsing()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        CodeTable c;
        TfmDmfrm *w = c.open();
        QVERIFY(test::activate(w));

        w->cmd_new->click();
        // In mode N Escape must do nothing at all: a close here would lose the typed row. cmd_exit
        // is off for the same state.
        QTest::keyClick(w->cxnew, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(c.w);
        QVERIFY(w->isVisible());
        QCOMPARE(c.list.state(), DataSet::State::Insert);
        QVERIFY(!w->cmd_exit->isEnabled());

        w->cmd_edit->click();
        // Cancelling has moved the focus, so the key goes to whichever widget has it now. With the
        // window browsing again, Escape closes it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // From here w points to a freed window; the QPointer in c is the one to ask.
        QVERIFY(!c.w);
    }

    void enterMovesFromCodeToName()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        CodeTable c;
        TfmDmfrm *w = c.open();
        QVERIFY(test::activate(w));
        w->cmd_new->click();
        QCOMPARE(QApplication::focusWidget(), w->cxnew);
        test::typeText(w->cxnew, u"09"_s);
        // Enter has two effects that belong together: it moves on to the name, and leaving the
        // code editor writes its text to the data set. The last check reads the data set, as the
        // widget would show 09 either way.
        QTest::keyClick(w->cxnew, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->cxedit);
        QCOMPARE(c.list.value(u"dm"_s).toString(), u"09"_s); // written when the editor was left
    }

    void positionAndStateInTheStatusBar()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 5));
        test::Rights r;
        r.set(kRight, test::AllRights);
        CodeTable c;
        TfmDmfrm *w = c.open();
        QVERIFY(test::activate(w));
        QCOMPARE(w->StatusBar1->panelText(0), u"当前位置：1/5"_s);
        QVERIFY(c.list.setRecNo(3));
        QCOMPARE(w->StatusBar1->panelText(0), u"当前位置：3/5"_s);
        w->lastClick();
        QCOMPARE(w->StatusBar1->panelText(0), u"当前位置：5/5"_s);
        // Closes the list under the open window, which must cope with having no rows to count and
        // switch its state text.
        c.list.close();
        QCOMPARE(w->StatusBar1->panelText(1), u"没"_s);
    }

    void refreshKeepsThePosition()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        CodeTable c;
        TfmDmfrm *w = c.open();
        QVERIFY(test::activate(w));
        QVERIFY(c.list.setRecNo(3));
        // Written past the list, which does not notice until it is refreshed. Code 00 sorts before
        // the others, so every old row moves down by one.
        QVERIFY(t->exec(u"INSERT INTO fmdm (dm, mc) VALUES ('00', '免费用水')"_s));
        w->cmd_refresh->click();
        QCOMPARE(c.list.recordCount(), 4);
        // The position is kept by number, not by row: the list is now 00, 01, 02, 03, and record
        // 3, which was code 03 before, is code 02.
        QCOMPARE(c.list.recNo(), 3);
        QCOMPARE(c.list.value(u"dm"_s).toString(), u"02"_s);
    }

    void pickerMode()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        DataSet list(u"select dm, mc from fmdm order by dm"_s);
        const QString cls = u"TfmDmfrm"_s;
        // The registered function refers to the local list, so it must be replaced before the list
        // goes out of scope. The empty one registered at the end of the test does that.
        WindowRegistry::instance().add(cls, [&list] { return new TfmDmfrm(&list); });

        // Opened with a tag: 选中 shows, a double click on a row chooses it.
        bool selectShown = false;
        // Starts at -1 so that a 0 later proves that the handler ran and read the tag.
        int tagWhenShown = -1;
        test::ModalAnswer<TfmDmfrm> choose([&](TfmDmfrm *w) {
            selectShown = w->TBsel->isVisible();
            tagWhenShown = w->tag();
            // Model rows count from 0, so index 1 is the second record, code 02.
            const QRect row2 = w->DBGridEh1->visualRect(w->DBGridEh1->model()->index(1, 1));
            QTest::mouseDClick(w->DBGridEh1->viewport(), Qt::LeftButton, {}, row2.center());
        });
        // The non-zero tag makes this a picker. Choosing ends it with Accepted, and the choice
        // itself is the list's current record, which is why the test reads dm from the list.
        QCOMPARE(ShowModalFormChecked(cls, 1, kRight), int(QDialog::Accepted));
        QVERIFY(selectShown);
        QCOMPARE(tagWhenShown, 0); // the tag is used up when shown
        QCOMPARE(list.value(u"dm"_s).toString(), u"02"_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::instance().window(cls)); // freed on close

        // Opened without one: no 选中, a double click chooses nothing.
        bool stillOpen = false;
        test::ModalAnswer<TfmDmfrm> look([&](TfmDmfrm *w) {
            selectShown = w->TBsel->isVisible();
            const QRect row1 = w->DBGridEh1->visualRect(w->DBGridEh1->model()->index(0, 1));
            QTest::mouseDClick(w->DBGridEh1->viewport(), Qt::LeftButton, {}, row1.center());
            stillOpen = w->isVisible();
            // The double click has left the window open, so the handler must close it itself, or
            // the modal call below would not return.
            w->cmd_exit->click();
        });
        QCOMPARE(ShowModalFormChecked(cls, 0, kRight), int(QDialog::Rejected));
        QVERIFY(!selectShown);
        QVERIFY(stillOpen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowRegistry::instance().add(cls, {});
    }

    void pickFromCodeTable_data()
    {
        QTest::addColumn<bool>("choose");
        // An invalid QVariant stands for no choice, which keeps it apart from a chosen row whose
        // field is empty.
        QTest::addColumn<QVariant>("picked");
        QTest::newRow("chosen with 选中") << true << QVariant(u"03"_s);
        QTest::newRow("closed without a choice") << false << QVariant();
    }

    void pickFromCodeTable()
    {
        QFETCH(bool, choose);
        QFETCH(QVariant, picked);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r; // no rights row: a picker opens without the rights test
        DataSet list(u"select dm, mc from fmdm order by dm"_s);
        const QString cls = u"TfmDmfrm"_s;
        WindowRegistry::instance().add(cls, [&list] { return new TfmDmfrm(&list); });
        test::ModalAnswer<TfmDmfrm> picker([&](TfmDmfrm *w) {
            QVERIFY(w->TBsel->isVisible());
            // Makes code 03 current before either button is clicked, so that closing without a
            // choice must give nothing although a row is selected.
            list.setRecNo(3);
            (choose ? w->TBsel : w->cmd_exit)->click();
        });
        const QVariant value = PickFromCodeTable(cls, u"dm"_s);
        QCOMPARE(value.isValid(), picked.isValid());
        if (picked.isValid())
            QCOMPARE(value.toString(), picked.toString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::instance().window(cls));
        WindowRegistry::instance().add(cls, {});
    }

    // On a list other windows share, the window narrows its rows on a view of its own: the list stays
    // whole, what is saved or deleted on the narrowed rows reaches it, and clearing the narrowing puts
    // the window back on the list, on the row it stood on. On a list of its own the window narrows the
    // list itself.
    void narrowingASharedList_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QStringList>("narrowing"); // steps leaving the window on 03 工业用水 alone
        QTest::addColumn<QString>("clearing");
        QTest::addColumn<int>("listRows");          // what the list shows while the window is narrowed

        QTest::newRow("Filter, shared list") << true << QStringList{u"filter 工业"_s} << u"filter"_s << 5;
        // Find narrows only where filtering is switched on: a cleared filter leaves it on for the window.
        QTest::newRow("Find with its filter tick, shared list")
            << true << QStringList{u"filter 居民"_s, u"filter"_s, u"find 工业"_s} << u"find"_s << 5;
        // Here the list itself is filtered, so it shows 1 row like the window. In the shared rows
        // it must go on showing 5.
        QTest::newRow("Filter, the window's own list") << false << QStringList{u"filter 工业"_s} << u"filter"_s << 1;
    }

    void narrowingASharedList()
    {
        QFETCH(bool, shared);
        QFETCH(QStringList, narrowing);
        QFETCH(QString, clearing);
        QFETCH(int, listRows);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 5));
        test::Rights r;
        r.set(kRight, test::AllRights);
        CodeTable c;
        // Set before the window opens, so that it meets the list in its final role.
        c.list.setShared(shared);
        TfmDmfrm *w = c.open();
        QVERIFY(test::activate(w));
        test::MessageRecorder messages;
        const auto narrowTheWindow = [&] {
            for (const QString &step : std::as_const(narrowing))
                QVERIFY2(narrow(w, step), qPrintable(step));
        };
        // Asks main_dbf for its data set each time, because narrowing may put another one behind
        // it.
        const auto windowRows = [w] { return w->main_dbf->dataSet()->recordCount(); };

        narrowTheWindow();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(windowRows(), 1);
        QCOMPARE(w->cxnew->text(), u"03"_s);
        // On a shared list the window must by now stand on a different data set; on a list of its
        // own it must still be the list.
        QCOMPARE(w->main_dbf->dataSet() == &c.list, !shared);
        QCOMPARE(c.list.recordCount(), listRows);
        QCOMPARE(w->StatusBar1->panelText(0), u"当前位置：1/1"_s);

        // Saved on the narrowed rows, the name is in the list at once.
        w->cmd_edit->click();
        // The new name still contains 工业, so the saved row goes on matching the filter and the
        // counts after it do not change.
        test::retype(w->cxedit, u"工业生产用水"_s);
        w->cmd_new->click();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(fetchName(*t.db(), u"03"_s), u"工业生产用水"_s);
        // Looks the name up in the list and not in the database: a change made through the
        // window's view has to arrive there without a refresh.
        QCOMPARE(c.list.lookup(u"dm"_s, {u"03"_s}, u"mc"_s).toString(), u"工业生产用水"_s);
        QCOMPARE(c.list.recordCount(), listRows);

        // Cleared, the window shows the whole list again, on the same row.
        QVERIFY(narrow(w, clearing));
        // The same check for both kinds: a shared list is put back behind the window, and an own
        // list was never taken away.
        QCOMPARE(w->main_dbf->dataSet(), &c.list);
        QCOMPARE(c.list.recordCount(), 5);
        QCOMPARE(c.list.value(u"dm"_s).toString(), u"03"_s);
        QCOMPARE(windowRows(), 5);

        // Deleted from the narrowed rows, the row leaves the list too.
        narrowTheWindow();
        messages.answer(QMessageBox::Yes);
        w->cmd_delete->click();
        QCOMPARE(messages.texts(), QStringList{u"是否删除当前记录资料；确认吗?"_s});
        QCOMPARE(test::rowCount(*t.db(), u"fmdm"_s), 4);
        QCOMPARE(windowRows(), 0);
        // The deleted row leaves both: a shared list goes from 5 to 4, a list of the window's own
        // from 1 to 0.
        QCOMPARE(c.list.recordCount(), listRows - 1);
        QVERIFY(c.list.findRow(u"dm"_s, {u"03"_s}) < 0);
    }

    // Label and editor take one grid column each, so with two pairs to a row the editors stand in
    // columns 1 and 3. Rows 0 and 1 are already used by code and name, which puts both new editors
    // in row 2.
    void editorsFlowInColumns()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        CodeTable c;
        TfmDmfrm *w = c.open();
        // Code and name fill a row each; from now on two label/editor pairs share a row.
        w->setEditorColumns(2);
        // The arguments are the editor's object name, its field, the label's object name and the
        // label's text. The second call uses another object name on the same field, which shows
        // that the two are independent.
        auto *remark = w->addBoundEditor<DbEdit>(u"bz"_s, u"bz"_s, u"Label3"_s, u"备注："_s);
        auto *again = w->addBoundEditor<DbEdit>(u"bz2"_s, u"bz"_s, u"Label4"_s, u"备注2："_s);
        QCOMPARE(remark->objectName(), u"bz"_s);
        QCOMPARE(remark->dataSource(), w->main_dbf);
        QCOMPARE(remark->dataField(), u"bz"_s);
        const auto cell = [w](QWidget *e) {
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            w->editorLayout()->getItemPosition(w->editorLayout()->indexOf(e), &row, &column, &rowSpan, &columnSpan);
            // The column is x and the row is y, so QPoint(3, 2) is column 3 in row 2.
            return QPoint(column, row);
        };
        QCOMPARE(cell(w->cxedit), QPoint(1, 1));
        QCOMPARE(cell(remark), QPoint(1, 2));
        QCOMPARE(cell(again), QPoint(3, 2));
        QCOMPARE(w->findChild<QLabel *>(u"Label3"_s)->buddy(), remark);
    }

    void tagIsUsedUpOnShow()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        CodeTable c;
        TfmDmfrm *w = c.open();
        // Any tag other than 0 will do; the picker test uses 1. It has to be set before the show
        // that uses it up.
        w->setTag(7);
        w->show();
        QVERIFY(w->TBsel->isVisible());
        QCOMPARE(w->tag(), 0);
        w->hide();
        // A second show without a new tag must hide 选中 again, or a window once used as a picker
        // would stay one.
        w->show();
        QVERIFY(!w->TBsel->isVisible());
    }

    void fixedSizeDialog()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        CodeTable c;
        TfmDmfrm *w = c.open();
        QCOMPARE(w->windowTitle(), u"用水性质资料维护"_s);
        // The size at the moment of showing is the one that gets fixed, as minimum and maximum
        // alike, so a window has to be resized before show.
        w->resize(500, 380);
        w->show();
        QCOMPARE(w->minimumSize(), QSize(500, 380));
        QCOMPARE(w->maximumSize(), QSize(500, 380));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    }
};

QTEST_MAIN(TestCodeTableForm)
#include "test_codetableform.moc"
