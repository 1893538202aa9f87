// The sewage-fee report procedures against hand-computed figures of a small office (sewageoffice.h):
// only the bills that carry a sewage fee, the volume bearing the fee, and the receipt range over the
// sewage voucher number.

#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "reports/schema_reports.h"
#include "reports/sewage/sewage_procedures.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"
#include "sewageoffice.h"

#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace Qt::StringLiterals;

namespace {

bool installOffice(Database &db)
{
    return installFullSchema(db) && seedSewageOffice(db);
}

QString shown(const QString &column, const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString(column == u"jfsl"_s ? 3 : 2);
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(u"MM-dd HH:mm"_s);
    return v.toString();
}

QStringList rowsOf(const ProcResult &r, const QStringList &columns)
{
    QStringList rows;
    for (const QVariantList &row : r.rows) {
        QStringList cells;
        for (const QString &c : columns) {
            const int i = r.columnIndex(c);
            cells << (i < 0 ? u"<missing>"_s : shown(c, row.at(i)));
        }
        rows << cells.join(u'|');
    }
    return rows;
}

QVariantList month(int m)
{
    return {QVariant(), QVariant(), 2024, m};
}

QVariantList with(QVariantList args, int position, const QVariant &value)
{
    while (args.size() < position)
        args.append(QVariant());
    args[position - 1] = value;
    return args;
}

} // namespace

