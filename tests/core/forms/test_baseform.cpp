/*
 * Checks what windows inherit from Tbaseform and its descendants: where keys go, how a window
 * closes, how rights switch its commands and how grid rows are coloured. Most tests build a
 * TprobeFrm over four in-memory rows, send it keys or close it, and compare focus, counters and
 * traces kept by the probe. The rights and cancel tests go through openOnRows instead, which puts
 * the ready-made window kinds on a data set owned by the test. Closing frees a window by a posted
 * deletion, so tests that ask whether it is gone first deliver the pending DeferredDelete events
 * and then look at a QPointer.
 */
#include "core/forms/baseform.h"
#include "core/forms/codetableform.h"
#include "core/forms/editform.h"
#include "core/forms/gridform.h"
#include "core/forms/listform.h"
#include "scratchtables.h"
#include "support/windowtest.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Fills the result by hand, so these tests need no database. Four rows are the least that give the
// colour test a highlighted record 1 and, below it, even, odd and even again.
ProcResult meterRows()
{
    ProcResult r;
    r.columns = {u"code"_s, u"hm"_s};
    r.addRow({u"00000001"_s, u"张三"_s});
    r.addRow({u"00000002"_s, u"李四"_s});
    r.addRow({u"00000003"_s, u"王五"_s});
    r.addRow({u"00000004"_s, u"赵六"_s});
    return r;
}

// A working window on the plain base: editors of several kinds, a memo, a button and a grid.
class TprobeFrm : public Tbaseform
{
public:
    // The order in which the widgets are created matters: Qt's default tab chain follows it, and
    // enterMovesLikeTab expects code, hm, czrq, tick, memo in that sequence.
    TprobeFrm()
    {
        // The source watches the member data set, so a test moves the grid's current record by
        // calling rows.setRecNo.
        source = new DataSource(&rows, this);
        rows.openResult(meterRows());
        auto *layout = new QGridLayout(this);
        code = new DbEdit(this);
        code->setObjectName(u"code"_s);
        name = new DbEdit(this);
        name->setObjectName(u"hm"_s);
        // This editor and the hidden one are created between hm and czrq on purpose: Enter in hm
        // has to pass over both to land on the date box.
        disabledEdit = new DbEdit(this);
        disabledEdit->setObjectName(u"disabledEdit"_s);
        disabledEdit->setEnabled(false);
        hiddenEdit = new DbEdit(this);
        hiddenEdit->setObjectName(u"hiddenEdit"_s);
        hiddenEdit->setVisible(false);
        date = new DbDateEdit(this);
        date->setObjectName(u"czrq"_s);
        tick = new QCheckBox(u"启用"_s, this);
        tick->setObjectName(u"tick"_s);
        memo = new QPlainTextEdit(this);
        memo->setObjectName(u"memo"_s);
        run = new QPushButton(u"执行"_s, this);
        run->setObjectName(u"cmd_run"_s);
        grid = new DataGrid(this);
        grid->setObjectName(u"DBGridEh1"_s);
        grid->setDataSource(source);
        grid->addColumn(u"code"_s, u"用户编号"_s, 200);
        grid->addColumn(u"hm"_s, u"用户名称"_s, 200);
        int row = 0;
        // Spelling out QWidget * is needed because the pointers have different types. The row
        // numbers place the widgets on screen but do not change the tab chain.
        for (QWidget *w : std::initializer_list<QWidget *>{code, name, disabledEdit, hiddenEdit, date, tick, memo,
                                                            run, grid})
            layout->addWidget(w, row++, 0);
        connect(run, &QPushButton::clicked, this, [this] { ++runClicks; });
        resize(500, 600);
    }

