/*
 * Sets up the program-wide state of a login: who works, the parameters, the rights and what the
 * main window shows. StartSession fixes the order, since later steps use earlier ones: parameters
 * are read from the freshly opened syscs1, rights are queried with the operator's code, and the
 * price column takes the format just read. It runs again at each login and overwrites the previous
 * operator's values.
 */
#include "core/login/session_start.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "core/mainwindow/mainwindow.h"
#include "core/rules/rounding_pair.h"
#include "core/session/session.h"
#include "core/windows/windowregistry.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void ReadSessionParameters()
{
    Tdataform &dm = dataform();
    // The price format and both roundings are assigned even when the parameter is absent; the
    // called function then receives the empty optional and decides.
    PriceFormat = priceFormatFor(dm.syscs1Parameter(u"003"_s));
    FeeRounding = RoundingPair::fromParameter(dm.syscs1Parameter(u"004"_s));
    LateFeeRounding = RoundingPair::fromParameter(dm.syscs1Parameter(u"011"_s));
    // These two switches are assigned only when the parameter exists, so an absent one keeps its
    // present value, including one set by an earlier login.
    if (const auto sewage = dm.syscs1Parameter(u"007"_s))
        SewageReceiptSwitch = *sewage;
    if (const auto sanitation = dm.syscs1Parameter(u"008"_s))
        ReceiptOption008 = *sanitation;
    // The shared list is left on the row read last, as readers of the older convention expect it.
    dm.setSyscs1Filter(u"008"_s);
}

void InstallRightsLookup()
{
    // Captures nothing: data module, rights list and OperatorCode are read at each call, so the
    // installed lookup follows a later login.
    setRightsLookup([](const QString &rightCode) {
        RightFlags flags;
        Tdataform *dm = dataformInstance();
        // Without the data module, an open rights list or a matching row, the flags go back as
        // constructed, and found is not set.
        if (!dm || !dm->useright->isActive())
            return flags;
        DataSet *rights = dm->useright;
        const int row = rights->findRow(u"user_id;pename"_s, {OperatorCode, rightCode});
        if (row < 0)
            return flags;
        // Column names and flags differ in places: "new" fills insert, "true" fills audit and
        // "untrue" fills unaudit. A column without a value reads as false.
        const auto flag = [rights, row](const QString &name) { return rights->valueAt(row, name).toBool(); };
        flags.found = true;
        flags.run = flag(u"run"_s);
        flags.insert = flag(u"new"_s);
        flags.edit = flag(u"edit"_s);
        flags.del = flag(u"del"_s);
        flags.prn = flag(u"prn"_s);
        flags.audit = flag(u"true"_s);
        flags.unaudit = flag(u"untrue"_s);
        flags.logt = flag(u"logt"_s);
        flags.out = flag(u"out"_s);
        return flags;
    });
}

void StartSession(const QString &operatorCode, const QString &operatorName, Money lateFeeLimit)
{
    ShortDateFormat = u"yyyy-mm-dd"_s;
    OperatorCode = operatorCode;
    OperatorName = operatorName;
    OperatorLateFeeRange = operatorLateFeeRange(lateFeeLimit);

    Tdataform &dm = dataform();
    // pn is opened once and then kept, while the parameter lists and the rights are reread at
    // every login.
    if (!dm.pn->isActive())
        ReopenDataSet(dm.pn);
    ReopenDataSet(dm.syscs);
    ReopenDataSet(dm.syscs1);
    ReadSessionParameters();

    // The parameter must be set before the reopening, which runs the query for this operator; the
    // other way round the list would hold the rows of the previous one.
    dm.useright->setParam(u"dh"_s, OperatorCode);
    ReopenDataSet(dm.useright);
    InstallRightsLookup();

    // A login can run with no main window present; its captions are then skipped.
    if (Tmainform *main = mainform()) {
        main->setLoginDate(FormatShortDate(Clock::today()));
        main->setOperatorName(OperatorName);
    }
    // The water-use categories belong to the customer accounts; their prices show in the login's format.
    if (DataSet *rate = dm.dataSet(u"rate"_s))
        rate->declareField(u"price"_s)->setDisplayFormat(PriceFormat);
}

} // namespace tapbill
