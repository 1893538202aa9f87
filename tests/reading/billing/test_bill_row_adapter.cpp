/*
 * Checks that assigning one field of a bill row makes BillRowAdapter recompute the right columns,
 * in the right order, under each preset of the billing rules. reactions() stores startRow() with a
 * few overrides, binds an adapter to the opened data set, assigns the field and records the field
 * changes that follow. expectedBill() then calls the rule functions directly on the same values
 * and the same contextFor() lookups, so the adapter is measured against the library and not
 * against typed-in amounts. Columns listed as written must hold the library's result, and the
 * other Computed columns must keep their old value. Posting and reopening the row at the end
 * checks that the table returns the same amounts.
 */
#include "core/rules/money_testing.h"
#include "platform/data/dataset.h"
#include "platform/data/schema.h"
#include "reading/billing/bill_row_adapter.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"

#include <QSignalSpy>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using tapbill::test::money;

// QTest::addColumn refuses a type that is not declared to the meta-type system, and QFETCH reads
// the flags back through it. The macro has to stand at global scope, outside the anonymous
// namespace below.
Q_DECLARE_METATYPE(tapbill::BillIssues)

namespace {

// The test table stores a preset as a plain int, which rulesOf() casts back, so the enum needs no
// meta-type declaration.
enum Preset { Manual, Grid, Unpaid, Paid, Continuous };

// Both the adapter under test and expectedBill() take their rules from here, so one preset number
// gives the two sides the same rules.
BillRules rulesOf(int preset)
{
    switch (Preset(preset)) {
    case Manual: return BillRules::manualEntry(false);
    case Grid: return BillRules::readingGrid();
    case Unpaid: return BillRules::unpaidLedger();
    case Paid: return BillRules::paidLedger();
    case Continuous: return BillRules::continuousLedger();
    }
    // Reached only by a number outside the enum, or by a new Preset that has no case above.
    return {};
}

// valueOf() parses a column found in neither this list nor the next one as money, so a new text or
// date column has to be added here before a test row can use it.
const QStringList TextColumns = {u"code"_s, u"yslb"_s, u"pwlb"_s, u"wwflb"_s, u"jtbh"_s};
const QStringList DateColumns = {u"scbrq"_s, u"cbrq"_s};

// The columns a reaction may assign.
const QStringList Computed = {u"syxzds"_s, u"byxzds"_s, u"ysds"_s, u"jbxf"_s, u"sysl"_s,  u"j1bl"_s, u"j1sl"_s,
                              u"j2bl"_s,   u"j2sl"_s,   u"j3bl"_s, u"j3sl"_s, u"bs"_s,    u"price"_s, u"pwdj"_s,
                              u"wwfdj"_s,  u"sfje"_s,   u"wwf"_s,  u"pwje"_s, u"zje"_s};

// Turns the text of a test row into a typed field value: 140 for byxzds becomes Money, 2012-04-01
// for scbrq becomes the start of that day, and 2 for yslb stays text.
QVariant valueOf(const QString &column, const QString &text)
{
    // Empty text becomes an invalid QVariant, which is how a case clears a field. The check comes
    // first so that it holds for text and date columns as well.
    if (text.isEmpty())
        return {};
    if (TextColumns.contains(column))
        return text;
    if (DateColumns.contains(column))
        return QDate::fromString(text, Qt::ISODate).startOfDay();
    // Wrapped as Money so that expectedBill() can read it back with value<Money>() without a
    // conversion.
    return QVariant::fromValue(money(text));
}

// The row every case starts from: readings 100 → 138 from 1 to 31 March 2012, a household of 5 on the
// three-step scheme, and computed columns that do not follow from it, so that a column a step reaches
// shows and one it does not keeps its value.
QVariantMap startRow(bool tiered, const QString &overrides)
{
    QVariantMap v;
    v[u"code"_s] = u"00000001"_s;
    v[u"cyear"_s] = 2012;
    v[u"cmonth"_s] = 3;
    v[u"scbrq"_s] = QDate(2012, 3, 1).startOfDay();
    v[u"cbrq"_s] = QDate(2012, 3, 31).startOfDay();
    // Defaults and overrides both pass through valueOf(), so an overridden column keeps the type
    // its default had.
    const auto set = [&](const QString &column, const QString &text) { v[column] = valueOf(column, text); };
    set(u"syxzds"_s, u"100"_s);
    set(u"byxzds"_s, u"138"_s);
    set(u"ysds"_s, u"99"_s);
    set(u"jbxf"_s, u"0"_s);
    set(u"jmsy"_s, u"0"_s);
    set(u"sysl"_s, u"40"_s);
    set(u"bs"_s, u"0"_s);
    set(u"yslb"_s, u"1"_s);
    set(u"price"_s, u"2.00"_s);
    set(u"pwlb"_s, u"1"_s);
    set(u"pwdj"_s, u"0.80"_s);
    set(u"wwflb"_s, u"1"_s);
    set(u"wwfdj"_s, u"0.30"_s);
    set(u"qt1"_s, u"6.00"_s);
    set(u"cnje"_s, u"1.50"_s);
    set(u"wzhk"_s, u"10.00"_s);
    // Stored as an int, which expectedBill() reads with toInt(). An override would go through
    // valueOf() and arrive as Money, so tiering is chosen by the parameter instead.
    v[u"jtbj"_s] = tiered ? 1 : 0;
    set(u"jtbh"_s, u"01"_s);
    set(u"rs"_s, u"5"_s);
    // The same marker goes into the six tier columns, so a tier column that a reaction skips is
    // found still holding 9.99.
    for (const QString &c : {u"j1sl"_s, u"j1bl"_s, u"j2sl"_s, u"j2bl"_s, u"j3sl"_s, u"j3bl"_s})
        set(c, u"9.99"_s);
    set(u"sfje"_s, u"1.11"_s);
    set(u"pwje"_s, u"2.20"_s);
    set(u"wwf"_s, u"3.33"_s);
    set(u"zje"_s, u"4.44"_s);
    // Applied last so that they replace the defaults. The override syxzds=9990 gives a previous
    // reading of 9990, and code= has nothing after the sign, so the customer number becomes null.
    for (const QString &pair : overrides.split(u';', Qt::SkipEmptyParts))
        set(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    return v;
}

// The 0-20 / 20-30 / 30- scheme at 1.00, 1.50, 2.00, set for 4 persons with 5 more per further person.
TierCatalog catalog()
{
    TierCatalog c;
    // The start row's 5 persons are one more than the 4 the scheme is set for, so the extra amount
    // per person matters in the tiered cases.
    c.addScheme(TierScheme{u"01"_s, money(u"4"_s), money(u"5"_s)});
    c.addStep(TierStep{u"01"_s, 1, money(u"0"_s), money(u"20"_s), money(u"1.00"_s)});
    c.addStep(TierStep{u"01"_s, 2, money(u"20"_s), money(u"30"_s), money(u"1.50"_s)});
    // The very large upper bound makes the last step open-ended for the volumes used here.
    c.addStep(TierStep{u"01"_s, 3, money(u"30"_s), money(u"9999999999999"_s), money(u"2.00"_s)});
    return c;
}

// What the windows would look up in their lists. Manual entry's date box holds 1 April, a period of
// 31 days where the row's own reading date gives 30.
BillRowContext contextFor(int preset, const TierCatalog &tiers)
{
    BillRowContext c;
    c.rounding = RoundingPair::twoDecimals();
    // Holds a reference to the catalog, so the catalog must outlive the returned context and
    // whatever keeps using it.
    c.tiers = [&tiers](QStringView jtbh) { return tiers.lookup(jtbh); };
    // Knows March 2012 only. A row read on 31 March finds 31 and 28, while manual entry with its
    // date of 1 April asks for month 4 and gets no value.
    c.monthDays = [](int year, int month) -> std::optional<ReadingMonthDays> {
        if (year == 2012 && month == 3)
            return ReadingMonthDays{31, 28};
        return std::nullopt;
    };
    // Class 1 has a ratio but no price in the lists below, and class 2 has a price but no ratio. A
    // row switched to sewage class 2 is therefore billed with the ratio absent.
    c.sewageRatio = [](QStringView pwlb) -> std::optional<Money> {
        if (pwlb == u"1")
            return money(u"0.9"_s);
        return std::nullopt;
    };
    // Builds a price list that knows class 2 alone, so a change from the start row's class 1 to 2
    // finds a price and a change to 7 finds none. The inner lambda copies just the pointer, which
    // stays valid because string literals are passed in.
    const auto classPrice = [](const char *price) {
        return [price](QStringView code) -> std::optional<Money> {
            if (code == u"2")
                return money(QString::fromLatin1(price));
            return std::nullopt;
        };
    };
    c.waterPrice = classPrice("3.50");
    c.sewagePrice = classPrice("1.20");
    c.sanitationPrice = classPrice("0.50");
    // For the other presets these two functions stay empty, which is why expectedBill() tests them
    // before calling.
    if (preset == Manual) {
        c.meter = [] { return MeterTerms{money(u"9999"_s), money(u"5"_s), false}; };
        c.readingDate = [] { return QDate(2012, 4, 1).startOfDay(); };
    }
    return c;
}

// The library's bill for the same row, the way the rules read it.
struct Expected
{
    BillInputs in;
    // Filled with the old amounts first, so a column that no rule function touches still holds its
    // earlier value.
    BillRow row;
    BillIssues issues;
};

// Runs the rule functions named by step on a row built from v. The caller must already have put
// into v the assigned field and any input the adapter replaced, such as a price taken from a
// class.
Expected expectedBill(int preset, const QVariantMap &v, const TierCatalog &tiers, const QString &step)
{
    const BillRowContext c = contextFor(preset, tiers);
    const BillRules rules = rulesOf(preset);
    // Keeps an empty column apart from a zero, because the rules take readings and unit prices as
    // optional values.
    const auto optional = [&](const QString &col) -> std::optional<Money> {
        if (!v.value(col).isValid())
            return std::nullopt;
        return v.value(col).value<Money>();
    };
    // For the inputs where the rules expect a plain amount, an empty column counts as 0.
    const auto amount = [&](const QString &col) { return optional(col).value_or(Money()); };
    Expected e;
    BillInputs &in = e.in;
    in.syxzds = optional(u"syxzds"_s);
    in.byxzds = optional(u"byxzds"_s);
    if (c.meter) {
        in.kdjxz = c.meter().kdjxz;
        in.minimumVolume = c.meter().minimumVolume;
    }
    in.jmsy = amount(u"jmsy"_s);
    in.price = optional(u"price"_s);
    in.jtbj = v.value(u"jtbj"_s).toInt() != 0;
    in.tiers = tiers.lookup(v.value(u"jtbh"_s).toString());
    in.rs = amount(u"rs"_s);
    in.scbrq = v.value(u"scbrq"_s).toDateTime();
    // The date from the context takes precedence over the row's own. For manual entry this also
    // moves the month looked up on the next line from March to April.
    in.cbrq = c.readingDate ? c.readingDate() : v.value(u"cbrq"_s).toDateTime();
    in.month = c.monthDays(in.cbrq.date().year(), in.cbrq.date().month());
    in.pwdj = optional(u"pwdj"_s);
    in.pwbl = c.sewageRatio(v.value(u"pwlb"_s).toString());
    in.wwfdj = amount(u"wwfdj"_s);
    in.qt1 = amount(u"qt1"_s);
    in.cnje = amount(u"cnje"_s);
    in.wzhk = amount(u"wzhk"_s);
    in.rounding = c.rounding;

    BillRow &row = e.row;
    // The old results are needed because a step can start in the middle of the calculation: the
    // billed step begins from the sysl in the row, and the total step from fees it does not
    // compute itself.
    row.ysds = amount(u"ysds"_s);
    row.jbxf = amount(u"jbxf"_s);
    row.sysl = amount(u"sysl"_s);
    row.bs = amount(u"bs"_s);
    row.sfje = amount(u"sfje"_s);
    row.pwje = amount(u"pwje"_s);
    row.wwf = amount(u"wwf"_s);
    row.zje = amount(u"zje"_s);

    // Issues are combined, so one from the water part is not lost when the sewage part returns its
    // own. The total is computed here even after a fault; where the adapter is expected to stop
    // earlier, the written list leaves zje out and this value is not compared.
    const auto billed = [&] {
        e.issues |= CalcTiersAndFees(in, rules, row);
        e.issues |= computeSewageFee(in, rules, row);
        computeTotal(in, rules, row);
    };
    // An empty reading counts as 0. On the start row the difference is 138 - 100 = 38, and it is
    // used by the ledgerMinimumVolume step.
    const Money difference = in.byxzds.value_or(Money()) - in.syxzds.value_or(Money());
    if (step == u"computeBill") {
        e.issues = computeBill(in, rules, row);
    } else if (step == u"billed") {
        billed();
    } else if (step == u"water") {
        e.issues = CalcTiersAndFees(in, rules, row);
        computeTotal(in, rules, row);
    } else if (step == u"sewage") {
        e.issues = computeSewageFee(in, rules, row);
        computeTotal(in, rules, row);
    } else if (step == u"total") {
        computeTotal(in, rules, row);
    } else if (step == u"entryBilledVolume") {
        row.sysl = entryBilledVolume(row.ysds, row.jbxf, in.jmsy);
        billed();
    } else if (step == u"ledgerBilledVolume") {
        // When the rule returns no value, the billed volume already in the row stays.
        row.sysl = ledgerBilledVolume(row.ysds, in.jmsy).value_or(row.sysl);
        billed();
    } else if (step == u"ledgerMinimumVolume") {
        row.sysl = ledgerMinimumVolume(row.ysds, row.jbxf, difference);
        billed();
    } else if (step != u"nothing") {
        // A misspelt step name ends the run with a message, so it cannot pass for a case in which
        // nothing is computed.
        qFatal("unknown step %s", qPrintable(step));
    }
    return e;
}

// BillRow covers the volumes, tier columns and fees. The readings and unit prices in Computed are
// not in it, so those come from v.
Money expectedValue(const QString &column, const Expected &e, const QVariantMap &v)
{
    const BillRow &r = e.row;
    const QHash<QString, Money> computed = {
        {u"ysds"_s, r.ysds}, {u"jbxf"_s, r.jbxf}, {u"sysl"_s, r.sysl}, {u"bs"_s, r.bs},     {u"j1sl"_s, r.j1sl},
        {u"j1bl"_s, r.j1bl}, {u"j2sl"_s, r.j2sl}, {u"j2bl"_s, r.j2bl}, {u"j3sl"_s, r.j3sl}, {u"j3bl"_s, r.j3bl},
        {u"sfje"_s, r.sfje}, {u"pwje"_s, r.pwje}, {u"wwf"_s, r.wwf},   {u"zje"_s, r.zje}};
    if (computed.contains(column))
        return computed.value(column);
    return v.value(column).value<Money>(); // readings set to 0, class prices taken: the row as changed
}

// The column's value as the table stores it.
Money stored(const QString &column, Money value)
{
    // The expected amount is rounded to the decimals the schema gives the column, so that it is
    // compared in the form cb keeps. The name must be a column of cb, because the lookup result is
    // dereferenced directly.
    const ColumnDef *c = SchemaRegistry::instance().table(u"cb"_s)->column(column);
    return value.rounded(c->decimals());
}

// The column list and the placeholders both follow the sorted key order of the map, and the values
// are bound by column name. An invalid QVariant goes in as NULL.
bool insertRow(Database &db, const QVariantMap &v)
{
    QStringList holders;
    for (const QString &c : v.keys())
        holders.append(u':' + c);
    return db.exec(u"INSERT INTO cb (%1) VALUES (%2)"_s.arg(v.keys().join(u", "), holders.join(u", ")), v);
}

} // namespace

class TestBillRowAdapter : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global data, so QtTest repeats the rows of reactions_data() for each of
    // them.
    void initTestCase_data() { test::addDialects(); }

