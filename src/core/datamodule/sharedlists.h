#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace tapbill {

class DataSet;
class DataSource;
class Field;
class Tdataform;

// A list of the data module that a subsystem declares for the tables it owns: the data module makes
// it (marked shared, so windows that filter it work on their own view) on the module's connection.
struct SharedListDef
{
    QString name;          // as the windows know it (`rate`, `jtbhs`, ...)
    QString sql;           // its statement, with :name parameters where it has any
    QStringList tables;    // the tables it reads
    bool batch = false;    // changes held until applied in one go
    bool withSource = false; // also a data source named <name>_s
};

// The lists and their set-up by subsystem, the way the schema registry holds tables: each subsystem
// adds its own from its register function, which the program and the tests call at start. A data
// module takes the lists and set-ups it does not have yet whenever it is asked for a list by name, so
// the order of registering and making the module does not matter.
class SharedListRegistry
{
public:
    static SharedListRegistry &instance();

    // Adding a list whose name is declared already replaces its declaration.
    void addList(const SharedListDef &list);
    // Runs once per data module, after every list of the registry exists there, in the order added:
    // field labels, display formats, look-ups (also into other subsystems' lists), new-row defaults
    // and field handlers. `owner` names the set-up, so registering it twice replaces it.
    void addSetUp(const QString &owner, std::function<void(Tdataform &)> setUp);

    struct SetUp
    {
        QString owner;
        std::function<void(Tdataform &)> run;
    };
    const QList<SharedListDef> &lists() const { return m_lists; }
    const QList<SetUp> &setUps() const { return m_setUps; }
    // Bumped by every change, so a data module can tell cheaply that it has something to take.
    int generation() const { return m_generation; }

private:
    QList<SharedListDef> m_lists;
    QList<SetUp> m_setUps;
    int m_generation = 0;
};

Tdataform &dataform();

// A subsystem's typed accessor of its lists: registers them when nobody has yet, and finds them in the
// data module of the run, again whenever that module is replaced (tests make several).
//     CustomerLists &customerLists() { return followDataModule(&listsOf, &registerCustomerLists); }
template<class Lists>
Lists &followDataModule(Lists (*resolve)(Tdataform &), void (*registerLists)())
{
    static Lists lists;
    static QPointer<Tdataform> resolvedFor;
    registerLists();
    Tdataform &dm = dataform();
    if (resolvedFor != &dm) {
        resolvedFor = &dm;
        lists = resolve(dm);
    }
    return lists;
}

// Small helpers for the set-ups.
namespace lists {
void format(DataSet *ds, const QString &field, const QString &format);
void label(DataSet *ds, const QString &field, const QString &label);
// A look-up field `name` of `ds`: `result` of the row of `list` whose `listKey` equals `keyField`.
Field *lookup(DataSet *ds, const QString &name, const QString &keyField, DataSet *list, const QString &listKey,
              const QString &result, const QString &label = {});
// An ORDER BY term that sorts codes that are numbers kept as text ("15", "100", "20") as numbers:
// left-filled with zeros to the column's width of six.
QString numericOrder(const QString &column);
} // namespace lists

} // namespace tapbill
