#pragma once

// What the reference-data window tests share: a full office database, the windows registered, a
// window opened through the registry and shown as the active one, and filling an editor whatever
// its kind.

#include "core/datamodule/datamodule.h"
#include "core/forms/codetableform.h"
#include "core/forms/formsfixture.h"
#include "customers/refdata/refdata_windows.h"
#include "platform/data/dataset.h"
#include "platform/widgets/dbeditors.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace tapbill::refdatatest {

using namespace Qt::StringLiterals;

inline void registerOnce()
{
    static bool done = false;
    if (!done) {
        done = true;
        registerReferenceWindows();
    }
}

// A data module of the test's own on its database: what dataform() gives while it lives. Declare it
// before the windows that use its lists.
class OwnDataModule
{
public:
    explicit OwnDataModule(Database *db)
        : m_dm(std::make_unique<Tdataform>(db))
    {
        setDataform(m_dm.get());
    }
    ~OwnDataModule()
    {
        if (dataformInstance() == m_dm.get())
            setDataform(nullptr);
    }
    OwnDataModule(const OwnDataModule &) = delete;
    OwnDataModule &operator=(const OwnDataModule &) = delete;
    Tdataform *operator->() const { return m_dm.get(); }
    Tdataform &operator*() const { return *m_dm; }

private:
    std::unique_ptr<Tdataform> m_dm;
};

// A reference window created as the menu would (construct, then FormCreate), shown and active; freed
// when the holder goes.
template<class T = Tbaseform_one>
struct Opened
{
    QPointer<T> w;
    explicit Opened(const QString &className)
    {
        registerOnce();
        w = qobject_cast<T *>(WindowRegistry::instance().ensure(className));
        if (w)
            formstest::activate(w);
    }
    ~Opened()
    {
        delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    T *operator->() const { return w.data(); }
    DataSet *list() const { return w->main_dbf->dataSet(); }
};

// Types a value into a text editor, or chooses it in a lookup box.
inline void fill(QWidget *editor, const QString &value)
{
    if (auto *lookup = qobject_cast<DbLookupComboBox *>(editor)) {
        lookup->setKeyValue(value.isEmpty() ? QVariant() : QVariant(value));
        return;
    }
    formstest::retype(editor, value);
}

inline int count(Database &db, const QString &table, const QString &where = {}, const QVariantMap &params = {})
{
    return db.scalar(u"SELECT COUNT(*) FROM "_s + table + (where.isEmpty() ? QString() : u" WHERE "_s + where),
                     params)
        .toInt();
}

} // namespace tapbill::refdatatest
