// The procedures of the application core: p_useright (one rights row per operator and function),
// and N_dxcrea / N_tzdmx, which list unpaid bills with their late fees up to a given day for the
// arrears text messages and for the payment notices split by month.

#include "core/schema/schema_step.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "platform/data/schema.h"
#include "platform/data/sqltext.h"

#include <QMap>
#include <algorithm>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

const QString kBadLateFeeParameters = u"滞纳金参数设置有误，请检查！"_s;

// Gives every operator one rights row per function named in pn; rows already there keep their flags.
bool pUseright(Database &db, const ProcParams &, ProcResult &, QString &)
{
    return db.exec(u"INSERT INTO useright (user_id, pbh, pename, run, new, edit, del, prn, \"true\", untrue, logt, out) "
                   "SELECT m.dm, SUBSTR(p.pename, 1, 4), p.pename, 0, 0, 0, 0, 0, 0, 0, 0, 0 FROM mmk m, pn p "
                   "WHERE NOT EXISTS (SELECT 1 FROM useright u WHERE u.user_id = m.dm AND u.pename = p.pename)"_s);
}

// The late-fee parameters as these two procedures use them. Their decimals differ from the counter's
// on purpose: syscs1 '011' missing or 0 means one decimal here.
struct LateFeeRule
{
    int decimals = 1;
    Money rate;    // per day
    Money minimum; // applies when minimumOn
    bool minimumOn = false;
    int day = 1;    // cnjrq.a1
    int months = 0; // cnjrq.a3
};

bool loadRule(Database &db, LateFeeRule &rule, QString &error)
{
    QSqlQuery query;
    if (!db.exec(u"SELECT cs FROM syscs1 WHERE bh = '011'"_s, {}, &query))
        return false;
    if (query.next()) {
        const int cs = query.value(0).toInt();
        rule.decimals = cs == 0 ? 1 : std::clamp(cs, 0, 4);
    }
    if (!db.exec(u"SELECT a1, a2, a3, a5, bj FROM cnjrq LIMIT 1"_s, {}, &query))
        return false;
    if (!query.next()) {
        error = kBadLateFeeParameters;
        return false;
    }
    bool ok = false;
    rule.day = query.value(0).toString().trimmed().toInt(&ok);
    if (!ok || rule.day < 1 || rule.day > 31) {
        error = kBadLateFeeParameters;
        return false;
    }
    rule.rate = Money::fromVariant(query.value(1));
    rule.months = int(Money::fromVariant(query.value(2)).rounded(0).raw() / Money::Scale);
    rule.minimum = Money::fromVariant(query.value(3));
    rule.minimumOn = query.value(4).toInt() == 1;
    return true;
}

// The day before day a1 of the month a3 months after the billing month. A day the month lacks is
// clamped to the month's last day, before and after adding the months.
QDate dueDate(const LateFeeRule &rule, int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    return QDate(year, month, std::min(rule.day, first.daysInMonth())).addMonths(rule.months).addDays(-1);
}

// amount × days × rate, rounded half away from zero to the rule's decimals, computed exactly.
Money lateFee(const LateFeeRule &rule, Money amount, qint64 days)
{
    // amount and rate are in ten-thousandths, so the product is in units of 1e-8.
    const __int128 product = static_cast<__int128>(amount.raw()) * days * rule.rate.raw();
    __int128 divisor = 1;
    for (int i = 0; i < 8 - rule.decimals; ++i)
        divisor *= 10;
    __int128 quotient = product / divisor;
    const __int128 remainder = product % divisor;
    if (remainder * 2 >= divisor)
        ++quotient;
    else if (remainder * 2 <= -divisor)
        --quotient;
    qint64 scale = 1;
    for (int i = 0; i < 4 - rule.decimals; ++i)
        scale *= 10;
    return Money::fromRaw(static_cast<qint64>(quotient) * scale);
}

struct Bill
{
    Money base; // sfje + pwje + wwf + qt1
    bool fixed = false;
    qint64 days = 0;
    Money fee;
    Money total;
};

// Steps 5 to 8 of the shared body, for one bill.
void priceBill(const LateFeeRule &rule, const QDate &asOf, int year, int month, Bill &bill)
{
    if (!bill.fixed) {
        const QDate due = dueDate(rule, year, month);
        bill.days = (due.isValid() && asOf.isValid()) ? std::max<qint64>(0, due.daysTo(asOf)) : 0;
        bill.fee = lateFee(rule, bill.base, bill.days);
        if (rule.minimumOn
            && ((bill.fee > Money() && bill.fee < rule.minimum) || (bill.days != 0 && bill.fee.isZero())))
            bill.fee = rule.minimum;
    }
    bill.total = bill.base + bill.fee;
}

// The selection shared by both procedures: unpaid bills up to the period, with the filters that
// were given. An empty filter is no condition, so bills whose column is empty are included too.
struct Selection
{
    QStringList conditions;
    QVariantMap params;
    QDate asOf;
};

