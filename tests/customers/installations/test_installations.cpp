// New installations: the list (opening, search), numbering, the editor's save sequence, approval and the
// rules of the list's rows.

#include "installationoffice.h"
#include "customers/installations/installationeditor.h"
#include "customers/installations/installationlist.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/numberlength.h"
#include "support/testclock.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::installationtest;

namespace {

// The name the window registry knows the list by; the tests hand it to Opened, and opening()
// checks that it is registered.
const QString kList = u"Tdnaddglfrm"_s;

// Gives the codes in the data set's own order, so comparisons check the sorting too. A closed set
// yields the single entry "<closed>", because an empty list is a legitimate result of a search and
// must not be mistaken for a set that was not opened.
QStringList listedCodes(const DataSet *ds)
{
    QStringList codes;
    if (!ds->isActive())
        return {u"<closed>"_s};
    for (int row = 0; row < ds->recordCount(); ++row)
        codes << ds->valueAt(row, u"code"_s).toString();
    return codes;
}

// The named control holding the focus (a date box's inner line counts as the date box).
QString focusedName()
{
    // Climbs from the focused widget to the nearest ancestor with a name of its own. Names
    // beginning with qt_ belong to Qt's internal parts, such as the line inside a date box. With
    // no focus, or no named ancestor, the result is an empty string.
    QWidget *w = QApplication::focusWidget();
    while (w && (w->objectName().isEmpty() || w->objectName().startsWith(u"qt_"_s)))
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

// Types into a box and ends the entry with Enter, which writes it into the row.
void enter(QWidget *box, const QString &text)
{
    retype(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// A new installation that passes every check: the operator's name, address, sequence number, terms and
// meter date; the application date and the reading are the defaults.
void fillValid(Tdnaddeditfrm *e, const QString &zbxh = u"0103000099"_s)
{
    // The default sequence number is one that seedPending gives to nobody; a caller passing
    // another must keep it free, or the save is refused as a duplicate.
    enter(e->edit, u"新报装户"_s);
    enter(e->dz, u"新区路9号"_s);
    enter(e->zbxh, zbxh);
    e->yslb->setKeyValue(u"1"_s);
    e->pwlb->setKeyValue(u"1"_s);
    e->wwflb->setKeyValue(u"Z"_s);
    e->jffs->setKeyValue(u"2"_s);
    e->sbxh->setKeyValue(u"15"_s);
    e->cbzq->setKeyValue(u"1"_s);
    // Written into the row and not through the date box, so the row must already be in insert or
    // edit state. newRows() sets the box itself, because there the reaction to the operator's
    // choice is under test.
    e->main_dbf->dataSet()->setValue(u"xyrq"_s, QDate(2024, 6, 1));
}

// Sets the boxes named in `settings` as an operator would: ticks by clicking, texts, keys, dates.
void apply(QWidget *w, const QVariantMap &settings)
{
    // QVariantMap runs in key order, not in the order written at the call. Capitals sort before
    // small letters, so CheckBox2 is ticked before cbch receives its key.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        QWidget *box = w->findChild<QWidget *>(it.key());
        // A misspelled box name fails the test here and is not silently skipped, which could let a
        // search pass without its condition.
        QVERIFY2(box, qPrintable(it.key()));
        if (auto *tick = qobject_cast<QCheckBox *>(box)) {
            // A click toggles, so it is made only when the box differs from the wanted state:
            // CheckBox1 starts ticked, and false therefore clicks it once. Unlike setChecked, a
            // click also emits clicked, as the operator's would.
            if (tick->isChecked() != it.value().toBool())
                tick->click();
        } else if (auto *date = qobject_cast<QDateEdit *>(box)) {
            date->setDate(it.value().toDate());
        } else if (auto *lookup = qobject_cast<DbLookupComboBox *>(box)) {
            lookup->setKeyValue(it.value());
        } else if (auto *line = qobject_cast<QLineEdit *>(box)) {
            // setText sends no Enter and no editingFinished. Numbers given here therefore stay as
            // typed until the search button is clicked, and it is after that click that search()
            // compares the filled texts.
            line->setText(it.value().toString());
        }
    }
}

} // namespace

// Tests the list of waiting installations and its editor against a seeded database. A test pins
// the clock, builds a fresh office, logs in and opens the list, in that order, because dates,
// rights and rows must be in place before the window reads them. The editor is modal: its checks
// sit in a ModalAnswer prepared before the click that opens it, and came() afterwards proves that
// they ran at all. Results are then read from the database as well as from the windows.
class TestInstallations : public QObject
{
    Q_OBJECT
private slots:
    // Rows added in this slot are global test data: Qt Test runs the test functions below once for
    // each of them, crossed with the rows of their own _data slots.
    void initTestCase_data() { test::addDialects(); }
    // The window classes must be registered before a test opens one by name.
    void initTestCase() { registerOnce(); }

    void opening()
    {
        // Pinned before the window opens, since the default dates are worked out from the current
        // day.
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedPending);
        QVERIFY(t.logIn({{u"B020"_s, AllRights}}));
        for (const QString &cls : {u"Tdnaddglfrm"_s, u"Tdnaddeditfrm"_s})
            QVERIFY2(WindowRegistry::instance().isRegistered(cls), qPrintable(cls));
        Opened<Tdnaddglfrm> w(kList);
        QVERIFY(w.get());
        QVERIFY(w->CheckBox1->isChecked());
        QVERIFY(w->rq1->isEnabled());
        // Thirty days before 15 June: fifteen days back is 31 May, another fifteen is 16 May.
        // Customer 00000022, who applied on 1 April, falls outside.
        QCOMPARE(w->rq1->date(), QDate(2024, 5, 16));
        QCOMPARE(w->rq2->date(), today());
        // The book box stands on the current node of the shared list of areas and books.
        QCOMPARE(w->cbch->keyValue().toString(), customerLists().cbjda->value(u"bh"_s).toString());
        QVERIFY(!w->cbch->isEnabled());
        // Applied in the last thirty days and not approved: no archive customer, not the older application.
        QCOMPARE(listedCodes(w->jmda), (QStringList{u"00000012"_s, u"00000021"_s, u"00000023"_s}));
        // The list must have a data set of its own; on the shared one, its searches would change
        // the rows of the common customer list.
        QVERIFY(w->jmda != customerLists().jmda);
        QCOMPARE(w->DBGridEh1->columnTitle(w->DBGridEh1->columnIndex(u"tbbz"_s)), u"状态|停"_s);
        QCOMPARE(w->DBGridEh1->columnTitle(w->DBGridEh1->columnIndex(u"Tjffs"_s)), u"收费标准|交费方式"_s);
        // Row 0 is 00000012, seeded with category 2; the cell must show the category's name and
        // not its key.
        QCOMPARE(w->DBGridEh1->cellText(0, w->DBGridEh1->columnIndex(u"Tyslb"_s)), u"行政事业用水"_s);
        QStringList popup;
        // Hidden entries are left out, so the comparison is about what the operator can see in the
        // menu.
        for (const QAction *a : w->PopupMenu1->actions())
            if (a->isVisible())
                popup << a->text();
        QCOMPARE(popup, QStringList{u"审核"_s});
        QVERIFY(w->N_true->isEnabled());
    }

    void search_data()
    {
        QTest::addColumn<bool>("zeroFill");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QVariantMap>("shown"); // box texts after the search

        // Unticking CheckBox1 removes the date condition, which would otherwise hide 00000022 in
        // every search that isn't about dates.
        const QVariantMap anyDay{{u"CheckBox1"_s, false}};
        // Adds the unticked date condition to a row's own settings. Its entries are inserted last
        // and replace equal keys, so a row that needs the dates has to pass its map without this
        // helper.
        const auto with = [&anyDay](QVariantMap more) {
            for (auto it = anyDay.cbegin(); it != anyDay.cend(); ++it)
                more.insert(it.key(), it.value());
            return more;
        };
        QTest::newRow("any day: waiting customers only, never the archive's")
            << true << anyDay << QStringList{u"00000012"_s, u"00000021"_s, u"00000022"_s, u"00000023"_s}
            << QVariantMap();
        // An empty upper end takes the value of the lower one: the range is 00000012 to 00000012,
        // while the second box stays empty on the screen.
        QTest::newRow("12 to empty is 00000012 to 00000012, zero fill off")
            << false << with({{u"code1"_s, u"12"_s}}) << QStringList{u"00000012"_s}
            << QVariantMap{{u"code1"_s, u"00000012"_s}, {u"code2"_s, QString()}};
        // The ends need not exist: nobody has 00000020, and the range still finds 00000021 and,
        // its upper end included, 00000022.
        QTest::newRow("number range") << true << with({{u"code1"_s, u"20"_s}, {u"code2"_s, u"22"_s}})
                                      << QStringList{u"00000021"_s, u"00000022"_s}
                                      << QVariantMap{{u"code1"_s, u"00000020"_s}, {u"code2"_s, u"00000022"_s}};
        // Sequence numbers are filled with zeros on the right, customer numbers on the left: 0103
        // becomes 0103000000, whereas 12 becomes 00000012. The range then ends at 0103000001,
        // which leaves out 0103000002 and 0103000012.
        QTest::newRow("sequence numbers filled to ten")
            << true << with({{u"zbxh1"_s, u"0103"_s}, {u"zbxh2"_s, u"0103000001"_s}})
            << QStringList{u"00000021"_s} << QVariantMap{{u"zbxh1"_s, u"0103000000"_s}};
        QTest::newRow("the book begins the sequence number")
            << true << with({{u"CheckBox2"_s, true}, {u"cbch"_s, u"0201"_s}}) << QStringList{u"00000023"_s}
            << QVariantMap();
        QTest::newRow("an area begins its books' sequence numbers")
            << true << with({{u"CheckBox2"_s, true}, {u"cbch"_s, u"01"_s}})
            << QStringList{u"00000012"_s, u"00000021"_s, u"00000022"_s} << QVariantMap();
        QTest::newRow("a book chosen without its tick is no condition")
            << true << with({{u"cbch"_s, u"0201"_s}})
            << QStringList{u"00000012"_s, u"00000021"_s, u"00000022"_s, u"00000023"_s} << QVariantMap();
        QTest::newRow("a quote and a percent sign find what was typed")
            << true << with({{u"hm"_s, u"O'Brien%"_s}}) << QStringList{u"00000023"_s} << QVariantMap();
        // As a pattern, 新% would match 新装甲. Taken literally it matches no one, since in O'Brien%新
        // the percent sign stands before the character and not after it.
        QTest::newRow("a percent sign is no wildcard") << true << with({{u"hm"_s, u"新%"_s}}) << QStringList()
                                                       << QVariantMap();
        // Passed without the helper, so CheckBox1 stays ticked and both dates count. 1 April and 1
        // June are themselves included; the applications of 10 and 14 June are not.
        QTest::newRow("applied on the days, the last day whole")
            << true << QVariantMap{{u"rq1"_s, QDate(2024, 4, 1)}, {u"rq2"_s, QDate(2024, 6, 1)}}
            << QStringList{u"00000021"_s, u"00000022"_s} << QVariantMap();
        QTest::newRow("category") << true << with({{u"cxCheckBox1"_s, true}, {u"rate"_s, u"2"_s}})
                                  << QStringList{u"00000012"_s} << QVariantMap();
        QTest::newRow("calibre") << true << with({{u"cxCheckBox2"_s, true}, {u"sbKJ"_s, u"20"_s}})
                                 << QStringList{u"00000012"_s} << QVariantMap();
        // Counted to the year of the first date box.
        QTest::newRow("service life ends this year")
            << true << with({{u"chk_syqd"_s, true}, {u"rq1"_s, QDate(2024, 1, 1)}}) << QStringList{u"00000021"_s}
            << QVariantMap();
        // The meter of 00000023 was fitted in 2010 for 6 years and ended in 2016, before 2024.
        // That of 00000021 ends in 2024 itself (2018 + 6) and so isn't over; the other two run to
        // 2026. With CheckBox1 unticked, rq1 supplies just the year and does not filter by
        // application date.
        QTest::newRow("service life over")
            << true << with({{u"chk_syqg"_s, true}, {u"rq1"_s, QDate(2024, 1, 1)}}) << QStringList{u"00000023"_s}
            << QVariantMap();
    }

    void search()
    {
        QFETCH(bool, zeroFill);
        QFETCH(QVariantMap, settings);
        QFETCH(QStringList, codes);
        QFETCH(QVariantMap, shown);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedPending);
        // The fill switch is written before the login and before the window opens, so the value is
        // in place whichever of them reads it.
        QVERIFY(t->exec(u"UPDATE syscs SET Lauto = :on"_s, {{u"on"_s, int(zeroFill)}}));
        QVERIFY(t.logIn({{u"B020"_s, AllRights}}));
        Opened<Tdnaddglfrm> w(kList);
        QVERIFY(w.get());
        apply(w.get(), settings);
        w->getda->click();
        QCOMPARE(listedCodes(w->jmda), codes);
        // Only the boxes named in the row are compared; an empty map checks no texts.
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            QCOMPARE(w->findChild<QLineEdit *>(it.key())->text(), it.value().toString());
    }