    // One assignment on a bill row bound to the adapter with a preset: what it assigns, in which order,
    // the values that result and what it reports.
    void reactions_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<bool>("tiered");
        QTest::addColumn<QString>("start");   // columns of the row that differ from startRow()
        QTest::addColumn<QString>("field");   // the field assigned
        QTest::addColumn<QString>("value");   // empty: null
        QTest::addColumn<QString>("step");    // the library's steps that give the expected bill
        QTest::addColumn<QString>("written"); // the columns then assigned, in order
        QTest::addColumn<BillIssues>("issues");

        // The six columns are assigned on an untiered bill too, as the untiered cases below
        // expect.
        const QString tiers = u"j1bl,j1sl,j2bl,j2sl,j3bl,j3sl"_s;
        // bs is in the list because the start row holds 0 there. A multiplier that is already set
        // is not assigned again, as the paid case with bs=2 shows.
        const QString pairFees = tiers + u",bs,sfje,wwf"_s;     // manual entry, unpaid ledger
        const QString pairWater = tiers + u",bs,sfje"_s;        // paid and continuous ledgers
        // The grid assigns neither bs nor wwf, so the old 0 and 3.33 have to survive its
        // reactions.
        const QString gridWater = tiers + u",sfje"_s;           // bill grid
        const BillIssues none;