    // The trace entry is written before the base runs, so a test sees the stage even if the base
    // consumes the key.
    void FormKeyDown(QKeyEvent *event) override
    {
        trace.append(u"down"_s);
        Tbaseform::FormKeyDown(event);
    }
    void FormKeyPress(QKeyEvent *event) override
    {
        trace.append(u"press"_s);
        // A number box that looks its customer up on Enter instead of moving on.
        if (lookupOnEnter && (event->key() == Qt::Key_Return) && code->hasFocus()) {
            // Returning without the base call is what keeps focus in the box: the base would have
            // moved it to hm. The test above covers Key_Return, so the keypad's Key_Enter still
            // goes to the base.
            ++lookups;
            event->accept();
            return;
        }
        Tbaseform::FormKeyPress(event);
    }
    // The base decides first and the probe then overwrites its answer, so an unset keepOnClose
    // leaves the base's own decision to be tested.
    void FormClose(CloseAction &action) override
    {
        Tbaseform::FormClose(action);
        if (keepOnClose)
            action = *keepOnClose;
    }

    DataSet rows;
    DataSource *source;
    DbEdit *code;
    DbEdit *name;
    DbEdit *disabledEdit;
    DbEdit *hiddenEdit;
    DbDateEdit *date;
    QCheckBox *tick;
    QPlainTextEdit *memo;
    QPushButton *run;
    DataGrid *grid;
    QStringList trace;
    bool lookupOnEnter = false;
    int lookups = 0;
    int runClicks = 0;
    // Empty means that the base's choice stands. CloseAction has no spare value for that, hence
    // the optional.
    std::optional<CloseAction> keepOnClose;
};

// A code table that never adds rows, whatever the operator may do.
class TnoNewFrm : public Tbaseform_one
{
public:
    // The base call has to come first: it loads the flags from the rights, and run afterwards it
    // could put CanNew back. applyRights must end with the same result, which the last row of
    // rightsFollowTheOperator_data checks.
    void LoadRights() override
    {
        Tbaseform_one::LoadRights();
        CanNew = false;
    }
};

// Counts the Escape presses that travel up to the main window. Qt hands a key press its receiver
// ignores on to the parent widget, so a count of 0 means that something below consumed it.
class ProbeMainWindow : public QMainWindow
{
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
        QMainWindow::keyPressEvent(event);
    }
};

// A base window of kind T on the rows, shown, its right code set afterwards: as a window already open
// when the operator changes.
template<class T>
Tbaseform *openOnRows(DataSet *rows)
{
    // RightCode is still unset while CreateForm runs, so whatever is loaded at creation cannot be
    // for A999. The caller owns both the window and the data set, and must delete the window
    // before the data set goes. The result is typed as the base, so callers cast it back to reach
    // members such as EditMode.
    T *w = CreateForm<T>();
    w->main_dbf->setDataSet(rows);
    w->RightCode = u"A999"_s;
    test::activate(w);
    return w;
}

// The commands of New, Edit and Delete that are enabled, by object name.
QStringList enabledCommands(QWidget *w)
{
    // A command the window lacks is left out just like a disabled one. The names come in the order
    // new, edit, delete, and the expected lists must use the same order because QCOMPARE compares
    // position by position.
    QStringList on;
    for (const QString &name : {u"cmd_new"_s, u"cmd_edit"_s, u"cmd_delete"_s})
        if (auto *b = w->findChild<QAbstractButton *>(name); b && b->isEnabled())
            on << name;
    return on;
}

// The row counts from 0 while record numbers count from 1, so row 1 is record 2. Column 1 is hm,
// whose 200 pixels are far wider than a two-character name.
QColor pixelOfRow(DataGrid *grid, const QImage &image, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    // Right end of the cell: the short names leave it to the background.
    return image.pixelColor(cell.right() - 4, cell.center().y());
}

} // namespace

class TestBaseForm : public QObject
{
    Q_OBJECT
private slots:
    // The window is never shown, so title and font must already be in place after CreateForm.
    // QFont::family gives the requested name, so the check does not depend on that font being
    // installed.
    void lookOfTheBase()
    {
        auto *w = CreateForm<TprobeFrm>();
        QCOMPARE(w->windowTitle(), u"基本窗口"_s);
        QCOMPARE(w->font().family(), u"AR PL UMing CN"_s);
        QCOMPARE(w->font().pointSize(), 9);
        delete w;
    }

    // Both columns hold object names. A row whose two names are equal says that focus must stay
    // where it was.
    void enterMovesLikeTab_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");

