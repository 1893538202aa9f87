/*
 * Takes meter readings out of a dBase exchange file, completes and prices them in the staging
 * table cbtmp, and has them carried into the bills. One path works on the file itself: its records
 * are marked, returned as rows for a grid, and can be deleted by record number. The other takes
 * records as field names and value lists, drops the refused ones, stages the rest and then calls
 * N_readhd. Staging commits before that call, which gets no parameters and finds its rows in
 * cbtmp, so the two steps cannot be swapped.
 */
#include "reading/upload/upload_service.h"

#include "platform/data/database.h"
#include "platform/data/schema.h"
#include "platform/data/serviceoutcome.h"
#include "platform/dbase/dbftable.h"
#include "reading/handheld/handheld_procedures.h"
#include "reading/handheld/rules/exchange_rules.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// A value as its column stores it: amounts rounded half away from zero to the column's decimals, so
// that both databases hold the same figure.
QVariant atScale(const ColumnDef *column, const QVariant &value)
{
    // A null stays null rather than turning into 0, so the column can still tell "not given" from
    // zero; a value without a known column also passes unchanged.
    if (!column || !value.isValid() || value.isNull())
        return value;
    // With 2 decimals, 1.005 becomes 1.01 and -1.005 becomes -1.01. The clamp keeps the rounding
    // between 0 and 4 decimals whatever the column declares.
    if (column->isFixedPoint() || column->type == ColumnType::Decimal)
        return QVariant::fromValue(Money::fromVariant(value).rounded(std::clamp(column->decimals(), 0, 4)));
    return value;
}

// What a read value of a dBase field becomes in the grid's rows.
QVariant typedField(const DbfField &field, const QVariant &v)
{
    switch (field.type) {
    case 'N':
    case 'F':
        // A null keeps the type of its field (double with decimals, 64-bit integer without), so a
        // grid column holds one type throughout.
        if (field.decimals > 0)
            return v.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(v.toDouble());
        return v.isNull() ? QVariant(QMetaType::fromType<qint64>()) : QVariant(v.toLongLong());
    case 'D':
        return v.isNull() ? QVariant(QMetaType::fromType<QDate>()) : v;
    case 'L':
        return v.isNull() ? QVariant(QMetaType::fromType<bool>()) : v;
    default:
        // Text has no null in the grid: it becomes an empty string.
        return v.isNull() ? QString() : v.toString();
    }
}

// Whole part of a numeric field, null counting as 0. Dividing the fixed-point raw value by its
// scale drops the fraction: 12.9 gives 12.
qint64 wholeField(const DbfTable &t, int record, const QString &name)
{
    const QVariant v = t.value(record, name);
    return v.isNull() ? 0 : Money::fromVariant(v).raw() / Money::Scale;
}

// Values bound to one INSERT: few statements for thousands of rows, well within what either database
// takes in one statement.
constexpr qsizetype kParametersPerInsert = 4000;
// Customer numbers looked up by one SELECT.
constexpr qsizetype kCodesPerRead = 500;

} // namespace