bool buildSelection(Database &db, const ProcParams &p, Selection &sel, QString &error)
{
    bool okYear = false;
    bool okMonth = false;
    const int year = p.value(u"cyear"_s).toInt(&okYear);
    const int month = p.value(u"cmonth"_s).toInt(&okMonth);
    if (!okYear || !okMonth) {
        error = u"请输入所属年份和月份！"_s;
        return false;
    }
    sel.conditions = {u"b.yjbz = '0'"_s, u"(b.cyear < :ny_year OR (b.cyear = :ny_year AND b.cmonth <= :ny_month))"_s};
    sel.params = {{u"ny_year"_s, year}, {u"ny_month"_s, month}};
    for (const char *name : {"zbbh", "qhbh", "cbch", "jffs", "yslb", "sbxh"}) {
        const QString column = QLatin1StringView(name);
        if (p.isNullOrEmpty(column))
            continue;
        sel.conditions.append(u"b.%1 = :%1"_s.arg(column));
        sel.params.insert(column, p.value(column).toString());
    }
    if (!p.isNullOrEmpty(u"hm"_s)) {
        sel.conditions.append(db.dialect().containsCondition(u"b.hm"_s, u":hm"_s));
        sel.params.insert(u"hm"_s, likeContainsPattern(p.value(u"hm"_s).toString()));
    }
    const struct
    {
        const char *parameter;
        const char *condition;
    } ranges[] = {{"code1", "b.code >= :code1"}, {"code2", "b.code <= :code2"},
                  {"zbxh1", "b.zbxh >= :zbxh1"}, {"zbxh2", "b.zbxh <= :zbxh2"}};
    for (const auto &r : ranges) {
        const QString name = QLatin1StringView(r.parameter);
        if (p.isNullOrEmpty(name))
            continue;
        sel.conditions.append(QLatin1StringView(r.condition));
        sel.params.insert(name, p.value(name).toString());
    }
    sel.asOf = Database::readDate(p.value(u"fkrq"_s));
    return true;
}

Money moneyAt(const QSqlQuery &q, int i)
{
    return Money::fromVariant(q.value(i));
}

bool nDxcrea(Database &db, const ProcParams &p, ProcResult &result, QString &error)
{
    LateFeeRule rule;
    Selection sel;
    if (!buildSelection(db, p, sel, error) || !loadRule(db, rule, error))
        return false;
    // Only customers with a message number can be sent a message; the late fees of the others are
    // never looked at, so they are left out before any work is spent on them.
    sel.conditions.append(u"j.xtl IS NOT NULL AND TRIM(j.xtl) <> ''"_s);
    const QString sql = u"SELECT b.code, b.sfje, b.pwje, b.wwf, b.qt1, b.cyear, b.cmonth, b.cnj, b.cnjts, b.cnje, "
                        "j.hm, j.dz, j.xtl, j.cbch FROM cb b JOIN jmda j ON j.code = b.code WHERE "_s
        + sel.conditions.join(u" AND "_s);
    QSqlQuery q;
    if (!db.exec(sql, sel.params, &q))
        return false;

    struct Customer
    {
        QString code, hm, dz, xtl;
        Money sfje, pwje, wwf, cnje, zje;
        int count = 0;
    };
    // Ordered by reading book, then customer number; an empty book sorts first.
    QMap<std::pair<QString, QString>, Customer> customers;
    while (q.next()) {
        const Money sfje = moneyAt(q, 1), pwje = moneyAt(q, 2), wwf = moneyAt(q, 3), qt1 = moneyAt(q, 4);
        Bill bill;
        bill.base = sfje + pwje + wwf + qt1;
        bill.fixed = q.value(7).toInt() != 0;
        if (bill.fixed) {
            bill.days = q.value(8).toLongLong();
            bill.fee = moneyAt(q, 9);
        }
        priceBill(rule, sel.asOf, q.value(5).toInt(), q.value(6).toInt(), bill);
        const QString code = q.value(0).toString();
        Customer &c = customers[{q.value(13).toString(), code}];
        if (c.count == 0) {
            c.code = code;
            c.hm = q.value(10).toString();
            c.dz = q.value(11).toString();
            c.xtl = q.value(12).toString();
        }
        c.sfje += sfje;
        c.pwje += pwje;
        c.wwf += wwf + qt1;
        c.cnje += bill.fee;
        c.zje += bill.total;
        ++c.count;
    }
    result.columns = {u"code"_s, u"hm"_s, u"dz"_s, u"xtl"_s, u"sfje"_s, u"pwje"_s, u"wwf"_s, u"cnje"_s, u"zje"_s, u"qs"_s};
    for (const Customer &c : std::as_const(customers)) {
        result.addRow({c.code, c.hm, c.dz, c.xtl, QVariant::fromValue(c.sfje), QVariant::fromValue(c.pwje),
                       QVariant::fromValue(c.wwf), QVariant::fromValue(c.cnje), QVariant::fromValue(c.zje), c.count});
    }
    return true;
}

