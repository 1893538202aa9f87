#pragma once

#include "platform/data/dataset.h"
#include "platform/data/datasource.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace tapbill {

class Database;

// The data module: the program's one connection and the data sets that more than one window shares
// (reference lists, operators and rights, system parameters, the current customer rows, scratch
// queries), each a member named as the windows know it, with its statement, lookup fields, display
// formats and new-row defaults. Windows bind their controls to the data sources (`rate_s` on `rate`,
// ...) or read the data sets in code. The module opens nothing by itself: each data set is opened by
// whoever needs it (mostly through ReopenDataSet), so a data set over a table the database lacks
// simply stays closed until somebody tries, and that one gets the database's error.
//
// Conventions the windows rely on:
// - `syscs1`: a reader sets the filter to the wanted row code and reads `cs`; a missing row reads as 0.
//   The filter stays as the last reader left it. syscs1Parameter() does exactly that and gives the value
//   typed; new code should use it.
// - `jmda`: a window that works on customers replaces the statement with its own selection and reopens
//   it (setJmdaStatement()); the lookups and the new-row defaults stay in force for those rows.
// - A window that filters or sorts one of these lists for itself works on its own view of it
//   (DataSet::clone()), so its filter does not reach the other windows. Every list here is marked
//   shared (DataSet::isShared()), which is how the code-table windows know to do so by themselves.
//   `syscs1` keeps its shared filter on purpose.
// - When the connection closes (a test connection in the connection dialog), every data set is closed;
//   when the dialog closes on an open connection the rights list is reopened if it had been open.
class Tdataform : public QObject
{
    Q_OBJECT
public:
    // `connection` is ADOConnection1; nullptr: the current Database at the time of use.
    explicit Tdataform(Database *connection = nullptr, QObject *parent = nullptr);
    ~Tdataform() override;

    Database *ADOConnection1() const;
    void setConnection(Database *connection);

    // --- the shared data sets
    DataSet *chk_data;   // scratch query of the duplicate-key test; statement set at run time
    DataSet *useright;   // the logged-in operator's rights (:dh = OperatorCode); batch
    DataSet *login;      // operators: dh, xm, pw, cnje, lsh, sf_no, wf_no
    DataSet *pn;         // the rights names (pename, pcname); batch
    DataSet *login1;     // operator list of the rights editor; batch
    DataSet *useright1;  // rights of one operator (:id) with the names; batch, Cancel discards the batch
    DataSet *hbjl;       // meter-change records
    DataSet *ratesb;     // meter calibres, in numeric order of the code
    DataSet *hbyy;       // meter-change reasons
    DataSet *cbjda;      // areas and reading books together
    DataSet *sblx;       // meter models, in numeric order
    DataSet *cbyk;       // meter readers
    DataSet *cbzq;       // reading cycles
    DataSet *jffs;       // payment methods
    DataSet *rate;       // water-use categories: lb, yhlb, price, fjf, dj
    DataSet *pwlb;       // sewage classes
    DataSet *bhlb;       // master-meter code list
    DataSet *zbbh;       // the same list again, for other windows' lookups
    DataSet *cnjrq;      // the late-fee parameter row
    DataSet *Tcnjrq;     // one row, field rq: the due date of the bill of :cyear/:cmonth
    DataSet *cnjts;      // exempt days per month
    DataSet *dnhmjl;     // rename records
    DataSet *dnratejl;   // category-change records
    DataSet *dnxhjl;     // closure records
    DataSet *dncbjl;     // meter removals (lb 0)
    DataSet *dnzbjl;     // reinstallations (lb 1)
    DataSet *dndsjl;     // base-reading changes (lb 2)
    DataSet *dntbjl;     // suspensions (lb 3)
    DataSet *dnfbjl;     // resumptions (lb 4)
    DataSet *dnyhzhjl;   // bank-account change records
    DataSet *yflb;
    DataSet *gsfs;
    DataSet *gslb;
    DataSet *wwflb;      // sanitation classes
    DataSet *jmda_db;    // large-meter customers, with the archive's columns looked up by code
    DataSet *jmda;       // the current customer rows: empty until a window sets its statement
    DataSet *Tjmda;      // code, dz, phone of every customer
    DataSet *report;     // report kinds
    DataSet *cbzf;       // voided-receipt rows (empty template)
    DataSet *qtsf;       // other receivables
    DataSet *qtxm;       // other charge items
    DataSet *skfs;       // collection methods
    DataSet *dkyh;       // debit banks
    DataSet *pjgs;       // print-template list
    DataSet *fkjl;       // card-issue rows (empty template)
    DataSet *ytzl;       // bank-debit mailing records
    DataSet *kkyy;       // bank business codes
    DataSet *jtbhs;      // steps of one tier scheme (:bh); batch
    DataSet *jtlb;       // tier schemes
    DataSet *cbts;       // reading days per month
    DataSet *zbzl;       // master meters
    DataSet *sbzt;       // customer states
    DataSet *qh;         // areas
    DataSet *cbch;       // reading books
    DataSet *syscs;      // codelen, Lauto
    DataSet *syscs1;     // parameter rows bh, name, cs, minc, maxc, bz
    DataSet *dxdm;       // text-message gateway result codes; batch
    DataSet *dxzh;       // text-message gateway account

