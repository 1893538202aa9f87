#include "core/operators/operatorrules.h"

#include "core/settings/scrambler.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"

using namespace Qt::StringLiterals;

namespace tapbill {

bool DeleteOperator(DataSet &operators)
{
    if (!operators.isActive() || operators.isEmpty()) {
        operators.setError(u"没有可删除的操作员"_s);
        return false;
    }
    Database *db = operators.database();
    if (!db || !db->isOpen()) {
        operators.setError(u"数据库没有连接"_s);
        return false;
    }
    const QString code = operators.value(u"dh"_s).toString();
    Transaction tx(db);
    if (!tx.isActive()) {
        operators.setError(db->error().text);
        return false;
    }
    // His rights go with him: a later operator given the same code must not inherit them.
    if (!db->exec(u"DELETE FROM useright WHERE user_id = :dm"_s, {{u"dm"_s, code}})) {
        operators.setError(db->error().text);
        return false;
    }
    if (!operators.deleteRecord())
        return false; // the transaction rolls the rights back
    if (!tx.commit()) {
        const QString reason = db->error().text;
        operators.reopen(); // the row left the list but not the table
        operators.setError(reason);
        return false;
    }
    return true;
}

bool PrepareOperatorRights(Database &db)
{
    return ProcedureRegistry::instance().call(db, u"p_useright"_s, {});
}

} // namespace tapbill