// Works out the mark and volume of each visible record, writes them back into the file and builds
// the grid rows from the same values. *out is assigned only at the end, so a failed or cancelled
// run leaves the caller's data as it was; records updated before the stop are not restored here.
bool markFetchedTable(const QString &path, FetchedTable *out, QString *error,
                      const std::function<bool(qint64 done)> &progress)
{
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::Exclusive)) {
        if (error)
            *error = table.errorText();
        return false;
    }
    // All the fields of the exchange layout are checked before the first update, so a dBase file
    // of another kind is refused without being altered.
    for (const DbfField &f : exchangeFields(ExchangeKind::Ordinary)) {
        if (table.fieldIndex(f.name) < 0) {
            if (error)
                *error = u"文件中没有字段 %1，不是抄表数据文件"_s.arg(f.name);
            return false;
        }
    }
    FetchedTable result;
    const QList<DbfField> &fields = table.fields();
    // The record number leads each row; it is the number deleteFetchedRecord expects, since a
    // row's place in the grid need not match its place in the file.
    result.rows.columns.append(u"RECNO"_s);
    for (const DbfField &f : fields)
        result.rows.columns.append(f.name.toUpper());
    const int flagIndex = table.fieldIndex(u"POST_FLAG"_s);
    const int noteIndex = table.fieldIndex(u"BJ"_s);
    const int volumeIndex = table.fieldIndex(u"SYXD"_s);
    const QList<int> records = table.visibleRecords();
    result.rows.rows.reserve(records.size());
    for (int record : records) {
        // Asked before records 1, 501, 1001 and so on, with the number already done (0 first). A
        // false answer cancels; an empty table never asks.
        if (progress && result.rows.rows.size() % 500 == 0 && !progress(result.rows.rows.size())) {
            if (error)
                *error = u"操作已取消"_s;
            return false;
        }
        FetchedReading r;
        const QVariant flag = table.value(record, flagIndex);
        r.flag = flag.isNull() ? QString() : flag.toString().trimmed();
        r.syxzds = wholeField(table, record, u"SYXZDS"_s);
        r.byxzds = wholeField(table, record, u"BYXZDS"_s);
        r.kdjxz = wholeField(table, record, u"KDJXZ"_s);
        r.jbys = wholeField(table, record, u"JBYS"_s);
        const FetchedMark mark = markFetched(r, result.counts);
        // The volume is written for each record, but the note only when the mark has one, so a
        // note already in the file is not blanked.
        QVariantMap write{{u"SYXD"_s, mark.syxd}};
        if (!mark.note.isEmpty())
            write.insert(u"BJ"_s, mark.note);
        if (!table.update(record, write)) {
            if (error)
                *error = table.errorText();
            return false;
        }
        QVariantList row;
        row.reserve(fields.size() + 1);
        // The record number goes in first to match RECNO, so field f of the file lies in column f
        // + 1 of the row.
        row.append(record);
        for (int f = 0; f < fields.size(); ++f) {
            // The flag, note and volume come from the values worked out above, not from a second
            // read. A blank flag is given as one space, and without a new note the file's own BJ
            // value is shown by the last branch.
            if (f == flagIndex)
                row.append(r.flag.isEmpty() ? u" "_s : r.flag);
            else if (f == noteIndex && !mark.note.isEmpty())
                row.append(mark.note);
            else if (f == volumeIndex)
                row.append(mark.syxd);
            else
                row.append(typedField(fields.at(f), table.value(record, f)));
        }
        result.rows.addRow(std::move(row));
    }
    *out = std::move(result);
    return true;
}

// The record is the RECNO value from markFetchedTable. The deletion is tried only once the file is
// open, and either failure reports the table's own error text.
bool deleteFetchedRecord(const QString &path, int record, QString *error)
{
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::Write) || !table.markDeleted(record)) {
        if (error)
            *error = table.errorText();
        return false;
    }
    return true;
}

// False means the query failed. A month without a row, or with one that scales nothing, is a
// success with *days empty, so callers must test both the result and the optional.
bool readingMonthDays(Database &db, int year, int month, std::optional<ReadingMonthDays> *days, QString *error)
{
    QSqlQuery q = db.newQuery();
    if (!db.exec(u"SELECT yts, cbts FROM cbts WHERE cyear = :cyear AND cmonth = :cmonth"_s,
                 {{u"cyear"_s, year}, {u"cmonth"_s, month}}, &q))
        return failWith(db, error);
    // Cleared before the row is read, so a value left from an earlier call cannot pass for this
    // month's.
    days->reset();
    if (q.next()) {
        ReadingMonthDays d;
        d.yts = int(Money::fromVariant(q.value(0)).raw() / Money::Scale);
        d.cbts = int(Money::fromVariant(q.value(1)).raw() / Money::Scale);
        // A month of 0 days scales nothing.
        if (d.scales())
            *days = d;
    }
    return true;
}

