// The lists an office prints and exports come in one order on either database: a row whose value is
// empty (Null) in a term of the list's order comes before the others, as SQLite puts it by itself.

#include "charging/cards/card_windows.h"
#include "charging/cards/cardregister.h"
#include "charging/services/bill_registers_service.h"
#include "charging/services/continuous_ledger_service.h"
#include "charging/services/paid_ledger_service.h"
#include "charging/services/unpaid_ledger_service.h"
#include "customers/changes/change_rules.h"
#include "customers/mailing/mailing_windows.h"
#include "customers/mailing/mailinglist.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "reading/largemeters/largemeter_service.h"
#include "reading/mastermeter/mastermeter_windows.h"
#include "reading/mastermeter/mastermeterreadings.h"
#include "reading/services/reading_data_search.h"
#include "support/messagerecorder.h"
#include "support/officefixture.h"
#include "support/statementrows.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

const QDate kToday(2024, 6, 18);

// Every list holds rows with an empty value in each term of its order that can be empty. Most follow
// one pattern over customer number and date (the bills' reading date, the card's issue date):
//
//  row  number    date
//  A    00000002  2024-05-10
//  B    00000002  (null)
//  C    (null)    2024-05-10
//  D    00000001  2024-05-10        listed C, D, B, A
//
//  ids      list
//  1-4      unpaid bills (yjbz '0')
//  11-14    bills paid in June 2024 and printed continuously (yjbz '1', skbj 'C')
//  21-24    bills written off in June 2024 (yjbz '9')
//  31-34    voided-receipt register, paid in June 2024
//  51-54    large-meter readings
//  81-84    card register
//
// Bills of April 2024 for the reading data (book, customer with his position, reading date):
//  41 0102 00000011 (1) 04-10   42 (null) 00000012 (2) 04-10   43 0102 00000013 (null) 04-10
//  44 0102 00000011 (1) (null)                                          listed 42, 43, 44, 41
// Meter changes of 10 June 2024 and mailing records, by key: 61/71 0102000002, 62/72 (null),
// 63/73 0102000001                                                      listed 62, 63, 61 / 72, 73, 71
// Master-meter readings (year, month, meter): 91 2024 6 Z2, 92 2024 6 (null), 93 2024 6 Z1,
// 94 (null) (null) Z1, 95 2024 (null) Z1                               listed 94, 95, 92, 93, 91
bool seedEmptyValues(Database &db)
{
    QStringList statements{
        u"INSERT INTO jmda (code, hm, cbch, cbid) VALUES ('00000011', '甲', '0102', 1), ('00000012', '乙', NULL, 2), "
        u"('00000013', '丙', '0102', NULL)"_s,
    };
    const struct
    {
        int first;
        const char *table, *columns, *values;
    } patterned[] = {
        {1, "cb", "cyear, cmonth, yjbz", "2024, 5, '0'"},
        {11, "cb", "cyear, cmonth, yjbz, jkrq, skbj", "2024, 5, '1', '2024-06-10 10:00:00', 'C'"},
        {21, "cb", "cyear, cmonth, yjbz, jkrq", "2024, 5, '9', '2024-06-10 10:00:00'"},
        {31, "cbzf", "jkrq", "'2024-06-10 10:00:00'"},
        {51, "cb_db", "sysl", "10"},
    };
    const char *numbers[] = {"'00000002'", "'00000002'", "NULL", "'00000001'"};
    const char *dates[] = {"'2024-05-10 08:00:00'", "NULL", "'2024-05-10 08:00:00'", "'2024-05-10 08:00:00'"};
    for (const auto &p : patterned)
        for (int i = 0; i < 4; ++i)
            statements << u"INSERT INTO %1 (id, code, cbrq, %2) VALUES (%3, %4, %5, %6)"_s.arg(
                QLatin1StringView(p.table), QLatin1StringView(p.columns), QString::number(p.first + i),
                QLatin1StringView(numbers[i]), QLatin1StringView(dates[i]), QLatin1StringView(p.values));
    for (int i = 0; i < 4; ++i)
        statements << u"INSERT INTO fkzl (id, code, rq, hm) VALUES (%1, %2, %3, '户')"_s.arg(
            QString::number(81 + i), QLatin1StringView(numbers[i]), QLatin1StringView(dates[i]));
    statements
        << u"INSERT INTO cb (id, code, cbch, cbrq, cyear, cmonth, yjbz) VALUES "
           u"(41, '00000011', '0102', '2024-04-10 08:00:00', 2024, 4, '1'), "
           u"(42, '00000012', NULL, '2024-04-10 08:00:00', 2024, 4, '1'), "
           u"(43, '00000013', '0102', '2024-04-10 08:00:00', 2024, 4, '1'), "
           u"(44, '00000011', '0102', NULL, 2024, 4, '1')"_s
        << u"INSERT INTO hbjl (id, code, zbxh, hbrq) VALUES (61, '00000011', '0102000002', '2024-06-10 10:00:00'), "
           u"(62, '00000012', NULL, '2024-06-10 10:00:00'), (63, '00000013', '0102000001', '2024-06-10 10:00:00')"_s
        << u"INSERT INTO ytzl (id, zbxh, yhzh) VALUES (71, '0102000002', 'A1'), (72, NULL, 'A2'), "
           u"(73, '0102000001', 'A3')"_s
        << u"INSERT INTO zbcbjl (id, cyear, cmonth, bh) VALUES (91, 2024, 6, 'Z2'), (92, 2024, 6, NULL), "
           u"(93, 2024, 6, 'Z1'), (94, NULL, NULL, 'Z1'), (95, 2024, NULL, 'Z1')"_s;
    for (const QString &s : std::as_const(statements))
        if (!db.exec(s))
            return false;
    return true;
}

