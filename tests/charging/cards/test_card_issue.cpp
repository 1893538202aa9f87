// Card issuing driven as the operator drives it: a number typed and looked up, the card written through
// a fake writer whose result the test gives, the issue recorded with the customer's card mark; the
// device's failures, Esc while it waits, a refused post; the register window; and once through the
// real card library against a simulated reader/writer, read back as the counter reads a card.

#include "charging/cards/card_windows.h"
#include "charging/cards/cardissue.h"
#include "charging/cards/cardregister.h"
#include "charging/counter/counteroffice.h"
#include "charging/services/card_writer.h"
#include "charging/services/charging_lists.h"
#include "charging/services/counter_devices.h"
#include "charging/services/counter_model.h"
#include "core/session/session.h"
#include "core/settings/systemini.h"
#include "drivers/sim/devicesim.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/testclock.h"
#include "support/testpaths.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tapbill;
using namespace tapbill::countertest;
using namespace tapbill::test;
using namespace Qt::StringLiterals;
using ::test::DeviceSimulator;

namespace {

const QDate kToday(2010, 6, 30);

// The writer as the dialog sees it: the calls are recorded, a write waits until the test answers it;
// a cancel answers -5 as the library does.
class FakeCardWriter : public CardWriter
{
public:
    QStringList ports;
    QStringList tracks;
    int cancels = 0;

    void startWrite(const QString &port, const QString &track2) override
    {
        ports.append(port);
        tracks.append(track2);
        m_writing = true;
    }
    void cancelWrite() override
    {
        if (!m_writing)
            return;
        ++cancels;
        QTimer::singleShot(20, this, [this] { answer(-5); });
    }
    bool isWriting() const override { return m_writing; }
    void answer(int result)
    {
        if (!m_writing)
            return;
        m_writing = false;
        emit cardWritten(result);
    }

private:
    bool m_writing = false;
};

FakeCardWriter *fake(Tfkdjfrm *w)
{
    return static_cast<FakeCardWriter *>(w->writer());
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Numbers left-filled to 8; 00000003 holds a card issued before.
bool seedCards(Database &db)
{
    return db.exec(u"UPDATE syscs SET codelen = 8, Lauto = 1"_s)
        && db.exec(u"UPDATE jmda SET zbxh = '0101000003', fkbz = 1 WHERE code = '00000003'"_s)
        && db.exec(u"UPDATE jmda SET zbxh = '0101000001' WHERE code = '00000001'"_s)
        && db.exec(u"INSERT INTO fkzl (code, zbxh, hm, shz, rq, jbr) VALUES ('00000003', '0101000003', '王五', "
                   u"'330100196001010011', :rq, '老李')"_s,
                   {{u"rq"_s, QDate(2009, 3, 1)}});
}

// Types a number and leaves the box with Tab, as the operator does.
void enterNumber(Tfkdjfrm *w, const QString &typed)
{
    w->code->setFocus();
    w->code->clear();
    typeText(w->code, typed);
    QTest::keyClick(w->code, Qt::Key_Tab);
    settle();
}

void enterIdentity(Tfkdjfrm *w, const QString &typed)
{
    w->shz->setFocus();
    typeText(w->shz, typed);
}

// Esc as the operator presses it: on whatever has the focus in the dialog (the boxes are off while
// the device waits).
void pressEscape(Tfkdjfrm *w)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : static_cast<QWidget *>(w), Qt::Key_Escape);
}

int issues(OfficeFixture &t, const QString &code)
{
    return rowCount(*t.db(), u"fkzl"_s, u"code = :c"_s, {{u"c"_s, code}});
}

int cardMark(OfficeFixture &t, const QString &code)
{
    return t->scalar(u"SELECT fkbz FROM jmda WHERE code = :c"_s, {{u"c"_s, code}}).toInt();
}

} // namespace

class TestCardIssue : public QObject
{
    Q_OBJECT