        QTest::newRow("manual: reading, tiered")
            << int(Manual) << true << QString() << u"byxzds"_s << u"140"_s << u"computeBill"_s
            << u"jbxf,ysds,sysl,"_s + pairFees + u",pwje,zje"_s << none;
        // The volume is 102 - 100 = 2, below the minimum of 5 that the context's meter supplies.
        QTest::newRow("manual: reading below the minimum, untiered")
            << int(Manual) << false << QString() << u"byxzds"_s << u"102"_s << u"computeBill"_s
            << u"jbxf,ysds,sysl,"_s + pairFees + u",pwje,zje"_s << none;
        // The new reading 5 is lower than the previous 9990, yet no issue is expected, because the
        // meter terms in the context give the rules a kdjxz of 9999 to work with.
        QTest::newRow("manual: meter rolled over")
            << int(Manual) << false << u"syxzds=9990"_s << u"byxzds"_s << u"5"_s << u"computeBill"_s
            << u"jbxf,ysds,sysl,"_s + pairFees + u",pwje,zje"_s << none;
        // syxzds shows up twice in the recorded order, first for the null assigned by the test and
        // then for the 0 the adapter puts in its place. The bill then runs from 0 to 138.
        QTest::newRow("manual: an empty previous reading is set to 0")
            << int(Manual) << true << QString() << u"syxzds"_s << QString() << u"computeBill"_s
            << u"syxzds,jbxf,ysds,sysl,"_s + pairFees + u",pwje,zje"_s << none;
        // With code null the reaction stops after the two volume columns. The library still
        // computes a whole bill, but the remaining columns are compared with the start row, so
        // sysl must still be 40.
        QTest::newRow("manual: no customer number, volumes only")
            << int(Manual) << true << u"code="_s << u"byxzds"_s << u"140"_s << u"computeBill"_s << u"jbxf,ysds"_s
            << none;
        QTest::newRow("manual: billed volume, untiered")
            << int(Manual) << false << QString() << u"sysl"_s << u"25"_s << u"billed"_s
            << pairFees + u",pwje,zje"_s << none;
        // The adjustment is applied to the ysds in the row, which is 99, and not to the difference
        // of 38 between the readings, so a reaction that derived the volume afresh would be
        // noticed.
        QTest::newRow("manual: adjustment, tiered")
            << int(Manual) << true << QString() << u"jmsy"_s << u"-2"_s << u"entryBilledVolume"_s
            << u"sysl,"_s + pairFees + u",pwje,zje"_s << none;
        // Persons affect the water part, so pwje is absent from the list and keeps 2.20 while the
        // total is formed again.
        QTest::newRow("manual: persons, tiered")
            << int(Manual) << true << QString() << u"rs"_s << u"7"_s << u"water"_s << pairFees + u",zje"_s << none;
        QTest::newRow("manual: price, untiered")
            << int(Manual) << false << QString() << u"price"_s << u"2.35"_s << u"water"_s << pairFees + u",zje"_s
            << none;
        QTest::newRow("manual: fixed sanitation gives the total")
            << int(Manual) << true << QString() << u"qt1"_s << u"8.00"_s << u"total"_s << u"zje"_s << none;
        QTest::newRow("manual: the sewage price recomputes nothing")
            << int(Manual) << true << QString() << u"pwdj"_s << u"1.00"_s << u"nothing"_s << QString() << none;
        QTest::newRow("manual: the late fee recomputes nothing")
            << int(Manual) << true << QString() << u"cnje"_s << u"3.00"_s << u"nothing"_s << QString() << none;
        // The reading stays at -5 as assigned. The reaction reports the issue and leaves the
        // computed columns as they were.
        QTest::newRow("manual: negative reading")
            << int(Manual) << true << QString() << u"byxzds"_s << u"-5"_s << u"computeBill"_s << QString()
            << BillIssues(BillIssue::NegativeReading);
        // The previous date equals manual entry's reading date of 1 April, so the period has no
        // days. bs, sfje and wwf keep their old values, while the sewage fee and the total are
        // still assigned.
        QTest::newRow("manual: reading date on the previous one")
            << int(Manual) << true << u"scbrq=2012-04-01"_s << u"sysl"_s << u"25"_s << u"billed"_s
            << tiers + u",pwje,zje"_s << BillIssues(BillIssue::PeriodNotPositive);