// Refills the catalog with the schemes from jtlb and then their steps from jtbhs. The scheme code
// bh is trimmed in both reads because stageReadings looks it up trimmed; padding from the database
// would otherwise prevent a match.
bool loadTierCatalog(Database &db, TierCatalog *catalog, QString *error)
{
    catalog->clear();
    QSqlQuery q = db.newQuery();
    if (!db.exec(u"SELECT bh, rs, sl FROM jtlb"_s, {}, &q))
        return failWith(db, error);
    while (q.next())
        catalog->addScheme({q.value(0).toString().trimmed(), Money::fromVariant(q.value(1)),
                            Money::fromVariant(q.value(2))});
    if (!db.exec(u"SELECT bh, jb, st, ed, bl FROM jtbhs"_s, {}, &q))
        return failWith(db, error);
    while (q.next()) {
        TierStep s;
        s.bh = q.value(0).toString().trimmed();
        s.jb = int(Money::fromVariant(q.value(1)).raw() / Money::Scale);
        s.st = Money::fromVariant(q.value(2));
        s.ed = Money::fromVariant(q.value(3));
        s.bl = Money::fromVariant(q.value(4));
        catalog->addStep(s);
    }
    return true;
}

// Replaces this workstation's rows in cbtmp with the given ones, whose keys name cbtmp columns.
// The delete and the inserts share one transaction, so a return before the commit leaves the
// former staged rows in place. An empty list is valid: it just clears the workstation's rows.
StagingResult stageReadings(Database &db, const QList<QVariantMap> &rows, const std::optional<ReadingMonthDays> &month,
                            const BillRules &rules)
{
    StagingResult result;
    // Without a detail the text comes from the database's last error. That is why the statements
    // prepared directly on a query below pass their error to db.setError before stopping.
    const auto stop = [&](StagingStep step, const QString &detail = {}) {
        result.step = step;
        result.detail = detail.isEmpty() ? db.error().text : detail;
        result.staged = 0;
        return result;
    };
    const TableDef *cbtmp = SchemaRegistry::instance().table(u"cbtmp"_s);
    if (!cbtmp)
        return stop(StagingStep::SaveFailed, u"找不到表 cbtmp 的定义"_s);
    const QString ws = workstationKey(db);
    TierCatalog catalog;
    QString error;
    if (!loadTierCatalog(db, &catalog, &error))
        return stop(StagingStep::SaveFailed, error);

    // Statements that write outlive the transaction: a failed one is freed only after the rollback.
    QList<QSqlQuery> writes;
    // Declared after writes on purpose: locals are destroyed in reverse order, so the transaction
    // ends before the queries are freed.
    Transaction tx(&db);
    if (!tx.isActive())
        return stop(StagingStep::SaveFailed);
    const auto exec = [&](const QString &sql, const QVariantMap &params) {
        QSqlQuery q = db.newQuery();
        const bool ok = db.exec(sql, params, &q);
        if (ok)
            q.finish();
        // The query is kept whether it succeeded or not, since a failed one must also outlive the
        // transaction.
        writes.append(std::move(q));
        return ok;
    };
    // Limited to this workstation's key, so rows staged by others stay. It comes before the
    // inserts, which would otherwise add to the previous upload.
    if (!exec(u"DELETE FROM cbtmp WHERE wsid = :wsid"_s, {{u"wsid"_s, ws}}))
        return stop(StagingStep::SaveFailed);

    // The archive's columns of the customers staged, read by number before anything is written: the
    // rows then go in whole, in one pass.
    const QList<std::pair<QString, QString>> fromArchive{{u"jtbj"_s, u"jtbz"_s}, {u"jtbh"_s, u"jtbh"_s},
                                                         {u"rs"_s, u"jtysrl"_s},  {u"sbztbh"_s, u"sbztbh"_s},
                                                         {u"qhbh"_s, u"qhbh"_s},  {u"zbbh"_s, u"zbbh"_s},
                                                         {u"cbch"_s, u"cbch"_s}};
    // The code comes first, so value(0) is the hash key and the remaining columns, read from 1 on,
    // are stored in the order of fromArchive.
    QStringList archiveColumns{u"code"_s};
    for (const auto &[to, from] : fromArchive)
        archiveColumns.append(from);
    QStringList codes;
    {
        // A customer staged twice is looked up once; both of his rows are still completed and
        // inserted.
        QSet<QString> seen;
        for (const QVariantMap &row : rows) {
            const QString code = row.value(u"code"_s).toString();
            if (!seen.contains(code)) {
                seen.insert(code);
                codes.append(code);
            }
        }
    }
    QHash<QString, QVariantList> archive;
    archive.reserve(codes.size());
    // One statement prepared for each batch size, the numbers bound by position: hundreds of named
    // values are looked up by name for every statement.
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    qsizetype preparedCodes = 0;
    for (qsizetype from = 0; from < codes.size(); from += kCodesPerRead) {
        const qsizetype to = std::min<qsizetype>(codes.size(), from + kCodesPerRead);
        // 1,200 customers are read as 500, 500 and 200: the statement is prepared for 500, reused,
        // and prepared again for 200, because the number of placeholders has to equal the number
        // of values bound.
        if (to - from != preparedCodes) {
            q = db.newQuery();
            q.setForwardOnly(true);
            if (!db.readyForStatement()
                || !q.prepare(u"SELECT "_s + archiveColumns.join(u", "_s) + u" FROM jmda WHERE code IN ("_s
                              + QStringList(to - from, u"?"_s).join(u", "_s) + u")"_s)) {
                db.setError(q.lastError());
                return stop(StagingStep::CompleteFailed);
            }
            preparedCodes = to - from;
        }
        // Positions restart at 0 for each batch, hence the offset from its first code.
        for (qsizetype i = from; i < to; ++i)
            q.bindValue(int(i - from), codes.at(i));
        if (!q.exec()) {
            db.setError(q.lastError());
            return stop(StagingStep::CompleteFailed);
        }
        while (q.next()) {
            QVariantList values;
            for (int c = 1; c < archiveColumns.size(); ++c)
                values.append(q.value(c));
            // Keyed by the code text as the archive returns it; the staged code must equal it
            // exactly to be found later.
            archive.insert(q.value(0).toString(), values);
        }
    }
    q.finish();

    // Each row completed from the archive (its customer's tier flag and scheme, persons, state, area,
    // master meter and book), the tiered ones split and priced. The rows are held as values by column
    // (one slot per column of cbtmp met): a map per row costs more than the database's own work. A
    // column goes into the INSERT when any row gives it a value; the other rows give it null there.
    struct Slot
    {
        QString name;
        const ColumnDef *column = nullptr;
        bool used = false;
    };
    std::vector<Slot> held;
    QHash<QString, int> slotOfColumn; // the column's own name → slot
    QHash<QString, int> slotOfKey;    // a key of the rows given → slot, -1 when cbtmp lacks it
    // Gives the slot of a column, creating it at first sight, or -1 when cbtmp has no such column.
    // Slots are registered under the column's own name, so different spellings of a key share one
    // slot and the INSERT cannot name a column twice.
    const auto slotFor = [&](const QString &name) {
        const ColumnDef *column = cbtmp->column(name);
        if (!column)
            return -1;
        const auto known = slotOfColumn.constFind(column->name);
        if (known != slotOfColumn.cend())
            return *known;
        held.push_back({column->name, column, false});
        slotOfColumn.insert(column->name, int(held.size()) - 1);
        return int(held.size()) - 1;
    };
    // Filled in the order of fromArchive, so archiveSlot[c] and the archive value at c belong
    // together. Reordering one without the other would put values into the wrong columns.
    std::vector<int> archiveSlot;
    for (const auto &[to, from] : fromArchive)
        archiveSlot.push_back(slotFor(to));
    // Same order as the tiers array filled after the calculation; the two are paired by index.
    const QStringList tierColumns{u"j1bl"_s, u"j1sl"_s, u"j2bl"_s, u"j2sl"_s, u"j3bl"_s, u"j3sl"_s, u"sfje"_s};
    std::vector<int> tierSlot;
    for (const QString &column : tierColumns)
        tierSlot.push_back(slotFor(column));
    const int jtbjSlot = slotFor(u"jtbj"_s);
    const int codeSlot = slotFor(u"code"_s);
    const int priceSlot = slotFor(u"price"_s);
    const int jtbhSlot = slotFor(u"jtbh"_s);
    const int rsSlot = slotFor(u"rs"_s);
    const int syslSlot = slotFor(u"sysl"_s);
    // Gives null for a column cbtmp lacks and for a row that ends before the slot: rows built
    // early are shorter than held once later rows bring new columns.
    const auto at = [](const QVariantList &values, int slot) {
        return slot >= 0 && slot < values.size() ? values.at(slot) : QVariant();
    };
    // The archive's values go in as the archive holds them; the rest at the column's scale.
    const auto put = [&](QVariantList &values, int slot, const QVariant &value, bool scaled = true) {
        if (slot < 0)
            return;
        // A key met for the first time in this row has just enlarged held, so the row has to grow
        // before the slot can be written.
        if (slot >= values.size())
            values.resize(qsizetype(held.size()));
        values[slot] = scaled ? atScale(held[size_t(slot)].column, value) : value;
        // A null that is put here also counts as use, so its column joins the INSERT.
        held[size_t(slot)].used = true;
    };
    QList<QVariantList> complete;
    complete.reserve(rows.size());
    for (const QVariantMap &staged : rows) {
        QVariantList values(qsizetype(held.size()));
        for (auto it = staged.cbegin(); it != staged.cend(); ++it) {
            // Each key is resolved against cbtmp once and the answer kept, including -1, so
            // unknown keys cost a single lookup for the whole upload.
            auto known = slotOfKey.constFind(it.key());
            if (known == slotOfKey.cend())
                known = slotOfKey.insert(it.key(), slotFor(it.key()));
            put(values, *known, it.value());
        }
        const auto found = archive.constFind(at(values, codeSlot).toString());
        // A customer missing from the archive is staged as not tiered, whatever the staged row
        // said, and keeps its other staged values.
        put(values, jtbjSlot, 0, false);
        if (found != archive.cend()) {
            // Runs after the staged values and overwrites them, nulls included: for these columns
            // the archive decides.
            for (size_t c = 0; c < archiveSlot.size(); ++c)
                put(values, archiveSlot[c], found->at(qsizetype(c)), false);
            // Writes the tier flag once more, because the loop above may have put a null there;
            // index 0 is jtbj, the first pair of fromArchive. Null becomes 0.
            put(values, jtbjSlot, found->at(0).isNull() ? 0 : found->at(0).toInt(), false);
        }
        // Tested after the archive has been applied, so the price is the staged one while scheme
        // and persons are the archive's. Rows that are not tiered keep the tier columns they came
        // with.
        if (at(values, jtbjSlot).toInt() == 1) {
            BillInputs in;
            in.jtbj = true;
            in.price = Money::fromVariant(at(values, priceSlot));
            in.tiers = catalog.lookup(at(values, jtbhSlot).toString().trimmed());
            in.rs = Money::fromVariant(at(values, rsSlot));
            in.month = month;
            BillRow bill;
            bill.sysl = Money::fromVariant(at(values, syslSlot));
            const BillIssues issues = CalcTiersAndFees(in, rules, bill);
            // One customer with a faulty tier setup stops the whole staging, and his code is
            // returned as the detail. Nothing has been inserted by then, and the delete is not
            // committed.
            if (issues.testFlag(BillIssue::TierSetupFault))
                return stop(StagingStep::TierFault, at(values, codeSlot).toString().trimmed());
            const Money tiers[] = {bill.j1bl, bill.j1sl, bill.j2bl, bill.j2sl, bill.j3bl, bill.j3sl, bill.sfje};
            for (size_t c = 0; c < tierSlot.size(); ++c)
                put(values, tierSlot[c], QVariant::fromValue(tiers[c]));
        }
        complete.append(std::move(values));
    }

    // The rows go in a batch at a time through one statement prepared once, its values bound by
    // position: the database parses it once, and thousands of named values are not rewritten each time.
    std::vector<int> columnSlots;
    QStringList columns;
    for (size_t s = 0; s < held.size(); ++s) {
        if (held[s].used) {
            columnSlots.push_back(int(s));
            columns.append(held[s].name);
        }
    }
    // These four come last, in the order of the end of each tuple: wsid is bound, the other three
    // are the literals 1, 0 and 'C'.
    columns << u"wsid"_s << u"cbbz"_s << u"autoc"_s << u"inputfs"_s;
    const QVariant wsid = db.toDb(ws);
    // Each row binds its used columns plus wsid. With 19 used columns that is 20 values, so 4000 /
    // 20 = 200 rows go into one statement; the minimum of 1 keeps the loop moving however many
    // columns there are.
    const qsizetype perInsert = std::max<qsizetype>(1, kParametersPerInsert / qsizetype(columnSlots.size() + 1));
    const auto insertFor = [&](qsizetype count) -> QString {
        QString tuple = u"("_s;
        for (size_t c = 0; c < columnSlots.size(); ++c)
            tuple += u"?, "_s;
        tuple += u"?, 1, 0, 'C')"_s;
        QStringList tuples;
        for (qsizetype i = 0; i < count; ++i)
            tuples.append(tuple);
        return u"INSERT INTO cbtmp ("_s + columns.join(u", "_s) + u") VALUES "_s + tuples.join(u", "_s);
    };
    qsizetype prepared = 0;
    for (qsizetype from = 0; from < complete.size(); from += perInsert) {
        const qsizetype count = std::min<qsizetype>(complete.size() - from, perInsert);
        // At 200 rows per statement, 450 rows go as 200, 200 and 50, with two statements prepared.
        // The earlier one is finished before the next is added, and it stays in writes until the
        // transaction is over.
        if (count != prepared) {
            if (prepared > 0)
                writes.last().finish();
            writes.append(db.newQuery());
            if (!db.readyForStatement() || !writes.last().prepare(insertFor(count))) {
                db.setError(writes.last().lastError());
                return stop(StagingStep::SaveFailed);
            }
            prepared = count;
        }
        // Taken after any append of this pass, since appending to the list may move its elements
        // and leave an older reference dangling.
        QSqlQuery &insert = writes.last();
        int position = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const QVariantList &values = complete.at(i);
            // Same column order as in the tuple, with position running on across the rows of the
            // batch. A column this row never received is bound as null.
            for (int slot : columnSlots)
                insert.bindValue(position++, db.toDb(at(values, slot)));
            insert.bindValue(position++, wsid);
        }
        if (!insert.exec()) {
            db.setError(insert.lastError());
            return stop(StagingStep::SaveFailed);
        }
    }
    // The last statement is released before the commit; with no rows there was none to release.
    if (prepared > 0)
        writes.last().finish();
    if (!tx.commit())
        return stop(StagingStep::SaveFailed);
    result.staged = int(rows.size());
    return result;
}

