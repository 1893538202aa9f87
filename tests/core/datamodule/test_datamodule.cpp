/*
 * Checks the shared data sets of the data module against a complete schema: which of them open,
 * how they sort, what new rows contain, how lookups, batches and replaced statements behave, and
 * how late-fee dates are worked out. A test opens a database, prepares rows with plain SQL and
 * then calls open(), which builds a Tdataform and makes it the current one. Accessors such as
 * customerLists() and functions such as LateFeeDueDate take no module argument and work on that
 * current one, so open() has to come before them. cleanup drops the module and the session state
 * between tests.
 */
#include "core/datamodule/datamodule.h"
#include "core/datamodule/sharedlists.h"
#include "core/datamodule/latefeedates.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "platform/data/database.h"
#include "support/fullschema.h"
#include "support/messagerecorder.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "customers/services/customer_lists.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// The day that the fixed clock reports in newRowDefaults, so expected dates do not depend on when
// the test runs.
const QDate kToday(2012, 3, 23);

// Collects one field of all rows as text, in the order of the data set, so a comparison checks the
// sorting as well as the values. No rows give an empty list.
QStringList column(DataSet *ds, const QString &field)
{
    QStringList out;
    for (int row = 0; row < ds->recordCount(); ++row)
        out << ds->valueAt(row, field).toString();
    return out;
}

} // namespace

// The shared data sets of the data module on a complete office database of each dialect.
class TestDataModule : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdataform> m_dm;

    // m_dm keeps the ownership; setDataform only publishes the pointer. The returned reference is
    // valid until the module is replaced or cleanup runs. If m_dm still held a module, the new one
    // would be built before the old one is destroyed, which is why registeredListsArriveLate
    // resets it first.
    Tdataform &open(Database *db)
    {
        m_dm = std::make_unique<Tdataform>(db);
        setDataform(m_dm.get());
        return *m_dm;
    }

