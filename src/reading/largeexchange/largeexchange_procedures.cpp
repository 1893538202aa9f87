/*
 * Registers two procedures that are called by name: one selects task rows, the other records the
 * readings staged in cb_dbtmp for this workstation. Recording loads the staged rows with their
 * register rows, judges them in staging order against the days already read and the register as
 * moved so far in memory, and only then writes readings and register moves and empties the staging
 * rows. A refused row comes back in the result with its reason and does not stop the run.
 */
#include "reading/largeexchange/largeexchange_procedures.h"

#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "reading/handheld/handheld_procedures.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/largeexchange/rules/largeexchange_rules.h"
#include "reading/largemeters/largemeter_rules.h"
#include "reading/largemeters/largemeter_service.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <optional>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

using Kind = TaskValue;
using Column = TaskColumn;

// The task row's columns in the order the window, the file mapping and the print know them.
const QList<Column> &taskColumns()
{
    // Each entry gives the result column, the SQL it is read from and its kind of value. The
    // prefixes r, a, t, s and p are the aliases of the FROM clause in getdbcbzl, so the two must
    // be changed together.
    static const QList<Column> columns{
        {u"code"_s, u"r.code"_s, Kind::Text},
        {u"hm"_s, u"a.hm"_s, Kind::Text},
        {u"dz"_s, u"a.dz"_s, Kind::Text},
        {u"phone"_s, u"a.phone"_s, Kind::Text},
        {u"syxzds"_s, u"r.syxzds"_s, Kind::Whole},
        {u"byxzds"_s, u"r.byxzds"_s, Kind::Whole},
        {u"yslb"_s, u"a.yslb"_s, Kind::Text},
        {u"pwlb"_s, u"a.pwlb"_s, Kind::Text},
        {u"jybz"_s, u"a.jybz"_s, Kind::Text},
        {u"sbxh"_s, u"a.sbxh"_s, Kind::Text},
        {u"zbxh"_s, u"a.zbxh"_s, Kind::Text},
        {u"kdjxz"_s, u"s.kdjxz"_s, Kind::Real},
        {u"yhlb"_s, u"t.yhlb"_s, Kind::Text},
        {u"price"_s, u"t.price"_s, Kind::Amount},
        {u"V_pwdj"_s, u"p.a3"_s, Kind::Amount},
        {u"cbrq"_s, u"r.cbrq"_s, Kind::DateTime},
        {u"bj"_s, u"a.bj"_s, Kind::Text},
        {u"tbbz"_s, u"a.tbbz"_s, Kind::Int},
        {u"cbzq"_s, u"a.cbzq"_s, Kind::Text},
        {u"post_Flag"_s, QString::fromLatin1(kTaskMeterMarkSql), Kind::Text},
        {u"cbch"_s, u"a.cbch"_s, Kind::Text},
        {u"sysl"_s, u"r.sysl"_s, Kind::Whole},
    };
    return columns;
}

// Keeps null apart from zero: null gives nullopt, while 0 gives 0. Other values are rounded to the
// nearest whole number, so 12.6 becomes 13.
std::optional<qint64> wholeOrNothing(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return qRound64(Money::fromVariant(v).toDouble());
}

QVariant typed(const QVariant &v, Kind kind)
{
    if (!v.isValid() || v.isNull())
        return taskNull(kind);
    switch (kind) {
    case Kind::Text:
        return v.toString();
    case Kind::Whole:
        // The null check above guarantees a value here, so the dereference is valid.
        return *wholeOrNothing(v);
    case Kind::Real:
        return Money::fromVariant(v).toDouble();
    case Kind::Amount:
        return QVariant::fromValue(Money::fromVariant(v));
    case Kind::DateTime:
        return Database::readDateTime(v);
    case Kind::Int:
        return v.toInt();
    case Kind::Null:
        return taskNull(kind);
    }
    return v;
}

QVariant wholeOrNull(std::optional<qint64> v)
{
    return v ? QVariant(*v) : taskNull(Kind::Whole);
}

// 5 March 2024 becomes 2024-03-05 00:00:00; an invalid day becomes a null of the date-time kind.
QVariant midnightOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : taskNull(Kind::DateTime);
}

// A register row without its jmda row is dropped by the inner join, while one without a match in
// rate, ratesb or pwlb stays, with nulls in those columns. COALESCE is needed because a null
// sbztbh compared with '05' yields neither true nor false, and the row would fall out.
bool getdbcbzl(Database &db, const ProcParams &, ProcResult &result, QString &)
{
    return selectTaskRows(db, taskColumns(),
                          u" FROM jmda_db r JOIN jmda a ON a.code = r.code LEFT JOIN rate t ON t.yslb = a.yslb "
                          "LEFT JOIN ratesb s ON s.sbxh = a.sbxh LEFT JOIN pwlb p ON p.a1 = a.pwlb "
                          "WHERE a.xhbz = 0 AND COALESCE(a.sbztbh, '') <> '05' ORDER BY r.code"_s,
                          {}, typed, result);
}

