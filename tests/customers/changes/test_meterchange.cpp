// Meter changes: the manage window's criteria, the approval state machine with its archive write, and
// the register window's look-ups, calibre defaults and required boxes.

#include "changeoffice.h"
#include "customers/changes/meterchange.h"
#include "platform/data/datasource.h"
#include "platform/data/money.h"
#include "platform/widgets/datagrid.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/testclock.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::changetest;

namespace {

// Name each test passes to Opened<Thbglfrm>; it spells the same class as the template argument, so
// the two have to change together.
const QString kList = u"Thbglfrm"_s;

// Reads the codes in row order, so a comparison checks the sorting as well as the selection. A
// closed data set gives the marker <closed> instead of an empty list; otherwise a query that never
// ran would pass the rows that expect no records.
QStringList listedCodes(const DataSet *ds)
{
    if (!ds->isActive())
        return {u"<closed>"_s};
    QStringList codes;
    for (int row = 0; row < ds->recordCount(); ++row)
        codes << ds->valueAt(row, u"code"_s).toString();
    return codes;
}

// Typing alone is not the whole gesture: the look-ups and zero filling these tests expect are
// checked after Return. Use retype by itself when a value should be left in the box without that
// key.
void enter(QWidget *box, const QString &text)
{
    retype(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The archive columns an approval may write, and those it must leave, of one customer.
QVariantMap archiveRow(Database &db, const QString &code)
{
    // A missing customer gives an empty map, so the comparison before and after still works for
    // 00000099, whose approval reports that there is no archive record.
    QSqlQuery q;
    if (!db.exec(u"SELECT sbxh, gsrq, xyqx, lxbh, hbrq, hbbz, sbno, byxzds, syxzds, sbcd, xyrq FROM jmda "
                 u"WHERE code = :c"_s,
                 {{u"c"_s, code}}, &q)
        || !q.next())
        return {};
    // The keys are lower-cased because the tests run on several databases, and the case in which a
    // driver reports column names may differ. Look values up by lower-case names only.
    QVariantMap row;
    for (int i = 0; i < q.record().count(); ++i)
        row.insert(q.record().fieldName(i).toLower(), q.value(i));
    return row;
}

// Goes through Money so that one comparison serves whatever type the driver or data set hands back
// for a numeric column.
double num(const QVariant &value)
{
    return Money::fromVariant(value).toDouble();
}

// Here count returns the selected value itself, the approval flag: 0 registered, 1 approved. It
// reads the table and not the window's list, and it needs one record per customer; once
// registerByNumber has added a second, that test selects by the initial reading instead.
int flagOf(Database &db, const QString &code)
{
    return count(db, u"SELECT shbj FROM hbjl WHERE code = :c"_s, {{u"c"_s, code}});
}

// Approve, un-approve, modify, delete and the double click act on the list's current record, so a
// test moves there first and checks the result. A code outside the listed dates cannot be found.
bool standOn(DataSet *ds, const QString &code)
{
    return ds->locate(u"code"_s, code);
}

// The value is part of the button's object name: 10 for both states, 0 for registered, 1 for
// approved. A click is used because it also emits the button's clicked signal, which setChecked
// would not.
void setRadio(Thbglfrm *w, int value)
{
    w->findChild<QRadioButton *>(u"cxRadioGroup1_"_s + QString::number(value))->click();
}

} // namespace

// Drives the manage window and the register window it opens against a freshly seeded database.
// Each window test fixes the clock, opens and logs in to the office, and only then opens the
// manage window, because the default dates and rights are in force from the start. Messages are
// answered and collected by a MessageRecorder, while a ModalAnswer handler works inside the
// register window. Outcomes are then checked in the tables, in the window's list, or in both, so a
// screen that disagrees with the database is noticed.
class TestMeterChange : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are Qt Test's global data: every test function runs once for each of them,
    // multiplied by its own data rows. SQL in this class therefore has to be valid on all the
    // dialects.
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerOnce(); }