bool nTzdmx(Database &db, const ProcParams &p, ProcResult &result, QString &error)
{
    LateFeeRule rule;
    Selection sel;
    if (!buildSelection(db, p, sel, error) || !loadRule(db, rule, error))
        return false;
    // The notices print in this order.
    const Dialect &dialect = db.dialect();
    const QString sql = u"SELECT b.*, j.code AS tz_jcode, j.dz AS tz_jdz, j.yhbh AS tz_jyhbh, j.yhzh AS tz_jyhzh, "
                        "j.sbno AS tz_jsbno FROM cb b LEFT JOIN jmda j ON j.code = b.code WHERE "_s
        + sel.conditions.join(u" AND "_s) + u" ORDER BY "_s
        + dialect.orderByNullsLowest({u"b.cbch"_s, u"b.code"_s, u"b.cbrq"_s}) + u", b.id"_s;
    QSqlQuery q;
    if (!db.exec(sql, sel.params, &q))
        return false;

    const QSqlRecord record = q.record();
    const int billColumns = record.count() - 5;
    const TableDef *cb = SchemaRegistry::instance().table(u"cb"_s);
    QList<const ColumnDef *> declared;
    auto indexOf = [&](const char *name) { return record.indexOf(QLatin1StringView(name)); };
    const int iHm = indexOf("hm"), iSfje = indexOf("sfje"), iPwje = indexOf("pwje"), iWwf = indexOf("wwf"),
              iQt1 = indexOf("qt1"), iCnj = indexOf("cnj"), iCnjts = indexOf("cnjts"), iCnje = indexOf("cnje"),
              iZje = indexOf("zje"), iYear = indexOf("cyear"), iMonth = indexOf("cmonth"), iDz = indexOf("dz"),
              iYhbh = indexOf("yhbh"), iYhzh = indexOf("yhzh");
    for (int index : {iHm, iSfje, iPwje, iWwf, iQt1, iCnj, iCnjts, iCnje, iZje, iYear, iMonth, iDz, iYhbh, iYhzh}) {
        if (index < 0 || index >= billColumns) {
            error = u"数据表 cb 缺少 N_tzdmx 所需的字段"_s;
            return false;
        }
    }
    for (int i = 0; i < billColumns; ++i) {
        const ColumnDef *c = cb ? cb->column(record.fieldName(i)) : nullptr;
        declared.append(c);
        result.columns.append(c ? c->name : record.fieldName(i));
    }
    result.columns += {u"shy"_s, u"sbno"_s, u"wwf1"_s, u"qsfje"_s, u"qpwje"_s, u"qwwf"_s, u"qqt1"_s, u"qcnje"_s,
                       u"qcnjts"_s, u"qjje"_s, u"qqs"_s, u"yjhj"_s};
    const QVariant zero = QVariant::fromValue(Money());

    while (q.next()) {
        QVariantList row;
        row.reserve(result.columns.size());
        for (int i = 0; i < billColumns; ++i)
            row.append(declared.at(i) ? typedValue(*declared.at(i), q.value(i)) : q.value(i));
        const Money sfje = moneyAt(q, iSfje), pwje = moneyAt(q, iPwje), wwf = moneyAt(q, iWwf), qt1 = moneyAt(q, iQt1);
        Bill bill;
        bill.base = sfje + pwje + wwf + qt1;
        bill.fixed = q.value(iCnj).toInt() != 0;
        if (bill.fixed) {
            bill.days = q.value(iCnjts).toLongLong();
            bill.fee = moneyAt(q, iCnje);
        } else {
            priceBill(rule, sel.asOf, q.value(iYear).toInt(), q.value(iMonth).toInt(), bill);
            row[iCnjts] = int(bill.days);
            row[iCnje] = QVariant::fromValue(bill.fee);
        }
        bill.total = bill.base + bill.fee;
        row[iZje] = QVariant::fromValue(bill.total);

        QString sbno = q.value(iHm).toString();
        if (!q.value(billColumns).isNull()) { // the customer is in the archive
            row[iDz] = q.value(billColumns + 1).toString();
            row[iYhbh] = q.value(billColumns + 2).toString();
            row[iYhzh] = q.value(billColumns + 3).toString();
            sbno = q.value(billColumns + 4).toString();
        }
        row << q.value(iHm).toString() << sbno
            // The sanitation total of the notice: the volume-based fee and the fixed amount.
            << QVariant::fromValue(wwf + qt1) << zero << zero << zero << zero << zero << 0 << zero << 1
            << QVariant::fromValue(bill.total);
        result.addRow(std::move(row));
    }
    return true;
}

} // namespace

void registerCoreProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    if (registry.contains(u"N_tzdmx"_s))
        return;
    registry.add(u"p_useright"_s, {}, pUseright);
    const QStringList parameters{u"cyear"_s, u"cmonth"_s, u"zbbh"_s,  u"qhbh"_s,  u"cbch"_s,
                                 u"hm"_s,    u"dz"_s,     u"code1"_s, u"code2"_s, u"jffs"_s,
                                 u"yslb"_s,  u"sbxh"_s,   u"zbxh1"_s, u"zbxh2"_s, u"fkrq"_s};
    registry.add(u"N_dxcrea"_s, parameters, nDxcrea);
    registry.add(u"N_tzdmx"_s, parameters, nTzdmx);
}

} // namespace tapbill