// A register row as the run has moved it so far.
struct RegisterState
{
    QDate cbrq;
    std::optional<qint64> rysl;
    std::optional<qint64> sysl; // the volume of its latest reading
    bool moved = false;
    // Holds the last move only: a customer with three accepted readings in date order gets one
    // register update, with the figures of the third.
    RegisterMove move;
};

// Code 1001 on 5 March 2024 gives 1001|2024-03-05. Existing and staged readings must both use this
// form for the duplicate check to match.
QString dayKey(const QString &code, const QDate &day)
{
    return code + u'|' + day.toString(Qt::ISODate);
}

// The readings go in a few statements of many rows each, well below the parameter limits of both
// databases.
bool insertReadings(Database &db, const QList<QVariantMap> &rows)
{
    const QStringList columns = largeMeterReadingColumns();
    constexpr int rowsPerStatement = 50;
    // 120 readings go in as 50, 50 and 20 rows; an empty list runs no statement and counts as
    // success.
    for (int start = 0; start < rows.size(); start += rowsPerStatement) {
        QStringList tuples;
        QVariantMap params;
        const int end = std::min<int>(start + rowsPerStatement, rows.size());
        for (int i = start; i < end; ++i) {
            QStringList names;
            for (const QString &c : columns) {
                // The row's place in the batch keeps names apart: column rysl of the fourth row is
                // bound as r3_rysl.
                const QString name = u"r%1_%2"_s.arg(i - start).arg(c);
                names << u':' + name;
                params.insert(name, rows.at(i).value(c));
            }
            tuples << u'(' + names.join(u", "_s) + u')';
        }
        if (!db.exec(u"INSERT INTO cb_db ("_s + columns.join(u", "_s) + u") VALUES "_s + tuples.join(u", "_s), params))
            return false;
    }
    return true;
}