// Runs the upload from the given records to the bills. Records refused here and rows N_readhd does
// not carry end up in the same list, leftOut. A failure returns what was collected so far, with
// the step that failed and its text.
UploadOutcome uploadReadings(Database &db, const QStringList &fields, const QList<QVariantList> &records,
                             const StagingContext &context)
{
    UploadOutcome out;
    const auto fail = [&](UploadStep step, const QString &detail) {
        out.step = step;
        out.detail = detail;
        return out;
    };
    // The reading days of the reading date's month.
    std::optional<ReadingMonthDays> days;
    QString error;
    // One month serves the whole upload: that of the reading date in the context, not of dates
    // within the records.
    const QDate readingDate = context.cbrq.date();
    if (!readingMonthDays(db, readingDate.year(), readingDate.month(), &days, &error))
        return fail(UploadStep::DaysFailed, error);

    // The records as staging rows; the others listed when the list is for them. Each record is taken
    // with the fields the staging reads alone, each found once by its name (any case, as the staging
    // looks fields up; the last of a name repeated): a map of every field of twenty thousand records
    // costs more than the database takes to store them.
    QList<std::pair<QString, int>> read;
    for (const QString &name : stagedFieldNames()) {
        int exact = -1;
        int loose = -1;
        for (int f = 0; f < fields.size(); ++f) {
            // The exact spelling wins, and its last occurrence if repeated. Otherwise the lowest
            // spelling in character order is taken: of "bh" and "Bh" it is "Bh", as capitals sort
            // first.
            if (fields.at(f) == name)
                exact = f;
            else if (fields.at(f).compare(name, Qt::CaseInsensitive) == 0
                     && (loose < 0 || fields.at(f) <= fields.at(loose)))
                loose = f;
        }
        // A name with no match is left out, so the records lack that key and it reads as null.
        if (exact >= 0 || loose >= 0)
            read.append({exact >= 0 ? name : fields.at(loose), exact >= 0 ? exact : loose});
    }
    QList<QVariantMap> rows;
    rows.reserve(records.size());
    for (const QVariantList &values : records) {
        QVariantMap record;
        for (const auto &[name, f] : std::as_const(read))
            if (f < values.size())
                record.insert(name, values.at(f));
        // The same five values markFetchedTable gives to its marking, again cut to whole numbers,
        // here used to decide whether the record may be staged.
        FetchedReading r;
        r.flag = record.value(u"POST_FLAG"_s).toString().trimmed();
        r.syxzds = Money::fromVariant(record.value(u"SYXZDS"_s)).raw() / Money::Scale;
        r.byxzds = Money::fromVariant(record.value(u"BYXZDS"_s)).raw() / Money::Scale;
        r.kdjxz = Money::fromVariant(record.value(u"KDJXZ"_s)).raw() / Money::Scale;
        r.jbys = Money::fromVariant(record.value(u"JBYS"_s)).raw() / Money::Scale;
        const StagingRefusal refusal = stagingRefusal(r);
        if (refusal == StagingRefusal::None) {
            rows.append(stagedRow(record, context));
            continue;
        }
        const QString why = stagingRefusalText(refusal);
        // A refusal without a text drops the record silently; only those with a reason reach the
        // list.
        if (!why.isEmpty())
            out.leftOut.append({record.value(u"BH"_s).toString().trimmed(), why});
    }

    // Called even when no record was accepted, so that rows left from an earlier upload are
    // cleared before N_readhd runs over the table.
    const StagingResult staged = stageReadings(db, rows, days);
    switch (staged.step) {
    case StagingStep::SaveFailed:
        return fail(UploadStep::SaveFailed, staged.detail);
    case StagingStep::CompleteFailed:
        return fail(UploadStep::CompleteFailed, staged.detail);
    case StagingStep::TierFault:
        return fail(UploadStep::TierFault, staged.detail);
    case StagingStep::Staged:
        break;
    }
    // Counts the rows staged, including those N_readhd then declines to carry. It is set before
    // the call, so it is also filled when carrying fails.
    out.staged = staged.staged;

    ProcResult notCarried;
    // The staging is already committed here, so a failure of this call does not undo it.
    if (!ProcedureRegistry::instance().call(db, u"N_readhd"_s, ProcParams(), &notCarried))
        return fail(UploadStep::CarryFailed, db.error().text);
    // Each returned row holds the customer code and the reason, in that order.
    for (const QVariantList &row : std::as_const(notCarried.rows))
        out.leftOut.append({row.value(0).toString().trimmed(), row.value(1).toString()});
    // Carried means the procedure ran to its end; the caller has to look at leftOut to learn
    // whether some readings were held back.
    out.step = UploadStep::Carried;
    return out;
}

} // namespace tapbill