        // The grid does not assign ysds, so that column has to stay at 99 although the reading
        // changed.
        QTest::newRow("grid: reading, tiered")
            << int(Grid) << true << QString() << u"byxzds"_s << u"140"_s << u"computeBill"_s
            << u"sysl,"_s + gridWater + u",pwje,zje"_s << none;
        QTest::newRow("grid: billed volume, untiered")
            << int(Grid) << false << QString() << u"sysl"_s << u"25"_s << u"billed"_s
            << gridWater + u",pwje,zje"_s << none;
        // The start row already holds 40. Assigning the same number again must still set off the
        // whole reaction.
        QTest::newRow("grid: billed volume assigned its own value")
            << int(Grid) << true << QString() << u"sysl"_s << u"40"_s << u"billed"_s
            << gridWater + u",pwje,zje"_s << none;
        QTest::newRow("grid: price, tiered")
            << int(Grid) << true << QString() << u"price"_s << u"2.50"_s << u"water"_s << gridWater + u",zje"_s
            << none;
        QTest::newRow("grid: sewage price, untiered")
            << int(Grid) << false << QString() << u"pwdj"_s << u"1.00"_s << u"sewage"_s << u"pwje,zje"_s << none;
        QTest::newRow("grid: fine gives the total")
            << int(Grid) << true << QString() << u"wzhk"_s << u"12.00"_s << u"total"_s << u"zje"_s << none;
        QTest::newRow("grid: persons recompute nothing")
            << int(Grid) << true << QString() << u"rs"_s << u"7"_s << u"nothing"_s << QString() << none;
        // With the price gone the old sewage fee of 2.20 and the total of 4.44 stay, and the
        // missing price is reported.
        QTest::newRow("grid: sewage price cleared")
            << int(Grid) << true << QString() << u"pwdj"_s << QString() << u"sewage"_s << QString()
            << BillIssues(BillIssue::SewagePriceMissing);