class TestSewageProcedures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase() { registerAllTables(); }

    void figures_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("expected");

        const QStringList billed{u"yslb"_s, u"yhlb"_s, u"sysl"_s, u"jfsl"_s, u"sfje"_s, u"pwje"_s, u"wwf"_s,
                                 u"zje"_s, u"hs"_s};
        // Billed in May with a sewage fee: A is bills 1, 2 and 4 (shares 0.9, 0 counted whole, 0.9) of two
        // customers; B is bill 3. Bill 5 carries none and is not counted, not even as a household.
        const QString b = u"B|商业用水|20|18.000|60.00|18.00|2.50|81.50|1"_s;
        QTest::newRow("billed, by class") << u"N_ysypwrate"_s << month(5) << billed
            << QStringList{u"A|居民用水|22|20.300|44.00|17.80|3.00|64.80|2"_s, b};
        QTest::newRow("billed, from 10 m³") << u"N_ysypwrate"_s << with(month(5), 12, 10) << billed
            << QStringList{u"A|居民用水|10|9.000|20.00|9.00|1.00|30.00|1"_s, b};
        QTest::newRow("billed, a customer range") << u"N_ysypwrate"_s
            << with(with(month(5), 5, u"00000002"_s), 6, u"00000003"_s) << billed
            << QStringList{u"A|居民用水|7|6.300|14.00|6.30|1.00|21.30|1"_s, b};
        // A sewage class missing from the list counts the whole volume.
        QTest::newRow("billed in April, a class not in the list") << u"N_ysypwrate"_s << month(4) << billed
            << QStringList{u"B|商业用水|4|4.000|12.00|3.00|1.00|16.00|1"_s};

        const QStringList paid{u"yslb"_s, u"yhlb"_s, u"sysl"_s, u"jfsl"_s, u"pwje"_s, u"zje"_s, u"hs"_s};
        // Paid in May with a sewage fee: bills 1 and 2 (A), bill 6 (B); bill 5 carries none, bill 3 was
        // paid in June.
        const QString pa = u"A|居民用水|15|14.000|11.50|43.50|1"_s;
        const QString pb = u"B|商业用水|4|4.000|3.00|16.00|1"_s;
        QTest::newRow("paid, by class") << u"N_rsypwlb"_s << month(5) << paid << QStringList{pa, pb};
        QTest::newRow("paid in June") << u"N_rsypwlb"_s << month(6) << paid
            << QStringList{u"B|商业用水|20|18.000|18.00|81.50|1"_s};
        // The receipt range is over the sewage voucher: W002 with an empty upper bound leaves W001 out;
        // a range over the water-fee invoices' numbers takes nothing.
        QTest::newRow("vouchers from W002") << u"N_rsypwlb"_s << with(with(month(5), 14, u"W002"_s), 15, u""_s)
            << paid << QStringList{pb};
        QTest::newRow("vouchers W001 to W001") << u"N_rsypwlb"_s << with(with(month(5), 14, u"W001"_s), 15, u"W001"_s)
            << paid << QStringList{pa};
        QTest::newRow("invoice numbers as the range") << u"N_rsypwlb"_s
            << with(with(month(5), 14, u"S000"_s), 15, u"S999"_s) << paid << QStringList{};
        QTest::newRow("a bank") << u"N_rsypwlb"_s << with(month(5), 12, u"000123"_s) << paid << QStringList{pb};
        QTest::newRow("the start of a bank's code") << u"N_rsypwlb"_s << with(month(5), 12, u"00012"_s) << paid
            << QStringList{};
        QTest::newRow("a quote as the voucher") << u"N_rsypwlb"_s
            << with(with(month(5), 14, u"W' OR '1'='1"_s), 15, u"W' OR '1'='1"_s) << paid << QStringList{};

        // Bills 1 and 2 are one receipt.
        const QStringList ways{u"skfs"_s, u"sysl"_s, u"jfsl"_s, u"ysds"_s, u"pwje"_s, u"hs"_s, u"fszs"_s};
        QTest::newRow("paid, by collection way") << u"N_rsypwskfs"_s << month(5) << ways
            << QStringList{u"现金|15|14.000|15|11.50|1|1"_s, u"银行代扣|4|4.000|4|3.00|1|1"_s};
    }

    void figures()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, expected);
        TAPBILL_OPEN_TEST_DB(t, "sewage", installOffice);
        registerSewageProcedures();
        ProcResult result;
        QVERIFY2(ProcedureRegistry::instance().callPositional(*t.db(), procedure, args, &result),
                 qPrintable(t->error().text));
        QCOMPARE(rowsOf(result, columns), expected);
    }

    void details_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("expected");
        // By number and reading date; the sanitation fee whole (wwf + qt1).
        QTest::newRow("billed in May") << u"N_ysypwmxb"_s << month(5)
            << QStringList{u"code"_s, u"cbrq"_s, u"sysl"_s, u"pwlb"_s, u"pwje"_s, u"wwf"_s, u"zje"_s}
            << QStringList{u"00000001|05-18 09:00|5|2|2.50|1.00|13.50"_s, u"00000001|05-19 09:00|10|1|9.00|1.00|30.00"_s,
                           u"00000002|05-17 09:00|20|1|18.00|2.50|81.50"_s, u"00000003|05-16 09:00|7|1|6.30|1.00|21.30"_s};
        // By payment moment, number and reading date; wwf the bill's own, wwf1 the whole.
        const QStringList paid{u"code"_s, u"jkrq"_s, u"sysl"_s, u"pwje"_s, u"wf_no"_s, u"wwf"_s, u"wwf1"_s};
        QTest::newRow("paid in May") << u"N_rsypwmxb"_s << month(5) << paid
            << QStringList{u"00000001|05-10 10:00|5|2.50|W001|1.00|1.00"_s, u"00000001|05-10 10:00|10|9.00|W001|1.00|1.00"_s,
                           u"00000002|05-31 23:59|4|3.00|W006|1.00|1.00"_s};
        QTest::newRow("paid in June") << u"N_rsypwmxb"_s << month(6) << paid
            << QStringList{u"00000002|06-02 09:00|20|18.00|W003|2.00|2.50"_s};
        QTest::newRow("paid, vouchers from W002") << u"N_rsypwmxb"_s << with(with(month(5), 14, u"W002"_s), 15, u""_s)
            << paid << QStringList{u"00000002|05-31 23:59|4|3.00|W006|1.00|1.00"_s};
    }

    void details()
    {
        figures();
    }

    void refusedMonth_data()
    {
        QTest::addColumn<QString>("procedure");
        for (const QString &p : {u"N_ysypwrate"_s, u"N_ysypwmxb"_s, u"N_rsypwlb"_s, u"N_rsypwmxb"_s, u"N_rsypwskfs"_s})
            QTest::newRow(qPrintable(p)) << p;
    }

    void refusedMonth()
    {
        QFETCH(QString, procedure);
        TAPBILL_OPEN_TEST_DB(t, "sewage", installOffice);
        registerSewageProcedures();
        ProcResult result;
        QVERIFY(!ProcedureRegistry::instance().callPositional(*t.db(), procedure, month(13), &result));
        QVERIFY(!t->error().text.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSewageProcedures)
#include "test_sewage_procedures.moc"
