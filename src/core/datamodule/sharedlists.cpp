/*
 * Keeps the process-wide registry in which subsystems declare data-module lists and their set-ups,
 * replacing an entry that is declared twice and counting each change, and supplies the small field
 * helpers those set-ups call.
 */
#include "core/datamodule/sharedlists.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"

using namespace Qt::StringLiterals;

namespace tapbill {

SharedListRegistry &SharedListRegistry::instance()
{
    static SharedListRegistry registry;
    return registry;
}

void SharedListRegistry::addList(const SharedListDef &list)
{
    // Counted before the search, because replacing a declaration returns early and must raise the
    // generation too.
    ++m_generation;
    for (SharedListDef &existing : m_lists) {
        if (existing.name.compare(list.name, Qt::CaseInsensitive) == 0) {
            existing = list;
            return;
        }
    }
    m_lists.append(list);
}

void SharedListRegistry::addSetUp(const QString &owner, std::function<void(Tdataform &)> setUp)
{
    ++m_generation;
    for (SetUp &existing : m_setUps) {
        // Owners are matched case-sensitively, unlike the list names above.
        if (existing.owner == owner) {
            existing.run = std::move(setUp);
            return;
        }
    }
    m_setUps.append({owner, std::move(setUp)});
}

namespace lists {

void format(DataSet *ds, const QString &field, const QString &format)
{
    ds->declareField(field)->setDisplayFormat(format);
}

void label(DataSet *ds, const QString &field, const QString &label)
{
    ds->declareField(field)->setDisplayLabel(label);
}

Field *lookup(DataSet *ds, const QString &name, const QString &keyField, DataSet *list, const QString &listKey,
              const QString &result, const QString &label)
{
    Field *f = ds->addLookupField(name, keyField, list, listKey, result);
    if (f && !label.isEmpty())
        f->setDisplayLabel(label);
    return f;
}

QString numericOrder(const QString &column)
{
    // '15' gets four zeros and '100' three, so 000015 sorts before 000100 when compared as text.
    return u"SUBSTR('000000', 1, 6 - LENGTH("_s + column + u")) || "_s + column;
}

} // namespace lists

} // namespace tapbill
