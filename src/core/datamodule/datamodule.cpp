/*
 * Holds the datasets that windows share, finds them by name and binds them to one connection. The
 * fixed lists are built first, then get their connection, and lists registered elsewhere are added
 * last. Lookups check the registry again, so a list registered later is found too. When the
 * connection closes, the lists close with it, and a hook on the connection dialog reopens the
 * rights list. The remaining methods read single values from the settings tables.
 */
#include "core/datamodule/datamodule.h"

#include "core/connection/connection_service.h"
#include "core/datamodule/sharedlists.h"
#include "core/session/session.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/field.h"
#include "platform/data/sqltext.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

QPointer<Tdataform> g_dataform;

} // namespace

Tdataform::Tdataform(Database *connection, QObject *parent)
    : QObject(parent)
{
    setObjectName(u"dataform"_s);

    chk_data = make(u"chk_data"_s, {}, {});
    useright = make(u"useright"_s, u"select * from useright where user_id = :dh order by pbh"_s, {u"useright"_s}, true);
    login = make(u"login"_s, u"select dm as dh, xm, pw as pw, cnje, lsh, sf_no, wf_no from mmk order by dm"_s,
                 {u"mmk"_s});
    pn = make(u"pn"_s, u"select pename, pcname from pn order by pename"_s, {u"pn"_s}, true);
    login1 = make(u"login1"_s, u"select dm as dh, xm, pw as pw from mmk order by dm"_s, {u"mmk"_s}, true);
    // Only rights whose function is named in pn; the name comes along for the editor's grid.
    useright1 = make(u"useright1"_s,
                     u"select a.*, b.pcname from useright a inner join pn b on b.pename = a.pename "
                     u"where a.user_id = :id order by a.pbh"_s,
                     {u"useright"_s, u"pn"_s}, true);
    // The query joins two tables, so changes need a named target and the columns that identify a
    // row. Without them an edit could not be assigned to useright alone.
    useright1->setUpdateTable(u"useright"_s);
    useright1->setKeyFields({u"user_id"_s, u"pename"_s});
    pjgs = make(u"pjgs"_s, u"select * from pjgs order by bh"_s, {u"pjgs"_s});
    syscs = make(u"syscs"_s, u"select * from syscs"_s, {u"syscs"_s});
    syscs1 = make(u"syscs1"_s, u"select * from syscs1"_s, {u"syscs1"_s});
    dxdm = make(u"dxdm"_s, u"select * from dxdm order by bh"_s, {u"dxdm"_s}, true);
    dxzh = make(u"dxzh"_s, u"select * from dxzh order by bh"_s, {u"dxzh"_s});

    login_s = source(login);

    setUpFields();
    setUpDefaults();
    setUpHandlers();
    // After the fixed lists exist, so they receive the connection, and before takeRegistered(),
    // which passes m_connection on to the lists it adds.
    setConnection(connection);
    takeRegistered();

    // A connection taken in the connection dialog closed the lists; the rights must be back before the
    // next window asks for them.
    addConnectionDialogClosedHook([self = QPointer<Tdataform>(this)] {
        // The hook can outlive this object, so the guarded pointer is checked first. Nothing is
        // reopened if the rights were not open before, or if they have been opened again since.
        if (!self || !self->m_rightsWereOpen || self->useright->isActive())
            return;
        if (self->useright->open())
            self->useright->first();
        self->m_rightsWereOpen = false;
    });
}

Tdataform::~Tdataform()
{
    // Cut before the members are destroyed, so a closing signal cannot reach closeAll() on a
    // half-destroyed object.
    if (m_closingConnection)
        disconnect(m_closingConnection);
}

// Creates a dataset owned by this object and enters it in three places: the list that closing and
// reconnecting walk through, and the two maps for lookups. Map keys are lower case, so names are
// found whatever their case.
DataSet *Tdataform::make(const QString &name, const QString &sql, const QStringList &tables, bool batch)
{
    auto *ds = new DataSet(sql, this);
    ds->setObjectName(name);
    ds->setBatchMode(batch);
    ds->setShared(true);
    m_dataSets.append(ds);
    m_byName.insert(name.toLower(), ds);
    m_tables.insert(name.toLower(), tables);
    return ds;
}

// The name follows from the dataset's: login gives login_s.
DataSource *Tdataform::source(DataSet *dataSet)
{
    auto *s = new DataSource(dataSet, this);
    const QString name = dataSet->objectName() + u"_s"_s;
    s->setObjectName(name);
    m_sources.insert(name.toLower(), s);
    return s;
}

void Tdataform::setUpFields()
{
    lists::label(login, u"dh"_s, u"编号"_s);
    lists::label(login, u"xm"_s, u"姓名"_s);
    lists::format(login, u"cnje"_s, u"0.00"_s);
}

void Tdataform::setUpDefaults()
{
    login->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"lsh"_s, 1);
        ds.setValue(u"sf_no"_s, 0);
        ds.setValue(u"wf_no"_s, 0);
    });
}

void Tdataform::setUpHandlers()
{
    // Cancel in the rights editor throws away every change of the batch, not only the current row's.
    useright1->setAfterCancel([](DataSet &ds) { ds.cancelUpdates(); });
}

