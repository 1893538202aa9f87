/*
 * Answers the data behind the payment notices and the reading-book prints, as procedures that only
 * read. For notices it takes the bills another procedure has selected and priced, groups them by
 * customer, keeps the latest bill as the notice row and folds the others into its arrears columns.
 * For reading books one table of columns drives the SELECT, the typing of the values and the
 * published column names, so its order is the order of the answer. Both book procedures share one
 * function and differ in the key column and the sorting. Registration must come before a window
 * calls them by name.
 */
#include "reading/notices/notices_procedures.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "platform/data/schema.h"
#include "reading/handheld/handheld_procedures.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

Money moneyOf(const QVariant &v)
{
    return Money::fromVariant(v);
}

// ---------------------------------------------------------------- notices per customer

// One customer's selected bills as N_tzdmx answered them, by their row numbers there.
struct CustomerBills
{
    // Row numbers, not copies, so the rows of the N_tzdmx answer must keep their positions until
    // every notice is built.
    int main = -1;     // the latest bill
    QList<int> others; // the rest, in N_tzdmx's order
};

// Works in two passes: the first finds each customer's latest bill, the second sums the rest into
// that bill's row. The row keeps its layout, so the answer has the columns of N_tzdmx.
bool nTzd(Database &db, const ProcParams &p, ProcResult &result, QString &error)
{
    // The bills and their late fees come from N_tzdmx itself: one selection and one pricing for both
    // notice windows, so a customer's amount due never differs between them.
    ProcResult bills;
    // The parameters go through unchanged, which works because both procedures share their names
    // and order.
    if (!ProcedureRegistry::instance().call(db, u"N_tzdmx"_s, p, &bills)) {
        error = db.error().text;
        return false;
    }
    // Keeps the first missing column in error and lets the remaining lookups run; the check after
    // them stops before an index of -1 is used. It relies on error being empty on entry.
    const auto column = [&bills, &error](const char *name) {
        const int i = bills.columnIndex(QLatin1StringView(name));
        if (i < 0 && error.isEmpty())
            error = u"N_tzdmx 缺少字段 %1"_s.arg(QLatin1StringView(name));
        return i;
    };
    const int iId = column("id"), iCode = column("code"), iYear = column("cyear"), iMonth = column("cmonth"),
              iCbrq = column("cbrq"), iCbch = column("cbch"), iSfje = column("sfje"), iPwje = column("pwje"),
              iWwf = column("wwf"), iQt1 = column("qt1"), iCnje = column("cnje"), iCnjts = column("cnjts"),
              iZje = column("zje"), iQsfje = column("qsfje"), iQpwje = column("qpwje"), iQwwf = column("qwwf"),
              iQqt1 = column("qqt1"), iQcnje = column("qcnje"), iQcnjts = column("qcnjts"), iQjje = column("qjje"),
              iQqs = column("qqs"), iYjhj = column("yjhj");
    if (!error.isEmpty())
        return false;

    // Later period first; within a period the later reading, then the later row.
    const auto later = [&](const QVariantList &a, const QVariantList &b) {
        // Year is compared before month, so 2024-01 is later than 2023-12.
        const int ya = a.at(iYear).toInt(), yb = b.at(iYear).toInt();
        if (ya != yb)
            return ya > yb;
        const int ma = a.at(iMonth).toInt(), mb = b.at(iMonth).toInt();
        if (ma != mb)
            return ma > mb;
        const QDateTime ra = a.at(iCbrq).toDateTime(), rb = b.at(iCbrq).toDateTime();
        // A bill with a reading date is later than one without. Two missing dates count as equal
        // and leave the decision to the id.
        if (ra != rb)
            return ra.isValid() && (!rb.isValid() || ra > rb);
        // The id settles full ties, so the choice of the main bill does not depend on the order in
        // which the rows came.
        return a.at(iId).toLongLong() > b.at(iId).toLongLong();
    };

    QHash<QString, CustomerBills> byCustomer;
    QStringList order; // customers in the order their first bill came
    for (int row = 0; row < bills.rows.size(); ++row) {
        const QString code = bills.rows.at(row).at(iCode).toString();
        auto it = byCustomer.find(code);
        if (it == byCustomer.end()) {
            order.append(code);
            // The first bill stands as the main one until a later one displaces it.
            byCustomer.insert(code, {row, {}});
            continue;
        }
        // With bills of 2023-11, 2024-01 and 2023-12 in rows 0, 1 and 2, row 0 starts as main, row
        // 1 displaces it, and row 2 joins the others. The result is main 1, others 0 and 2.
        if (later(bills.rows.at(row), bills.rows.at(it->main))) {
            it->others.append(it->main);
            it->main = row;
        } else {
            it->others.append(row);
        }
    }

    struct Notice
    {
        // Book and number are kept beside the row, so the sort does not have to dig them out of
        // the variants.
        QString book;
        QString code;
        QVariantList row;
    };
    QList<Notice> notices;
    notices.reserve(order.size());
    for (const QString &code : std::as_const(order)) {
        // The lookup cannot miss: each code in order was put into the hash at the same moment.
        const CustomerBills &c = *byCustomer.constFind(code);
        // The main row is taken over rather than copied: each bill is the main row of one notice at most.
        QVariantList row = std::move(bills.rows[c.main]);
        Money sfje, pwje, wwf, qt1, cnje, jje;
        qint64 days = 0;
        for (int other : c.others) {
            const QVariantList &b = bills.rows.at(other);
            sfje += moneyOf(b.at(iSfje));
            pwje += moneyOf(b.at(iPwje));
            // The fixed amount qt1 goes into the sanitation sum and is also summed alone on the
            // next line. With wwf 5 and qt1 2, qwwf grows by 7 and qqt1 by 2, so adding the two
            // columns would count it twice.
            wwf += moneyOf(b.at(iWwf)) + moneyOf(b.at(iQt1));
            qt1 += moneyOf(b.at(iQt1));
            cnje += moneyOf(b.at(iCnje));
            jje += moneyOf(b.at(iZje));
            // The longest delay, not a sum: 30 and 12 days give 30.
            days = std::max(days, b.at(iCnjts).toLongLong());
        }
        // The sums overwrite the arrears columns of the main row; its own amounts, such as sfje
        // and zje, stay those of the latest bill.
        row[iQsfje] = QVariant::fromValue(sfje);
        row[iQpwje] = QVariant::fromValue(pwje);
        row[iQwwf] = QVariant::fromValue(wwf);
        row[iQqt1] = QVariant::fromValue(qt1);
        row[iQcnje] = QVariant::fromValue(cnje);
        row[iQcnjts] = int(days);
        row[iQjje] = QVariant::fromValue(jje);
        // The main bill counts too: two others give 3, a single bill gives 1.
        row[iQqs] = int(c.others.size() + 1);
        // Total due is the main bill plus the others: zje 40 and others of 25 give 65.
        row[iYjhj] = QVariant::fromValue(moneyOf(row.at(iZje)) + jje);
        // Read out before the row is moved into the notice. A null book becomes an empty string,
        // which sorts ahead of every number.
        const QVariant book = row.at(iCbch);
        notices.append({book.isNull() ? QString() : book.toString(), code, std::move(row)});
    }
    // By book (bills without one first, as N_tzdmx puts them), then number.
    std::stable_sort(notices.begin(), notices.end(), [](const Notice &a, const Notice &b) {
        if (a.book != b.book)
            return a.book < b.book;
        return a.code < b.code;
    });
    // Row positions were never changed, so the column list of N_tzdmx still fits.
    result.columns = bills.columns;
    result.rows.reserve(notices.size());
    for (Notice &n : notices)
        result.addRow(std::move(n.row));
    return true;
}