QList<int> idsOf(const DataSet *rows)
{
    if (!rows || !rows->isActive())
        return {-1};
    QList<int> ids;
    for (int row = 0; row < rows->recordCount(); ++row)
        ids << rows->valueAt(row, u"id"_s).toInt();
    return ids;
}

// The rows of `list` as its window lists them, with criteria that take in every row of the list's kind.
QList<int> listed(OfficeFixture &t, const QString &list)
{
    Database &db = *t.db();
    const Dialect &dialect = db.dialect();
    if (list == u"unpaid bills")
        return listedIds(db, unpaidSearchStatement({}, dialect));
    if (list == u"paid bills") {
        PaidSearch s;
        s.year = 2024;
        s.month = 6;
        return listedIds(db, paidSearchStatement(s, dialect));
    }
    if (list == u"continuous bills") {
        ContinuousLedgerSearch s;
        s.rq1 = QDate(2024, 6, 1);
        s.rq2 = QDate(2024, 6, 30);
        s.collected = true;
        return listedIds(db, continuousLedgerStatement(s, dialect));
    }
    if (list == u"written-off bills" || list == u"voided receipts") {
        WrittenOffSearch s;
        s.year = 2024;
        s.month = 6;
        return listedIds(db, list == u"voided receipts" ? voidedReceiptStatement(s, dialect)
                                                         : badDebtStatement(s, dialect));
    }
    if (list == u"reading data") {
        ReadingDataSearch s;
        s.cyear = 2024;
        s.cmonth = 4;
        return listedIds(db, readingDataStatement(s, dialect));
    }
    if (list == u"large-meter readings")
        return listedIds(db, largeMeterReadingSearchStatement({}, dialect));
    if (list == u"meter changes") {
        ChangeSearch s;
        s.rq1 = QDate(2024, 6, 1);
        s.rq2 = QDate(2024, 6, 30);
        return listedIds(db, changeSearchStatement(meterChangeKind(), s, dialect));
    }
    MessageRecorder messages;
    if (list == u"mailing records") {
        auto w = t.open<Tytglfrm>(u"Tytglfrm"_s);
        return w ? idsOf(w.list()) : QList<int>{-2};
    }
    if (list == u"card register") {
        auto w = t.open<Tfkcxfrm>(u"Tfkcxfrm"_s);
        return w ? idsOf(w->fkzl) : QList<int>{-2};
    }
    if (list == u"master-meter readings") {
        auto w = t.open<Tzbcbglfrm>(u"Tzbcbglfrm"_s);
        if (!w)
            return {-2};
        w->cxCheckBox1->setChecked(false); // every month
        w->getda->click();
        return idsOf(w->zbcbjl);
    }
    return {};
}

} // namespace

class TestListOrder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        registerCardWindows();
        registerMailingWindows();
        registerMasterMeterWindows();
    }

    void emptyValuesFirst_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<int>>("ids");
        const struct
        {
            const char *list;
            QList<int> ids;
        } rows[] = {
            {"unpaid bills", {3, 4, 2, 1}},
            {"paid bills", {13, 14, 12, 11}},
            {"continuous bills", {13, 14, 12, 11}},
            {"written-off bills", {23, 24, 22, 21}},
            {"voided receipts", {33, 34, 32, 31}},
            {"reading data", {42, 43, 44, 41}},
            {"large-meter readings", {53, 54, 52, 51}},
            {"meter changes", {62, 63, 61}},
            {"mailing records", {72, 73, 71}},
            {"card register", {83, 84, 82, 81}},
            {"master-meter readings", {94, 95, 92, 93, 91}},
        };
        for (const auto &r : rows)
            QTest::newRow(r.list) << QString::fromLatin1(r.list) << r.ids;
    }

    void emptyValuesFirst()
    {
        QFETCH(QString, list);
        QFETCH(QList<int>, ids);
        FixedClock clock(kToday);
        TAPBILL_OPEN_OFFICE(t, seedEmptyValues);
        QVERIFY(t.logIn({{u"B130"_s, AllRights}, {u"B140"_s, AllRights}, {u"D110"_s, AllRights}}));
        QCOMPARE(listed(t, list), ids);
    }
};

QTEST_MAIN(TestListOrder)
#include "test_list_order.moc"