void Tdataform::takeRegisteredLists() const
{
    // Lookups are const for their callers but may have to add lists first.
    const_cast<Tdataform *>(this)->takeRegistered();
}

void Tdataform::takeRegistered()
{
    const SharedListRegistry &registry = SharedListRegistry::instance();
    if (registry.generation() == m_registryGeneration)
        return;
    // Stored before the set-ups run: one that calls dataSet() comes back here and returns at once
    // instead of starting over.
    m_registryGeneration = registry.generation();
    for (const SharedListDef &def : registry.lists()) {
        // The first list of a name stays, so a registered list cannot replace a fixed one.
        if (m_byName.contains(def.name.toLower()))
            continue;
        DataSet *ds = make(def.name, def.sql, def.tables, def.batch);
        ds->setDatabase(m_connection);
        if (def.withSource)
            source(ds);
    }
    // Run after the new lists are made, so a set-up can use lists of other owners. The owner is
    // noted before the run, which limits each owner to one set-up on this object.
    for (const SharedListRegistry::SetUp &setUp : registry.setUps()) {
        if (m_setUpsRun.contains(setUp.owner))
            continue;
        m_setUpsRun.append(setUp.owner);
        setUp.run(*this);
    }
}

Database *Tdataform::ADOConnection1() const
{
    return m_connection ? m_connection.data() : Database::current();
}

// The old signal is cut first; otherwise closing the former connection would also close lists that
// now belong to the new one. With null the lists lose their connection and no closing is watched.
void Tdataform::setConnection(Database *connection)
{
    if (m_closingConnection)
        disconnect(m_closingConnection);
    m_connection = connection;
    for (DataSet *ds : std::as_const(m_dataSets))
        ds->setDatabase(connection);
    if (connection)
        m_closingConnection = connect(connection, &Database::closing, this, &Tdataform::closeAll);
}

QList<DataSet *> Tdataform::dataSets() const
{
    takeRegisteredLists();
    return m_dataSets;
}

DataSet *Tdataform::dataSet(const QString &name) const
{
    takeRegisteredLists();
    return m_byName.value(name.toLower());
}

DataSource *Tdataform::dataSource(const QString &name) const
{
    takeRegisteredLists();
    return m_sources.value(name.toLower());
}

QStringList Tdataform::tablesOf(const QString &name) const
{
    takeRegisteredLists();
    return m_tables.value(name.toLower());
}

void Tdataform::closeAll()
{
    // Set here but not cleared: if the connection closes a second time before the hook runs, the
    // rights list is already closed and its earlier state must not be lost.
    if (useright->isActive())
        m_rightsWereOpen = true;
    for (DataSet *ds : std::as_const(m_dataSets))
        ds->close();
}

bool Tdataform::ensureOpen(DataSet *dataSet)
{
    return EnsureOpen(dataSet);
}

// A list that is already open keeps its position; one opened here starts at its first row.
bool EnsureOpen(DataSet *dataSet)
{
    if (!dataSet)
        return false;
    if (dataSet->isActive())
        return true;
    if (!dataSet->open())
        return false;
    dataSet->first();
    return true;
}

// The filter stays on the shared list after the call, and syscs1cs() then reads the first matching
// row.
bool Tdataform::setSyscs1Filter(const QString &bh)
{
    if (!ensureOpen(syscs1))
        return false;
    if (!syscs1->setFilter(u"bh = "_s + sqlStringLiteral(bh)))
        return false;
    syscs1->setFiltered(true);
    syscs1->first();
    return true;
}

std::optional<int> Tdataform::syscs1Parameter(const QString &bh)
{
    // Straight from the table, so that a row another window added since the list was read counts,
    // and the shared list's filter and position stay as its own readers left them.
    Database *db = ADOConnection1();
    if (!db || !db->isOpen())
        return std::nullopt;
    QSqlQuery q;
    // No connection, a failed query and a missing row all give nullopt. A row whose cs is null
    // gives 0, so callers can tell an absent parameter from an empty one.
    if (!db->exec(u"select cs from syscs1 where bh = :bh"_s, {{u"bh"_s, bh}}, &q) || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

// Does not open the list, unlike the two readers below. 0 therefore stands for a closed list, no
// matching row or a stored 0.
int Tdataform::syscs1cs() const
{
    if (!syscs1->isActive() || syscs1->isEmpty())
        return 0;
    return syscs1->fieldByName(u"cs"_s).asInteger();
}

int Tdataform::syscscodelen()
{
    if (!ensureOpen(syscs) || syscs->isEmpty())
        return 0;
    return syscs->fieldByName(u"codelen"_s).asInteger();
}

bool Tdataform::syscsLauto()
{
    if (!ensureOpen(syscs) || syscs->isEmpty())
        return false;
    return syscs->fieldByName(u"Lauto"_s).asBoolean();
}

// Created on first use without a connection and owned by the application. If it is deleted, the
// next call makes a new one.
Tdataform &dataform()
{
    if (!g_dataform)
        g_dataform = new Tdataform(nullptr, QCoreApplication::instance());
    return *g_dataform;
}

// Null until one exists; use it where asking must not create the lists.
Tdataform *dataformInstance()
{
    return g_dataform;
}

// Takes no ownership and does not delete the object it replaces.
void setDataform(Tdataform *form)
{
    g_dataform = form;
}

} // namespace tapbill
