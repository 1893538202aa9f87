#pragma once

#include <QString>
#include <QVariantMap>

namespace tapbill {

class DataSet;
class DataSource;

// The data module's lists over the tables of the customer accounts and reference data: tariffs and code
// lists, areas and books, master meters, late-fee parameters, account-change records, mailing records, tier
// schemes and the current customer rows. They live in the data module of the run (dataform()), found there
// by name; this accessor follows the module when it is replaced.
struct CustomerLists
{
    DataSet *hbjl = nullptr;     // meter-change records
    DataSet *ratesb = nullptr;   // meter calibres, in numeric order of the code
    DataSet *hbyy = nullptr;     // meter-change reasons
    DataSet *cbjda = nullptr;    // areas and reading books together
    DataSet *sblx = nullptr;     // meter models, in numeric order
    DataSet *cbyk = nullptr;     // meter readers
    DataSet *cbzq = nullptr;     // reading cycles
    DataSet *jffs = nullptr;     // payment methods
    DataSet *rate = nullptr;     // water-use categories: lb, yhlb, price, fjf, dj
    DataSet *pwlb = nullptr;     // sewage classes
    DataSet *bhlb = nullptr;     // master-meter code list
    DataSet *zbbh = nullptr;     // the same list again, for other windows' lookups
    DataSet *cnjrq = nullptr;    // the late-fee parameter row
    DataSet *Tcnjrq = nullptr;   // one row, field rq: the due date of the bill of :cyear/:cmonth
    DataSet *cnjts = nullptr;    // exempt days per month
    DataSet *dnhmjl = nullptr;   // rename records
    DataSet *dnratejl = nullptr; // category-change records
    DataSet *dnxhjl = nullptr;   // closure records
    DataSet *dncbjl = nullptr;   // meter removals (lb 0)
    DataSet *dnzbjl = nullptr;   // reinstallations (lb 1)
    DataSet *dndsjl = nullptr;   // base-reading changes (lb 2)
    DataSet *dntbjl = nullptr;   // suspensions (lb 3)
    DataSet *dnfbjl = nullptr;   // resumptions (lb 4)
    DataSet *dnyhzhjl = nullptr; // bank-account change records
    DataSet *yflb = nullptr;
    DataSet *gsfs = nullptr;
    DataSet *gslb = nullptr;
    DataSet *wwflb = nullptr;    // sanitation classes
    DataSet *jmda = nullptr;     // the current customer rows: empty until a window sets its statement
    DataSet *Tjmda = nullptr;    // code, dz, phone of every customer
    DataSet *qtxm = nullptr;     // other charge items
    DataSet *skfs = nullptr;     // collection methods
    DataSet *dkyh = nullptr;     // debit banks
    DataSet *ytzl = nullptr;     // bank-debit mailing records
    DataSet *kkyy = nullptr;     // bank business codes
    DataSet *jtbhs = nullptr;    // steps of one tier scheme (:bh); batch
    DataSet *jtlb = nullptr;     // tier schemes
    DataSet *zbzl = nullptr;     // master meters
    DataSet *sbzt = nullptr;     // customer states
    DataSet *qh = nullptr;       // areas
    DataSet *cbch = nullptr;     // reading books

    // the data sources, each on the data set of the same name without "_s"
    DataSource *rate_s = nullptr;
    DataSource *pwlb_s = nullptr;
    DataSource *cbyk_s = nullptr;
    DataSource *cbjda_s = nullptr;
    DataSource *bhlb_s = nullptr;
    DataSource *jffs_s = nullptr;
    DataSource *ratesb_s = nullptr;
    DataSource *hbyy_s = nullptr;
    DataSource *qtxm_s = nullptr;
    DataSource *skfs_s = nullptr;
    DataSource *cnjrq_s = nullptr;
    DataSource *dkyh_s = nullptr;
    DataSource *cbzq_s = nullptr;
    DataSource *ytzl_s = nullptr;
    DataSource *jtlb_s = nullptr;
    DataSource *zbzl_s = nullptr;
    DataSource *wwflb_s = nullptr;
    DataSource *sblx_s = nullptr;
    DataSource *gsfs_s = nullptr;
    DataSource *gslb_s = nullptr;
    DataSource *yflb_s = nullptr;
    DataSource *sbzt_s = nullptr;
    DataSource *qh_s = nullptr;
    DataSource *cbch_s = nullptr;
};

// The lists of the data module of the run (registering them first when nobody has yet).
CustomerLists &customerLists();

// Declares these lists with their look-ups, formats, new-row defaults and field handlers to the data
// module's registry. Safe to call more than once.
void registerCustomerLists();

// The `jmda` convention: a window that works on customers replaces the statement of `jmda` with its own
// selection and reopens it; the look-ups and new-row defaults stay in force for those rows. False with
// jmda->lastError() when the statement fails.
bool setJmdaStatement(const QString &sql, const QVariantMap &params = {});
// The statement `jmda` starts with: the archive's columns and no row.
QString defaultJmdaStatement();

} // namespace tapbill