        QTest::newRow("unpaid: reading, tiered")
            << int(Unpaid) << true << QString() << u"byxzds"_s << u"140"_s << u"computeBill"_s
            << u"ysds,sysl,"_s + pairFees + u",pwje,zje"_s << none;
        // The ledgers have no meter in their context, so the minimum comes from the row's jbxf:
        // 103 - 100 = 3 lies below 5.
        QTest::newRow("unpaid: reading below the bill's minimum, untiered")
            << int(Unpaid) << false << u"jbxf=5"_s << u"byxzds"_s << u"103"_s << u"computeBill"_s
            << u"ysds,sysl,"_s + pairFees + u",pwje,zje"_s << none;
        QTest::newRow("unpaid: billed volume, untiered")
            << int(Unpaid) << false << QString() << u"sysl"_s << u"25"_s << u"billed"_s
            << pairFees + u",pwje,zje"_s << none;
        QTest::newRow("unpaid: adjustment, tiered")
            << int(Unpaid) << true << QString() << u"jmsy"_s << u"3"_s << u"ledgerBilledVolume"_s
            << u"sysl,"_s + pairFees + u",pwje,zje"_s << none;
        // 120 is above both the stored ysds of 99 and the difference of 38 between the readings.
        QTest::newRow("unpaid: minimum above the metered volume")
            << int(Unpaid) << false << QString() << u"jbxf"_s << u"120"_s << u"ledgerMinimumVolume"_s
            << u"sysl,"_s + pairFees + u",pwje,zje"_s << none;
        QTest::newRow("unpaid: sanitation price, tiered")
            << int(Unpaid) << true << QString() << u"wwfdj"_s << u"0.50"_s << u"water"_s << pairFees + u",zje"_s
            << none;
        // Price 3.50 is assigned from the list, and the tier columns and fees follow once. Price
        // has a reaction of its own in this ledger, so a second pass started by that assignment
        // would lengthen the recorded order and fail.
        QTest::newRow("unpaid: water-use class takes its price")
            << int(Unpaid) << false << QString() << u"yslb"_s << u"2"_s << u"water"_s
            << u"price,"_s + pairFees + u",zje"_s << none;
        QTest::newRow("unpaid: sewage class takes its price")
            << int(Unpaid) << true << QString() << u"pwlb"_s << u"2"_s << u"sewage"_s << u"pwdj,pwje,zje"_s << none;
        // No price is found for class 7, so the old price of 2.00 stays and nothing is reported.
        QTest::newRow("unpaid: class not in the list")
            << int(Unpaid) << true << QString() << u"yslb"_s << u"7"_s << u"nothing"_s << QString() << none;
        QTest::newRow("unpaid: fixed sanitation gives the total")
            << int(Unpaid) << true << QString() << u"qt1"_s << u"8.00"_s << u"total"_s << u"zje"_s << none;
        // The catalog has no scheme 09. The tier columns are still assigned, but the fees and the
        // total keep their old amounts.
        QTest::newRow("unpaid: tier setup fault")
            << int(Unpaid) << true << u"jtbh=09"_s << u"price"_s << u"2.50"_s << u"water"_s << tiers
            << BillIssues(BillIssue::TierSetupFault);
        // Ledgers use the row's own reading date, so here 31 March has to be the previous date for
        // the period to have no days.
        QTest::newRow("unpaid: reading date on the previous one")
            << int(Unpaid) << true << u"scbrq=2012-03-31"_s << u"rs"_s << u"6"_s << u"water"_s << tiers
            << BillIssues(BillIssue::PeriodNotPositive);