        QTest::newRow("editor to editor") << u"code"_s << u"hm"_s;
        QTest::newRow("disabled and hidden editors skipped") << u"hm"_s << u"czrq"_s;
        QTest::newRow("date box") << u"czrq"_s << u"tick"_s;
        QTest::newRow("check box") << u"tick"_s << u"memo"_s;
        QTest::newRow("grid keeps Enter") << u"DBGridEh1"_s << u"DBGridEh1"_s;
    }

    void enterMovesLikeTab()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        auto *w = CreateForm<TprobeFrm>();
        QVERIFY(test::activate(w));
        auto *start = w->findChild<QWidget *>(from);
        start->setFocus();
        // Checked before the key is sent, because a widget that never took focus would make the
        // comparison after it meaningless.
        QCOMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
        QVERIFY(w->isVisible()); // Enter never closes the window
        delete w;
    }

    // Two widgets have their own use for Enter and must keep it: the memo breaks the line and
    // holds on to focus, and the button counts one click.
    void enterInMemoAndOnButton()
    {
        auto *w = CreateForm<TprobeFrm>();
        QVERIFY(test::activate(w));
        w->memo->setFocus();
        test::typeText(w->memo, u"第一行"_s);
        QTest::keyClick(w->memo, Qt::Key_Return);
        test::typeText(w->memo, u"第二行"_s);
        QCOMPARE(w->memo->toPlainText(), u"第一行\n第二行"_s);
        QCOMPARE(QApplication::focusWidget(), w->memo);

        w->run->setFocus();
        QTest::keyClick(w->run, Qt::Key_Return);
        QCOMPARE(w->runClicks, 1);
        delete w;
    }

    void keysReachTheWindowFirst()
    {
        auto *w = CreateForm<TprobeFrm>();
        QVERIFY(test::activate(w));
        // From here the probe answers Enter itself, which works only if its FormKeyPress is asked
        // before the base moves focus.
        w->lookupOnEnter = true;
        w->code->setFocus();
        QTest::keyClick(w->code, Qt::Key_Return);
        QCOMPARE(w->lookups, 1);
        QCOMPARE(QApplication::focusWidget(), w->code); // the descendant kept the key
        QCOMPARE(w->trace, (QStringList{u"down"_s, u"press"_s}));

        // The letter is not claimed by the probe, so it goes the whole way to the editor. Without
        // clearing, the trace would still hold the two entries from Enter.
        w->trace.clear();
        QTest::keyClick(w->code, Qt::Key_A);
        QCOMPARE(w->trace, (QStringList{u"down"_s, u"press"_s})); // once, not again for each parent
        delete w;
    }

    // The window sits in a real MDI area because Escape has two ways to go wrong there: closing
    // the child, or passing through it to the main window. The main window owns the area and its
    // children, so nothing is deleted by hand.
    void escapeNeitherClosesNorLeaves()
    {
        ProbeMainWindow main;
        auto *mdi = new QMdiArea(&main);
        main.setCentralWidget(mdi);
        auto *w = CreateForm<TprobeFrm>();
        QPointer<TprobeFrm> alive(w);
        QMdiSubWindow *sub = mdi->addSubWindow(w);
        sub->show();
        QVERIFY(test::activate(&main));
        w->name->setFocus();
        QTest::keyClick(w->name, Qt::Key_Escape);
        // A close would only post the deletion. Delivering it here makes the alive check fail if
        // Escape had closed the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive);
        QVERIFY(w->isVisible());
        QCOMPARE(main.escapes, 0);
    }

    void closing_data()
    {
        QTest::addColumn<int>("action"); // -1: as the base decides
        QTest::addColumn<bool>("visibleAfter");
        QTest::addColumn<bool>("aliveAfter");

        QTest::newRow("base frees") << -1 << false << false;
        QTest::newRow("hide keeps the window") << int(CloseAction::Hide) << false << true;
        // For None and Hide the window survives, so visibleAfter is compared. For a freed window
        // there is nothing left to ask and that column is skipped.
        QTest::newRow("none keeps it open") << int(CloseAction::None) << true << true;
    }

    void closing()
    {
        QFETCH(int, action);
        QFETCH(bool, visibleAfter);
        QFETCH(bool, aliveAfter);
        auto *w = CreateForm<TprobeFrm>();
        // The value -1 leaves keepOnClose empty; 0 and above are cast back to the CloseAction they
        // were made from.
        if (action >= 0)
            w->keepOnClose = CloseAction(action);
        QPointer<TprobeFrm> alive(w);
        w->show();
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bool(alive), aliveAfter);
        if (alive)
            QCOMPARE(w->isVisible(), visibleAfter);
        // Goes through the QPointer because w may already be freed. In the first row this deletes
        // null, which does nothing; in the others it removes the surviving window.
        delete alive.data();
    }

    void modalRunFreesAfterwards()
    {
        auto *w = CreateForm<TprobeFrm>();
        QPointer<TprobeFrm> alive(w);
        // Has to be in place before exec, which does not return until the dialog is finished. The
        // test deletes nothing itself: after exec the window must go on its own.
        test::ModalAnswer<Tbaseform> accept([](Tbaseform *d) { d->accept(); });
        QCOMPARE(w->exec(), int(QDialog::Accepted));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
    }

    void mdiChildTakesItsSubWindowAlong()
    {
        QMainWindow main;
        auto *mdi = new QMdiArea(&main);
        main.setCentralWidget(mdi);
        main.show();
        auto *w = CreateForm<TprobeFrm>();
        QMdiSubWindow *sub = mdi->addSubWindow(w);
        // Closing the sub-window now also deletes it, which is what empties the area's list in the
        // end.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // As the main window hosts its children: the sub-window goes when its window does.
        connect(w, &QObject::destroyed, sub, [sub] { sub->close(); });
        sub->show();
        QCOMPARE(mdi->subWindowList().size(), 1);
        w->close();
        // The deletions follow one another: the window goes first, its destroyed signal closes the
        // sub-window, and that posts a further deletion. The second run covers the one posted
        // last.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(mdi->subWindowList().isEmpty());
    }

    // After another operator logs in, one call per open window brings its commands into line with his
    // rights, and a flag the window overrules stays overruled.
    void rightsFollowTheOperator_data()
    {
        // The number picks the window kind in the switch of the test, so a new row here needs a
        // case there.
        QTest::addColumn<int>("base");
        QTest::addColumn<QStringList>("allowed"); // under every right
        QTest::addColumn<QStringList>("onlyEdit"); // under "run,edit"
        const QStringList three{u"cmd_new"_s, u"cmd_edit"_s, u"cmd_delete"_s};
        const QStringList newEdit{u"cmd_new"_s, u"cmd_edit"_s};
        QTest::newRow("code table") << 0 << three << QStringList{u"cmd_edit"_s};
        QTest::newRow("list") << 1 << three << QStringList{u"cmd_edit"_s};
        // The record editor is expected to offer no enabled cmd_delete even under every right,
        // hence the shorter list.
        QTest::newRow("record editor") << 2 << newEdit << QStringList{u"cmd_edit"_s};
        QTest::newRow("grid editor") << 3 << three << QStringList{u"cmd_edit"_s};
        QTest::newRow("a code table that never adds rows") << 4 << QStringList{u"cmd_edit"_s, u"cmd_delete"_s}
                                                           << QStringList{u"cmd_edit"_s};
    }

    void rightsFollowTheOperator()
    {
        QFETCH(int, base);
        QFETCH(QStringList, allowed);
        QFETCH(QStringList, onlyEdit);
        DataSet rows;
        rows.openResult(meterRows());
        test::Rights r;
        Tbaseform *w = nullptr;
        switch (base) {
        case 0: w = openOnRows<Tbaseform_one>(&rows); break;
        case 1: w = openOnRows<Tbaseform_one1>(&rows); break;
        case 2: w = openOnRows<Tbaseform_one2>(&rows); break;
        case 3: w = openOnRows<Tbaseform_one3>(&rows); break;
        case 4: w = openOnRows<TnoNewFrm>(&rows); break;
        }
        QPointer<Tbaseform> alive(w);
        QCOMPARE(enabledCommands(w), QStringList()); // opened before any rights were known

        // Setting the table does not tell the window anything. The commands change when
        // applyRights looks the code up again, so the two calls go in pairs.
        r.set(u"A999"_s, test::AllRights);
        w->applyRights();
        QCOMPARE(enabledCommands(w), allowed);
        QVERIFY(w->rights().found);
        QVERIFY(w->rights().run);

        r.set(u"A999"_s, u"run,edit"_s);
        w->applyRights();
        QCOMPARE(enabledCommands(w), onlyEdit);

        // The commands were on a moment ago, so this step shows that applyRights also switches
        // them off again when the operator has no rights row.
        r.set(u"A999"_s, u"none"_s);
        w->applyRights();
        QCOMPARE(enabledCommands(w), QStringList());
        QVERIFY(!w->rights().found);
        delete alive.data();
    }

    // A refused cancel leaves the row being edited and the window in its mode, and says so: in the code
    // table (Edit a second time cancels) and in the record editor (Cancel).
    void refusedCancelStaysEditing_data()
    {
        // The same numbers as in rightsFollowTheOperator, but here anything other than 0 opens the
        // record editor.
        QTest::addColumn<int>("base");
        QTest::newRow("code table") << 0;
        QTest::newRow("record editor") << 2;
    }

    void refusedCancelStaysEditing()
    {
        QFETCH(int, base);
        DataSet rows;
        rows.openResult(meterRows());
        test::Rights r;
        r.set(u"A999"_s, test::AllRights);
        // Returning false vetoes the cancel inside the data set, which leaves it to the window to
        // notice and keep its mode.
        rows.setBeforeCancel([](DataSet &) { return false; });
        test::MessageRecorder messages;
        QString mode;
        QPointer<Tbaseform> w;
        if (base == 0) {
            auto *table = static_cast<Tbaseform_one *>(openOnRows<Tbaseform_one>(&rows));
            w = table;
            table->cmd_editClick();
            QCOMPARE(table->EditMode, u"M"_s);
            // The same handler starts and cancels: called while EditMode is M, it tries to cancel.
            // Since it is called directly, the button's enabled state plays no part.
            table->cmd_editClick();
            mode = table->EditMode;
        } else {
            auto *editor = static_cast<Tbaseform_one2 *>(openOnRows<Tbaseform_one2>(&rows));
            w = editor;
            editor->cmd_editClick();
            QCOMPARE(editor->EditMode, u"M"_s);
            editor->cmd_undoClick();
            mode = editor->EditMode;
        }
        QCOMPARE(messages.texts(), QStringList{u"取消操作失败！"_s});
        QCOMPARE(mode, u"M"_s);
        QCOMPARE(rows.state(), DataSet::State::Edit);
        // Lifted before the window is deleted, so that a cancel during its teardown would not meet
        // the veto.
        rows.setBeforeCancel({});
        delete w.data();
    }

    void gridRowsAlternate()
    {
        auto *w = CreateForm<TprobeFrm>();
        QVERIFY(test::activate(w));
        QCOMPARE(w->hookedGrids(), QList<DataGrid *>{w->grid});
        QCOMPARE(w->EvenRowColor, QColor(0xFF, 0xFF, 0xE1));
        QCOMPARE(w->OddRowColor, QColor(Qt::white));

        const QColor white(Qt::white);
        const QColor info(0xFF, 0xFF, 0xE1);
        // A grab is a snapshot of the painted viewport, so it must be taken again after the
        // current record moves.
        QImage image = w->grid->viewport()->grab().toImage();
        // Record 1 is current and keeps the highlight; 2 and 4 even, 3 odd.
        QVERIFY(pixelOfRow(w->grid, image, 0) != white && pixelOfRow(w->grid, image, 0) != info);
        QCOMPARE(pixelOfRow(w->grid, image, 1), info);
        QCOMPARE(pixelOfRow(w->grid, image, 2), white);
        QCOMPARE(pixelOfRow(w->grid, image, 3), info);

        // The highlight moves from record 1 to record 2. Row 0 now shows its own odd colour,
        // white, and row 1 gives up the even colour it had in the first image.
        QVERIFY(w->rows.setRecNo(2));
        image = w->grid->viewport()->grab().toImage();
        QCOMPARE(pixelOfRow(w->grid, image, 0), white);
        QVERIFY(pixelOfRow(w->grid, image, 1) != info);
        delete w;
    }
};

QTEST_MAIN(TestBaseForm)
#include "test_baseform.moc"
