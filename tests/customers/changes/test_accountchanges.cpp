// The meter events and the account records: each kind registered, approved and, where it may be,
// un-approved with the customer's archive row checked; the state checks on entering a number; the
// number fill of the lists; and the refusals of bad input.

#include "accountoffice.h"
#include "customers/changes/accountrecords.h"
#include "customers/changes/meterevents.h"
#include "platform/data/datasource.h"
#include "platform/data/money.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/testclock.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::changetest;

namespace {

// Types the number as a user would and commits it with Return. The state checks look for their
// messages and for the customer's name right after this call, so the lookup has to be over when it
// returns.
void enter(QWidget *box, const QString &text)
{
    retype(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// An archive column of one customer as text: dates as days, numbers without decimals.
QString archived(Database &db, const QString &code, const QString &column)
{
    QSqlQuery q;
    if (!db.exec(u"SELECT "_s + column + u" FROM jmda WHERE code = :c"_s, {{u"c"_s, code}}, &q) || !q.next())
        return u"<none>"_s;
    const QVariant v = q.value(0);
    // Going through readDate and ISO text gives one form to compare, such as "2010-01-01", however
    // the database hands the date over.
    if (column == u"kfrq"_s)
        return Database::readDate(v).toString(Qt::ISODate);
    // Drops the decimals of a stored amount: 100.00 becomes "100". QString::number keeps six
    // significant digits by default, so a test value of a million or more would come back in
    // exponent form and not match.
    if (column == u"byxzds"_s || column == u"tbbz"_s || column == u"xhbz"_s)
        return QString::number(Money::fromVariant(v).toDouble());
    // Trimming keeps padding blanks out of the comparison; a null column reads as an empty string.
    return v.toString().trimmed();
}

// Builds a map of the same shape as the expected ones in the data tables, so a whole set of
// columns is compared at once. The values are strings, so expected values must be strings too: a
// QVariant holding the number 100 does not equal one holding "100".
QVariantMap archivedRow(Database &db, const QString &code, const QStringList &columns)
{
    QVariantMap row;
    for (const QString &c : columns)
        row.insert(c, archived(db, code, c));
    return row;
}

// The approve item: the category window approves through its own.
QAction *approveItem(TChangeManageForm *w)
{
    // categoryApproveRight finds N_true hidden in this window and N3 shown, so a test that runs
    // over several kinds has to get its item here instead of using N_true.
    if (auto *rate = qobject_cast<Trateglfrm *>(w))
        return rate->N3;
    return w->N_true;
}

// Registers one record of the window's kind through its register window: the number entered, then
// the boxes filled in the order given ("name=value"), then saved.
bool registerRecord(TChangeManageForm *w, const QString &code, const QStringList &boxes)
{
    // Stays false if a check inside the lambda fails, because QVERIFY there returns from the
    // lambda and not from registerRecord. The final result then turns false as well.
    bool saved = false;
    // The answer must be set up before cmd_new is clicked: the register window is modal, so the
    // click does not return until that window is done.
    test::ModalAnswer<TChangeRegisterForm> ed([&](TChangeRegisterForm *e) {
        QVERIFY(test::activate(e));
        // The number goes in before the boxes because the lookup may preset some of them, as
        // categoryPresets shows for new_yslb and new_pwlb. Filled in the other order, the test's
        // values could be overwritten.
        enter(e->new_, code);
        for (const QString &box : boxes) {
            // Splits at the first equals sign only: "edit=130" gives the name "edit" and the value
            // "130", and a value may itself contain an equals sign.
            const QString name = box.section(u'=', 0, 0);
            // The box called edit is reached through the window's member, the others by their Qt
            // object name. A misspelt name finds nothing and fails with that name in the message.
            QWidget *editor = name == u"edit"_s ? e->edit : e->findChild<QWidget *>(name);
            QVERIFY2(editor, qPrintable(name));
            fill(editor, box.section(u'=', 1));
        }
        e->cmd_save->click();
        // A save that went through takes the data set out of editing, while a refused one leaves
        // it there. refusedInput depends on this to get false for an empty name.
        saved = !e->main_dbf->dataSet()->isEditing();
    });
    w->cmd_new->click();
    return ed.came() && saved;
}

// What a test needs to reach one kind of change: the name its manage window is opened by and the
// right the user must hold for it.
struct KindWindows
{
    QString manage, right;
};

// Maps the kind names used in the data tables to their windows, built once on first use. A name
// that is not in the table gives empty strings through value(), so a new data row needs its kind
// listed here first.
const QHash<QString, KindWindows> &kinds()
{
    static const QHash<QString, KindWindows> k{
        {u"removal"_s, {u"Tcbglfrm"_s, u"B070"_s}},      {u"reinstallation"_s, {u"Tzbglfrm"_s, u"B080"_s}},
        {u"base reading"_s, {u"Tdsglfrm"_s, u"B100"_s}}, {u"suspension"_s, {u"Ttbglfrm"_s, u"B110"_s}},
        {u"resumption"_s, {u"Tfbglfrm"_s, u"B120"_s}},   {u"rename"_s, {u"Thmglfrm"_s, u"B030"_s}},
        {u"category"_s, {u"Trateglfrm"_s, u"B040"_s}},   {u"closure"_s, {u"Txhglfrm"_s, u"B050"_s}},
        {u"bank account"_s, {u"Thyhzhglfrm"_s, u"A110"_s}},
    };
    return k;
}

} // namespace

// The tests that open windows follow one pattern: fix the clock, open a freshly seeded office, log
// in with just the rights needed, then work the real windows and read the archive table directly.
// Nothing is carried from one test to the next.
class TestAccountChanges : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global data in Qt Test, so each test function runs again for every one
    // of them, multiplied by its own data rows.
    void initTestCase_data() { test::addDialects(); }
    // Has to run before any test opens a window, because the windows are asked for by name and
    // must be registered by then.
    void initTestCase() { registerOnce(); }

    // The keys of "before" decide which archive columns are compared, so "before" and "approved"
    // must name the same columns. A row with undoable false ends once the un-approve item is found
    // hidden.
    void approveAndUndo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QVariantMap>("before");
        QTest::addColumn<QVariantMap>("approved");
        QTest::addColumn<QString>("between"); // run between approving and un-approving
        QTest::addColumn<bool>("undoable");

        // The removal carries a final reading of 130, yet byxzds is expected to stay at 100:
        // approving a removal moves the meter status from 01 to 03 and leaves the archive's
        // reading alone.
        QTest::newRow("removal") << u"removal"_s << u"00000001"_s << QStringList{u"yy=表坏"_s, u"edit=130"_s}
                                 << QVariantMap{{u"sbztbh"_s, u"01"_s}, {u"byxzds"_s, u"100"_s}}
                                 << QVariantMap{{u"sbztbh"_s, u"03"_s}, {u"byxzds"_s, u"100"_s}} << QString()
                                 << false;
        // Starts from customer 00000003, whose status is already 03, because a reinstallation is
        // refused for a meter that was not removed (see stateChecks).
        QTest::newRow("reinstallation") << u"reinstallation"_s << u"00000003"_s << QStringList{u"yy=重装"_s}
                                        << QVariantMap{{u"sbztbh"_s, u"03"_s}}
                                        << QVariantMap{{u"sbztbh"_s, u"01"_s}} << QString() << false;
        QTest::newRow("base reading")
            << u"base reading"_s << u"00000001"_s << QStringList{u"edit=120"_s}
            << QVariantMap{{u"byxzds"_s, u"100"_s}} << QVariantMap{{u"byxzds"_s, u"120"_s}} << QString() << true;
        QTest::newRow("suspension") << u"suspension"_s << u"00000002"_s << QStringList{u"yy=外出"_s}
                                    << QVariantMap{{u"tbbz"_s, u"0"_s}, {u"sbztbh"_s, u"01"_s}}
                                    << QVariantMap{{u"tbbz"_s, u"1"_s}, {u"sbztbh"_s, u"02"_s}} << QString() << false;
        QTest::newRow("resumption") << u"resumption"_s << u"00000004"_s << QStringList{u"yy=回来"_s}
                                    << QVariantMap{{u"tbbz"_s, u"1"_s}, {u"sbztbh"_s, u"02"_s}}
                                    << QVariantMap{{u"tbbz"_s, u"0"_s}, {u"sbztbh"_s, u"01"_s}} << QString() << false;
        QTest::newRow("rename") << u"rename"_s << u"00000001"_s << QStringList{u"edit=张三丰"_s, u"yy=过户"_s}
                                << QVariantMap{{u"hm"_s, u"张三"_s}} << QVariantMap{{u"hm"_s, u"张三丰"_s}}
                                << QString() << true;
        QTest::newRow("category") << u"category"_s << u"00000001"_s
                                  << QStringList{u"new_yslb=2"_s, u"new_pwlb=2"_s, u"yy=改经营"_s}
                                  << QVariantMap{{u"yslb"_s, u"1"_s}, {u"pwlb"_s, u"1"_s}}
                                  << QVariantMap{{u"yslb"_s, u"2"_s}, {u"pwlb"_s, u"2"_s}} << QString() << true;
        // The closure changes the flag only, never the status.
        QTest::newRow("closure") << u"closure"_s << u"00000002"_s << QStringList{u"yy=拆迁"_s}
                                 << QVariantMap{{u"xhbz"_s, u"0"_s}, {u"sbztbh"_s, u"01"_s}}
                                 << QVariantMap{{u"xhbz"_s, u"1"_s}, {u"sbztbh"_s, u"01"_s}} << QString() << true;
        // Approving also moves kfrq to the fixed day, 2024-06-15, so un-approving has to bring
        // back the old date 2010-01-01 along with the bank, the account and the account name.
        QTest::newRow("bank account")
            << u"bank account"_s << u"00000002"_s
            << QStringList{u"new_yhbh=2"_s, u"new_yhzh=6227888"_s, u"new_kfmc=李四新"_s}
            << QVariantMap{{u"yhbh"_s, u"1"_s}, {u"yhzh"_s, u"6222001"_s}, {u"kfmc"_s, u"李四"_s},
                           {u"kfrq"_s, u"2010-01-01"_s}}
            << QVariantMap{{u"yhbh"_s, u"2"_s}, {u"yhzh"_s, u"6227888"_s}, {u"kfmc"_s, u"李四新"_s},
                           {u"kfrq"_s, u"2024-06-15"_s}}
            << QString() << true;
    }