private slots:
    void initTestCase() { test::registerAllTables(); }
    // Data added here is global in Qt Test: each test function runs once per dialect, and one with
    // rows of its own runs once for every combination of dialect and row.
    void initTestCase_data() { test::addDialects(); }
    // Runs after every row. newRowDefaults sets OperatorCode, which would otherwise carry over
    // into rows that later tests append.
    void cleanup()
    {
        m_dm.reset();
        resetSession();
        OperatorCode.clear();
    }

    // Every data set over existing tables opens; the module itself opens none.
    void everyDataSetOpens()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Tdataform &dm = open(t.db());
        for (DataSet *ds : dm.dataSets()) {
            QVERIFY2(!ds->isActive(), qPrintable(ds->objectName()));
            // chk_data is checked for being closed but not opened or asked for its tables.
            if (ds == dm.chk_data)
                continue;
            const QStringList tables = dm.tablesOf(ds->objectName());
            QVERIFY(!tables.isEmpty());
            for (const QString &table : tables)
                QVERIFY2(t->tableExists(table), qPrintable(table));
            // The name of the data set goes into the failure text, because the loop would
            // otherwise not tell which one failed.
            QVERIFY2(ds->open(), qPrintable(ds->objectName() + u": "_s + ds->lastError()));
        }
        // A data source is named after its data set with "_s" added, so chopping two characters
        // gives the partner: "rate_s" belongs to "rate".
        for (const QString &name : {u"rate_s"_s, u"login_s"_s, u"cbch_s"_s, u"qh_s"_s, u"ytzl_s"_s})
            QCOMPARE(dm.dataSource(name)->dataSet(), dm.dataSet(name.chopped(2)));
        // The seeded supervisor, and the names of the rights joined to his rights.
        QCOMPARE(column(dm.login, u"dh"_s), QStringList{u"00001"_s});
        QCOMPARE(dm.login->fieldByName(u"dh"_s).displayLabel(), u"编号"_s);
        // The loop above opened this set before the user was chosen. It is closed, given its id
        // and opened again, so that the query runs with the new parameter.
        dm.useright1->close();
        dm.useright1->setParam(u"id"_s, u"00001"_s);
        QVERIFY(dm.useright1->open());
        // The supervisor has one row for each entry of pn, so a join that lost or doubled rows
        // would show in the count.
        QCOMPARE(dm.useright1->recordCount(), dm.pn->recordCount());
        QCOMPARE(dm.useright1->fieldByName(u"pcname"_s).asString(), u"操作员管理"_s);
        QVERIFY(dm.useright1->fieldByName(u"true"_s).asBoolean());
    }

    // A data set over a missing table stays closed and reports the database's error; the rest work.
    void missingTableStaysClosed()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        // Dropped before the module exists, so the module never sees the table.
        QVERIFY(t->exec(u"DROP TABLE ratesb"_s));
        open(t.db());
        test::MessageRecorder messages;
        // Unlike a plain open(), which leaves the error in lastError(), ReopenDataSet also reports
        // it, and exactly one message is expected. The second reopening shows that the failure
        // does not affect other lists on the same connection.
        QVERIFY(!ReopenDataSet(customerLists().ratesb));
        QVERIFY(!customerLists().ratesb->isActive());
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(!messages.last().isEmpty());
        QVERIFY(ReopenDataSet(customerLists().hbyy));
    }

    // Codes that are numbers kept as text are listed in numeric order.
    void numericCodeOrder_data()
    {
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("calibres") << u"ratesb"_s << u"ratesb"_s << u"sbxh"_s;
        QTest::newRow("meter models") << u"sblx"_s << u"sblx"_s << u"lxbh"_s;
    }
    void numericCodeOrder()
    {
        QFETCH(QString, dataSet);
        QFETCH(QString, table);
        QFETCH(QString, key);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        // Names of tables and columns cannot be bound as parameters, so they are joined into the
        // statement; they come from the fixed rows above. The delete removes seeded rows that
        // would upset the exact comparison.
        QVERIFY(t->exec(u"DELETE FROM "_s + table));
        // Chosen so that the two orders differ: sorted as text they come out as 100, 15, 20,
        // sorted as numbers as 15, 20, 100. They are inserted in neither order, so an unsorted
        // list fails too.
        for (const QString &code : {u"15"_s, u"100"_s, u"20"_s})
            QVERIFY(t->exec(u"INSERT INTO "_s + table + u" ("_s + key + u") VALUES (:c)"_s, {{u"c"_s, code}}));
        Tdataform &dm = open(t.db());
        DataSet *ds = dm.dataSet(dataSet);
        QVERIFY2(ds->open(), qPrintable(ds->lastError()));
        QCOMPARE(column(ds, key), (QStringList{u"15"_s, u"20"_s, u"100"_s}));
    }

    // A list a subsystem registers after the module was made is taken when it is first asked for; its
    // set-up runs once; a subsystem's accessor follows the module when the module is replaced.
    void registeredListsArriveLate()
    {
        // The registry outlives the test: the set-up counts into a static, and the list stays harmless.
        static int setUps = 0;
        // The static keeps its value between dialects, so each run starts counting from zero.
        setUps = 0;
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Tdataform &dm = open(t.db());
        // Registered while the module already exists; the lookup by name further down has to pick
        // the list up, together with its data source late_rate_s.
        SharedListRegistry::instance().addList({u"late_rate"_s, u"select yslb from rate order by yslb"_s,
                                                {u"rate"_s}, false, true});
        SharedListRegistry::instance().addSetUp(u"late test"_s, [](Tdataform &m) {
            ++setUps;
            lists::label(m.dataSet(u"late_rate"_s), u"yslb"_s, u"用水性质"_s);
        });
        DataSet *late = dm.dataSet(u"late_rate"_s);
        QVERIFY(late);
        QVERIFY(dm.dataSource(u"late_rate_s"_s));
        QVERIFY(late->isShared());
        QVERIFY2(late->open(), qPrintable(late->lastError()));
        QCOMPARE(late->fieldByName(u"yslb"_s).displayLabel(), u"用水性质"_s);
        // Asking for all data sets goes through the registry again and must not repeat the set-up
        // that the first request ran.
        dm.dataSets();
        QCOMPARE(setUps, 1);

        DataSet *before = customerLists().rate;
        QCOMPARE(before, dm.dataSet(u"rate"_s));
        // The old module is destroyed before the new one is built. From here on "before" points to
        // a data set that is gone and must not be used.
        m_dm.reset();
        Tdataform &again = open(t.db());
        // An accessor that had cached its data sets would still point into the old module here.
        QCOMPARE(customerLists().rate, again.dataSet(u"rate"_s));
        QVERIFY(customerLists().rate != nullptr);
        // A set-up runs once per module, not once per process: one run for the first module and
        // one for its replacement.
        QCOMPARE(setUps, 2);
    }

    // The syscs1 parameters: the typed read, and the convention of filtering on the code and reading cs;
    // a missing row reads as 0.
    void syscs1Convention_data()
    {
        // count is the number of syscs1 rows with the code bh, and cs is the value expected from
        // them, 0 when there is none.
        QTest::addColumn<QString>("bh");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("cs");
        QTest::newRow("fee rounding") << u"004"_s << 1 << 2;
        QTest::newRow("sewage slip") << u"007"_s << 1 << 1;
        QTest::newRow("no such row") << u"099"_s << 0 << 0;
        // The quote has to be treated as part of the code. The filter must be accepted and match
        // nothing, where a quote passed on unescaped would break the filter expression.
        QTest::newRow("quote in the code") << u"0'4"_s << 0 << 0;
    }
    void syscs1Convention()
    {
        QFETCH(QString, bh);
        QFETCH(int, count);
        QFETCH(int, cs);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Tdataform &dm = open(t.db());
        // The typed read can tell a missing row from a stored 0: the first gives no value, the
        // second a value of 0. syscs1cs(), used below, returns 0 for both.
        const std::optional<int> value = dm.syscs1Parameter(bh);
        QCOMPARE(value.has_value(), count > 0);
        QCOMPARE(value.value_or(0), cs);
        // The typed read leaves the shared list as it was; the older convention, filtering the list
        // on the code and reading cs, still works for those who read the list directly, and the
        // filter stays as that reader left it.
        QVERIFY(!dm.syscs1->isFiltered());
        // Setting the filter succeeds even when no row matches, so callers have to look at the
        // record count or at cs to notice a missing code.
        QVERIFY(dm.setSyscs1Filter(bh));
        QCOMPARE(dm.syscs1->recordCount(), count);
        QCOMPARE(dm.syscs1cs(), cs);
        QVERIFY(dm.syscs1->isFiltered());
        // Both values come from the seeded data and must read correctly while the filter on syscs1
        // is still set.
        QCOMPARE(dm.syscscodelen(), 8);
        QVERIFY(dm.syscsLauto());
    }

    // New rows start with the module's defaults, and post.
    void newRowDefaults_data()
    {
        // expected lists just the fields to check after append(). An empty typed map means that
        // the row is not posted at all.
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QVariantMap>("expected"); // "today" stands for the current date
        QTest::addColumn<QVariantMap>("typed");    // what a window types before posting
        const QVariantMap noTyping;
        // Removal, reinstallation and resumption differ in the default of lb, which is 0, 1 and 4
        // in these three rows.
        QTest::newRow("removal") << u"dncbjl"_s << QVariantMap{{u"lb"_s, 0}, {u"rq"_s, u"today"_s}, {u"shbj"_s, false}}
                                 << QVariantMap{{u"code"_s, u"00000001"_s}};
        QTest::newRow("reinstallation") << u"dnzbjl"_s << QVariantMap{{u"lb"_s, 1}, {u"rq"_s, u"today"_s}}
                                        << QVariantMap{{u"code"_s, u"00000001"_s}};
        QTest::newRow("resumption") << u"dnfbjl"_s << QVariantMap{{u"lb"_s, 4}} << noTyping;
        QTest::newRow("mailing record")
            << u"ytzl"_s
            << QVariantMap{{u"zjlx"_s, u"身份证"_s}, {u"ytbz"_s, true}, {u"yhbh"_s, u"1"_s}, {u"zbxh"_s, u""_s},
                           {u"rq"_s, u"today"_s}}
            << QVariantMap{{u"yhzh"_s, u"6222020200112233"_s}};
        QTest::newRow("meter change")
            << u"hbjl"_s
            << QVariantMap{{u"shbj"_s, false}, {u"dj"_s, u"0"_s}, {u"xyqx"_s, 0}, {u"hbrq"_s, u"today"_s},
                           {u"zbrq"_s, u"today"_s}}
            << QVariantMap{{u"code"_s, u"00000001"_s}};
        // Here jbr takes the operator's code, while the bank account and card rows below expect
        // the operator's name in a field called the same. One common default for jbr would break
        // one side or the other.
        QTest::newRow("rename: operator code") << u"dnhmjl"_s << QVariantMap{{u"jbr"_s, u"00007"_s}} << noTyping;
        QTest::newRow("bank account: operator name") << u"dnyhzhjl"_s << QVariantMap{{u"jbr"_s, u"王会计"_s}}
                                                     << noTyping;
        QTest::newRow("card issue") << u"fkjl"_s << QVariantMap{{u"jbr"_s, u"王会计"_s}, {u"rq"_s, u"today"_s}}
                                    << QVariantMap{{u"code"_s, u"00000001"_s}};
        QTest::newRow("reading book") << u"cbjda"_s << QVariantMap{{u"lb"_s, 1}, {u"cbid"_s, 1}}
                                      << QVariantMap{{u"bh"_s, u"0101"_s}};
        QTest::newRow("area") << u"qh"_s << QVariantMap{{u"lb"_s, 0}, {u"bmpid"_s, 0}} << noTyping;
        QTest::newRow("customer")
            << u"jmda"_s
            << QVariantMap{{u"wwflb"_s, u"Z"_s}, {u"bs"_s, u"1"_s}, {u"lb"_s, 0}, {u"cbch"_s, u""_s},
                           {u"cbrq"_s, u"today"_s}, {u"jtbz"_s, false}}
            << QVariantMap{{u"code"_s, u"00000009"_s}};
        QTest::newRow("operator") << u"login"_s << QVariantMap{{u"lsh"_s, 1}, {u"sf_no"_s, 0}, {u"wf_no"_s, 0}}
                                  << QVariantMap{{u"dh"_s, u"00002"_s}, {u"xm"_s, u"李四"_s}};
    }
    void newRowDefaults()
    {
        QFETCH(QString, dataSet);
        QFETCH(QVariantMap, expected);
        QFETCH(QVariantMap, typed);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        // The clock and the operator globals must be in place before append(), because that is
        // when the defaults are filled in. The clock stays fixed until the function returns.
        test::FixedClock clock(kToday);
        OperatorCode = u"00007"_s;
        OperatorName = u"王会计"_s;
        Tdataform &dm = open(t.db());
        DataSet *ds = dm.dataSet(dataSet);
        QVERIFY2(ds->open(), qPrintable(ds->lastError()));
        const int before = ds->recordCount();
        QVERIFY(ds->append());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            Field &f = ds->fieldByName(it.key());
            // The marker "today" is tested first, since it is itself a string and would otherwise
            // be compared as text. Booleans go by their type because dialects may store them
            // differently; everything else is compared as text, so the number 0 is expected as
            // "0".
            if (it.value() == u"today"_s)
                QCOMPARE(f.asDate(), kToday);
            else if (it.value().typeId() == QMetaType::Bool)
                QCOMPARE(f.asBoolean(), it.value().toBool());
            else
                QCOMPARE(f.asString(), it.value().toString());
        }
        // The appended row is left unposted here and disappears with the module in cleanup.
        if (typed.isEmpty())
            return;
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            QVERIFY(ds->setValue(it.key(), it.value()));
        QVERIFY2(ds->post(), qPrintable(ds->lastError()));
        // Reads the rows from the database again, so the count shows what was stored and not what
        // the data set still holds in memory.
        QVERIFY(ds->reopen());
        // The customer and card lists start empty on purpose: the new row is in the table, not listed.
        const bool startsEmpty = dataSet == u"jmda"_s || dataSet == u"fkjl"_s;
        // For jmda and fkjl the result is 0 because their opening statement selects no rows. For
        // them the successful post is the evidence that the row was accepted.
        QCOMPARE(ds->recordCount(), startsEmpty ? 0 : before + 1);
    }

    // A meter change takes the new calibre's price, name and service life when the calibre is known.
    void meterChangeTakesCalibre_data()
    {
        QTest::addColumn<QString>("sbxh");
        QTest::addColumn<QString>("dj");
        QTest::addColumn<QString>("sbcd");
        QTest::newRow("known calibre") << u"20"_s << u"85.5"_s << u"DN20旋翼式"_s;
        // Nothing is copied for an unknown calibre, so the new row keeps its defaults: price 0, an
        // empty name and a service life of 0.
        QTest::newRow("unknown calibre") << u"99"_s << u"0"_s << u""_s;
    }
    void meterChangeTakesCalibre()
    {
        QFETCH(QString, sbxh);
        QFETCH(QString, dj);
        QFETCH(QString, sbcd);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY(t->exec(u"INSERT INTO ratesb (sbxh, sbcd, xyqx, dj) VALUES ('20', 'DN20旋翼式', 6, 85.5)"_s));
        open(t.db());
        // The test does not open ratesb itself; the copying has to find the calibre without that.
        QVERIFY(customerLists().hbjl->open());
        // Browsing never copies; only an edited row does.
        QVERIFY(customerLists().hbjl->append());
        // Setting the calibre triggers the copying: for "20" the price 85.5, the name and the
        // service life of 6 come over from ratesb at once, before anything is posted.
        QVERIFY(customerLists().hbjl->setValue(u"sbxh"_s, sbxh));
        QCOMPARE(customerLists().hbjl->fieldByName(u"dj"_s).asString(), dj);
        QCOMPARE(customerLists().hbjl->fieldByName(u"sbcd"_s).asString(), sbcd);
        QCOMPARE(customerLists().hbjl->fieldByName(u"xyqx"_s).asInteger(), sbxh == u"20"_s ? 6 : 0);
        // The field keeps the plain value 85.5, and the display adds the second decimal to make
        // 85.50. Code that calculates should read the value and not the display text.
        QCOMPARE(customerLists().hbjl->fieldByName(u"dj"_s).displayText(), sbxh == u"20"_s ? u"85.50"_s : u"0.00"_s);
    }

    // Cancel in the rights editor throws the whole batch away.
    void rightsEditorCancelDiscardsBatch()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        Tdataform &dm = open(t.db());
        dm.useright1->setParam(u"id"_s, u"00001"_s);
        QVERIFY(dm.useright1->open());
        QVERIFY(dm.useright1->edit());
        QVERIFY(dm.useright1->setValue(u"run"_s, false));
        // On this data set post() only adds the row to the pending batch; nothing reaches the
        // table before applyUpdates().
        QVERIFY(dm.useright1->post());
        QVERIFY(dm.useright1->next());
        QVERIFY(dm.useright1->edit());
        // This second row is deliberately left in edit mode. cancel() therefore has to undo two
        // things: a row already posted to the batch and an edit still in progress.
        QVERIFY(dm.useright1->setValue(u"del"_s, false));
        QVERIFY(dm.useright1->updatesPending());
        QVERIFY(dm.useright1->cancel());
        QVERIFY(!dm.useright1->updatesPending());
        QVERIFY(dm.useright1->first());
        QVERIFY(dm.useright1->fieldByName(u"run"_s).asBoolean());
        // A batch that is applied reaches the table, by the rights table's key.
        QVERIFY(dm.useright1->edit());
        QVERIFY(dm.useright1->setValue(u"prn"_s, false));
        QVERIFY(dm.useright1->post());
        QVERIFY2(dm.useright1->applyUpdates(), qPrintable(dm.useright1->lastError()));
        // Read with a separate query from the table itself, which shows that the change has left
        // the batch. The first row of this user is the right A010.
        QCOMPARE(t->scalar(u"SELECT prn FROM useright WHERE user_id = '00001' AND pename = 'A010'"_s).toInt(), 0);
    }

    // Windows replace the customer statement; lookups and defaults go on working on their rows.
    void customerStatementReplaced()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY(t->exec(u"INSERT INTO rate (yslb, yhlb, price) VALUES ('1', '居民生活', 1.8)"_s));
        QVERIFY(t->exec(u"INSERT INTO jmda (code, hm, yslb, sbztbh, wwflb) VALUES ('00000001', '张三', '1', '01', 'Z')"_s));
        QVERIFY(t->exec(u"INSERT INTO jmda (code, hm, yslb, sbztbh, wwflb) VALUES ('00000002', '李四', '1', '02', 'Z')"_s));
        open(t.db());
        QVERIFY(customerLists().jmda->open());
        // Two customers are stored, yet the list opens empty: its opening statement selects none
        // until a window sets its own.
        QVERIFY(customerLists().jmda->isEmpty());
        // The lookup fields checked below draw their texts from these three lists, so the lists
        // are opened before the customer rows are loaded.
        for (DataSet *list : {customerLists().rate, customerLists().sbzt, customerLists().wwflb})
            QVERIFY(ReopenDataSet(list));
        // The name is passed as a bound parameter. Only 李四 matches, so the checks that follow are
        // about customer 00000002 with the state code 02.
        QVERIFY2(setJmdaStatement(u"select a.* from jmda a where a.hm = :hm order by a.code"_s,
                                     {{u"hm"_s, u"李四"_s}}),
                 qPrintable(customerLists().jmda->lastError()));
        QCOMPARE(customerLists().jmda->recordCount(), 1);
        QCOMPARE(customerLists().jmda->fieldByName(u"Tyslb"_s).asString(), u"居民生活"_s);
        QCOMPARE(customerLists().jmda->fieldByName(u"sbztmc"_s).asString(), u"已停表"_s);
        QVERIFY(customerLists().jmda->fieldByName(u"Tsbtbbz"_s).asBoolean());
        QCOMPARE(customerLists().jmda->fieldByName(u"wwfname"_s).asString(), u"不收卫生费"_s);
        // The defaults belong to the data set and not to its statement: wwflb is still "Z" on a
        // new row after the replacement. The row is then cancelled, so nothing is stored.
        QVERIFY(customerLists().jmda->append());
        QCOMPARE(customerLists().jmda->fieldByName(u"wwflb"_s).asString(), u"Z"_s);
        QVERIFY(customerLists().jmda->cancel());
        // The price format of the login reaches the price column of the categories.
        customerLists().rate->declareField(u"price"_s)->setDisplayFormat(u"0.00"_s);
        QVERIFY(customerLists().rate->locate(u"lb"_s, u"1"_s));
        // Both fields show the same 1.8. price follows the format just set and gives 1.80, while
        // dj keeps its own three decimals and gives 1.800, so changing one must not touch the
        // other.
        QCOMPARE(customerLists().rate->fieldByName(u"price"_s).displayText(), u"1.80"_s);
        QCOMPARE(customerLists().rate->fieldByName(u"dj"_s).displayText(), u"1.800"_s);
    }

    // When the connection closes every list closes with it.
    void closingTheConnectionClosesEverything()
    {
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        // A second connection to the same database is used, so that it can be closed while the
        // test database's own connection stays open.
        Database second;
        QVERIFY(second.open(t.params()));
        Tdataform &dm = open(&second);
        QVERIFY(dm.syscs->open());
        QVERIFY(dm.login->open());
        second.close();
        QVERIFY(!dm.syscs->isActive());
        QVERIFY(!dm.login->isActive());
    }

    // The due date and the start of the late-fee period from the parameter row.
    void lateFeeDates_data()
    {
        // a1 is the day of the month kept as text, and a3 is the number of months between the
        // billed month and the due month.
        QTest::addColumn<QString>("a1");
        QTest::addColumn<int>("a3");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("due");   // invalid: refused
        QTest::addColumn<QDate>("start"); // LateFeeStartInMonth of the 10th of that month
        // The due date is the day before day a1 in the month a3 months later: March 2012 plus one
        // month is April, the 15th less one day is the 14th. The late-fee period starts on day a1
        // of the given month itself, 15 March.
        QTest::newRow("15th, one month") << u"15"_s << 1 << 2012 << 3 << QDate(2012, 4, 14) << QDate(2012, 3, 15);
        QTest::newRow("25th, one month") << u"25"_s << 1 << 2010 << 4 << QDate(2010, 5, 24) << QDate(2010, 4, 25);
        // April has 30 days, so day 31 is first cut back to the 30th. That is the start of the
        // period, and one day less gives the due date of 29 April. Subtracting before cutting back
        // would give the 30th and fail.
        QTest::newRow("31st in April") << u"31"_s << 0 << 2011 << 4 << QDate(2011, 4, 29) << QDate(2011, 4, 30);
        QTest::newRow("not a day") << u"x"_s << 1 << 2012 << 3 << QDate() << QDate();
        QTest::newRow("no row") << QString() << 1 << 2012 << 3 << QDate() << QDate();
    }
    void lateFeeDates()
    {
        QFETCH(QString, a1);
        QFETCH(int, a3);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QDate, due);
        QFETCH(QDate, start);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);
        QVERIFY(t->exec(u"DELETE FROM cnjrq"_s));
        // A null a1 stands for an empty parameter table, so no row is inserted. The seeded row was
        // deleted above, as it would otherwise supply a date.
        if (!a1.isNull())
            QVERIFY(t->exec(u"INSERT INTO cnjrq (a1, a3) VALUES (:a1, :a3)"_s, {{u"a1"_s, a1}, {u"a3"_s, a3}}));
        open(t.db());
        const Checked<QDate> d = LateFeeDueDate(year, month);
        QCOMPARE(d.isOk(), due.isValid());
        if (due.isValid()) {
            QCOMPARE(*d, due);
            // Besides returning the date, a successful call leaves it in the rq field of the
            // shared list Tcnjrq, where readers of that list can find it.
            QCOMPARE(customerLists().Tcnjrq->fieldByName(u"rq"_s).asDate(), due);
        } else {
            QVERIFY(!d.error().isEmpty());
        }
        // The day passed in only picks the month: the 10th lies before the start date in every
        // valid row, and the result still falls in the same month and not the previous one.
        const Checked<QDate> s = LateFeeStartInMonth(QDate(year, month, 10));
        QCOMPARE(s.isOk(), start.isValid());
        if (start.isValid())
            QCOMPARE(*s, start);
        else
            QVERIFY(!s.error().isEmpty());
    }
};

// Supplies the main function that runs the slots. The moc output is included below because the
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestDataModule)
#include "test_datamodule.moc"
