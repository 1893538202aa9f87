/*
 * Keeps a mode as the presence of one syscs1 row: the reader counts that row, and the switch
 * repeats the reader's check after opening its transaction, then inserts the row and zeroes jtdtbj
 * in jmda.
 */
#include "reports/analysis/basic_consumption_service.h"

#include "platform/data/database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// The row's name is read nowhere; its presence is what switches the mode.
const QString kRowName = u"JBXF"_s;

} // namespace

bool basicConsumptionOn(Database &db, bool *on, QString *error)
{
    const QVariant n = db.scalar(u"SELECT COUNT(*) FROM syscs1 WHERE bh = :bh"_s, {{u"bh"_s, u"DUZ"_s}});
    // COUNT(*) yields 0 rather than no value when the row is absent, so an invalid result means
    // the read itself failed.
    if (!n.isValid()) {
        if (error)
            *error = db.error().text;
        return false;
    }
    *on = n.toLongLong() > 0;
    return true;
}

BasicConsumptionSwitch switchOnBasicConsumption(Database &db)
{
    BasicConsumptionSwitch r;
    QSqlQuery insert = db.newQuery();
    QSqlQuery update = db.newQuery();
    Transaction tx(&db);
    bool on = false;
    if (!basicConsumptionOn(db, &on, &r.error))
        return r;
    if (on) {
        r.outcome = BasicConsumptionSwitch::Outcome::AlreadyOn;
        return r;
    }
    // The chain stops at the first failure, so commit runs only after both statements succeed;
    // otherwise outcome keeps its initial Failed.
    if (!db.exec(u"INSERT INTO syscs1 (bh, name, sys) VALUES (:bh, :name, 0)"_s,
                 {{u"bh"_s, u"DUZ"_s}, {u"name"_s, kRowName}}, &insert)
        || !db.exec(u"UPDATE jmda SET jtdtbj = 0"_s, {}, &update) || !tx.commit()) {
        r.error = db.error().text;
        return r;
    }
    r.outcome = BasicConsumptionSwitch::Outcome::Switched;
    return r;
}

} // namespace tapbill