    FixedClock m_clock{kToday};

private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        registerCardWindows();
        setCardWriterFactory([] { return std::make_unique<FakeCardWriter>(); });
        CardReaderPort = u"COM4"_s;
    }
    void cleanupTestCase() { setCardWriterFactory({}); }

    // A first card: the number filled and looked up, the card written with it, one register row with
    // the operator and today, the customer marked; the dialog closes.
    void firstCard()
    {
        TAPBILL_OPEN_OFFICE(t, seedCounterOffice, seedCards);
        QVERIFY(t.logIn({{u"B150"_s, AllRights}}));
        Opened<Tfkdjfrm> w = t.open<Tfkdjfrm>(u"Tfkdjfrm"_s);
        QVERIFY(w.get());
        QCOMPARE(w->code->maxLength(), 8);
        QCOMPARE(w->Label7->text(), QString());
        QVERIFY(!w->cmd_prn->isEnabled());
        QCOMPARE(w->jbr->text(), u"测试员"_s);
        MessageRecorder messages;
        enterNumber(w.get(), u"1"_s);
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(w->code->text(), u"00000001"_s);
        QCOMPARE(w->hm->text(), u"张三"_s);
        QCOMPARE(w->zbxh->text(), u"0101000001"_s);
        QCOMPARE(w->cxDBTextEdit1->text(), u"张三家"_s);
        enterIdentity(w.get(), u"330100197001010022"_s);
        w->cmd_save->click();
        QCOMPARE(fake(w.get())->tracks, QStringList{u"00000001"_s});
        QCOMPARE(fake(w.get())->ports, QStringList{u"COM4"_s});
        QVERIFY(!w->cmd_save->isEnabled()); // one write at a time
        fake(w.get())->answer(1);
        settle();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(rowCount(*t.db(), u"fkzl"_s,
                          u"code = '00000001' AND hm = '张三' AND zbxh = '0101000001' AND shz = '330100197001010022' "
                          u"AND jbr = '测试员'"_s),
                 1);
        QCOMPARE(t->scalar(u"SELECT rq FROM fkzl WHERE code = '00000001'"_s).toDate(), kToday);
        QCOMPARE(cardMark(t, u"00000001"_s), 1);
        QTRY_VERIFY(w.w.isNull());
        QVERIFY(!chargingLists().fkjl->isActive());
    }

    // A number not in the archive: told, cleared, and nothing goes to a card; an empty identity-card
    // number stops the write before the device is called.
    void refusedBeforeWriting()
    {
        TAPBILL_OPEN_OFFICE(t, seedCounterOffice, seedCards);
        QVERIFY(t.logIn({{u"B150"_s, AllRights}}));
        Opened<Tfkdjfrm> w = t.open<Tfkdjfrm>(u"Tfkdjfrm"_s);
        QVERIFY(w.get());
        MessageRecorder messages;
        enterNumber(w.get(), u"99"_s);
        QCOMPARE(messages.texts(), QStringList{u"此编号用户资料不存在！"_s});
        QCOMPARE(w->code->text(), QString());
        QCOMPARE(w->hm->text(), QString());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->code));
        enterIdentity(w.get(), u"330100197001010022"_s);
        messages.clear();
        w->cmd_save->click();
        QCOMPARE(messages.texts(), QStringList{u"用户编号不能为空！"_s});
        // Typed and written at once, without leaving the box: the number is looked up first.
        w->code->setFocus();
        typeText(w->code, u"98"_s);
        messages.clear();
        w->cmd_save->click();
        QCOMPARE(messages.texts(), QStringList{u"此编号用户资料不存在！"_s});
        QVERIFY(fake(w.get())->tracks.isEmpty());

        enterNumber(w.get(), u"2"_s);
        w->shz->setFocus();
        w->shz->clear();
        w->shz->commit();
        messages.clear();
        w->cmd_save->click();
        QCOMPARE(messages.texts(), QStringList{u"身份证不能为空！"_s});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->shz));
        QVERIFY(fake(w.get())->tracks.isEmpty());
        QCOMPARE(rowCount(*t.db(), u"fkzl"_s), 1);
    }

    // A customer with a card: the question; No clears the number, Yes writes a second card, adds a
    // second row and keeps the mark; the dialog stays with a fresh row and 写卡 off.
    void reissue()
    {
        TAPBILL_OPEN_OFFICE(t, seedCounterOffice, seedCards);
        QVERIFY(t.logIn({{u"B150"_s, AllRights}}));
        Opened<Tfkdjfrm> w = t.open<Tfkdjfrm>(u"Tfkdjfrm"_s);
        QVERIFY(w.get());
        MessageRecorder messages;
        messages.answer(QMessageBox::No);
        enterNumber(w.get(), u"3"_s);
        QCOMPARE(messages.texts(), QStringList{u"此编号已发卡，是否重新发卡？"_s});
        QCOMPARE(w->code->text(), QString());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->code));

        messages.clear();
        messages.answer(QMessageBox::Yes);
        enterNumber(w.get(), u"3"_s);
        QCOMPARE(messages.texts(), QStringList{u"此编号已发卡，是否重新发卡？"_s});
        QCOMPARE(w->hm->text(), u"王五"_s);
        enterIdentity(w.get(), u"330100196001010011"_s);
        w->cmd_save->click();
        QCOMPARE(fake(w.get())->tracks, QStringList{u"00000003"_s});
        fake(w.get())->answer(1);
        settle();
        QCOMPARE(issues(t, u"00000003"_s), 2);
        QCOMPARE(cardMark(t, u"00000003"_s), 1);
        QVERIFY(!w.w.isNull());
        // The focus back in the number box has emptied the status line.
        QCOMPARE(w->Label7->text(), QString());
        QCOMPARE(w->code->text(), QString());
        QCOMPARE(w->hm->text(), QString());
        QCOMPARE(chargingLists().fkjl->state(), DataSet::State::Insert);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->code));
        QVERIFY(!w->cmd_save->isEnabled());
    }

    // What the device answers other than a written card: its message, nothing recorded, the dialog
    // open and ready for another try.
    void deviceFailures_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("failure mark") << -4 << u"写卡错误！"_s << u"写卡错误！"_s;
        QTest::newRow("port cannot be opened") << -1 << u"磁卡读写器连接的串口打不开！"_s
                                               << u"磁卡读写器连接的串口打不开！"_s;
        QTest::newRow("serial line failure") << -25 << u"写卡错误！"_s << u"写卡错误！"_s;
        QTest::newRow("line gone") << -1005 << u"写卡错误！"_s << u"写卡错误！"_s;
        QTest::newRow("track refused") << -3 << u"写卡错误！"_s << u"写卡错误！"_s;
        QTest::newRow("cancelled by the device") << -5 << QString() << QString();
    }
    void deviceFailures()
    {
        QFETCH(int, result);
        QFETCH(QString, status);
        QFETCH(QString, message);
        TAPBILL_OPEN_OFFICE(t, seedCounterOffice, seedCards);
        QVERIFY(t.logIn({{u"B150"_s, AllRights}}));
        Opened<Tfkdjfrm> w = t.open<Tfkdjfrm>(u"Tfkdjfrm"_s);
        QVERIFY(w.get());
        MessageRecorder messages;
        enterNumber(w.get(), u"2"_s);
        enterIdentity(w.get(), u"330100197001010022"_s);
        w->cmd_save->click();
        fake(w.get())->answer(result);
        settle();
        QCOMPARE(w->Label7->text(), status);
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(issues(t, u"00000002"_s), 0);
        QCOMPARE(cardMark(t, u"00000002"_s), 0);
        QVERIFY(!w.w.isNull());
        QVERIFY(w->cmd_save->isEnabled());
        w->cmd_save->click();
        QCOMPARE(fake(w.get())->tracks.size(), 2);
    }

    // Esc while the device waits for the card: the write is cancelled, the status is empty, nothing is
    // recorded and the dialog goes on. Closing while it waits cancels too, and closes once it ended.
    void escWhileWaiting()
    {
        TAPBILL_OPEN_OFFICE(t, seedCounterOffice, seedCards);
        QVERIFY(t.logIn({{u"B150"_s, AllRights}}));
        Opened<Tfkdjfrm> w = t.open<Tfkdjfrm>(u"Tfkdjfrm"_s);
        QVERIFY(w.get());
        MessageRecorder messages;
        enterNumber(w.get(), u"2"_s);
        enterIdentity(w.get(), u"330100197001010022"_s);
        w->cmd_save->click();
        QVERIFY(w->isWriting());
        QCOMPARE(w->Label7->text(), u"请刷卡........"_s);
        pressEscape(w.get());
        QCOMPARE(fake(w.get())->cancels, 1);
        QTRY_VERIFY(!w->isWriting());
        QCOMPARE(w->Label7->text(), QString());
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(issues(t, u"00000002"_s), 0);
        QVERIFY(!w.w.isNull());
        QVERIFY(w->isVisible());
        QVERIFY(w->cmd_save->isEnabled());
        QCOMPARE(w->code->text(), u"00000002"_s);

        w->cmd_save->click();
        QVERIFY(w->isWriting());
        w->close();
        QVERIFY(!w.w.isNull()); // waits for the cancelled write
        QCOMPARE(fake(w.get())->cancels, 2);
        QTRY_VERIFY(w.w.isNull());
        QCOMPARE(issues(t, u"00000002"_s), 0);
    }

    // A post the database refuses after the card was written: told, nothing recorded (no row, no mark),
    // and the card can be written again.
    void postRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("register row") << u"fkzl"_s;
        QTest::newRow("card mark") << u"jmda"_s;
    }
    void postRefused()
    {
        QFETCH(QString, table);
        TAPBILL_OPEN_OFFICE(t, seedCounterOffice, seedCards);
        QVERIFY(t.logIn({{u"B150"_s, AllRights}}));
        Opened<Tfkdjfrm> w = t.open<Tfkdjfrm>(u"Tfkdjfrm"_s);
        QVERIFY(w.get());
        QVERIFY(refuse(*t.db(), table, table == u"fkzl" ? u"INSERT"_s : u"UPDATE"_s));
        MessageRecorder messages;
        enterNumber(w.get(), u"2"_s);
        enterIdentity(w.get(), u"330100197001010022"_s);
        w->cmd_save->click();
        fake(w.get())->answer(1);
        settle();
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(messages.texts().first().startsWith(u"存盘失败，请检查原因！"_s));
        QCOMPARE(issues(t, u"00000002"_s), 0);
        QCOMPARE(cardMark(t, u"00000002"_s), 0);
        QVERIFY(!w.w.isNull());

        QVERIFY(t->exec(u"DROP TRIGGER refuse_%1_%2%3"_s.arg(table, table == u"fkzl" ? u"insert"_s : u"update"_s,
                                                            t->kind() == Database::Kind::PostgreSQL
                                                                ? u" ON "_s + table
                                                                : QString())));
        w->cmd_save->click();
        fake(w.get())->answer(1);
        settle();
        QCOMPARE(issues(t, u"00000002"_s), 1);
        QCOMPARE(cardMark(t, u"00000002"_s), 1);
        QTRY_VERIFY(w.w.isNull());
    }

    // The register: every issue by number and date, nothing to add, change or delete.
    void registerWindow()
    {
        TAPBILL_OPEN_OFFICE(t, seedCounterOffice, seedCards);
        QVERIFY(t->exec(u"INSERT INTO fkzl (code, zbxh, hm, shz, rq, jbr) VALUES ('00000001', '0101000001', '张三', "
                        u"'1', :rq, '测试员')"_s,
                        {{u"rq"_s, kToday}}));
        QVERIFY(t.logIn({{u"B140"_s, AllRights}}));
        Opened<Tfkcxfrm> w = t.open<Tfkcxfrm>(u"Tfkcxfrm"_s);
        QVERIFY(w.get());
        DataSet *rows = w->fkzl;
        QCOMPARE(rows->recordCount(), 2);
        QCOMPARE(rows->valueAt(0, u"code"_s).toString(), u"00000001"_s);
        QCOMPARE(rows->valueAt(1, u"code"_s).toString(), u"00000003"_s);
        for (QWidget *hidden : {static_cast<QWidget *>(w->cmd_new), static_cast<QWidget *>(w->cmd_edit),
                                static_cast<QWidget *>(w->cmd_delete)})
            QVERIFY(hidden->isHidden());
        QVERIFY(w->cmd_find->isVisible());
        QCOMPARE(w->DBGridEh1->frozenColumns(), 3);
        QCOMPARE(w->DBGridEh1->columnCount(), 8);
    }

    // Through the card library and a simulated reader/writer: the written card carries the filled
    // number, the counter's card read brings it back and finds the customer; Esc while the device
    // waits cancels the write on the line.
    void throughTheDevice()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString comDir = dir.filePath(u"com"_s);
        QVERIFY(QDir(dir.path()).mkpath(u"com"_s));
        qputenv("TAPBILL_COM_DIR", QFile::encodeName(comDir));
        setCardWriterFactory([] { return libraryCardWriter(tapbill::test::buildPath(QStringLiteral(MAGCARD_LIBRARY_NAME))); });
        const auto restore = qScopeGuard([] {
            setCardWriterFactory([] { return std::make_unique<FakeCardWriter>(); });
        });

        TAPBILL_OPEN_OFFICE(t, seedCounterOffice, seedCards);
        QVERIFY(t.logIn({{u"B150"_s, AllRights}}));
        DeviceSimulator card(comDir, 4);
        QVERIFY(card.isValid());
        {
            // Esc first: the device never answers until the write is cancelled.
            Opened<Tfkdjfrm> w = t.open<Tfkdjfrm>(u"Tfkdjfrm"_s);
            QVERIFY(w.get());
            MessageRecorder messages;
            enterNumber(w.get(), u"1"_s);
            enterIdentity(w.get(), u"330100197001010022"_s);
            w->cmd_save->click();
            QVERIFY(card.waitForCommands(1));
            QVERIFY(w->isVisible()); // the dialog answers while the device waits
            pressEscape(w.get());
            QTRY_VERIFY_WITH_TIMEOUT(!w->isWriting(), 5000);
            QCOMPARE(w->Label7->text(), QString());
            QCOMPARE(messages.texts(), QStringList());
            QCOMPARE(issues(t, u"00000001"_s), 0);
            // The cancel reaches the device; only what follows it is the next write.
            QTRY_VERIFY_WITH_TIMEOUT(card.received().endsWith(QByteArray("\x1B\x30", 2)), 5000);
            // Then the card is swiped: written, recorded, the dialog closes.
            card.queueAnswer(DeviceSimulator::answer("p", 200));
            const qsizetype before = card.received().size();
            w->cmd_save->click();
            QTRY_VERIFY_WITH_TIMEOUT(w.w.isNull(), 5000);
            QCOMPARE(messages.texts(), QStringList());
            const QByteArray command = card.received().mid(before);
            QByteArray block = QByteArray("\x1B\x74") + "00000001" + QByteArray("\x1D\x1B\x5C");
            QVERIFY2(command.startsWith(block), command.toHex(' ').constData());
        }
        QCOMPARE(issues(t, u"00000001"_s), 1);
        QCOMPARE(cardMark(t, u"00000001"_s), 1);

        // The counter swipes the card just written.
        card.queueAnswer(DeviceSimulator::answer("s00000001?p", 200));
        auto devices = libraryCounterDevices(dir.filePath(u"libnone.so"_s), tapbill::test::buildPath(QStringLiteral(MAGCARD_LIBRARY_NAME)));
        QSignalSpy read(devices.get(), &CounterDevices::cardRead);
        devices->startCardRead(u"COM4"_s);
        QVERIFY(read.wait(5000));
        QCOMPARE(read.first().at(0).toInt(), 1);
        const QString track = read.first().at(1).toString();
        QCOMPARE(track, u"00000001"_s);
        CounterModel model(t.db());
        CounterSettings settings;
        settings.codelen = 8;
        settings.operatorCode = u"T0001"_s;
        settings.lauto = true;
        settings.lateFeeRounding = RoundingPair::twoDecimals();
        settings.asOf = kToday;
        model.setSettings(settings);
        QCOMPARE(model.open(), QString());
        const CounterModel::LookupResult found = model.lookup(track);
        QCOMPARE(int(found.outcome), int(CounterModel::LookupOutcome::Added));
        QCOMPARE(model.customers().size(), 1);
        QCOMPARE(model.customers().first().hm, u"张三"_s);
    }
};

QTEST_MAIN(TestCardIssue)
#include "test_card_issue.moc"
