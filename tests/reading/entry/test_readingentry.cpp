// 手工输入抄表数据 driven as the clerk drives it: numbers typed and left, readings typed, 保存 pressed;
// the bill rows and the archive checked in the database.

#include "reading/readingoffice.h"

#include "platform/data/procedure_registry.h"
#include "platform/ini/inifile.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/datagrid.h"
#include "reading/entry/readingentry.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/testclock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::readingtest;

// Drives the reading-entry window through its own boxes and buttons against a seeded office
// database, then checks the messages, the focus, the bill row in cb and the customer's archive row
// in jmda. A test fixes the clock, opens and seeds the database, logs in and opens the window, in
// that order. Typing a number loads the customer into the window's tmpcb row, typing a reading
// computes the bill there, and the save button writes the bill and moves the archive. The window's
// state letter ties the steps together: T waits for a number, N holds a new row, M holds a row
// that already exists in cb.
Q_DECLARE_METATYPE(QList<QMessageBox::StandardButton>)

namespace {

using Answers = QList<QMessageBox::StandardButton>;

// Calls crea_cb for February 2013, which prepares unread bill rows for the seeded customers. It is
// used either as a second seeding step when the office is opened or directly afterwards, but in
// both cases after seedOffice, since the rows are made from the customers. Its result must be
// checked: a test that expects state M has no row to open without it.
bool generateFebruary(Database &db)
{
    return ProcedureRegistry::instance().call(db, u"crea_cb"_s,
                                              ProcParams({{u"Mcbrq"_s, QDate(2013, 2, 1)},
                                                          {u"cyear"_s, 2013},
                                                          {u"cmonth"_s, 2},
                                                          {u"jbr"_s, u"T0001"_s}}));
}

// Types a number and leaves the box with Enter, as the clerk does; the customer is loaded then.
void enterNumber(Thandfrm *w, const QString &typed)
{
    // The box text is replaced and then left with Return, because the customer is loaded on
    // leaving the box and not while typing. Pending events are run before returning, so that the
    // caller's checks see the window after it has reacted.
    test::retype(w->code, typed);
    QTest::keyClick(w->code, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Types the current reading and leaves the box with Enter (the bill follows).
void enterReading(Thandfrm *w, const QString &reading)
{
    // This needs a customer loaded by enterNumber first, as the bill is computed from the previous
    // reading and prices held in tmpcb.
    test::retype(w->byxzds, reading);
    QTest::keyClick(w->byxzds, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// What the window said, with what the database answered below each message.
QString said(const test::MessageRecorder &m)
{
    // The joined text serves as the failure message of checks that expect silence, so a refused
    // save shows the database's own error in the test log and not just a count that differs.
    QStringList all;
    for (const MessageRequest &r : m.requests())
        all.append(r.detail.isEmpty() ? r.text : r.text + u" ("_s + r.detail + u')');
    return all.join(u'|');
}

// The display text is compared, not the stored value, so the field's formatting is part of what is
// tested: a tier volume shows as 9.00 while a fee of 34 shows without decimals.
QString shown(DataSet *ds, const QString &field)
{
    return ds->field(field)->displayText();
}

Money amount(DataSet *ds, const QString &field)
{
    return ds->field(field)->asMoney();
}

// Reads one column of the customer's archive row as text. The column name is put straight into the
// statement and so must be a plain column of jmda, while the code is bound as a parameter. The raw
// value is converted by the schema's column definition first, so one expected string can serve
// each database dialect, and a date with time is cut to its ISO day.
QString archive(Database &db, const QString &code, const QString &column)
{
    const QVariant v = db.scalar(u"SELECT "_s + column + u" FROM jmda WHERE code = :c"_s, {{u"c"_s, code}});
    const ColumnDef *def = SchemaRegistry::instance().table(u"jmda"_s)->column(column);
    const QVariant typed = def ? typedValue(*def, v) : v;
    if (typed.metaType().id() == QMetaType::QDateTime)
        return typed.toDateTime().date().toString(Qt::ISODate);
    return typed.toString();
}

// A System.ini beside the program that switches the plausibility questions off, while it lives.
class NoReadingCheck
{
public:
    // The object must exist before the window is opened, because the setting shows up as the state
    // of the window's PDXCHK box at opening. PDXCHK=1 means that the box is checked and the
    // questions about large and small volumes are left out.
    NoReadingCheck()
    {
        m_previous = Database::programFolder();
        QFile ini(m_dir.filePath(u"System.ini"_s));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[CBset]\r\nPDXCHK=1\r\n");
        // Closing the file writes its buffered content to disk before the program folder is
        // pointed at it.
        ini.close();
        Database::setProgramFolder(m_dir.path());
    }
    // The destructor's body runs before the members are destroyed, so the former folder is back in
    // place before the temporary one is deleted.
    ~NoReadingCheck() { Database::setProgramFolder(m_previous); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace

// Each test function opens its own database and window, so nothing carries over from one test to
// the next.
class TestReadingEntry : public QObject
{
    Q_OBJECT
private slots:
    // Rows added in initTestCase_data are global test data in Qt: each test function, with each of
    // its own rows, runs once per dialect added here.
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerOnce(); }

    // The number is left-filled, then upper-cased; customers the office cannot bill are refused.
    void loadingCustomers_data()
    {
        // An empty code stands for a refused customer: the number box must then be empty again and
        // the state must still be T. An accepted customer gives state N and no message.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("digits are left-filled") << u"1"_s << u"00000001"_s << u"N"_s << QString();
        QTest::newRow("filled first, then upper-cased") << u"ab12"_s << u"0000AB12"_s << u"N"_s << QString();
        QTest::newRow("unknown number") << u"99"_s << QString() << u"T"_s << u"此编号用户资料不存在！"_s;
        QTest::newRow("no water-use category")
            << u"6"_s << QString() << u"T"_s << u"此编号的用水性质没设置 , 请修改用户档案资料"_s;
        QTest::newRow("no sewage class") << u"7"_s << QString() << u"T"_s
                                         << u"此编号的污处费类别没设置 , 请修改用户档案资料"_s;
        QTest::newRow("no calibre") << u"8"_s << QString() << u"T"_s << u"此编号的水表口径没设置 , 请修改用户档案资料"_s;
    }

    void loadingCustomers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, state);
        QFETCH(QString, message);
        // The clock is fixed before the window is opened, since the window proposes its reading
        // date from it. The expected period 2013-02 and the 31 days both rest on that day.
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        QVERIFY(w);
        QCOMPARE(w->entryState(), u"T"_s);
        QCOMPARE(w->code->maxLength(), 8);
        test::MessageRecorder m;
        enterNumber(w.get(), typed);
        // The length label follows the text the window leaves in the box, not what was typed: 8
        // after "1" has been filled to 00000001, and 0 after a refusal has emptied it.
        QCOMPARE(w->L_len->text(), QString::number(w->code->text().size()));
        QCOMPARE(w->entryState(), state);
        QCOMPARE(w->tmpcb->value(u"code"_s).toString(), code);
        QCOMPARE(w->code->text(), code);
        QCOMPARE(m.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            // The check is retried for a while, because the focus may come back to the number box
            // only after further turns of the event loop.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->code));
            // Nothing can be saved for him.
            w->cmd_save->click();
            QCOMPARE(rowCount(*t.db(), u"cb"_s), 0);
        } else {
            QCOMPARE(w->tmpcb->value(u"cyear"_s).toInt(), 2013);
            QCOMPARE(w->tmpcb->value(u"cmonth"_s).toInt(), 2);
            QCOMPARE(w->tmpcb->value(u"zt"_s).toString(), u"已抄"_s);
            // The days run from the customer's previous reading on 2013-01-01 to the reading date
            // 2013-02-01.
            QCOMPARE(w->ysts->text(), u"31"_s);
        }
    }

    // A plain and a tiered bill as the bill computation gives them; the archive moves forward and the
    // next customer is proposed.
    void bills_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QStringList>("expected"); // field=value as shown
        QTest::addColumn<QString>("next");
        // The daily volume kept in the archive is a whole number with the fraction dropped: 17
        // over 31 days is 0.55 and gives 0, 40 over 31 days is 1.29 and gives 1.
        QTest::addColumn<QString>("rysl");
        // The previous reading is 100, so 117 gives a volume of 17. At 2.00 the water fee is 34,
        // at 0.80 the sewage fee is 13.6, and together they make 47.6.
        QTest::newRow("plain") << u"1"_s << u"117"_s
                               << QStringList{u"ysds=17"_s, u"sysl=17"_s, u"sfje=34"_s, u"pwje=13.6"_s, u"wwf=0"_s,
                                              u"qt1=0"_s, u"zje=47.6"_s}
                               << u"00000002"_s << u"0"_s;
        // 31 days scale the bounds 20 and 30 to 20.6667 and 31.
        QTest::newRow("tiered, 31 days")
            << u"2"_s << u"540"_s
            << QStringList{u"sysl=40"_s, u"j1sl=20.67"_s, u"j2sl=10.33"_s, u"j3sl=9.00"_s, u"j1bl=1"_s, u"j2bl=1.5"_s,
                           u"j3bl=2"_s, u"sfje=108.33"_s, u"pwje=28.8"_s, u"wwf=12"_s, u"zje=149.13"_s}
            << u"00000003"_s << u"1"_s;
    }

    void bills()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reading);
        QFETCH(QStringList, expected);
        QFETCH(QString, next);
        QFETCH(QString, rysl);
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        Database &db = *t.db();
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        test::MessageRecorder m;
        enterNumber(w.get(), typed);
        // Return is expected to carry the clerk from the number to the reading and from there to
        // the save button, so a plain bill can be entered without the mouse.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->byxzds));
        enterReading(w.get(), reading);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->cmd_save));
        // Each pair is split at its equals sign into the field name and the text the field must
        // show.
        for (const QString &pair : expected)
            QVERIFY2(shown(w->tmpcb, pair.section(u'=', 0, 0)) == pair.section(u'=', 1),
                     qPrintable(pair + u" shows "_s + shown(w->tmpcb, pair.section(u'=', 0, 0))));
        // The code and the total are taken from the row before saving, because a successful save
        // empties the window for the next customer and they could no longer be read from it.
        const QString code = w->tmpcb->value(u"code"_s).toString();
        const Money zje = amount(w->tmpcb, u"zje"_s);

