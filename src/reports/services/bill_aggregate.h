#pragma once

// One portable statement over the bills for the grouped reports: which bills (a period and a state),
// the criteria of the report windows, a group with its name from the code lists, and the measures.
// Most report procedures are a declaration on it.

#include "platform/data/field.h"
#include "platform/data/procedure_registry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tapbill {

class Database;

// Which date or period decides that a bill counts.
enum class BillPeriod {
    ReadingDays,  // the reading date cbrq within whole days, first to last
    BillingMonth, // the billing year and month (cyear, cmonth)
    PaymentDays,  // the payment date jkrq within whole days
    PaymentMonth, // the payment date within the calendar month
    BillingYear,  // the billing year (cyear); the month is not read
};

// Which states count.
enum class BillStates {
    Any,    // every state: unpaid, paid, nothing to pay, written off
    Paid,   // yjbz '1'
    Unpaid, // yjbz '0'
};

// How a result column is read and typed.
enum class ValueType {
    Text,  // empty text for Null (a text expression)
    Whole, // whole number (qlonglong)
    Count, // int
    Money, // amount, exact to the fen
    Fen,   // a whole number of fen from the statement, handed on as an amount
    Milli, // a whole number of thousandths from the statement, handed on as an amount
    Moment // date and time
};

// How the partial results of a grouped measure combine (a group's bills may be summed in parts).
enum class MeasureMerge {
    Sum,      // a sum, or a count of bills: the parts add up
    Distinct, // the number of different values of `distinctOf` over the group's bills
    None,     // anything else (MIN, MAX): the group is summed in one step
};

// One result column: its name, its SQL over the bills (alias b) and its type. In a grouped result the
// expression is an aggregate.
struct ReportMeasure
{
    QString column;
    QString expression;
    ValueType type = ValueType::Money;
    MeasureMerge merge = MeasureMerge::Sum;
    QString distinctOf; // with MeasureMerge::Distinct: the value counted (its expression is COUNT(DISTINCT it))
};

// The whole sanitation fee a bill owes, wwf + qt1, over the bills under `alias`. A generated row not yet
// read owes nothing although it already carries the customer's fixed amount qt1 for its reading, so
// its qt1 counts in no column: a report's sanitation fee then adds up with its other fees to its total.
QString owedSanitationExpression(const QString &alias = QStringLiteral("b"));

// The usual measures of a grouped bill report.
namespace measures {
ReportMeasure sum(const QString &column, ValueType type = ValueType::Money); // SUM(b.column), Null as 0
ReportMeasure sanitation(const QString &column = QStringLiteral("wwf")); // the whole sanitation fee owed
ReportMeasure households(const QString &column = QStringLiteral("hs"));  // different customers
// The number of different values of `value` (an expression over the bills, alias b).
ReportMeasure distinct(const QString &column, const QString &value);
// The deducted amount: jmsy × price of each bill rounded half away from zero to the fen, summed.
ReportMeasure deductedAmount(const QString &column = QStringLiteral("jmje"));
// sysl, sfje, cnje, pwje, wwf, zje, hs: the receivable groups.
QList<ReportMeasure> receivable();
} // namespace measures

// The expression of one bill's deducted amount in fen (jmsy × price, half away from zero), exact on
// both databases: the price is taken in thousandths and the rounding done in whole numbers.
QString deductedFenExpression(const QString &alias = QStringLiteral("b"));

// The group of a grouped result: the key's column of the bills, how the key is shown and ordered, and
// where its name comes from. Bills without the key form one group with an empty key; a key missing from
// its code list has an empty name.
struct ReportGroup
{
    QString keyColumn;     // column of cb ("yslb")
    QString keyName;       // result column of the key ("yslb"; "bh" for books)
    QString nameColumn;    // result column of the name ("yhlb"); empty: the group has no name
    QString nameTable;     // code list ("rate")
    QString nameTableKey;  // its code column ("yslb")
    QString nameTableName; // its name column ("yhlb")
    bool numericOrder = false; // codes ordered as numbers left-filled with '0' to six (calibres)
    // The key as the bills hold it (a number such as the month): Null is not taken for an empty code.
    bool plainKey = false;

    static ReportGroup waterClass();  // yslb, yhlb from rate
    static ReportGroup calibre();     // sbxh
    static ReportGroup area();        // qhbh, qhmc from cbjda
    static ReportGroup book();        // bh, name from cbjda by cbch
    static ReportGroup masterMeter(); // zbbh, zbmc from zbzl
};

// The criteria a report procedure takes, by parameter name: texts compared whole (codes as text, as
// typed), the customer-number range, the volume thresholds. A Null or empty parameter sets no condition.
struct ReportCriterion
{
    enum Kind { Equals, AtLeast, AtMost, NumberAtLeast, NumberAtMost };
    QString parameter; // name without '@'
    QString column;    // column of cb
    Kind kind = Equals;
};

// The criteria of the receivable and received windows: jffs, cby, bh1/bh2, qhbh, cbch, sky, yslb, sbxh,
// zbbh, and the monthly thresholds sysl1/sysl2 (left out when the procedure lacks them).
QList<ReportCriterion> standardCriteria();

// A whole report statement.
struct BillReport
{
    BillPeriod period = BillPeriod::ReadingDays;
    BillStates states = BillStates::Any;
    bool sewageOnly = false;          // only bills that carry a sewage fee
    QString periodFrom;               // parameter naming the first day, or the year
    QString periodTo;                 // parameter naming the last day, or the month
    QList<ReportCriterion> criteria;
    // Grouped when set; otherwise one row per bill, `columns` being the bills' own expressions.
    std::optional<ReportGroup> group;
    QList<ReportMeasure> columns;
    QStringList detailOrder;          // a detail's order ("b.code", "b.cbrq"), an empty value first in each
    // Tables the columns read beside the bills, each joined by a key that finds at most one row
    // (" LEFT JOIN jmda j ON j.code = b.code"), so a detail keeps one row per bill and a sum counts
    // each bill once. A join rather than a sub-select per bill: PostgreSQL runs such a sub-select
    // for every bill after its parallel scan, alone.
    QString joins;
};

// The statement and its bound values.
struct BuiltReport
{
    QString sql;
    QVariantMap params;
};

// A column as a report statement hands it on: Null made empty text or 0 and fen made yuan, so that
// rows read straight into a data set are the rows the procedure answers.
QString typedColumn(ValueType type, const QString &expression);
// The data set field type of such a column.
FieldType fieldTypeOf(ValueType type);
// A value the statement answered, as the procedure hands it on (Null made empty text or 0).
QVariant typed(ValueType type, const QVariant &v);

// Builds the statement for the database of that kind; false with `error` when the period parameters do
// not make a period.
bool buildBillReport(const BillReport &report, const ProcParams &params, Database::Kind kind, BuiltReport &out,
                     QString &error);
// Builds and runs it, typing the values by their declared types.
bool runBillReport(Database &db, const BillReport &report, const ProcParams &params, ProcResult &result,
                   QString &error);

// A procedure of ProcedureRegistry that runs the report.
ProcedureRegistry::Procedure billReportProcedure(BillReport report);
// Its statement form, with which a data set reads the rows straight into its store.
ProcedureRegistry::StatementBuilder billReportStatement(BillReport report);
// Registers the report under `name` with both forms.
void addBillReport(const QString &name, const QStringList &parameters, const BillReport &report);

} // namespace tapbill