        QTest::newRow("paid: reading, untiered")
            << int(Paid) << false << QString() << u"byxzds"_s << u"140"_s << u"computeBill"_s
            << u"ysds,sysl,"_s + pairWater + u",pwje,zje"_s << none;
        // The same ledger assigns bs in the case above, where it starts at 0.
        QTest::newRow("paid: billed volume, tiered, multiplier kept")
            << int(Paid) << true << u"bs=2"_s << u"sysl"_s << u"25"_s << u"billed"_s
            << tiers + u",sfje,pwje,zje"_s << none;
        QTest::newRow("paid: sewage price")
            << int(Paid) << true << QString() << u"pwdj"_s << u"1.00"_s << u"sewage"_s << u"pwje,zje"_s << none;
        QTest::newRow("paid: late fee gives the total")
            << int(Paid) << false << QString() << u"cnje"_s << u"3.00"_s << u"total"_s << u"zje"_s << none;
        QTest::newRow("paid: price recomputes nothing")
            << int(Paid) << true << QString() << u"price"_s << u"2.50"_s << u"nothing"_s << QString() << none;
        QTest::newRow("paid: fixed sanitation recomputes nothing")
            << int(Paid) << true << QString() << u"qt1"_s << u"8.00"_s << u"nothing"_s << QString() << none;