// ---------------------------------------------------------------- reading books

enum class Kind { Archive, Text, Whole, Money, Flag, Int, DateTime };

// One output column: name is the alias in the SELECT and the published name, expression its SQL,
// kind the type its value is given. For Archive the name is also looked up in the jmda definition,
// so it must be that table's column name.
struct BookColumn
{
    const char *name;
    const char *expression;
    Kind kind;
};

// What a reading book shows of each customer: the archive (a), the category's name and price (r), the
// calibre's roll-over reading (s), the sewage price (p) and the sanitation price (w).
const BookColumn kBookColumns[] = {
    {"code", "a.code", Kind::Archive},
    {"hm", "a.hm", Kind::Archive},
    {"dz", "a.dz", Kind::Archive},
    {"phone", "a.phone", Kind::Archive},
    {"syxzds", "a.syxzds", Kind::Archive},
    {"byxzds", "a.byxzds", Kind::Archive},
    {"syxd", "a.syxd", Kind::Archive},
    {"yslb", "a.yslb", Kind::Archive},
    {"pwlb", "a.pwlb", Kind::Archive},
    {"jybz", "a.jybz", Kind::Archive},
    {"sbxh", "a.sbxh", Kind::Archive},
    {"zbxh", "a.zbxh", Kind::Archive},
    {"kdjxz", "s.kdjxz", Kind::Whole},
    {"yhlb", "r.yhlb", Kind::Text},
    {"price", "r.price", Kind::Money},
    {"V_pwdj", "p.a3", Kind::Money},
    {"cbrq", "a.cbrq", Kind::Archive},
    {"bj", "a.bj", Kind::Archive},
    {"tbbz", "a.tbbz", Kind::Archive},
    {"xcrq", "NULL", Kind::DateTime},
    {"cbzq", "a.cbzq", Kind::Archive},
    // Unpaid bills of the month or earlier; the (code, yjbz) index serves it customer by customer.
    {"cnys",
     "(SELECT COUNT(*) FROM cb u WHERE u.code = a.code AND u.yjbz = '0' "
     "AND (u.cyear < :year OR (u.cyear = :year AND u.cmonth <= :month)))",
     Kind::Int},
    {"cbch", "a.cbch", Kind::Archive},
    {"post_Flag", kTaskMeterMarkSql, Kind::Text},
    {"ytbz", "a.ytbz", Kind::Archive},
    {"ytbh", "a.ytbh", Kind::Archive},
    {"yhzh", "a.yhzh", Kind::Archive},
    {"wwfdj", "w.dj", Kind::Money},
    {"cbid", "a.cbid", Kind::Archive},
    {"zbbh", "a.zbbh", Kind::Archive},
    {"sbno", "a.sbno", Kind::Archive},
};

