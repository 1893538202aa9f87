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

// The data module: the program's one connection and the data sets that more than one window shares,
// each named as the windows know it, with its statement, lookup fields, display formats and new-row
// defaults. The module itself holds the application core's lists (operators and rights, system
// parameters, print templates, the text-message gateway's lists) as members; every other subsystem
// registers the lists over the tables it owns with SharedListRegistry (core/datamodule/sharedlists.h)
// and reads them through its own typed accessor (customerLists(), readingLists(), ...), which finds
// them here by name. The module opens nothing by itself: each data set is opened by whoever needs it
// (mostly through ReopenDataSet), so a data set over a table the database lacks simply stays closed
// until somebody tries, and that one gets the database's error.
//
// Conventions the windows rely on:
// - `syscs1` and `syscs`: read through the typed accessors (syscs1Parameter(), syscscodelen(),
//   syscsLauto()), which leave the shared list as it is. The older convention, a reader setting the
//   filter of `syscs1` to the wanted row code and reading `cs`, is kept for callers that rely on it
//   (setSyscs1Filter(), syscs1cs()); that filter stays as the last such reader left it.
// - A window that filters or sorts one of these lists for itself works on its own view of it
//   (DataSet::clone()), so its filter does not reach the other windows. Every list here is marked
//   shared (DataSet::isShared()), which is how the code-table windows know to do so by themselves.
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

    // --- the application core's shared data sets
    DataSet *chk_data;   // scratch query of the duplicate-key test; statement set at run time
    DataSet *useright;   // the logged-in operator's rights (:dh = OperatorCode); batch
    DataSet *login;      // operators: dh, xm, pw, cnje, lsh, sf_no, wf_no
    DataSet *pn;         // the rights names (pename, pcname); batch
    DataSet *login1;     // operator list of the rights editor; batch
    DataSet *useright1;  // rights of one operator (:id) with the names; batch, Cancel discards the batch
    DataSet *pjgs;       // print-template list
    DataSet *syscs;      // codelen, Lauto
    DataSet *syscs1;     // parameter rows bh, name, cs, minc, maxc, bz
    DataSet *dxdm;       // text-message gateway result codes; batch
    DataSet *dxzh;       // text-message gateway account

    DataSource *login_s;

    // --- by name (the core's lists and every list the subsystems registered)
    QList<DataSet *> dataSets() const;            // the core's first, then in the order registered
    DataSet *dataSet(const QString &name) const;  // nullptr when there is none of that name
    DataSource *dataSource(const QString &name) const;
    // The tables a data set reads (empty for chk_data).
    QStringList tablesOf(const QString &name) const;
    // Makes the registered lists this module does not have yet and runs the set-ups it has not run
    // (the accessors above call it; cheap when nothing new was registered).
    void takeRegisteredLists() const;
    // Closes every data set (unposted rows and pending batch changes are dropped).
    void closeAll();

    // --- syscs1 and syscs, typed
    // cs of the syscs1 row `bh` (opening the list when it is closed), nullopt when there is no such row
    // (or the list cannot be read). The list's filter and current row stay as they are.
    std::optional<int> syscs1Parameter(const QString &bh);
    // Only the filter part of the convention: filter syscs1 on `bh` (opening it when closed).
    bool setSyscs1Filter(const QString &bh);
    // cs of the current syscs1 row, 0 when there is none.
    int syscs1cs() const;
    // syscs.codelen and syscs.Lauto of the parameter row (opening syscs when closed); 0 / false without.
    int syscscodelen();
    bool syscsLauto();

private:
    DataSet *make(const QString &name, const QString &sql, const QStringList &tables, bool batch = false);
    DataSource *source(DataSet *dataSet);
    void setUpFields();
    void setUpDefaults();
    void setUpHandlers();
    bool ensureOpen(DataSet *dataSet);
    void takeRegistered();

    QPointer<Database> m_connection;
    QList<DataSet *> m_dataSets;
    QHash<QString, DataSet *> m_byName;       // lower-case name
    QHash<QString, DataSource *> m_sources;   // lower-case name
    QHash<QString, QStringList> m_tables;     // lower-case name
    QMetaObject::Connection m_closingConnection;
    bool m_rightsWereOpen = false;
    int m_registryGeneration = -1;
    QStringList m_setUpsRun;
};

// Opens the data set when it is closed and goes to its first row; false when it cannot be opened (the
// data set keeps the database's error). For code that only reads a list.
bool EnsureOpen(DataSet *dataSet);

// The data module of the run. dataform() makes one (on the current connection) when none exists yet,
// so code that only reads lists works in tests too; start-up makes it before the main window.
Tdataform &dataform();
Tdataform *dataformInstance(); // nullptr while none exists
void setDataform(Tdataform *form);

} // namespace tapbill
