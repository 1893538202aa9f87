#include "customers/refdata/sharedlistform.h"

#include "core/windows/windowregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Where a row of one list stands, so that another list over the same rows can be put on it: the
// values of its key fields, or (for a list without a key) its record number.
struct RowPlace
{
    QStringList keys;
    QVariantList values;
    int recNo = 0;
};

bool isNarrowed(const DataSet *ds)
{
    return ds->isFiltered() && !ds->filter().trimmed().isEmpty();
}

RowPlace placeOf(const DataSet *ds)
{
    RowPlace p;
    if (!ds || !ds->isActive() || ds->isEmpty())
        return p;
    p.keys = ds->keyFields();
    // Without a key a record number means the same row only in the same rows.
    if (p.keys.isEmpty() && isNarrowed(ds))
        return p;
    p.recNo = ds->recNo();
    for (const QString &k : std::as_const(p.keys))
        p.values << ds->value(k);
    return p;
}

void goTo(DataSet *ds, const RowPlace &p)
{
    if (!ds || !ds->isActive() || p.recNo <= 0)
        return;
    if (!p.keys.isEmpty() && ds->locate(p.keys.join(u';'), p.values))
        return;
    if (p.keys.isEmpty())
        ds->setRecNo(p.recNo);
}

} // namespace

SharedListForm::SharedListForm(QWidget *parent)
    : Tbaseform_one(parent)
{
}

void SharedListForm::setSharedList(DataSet *list)
{
    m_shared = list;
    main_dbf->setDataSet(list);
}

void SharedListForm::cmd_newClick()
{
    const bool starting = cmd_new->imageIndex() != ImgSave;
    Tbaseform_one::cmd_newClick();
    DataSet *ds = main_dbf->dataSet();
    if (starting && ds && EditMode == u"N" && ds->state() == DataSet::State::Insert)
        setNewRowValues(*ds);
}

void SharedListForm::cmd_findClick()
{
    // Find may narrow the rows as well (its filter tick).
    moveToOwnView();
    Tbaseform_one::cmd_findClick();
    returnIfNotNarrowed();
}

void SharedListForm::cmd_FilterClick()
{
    moveToOwnView();
    Tbaseform_one::cmd_FilterClick();
    returnIfNotNarrowed();
}

void SharedListForm::cmd_refreshClick()
{
    Tbaseform_one::cmd_refreshClick();
    // Narrowed, the window read its own view again; the shared list is read with it.
    if (m_view)
        refreshSharedList();
}

void SharedListForm::TBselClick()
{
    // Callers read the chosen row from the shared list.
    if (m_view && m_shared)
        goTo(m_shared, placeOf(m_view));
    Tbaseform_one::TBselClick();
}

void SharedListForm::moveToOwnView()
{
    if (m_view || !m_shared || !m_shared->isActive() || main_dbf->dataSet() != m_shared || m_shared->isEditing())
        return;
    DataSet *view = m_shared->clone(this);
    view->setObjectName(m_shared->objectName() + u"_view"_s);
    goTo(view, placeOf(m_shared));
    m_view = view;
    m_viewEditing = false;
    connect(view, &DataSet::stateChanged, this, [this](DataSet::State state) {
        const bool editing = state == DataSet::State::Edit || state == DataSet::State::Insert;
        const bool finished = m_viewEditing && state == DataSet::State::Browse;
        m_viewEditing = editing;
        if (finished)
            refreshSharedList();
    });
    connect(view, &DataSet::rowsRemoved, this, [this] {
        if (m_view && m_view->state() == DataSet::State::Browse)
            refreshSharedList();
    });
    main_dbf->setDataSet(view);
}

void SharedListForm::returnIfNotNarrowed()
{
    if (!m_view || !m_shared || isNarrowed(m_view) || m_view->isEditing())
        return;
    goTo(m_shared, placeOf(m_view));
    main_dbf->setDataSet(m_shared);
    DataSet *view = m_view;
    m_view = nullptr;
    delete view;
}

void SharedListForm::refreshSharedList()
{
    // What was written through the view is read into the shared list, which follows the view's row.
    if (!m_shared || !m_view || m_shared->isEditing())
        return;
    const RowPlace at = placeOf(m_view);
    if (!m_shared->reopen()) {
        ReportError(m_shared->lastError(), this);
        return;
    }
    goTo(m_shared, at);
}

} // namespace tapbill
