#include "core/datamodule/latefeedates.h"

#include "core/datamodule/datamodule.h"
#include "core/rules/late_fee_calendar.h"
#include "core/rules/late_fee_parameters.h"
#include "platform/data/dataset.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Closes and opens the data set; the database's text when that fails, the parameter message when it
// holds no row.
QString reopenParameterRow(DataSet *ds)
{
    if (!ds)
        return lateFeeParameterErrorText();
    ds->close();
    if (!ds->open())
        return ds->lastError();
    if (ds->isEmpty())
        return lateFeeParameterErrorText();
    ds->first();
    return {};
}

} // namespace

Checked<QDate> LateFeeStartInMonth(const QDate &date)
{
    // The parameter lists belong to the customer accounts, which register them with the data module.
    DataSet *cnjrq = dataform().dataSet(u"cnjrq"_s);
    const QString problem = reopenParameterRow(cnjrq);
    if (!problem.isEmpty())
        return Checked<QDate>::failure(problem);
    return LateFeeStartInMonth(date, cnjrq->fieldByName(u"a1"_s).asString());
}

Checked<QDate> LateFeeDueDate(int year, int month)
{
    DataSet *t = dataform().dataSet(u"Tcnjrq"_s);
    if (t) {
        t->close();
        t->setParam(u"cyear"_s, year);
        t->setParam(u"cmonth"_s, month);
    }
    const QString problem = reopenParameterRow(t);
    if (!problem.isEmpty())
        return Checked<QDate>::failure(problem);
    // The same rule the field rq follows, asked again for its message when there is no date.
    return LateFeeDueDate(year, month, t->fieldByName(u"a1"_s).asString(), t->fieldByName(u"a3"_s).asInteger());
}

} // namespace tapbill
