#include "core/schema/schema_step.h"

#include "platform/data/database.h"
#include "platform/data/schema.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// The two procedures whose version the step records. They are part of the program, so "re-creating"
// them means recording that this version of the program provides them.
const QString kProcedures[] = {u"N_dxcrea"_s, u"N_tzdmx"_s};

bool recordProcedureVersions(Database &db, const QString &programVersion)
{
    for (const QString &name : kProcedures) {
        const QVariantMap key{{u"bh"_s, name}, {u"lb"_s, u"P"_s}};
        QSqlQuery query;
        if (!db.exec(u"SELECT nov FROM upver WHERE bh = :bh AND lb = :lb ORDER BY id"_s, key, &query))
            return false;
        const bool exists = query.next();
        // Compared as text, byte by byte, as the versions have always been compared: a stored "1.6"
        // is not older than "1.55", a stored "1.100" is.
        if (exists && !(query.value(0).toString().toUtf8() < programVersion.toUtf8()))
            continue;
        QVariantMap params = key;
        params.insert(u"nov"_s, programVersion);
        const QString statement = exists ? u"UPDATE upver SET nov = :nov WHERE bh = :bh AND lb = :lb"_s
                                         : u"INSERT INTO upver (bh, lb, nov) VALUES (:bh, :lb, :nov)"_s;
        if (!db.exec(statement, params))
            return false;
    }
    return true;
}

} // namespace

bool RunSchemaStep(Database &db, const QString &programVersion)
{
    registerCoreProcedures();
    const SchemaRegistry &registry = SchemaRegistry::instance();
    Transaction tx(&db);
    if (!tx.isActive()) {
        if (!db.error().isSet())
            db.setError(u"不能开始事务"_s);
        return false;
    }
    if (!ddl::applyTables(db, registry) || !ddl::applySeeds(db, registry)
        || !recordProcedureVersions(db, programVersion)) {
        const QString reason = db.error().isSet() ? db.error().text : u"建立数据表失败"_s;
        tx.rollback();
        db.setError(reason);
        return false;
    }
    return tx.commit();
}

} // namespace tapbill