        // This ledger bills the new volume without assigning ysds, which has to stay at 99.
        QTest::newRow("continuous: reading, tiered")
            << int(Continuous) << true << QString() << u"byxzds"_s << u"140"_s << u"computeBill"_s
            << u"sysl,"_s + pairWater + u",pwje,zje"_s << none;
        QTest::newRow("continuous: billed volume, untiered")
            << int(Continuous) << false << QString() << u"sysl"_s << u"25"_s << u"billed"_s
            << pairWater + u",pwje,zje"_s << none;
        QTest::newRow("continuous: sewage price")
            << int(Continuous) << false << QString() << u"pwdj"_s << u"1.00"_s << u"sewage"_s << u"pwje,zje"_s
            << none;
        // The water fee is typed in by hand here, so it must keep the 50.00 while the total is
        // brought into line with it.
        QTest::newRow("continuous: water fee gives the total")
            << int(Continuous) << true << QString() << u"sfje"_s << u"50.00"_s << u"total"_s << u"zje"_s << none;
        QTest::newRow("continuous: persons recompute nothing")
            << int(Continuous) << true << QString() << u"rs"_s << u"7"_s << u"nothing"_s << QString() << none;
    }
    void reactions()
    {
        QFETCH(int, preset);
        QFETCH(bool, tiered);
        QFETCH(QString, start);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, step);
        QFETCH(QString, written);
        QFETCH(BillIssues, issues);
        TAPBILL_OPEN_TEST_DB(t, "full", test::installFullSchema);

        QVariantMap row = startRow(tiered, start);
        QVERIFY2(insertRow(*t.db(), row), qPrintable(t->error().text));
        DataSet bills(u"select * from cb"_s);
        QVERIFY2(bills.open(), qPrintable(bills.lastError()));
        QCOMPARE(bills.recordCount(), 1);
        QVERIFY(bills.edit());

        const TierCatalog tiers = catalog();
        BillRowContext context = contextFor(preset, tiers);
        // A list and not combined flags, so that reporting the same issue twice fails the
        // comparison below.
        QList<BillIssues> reported;
        context.report = [&reported](BillIssues i) { reported.append(i); };
        // The context is handed over here, so the report callback has to be set before this line.
        BillRowAdapter adapter(bills, rulesOf(preset), context);
        adapter.install();

        // Started after install(), so the record holds the tested assignment and its reactions but
        // nothing from the setup.
        QSignalSpy assigned(&bills, &DataSet::fieldChanged);
        QVERIFY2(bills.fieldByName(field).setValue(valueOf(field, value)), qPrintable(bills.lastError()));
        QVERIFY2(adapter.lastError().isEmpty(), qPrintable(adapter.lastError()));

        QStringList order;
        for (const QList<QVariant> &signal : assigned)
            order.append(bills.field(signal.at(0).toInt())->name().toLower());
        // The assigned field comes first because its own change is recorded too. The lists must
        // match exactly, so an extra, missing or repeated assignment fails.
        const QStringList expectedOrder = QStringList{field} + written.split(u',', Qt::SkipEmptyParts);
        QCOMPARE(order, expectedOrder);
        QCOMPARE(reported, issues ? QList<BillIssues>{issues} : QList<BillIssues>{});

        // Bring the expected row up to date before the library bills it: first the assigned field,
        // then an input the adapter replaced. Looking at the start of the list is enough, since
        // such a column is written first; the shared lists begin with j1bl.
        row[field] = valueOf(field, value);
        if (written.startsWith(u"price"))
            row[u"price"_s] = QVariant::fromValue(money(u"3.50"_s));
        if (written.startsWith(u"pwdj"))
            row[u"pwdj"_s] = QVariant::fromValue(money(u"1.20"_s));
        // Has to follow the assignment of the field above, which put a null into syxzds.
        if (written.startsWith(u"syxzds"))
            row[u"syxzds"_s] = QVariant::fromValue(Money());
        const Expected e = expectedBill(preset, row, tiers, step);
        QCOMPARE(e.issues, issues);
        // A written column must match the library, and a column not written must match the row as
        // changed. A column emptied by the test, such as a cleared pwdj, must still be null.
        for (const QString &column : Computed) {
            const Field &f = bills.fieldByName(column);
            if (written.split(u',').contains(column)) {
                QCOMPARE(f.asMoney(), stored(column, expectedValue(column, e, row)));
            } else if (row.value(column).isValid()) {
                QCOMPARE(f.asMoney(), row.value(column).value<Money>());
            } else {
                QVERIFY(f.isNull());
            }
        }

        // What the row holds is what the table keeps.
        QVERIFY2(bills.post(), qPrintable(bills.lastError()));
        // An optional keeps null apart from 0, so a null that came back from the table as zero
        // would be noticed.
        QHash<QString, std::optional<Money>> held;
        for (const QString &column : Computed) {
            const Field &f = bills.fieldByName(column);
            held[column] = f.isNull() ? std::nullopt : std::optional<Money>(f.asMoney());
        }
        QVERIFY(bills.reopen());
        for (const QString &column : Computed) {
            const Field &f = bills.fieldByName(column);
            QCOMPARE(f.isNull() ? std::nullopt : std::optional<Money>(f.asMoney()), held.value(column));
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBillRowAdapter)
#include "test_bill_row_adapter.moc"