    // The list and the editor fill a typed number to the office's number length, whatever the fill
    // switch says: the customer stored under a shorter or a longer number than eight is found by the
    // list, and refused as taken by the editor.
    void numbersOfTheOfficesLength_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::addColumn<int>("codelen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("list, codelen 6") << false << 6 << u"000012"_s;
        QTest::newRow("list, codelen 10") << false << 10 << u"0000000012"_s;
        QTest::newRow("editor, codelen 6") << true << 6 << u"000012"_s;
        QTest::newRow("editor, codelen 10") << true << 10 << u"0000000012"_s;
    }
    void numbersOfTheOfficesLength()
    {
        QFETCH(bool, editor);
        QFETCH(int, codelen);
        QFETCH(QString, stored);
        FixedClock clock(today());
        // The extra step stands last because it renumbers 00000012, a row that seedPending has to
        // insert first.
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedPending, [&](Database &db) {
            return setNumberLength(db, codelen, false) && renumberIn(db, u"00000012"_s, stored, {u"jmda"_s});
        });
        QVERIFY(t.logIn({{u"B020"_s, AllRights}}));
        Opened<Tdnaddglfrm> w(kList);
        QVERIFY(w.get());
        test::MessageRecorder messages;
        if (!editor) {
            apply(w.get(), {{u"CheckBox1"_s, false}, {u"code1"_s, u"12"_s}});
            w->getda->click();
            QCOMPARE(w->code1->text(), stored);
            QCOMPARE(listedCodes(w->jmda), QStringList{stored});
            QCOMPARE(messages.texts(), QStringList());
            return;
        }
        const int customers = rowCount(*t.db(), u"jmda"_s);
        ModalAnswer<Tdnaddeditfrm> dialog([&](Tdnaddeditfrm *e) {
            // The valid values go in first, so that the number typed next is the only reason left
            // to refuse the save.
            fillValid(e);
            // No Enter follows, so the save itself has to take over the text, fill it to the
            // office's length and only then look for it: 12 becomes 000012 or 0000000012, which
            // the renumbered customer holds.
            retype(e->new_, u"12"_s);
            e->cmd_save->click();
            QCOMPARE(messages.texts(), QStringList{u"此编号以存在！"_s});
            QCOMPARE(e->main_dbf->dataSet()->value(u"code"_s).toString(), stored);
        });
        w->cmd_new->click();
        QVERIFY(dialog.came());
        // The refused save must leave the number of customers unchanged.
        QCOMPARE(rowCount(*t.db(), u"jmda"_s), customers);
    }

    void numbering_data()
    {
        QTest::addColumn<QStringList>("before"); // statements run first
        QTest::addColumn<QString>("typed");       // typed over the proposal (empty: left as proposed)
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");

        // A template: arg() puts the customer number in place of %1. The statements built from it
        // run before the list is opened.
        const QString approved = u"INSERT INTO jmda (code, hm) VALUES ('%1', '已有')"_s;
        // The highest seeded number is 00000023, so the proposal is one above it.
        QTest::newRow("the next number") << QStringList() << QString() << u"00000024"_s << QString() << u"00000024"_s;
        // A free number typed over the proposal does not survive the save: 00000777 is replaced by
        // the highest number plus one.
        QTest::newRow("highest 00001234: 00001235 whatever free number was typed")
            << QStringList{approved.arg(u"00001234"_s)} << u"00000777"_s << u"00001235"_s << QString()
            << u"00001235"_s;
        // The test for an existing number comes before the renumbering. In the other order
        // 00000003 would quietly become 00000024 and the operator would see no message.
        QTest::newRow("a typed number that exists is refused first")
            << QStringList() << u"00000003"_s << u"00000024"_s << u"此编号以存在！"_s << QString();
        QTest::newRow("a short typed number is filled to eight before the test")
            << QStringList() << u"3"_s << u"00000024"_s << u"此编号以存在！"_s << QString();
        // Both numbers must be skipped whole: reading just the digits of Z9999999 or 0000009X
        // would push the proposal far beyond 00000024.
        QTest::newRow("a number holding letters is passed over")
            << QStringList{approved.arg(u"Z9999999"_s), approved.arg(u"0000009X"_s)} << QString() << u"00000024"_s
            << QString() << u"00000024"_s;
        // Compared as text, 999 would rank above 12345. By value 12345 is the highest, and its
        // successor is filled to eight digits.
        QTest::newRow("numbers of other lengths count by their value")
            << QStringList{approved.arg(u"999"_s), approved.arg(u"12345"_s)} << QString() << u"00012346"_s
            << QString() << u"00012346"_s;
        QTest::newRow("an empty archive starts at 00000001")
            << QStringList{u"DELETE FROM jmda"_s} << QString() << u"00000001"_s << QString() << u"00000001"_s;
    }

    void numbering()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, typed);
        QFETCH(QString, proposed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedPending);
        // Run before the login and the window, so the proposal is already based on these rows.
        for (const QString &sql : before)
            QVERIFY2(t->exec(sql), qPrintable(t->error().text));
        QVERIFY(t.logIn({{u"B020"_s, AllRights}}));
        Opened<Tdnaddglfrm> w(kList);
        QVERIFY(w.get());
        const int customers = rowCount(*t.db(), u"jmda"_s);
        test::MessageRecorder messages;
        ModalAnswer<Tdnaddeditfrm> editor([&](Tdnaddeditfrm *e) {
            QCOMPARE(e->EditMode, u"N"_s);
            QCOMPARE(e->new_->text(), proposed);
            fillValid(e);
            if (!typed.isEmpty())
                retype(e->new_, typed);
            e->cmd_save->click();
            QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
            // An accepted save returns the row to browsing; a refused one leaves it in insert
            // state with the operator's entries.
            QCOMPARE(e->main_dbf->state(), stored.isEmpty() ? DataSet::State::Insert : DataSet::State::Browse);
        });
        w->cmd_new->click();
        QVERIFY(editor.came());
        QCOMPARE(rowCount(*t.db(), u"jmda"_s), customers + (stored.isEmpty() ? 0 : 1));
        if (!stored.isEmpty()) {
            // The stored row must carry shbj 0: a new installation waits for approval and isn't an
            // approved customer from the start.
            QCOMPARE(rowCount(*t.db(), u"jmda"_s, u"code = :c AND hm = '新报装户' AND shbj = 0"_s, {{u"c"_s, stored}}),
                     1);
        }
    }

    void numberTakenMeanwhile()
    {
        // Another workstation stores the proposed number while this one is typing: the row is stored
        // under the next free number.
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedPending);
        QVERIFY(t.logIn({{u"B020"_s, AllRights}}));
        Opened<Tdnaddglfrm> w(kList);
        QVERIFY(w.get());
        test::MessageRecorder messages;
        ModalAnswer<Tdnaddeditfrm> editor([&](Tdnaddeditfrm *e) {
            QCOMPARE(e->new_->text(), u"00000024"_s);
            fillValid(e);
            // Inserted after the editor has made its proposal and before the save, so the save can
            // only succeed by working out the number again.
            QVERIFY(t->exec(u"INSERT INTO jmda (code, hm, shbj) VALUES ('00000024', '别处', 0)"_s));
            e->cmd_save->click();
            // No message here, in contrast to a typed number that is taken: the operator didn't
            // choose 00000024, so moving on to 00000025 needs no question.
            QCOMPARE(messages.texts(), QStringList());
        });
        w->cmd_new->click();
        QVERIFY(editor.came());
        QCOMPARE(rowCount(*t.db(), u"jmda"_s, u"code = '00000025' AND hm = '新报装户'"_s), 1);
    }

    void saveChecks_data()
    {
        QTest::addColumn<QString>("editing");   // the customer modified; empty: a new installation
        QTest::addColumn<QVariantMap>("values"); // set on the row after the valid values
        QTest::addColumn<QString>("message");    // the first message; empty: saved
        QTest::addColumn<QString>("focus");

        // The customer to modify comes last and defaults to empty, which means a new installation,
        // so most rows can leave it out.
        const auto row = [](const char *name, const QVariantMap &values, const QString &message, const QString &focus,
                            const QString &editing = {}) {
            QTest::newRow(name) << editing << values << message << focus;
        };
        // The expected focus is an object name. The box is called new there, while the member is
        // new_, because new is a C++ keyword.
        row("用户编号", {{u"code"_s, QString()}}, u"用户编号不能为空！"_s, u"new"_s);
        row("用户名称", {{u"hm"_s, QString()}}, u"用户名称不能为空！"_s, u"edit"_s);
        row("地址", {{u"dz"_s, QString()}}, u"地址不能为空！"_s, u"dz"_s);
        row("抄表序号", {{u"zbxh"_s, QString()}}, u"抄表序号不能为空！"_s, u"zbxh"_s);
        row("申请日期", {{u"czrq"_s, QVariant()}}, u"请输入初装日期！"_s, u"czrq"_s);
        row("用水性质", {{u"yslb"_s, QVariant()}}, u"请输入用水性质！"_s, u"yslb"_s);
        // The key is not null, but no category has it; the check must look at the category found
        // and not merely at whether a key is present.
        row("a category naming no row counts as empty", {{u"yslb"_s, u"9"_s}}, u"请输入用水性质！"_s, u"yslb"_s);
        row("污处费", {{u"pwlb"_s, QVariant()}}, u"请输入污处费类型！"_s, u"pwlb"_s);
        row("卫生费", {{u"wwflb"_s, QVariant()}}, u"请输入环卫费类型！"_s, u"wwflb"_s);
        row("交费方式", {{u"jffs"_s, QVariant()}}, u"请输入交费方式！"_s, u"jffs"_s);
        row("水表口径", {{u"sbxh"_s, QVariant()}}, u"请输入水表口径！"_s, u"sbxh"_s);
        // The scheme is asked for before the persons, and both only when jtbz is set.
        row("tiered without a scheme", {{u"jtbz"_s, true}, {u"jtysrl"_s, 3}}, u"请输入阶梯计费方式！"_s, u"jtbh"_s);
        row("tiered without persons", {{u"jtbz"_s, true}, {u"jtbh"_s, u"01"_s}, {u"jtysrl"_s, 0}},
            u"请输入核定人数！"_s, u"jtysrl"_s);
        row("tiered with scheme and persons", {{u"jtbz"_s, true}, {u"jtbh"_s, u"01"_s}, {u"jtysrl"_s, 3}}, QString(),
            QString());
        row("persons without tiers ask nothing", {{u"jtysrl"_s, 0}}, QString(), QString());
        row("使用时间", {{u"xyrq"_s, QVariant()}}, u"请输入使用日期！"_s, u"xyrq"_s);
        row("抄表周期", {{u"cbzq"_s, QVariant()}}, u"请输入抄表周期！"_s, u"cbzq"_s);
        row("水表底度 empty", {{u"byxzds"_s, QVariant()}}, u"请输入水表行度！"_s, u"byxzds"_s);
        // Only values below zero and a missing value are refused. Zero passes, being the default
        // reading of a new row.
        row("水表底度 below 0", {{u"byxzds"_s, -1}}, u"请输入水表行度！"_s, u"byxzds"_s);
        // Three values are missing, yet exactly one message is expected: the checks stop at the
        // first failure and put the focus on its box.
        row("the first failing check speaks",
            {{u"dz"_s, QString()}, {u"yslb"_s, QVariant()}, {u"cbzq"_s, QVariant()}}, u"地址不能为空！"_s, u"dz"_s);
        row("a sequence number of another customer", {{u"zbxh"_s, u"0103000001"_s}}, u"此抄表序号已存在！"_s,
            u"zbxh"_s);
        // The search for a duplicate must leave out the row being saved; otherwise no customer
        // could be modified without changing his sequence number.
        row("modifying: his own sequence number", {}, QString(), QString(), u"00000021"_s);
        row("modifying: another's sequence number", {{u"zbxh"_s, u"0201000009"_s}}, u"此抄表序号已存在！"_s,
            u"zbxh"_s, u"00000021"_s);
        // Sequence numbers are unique across approved and waiting customers alike, although the
        // list shows only the waiting ones.
        row("modifying: an archive customer's sequence number", {{u"zbxh"_s, u"0101000001"_s}},
            u"此抄表序号已存在！"_s, u"zbxh"_s, u"00000021"_s);
    }

    void saveChecks()
    {
        QFETCH(QString, editing);
        QFETCH(QVariantMap, values);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedPending);
        QVERIFY(t->exec(u"INSERT INTO jtlb (bh, name) VALUES ('02', '未用阶梯')"_s));
        QVERIFY(t.logIn({{u"B020"_s, AllRights}}));
        Opened<Tdnaddglfrm> w(kList);
        QVERIFY(w.get());
        w->CheckBox1->click(); // any day
        w->getda->click();
        const int customers = rowCount(*t.db(), u"jmda"_s);
        test::MessageRecorder messages;
        ModalAnswer<Tdnaddeditfrm> editor([&](Tdnaddeditfrm *e) {
            // The focus is compared below, and QApplication reports a focus widget only for the
            // active window.
            QVERIFY(activate(e));
            DataSet *ds = e->main_dbf->dataSet();
            if (editing.isEmpty()) {
                fillValid(e);
                // A remark that no check concerns; it serves to show that a refused save keeps
                // what was typed.
                enter(e->bj, u"先打的备注"_s);
            }
            // Written directly into the row after the valid entries, so that the values under test
            // are the only departure from a row that would be saved.
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                QVERIFY2(ds->setValue(it.key(), it.value()), qPrintable(it.key()));
            e->cmd_save->click();
            QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
            if (message.isEmpty()) {
                QCOMPARE(ds->state(), DataSet::State::Browse);
                return;
            }
            QCOMPARE(focusedName(), focus);
            // Nothing typed is lost.
            QCOMPARE(ds->state(), editing.isEmpty() ? DataSet::State::Insert : DataSet::State::Edit);
            if (editing.isEmpty())
                QCOMPARE(e->bj->text(), u"先打的备注"_s);
        });
        if (editing.isEmpty()) {
            w->cmd_new->click();
        } else {
            // 修改 works on the list's current row, so the list has to stand on the customer before
            // the click.
            QVERIFY(w->jmda->locate(u"code"_s, editing));
            w->cmd_edit->click();
        }
        QVERIFY(editor.came());
        // Only an accepted new installation adds a row; an accepted modification must not.
        const bool added = editing.isEmpty() && message.isEmpty();
        QCOMPARE(rowCount(*t.db(), u"jmda"_s), customers + (added ? 1 : 0));
    }

    void newRows()
    {
        // Defaults of a new row, the supply date following the meter date, the terms taken over from the
        // customer the list stands on when New is pressed in the editor.
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedPending);
        // All six terms are moved away from the seeded ones, so values found in the new row can
        // only have come from this customer. His name is changed as well, to show that it is not
        // taken over.
        QVERIFY(t->exec(u"UPDATE jmda SET jffs = '3', yslb = '2', pwlb = '2', wwflb = 'A', sbxh = '20', cbzq = '2', "
                        u"hm = '条件来源' WHERE code = '00000021'"_s));
        QVERIFY(t.logIn({{u"B020"_s, AllRights}}));
        Opened<Tdnaddglfrm> w(kList);
        QVERIFY(w.get());
        QVERIFY(w->jmda->locate(u"code"_s, u"00000021"_s));
        test::MessageRecorder messages;
        ModalAnswer<Tdnaddeditfrm> editor([&](Tdnaddeditfrm *e) {
            DataSet *ds = e->main_dbf->dataSet();
            QCOMPARE(ds->state(), DataSet::State::Browse); // a double click opens it browsing
            // While browsing, the entry boxes are locked; New must release all of them, and a
            // successful save locks them again.
            for (QWidget *box : e->entryBoxes())
                QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
            e->cmd_new->click();
            QCOMPARE(ds->state(), DataSet::State::Insert);
            for (QWidget *box : e->entryBoxes())
                QVERIFY2(box->isEnabled(), qPrintable(box->objectName()));
            QCOMPARE(ds->value(u"czrq"_s).toDate(), today());
            QCOMPARE(ds->value(u"byxzds"_s).toInt(), 0);
            const QVariantMap taken{{u"jffs"_s, u"3"_s}, {u"yslb"_s, u"2"_s}, {u"pwlb"_s, u"2"_s},
                                    {u"wwflb"_s, u"A"_s}, {u"sbxh"_s, u"20"_s}, {u"cbzq"_s, u"2"_s}};
            for (auto it = taken.cbegin(); it != taken.cend(); ++it)
                QCOMPARE(ds->value(it.key()).toString(), it.value().toString());
            // Terms are copied, but what identifies the customer is not: the name starts as null.
            QVERIFY(ds->value(u"hm"_s).isNull());
            e->xyrq->setDate(QDate(2024, 5, 20)); // as the operator picks it
            QCOMPARE(ds->value(u"gsrq"_s).toDate(), QDate(2024, 5, 20));
            // Picked a second time, because the supply date must follow later changes too and not
            // just fill an empty field once.
            e->xyrq->setDate(QDate(2024, 5, 21));
            QCOMPARE(ds->value(u"gsrq"_s).toDate(), QDate(2024, 5, 21));
            retype(e->edit, u"新报装户"_s);
            retype(e->dz, u"新区路9号"_s);
            retype(e->zbxh, u"0103000099"_s);
            e->cmd_save->click();
            QCOMPARE(messages.texts(), QStringList());
            QVERIFY(!e->czrq->isEnabled()); // browsing again
        });
        // Calls the handler directly in place of a mouse double click. The editor opens on
        // 00000021, the row located above, and the checks prepared in the lambda run while it is
        // open.
        w->DBGridEh1DblClick();
        QVERIFY(editor.came());
        // In SQL a comparison with NULL does not hold, so each "= 0" also proves that the flag or
        // reading was really written as zero.
        QCOMPARE(rowCount(*t.db(), u"jmda"_s,
                          u"code = '00000024' AND shbj = 0 AND tbbz = 0 AND cbbz = 0 AND fbbz = 0 AND xhbz = 0 "
                          u"AND jtbz = 0 AND syxzds = 0 AND byxzds = 0 AND yslb = '2' AND wwflb = 'A'"_s),
                 1);
        QCOMPARE(Database::readDate(t->scalar(u"SELECT gsrq FROM jmda WHERE code = '00000024'"_s)), QDate(2024, 5, 21));
        QCOMPARE(Database::readDate(t->scalar(u"SELECT czrq FROM jmda WHERE code = '00000024'"_s)), today());
    }

    void approval_data()
    {
        QTest::addColumn<bool>("answer");    // to "是否确认审核吗？"
        QTest::addColumn<bool>("refused");   // the database refuses the change
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("shbj");

        QTest::newRow("approved") << true << false << QStringList{u"是否确认审核吗？"_s} << 1;
        QTest::newRow("not confirmed") << false << false << QStringList{u"是否确认审核吗？"_s} << 0;
        // The confirmation comes first and the failure message second; the customer must remain
        // unapproved.
        QTest::newRow("refused by the database")
            << true << true << QStringList{u"是否确认审核吗？"_s, u"存盘失败，请检查原因！"_s} << 0;
    }

    void approval()
    {
        QFETCH(bool, answer);
        QFETCH(bool, refused);
        QFETCH(QStringList, messages);
        QFETCH(int, shbj);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedPending);
        QVERIFY(t.logIn({{u"B020"_s, AllRights}}));
        if (refused)
            QVERIFY(refuse(*t.db(), u"jmda"_s, u"UPDATE"_s));
        Opened<Tdnaddglfrm> w(kList);
        QVERIFY(w.get());
        QVERIFY(w->jmda->locate(u"code"_s, u"00000021"_s));
        test::MessageRecorder recorder;
        // The answer has to be set before the action is triggered, because the question is asked
        // during the trigger.
        recorder.answer(answer ? QMessageBox::Yes : QMessageBox::No);
        w->N_true->trigger();
        QCOMPARE(recorder.texts().mid(0, messages.size()), messages);
        QCOMPARE(recorder.texts().size(), messages.size());
        // Holds for the refused change as well: the row must not be left in edit state with an
        // approval the database did not take.
        QCOMPARE(w->jmda->state(), DataSet::State::Browse);
        // The customer keeps his number and every other column, and stays listed until the next search.
        QCOMPARE(count(*t.db(), u"SELECT shbj FROM jmda WHERE code = '00000021'"_s), shbj);
        QCOMPARE(rowCount(*t.db(), u"jmda"_s, u"code = '00000021' AND hm = '新装甲' AND zbxh = '0103000001'"_s), 1);
        QCOMPARE(w->jmda->value(u"code"_s).toString(), u"00000021"_s);
        // The list's own row must agree with the database, so after a refusal it shows 0 again and
        // not the attempted 1.
        QCOMPARE(w->jmda->value(u"shbj"_s).toInt(), shbj);
        // The unconfirmed and the refused case end here; what follows applies only to an approved
        // customer.
        if (shbj != 1)
            return;
        // Once approved: neither a second approval nor 修改; a double click still shows him.
        recorder.clear();
        w->N_true->trigger();
        QCOMPARE(recorder.texts(), QStringList{u"此记录已审核！"_s});
        recorder.clear();
        bool editorCame = false;
        {
            // This answerer lives in a scope of its own so that it is gone before the double click
            // below opens the editor for browse. The flag is declared outside because it is read
            // after the object has ended.
            ModalAnswer<Tdnaddeditfrm> editor([&](Tdnaddeditfrm *) { editorCame = true; }, AfterAnswer::Close, 300);
            w->cmd_edit->click();
            // An editor that doesn't come gives no signal to wait for. The event loop is kept
            // running for a while, so that one opened late would still set the flag before it is
            // read.
            QTest::qWait(350);
        }
        QVERIFY(!editorCame);
        QCOMPARE(recorder.texts(), QStringList{u"此记录已审核！"_s});
        ModalAnswer<Tdnaddeditfrm> browse([&](Tdnaddeditfrm *e) {
            QCOMPARE(e->main_dbf->state(), DataSet::State::Browse);
            QCOMPARE(e->new_->text(), u"00000021"_s);
        });
        w->DBGridEh1DblClick();
        QVERIFY(browse.came());
        // The new search asks for waiting customers again, and with shbj 1 this one no longer
        // belongs to them.
        w->getda->click();
        QVERIFY(!w->jmda->locate(u"code"_s, u"00000021"_s));
    }
};

// Supplies main() and the application object. The moc file included after it is needed because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestInstallations)
#include "test_installations.moc"