// Turns a stored value into the type the column promises. For the kinds other than Archive a null
// stays null but keeps its type, so an unmatched price is an empty Money and not zero.
QVariant bookValue(Kind kind, const ColumnDef *archive, const QVariant &stored)
{
    switch (kind) {
    case Kind::Archive:
        // Archive columns take their type from the table definition; without one the stored value
        // passes unchanged.
        return archive ? typedValue(*archive, stored) : stored;
    case Kind::Text:
        return stored.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(stored.toString());
    case Kind::Whole:
        return stored.isNull() ? QVariant(QMetaType::fromType<qint64>()) : QVariant(stored.toLongLong());
    case Kind::Money:
        return stored.isNull() ? QVariant(QMetaType::fromType<Money>()) : QVariant::fromValue(moneyOf(stored));
    case Kind::Flag:
    case Kind::Int:
        return stored.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(stored.toInt());
    case Kind::DateTime:
        return stored.isNull() ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(Database::readDateTime(stored));
    }
    return stored;
}

// Answers the customers of a range of books or meters. The year and month do not choose customers;
// they only limit the unpaid bills counted in cnys.
bool readingBook(Database &db, const ProcParams &p, ProcResult &result, QString &error, bool byMasterMeter)
{
    bool okYear = false;
    bool okMonth = false;
    const int year = p.value(u"year"_s).toInt(&okYear);
    const int month = p.value(u"month"_s).toInt(&okMonth);
    // A missing or non-numeric year or month is refused here, before any SQL runs.
    if (!okYear || !okMonth) {
        error = u"请输入所属年份和月份！"_s;
        return false;
    }
    const QString first = p.value(u"cbch1"_s).toString().trimmed();
    QString last = p.value(u"cbch2"_s).toString().trimmed();
    // An empty end asks for one book or meter, the same rule the window follows.
    if (last.isEmpty())
        last = first;

    QStringList select;
    // Selects in table order, so result column i belongs to kBookColumns[i] when the rows are read
    // below.
    for (const BookColumn &c : kBookColumns)
        select.append(QLatin1StringView(c.expression) + u" AS "_s + QLatin1StringView(c.name));
    // Only one of two fixed column names is joined into the SQL; the bounds themselves are bound
    // as parameters.
    const QString key = byMasterMeter ? u"a.zbbh"_s : u"a.cbch"_s;
    // The book prints in this order: by master meter a customer may lack a book, and positions without a
    // number come first.
    const Dialect &dialect = db.dialect();
    // Within a book the order is position, then customer number, which settles equal positions.
    // For meters zbbh is put in front, so each meter's customers stay together.
    QString order = dialect.orderByNullsLowest({u"a.cbch"_s, u"a.cbid"_s}) + u", a.code"_s;
    if (byMasterMeter)
        order.prepend(u"a.zbbh, "_s);
    // The left joins keep a customer whose category, calibre or price row is missing, with nulls
    // in those columns. COALESCE keeps customers with a null state, since NULL <> '05' would not
    // be true. Both bounds are inclusive, and a customer whose key is null falls outside every
    // range.
    const QString sql = u"SELECT "_s + select.join(u", "_s)
        + u" FROM jmda a LEFT JOIN rate r ON r.yslb = a.yslb LEFT JOIN ratesb s ON s.sbxh = a.sbxh "
          "LEFT JOIN pwlb p ON p.a1 = a.pwlb LEFT JOIN wwflb w ON w.bh = a.wwflb "
          "WHERE a.xhbz = 0 AND COALESCE(a.sbztbh, '') <> '05' AND "_s
        + key + u" >= :first AND "_s + key + u" <= :last ORDER BY "_s + order;
    QSqlQuery q;
    // For 2024 and month 3, cnys counts an unpaid bill of 2023-12 or 2024-03 but not one of
    // 2024-04.
    if (!db.exec(sql, {{u"first"_s, first}, {u"last"_s, last}, {u"year"_s, year}, {u"month"_s, month}}, &q))
        return false;

    const TableDef *jmda = SchemaRegistry::instance().table(u"jmda"_s);
    // The definitions are looked up once, before the rows, and non-archive columns get a null
    // entry so that the positions stay in step with the table.
    QList<const ColumnDef *> archive;
    for (const BookColumn &c : kBookColumns)
        archive.append(c.kind == Kind::Archive && jmda ? jmda->column(QLatin1StringView(c.name)) : nullptr);
    result.columns = readingBookColumns();
    const int n = int(std::size(kBookColumns));
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(bookValue(kBookColumns[i].kind, archive.at(i), q.value(i)));
        result.addRow(std::move(row));
    }
    return true;
}

} // namespace