    // Takes one record through its whole life and compares the archive row at four points: as
    // seeded, after registering, after approving and, where allowed, after un-approving.
    void approveAndUndo()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QStringList, boxes);
        QFETCH(QVariantMap, before);
        QFETCH(QVariantMap, approved);
        QFETCH(QString, between);
        QFETCH(bool, undoable);
        const KindWindows windows = kinds().value(kind);
        // Fixed before anything else, so that dates taken from the clock come out as 2024-06-15,
        // which the bank account row expects in kfrq.
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedAccounts);
        QVERIFY(t.logIn({{windows.right, AllRights}}));
        Opened<TChangeManageForm> w(windows.manage);
        QVERIFY(w.get());
        const QStringList columns = before.keys();
        // Proves the starting values first; without this, a seed that already held the approved
        // values would let the later comparisons pass for nothing.
        QCOMPARE(archivedRow(*t.db(), code, columns), before);
        MessageRecorder m;
        // The approve and un-approve items ask for confirmation, and Yes lets them go on.
        m.setDefaultAnswer(QMessageBox::Yes);
        QVERIFY(registerRecord(w.get(), code, boxes));
        QCOMPARE(m.texts(), QStringList{});
        // Registering must leave the archive as it was; the change takes effect on approval.
        QCOMPARE(archivedRow(*t.db(), code, columns), before);
        // Makes the new record the current one, since the flag read next and the approval both
        // concern the list's current record.
        QVERIFY(w.list()->locate(u"code"_s, code));
        QVERIFY(!w.list()->value(u"shbj"_s).toBool());

        approveItem(w.get())->trigger();
        // Finding the question and nothing after it also shows that the approval met no refusal.
        QCOMPARE(m.texts(), QStringList{u"是否确认审核吗？"_s});
        QVERIFY(w.list()->value(u"shbj"_s).toBool());
        QCOMPARE(archivedRow(*t.db(), code, columns), approved);
        if (!between.isEmpty())
            QVERIFY(t->exec(between));

        QCOMPARE(w->N_untrue->isVisible(), undoable);
        if (!undoable)
            return;
        // Empties the recorder so that the next comparison sees the un-approve question alone,
        // without the one from approving.
        m.clear();
        w->N_untrue->trigger();
        QCOMPARE(m.texts(), QStringList{w->kind().unapproveQuestion});
        QVERIFY(!w.list()->value(u"shbj"_s).toBool());
        QCOMPARE(archivedRow(*t.db(), code, columns), before);
    }

    // A reading taken since the correction was approved stands: un-approving clears the flag, keeps the
    // reading and says so, instead of moving the reading back past water already billed.
    void correctionUnapprovedAfterAReading()
    {
        // Traces one reading: 100 as seeded, 120 after approval, 150 written afterwards.
        // Un-approving finds 150 where the record had put 120, so going back to 100 is given up
        // and the message names all three values.
        const KindWindows windows = kinds().value(u"base reading"_s);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedAccounts);
        QVERIFY(t.logIn({{windows.right, AllRights}}));
        Opened<TChangeManageForm> w(windows.manage);
        QVERIFY(w.get());
        MessageRecorder m;
        m.setDefaultAnswer(QMessageBox::Yes);
        QVERIFY(registerRecord(w.get(), u"00000001"_s, {u"edit=120"_s}));
        QVERIFY(w.list()->locate(u"code"_s, u"00000001"_s));
        approveItem(w.get())->trigger();
        QCOMPARE(archived(*t.db(), u"00000001"_s, u"byxzds"_s), u"120"_s);
        // Written straight to the table, behind the open window, the way a later reading would
        // arrive. It differs from both 100 and 120, so either value being written back would show.
        QVERIFY(t->exec(u"UPDATE jmda SET byxzds = 150 WHERE code = '00000001'"_s));
        m.clear();
        w->N_untrue->trigger();
        QCOMPARE(m.texts(), (QStringList{w->kind().unapproveQuestion,
                                         u"用户00000001的水表行度已为150，不是此记录修改后的120：记录已取消审核，"
                                         u"水表行度保持为150，未改回100。"_s}));
        QVERIFY(!w.list()->value(u"shbj"_s).toBool());
        QCOMPARE(archived(*t.db(), u"00000001"_s, u"byxzds"_s), u"150"_s);
    }

    // A record approved (or un-approved) at another workstation after this window's list was read: the
    // window's approval is refused in its own words and writes nothing, so the archive keeps what was
    // changed since, and the list shows the record as it stands.
    void approvalMadeElsewhere_data()
    {
        // Each "between" statement sets the column to a value that a second approval or
        // un-approval would overwrite. For the base reading that is 150, against 100 before and
        // 120 after the correction, so a write by the refused window cannot go unnoticed.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("approve");   // what both workstations do
        QTest::addColumn<QString>("between"); // the archive changed after the other's approval
        QTest::addColumn<QVariantMap>("after");
        QTest::addColumn<bool>("deleted"); // the other deleted the record instead

        // The other workstation's approval sets the status to 03 and "between" puts it back to 01,
        // as if the meter had been fitted again. If this window approved a second time, the status
        // would read 03.
        QTest::newRow("removal approved twice")
            << u"removal"_s << u"00000001"_s << QStringList{u"yy=表坏"_s, u"edit=130"_s} << true
            << u"UPDATE jmda SET sbztbh = '01' WHERE code = '00000001'"_s
            << QVariantMap{{u"sbztbh"_s, u"01"_s}} << false;
        QTest::newRow("base reading approved twice")
            << u"base reading"_s << u"00000001"_s << QStringList{u"edit=120"_s} << true
            << u"UPDATE jmda SET byxzds = 150 WHERE code = '00000001'"_s
            << QVariantMap{{u"byxzds"_s, u"150"_s}} << false;
        QTest::newRow("base reading un-approved twice")
            << u"base reading"_s << u"00000001"_s << QStringList{u"edit=120"_s} << false
            << u"UPDATE jmda SET byxzds = 150 WHERE code = '00000001'"_s
            << QVariantMap{{u"byxzds"_s, u"150"_s}} << false;
        QTest::newRow("rename approved twice")
            << u"rename"_s << u"00000001"_s << QStringList{u"edit=张三丰"_s, u"yy=过户"_s} << true
            << u"UPDATE jmda SET hm = '张三峰' WHERE code = '00000001'"_s << QVariantMap{{u"hm"_s, u"张三峰"_s}} << false;
        QTest::newRow("bank account un-approved twice")
            << u"bank account"_s << u"00000002"_s
            << QStringList{u"new_yhbh=2"_s, u"new_yhzh=6227888"_s, u"new_kfmc=李四新"_s} << false
            << u"UPDATE jmda SET yhzh = '6229999' WHERE code = '00000002'"_s
            << QVariantMap{{u"yhzh"_s, u"6229999"_s}} << false;
        // Deleted there: said to be gone, taken out of the list, nothing written.
        QTest::newRow("removal deleted, then approved")
            << u"removal"_s << u"00000001"_s << QStringList{u"yy=表坏"_s, u"edit=130"_s} << true << QString()
            << QVariantMap{{u"sbztbh"_s, u"01"_s}} << true;
        // The record was approved here before it was deleted, so the archive holds 120 and must
        // keep it: with the record gone, un-approving may not restore 100.
        QTest::newRow("base reading deleted, then un-approved")
            << u"base reading"_s << u"00000001"_s << QStringList{u"edit=120"_s} << false << QString()
            << QVariantMap{{u"byxzds"_s, u"120"_s}} << true;
        QTest::newRow("bank account deleted, then un-approved")
            << u"bank account"_s << u"00000002"_s
            << QStringList{u"new_yhbh=2"_s, u"new_yhzh=6227888"_s, u"new_kfmc=李四新"_s} << false << QString()
            << QVariantMap{{u"yhzh"_s, u"6227888"_s}} << true;
    }

    // The window reads its list, the other side acts, and then the window repeats the same action
    // on its outdated record. What counts is that the state in the database decides, not the state
    // the list still shows.
    void approvalMadeElsewhere()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QStringList, boxes);
        QFETCH(bool, approve);
        QFETCH(QString, between);
        QFETCH(QVariantMap, after);
        QFETCH(bool, deleted);
        const KindWindows windows = kinds().value(kind);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedAccounts);
        QVERIFY(t.logIn({{windows.right, AllRights}}));
        Opened<TChangeManageForm> w(windows.manage);
        QVERIFY(w.get());
        MessageRecorder m;
        m.setDefaultAnswer(QMessageBox::Yes);
        QVERIFY(registerRecord(w.get(), code, boxes));
        QVERIFY(w.list()->locate(u"code"_s, code));
        // For the un-approve rows the record must first be approved, here and in the database, so
        // that both workstations have something to undo.
        if (!approve)
            approveItem(w.get())->trigger();
        QCOMPARE(w.list()->value(u"shbj"_s).toBool(), !approve);
        // The id and the count are taken while the record still exists; after a deletion they are
        // what shows that just this record left the list.
        const QVariant id = w.list()->value(u"id"_s);
        const int listed = w.list()->recordCount();

        if (deleted) {
            QVERIFY(t->exec(u"DELETE FROM "_s + w->kind().table + u" WHERE id = :id"_s, {{u"id"_s, id}}));
        } else {
            // Uses a second connection and a list of its own, so this window's list keeps the old
            // flag. Running "between" comes after it, because the other's approval writes the
            // archive too and would otherwise cover the value set there.
            QVERIFY(approveElsewhere(t.database().params(), w->kind(), code, approve));
            QVERIFY(t->exec(between));
        }
        m.clear();
        (approve ? approveItem(w.get()) : w->N_untrue)->trigger();
        // Three outcomes are told apart: the record is gone, it is already approved, or it is no
        // longer approved. The last wording belongs to the kind of change and is taken from it.
        const QString refusal = deleted ? u"此记录已不存在，已被其他用户删除！"_s
                                : approve ? u"此记录已审核！"_s
                                          : w->kind().notApprovedMessage;
        // The question still comes first, because the list looks unchanged to the user; the
        // refusal follows once Yes has been answered.
        QCOMPARE(m.texts(), (QStringList{approve ? u"是否确认审核吗？"_s : w->kind().unapproveQuestion, refusal}));
        QCOMPARE(archivedRow(*t.db(), code, after.keys()), after);
        if (deleted) {
            QCOMPARE(w.list()->recordCount(), listed - 1);
            QVERIFY(!w.list()->locate(u"id"_s, id));
        } else {
            // The list must now show the state the other workstation left: approved if both
            // approved, not approved if both un-approved.
            QCOMPARE(w.list()->value(u"shbj"_s).toBool(), approve);
        }
        // A refusal must not leave the list in the middle of an edit, or the next action would
        // start on a half-changed record.
        QVERIFY(!w.list()->isEditing());
    }

    // Each kind has one customer it refuses and one it accepts. Removal and suspension are judged
    // separately: 00000003 is refused for removal but accepted for suspension, and 00000004 the
    // other way round.
    void stateChecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal"); // empty: accepted

        QTest::newRow("removal of a removed meter") << u"removal"_s << u"00000003"_s << u"此编号的用户已拆表！"_s;
        QTest::newRow("removal while suspended") << u"removal"_s << u"00000004"_s << QString();
        QTest::newRow("reinstallation, not removed") << u"reinstallation"_s << u"00000001"_s
                                                      << u"此编号的用户没有拆表！"_s;
        QTest::newRow("reinstallation, removed") << u"reinstallation"_s << u"00000003"_s << QString();
        QTest::newRow("suspension, suspended") << u"suspension"_s << u"00000004"_s << u"此编号的用户已停表！"_s;
        QTest::newRow("suspension, meter removed") << u"suspension"_s << u"00000003"_s << QString();
        QTest::newRow("resumption, status 02 only") << u"resumption"_s << u"00000005"_s
                                                     << u"此编号的用户没有停表！"_s;
        QTest::newRow("resumption, suspended and removed") << u"resumption"_s << u"A0000009"_s << QString();
        QTest::newRow("closure, status closed") << u"closure"_s << u"00000007"_s << u"此编号的用户已销户！"_s;
        QTest::newRow("closure, flag set by an earlier closure") << u"closure"_s << u"00000006"_s << QString();
    }

    // Stops at the lookup: the number is entered and the reaction checked, with nothing saved. The
    // "checked" flag is set last in the lambda, so the test cannot pass if the checks were cut
    // short or never ran.
    void stateChecks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        const KindWindows windows = kinds().value(kind);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedAccounts);
        QVERIFY(t.logIn({{windows.right, AllRights}}));
        Opened<TChangeManageForm> w(windows.manage);
        MessageRecorder m;
        bool checked = false;
        test::ModalAnswer<TChangeRegisterForm> ed([&](TChangeRegisterForm *e) {
            QVERIFY(test::activate(e));
            enter(e->new_, code);
            DataSet *ds = e->main_dbf->dataSet();
            if (refusal.isEmpty()) {
                QCOMPARE(m.texts(), QStringList{});
                // An accepted number fills in the customer's name from the archive.
                QCOMPARE(ds->value(u"hm"_s).toString(), archived(*t.db(), code, u"hm"_s));
            } else {
                QCOMPARE(m.texts(), QStringList{refusal});
                // After a refusal the record must not carry the customer's name, and the cursor
                // must be back in the number box for another try. The cast gives QCOMPARE two
                // operands of the same type.
                QVERIFY(ds->value(u"hm"_s).isNull());
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->new_));
            }
            checked = true;
        });
        w->cmd_new->click();
        QVERIFY(ed.came());
        QVERIFY(checked);
    }

    // Suspended, then the meter removed, then supply resumed: supplied again without a reinstallation.
    void suspendRemoveResume()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedAccounts);
        QVERIFY(t.logIn({{u"B110"_s, AllRights}, {u"B070"_s, AllRights}, {u"B120"_s, AllRights}}));
        MessageRecorder m;
        m.setDefaultAnswer(QMessageBox::Yes);
        // The order matters. Suspension sets tbbz to 1 and the status to 02, removal moves the
        // status to 03, and resumption alone must bring them back to 0 and 01.
        for (const QString &kind : {u"suspension"_s, u"removal"_s, u"resumption"_s}) {
            Opened<TChangeManageForm> w(kinds().value(kind).manage);
            QVERIFY2(registerRecord(w.get(), u"00000002"_s, {u"yy=原因"_s}), qPrintable(kind));
            // N_true can be used directly because the category window is not among these three
            // kinds. There is no locate before it, so the record just saved has to be the list's
            // current one.
            w->N_true->trigger();
            QVERIFY2(w.list()->value(u"shbj"_s).toBool(), qPrintable(kind));
        }
        QCOMPARE(archived(*t.db(), u"00000002"_s, u"tbbz"_s), u"0"_s);
        QCOMPARE(archived(*t.db(), u"00000002"_s, u"sbztbh"_s), u"01"_s);
    }

    // The number on file is 00000123. Lists that always fill turn 123 into it and find one record;
    // the removal list obeys the setting, searches for 123 as typed and finds none.
    void numberFill_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("listed");

        QTest::newRow("suspension") << u"suspension"_s << u"00000123"_s << 1;
        QTest::newRow("resumption") << u"resumption"_s << u"00000123"_s << 1;
        QTest::newRow("closure") << u"closure"_s << u"00000123"_s << 1;
        QTest::newRow("removal follows the setting") << u"removal"_s << u"123"_s << 0;
    }

    // With the zero fill off, three digits in the lists that always fill find an eight-digit number.
    void numberFill()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        QFETCH(int, listed);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedAccounts);
        QVERIFY(t->exec(u"UPDATE syscs SET Lauto = 0"_s));
        // These three records share one table and one number and differ in lb. A list showing a
        // single record therefore also proves that it is narrowed to its own lb.
        for (int lb : {0, 3, 4})
            QVERIFY(t->exec(u"INSERT INTO dncbjl (code, hm, rq, shbj, lb) VALUES ('00000123', '某户', :d, 0, :lb)"_s,
                            {{u"d"_s, today()}, {u"lb"_s, lb}}));
        QVERIFY(t->exec(u"INSERT INTO dnxhjl (code, hm, rq, shbj) VALUES ('00000123', '某户', :d, 0)"_s,
                        {{u"d"_s, today()}}));
        const KindWindows windows = kinds().value(kind);
        QVERIFY(t.logIn({{windows.right, AllRights}}));
        Opened<TChangeManageForm> w(windows.manage);
        w->code1->setText(u"123"_s);
        w->getda->click();
        // The search writes the filled number back into the box, so the user sees what was really
        // looked for.
        QCOMPARE(w->code1->text(), shown);
        QCOMPARE(w.list()->recordCount(), listed);
    }

    // Saved for a number the archive lacks, with the message; the approval then changes nothing.
    void numberNotInArchive_data()
    {
        // Covers two kinds that save in spite of the missing customer. The warning comes once when
        // the number is entered or saved, and again when approval is tried, where it does stop the
        // change.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("rename") << u"rename"_s << QStringList{u"edit=新名"_s, u"yy=过户"_s};
        QTest::newRow("category") << u"category"_s << QStringList{u"new_yslb=2"_s, u"new_pwlb=2"_s, u"yy=改"_s};
    }

    void numberNotInArchive()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, boxes);
        const KindWindows windows = kinds().value(kind);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedAccounts);
        QVERIFY(t.logIn({{windows.right, AllRights}}));
        Opened<TChangeManageForm> w(windows.manage);
        MessageRecorder m;
        m.setDefaultAnswer(QMessageBox::Yes);
        QVERIFY(registerRecord(w.get(), u"00000077"_s, boxes));
        QCOMPARE(m.texts(), QStringList{u"此编号的用户档案资料不存在！"_s});
        QVERIFY(w.list()->locate(u"code"_s, u"00000077"_s));
        m.clear();
        approveItem(w.get())->trigger();
        QCOMPARE(m.texts(), (QStringList{u"是否确认审核吗？"_s, u"此编号的用户档案资料不存在！"_s}));
        QVERIFY(!w.list()->value(u"shbj"_s).toBool());
        // Counts in the table itself, because the list alone could show an unapproved record while
        // the database held an approved one.
        QCOMPARE(rowCount(*t.db(), w->kind().table, u"shbj = 1"_s), 0);
    }

    // Saved without touching the presets, a category change approves the current values again.
    void categoryPresets()
    {
        // Only the reason is filled in, so the new categories 2 and 1 come from the presets.
        // Because the two values differ, a mix-up between yslb and pwlb would show.
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedAccounts);
        QVERIFY(t.logIn({{u"B040"_s, AllRights}}));
        Opened<Trateglfrm> w(u"Trateglfrm"_s);
        MessageRecorder m;
        m.setDefaultAnswer(QMessageBox::Yes);
        QVERIFY(registerRecord(w.get(), u"00000007"_s, {u"yy=复核"_s}));
        QCOMPARE(w.list()->value(u"new_yslb"_s).toString(), u"2"_s);
        QCOMPARE(w.list()->value(u"new_pwlb"_s).toString(), u"1"_s);
        w->N3->trigger();
        QVERIFY(w.list()->value(u"shbj"_s).toBool());
        QCOMPARE(archived(*t.db(), u"00000007"_s, u"yslb"_s), u"2"_s);
        QCOMPARE(archived(*t.db(), u"00000007"_s, u"pwlb"_s), u"1"_s);
    }

    // The second row still contains the letters "true" inside "untrue", so it also checks that a
    // right is matched as a whole word and not as part of another.
    void categoryApproveRight_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("with the approve right") << u"run,true"_s << true;
        QTest::newRow("without it") << u"run,untrue"_s << false;
    }

    // A missing approve right greys the item out but does not hide it: N3 is visible in both rows.
    // N_true stays hidden whichever rights the user has.
    void categoryApproveRight()
    {
        QFETCH(QString, rights);
        QFETCH(bool, enabled);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedAccounts);
        QVERIFY(t.logIn({{u"B040"_s, rights}}));
        Opened<Trateglfrm> w(u"Trateglfrm"_s);
        QVERIFY(!w->N_true->isVisible());
        QVERIFY(w->N3->isVisible());
        QCOMPARE(w->N3->isEnabled(), enabled);
        QVERIFY(w->N_untrue->isVisible());
    }

    void refusedInput()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedAccounts);
        QVERIFY(t.logIn({{u"B030"_s, AllRights}, {u"A110"_s, AllRights}}));
        MessageRecorder m;
        {
            // The inner block closes this window before the next one opens. With no new name
            // given, the save is refused, registerRecord returns false and the table stays empty.
            Opened<TChangeManageForm> w(u"Thmglfrm"_s);
            QVERIFY(!registerRecord(w.get(), u"00000001"_s, {u"yy=过户"_s}));
            QCOMPARE(m.texts(), QStringList{u"新用户名不能为空！"_s});
            QCOMPARE(rowCount(*t.db(), u"dnhmjl"_s), 0);
        }
        Opened<TChangeManageForm> w(u"Thyhzhglfrm"_s);
        bool checked = false;
        test::ModalAnswer<Thyhzheditfrm> ed([&](Thyhzheditfrm *e) {
            QVERIFY(test::activate(e));
            enter(e->new_, u"00000002"_s);
            // Forty digits go in and thirty remain, so the box itself cuts an account number that
            // is too long and no message is involved.
            retype(e->new_yhzh, QString(40, u'6'));
            QCOMPARE(e->new_yhzh->text(), QString(30, u'6'));
            checked = true;
        });
        w->cmd_new->click();
        QVERIFY(ed.came() && checked);
    }
};

// Creates the QApplication that widgets need and runs the class. The .moc include below is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestAccountChanges)
#include "test_accountchanges.moc"
