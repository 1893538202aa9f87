/*
 * Builds small in-memory pick lists and runs count statements for the windows, telling the
 * operator when a count fails.
 */
#include "customers/refdata/refdata_p.h"

#include "core/windows/windowregistry.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"

namespace tapbill::refdata {

using namespace Qt::StringLiterals;

DataSet *fixedList(QObject *parent, const QVariantList &values, const QStringList &texts)
{
    ProcResult rows;
    rows.columns = {u"value"_s, u"text"_s};
    // The values decide the number of rows: a value without a text gets an empty one, and surplus
    // texts are dropped.
    for (int i = 0; i < values.size(); ++i)
        rows.addRow({values.at(i), texts.value(i)});
    auto *list = new DataSet(parent);
    list->openResult(rows);
    return list;
}

int countRows(const QString &sql, const QVariantMap &params, QWidget *parent)
{
    Database *db = Database::current();
    if (!db || !db->isOpen()) {
        ReportError(u"数据库没有连接。"_s, parent);
        return -1;
    }
    const QVariant n = db->scalar(sql, params);
    if (db->error().isSet()) {
        ReportError(db->error().text, parent);
        return -1;
    }
    // A null result becomes 0 here, which keeps it apart from -1.
    return n.toInt();
}

} // namespace tapbill::refdata