// Built on the first call from the same table as the SELECT, so names and values cannot drift
// apart. The reference stays valid for the rest of the program.
const QStringList &readingBookColumns()
{
    static const QStringList columns = [] {
        QStringList c;
        for (const BookColumn &b : kBookColumns)
            c.append(QLatin1StringView(b.name));
        return c;
    }();
    return columns;
}

void registerNoticeProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    // N_tzd stands for all three: they are added together below, so finding it means the others
    // are there too.
    if (registry.contains(u"N_tzd"_s))
        return;
    // The parameters of N_tzdmx, in its order: a window calls either one by position.
    const QStringList notice{u"cyear"_s, u"cmonth"_s, u"zbbh"_s,  u"qhbh"_s,  u"cbch"_s,
                             u"hm"_s,    u"dz"_s,     u"code1"_s, u"code2"_s, u"jffs"_s,
                             u"yslb"_s,  u"sbxh"_s,   u"zbxh1"_s, u"zbxh2"_s, u"fkrq"_s};
    // N_tzdmx is looked up when N_tzd is called, so it has to be registered by then, not yet here.
    registry.add(u"N_tzd"_s, notice, nTzd);
    // Both book procedures take the same parameters; the lambdas differ only in the flag that
    // switches from book to master meter.
    const QStringList book{u"cbch1"_s, u"cbch2"_s, u"year"_s, u"month"_s, u"lb"_s};
    registry.add(u"N_getcbzl"_s, book, [](Database &db, const ProcParams &p, ProcResult &r, QString &e) {
        return readingBook(db, p, r, e, false);
    });
    registry.add(u"N_getcbzlzb"_s, book, [](Database &db, const ProcParams &p, ProcResult &r, QString &e) {
        return readingBook(db, p, r, e, true);
    });
}

} // namespace tapbill