    // --- the data sources, each on the data set of the same name without "_s"
    DataSource *rate_s;
    DataSource *pwlb_s;
    DataSource *login_s;
    DataSource *cbyk_s;
    DataSource *cbjda_s;
    DataSource *bhlb_s;
    DataSource *report_s;
    DataSource *jffs_s;
    DataSource *ratesb_s;
    DataSource *hbyy_s;
    DataSource *qtxm_s;
    DataSource *skfs_s;
    DataSource *cnjrq_s;
    DataSource *dkyh_s;
    DataSource *cbzq_s;
    DataSource *ytzl_s;
    DataSource *jtlb_s;
    DataSource *zbzl_s;
    DataSource *wwflb_s;
    DataSource *sblx_s;
    DataSource *gsfs_s;
    DataSource *gslb_s;
    DataSource *yflb_s;
    DataSource *sbzt_s;
    DataSource *qh_s;
    DataSource *cbch_s;

    // --- by name
    QList<DataSet *> dataSets() const;            // in the order above
    DataSet *dataSet(const QString &name) const;  // nullptr when there is none of that name
    DataSource *dataSource(const QString &name) const;
    // The tables a data set reads (empty for chk_data).
    QStringList tablesOf(const QString &name) const;
    // Closes every data set (unposted rows and pending batch changes are dropped).
    void closeAll();

    // --- syscs1 and syscs, typed
    // Sets the syscs1 filter to the row `bh` (opening the list when it is closed) and gives its cs,
    // nullopt when there is no such row (or the list cannot be read). The filter stays set.
    std::optional<int> syscs1Parameter(const QString &bh);
    // Only the filter part of the convention: filter syscs1 on `bh` (opening it when closed).
    bool setSyscs1Filter(const QString &bh);
    // cs of the current syscs1 row, 0 when there is none.
    int syscs1cs() const;
    // syscs.codelen and syscs.Lauto of the parameter row (opening syscs when closed); 0 / false without.
    int syscscodelen();
    bool syscsLauto();

    // --- the jmda convention
    // Replaces the statement of `jmda` (and its parameters) and reopens it; false with
    // jmda->lastError() when the statement fails.
    bool setJmdaStatement(const QString &sql, const QVariantMap &params = {});
    // The statement `jmda` starts with: the archive's columns and no row.
    static QString defaultJmdaStatement();

private:
    DataSet *make(const QString &name, const QString &sql, const QStringList &tables, bool batch = false);
    DataSource *source(DataSet *dataSet);
    void setUpFields();
    void setUpDefaults();
    void setUpHandlers();
    bool ensureOpen(DataSet *dataSet);

    QPointer<Database> m_connection;
    QList<DataSet *> m_dataSets;
    QHash<QString, DataSet *> m_byName;       // lower-case name
    QHash<QString, DataSource *> m_sources;   // lower-case name
    QHash<QString, QStringList> m_tables;     // lower-case name
    QMetaObject::Connection m_closingConnection;
    bool m_rightsWereOpen = false;
};

// The data module of the run. dataform() makes one (on the current connection) when none exists yet,
// so code that only reads lists works in tests too; start-up makes it before the main window.
Tdataform &dataform();
Tdataform *dataformInstance(); // nullptr while none exists
void setDataform(Tdataform *form);

} // namespace tapbill