// Opens no transaction itself, so the row locks taken by the first UPDATE, which changes no value,
// last as long as the transaction it is called in.
bool dbreadhd(Database &db, const ProcParams &, ProcResult &result, QString &error)
{
    result.columns = {u"code"_s, u"reason"_s};
    const QVariantMap ws{{u"wsid"_s, workstationKey(db)}};
    // The register rows of the file are taken first, so that two workstations recording the same
    // customers one after the other each see the readings the other recorded: no day is read twice.
    if (!db.exec(u"UPDATE jmda_db SET code = code WHERE code IN (SELECT code FROM cb_dbtmp WHERE wsid = :wsid)"_s, ws))
        return false;

    QSqlQuery staged = db.newQuery();
    // The left join keeps staged codes the register does not know; their null rcode is what marks
    // them below. The order by id matters because each row is judged against the state left by the
    // rows before it.
    if (!db.exec(u"SELECT t.code, t.cbrq, t.syxzds, t.byxzds, t.sysl, t.cby, t.zbxh, t.sbxh, t.zt, "
                 u"r.code AS rcode, r.cbrq AS rcbrq, r.rysl AS rrysl, r.sysl AS rsysl "
                 u"FROM cb_dbtmp t LEFT JOIN jmda_db r ON r.code = t.code WHERE t.wsid = :wsid ORDER BY t.id"_s,
                 ws, &staged))
        return false;
    struct Staged
    {
        QString code;
        QDate cbrq;
        QVariantMap row;
        bool inRegister = false;
        QDate registerDate;
        std::optional<qint64> registerDaily;
        std::optional<qint64> registerVolume;
        bool meterChanged = false;
    };
    QList<Staged> rows;
    while (staged.next()) {
        Staged s;
        s.code = staged.value(u"code"_s).toString();
        const QVariant day = staged.value(u"cbrq"_s);
        s.cbrq = day.isNull() ? QDate() : Database::readDate(day);
        s.inRegister = !staged.value(u"rcode"_s).isNull();
        const QVariant registerDay = staged.value(u"rcbrq"_s);
        s.registerDate = registerDay.isNull() ? QDate() : Database::readDate(registerDay);
        s.registerDaily = wholeOrNothing(staged.value(u"rrysl"_s));
        s.registerVolume = wholeOrNothing(staged.value(u"rsysl"_s));
        s.meterChanged = staged.value(u"zt"_s).toString().trimmed() == ReadingNote::MeterChanged;
        s.row = {{u"code"_s, s.code},
                 {u"zbxh"_s, typed(staged.value(u"zbxh"_s), Kind::Text)},
                 {u"syxzds"_s, wholeOrNull(wholeOrNothing(staged.value(u"syxzds"_s)))},
                 {u"byxzds"_s, wholeOrNull(wholeOrNothing(staged.value(u"byxzds"_s)))},
                 {u"sysl"_s, wholeOrNull(wholeOrNothing(staged.value(u"sysl"_s)))},
                 {u"sbxh"_s, typed(staged.value(u"sbxh"_s), Kind::Text)},
                 {u"cby"_s, typed(staged.value(u"cby"_s), Kind::Text)}};
        rows.append(std::move(s));
    }
    // Assigning an empty query releases the finished result set, so it is not held open while the
    // later statements run.
    staged = QSqlQuery();

    // The days the customers of the file already have readings of.
    QSet<QString> readDays;
    QSqlQuery existing = db.newQuery();
    if (!db.exec(u"SELECT code, cbrq FROM cb_db WHERE code IN (SELECT code FROM cb_dbtmp WHERE wsid = :wsid) "
                 u"AND cbrq IS NOT NULL"_s,
                 ws, &existing))
        return false;
    while (existing.next())
        readDays.insert(dayKey(existing.value(0).toString(), Database::readDate(existing.value(1))));
    existing = QSqlQuery();

    QHash<QString, RegisterState> registers;
    QList<QVariantMap> readings;
    for (const Staged &s : rows) {
        // The first row of a code seeds its state from the register and later rows continue from
        // it. If the register's volume is 30 and a first reading of 40 moves it, the second
        // reading is compared with 40.
        auto found = registers.find(s.code);
        if (found == registers.end())
            found = registers.insert(s.code, RegisterState{s.registerDate, s.registerDaily, s.registerVolume, false, {}});
        RegisterState &reg = found.value();
        const std::optional<qint64> volume = wholeOrNothing(s.row.value(u"sysl"_s));
        StagedCheck check;
        check.inRegister = s.inRegister;
        check.day = s.cbrq;
        check.dayAlreadyRead = readDays.contains(dayKey(s.code, s.cbrq));
        // A missing volume is judged as 0 here, but the stored reading keeps its null.
        check.volume = volume.value_or(0);
        check.lastVolume = reg.sysl.value_or(0);
        // True for a syxzds of 9950 and a byxzds of 20. A missing mark counts as 0.
        check.rolledOver = wholeOrNothing(s.row.value(u"syxzds"_s)).value_or(0)
            > wholeOrNothing(s.row.value(u"byxzds"_s)).value_or(0);
        check.meterChanged = s.meterChanged;
        // A refused row touches neither readDays nor the register state, so a later row for the
        // same code and day can still be accepted.
        if (const std::optional<QString> refusal = stagedReadingRefusal(check)) {
            result.addRow({s.code, *refusal});
            continue;
        }
        QVariantMap reading = s.row;
        reading.insert(u"cbrq"_s, midnightOrNull(s.cbrq));
        // The register's date and daily volume are copied, and the new daily volume worked out,
        // before the state is moved below; afterwards the previous values would be gone.
        reading.insert(u"scbrq"_s, midnightOrNull(reg.cbrq));
        reading.insert(u"srysl"_s, wholeOrNull(reg.rysl));
        const qint64 daily = stagedDailyVolume(volume.value_or(0), reg.cbrq, s.cbrq);
        reading.insert(u"rysl"_s, daily);
        readings.append(reading);
        // Added at once, so a second row for this code and day in the same run is seen as already
        // read.
        readDays.insert(dayKey(s.code, s.cbrq));
        // Forward only, as manual entry moves it: a reading older than the register leaves it alone.
        if (!reg.cbrq.isValid() || reg.cbrq <= s.cbrq) {
            // With the register at 10 March, an accepted reading of 5 March is stored without
            // coming here, while one of 10 or 12 March moves the state.
            reg.cbrq = s.cbrq;
            reg.rysl = daily;
            reg.sysl = volume;
            reg.moved = true;
            reg.move = RegisterMove{s.code, s.cbrq, reading.value(u"byxzds"_s), reading.value(u"sysl"_s), daily,
                                    reading.value(u"syxzds"_s)};
        }
    }

    if (!insertReadings(db, readings))
        return false;
    // The hash has no fixed order, which does no harm because each code appears once with at most
    // one move.
    for (auto it = registers.cbegin(); it != registers.cend(); ++it) {
        if (!it->moved)
            continue;
        if (!moveRegisterForward(db, it->move, nullptr, &error))
            return false;
    }
    // Refused rows are cleared along with the recorded ones, so their reasons remain only in the
    // result. An earlier failure returns before this point.
    return db.exec(u"DELETE FROM cb_dbtmp WHERE wsid = :wsid"_s, ws);
}

} // namespace

// A repeated call adds nothing. Testing one name is enough because both are added together.
void registerLargeExchangeProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    if (registry.contains(u"N_getdbcbzl"_s))
        return;
    registry.add(u"N_getdbcbzl"_s, {}, getdbcbzl);
    registry.add(u"N_dbreadhd"_s, {}, dbreadhd);
}

} // namespace tapbill