        // Enter on the focused button saves.
        QTest::keyClick(w->cmd_save, Qt::Key_Return);
        QVERIFY2(m.texts().isEmpty(), qPrintable(said(m)));
        const QVariantMap row = billRow(db, u"code = :c"_s, {{u"c"_s, code}});
        // The stored total is read back with four decimals, so 47.6 is expected as 47.6000.
        QCOMPARE(row.value(u"zje"_s).toString(), zje.toString(4));
        // In this column 0 is a bill still to be paid; the other tests use 1 for paid, 3 for
        // nothing to pay and 9 for written off.
        QCOMPARE(row.value(u"yjbz"_s).toString(), u"0"_s);
        QCOMPARE(row.value(u"cbbz"_s).toString(), u"1"_s);
        QCOMPARE(row.value(u"autoc"_s).toString(), u"0"_s);
        QCOMPARE(row.value(u"jby"_s).toString(), u"T0001"_s);
        QCOMPARE(row.value(u"cbrq"_s).toString(), u"2013-02-01T00:00:00"_s);
        QCOMPARE(row.value(u"byxzds"_s).toString(), reading);
        QCOMPARE(archive(db, code, u"byxzds"_s), reading);
        // The archive takes its previous reading and its last volume from the bill just saved, so
        // both are compared with that row and not with constants. The last volume matters later,
        // as the next reading's plausibility is judged against it.
        QCOMPARE(archive(db, code, u"syxzds"_s), row.value(u"syxzds"_s).toString());
        QCOMPARE(archive(db, code, u"syxd"_s), row.value(u"sysl"_s).toString());
        QCOMPARE(archive(db, code, u"cbrq"_s), u"2013-02-01"_s);
        QCOMPARE(archive(db, code, u"cyear"_s), u"2013"_s);
        QCOMPARE(archive(db, code, u"cmonth"_s), u"2"_s);
        QCOMPARE(archive(db, code, u"rysl"_s), rysl);
        // The next customer waits in the number box.
        QCOMPARE(w->entryState(), u"T"_s);
        QCOMPARE(w->code->text(), next);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->code));
    }

    // A generated row read in the entry holds the same bill as a row prepared there for the same
    // customer: 00000012 is 00000002's closed twin, who got no generated row.
    void generatedRowGivesTheSameBill()
    {
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice, generateFebruary);
        Database &db = *t.db();
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        test::MessageRecorder m;
        // The dialog of existing rows is not expected here. Should it open, this answer closes it,
        // so the test goes on to fail at the check below and does not hang in a modal window.
        test::ModalAnswer<Thand1frm> dialog([](Thand1frm *d) { d->cmd_exit->click(); });
        enterNumber(w.get(), u"2"_s);
        QCOMPARE(w->entryState(), u"M"_s);
        // A generated row that is still unread opens without the dialog and puts the focus on the
        // reading date. A row chosen in the dialog starts at the previous reading instead, as
        // existingRows checks.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->cbrq));
        enterReading(w.get(), u"540"_s);
        w->cmd_save->click();
        enterNumber(w.get(), u"12"_s);
        QCOMPARE(w->entryState(), u"N"_s);
        enterReading(w.get(), u"540"_s);
        w->cmd_save->click();
        QVERIFY(!dialog.came());
        QVERIFY2(m.texts().isEmpty(), qPrintable(said(m)));

        // Saving must update the generated row in place; a second row for the customer would bill
        // him twice for the period.
        QCOMPARE(rowCount(db, u"cb"_s, u"code = '00000002'"_s), 1);
        QVariantMap generated = billRow(db, u"code = '00000002'"_s);
        QVariantMap fresh = billRow(db, u"code = '00000012'"_s);
        // The differences that are meant to exist are checked one by one before they are taken out
        // of the comparison: autoc tells a generated row from an entered one, and zt is filled
        // only on the row prepared in the window.
        QCOMPARE(generated.value(u"autoc"_s).toString(), u"1"_s);
        QCOMPARE(fresh.value(u"autoc"_s).toString(), u"0"_s);
        QCOMPARE(generated.value(u"zt"_s).toString(), QString());
        QCOMPARE(fresh.value(u"zt"_s).toString(), u"已抄"_s);
        QCOMPARE(generated.value(u"zje"_s).toString(), u"149.1300"_s);
        // Besides what tells them apart, each has his own number and meter position.
        for (const QString &c : {u"id"_s, u"code"_s, u"zbxh"_s, u"autoc"_s, u"zt"_s}) {
            generated.remove(c);
            fresh.remove(c);
        }
        // Both maps come from the same table, so going through the columns of one covers the
        // other. The failure text names the column and both values.
        for (auto it = generated.cbegin(); it != generated.cend(); ++it)
            QVERIFY2(fresh.value(it.key()) == it.value(),
                     qPrintable(it.key() + u": generated "_s + it.value().toString() + u", entered "_s
                                + fresh.value(it.key()).toString()));
    }

    // The days box follows the previous reading date the window shows: nothing while the row has none
    // (not the days since the calendar's day 0), the generated row's own period once it is opened.
    void daysOfThePeriod()
    {
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice, generateFebruary);
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        // Before any customer is loaded the row has no previous date, so the days box must be
        // empty and not show a number computed from an invalid date.
        QVERIFY(w->tmpcb->field(u"scbrq"_s)->isNull());
        QCOMPARE(w->ysts->text(), QString());
        test::MessageRecorder m;
        enterNumber(w.get(), u"2"_s);
        QCOMPARE(w->entryState(), u"M"_s);
        const QDate previous = w->tmpcb->field(u"scbrq"_s)->asDateTime().date();
        QVERIFY(previous.isValid());
        QCOMPARE(w->scbrq->date(), previous);
        // The expected days are computed from the two dates the window holds, so the check does
        // not depend on which previous date the generating procedure wrote.
        QCOMPARE(w->ysts->text(), QString::number(previous.daysTo(w->cbrq->value())));
        enterReading(w.get(), u"540"_s);
        w->cmd_save->click();
        QVERIFY2(m.texts().isEmpty(), qPrintable(said(m)));
        // The next customer is proposed on an empty row.
        QCOMPARE(w->entryState(), u"T"_s);
        QCOMPARE(w->ysts->text(), QString());
    }

    // Saving a generated row sets its state from its total; so does any row that owed nothing.
    void stateOfTheSavedRow_data()
    {
        QTest::addColumn<bool>("generated");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("zje");
        QTest::addColumn<QString>("yjbz");
        // Customer 3 has a previous reading of 0, so a reading of 0 means no volume. His
        // sanitation charge of 30 is still owed, which leaves the bill unpaid (0). Customer 1 at
        // 100, his previous reading, owes nothing at all and gets 3.
        QTest::newRow("generated, no volume, a fixed sanitation charge")
            << true << u"3"_s << u"0"_s << u"30.0000"_s << u"0"_s;
        QTest::newRow("generated, nothing to pay") << true << u"1"_s << u"100"_s << u"0.0000"_s << u"3"_s;
        QTest::newRow("entered, nothing to pay") << false << u"1"_s << u"100"_s << u"0.0000"_s << u"3"_s;
        QTest::newRow("entered, a fixed sanitation charge") << false << u"3"_s << u"0"_s << u"30.0000"_s << u"0"_s;
    }

    void stateOfTheSavedRow()
    {
        QFETCH(bool, generated);
        QFETCH(QString, typed);
        QFETCH(QString, reading);
        QFETCH(QString, zje);
        QFETCH(QString, yjbz);
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        Database &db = *t.db();
        // The rows are generated before the number is typed, since the window looks for an
        // existing row when it loads the customer. That decides between state M and state N below.
        if (generated)
            QVERIFY(generateFebruary(db));
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        test::MessageRecorder m; // every question answered Yes
        enterNumber(w.get(), typed);
        QCOMPARE(w->entryState(), generated ? u"M"_s : u"N"_s);
        enterReading(w.get(), reading);
        w->cmd_save->click();
        QVERIFY(m.contains(u"此用户本月无用水吗？"_s));
        // The full number is built here in the same way as the window fills it: "3" becomes
        // 00000003.
        const QString code = typed.rightJustified(8, u'0');
        // Exactly one read row is expected in both cases: the generated row marked as read, or the
        // one new row.
        QCOMPARE(rowCount(db, u"cb"_s, u"code = :c AND cbbz = 1"_s, {{u"c"_s, code}}), 1);
        const QVariantMap row = billRow(db, u"code = :c"_s, {{u"c"_s, code}});
        QCOMPARE(row.value(u"zje"_s).toString(), zje);
        QCOMPARE(row.value(u"yjbz"_s).toString(), yjbz);
    }

    // The customer has rows of the period: without the edit right he cannot be opened again; with it
    // the dialog chooses a row (not a paid one) or another new row.
    void existingRows_data()
    {
        // The choices are carried out in their order inside the dialog, and an empty list means
        // that the dialog must not open. The row count includes the two rows seeded by the test,
        // so 3 stands for one added row and 2 for an update or no save.
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QStringList>("choices"); // paid, written-off, new, cancel
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("writtenOffState");
        QTest::newRow("without the edit right")
            << u"run"_s << QStringList() << QStringList{u"此编号该月份水费资料已输入！"_s} << u"T"_s << 2 << u"9"_s;
        QTest::newRow("a paid row stays in the dialog, which is then cancelled")
            << test::AllRights << QStringList{u"paid"_s, u"cancel"_s} << QStringList{u"此记录已收款！"_s} << u"T"_s << 2
            << u"9"_s;
        QTest::newRow("a written-off row read with a volume becomes unpaid")
            << test::AllRights << QStringList{u"written-off"_s} << QStringList() << u"M"_s << 2 << u"0"_s;
        QTest::newRow("another new row") << test::AllRights << QStringList{u"new"_s} << QStringList() << u"N"_s << 3
                                         << u"9"_s;
    }

    void existingRows()
    {
        QFETCH(QString, rights);
        QFETCH(QStringList, choices);
        QFETCH(QStringList, messages);
        QFETCH(QString, state);
        QFETCH(int, rows);
        QFETCH(QString, writtenOffState);
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        Database &db = *t.db();
        // Seeds one written-off row (9) and one paid row (1) for the same customer and period,
        // alike in everything else, so yjbz alone tells them apart in the dialog and in the checks
        // at the end.
        for (const QString &yjbz : {u"9"_s, u"1"_s})
            QVERIFY(db.exec(u"INSERT INTO cb (code, hm, cyear, cmonth, yjbz, autoc, cbbz, syxzds, byxzds, sysl, scbrq, "
                            u"cbrq, yslb, price, pwlb, pwdj, zje) VALUES ('00000001', '张三', 2013, 2, :y, 0, 1, 83, "
                            u"100, 17, :s, :r, '1', 2.00, '2', 0.80, 40)"_s,
                            {{u"y"_s, yjbz}, {u"s"_s, QDate(2013, 1, 1)}, {u"r"_s, QDate(2013, 1, 31)}}));
        // The id is kept because the state is what changes: after the save the row can no longer
        // be found by its 9.
        const QVariant writtenOff = db.scalar(u"SELECT id FROM cb WHERE yjbz = '9'"_s);
        QVERIFY(t.logIn({{u"D040"_s, rights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        test::MessageRecorder m;
        // This function runs while enterNumber is still inside the modal dialog. The dialog is
        // left open after it returns, so the last choice of a row has to be one that closes it,
        // which is why the paid case ends with cancel.
        test::ModalAnswer<Thand1frm> dialog(
            [&](Thand1frm *d) {
                QCOMPARE(d->Label1->text(), u"此编号在此月份抄表资料已存在，请选择操作？"_s);
                QCOMPARE(d->DBGridEh1->dataSet()->recordCount(), 2);
                for (const QString &choice : choices) {
                    DataSet *listed = d->DBGridEh1->dataSet();
                    if (choice == u"paid" || choice == u"written-off") {
                        QVERIFY(listed->locate(u"yjbz"_s, choice == u"paid" ? u"1"_s : u"9"_s));
                        d->cmd_save->click();
                    } else if (choice == u"new") {
                        d->BitBtn1->click();
                    } else {
                        d->cmd_exit->click();
                    }
                    // Choosing the paid row is refused and keeps the dialog on screen; each other
                    // choice must have closed it by now.
                    QCOMPARE(d->isVisible(), choice == u"paid");
                }
            },
            test::AfterAnswer::LeaveOpen);
        enterNumber(w.get(), u"1"_s);
        QCOMPARE(dialog.came(), !choices.isEmpty());
        QCOMPARE(m.texts(), messages);
        QCOMPARE(w->entryState(), state);
        if (state == u"T")
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->code));
        // Opening the written-off row does not change its state: it still carries 9 here and
        // becomes 0 only through the save below.
        if (state == u"M") {
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->syxzds));
            QCOMPARE(w->tmpcb->value(u"yjbz"_s).toString(), u"9"_s);
        }
        // The messages were compared before this point, so questions asked by this save do not
        // count. The recorder's answer to them is Yes, which lets the save go through.
        if (state != u"T") {
            enterReading(w.get(), u"120"_s);
            w->cmd_save->click();
        }
        QCOMPARE(rowCount(db, u"cb"_s), rows);
        // The paid row must come through each case with its state and its reading of 100
        // untouched.
        QCOMPARE(rowCount(db, u"cb"_s, u"yjbz = '1' AND byxzds = 100"_s), 1);
        QCOMPARE(db.scalar(u"SELECT yjbz FROM cb WHERE id = :id"_s, {{u"id"_s, writtenOff}}).toString(),
                 writtenOffState);
    }

    // The save's checks in their order; questions default to No.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("setup"); // a statement run before the window opens
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("readingDate");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<bool>("noReadingCheck");
        // This column type needs the metatype declaration at the top, without which the list of
        // buttons could not be stored in and fetched from the test data. The answers are used up
        // in the order in which the questions appear.
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<QStringList>("messages"); // of the save alone
        QTest::addColumn<bool>("saved");

        const QDate day = readingDay();
        const QString none;
        // Customer 1 last used 17. Against that, a volume of 100 (reading 200) is asked about as
        // large and one of 5 (reading 105) as small, while 17 (reading 117) passes without a
        // question.
        const QString big = u" 上次用水度数：17，本次抄表数据偏大，是否继续？"_s;
        const QString small = u" 上次用水度数：17，本次抄表数据偏小，是否继续？"_s;
        const QString rollOver = u"此用户的水表本月倒行吗？"_s;
        const QString noUse = u"此用户本月无用水吗？"_s;
        // The previous reading is of 2013-01-01, so the same day gives a period of 0 days and
        // 2012-12-20 gives -12. Both are refused before the readings are looked at, with no
        // question asked.
        QTest::newRow("a period of no days") << none << u"1"_s << QDate(2013, 1, 1) << u"117"_s << false << Answers{}
                                             << QStringList{u"用水期间输入有误！"_s} << false;
        QTest::newRow("a period of negative days") << none << u"1"_s << QDate(2012, 12, 20) << u"117"_s << false
                                                   << Answers{} << QStringList{u"用水期间输入有误！"_s} << false;
        // A current reading of 0 counts as not entered when the previous one is 100. Customer 3,
        // whose previous reading is 0 as well, gets the question about no water use instead.
        QTest::newRow("no current reading") << none << u"1"_s << day << u"0"_s << false << Answers{}
                                            << QStringList{u"请输入本期行度！"_s} << false;
        QTest::newRow("equal readings, declined") << none << u"1"_s << day << u"100"_s << false
                                                  << Answers{QMessageBox::No} << QStringList{noUse} << false;
        // Agreeing to no water use does not end the checks: a volume of 0 is also small against
        // the last 17, so a second answer is needed before the row is saved.
        QTest::newRow("equal readings, confirmed")
            << none << u"1"_s << day << u"100"_s << false << Answers{QMessageBox::Yes, QMessageBox::Yes}
            << QStringList{noUse, small} << true;
        // The reading lies below the previous one, as in the roll-over rows that follow, but here
        // the volume comes out negative and is refused outright, with no question that could let
        // it pass.
        QTest::newRow("a negative volume") << none << u"ab12"_s << day << u"40"_s << false << Answers{}
                                           << QStringList{u"本期行度输入有误！"_s} << false;
        QTest::newRow("roll-over, declined") << none << u"1"_s << day << u"5"_s << false << Answers{QMessageBox::No}
                                             << QStringList{rollOver} << false;
        QTest::newRow("roll-over, confirmed, large") << none << u"1"_s << day << u"5"_s << false
                                                     << Answers{QMessageBox::Yes, QMessageBox::Yes}
                                                     << QStringList{rollOver, big} << true;
        QTest::newRow("large, declined") << none << u"1"_s << day << u"200"_s << false << Answers{QMessageBox::No}
                                         << QStringList{big} << false;
        QTest::newRow("small, declined") << none << u"1"_s << day << u"105"_s << false << Answers{QMessageBox::No}
                                         << QStringList{small} << false;
        QTest::newRow("no last volume: every volume is large")
            << none << u"3"_s << day << u"10"_s << false << Answers{QMessageBox::No}
            << QStringList{u" 上次用水度数：0，本次抄表数据偏大，是否继续？"_s} << false;
        // A volume of 0 against a last volume of 0 meets both limits at once, so the large and the
        // small question are asked one after the other, following the one about no use.
        QTest::newRow("no last volume and none now: both questions")
            << none << u"3"_s << day << u"0"_s << false
            << Answers{QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes}
            << QStringList{noUse, u" 上次用水度数：0，本次抄表数据偏大，是否继续？"_s,
                           u" 上次用水度数：0，本次抄表数据偏小，是否继续？"_s}
            << true;
        QTest::newRow("plausibility switched off") << none << u"1"_s << day << u"200"_s << true << Answers{}
                                                   << QStringList() << true;
        QTest::newRow("switched off, the roll-over still asked") << none << u"1"_s << day << u"5"_s << true
                                                                  << Answers{QMessageBox::No} << QStringList{rollOver}
                                                                  << false;
        // The setup moves customer 2 to a tier scheme that has no steps, so there is nothing to
        // divide his volume by. The save must stop there and not write an untiered bill.
        QTest::newRow("a tier scheme without steps")
            << u"UPDATE jmda SET jtbh = '02' WHERE code = '00000002'"_s << u"2"_s << day << u"540"_s << false
            << Answers{} << QStringList{u"阶梯水价设置有问题，请检查！"_s} << false;
    }

    void saveChecks()
    {
        QFETCH(QString, setup);
        QFETCH(QString, typed);
        QFETCH(QDate, readingDate);
        QFETCH(QString, reading);
        QFETCH(bool, noReadingCheck);
        QFETCH(Answers, answers);
        QFETCH(QStringList, messages);
        QFETCH(bool, saved);
        test::FixedClock clock(readingDay());
        // Declared ahead of the database and the window, so it is in place when the window reads
        // the setting and is destroyed only after both are gone.
        std::optional<NoReadingCheck> ini;
        if (noReadingCheck)
            ini.emplace();
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        Database &db = *t.db();
        if (!setup.isEmpty())
            QVERIFY(db.exec(setup));
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        QCOMPARE(w->PDXCHK->isChecked(), noReadingCheck);
        test::MessageRecorder m;
        // A question the row does not foresee is declined, so it shows up as a refused save as
        // well as an extra message.
        m.setDefaultAnswer(QMessageBox::No);
        w->cbrq->setDate(readingDate);
        enterNumber(w.get(), typed);
        enterReading(w.get(), reading);
        // Loading the customer may already have brought messages, for instance about a reading
        // date before the previous one. They are dropped, so only those of the save are compared.
        m.clear();
        for (QMessageBox::StandardButton a : answers)
            m.answer(a);
        w->cmd_save->click();
        QCOMPARE(m.texts(), messages);
        // Each question that can be declined must have No preselected, so a stray Return does not
        // save a doubtful reading.
        for (const MessageRequest &r : m.requests())
            if (r.buttons & QMessageBox::No)
                QCOMPARE(r.defaultButton, QMessageBox::No);
        QCOMPARE(rowCount(db, u"cb"_s), saved ? 1 : 0);
        // A refused save keeps the row for another try.
        QCOMPARE(w->entryState(), saved ? u"T"_s : u"N"_s);
    }

    void aRefusedValueNamesItsBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");

        const auto refused = [](const QString &caption) -> QString {
            return caption + u"的值“99999999999999999999”不是有效的数值"_s;
        };
        // The first value is the name of the box, by which the test finds it in the window; the
        // message must use the caption instead.
        QTest::newRow("追减度数") << u"jmsy"_s << refused(u"追减度数"_s);
        QTest::newRow("用水人数") << u"rs"_s << refused(u"用水人数"_s);
    }

    // A value a box refuses stops the save with one message naming the box by its caption, not its
    // column; nothing is written and the row stays for another try with the focus on that box.
    void aRefusedValueNamesItsBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, message);
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        // Outlives the window, whose box still holds the refused text when it goes.
        test::MessageRecorder m;
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        w->cbrq->setDate(readingDay());
        enterNumber(w.get(), u"1"_s);
        enterReading(w.get(), u"117"_s);
        auto *refusing = w->findChild<QLineEdit *>(box);
        QVERIFY(refusing);
        test::retype(refusing, u"99999999999999999999"_s);
        // Only what the save itself says is compared from here on, and it must be a single message
        // even though the bad value was typed earlier.
        m.clear();
        w->cmd_save->click();
        QCOMPARE(m.texts(), QStringList{message});
        QCOMPARE(rowCount(*t.db(), u"cb"_s), 0);
        QCOMPARE(w->entryState(), u"N"_s);
        QCOMPARE(QApplication::focusWidget(), refusing);
    }

    // 100 over a quarter's 90 days: a daily volume of 1.
    void quarterlyDailyVolume()
    {
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        test::MessageRecorder m;
        enterNumber(w.get(), u"9"_s);
        enterReading(w.get(), u"100"_s);
        w->cmd_save->click();
        // 100 over 90 days is 1.11, which the archive keeps as 1. The full volume of 100 is kept
        // beside it as the last volume.
        QCOMPARE(archive(*t.db(), u"00000009"_s, u"rysl"_s), u"1"_s);
        QCOMPARE(archive(*t.db(), u"00000009"_s, u"syxd"_s), u"100"_s);
    }

    // A reading dated before the archive's latest is saved as a bill; the archive keeps its later one.
    void archiveMovesOnlyForward()
    {
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        Database &db = *t.db();
        // The archive's latest reading is put a month after the day on which the clerk enters his,
        // so the new bill is older than what the archive holds.
        QVERIFY(db.exec(u"UPDATE jmda SET cbrq = :d WHERE code = '00000001'"_s, {{u"d"_s, QDate(2013, 3, 1)}}));
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        test::MessageRecorder m;
        enterNumber(w.get(), u"1"_s);
        QVERIFY(m.contains(u"请检查抄表日期！"_s));
        // The clerk takes the previous reading date back to the start of the period.
        w->scbrq->setDate(QDate(2013, 1, 1));
        // Changing the previous date must recompute the days at once: from 2013-01-01 to
        // 2013-02-01 there are 31. Left at 2013-03-01, the period would be negative and the save
        // refused.
        QCOMPARE(w->ysts->text(), u"31"_s);
        enterReading(w.get(), u"117"_s);
        m.clear();
        w->cmd_save->click();
        QVERIFY2(m.texts().isEmpty(), qPrintable(said(m)));
        // The bill is charged as usual, 17 at 2.00, while the two checks after it show that the
        // archive kept both its date and its reading of 100.
        QCOMPARE(billRow(db, u"code = '00000001'"_s).value(u"sfje"_s).toString(), u"34.0000"_s);
        QCOMPARE(archive(db, u"00000001"_s, u"cbrq"_s), u"2013-03-01"_s);
        QCOMPARE(archive(db, u"00000001"_s, u"byxzds"_s), u"100"_s);
    }

    // Bill row and archive are written together: a refused archive update keeps neither, and the row
    // stays in the window to be saved again.
    void failedArchiveUpdateKeepsNoBill()
    {
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        Database &db = *t.db();
        // Updates of jmda are made to fail in the database itself, so the failure comes after the
        // window's own checks have passed and in the second of the two writes.
        QVERIFY(refuse(db, u"jmda"_s, u"UPDATE"_s));
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        test::MessageRecorder m;
        enterNumber(w.get(), u"1"_s);
        enterReading(w.get(), u"117"_s);
        w->cmd_save->click();
        QCOMPARE(m.texts(), QStringList{u"存盘失败，请检查！"_s});
        // The operator gets the general message, with the database's own text as its detail.
        QVERIFY(m.requests().last().detail.contains(u"refused"_s));
        QCOMPARE(rowCount(db, u"cb"_s), 0);
        QCOMPARE(archive(db, u"00000001"_s, u"byxzds"_s), u"100"_s);
        QCOMPARE(w->entryState(), u"N"_s);

        // SQLite drops a trigger by its name alone, while the other dialect's statement has to
        // name the table too.
        QVERIFY(db.exec(db.kind() == Database::Kind::SQLite ? u"DROP TRIGGER refuse_jmda_update"_s
                                                             : u"DROP TRIGGER refuse_jmda_update ON jmda"_s));
        m.clear();
        // The second save uses the row still held in the window, with nothing typed again. It
        // shows that the failed attempt left neither the row nor the connection in a state that
        // blocks a retry.
        w->cmd_save->click();
        QVERIFY2(m.texts().isEmpty(), qPrintable(said(m)));
        QCOMPARE(rowCount(db, u"cb"_s), 1);
        QCOMPARE(archive(db, u"00000001"_s, u"byxzds"_s), u"117"_s);
    }

    // A row read, paid or deleted at another workstation after it was opened here is not overwritten;
    // nor is a customer saved twice for a period that had no row.
    void changedElsewhere_data()
    {
        // The last column counts the customer's rows at the end: 1 where the other workstation's
        // row stands, 0 where it deleted the row. A save that inserted a row after all would raise
        // either count.
        QTest::addColumn<bool>("generated");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("rows");
        QTest::newRow("the generated row read elsewhere")
            << true << u"UPDATE cb SET cbbz = 1, byxzds = 150 WHERE code = '00000001'"_s << 1;
        QTest::newRow("the generated row deleted") << true << u"DELETE FROM cb WHERE code = '00000001'"_s << 0;
        QTest::newRow("the customer entered elsewhere")
            << false << u"INSERT INTO cb (code, cyear, cmonth, cbbz, byxzds) VALUES ('00000001', 2013, 2, 1, 150)"_s << 1;
    }

    void changedElsewhere()
    {
        QFETCH(bool, generated);
        QFETCH(QString, meanwhile);
        QFETCH(int, rows);
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        Database &db = *t.db();
        if (generated)
            QVERIFY(generateFebruary(db));
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        test::MessageRecorder m;
        enterNumber(w.get(), u"1"_s);
        enterReading(w.get(), u"117"_s);
        // The other workstation's change falls between loading and saving, when the window still
        // holds the row as it was. Run before the number is typed, it would simply be loaded and
        // no conflict would arise.
        QVERIFY(db.exec(meanwhile));
        w->cmd_save->click();
        QCOMPARE(m.texts(), QStringList{u"存盘失败，请检查！"_s});
        QVERIFY(!m.requests().last().detail.isEmpty());
        QCOMPARE(rowCount(db, u"cb"_s, u"code = '00000001'"_s), rows);
        // The reading typed here must not have reached any row, and the archive must stay at 100,
        // since the bill and the archive are written together or not at all.
        QCOMPARE(rowCount(db, u"cb"_s, u"byxzds = 117"_s), 0);
        QCOMPARE(archive(db, u"00000001"_s, u"byxzds"_s), u"100"_s);
    }

    // A row opened for one customer never takes another's data: the next number starts afresh.
    void anotherNumberLeavesTheOpenedRow()
    {
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice, generateFebruary);
        Database &db = *t.db();
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        test::MessageRecorder m;
        // The whole generated row is kept before it is opened, so that any column changed by the
        // save for the other customer is noticed at the end.
        const QVariantMap before = billRow(db, u"code = '00000002'"_s);
        enterNumber(w.get(), u"2"_s);
        QCOMPARE(w->entryState(), u"M"_s);
        // The closed twin has no generated row: a new one is prepared for him.
        enterNumber(w.get(), u"12"_s);
        QCOMPARE(w->entryState(), u"N"_s);
        // The state letter alone would not show what the save will do. The data set must be
        // inserting, as an edit would write customer 12's reading over the opened row of customer
        // 2.
        QVERIFY(w->tmpcb->state() == DataSet::State::Insert);
        enterReading(w.get(), u"540"_s);
        w->cmd_save->click();
        QCOMPARE(billRow(db, u"code = '00000002'"_s), before);
        QCOMPARE(rowCount(db, u"cb"_s, u"code = '00000012' AND cbbz = 1 AND byxzds = 540"_s), 1);
    }

    // The orderings of the next customer; empty after the last.
    void nextCustomer_data()
    {
        // The ordering is the index in the window's combo box. Starting from customer 2, the
        // master meter order leads to 00000009 and the book order to 00000003, so the two cannot
        // be mistaken for each other.
        QTest::addColumn<int>("ordering");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("next");
        QTest::newRow("by number") << 0 << u"1"_s << u"117"_s << u"00000002"_s;
        QTest::newRow("by master meter") << 1 << u"2"_s << u"540"_s << u"00000009"_s;
        QTest::newRow("by book") << 2 << u"2"_s << u"540"_s << u"00000003"_s;
        QTest::newRow("by book position") << 3 << u"9"_s << u"10"_s << u"0000AB12"_s;
        QTest::newRow("after the last") << 3 << u"ab12"_s << u"60"_s << QString();
    }

    void nextCustomer()
    {
        QFETCH(int, ordering);
        QFETCH(QString, typed);
        QFETCH(QString, reading);
        QFETCH(QString, next);
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        QCOMPARE(w->cxComboBox1->currentText(), u"按用户编号排列"_s);
        w->cxComboBox1->setCurrentIndex(ordering);
        // Qt emits activated only when a user picks an entry, not when the index is set by code,
        // so the signal is sent by hand to let the window take up the new ordering.
        emit w->cxComboBox1->activated(ordering);
        test::MessageRecorder m;
        enterNumber(w.get(), typed);
        enterReading(w.get(), reading);
        w->cmd_save->click();
        // The next customer is proposed only after a successful save, so this check comes first
        // and separates a refused save from a wrong ordering.
        QCOMPARE(rowCount(*t.db(), u"cb"_s), 1);
        QCOMPARE(w->code->text(), next);
        // Leaving the box loads the proposed customer.
        if (!next.isEmpty()) {
            QTest::keyClick(w->code, Qt::Key_Return);
            QCoreApplication::processEvents();
            QCOMPARE(w->tmpcb->value(u"code"_s).toString(), next);
            QCOMPARE(w->entryState(), u"N"_s);
        }
    }

    // Leaving the reading-date box with a date in another month reads the tier steps afresh and
    // recomputes the water fee; a date in the same month does not.
    void readingDateOfAnotherMonth()
    {
        test::FixedClock clock(readingDay());
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        Database &db = *t.db();
        QVERIFY(t.logIn({{u"D040"_s, test::AllRights}}));
        auto w = t.open<Thandfrm>(u"Thandfrm"_s);
        test::MessageRecorder m;
        enterNumber(w.get(), u"2"_s);
        enterReading(w.get(), u"540"_s);
        QCOMPARE(shown(w->tmpcb, u"j3bl"_s), u"2"_s);
        // The factor of the third step is changed behind the window's back, from 2 to 3. Whether
        // the window shows 2 or 3 afterwards tells whether it has read the steps again.
        QVERIFY(db.exec(u"UPDATE jtbhs SET bl = 3 WHERE bh = '01' AND jb = 3"_s));
        // Setting the date is not enough, because the window reacts when the box is left: the
        // focus has to be in the date box first and then move on to another one.
        const auto leaveDate = [&](const QDate &date) {
            w->cbrq->setFocus();
            w->cbrq->setDate(date);
            w->byxzds->setFocus();
            QCoreApplication::processEvents();
        };
        // 2013-02-02 lies in the same month, so the days grow to 32 but the steps already read
        // stay in use.
        leaveDate(QDate(2013, 2, 2));
        QCOMPARE(shown(w->tmpcb, u"j3bl"_s), u"2"_s);
        QCOMPARE(w->ysts->text(), u"32"_s);
        leaveDate(QDate(2013, 3, 1));
        QCOMPARE(shown(w->tmpcb, u"j3bl"_s), u"3"_s);
        // 10833 cents is the fee of 108.33 computed for the 31 days. Only a difference is asked
        // for, as the longer period plays a part in the new fee along with the changed factor.
        QVERIFY(amount(w->tmpcb, u"sfje"_s) != Money::fromCents(10833));
        QVERIFY(m.texts().isEmpty());
        // An emptied date is asked for.
        w->cbrq->setFocus();
        w->cbrq->clear();
        w->byxzds->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(m.texts(), QStringList{u"请输入抄表日期！"_s});
    }
};

// The widget application is needed here, since the tests open real windows and follow the keyboard
// focus.
QTEST_MAIN(TestReadingEntry)
#include "test_readingentry.moc"