    void opening()
    {
        // Fixed before the window opens, since the date boxes take their defaults from the current
        // day: today gives 12 June as the first day and today as the last.
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedChanges);
        QVERIFY(t.logIn({{u"B060"_s, AllRights}}));
        Opened<Thbglfrm> w(kList);
        QVERIFY(w.get());
        QCOMPARE(w->windowTitle(), u"换表资料管理"_s);
        QCOMPARE(w->rq1->date(), QDate(2024, 6, 12));
        QCOMPARE(w->rq2->date(), today());
        QCOMPARE(w->approvalFilter(), 10);
        QCOMPARE(w->code1->maxLength(), 8);
        // The last three days, by sequence number; the change late on the last day counts.
        QCOMPARE(listedCodes(w.list()),
                 (QStringList{u"00000001"_s, u"00000002"_s, u"00000004"_s, u"00000006"_s, u"00000099"_s}));
        // Compares pointers: the window works on the shared data set of customerLists, not on a
        // copy, so whatever changes that data set also changes what this window shows.
        QCOMPARE(w.list(), customerLists().hbjl);
        QStringList popup;
        // Hidden actions and separators are left out, so an approval command that exists but is
        // not offered fails the check below.
        for (const QAction *a : w->PopupMenu1->actions())
            if (a->isVisible() && !a->isSeparator())
                popup << a->text();
        // QStringList::contains matches whole entries, so 反审核 cannot stand in for a missing 审核.
        QVERIFY(popup.contains(u"审核"_s) && popup.contains(u"反审核"_s));
        QVERIFY(w->N_true->isEnabled() && w->N_untrue->isEnabled());
        // The reason column shows the text of the reason, not its number. The column is found by
        // field name, so moving it in the grid does not break the check.
        QCOMPARE(w->DBGridEh1->cellText(0, w->DBGridEh1->columnIndex(u"Tyymc"_s)), u"表坏"_s);
        QVERIFY(customerLists().ratesb->isActive() && customerLists().sblx->isActive());
    }

    // The keys of boxes and shown are object names of widgets. The boxes are filled before the
    // query; shown lists the texts expected afterwards, and an empty map checks none. zeroFill
    // goes into the setting syscs.Lauto, and approval picks the radio button.
    void criteria_data()
    {
        QTest::addColumn<bool>("zeroFill");
        QTest::addColumn<QVariantMap>("boxes");
        QTest::addColumn<int>("approval");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QVariantMap>("shown");

        const QDate june1(2024, 6, 1);
        // The default first day, 12 June, would hide customer 00000005, whose change is on 1 June.
        // The start is therefore moved back unless the row brings its own rq1.
        const auto from = [june1](QVariantMap m) {
            if (!m.contains(u"rq1"_s))
                m.insert(u"rq1"_s, june1);
            return m;
        };
        const QStringList all{u"00000001"_s, u"00000002"_s, u"00000004"_s, u"00000005"_s, u"00000006"_s,
                              u"00000099"_s};
        QTest::newRow("everything") << true << from({}) << 10 << all << QVariantMap{};
        QTest::newRow("registered only") << true << from({}) << 0
                                         << QStringList{u"00000001"_s, u"00000004"_s, u"00000005"_s, u"00000006"_s,
                                                        u"00000099"_s}
                                         << QVariantMap{};
        QTest::newRow("approved only") << true << from({}) << 1 << QStringList{u"00000002"_s} << QVariantMap{};
        // With filling on, 1 becomes 00000001, and an empty upper number takes the lower one, so a
        // single number selects a single customer instead of everything from there on.
        QTest::newRow("one number, filled") << true << from({{u"code1"_s, u"1"_s}}) << 10
                                            << QStringList{u"00000001"_s}
                                            << QVariantMap{{u"code1"_s, u"00000001"_s}, {u"code2"_s, u"00000001"_s}};
        // The upper number is still copied, but 1 stays as typed and equals no eight-digit code,
        // hence the empty list.
        QTest::newRow("one number, no fill") << false << from({{u"code1"_s, u"1"_s}}) << 10 << QStringList{}
                                             << QVariantMap{{u"code1"_s, u"1"_s}, {u"code2"_s, u"1"_s}};
        // The copying goes one way only: an upper number alone leaves the lower box blank, and the
        // list runs from the beginning up to and including 00000004.
        QTest::newRow("upper number only") << true << from({{u"code2"_s, u"00000004"_s}}) << 10
                                           << QStringList{u"00000001"_s, u"00000002"_s, u"00000004"_s}
                                           << QVariantMap{{u"code1"_s, QString()}};
        // Four digits name a book and are filled on the right to ten: 0102 becomes 0102000000 and
        // 0103 becomes 0103000000. Customer numbers, by contrast, are filled on the left.
        QTest::newRow("sequence books") << true << from({{u"zbxh1"_s, u"0102"_s}, {u"zbxh2"_s, u"0103"_s}}) << 10
                                        << QStringList{u"00000004"_s, u"00000005"_s, u"00000006"_s}
                                        << QVariantMap{{u"zbxh1"_s, u"0102000000"_s}, {u"zbxh2"_s, u"0103000000"_s}};
        QTest::newRow("one sequence number") << true << from({{u"zbxh1"_s, u"0101000002"_s}}) << 10
                                             << QStringList{u"00000002"_s}
                                             << QVariantMap{{u"zbxh2"_s, u"0101000002"_s}};
        // The quote has to reach the database as part of the name; put into the SQL text
        // unescaped, it would end the string literal.
        QTest::newRow("quote in the name") << true << from({{u"hm"_s, u"O'Neil"_s}}) << 10
                                           << QStringList{u"00000004"_s} << QVariantMap{};
        // The percent sign is matched as a character. Taken as a LIKE wildcard it would list all
        // six records instead of the one whose name contains it.
        QTest::newRow("percent in the name") << true << from({{u"hm"_s, u"%"_s}}) << 10
                                             << QStringList{u"00000005"_s} << QVariantMap{};
        QTest::newRow("part of the name") << true << from({{u"hm"_s, u"张"_s}}) << 10
                                          << QStringList{u"00000001"_s, u"00000004"_s} << QVariantMap{};
        QTest::newRow("reason") << true << from({{u"yybh"_s, u"02"_s}}) << 10 << QStringList{u"00000002"_s}
                                << QVariantMap{};
        // Criteria narrow each other: the only record with reason 02 is approved, so asking for
        // registered ones as well leaves nothing.
        QTest::newRow("reason and registered") << true << from({{u"yybh"_s, u"02"_s}}) << 0 << QStringList{}
                                               << QVariantMap{};
        QTest::newRow("first day inclusive") << true << QVariantMap{{u"rq1"_s, june1}, {u"rq2"_s, june1}} << 10
                                             << QStringList{u"00000005"_s} << QVariantMap{};
        // 00000006 was changed at 23:30. An upper bound at midnight at the start of the last day
        // would lose it, so the whole day has to count.
        QTest::newRow("last day whole") << true
                                        << QVariantMap{{u"rq1"_s, today()}, {u"rq2"_s, today()}} << 10
                                        << QStringList{u"00000006"_s} << QVariantMap{};
        // 2 to 11 June lies between the change on 1 June and the later ones. The expected empty
        // list differs from the <closed> marker, so the query must really have run.
        QTest::newRow("days without changes") << true
                                              << QVariantMap{{u"rq1"_s, QDate(2024, 6, 2)},
                                                             {u"rq2"_s, QDate(2024, 6, 11)}}
                                              << 10 << QStringList{} << QVariantMap{};
    }

    void criteria()
    {
        QFETCH(bool, zeroFill);
        QFETCH(QVariantMap, boxes);
        QFETCH(int, approval);
        QFETCH(QStringList, codes);
        QFETCH(QVariantMap, shown);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedChanges);
        // Stored before the log-in and before the window opens, so neither can start from the
        // earlier setting.
        QVERIFY(t->exec(u"UPDATE syscs SET Lauto = :on"_s, {{u"on"_s, int(zeroFill)}}));
        QVERIFY(t.logIn({{u"B060"_s, AllRights}}));
        Opened<Thbglfrm> w(kList);
        // The widget's type decides how the value goes in: a date, a look-up key or plain text. A
        // criterion with another kind of box needs its own branch, or its value would not be set.
        // A misspelt name stops the test with that name in the failure.
        for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
            QWidget *box = w->findChild<QWidget *>(it.key());
            QVERIFY2(box, qPrintable(it.key()));
            if (auto *date = qobject_cast<QDateEdit *>(box))
                date->setDate(it.value().toDate());
            else if (auto *lookup = qobject_cast<DbLookupComboBox *>(box))
                lookup->setKeyValue(it.value());
            else if (auto *line = qobject_cast<QLineEdit *>(box))
                line->setText(it.value().toString());
        }
        setRadio(w.get(), approval);
        w->getda->click();
        // The list keeps the order of sequence numbers, which here is the order of the numbers.
        QCOMPARE(listedCodes(w.list()), codes);
        // Read back only after the query, by which time the filling and the copying to the upper
        // box must be visible to the operator.
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            QCOMPARE(w->findChild<QLineEdit *>(it.key())->text(), it.value().toString());
    }

    // Each row is one transition: start record, command, answer to the question, then the exact
    // messages in order, the flag afterwards, and whether the archive row differs. 00000001 starts
    // registered and 00000002 approved.
    void approvalStates_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("archiveRefuses");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("flagAfter");
        QTest::addColumn<bool>("archiveChanged");

        const QString approved = u"此记录已审核！"_s;
        const QString ask = u"是否确认审核吗？"_s;
        QTest::newRow("approve") << u"00000001"_s << u"approve"_s << true << false << QStringList{ask} << 1 << true;
        QTest::newRow("approve, No") << u"00000001"_s << u"approve"_s << false << false << QStringList{ask} << 0
                                     << false;
        // The refusal comes alone, without the question: an approved record is turned away before
        // the operator is asked. Modify and delete behave the same way in the next two rows.
        QTest::newRow("approve approved") << u"00000002"_s << u"approve"_s << true << false << QStringList{approved}
                                          << 1 << false;
        QTest::newRow("modify approved") << u"00000002"_s << u"edit"_s << true << false << QStringList{approved} << 1
                                         << false;
        QTest::newRow("delete approved") << u"00000002"_s << u"delete"_s << true << false << QStringList{approved}
                                         << 1 << false;
        QTest::newRow("un-approve registered") << u"00000001"_s << u"unapprove"_s << true << false
                                               << QStringList{u"此记录尚未审核！"_s} << 0 << false;
        // The flag goes back to 0 while the archive is expected unchanged: un-approving does not
        // put the old meter back.
        QTest::newRow("un-approve") << u"00000002"_s << u"unapprove"_s << true << false
                                    << QStringList{u"是否确认反审核吗？"_s} << 0 << false;
        QTest::newRow("un-approve, No") << u"00000002"_s << u"unapprove"_s << false << false
                                        << QStringList{u"是否确认反审核吗？"_s} << 1 << false;
        // The question comes first and the checks follow a Yes, so both messages are expected. The
        // flag stays 0, as it also does when the customer is missing.
        QTest::newRow("no service life") << u"00000004"_s << u"approve"_s << true << false
                                         << QStringList{ask, u"请输入水表使用期限！"_s} << 0 << false;
        QTest::newRow("customer gone") << u"00000099"_s << u"approve"_s << true << false
                                       << QStringList{ask, u"此编号的用户档案资料不存在！"_s} << 0 << false;
        // The flag and the archive have to change together. When the archive refuses the update,
        // the flag must read 0 again, or the record would count as approved without its meter
        // having been written.
        QTest::newRow("archive write fails") << u"00000001"_s << u"approve"_s << true << true
                                             << QStringList{ask, u"存盘失败，请检查原因！"_s} << 0 << false;
    }

    void approvalStates()
    {
        QFETCH(QString, code);
        QFETCH(QString, action);
        QFETCH(bool, yes);
        QFETCH(bool, archiveRefuses);
        QFETCH(QStringList, messages);
        QFETCH(int, flagAfter);
        QFETCH(bool, archiveChanged);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedChanges);
        QVERIFY(t.logIn({{u"B060"_s, AllRights}}));
        // Makes updates of the archive table fail, after the log-in and before the command, so the
        // failure falls on the approval's own write.
        if (archiveRefuses)
            QVERIFY(refuse(*t.db(), u"jmda"_s, u"UPDATE"_s));
        Opened<Thbglfrm> w(kList);
        QVERIFY(standOn(w.list(), code));
        const QVariantMap before = archiveRow(*t.db(), code);
        // Counted so that a refused delete is shown to have removed nothing, whatever its message
        // said.
        const int records = rowCount(*t.db(), u"hbjl"_s);
        MessageRecorder m;
        m.setDefaultAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        // Stands ready for a register window that should not appear; the last check of this test
        // proves that a refused modify did not open it.
        test::ModalAnswer<Thbeditfrm> editor([](Thbeditfrm *) {});
        // The last branch takes every other word as delete, so a new action in the data needs a
        // branch of its own.
        if (action == u"approve")
            w->N_true->trigger();
        else if (action == u"unapprove")
            w->N_untrue->trigger();
        else if (action == u"edit")
            w->cmd_edit->click();
        else
            w->cmd_delete->click();
        // The save-failure message may carry further text, such as a cause that varies with the
        // database. It is cut to its fixed sentence; other messages are compared in full.
        QStringList texts;
        for (const MessageRequest &r : m.requests())
            texts << (r.text.contains(u"存盘失败"_s) ? u"存盘失败，请检查原因！"_s : r.text);
        QCOMPARE(texts, messages);
        // The flag is checked in the table and in the list, because a failed or declined approval
        // could leave the screen showing 1 while the table holds 0. The list must not be left in
        // edit state either.
        QCOMPARE(flagOf(*t.db(), code), flagAfter);
        QCOMPARE(w.list()->value(u"shbj"_s).toInt(), flagAfter);
        QVERIFY(!w.list()->isEditing());
        QCOMPARE(archiveRow(*t.db(), code) != before, archiveChanged);
        QCOMPARE(rowCount(*t.db(), u"hbjl"_s), records);
        QVERIFY(!editor.came());
    }

    // The approval writes the new meter into the archive, the initial reading becoming the current one;
    // un-approving leaves it there.
    void approvalWritesTheNewMeter()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedChanges);
        QVERIFY(t.logIn({{u"B060"_s, AllRights}}));
        // Gives the date of use a known value far from the change day, 14 June 2024, so that an
        // approval overwriting it would show.
        QVERIFY(t->exec(u"UPDATE jmda SET xyrq = :x WHERE code = '00000001'"_s, {{u"x"_s, QDate(2006, 5, 1)}}));
        Opened<Thbglfrm> w(kList);
        QVERIFY(standOn(w.list(), u"00000001"_s));
        // No answer is set here, so the recorder's default has to let the question through; the
        // later approval tests rely on this as well.
        MessageRecorder m;
        w->N_true->trigger();
        QVariantMap row = archiveRow(*t.db(), u"00000001"_s);
        QCOMPARE(row.value(u"sbxh"_s).toString(), u"25"_s);
        // Both date columns take the day of the change, not the day on which it is approved.
        QCOMPARE(Database::readDate(row.value(u"gsrq"_s)), QDate(2024, 6, 14));
        QCOMPARE(Database::readDate(row.value(u"hbrq"_s)), QDate(2024, 6, 14));
        QCOMPARE(row.value(u"xyqx"_s).toInt(), 6);
        QCOMPARE(row.value(u"lxbh"_s).toString(), u"LXS"_s);
        QCOMPARE(row.value(u"hbbz"_s).toInt(), 1);
        QCOMPARE(row.value(u"sbno"_s).toString(), u"NEW001"_s);
        QCOMPARE(row.value(u"byxzds"_s).toInt(), 5);
        // Last month's reading, the origin and the date of use stay.
        QCOMPARE(row.value(u"syxzds"_s).toInt(), 80);
        QCOMPARE(row.value(u"sbcd"_s).toString(), u"老厂"_s);
        QCOMPARE(Database::readDate(row.value(u"xyrq"_s)), QDate(2006, 5, 1));

        w->N_untrue->trigger();
        QCOMPARE(flagOf(*t.db(), u"00000001"_s), 0);
        // Compares with the row as read after the approval, not before it: all the columns read
        // must still describe the new meter.
        QCOMPARE(archiveRow(*t.db(), u"00000001"_s), row);
    }

    // A reading taken on the new meter before the change is approved stands: the approval writes the new
    // meter and keeps the archive's reading, and says which. A reading is on the new meter when dated
    // after the change day, or on that day as a meter-change reading (entered as 换表抄表, or carried from
    // a terminal with the note 换表); the old meter's last reading on that day is not, nor a row not read.
    void approvalAfterTheNewMetersReading_data()
    {
        // All bill rows belong to the same year and month in the table; only the reading date, the
        // way of entry, the note and the read mark vary. The outcome therefore depends on those
        // and not on the billing month.
        QTest::addColumn<QString>("code");       // 00000001 changed on 2024-06-14, 00000006 at 2024-06-15 23:30
        QTest::addColumn<QDateTime>("cbrq");     // the bill row's reading date
        QTest::addColumn<QString>("inputfs");
        QTest::addColumn<QString>("zt");
        QTest::addColumn<int>("cbbz");
        QTest::addColumn<bool>("kept");          // the archive keeps the row's reading 7; else the initial one
        const auto day = [](int month, int d) { return QDate(2024, month, d).startOfDay(); };
        QTest::newRow("approved before the next reading") << u"00000001"_s << day(5, 20) << u"1"_s << u"已抄"_s << 1
                                                          << false;
        // Same day as the 换表抄表 row below, but an ordinary reading: it belongs to the old meter, so
        // the archive takes the initial reading 5.
        QTest::newRow("the old meter's last reading on the change day")
            << u"00000001"_s << day(6, 14) << u"1"_s << u"已抄"_s << 1 << false;
        QTest::newRow("entered as 换表抄表 on the change day") << u"00000001"_s << day(6, 14) << u"2"_s << QString() << 1
                                                             << true;
        QTest::newRow("carried from a terminal as 换表") << u"00000001"_s << day(6, 14) << u"C"_s << u"换表"_s << 1
                                                        << true;
        QTest::newRow("read after the change day") << u"00000001"_s << day(6, 20) << u"1"_s << u"已抄"_s << 1 << true;
        QTest::newRow("read by a terminal the month after") << u"00000001"_s << day(7, 1) << u"C"_s << u"已抄"_s << 1
                                                           << true;
        // Dated after the change, yet cbbz is 0: a row nobody has read holds no reading to
        // protect.
        QTest::newRow("a generated row after the change, not read")
            << u"00000001"_s << day(7, 1) << u"1"_s << QString() << 0 << false;
        // Being marked as a meter-change reading is not enough; dated before the change day, it
        // does not count.
        QTest::newRow("a meter-change reading the day before") << u"00000001"_s << day(6, 13) << u"2"_s << QString()
                                                              << 1 << false;
        // The reading at 08:00 is earlier than the change at 23:30, yet it counts: the two are
        // compared by day. Comparing the times as well would overwrite the reading 7 with 5.
        QTest::newRow("changed late in the day, read as a change that morning")
            << u"00000006"_s << QDateTime(QDate(2024, 6, 15), QTime(8, 0)) << u"2"_s << QString() << 1 << true;
    }
    void approvalAfterTheNewMetersReading()
    {
        QFETCH(QString, code);
        QFETCH(QDateTime, cbrq);
        QFETCH(QString, inputfs);
        QFETCH(QString, zt);
        QFETCH(int, cbbz);
        QFETCH(bool, kept);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedChanges);
        QVERIFY(t.logIn({{u"B060"_s, AllRights}}));
        // The initial reading of the new meter is 5; the bill row's reading 7 is where the archive stands.
        QVERIFY(t->exec(u"UPDATE hbjl SET Nbyxzds = 5, xyqx = 6 WHERE code = :c"_s, {{u"c"_s, code}}));
        // Usage agrees with the readings, 7 - 0 = 7, and autoc is the opposite of cbbz: 0 for a
        // read row, 1 for one not read.
        QVERIFY(t->exec(u"INSERT INTO cb (code, cyear, cmonth, cbrq, syxzds, byxzds, sysl, inputfs, zt, cbbz, autoc) "
                        u"VALUES (:c, 2024, 6, :r, 0, 7, 7, :i, :zt, :b, :a)"_s,
                        {{u"c"_s, code}, {u"r"_s, cbrq}, {u"i"_s, inputfs}, {u"zt"_s, zt}, {u"b"_s, cbbz},
                         {u"a"_s, 1 - cbbz}}));
        // Brings the archive to the same state as the bill row, 0 and 7. Afterwards 7 means the
        // reading was kept and 5 that the initial one was written.
        QVERIFY(t->exec(u"UPDATE jmda SET syxzds = 0, byxzds = 7 WHERE code = :c"_s, {{u"c"_s, code}}));
        Opened<Thbglfrm> w(kList);
        QVERIFY(standOn(w.list(), code));
        MessageRecorder m;
        w->N_true->trigger();
        QStringList said{u"是否确认审核吗？"_s};
        // The notice appears only when the reading is kept. It names the customer and the day
        // without the time, so the 08:00 row gives 2024-06-15.
        if (kept)
            said << u"用户%1换表后已于%2抄表，水表行度保留为7，未改为新表初始行度5。"_s.arg(
                code, cbrq.date().toString(u"yyyy-MM-dd"_s));
        QCOMPARE(m.texts(), said);
        QCOMPARE(flagOf(*t.db(), code), 1);
        const QVariantMap row = archiveRow(*t.db(), code);
        QCOMPARE(row.value(u"byxzds"_s).toInt(), kept ? 7 : 5);
        QCOMPARE(row.value(u"syxzds"_s).toInt(), 0);
        // The new meter is written either way.
        QCOMPARE(row.value(u"sbno"_s).toString(), u"NEW001"_s);
        QCOMPARE(row.value(u"sbxh"_s).toString(), u"25"_s);
        QCOMPARE(row.value(u"hbbz"_s).toInt(), 1);
    }

    // Approved at another workstation after this window's list was read, and read since: the window's
    // approval is refused and writes nothing, so the archive keeps the new meter's reading.
    void approvedElsewhere()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedChanges);
        QVERIFY(t.logIn({{u"B060"_s, AllRights}}));
        Opened<Thbglfrm> w(kList);
        QVERIFY(standOn(w.list(), u"00000001"_s));
        // Done after the window has read its list, so the list still shows the record as
        // registered while the table already has it approved.
        QVERIFY(approveElsewhere(t.database().params(), meterChangeKind(), u"00000001"_s, true));
        // The new meter has since gone from 5 to 9. A second approval would put the initial
        // reading 5 back, which the check for 9 detects.
        QVERIFY(t->exec(u"UPDATE jmda SET syxzds = 5, byxzds = 9 WHERE code = '00000001'"_s));
        MessageRecorder m;
        w->N_true->trigger();
        // The question is still asked because the list is out of date; the refusal after it shows
        // that the approval looks at the stored flag and not only at the list. The refusal also
        // brings the list up to date.
        QCOMPARE(m.texts(), (QStringList{u"是否确认审核吗？"_s, u"此记录已审核！"_s}));
        QCOMPARE(archiveRow(*t.db(), u"00000001"_s).value(u"byxzds"_s).toInt(), 9);
        QCOMPARE(w.list()->value(u"shbj"_s).toInt(), 1);
        // Now that the list shows it, the window refuses before it asks.
        m.clear();
        w->N_true->trigger();
        QCOMPARE(m.texts(), QStringList{u"此记录已审核！"_s});
    }

    // Found by number: the customer's old meter and sequence number come along; a second record for one
    // customer is saved like the first.
    void registerByNumber()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedChanges);
        QVERIFY(t.logIn({{u"B060"_s, AllRights}}));
        Opened<Thbglfrm> w(kList);
        MessageRecorder m;
        // A failing QVERIFY or QCOMPARE inside the handler leaves only the lambda, and the test
        // goes on. The flag is set on the last line, so it shows that the handler ran to its end.
        bool checked = false;
        // Has to exist before cmd_new is clicked: the register window is modal, so the handler
        // does its work while that click is still in progress.
        test::ModalAnswer<Thbeditfrm> ed([&](Thbeditfrm *e) {
            QVERIFY(test::activate(e));
            QCOMPARE(e->EditMode, u"N"_s);
            QVERIFY(e->zbxh->isEnabled());
            // ClickFocus keeps the sequence number out of the Tab order: the box is usable but
            // reached with the mouse.
            QCOMPARE(e->zbxh->focusPolicy(), Qt::ClickFocus);
            DataSet *ds = e->main_dbf->dataSet();
            // The typed 1 is filled to 00000001, and the length label then shows 8.
            enter(e->new_, u"1"_s);
            QCOMPARE(e->new_->text(), u"00000001"_s);
            QCOMPARE(e->L_len->text(), u"8"_s);
            QCOMPARE(ds->value(u"hm"_s).toString(), u"张三"_s);
            QCOMPARE(num(ds->value(u"byxzds"_s)), 100);
            // Fields starting with o hold the old meter as the archive has it; sbxh, without the
            // o, is the calibre of the new one and is set further down.
            QCOMPARE(ds->value(u"osbxh"_s).toString(), u"15"_s);
            QCOMPARE(ds->value(u"olxbh"_s).toString(), u"LXS"_s);
            QCOMPARE(ds->value(u"osbno"_s).toString(), u"OLD001"_s);
            QCOMPARE(ds->value(u"zbxh"_s).toString(), u"0101000001"_s);
            QCOMPARE(ds->value(u"dz"_s).toString(), u"人民路1号"_s);
            QCOMPARE(ds->value(u"ozbrq"_s).toDate(), QDate(2006, 5, 1));
            QCOMPARE(e->zbxh->text(), u"0101000001"_s);
            // Choosing calibre 25 also fills the service life, 6, which is saved with the record
            // and checked in the table below.
            e->sbxh->setKeyValue(u"25"_s);
            QCOMPARE(num(ds->value(u"xyqx"_s)), 6);
            enter(e->nbyxzds, u"3"_s);
            e->cmd_save->click();
            checked = true;
        });
        w->cmd_new->click();
        QVERIFY(ed.came());
        QVERIFY(checked);
        QCOMPARE(m.texts(), QStringList{});
        // Two records now share the code, so the new one is told apart by its initial reading: 3
        // against the seeded 5. It starts with flag 0, whatever the state of the first.
        QCOMPARE(rowCount(*t.db(), u"hbjl"_s, u"code = '00000001'"_s), 2);
        QCOMPARE(count(*t.db(), u"SELECT shbj FROM hbjl WHERE code = '00000001' AND Nbyxzds = 3"_s), 0);
        QCOMPARE(count(*t.db(), u"SELECT xyqx FROM hbjl WHERE code = '00000001' AND Nbyxzds = 3"_s), 6);
    }

    void numberNotFound()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedChanges);
        QVERIFY(t.logIn({{u"B060"_s, AllRights}}));
        Opened<Thbglfrm> w(kList);
        MessageRecorder m;
        test::ModalAnswer<Thbeditfrm> ed([&](Thbeditfrm *e) {
            QVERIFY(test::activate(e));
            enter(e->new_, u"12345"_s);
            // Checked inside the handler, while the window is still open: the box is emptied and
            // the record's fields are null, so no trace of the failed look-up can be saved.
            QCOMPARE(m.texts(), QStringList{u"此编号的用户档案资料不存在！"_s});
            QCOMPARE(e->new_->text(), QString());
            QVERIFY(e->main_dbf->dataSet()->value(u"code"_s).isNull());
            QVERIFY(e->main_dbf->dataSet()->value(u"hm"_s).isNull());
        });
        w->cmd_new->click();
        QVERIFY(ed.came());
    }

    void lookUpBySequence_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code"); // empty: none found
        QTest::addColumn<QString>("shown");

        // 0301 is filled to 0301000000, which is the stored sequence number of customer 00000030.
        // The row without a match is filled the same way, finds nobody, and leaves the box empty.
        QTest::newRow("a book's four digits") << u"0301"_s << u"00000030"_s << u"0301000000"_s;
        QTest::newRow("a whole number") << u"0101000001"_s << u"00000001"_s << u"0101000001"_s;
        QTest::newRow("no such number") << u"0102"_s << QString() << QString();
    }

    // Found by sequence number: the number and the old meter, but not the old meter's date.
    void lookUpBySequence()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, shown);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedChanges);
        QVERIFY(t.logIn({{u"B060"_s, AllRights}}));
        Opened<Thbglfrm> w(kList);
        MessageRecorder m;
        test::ModalAnswer<Thbeditfrm> ed([&](Thbeditfrm *e) {
            // The window has to be active before keys are sent, and the check of
            // QApplication::focusWidget below needs it too.
            QVERIFY(test::activate(e));
            DataSet *ds = e->main_dbf->dataSet();
            enter(e->zbxh, typed);
            QCOMPARE(e->zbxh->text(), shown);
            // After a miss the cursor stays in the sequence box for another try. The return ends
            // the handler, not the test.
            if (code.isEmpty()) {
                QCOMPARE(m.texts(), QStringList{u"此编号用户资料不存在！"_s});
                QCOMPARE(QApplication::focusWidget(), e->zbxh);
                QVERIFY(ds->value(u"code"_s).isNull());
                return;
            }
            QCOMPARE(m.texts(), QStringList{});
            QCOMPARE(ds->value(u"code"_s).toString(), code);
            QCOMPARE(ds->value(u"zbxh"_s).toString(), shown);
            QVERIFY(!ds->value(u"osbno"_s).toString().isEmpty());
            QVERIFY(!ds->value(u"hm"_s).toString().isEmpty());
            // The look-up by number fills this date; this one leaves it null, so the two paths are
            // not interchangeable.
            QVERIFY(ds->value(u"ozbrq"_s).isNull());
        });
        w->cmd_new->click();
        QVERIFY(ed.came());
    }

    // A calibre of the list brings its price, origin and life; one the list lacks leaves them.
    void calibreDefaults()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedChanges);
        QVERIFY(t.logIn({{u"B060"_s, AllRights}}));
        Opened<Thbglfrm> w(kList);
        MessageRecorder m;
        test::ModalAnswer<Thbeditfrm> ed([&](Thbeditfrm *e) {
            DataSet *ds = e->main_dbf->dataSet();
            // The zeros before the choice prove that the price and life seen afterwards came from
            // the calibre.
            QCOMPARE(num(ds->value(u"xyqx"_s)), 0);
            QCOMPARE(num(ds->value(u"dj"_s)), 0.0);
            e->sbxh->setKeyValue(u"25"_s);
            QCOMPARE(num(ds->value(u"dj"_s)), 120.5);
            QCOMPARE(ds->value(u"sbcd"_s).toString(), u"宁波水表厂"_s);
            QCOMPARE(num(ds->value(u"xyqx"_s)), 6);
            // The box shows two decimals, 120.50, while the field holds 120.5.
            QCOMPARE(e->dj->text(), u"120.50"_s);
            // Set on the record itself, not through the box. 99 is not in the calibre list, so
            // price, origin and life keep the values that came with 25.
            ds->setValue(u"sbxh"_s, u"99"_s);
            QCOMPARE(num(ds->value(u"dj"_s)), 120.5);
            QCOMPARE(ds->value(u"sbcd"_s).toString(), u"宁波水表厂"_s);
            QCOMPARE(num(ds->value(u"xyqx"_s)), 6);
        });
        w->cmd_new->click();
        QVERIFY(ed.came());
    }

    void required_data()
    {
        QTest::addColumn<QString>("left");  // the box left empty
        QTest::addColumn<QString>("message"); // empty: saved

        QTest::newRow("number") << u"new"_s << u"用户编号不能为空！"_s;
        QTest::newRow("calibre") << u"sbxh"_s << u"水表口径不能为空！"_s;
        QTest::newRow("initial reading") << u"nbyxzds"_s << u"初始行度不能为空！"_s;
        // Calibre 32 brings a life of 0. That counts as filled here, so the record is saved
        // without a message; the approval makes its own check of the service life.
        QTest::newRow("service life 0 is filled") << u"xyqx"_s << QString();
    }

    void required()
    {
        QFETCH(QString, left);
        QFETCH(QString, message);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedChanges);
        QVERIFY(t.logIn({{u"B060"_s, AllRights}}));
        Opened<Thbglfrm> w(kList);
        const int records = rowCount(*t.db(), u"hbjl"_s);
        MessageRecorder m;
        test::ModalAnswer<Thbeditfrm> ed([&](Thbeditfrm *e) {
            QVERIFY(test::activate(e));
            // Every required box is filled except the one named in the row, so the message can
            // only be about that one. The names are object names: new is the widget behind the
            // member new_.
            if (left != u"new")
                enter(e->new_, u"00000003"_s);
            if (left != u"sbxh")
                e->sbxh->setKeyValue(u"32"_s); // a life of 0
            if (left != u"nbyxzds")
                enter(e->nbyxzds, u"0"_s);
            // Drops whatever was said while filling the boxes, so that only the messages of the
            // save are compared.
            m.clear();
            e->cmd_save->click();
        });
        w->cmd_new->click();
        QVERIFY(ed.came());
        QCOMPARE(m.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // An empty message means the save must add exactly one record; with a message the count
        // must not move.
        QCOMPARE(rowCount(*t.db(), u"hbjl"_s), records + (message.isEmpty() ? 1 : 0));
    }

    void aRefusedValueNamesItsBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");

        // The return type is written out so that the lambda yields a finished QString. Where Qt
        // builds strings with QStringBuilder, the sum would otherwise be an expression that refers
        // to temporaries already gone.
        const auto refused = [](const QString &caption, const QString &what) -> QString {
            return caption + u"的值“99999999999999999999”"_s + what;
        };
        // Twenty nines exceed even an unsigned 64-bit integer, so no integer type can hold the
        // value. The column gives the box's object name, while the message must use the caption.
        QTest::newRow("使用期限") << u"xyqx"_s << refused(u"使用期限"_s, u"不是有效的数值"_s);
        QTest::newRow("水表单价") << u"dj"_s << refused(u"水表单价"_s, u"不是有效的数值"_s);
        QTest::newRow("旧表底度") << u"byxzds"_s << refused(u"旧表底度"_s, u"不是有效的数值"_s);
        QTest::newRow("初始行度") << u"nbyxzds"_s << refused(u"初始行度"_s, u"不是有效的数值"_s);
    }

    // A value a box refuses stops 保存 with one message naming the box by its caption, not its column;
    // nothing is written and the operator corrects it where it was typed.
    void aRefusedValueNamesItsBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, message);
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedChanges);
        QVERIFY(t.logIn({{u"B060"_s, AllRights}}));
        Opened<Thbglfrm> w(kList);
        const int records = rowCount(*t.db(), u"hbjl"_s);
        MessageRecorder m;
        bool checked = false;
        test::ModalAnswer<Thbeditfrm> ed([&](Thbeditfrm *e) {
            QVERIFY(test::activate(e));
            // The required boxes get valid values first, so only the refused one can stop the
            // save.
            enter(e->new_, u"00000003"_s);
            e->sbxh->setKeyValue(u"32"_s);
            enter(e->nbyxzds, u"0"_s);
            auto *refusing = e->findChild<QLineEdit *>(box);
            QVERIFY(refusing);
            // Typed without Return, then the recorder is cleared: the message expected below has
            // to come from the save itself.
            retype(refusing, u"99999999999999999999"_s);
            m.clear();
            e->cmd_save->click();
            QCOMPARE(m.texts(), QStringList{message});
            QCOMPARE(rowCount(*t.db(), u"hbjl"_s), records);
            // The record stays in Insert state with the focus back in the refused box, so the
            // operator can correct it and save again without starting over.
            QCOMPARE(e->main_dbf->dataSet()->state(), DataSet::State::Insert);
            QCOMPARE(QApplication::focusWidget(), refusing);
            checked = true;
        });
        w->cmd_new->click();
        QVERIFY(ed.came());
        QVERIFY(checked);
        // Counted again after the window has closed, because closing must not store the unfinished
        // record either.
        QCOMPARE(rowCount(*t.db(), u"hbjl"_s), records);
    }

    // Opened on an approved record by a double click, the register window refuses 修改.
    void registerRefusesApproved()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, archivetest::seedOffice, seedChanges);
        QVERIFY(t.logIn({{u"B060"_s, AllRights}}));
        Opened<Thbglfrm> w(kList);
        QVERIFY(standOn(w.list(), u"00000002"_s));
        MessageRecorder m;
        test::ModalAnswer<Thbeditfrm> ed([&](Thbeditfrm *e) {
            // The window opens for viewing only, and the refused modify has to leave it so;
            // otherwise an approved record could be changed through this route, past the manage
            // window's own refusal.
            QVERIFY(!e->main_dbf->dataSet()->isEditing());
            e->cmd_edit->click();
            QCOMPARE(m.texts(), QStringList{u"此记录已审核！"_s});
            QVERIFY(!e->main_dbf->dataSet()->isEditing());
        });
        // The grid's signal is emitted directly instead of simulating mouse events, so the test
        // does not depend on where the row is drawn. It opens the list's current record, hence the
        // locate above.
        emit w->DBGridEh1->dblClick();
        QVERIFY(ed.came());
    }
};

// QTEST_MAIN supplies main with the application object that the widgets need. The moc include
// after it is required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestMeterChange)
#include "test_meterchange.moc"
