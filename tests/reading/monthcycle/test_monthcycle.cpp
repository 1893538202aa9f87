// The month cycle: generating a month's bill rows (crea_cb and 生成抄表数据), deleting them again
// (deledb and 删除抄表数据), and the reading days per month (抄表天数设定).

#include "reading/readingoffice.h"

#include "core/forms/dbspinedit.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/dbeditors.h"
#include "reading/monthcycle/monthcyclewindows.h"
#include "reading/monthcycle/readingdays.h"
#include "reading/services/reading_lists.h"
#include "support/messagerecorder.h"
#include "support/testclock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using namespace tapbill::readingtest;

namespace {

// Runs crea_cb without the window. On failure error receives the database's text, which is how
// procedureRefusals compares the exact refusal; on success it is emptied, so an old text cannot
// linger.
bool generate(Database &db, int year, int month, QString *error = nullptr)
{
    const bool ok = ProcedureRegistry::instance().call(db, u"crea_cb"_s,
                                                       ProcParams({{u"Mcbrq"_s, QDate(year, month, 1)},
                                                                   {u"cyear"_s, year},
                                                                   {u"cmonth"_s, month},
                                                                   {u"jbr"_s, u"T0001"_s}}));
    if (error)
        *error = ok ? QString() : db.error().text;
    return ok;
}

// The counterpart of generate for deledb. This procedure names its parameters year and month, not
// cyear and cmonth.
bool deleteMonth(Database &db, int year, int month, QString *error = nullptr)
{
    const bool ok = ProcedureRegistry::instance().call(db, u"deledb"_s,
                                                       ProcParams({{u"year"_s, year}, {u"month"_s, month}}));
    if (error)
        *error = ok ? QString() : db.error().text;
    return ok;
}

// The condition is joined to the statement as SQL text, so values in it carry their own quotes;
// the default 1 = 1 keeps the AND valid. The order by code makes the result comparable with a
// fixed list.
QStringList codesOfMonth(Database &db, int year, int month, const QString &condition = u"1 = 1"_s)
{
    QSqlQuery q;
    QStringList codes;
    // A failed statement gives a marker instead of an empty list, which would look like a month
    // without rows.
    if (!db.exec(u"SELECT code FROM cb WHERE cyear = :y AND cmonth = :m AND "_s + condition + u" ORDER BY code"_s,
                 {{u"y"_s, year}, {u"m"_s, month}}, &q))
        return {u"<failed>"_s};
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

// A bill row of February 2013 as manual entry saves it: read, not generated.
bool seedEnteredRow(Database &db)
{
    // autoc 0 marks the row as entered and cbbz 1 as read. Generation must therefore pass over
    // customer 00000001, and deletion must neither remove the row nor be blocked by it.
    return db.exec(u"INSERT INTO cb (code, cyear, cmonth, yjbz, autoc, cbbz, sysl, zje) "
                   u"VALUES ('00000001', 2013, 2, '0', 0, 1, 17, 47.6)"_s);
}

void setPeriod(MonthCycleWindow *w, int year, int month)
{
    w->cyear->setValue(year);
    // Relies on the box listing the months 1 to 12 in order: February is index 1.
    w->cmonth->setCurrentIndex(month - 1);
}

} // namespace

// Two tables have to agree throughout: cb holds the bill rows and cbyfzl one register row for each
// generated month. The tests change them through a window or a procedure and then count both.
class TestMonthCycle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addDialects(); }
    void initTestCase() { registerOnce(); }

    // One row for each customer not closed and without a row of the month, carrying the archive and
    // tariffs, owing nothing until read.
    void generationMakesUnreadRows()
    {
        // The entered row is added after the office, so it stands in the month before crea_cb
        // runs.
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedEnteredRow);
        Database &db = *t.db();
        QString error;
        QVERIFY2(generate(db, 2013, 2, &error), qPrintable(error));

        // Closed by flag (00000004, 00000012) or by state (00000005): no row; 00000001 had one already.
        QCOMPARE(codesOfMonth(db, 2013, 2, u"autoc = 1"_s),
                 (QStringList{u"00000002"_s, u"00000003"_s, u"00000006"_s, u"00000007"_s, u"00000008"_s,
                              u"00000009"_s, u"0000AB12"_s}));
        QCOMPARE(codesOfMonth(db, 2013, 2, u"autoc = 0"_s), QStringList{u"00000001"_s});
        // Unread generated rows are in no unpaid list.
        QCOMPARE(codesOfMonth(db, 2013, 2, u"yjbz = '0'"_s), QStringList{u"00000001"_s});
        // This register row marks the month as generated; a second crea_cb for the month is
        // refused.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM cbyfzl WHERE cyear = 2013 AND cmonth = 2 AND jbr = 'T0001'"_s), 1);

        const QVariantMap tiered = billRow(db, u"code = '00000002' AND cyear = 2013 AND cmonth = 2"_s);
        // The values are compared as text, so the four decimals of the prices count too. A
        // generated row carries yjbz 3 and zero amounts until it is read, and its previous reading
        // of 500 is already filled in. Columns not named here are not checked.
        const QVariantMap expected{
            {u"hm"_s, u"李四"_s}, {u"syxzds"_s, u"500"_s}, {u"byxzds"_s, u"0"_s}, {u"scbrq"_s, u"2013-01-01T00:00:00"_s},
            {u"yslb"_s, u"1"_s}, {u"yhlb"_s, u"居民生活用水"_s}, {u"sbxh"_s, u"15"_s}, {u"price"_s, u"2.0000"_s},
            {u"pwlb"_s, u"1"_s}, {u"pwdj"_s, u"0.8000"_s}, {u"wwflb"_s, u"A"_s}, {u"wwfdj"_s, u"0.3000"_s},
            {u"qt1"_s, u"0.0000"_s}, {u"jtbj"_s, u"1"_s}, {u"jtbh"_s, u"01"_s}, {u"rs"_s, u"4"_s},
            {u"zbbh"_s, u"Z1"_s}, {u"cbch"_s, u"0101"_s}, {u"qhbh"_s, u"01"_s}, {u"sbztbh"_s, u"01"_s},
            {u"cbzq"_s, u"1"_s}, {u"tsdm"_s, u"001"_s}, {u"jffs"_s, u"2"_s}, {u"bs"_s, u"1.0000"_s},
            {u"yjbz"_s, u"3"_s}, {u"autoc"_s, u"1"_s}, {u"cbbz"_s, u"0"_s}, {u"inputfs"_s, u"1"_s},
            {u"jby"_s, u"T0001"_s}, {u"zt"_s, QString()}, {u"cbrq"_s, QString()}, {u"ysds"_s, u"0"_s},
            {u"sysl"_s, u"0"_s}, {u"sfje"_s, u"0.0000"_s}, {u"zje"_s, u"0.0000"_s}, {u"cnj"_s, u"0"_s},
            {u"cyear"_s, u"2013"_s}, {u"cmonth"_s, u"2"_s}};
        // Goes by the expected columns, so that a failure names the column that differs and the
        // value found.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(tiered.value(it.key()) == it.value(),
                     qPrintable(it.key() + u": "_s + tiered.value(it.key()).toString()));
        // Half-yearly with a fixed sanitation amount of 5.00: six months of it.
        QCOMPARE(billRow(db, u"code = '00000003' AND cyear = 2013 AND cmonth = 2"_s).value(u"qt1"_s).toString(),
                 u"30.0000"_s);
    }

    // Generating again is refused without asking; the window asks before a new month and reports.
    void generationWindow_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("rows");
        // The answer Yes is never used here, because the refusal comes before any question.
        QTest::newRow("a registered month") << true << QMessageBox::Yes << QStringList{u"此月份资料已存在！"_s} << 1;
        // No entered row exists in this test, so 00000001 gets a generated row too: 8 rows where
        // generationMakesUnreadRows finds 7 new ones.
        QTest::newRow("a new month, confirmed")
            << false << QMessageBox::Yes
            << QStringList{u"是否生成此月份的抄表资料，确认吗？"_s, u"资料生成完毕！"_s} << 8;
        QTest::newRow("a new month, not confirmed")
            << false << QMessageBox::No << QStringList{u"是否生成此月份的抄表资料，确认吗？"_s} << 0;
    }

    void generationWindow()
    {
        QFETCH(bool, registered);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QStringList, messages);
        QFETCH(int, rows);
        test::FixedClock clock(QDate(2013, 2, 3));
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        Database &db = *t.db();
        // The month is registered by hand with a single bill row instead of being generated, so an
        // unwanted second generation would show up as more than 1 row.
        if (registered)
            QVERIFY(db.exec(u"INSERT INTO cbyfzl (cyear, cmonth, rq, cls, jbr, defa) "
                            u"VALUES (2013, 2, '2013-02-01 00:00:00', 0, 'X', 0)"_s)
                    && db.exec(u"INSERT INTO cb (code, cyear, cmonth, autoc, cbbz) VALUES ('00000001', 2013, 2, 1, 0)"_s));
        QVERIFY(t.logIn({{u"B010"_s, test::AllRights}}));
        auto w = t.open<Tcreadbfrm>(u"Tcreadbfrm"_s);
        QVERIFY(w);
        // The boxes start at today.
        QCOMPARE(w->cbrq->date(), QDate(2013, 2, 3));
        QCOMPARE(w->cyear->value(), 2013);
        QCOMPARE(w->cmonth->currentText(), u"2"_s);
        test::MessageRecorder m;
        m.answer(answer);
        w->cmd_run->click();
        QCOMPARE(m.texts(), messages);
        if (!registered && answer == QMessageBox::Yes) {
            QCOMPARE(m.requests().first().defaultButton, QMessageBox::Yes);
            QCOMPARE(db.scalar(u"SELECT rq FROM cbyfzl WHERE cyear = 2013 AND cmonth = 2"_s).isValid(), true);
        }
        QCOMPARE(rowCount(db, u"cb"_s, u"cyear = 2013 AND cmonth = 2"_s), rows);
    }

    // A failing generation shows the database's text, no completion, and leaves nothing behind.
    void failedGenerationLeavesNothing()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        Database &db = *t.db();
        // Refuses the bill rows but not the register row. An empty cbyfzl afterwards shows that a
        // failed generation does not leave the month registered, which would block the next try.
        QVERIFY(refuse(db, u"cb"_s, u"INSERT"_s));
        QVERIFY(t.logIn({{u"B010"_s, test::AllRights}}));
        auto w = t.open<Tcreadbfrm>(u"Tcreadbfrm"_s);
        setPeriod(w.get(), 2013, 2);
        test::MessageRecorder m;
        w->cmd_run->click();
        // The question and the failure message; the database's own text is in the detail of the
        // second.
        QCOMPARE(m.requests().size(), 2);
        QCOMPARE(m.last(), u"此月份的抄表资料没有生成！"_s);
        QVERIFY2(m.requests().last().detail.contains(u"refused"_s), qPrintable(m.requests().last().detail));
        QVERIFY(!m.contains(u"资料生成完毕！"_s));
        QCOMPARE(rowCount(db, u"cbyfzl"_s), 0);
        QCOMPARE(rowCount(db, u"cb"_s), 0);
    }

    // What the deletion refuses, and what it removes: the month's unread generated rows and its
    // register row; rows of entry stay, and the month can be generated again.
    void deletion_data()
    {
        QTest::addColumn<bool>("generated");
        QTest::addColumn<bool>("oneRead");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("left");

        // The seven customers generated beside the entered 00000001. Put after that code they are
        // already in the order codesOfMonth returns.
        const QStringList generatedCodes{u"00000002"_s, u"00000003"_s, u"00000006"_s, u"00000007"_s,
                                         u"00000008"_s, u"00000009"_s, u"0000AB12"_s};
        QTest::newRow("never generated") << false << false << QMessageBox::Yes
                                         << QStringList{u"无此月份资料的抄表资料！"_s} << QStringList{u"00000001"_s};
        // A single read row among the generated ones keeps the whole month, and the operator is
        // not asked.
        QTest::newRow("one generated row read")
            << true << true << QMessageBox::Yes << QStringList{u"此月份已抄表，不能删除抄表资料！"_s}
            << (QStringList{u"00000001"_s} + generatedCodes);
        QTest::newRow("not confirmed") << true << false << QMessageBox::No
                                       << QStringList{u"是否删除此月份的抄表资料，确认吗？"_s}
                                       << (QStringList{u"00000001"_s} + generatedCodes);
        // Row 00000001 is read, but as an entered row it does not count as a reading of the
        // generated month. It alone is left.
        QTest::newRow("entered rows do not block it")
            << true << false << QMessageBox::Yes
            << QStringList{u"是否删除此月份的抄表资料，确认吗？"_s, u"资料删除完毕！"_s} << QStringList{u"00000001"_s};
    }

    void deletion()
    {
        QFETCH(bool, generated);
        QFETCH(bool, oneRead);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, left);
        TAPBILL_OPEN_OFFICE(t, seedOffice, seedEnteredRow);
        Database &db = *t.db();
        if (generated)
            QVERIFY(generate(db, 2013, 2));
        if (oneRead)
            QVERIFY(db.exec(u"UPDATE cb SET cbbz = 1, sysl = 3 WHERE code = '00000009' AND cyear = 2013 AND cmonth = 2"_s));
        QVERIFY(t.logIn({{u"B010"_s, test::AllRights}}));
        auto w = t.open<Tdeledbfrm>(u"Tdeledbfrm"_s);
        setPeriod(w.get(), 2013, 2);
        test::MessageRecorder m;
        m.answer(answer);
        w->cmd_delete->click();
        QCOMPARE(m.texts(), messages);
        QCOMPARE(codesOfMonth(db, 2013, 2), left);
        // Taken from the expected messages, so the checks below follow the data row and not what
        // the window happened to do.
        const bool deleted = messages.contains(u"资料删除完毕！"_s);
        // The register row goes together with the generated rows: 1 while the month stands, 0 once
        // deleted or when it was never generated.
        QCOMPARE(rowCount(db, u"cbyfzl"_s), generated && !deleted ? 1 : 0);
        if (deleted) {
            // The month is free again.
            QString error;
            QVERIFY2(generate(db, 2013, 2, &error), qPrintable(error));
            // Seven generated rows and the entered one that survived the deletion.
            QCOMPARE(codesOfMonth(db, 2013, 2).size(), 8);
        }
    }

    // The procedures refuse on their own too, inside their transaction.
    void procedureRefusals_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("crea_cb of a registered month") << u"crea_cb"_s << u"此月份资料已存在！"_s;
        QTest::newRow("deledb of a read month") << u"deledb"_s << u"此月份已抄表，不能删除抄表资料！"_s;
    }

    void procedureRefusals()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, refusal);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        Database &db = *t.db();
        // Both cases start from the same month, registered and with one row read, so each
        // procedure meets its own reason to refuse. The windows' checks play no part, and all 8
        // rows and the register row must remain.
        QVERIFY(generate(db, 2013, 2));
        QVERIFY(db.exec(u"UPDATE cb SET cbbz = 1 WHERE code = '00000002' AND cyear = 2013 AND cmonth = 2"_s));
        QString error;
        const bool ok = procedure == u"crea_cb" ? generate(db, 2013, 2, &error) : deleteMonth(db, 2013, 2, &error);
        QVERIFY(!ok);
        QCOMPARE(error, refusal);
        QCOMPARE(rowCount(db, u"cb"_s, u"cyear = 2013 AND cmonth = 2"_s), 8);
        QCOMPARE(rowCount(db, u"cbyfzl"_s), 1);
    }

    // 抄表天数设定: a second row of a month is refused and stays in editing; a row's own days change.
    void readingDays()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        Database &db = *t.db();
        QVERIFY(db.exec(u"INSERT INTO cbts (cyear, cmonth, yts, cbts) VALUES (2013, 2, 28, 27)"_s));
        QVERIFY(t.logIn({{u"C090"_s, test::AllRights}}));
        auto w = t.open<Tcbtsfrm>(u"Tcbtsfrm"_s);
        QVERIFY(w);
        DataSet *ds = w.list();
        // The window edits the shared reading list itself, not a copy.
        QCOMPARE(ds, readingLists().cbts);
        test::MessageRecorder m;

        // New: the year box takes the focus; without a month nothing is saved.
        w->cmd_new->click();
        QCOMPARE(ds->state(), DataSet::State::Insert);
        // Focus changes arrive through the event loop, so the comparison is retried until it
        // holds. Moving to cxnew while no year has been typed brings the focus back to the year
        // box.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->cyear));
        w->cxnew->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->cyear));
        test::retype(w->cyear, u"2013"_s);
        // cmd_new has two jobs: in Browse it starts a new row, and while a row is being inserted
        // or edited it saves that row.
        w->cmd_new->click();
        QCOMPARE(m.last(), u"所属月份不能为空！"_s);
        QCOMPARE(ds->state(), DataSet::State::Insert);

        // The same month again.
        w->cmonth->setKeyValue(2);
        test::retype(w->yts, u"28"_s);
        w->cmd_new->click();
        QCOMPARE(m.last(), u"此月份资料已存在！"_s);
        // The refused row stays in Insert with its year and days, so the next step changes just
        // the month to 3 and saves 2013, 3 and 28.
        QCOMPARE(ds->state(), DataSet::State::Insert);
        QCOMPARE(rowCount(db, u"cbts"_s), 1);

        // Another month is saved.
        w->cmonth->setKeyValue(3);
        w->cmd_new->click();
        QCOMPARE(ds->state(), DataSet::State::Browse);
        QCOMPARE(rowCount(db, u"cbts"_s, u"cyear = 2013 AND cmonth = 3 AND yts = 28"_s), 1);

        // The existing February row keeps its month and takes new days.
        QVERIFY(ds->locate(u"cmonth"_s, 2));
        w->cmd_edit->click();
        QCOMPARE(ds->state(), DataSet::State::Edit);
        test::retype(w->cbts, u"26"_s);
        m.clear();
        // The check for a second row of the month must not count the row being edited, or its days
        // could never be changed.
        w->cmd_new->click();
        QVERIFY2(m.texts().isEmpty(), qPrintable(m.texts().join(u'|')));
        QCOMPARE(ds->state(), DataSet::State::Browse);
        QCOMPARE(rowCount(db, u"cbts"_s, u"cyear = 2013 AND cmonth = 2 AND cbts = 26"_s), 1);
    }
};

QTEST_MAIN(TestMonthCycle)
#include "test_monthcycle.moc"
