#include "core/forms/sharedlistview_p.h"

#include "core/windows/windowregistry.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"

#include <QTimer>

namespace tapbill::formparts {

using namespace Qt::StringLiterals;

namespace {

// The filter that actually narrows the rows, empty when all rows show.
QString narrowing(const DataSet *ds)
{
    return ds->isFiltered() ? ds->filter().trimmed() : QString();
}

// Where a row of one list stands, so that another list over the same rows can be put on it: the
// values of its key fields, or (for a list without a key) its record number.
struct RowPlace
{
    QStringList keys;
    QVariantList values;
    int recNo = 0;
};

RowPlace placeOf(const DataSet *ds)
{
    RowPlace p;
    if (!ds || !ds->isActive() || ds->isEmpty())
        return p;
    p.keys = ds->keyFields();
    p.recNo = ds->recNo();
    for (const QString &k : std::as_const(p.keys))
        p.values << ds->value(k);
    return p;
}

// `sameRows`: the two lists show the same rows in the same order, so a record number carries over.
void goTo(DataSet *ds, const RowPlace &p, bool sameRows)
{
    if (!ds || !ds->isActive() || p.recNo <= 0)
        return;
    if (!p.keys.isEmpty() && ds->locate(p.keys.join(u';'), p.values))
        return;
    if (p.keys.isEmpty() && sameRows)
        ds->setRecNo(p.recNo);
}

} // namespace

SharedListView::SharedListView(DataSource *source, QWidget *window)
    : QObject(window)
    , m_source(source)
    , m_window(window)
{
    // A descendant that binds its data source to another list leaves the view behind.
    connect(source, &DataSource::dataSetChanged, this, [this] {
        if (!m_switching && m_view && m_source->dataSet() != m_view)
            forgetView();
    });
}

void SharedListView::beginNarrowing()
{
    DataSet *shared = m_source ? m_source->dataSet() : nullptr;
    if (m_view || !shared || !shared->isShared() || shared->isEditing())
        return;
    if (m_filterOf != shared) {
        // The window starts out seeing the rows as the list shows them.
        m_filterOf = shared;
        m_filterText = shared->filter();
        m_filtered = shared->isFiltered();
    }
    m_shared = shared;
    DataSet *view = shared->clone(m_window);
    view->setObjectName(shared->objectName() + u"_view"_s);
    if (!shared->sort().isEmpty())
        view->setSort(shared->sort());
    view->setFilter(m_filterText);
    view->setFiltered(m_filtered);
    goTo(view, placeOf(shared), narrowing(view) == narrowing(shared));
    m_view = view;
    m_viewEditing = false;
    connect(view, &DataSet::stateChanged, this, [this](DataSet::State state) {
        const bool editing = state == DataSet::State::Edit || state == DataSet::State::Insert;
        const bool finished = m_viewEditing && state == DataSet::State::Browse;
        m_viewEditing = editing;
        if (finished)
            viewWritten();
    });
    connect(view, &DataSet::rowsRemoved, this, [this] {
        if (m_view && m_view->state() == DataSet::State::Browse)
            viewWritten();
    });
    switchTo(view);
}

void SharedListView::endNarrowing()
{
    if (!m_view || !m_shared || m_view->isEditing() || narrowing(m_view) != narrowing(m_shared))
        return;
    m_filterText = m_view->filter();
    m_filtered = m_view->isFiltered();
    if (!m_shared->isEditing())
        goTo(m_shared, placeOf(m_view), true);
    switchTo(m_shared);
    forgetView();
}

void SharedListView::placeSharedList()
{
    catchUp();
    if (m_view && m_shared && !m_shared->isEditing())
        goTo(m_shared, placeOf(m_view), narrowing(m_view) == narrowing(m_shared));
}

void SharedListView::viewReread()
{
    if (m_view)
        viewWritten();
}

void SharedListView::catchUp()
{
    if (!m_behind || !m_shared)
        return;
    if (m_shared->isEditing())
        return; // read when that row is done with
    Database *db = m_shared->database();
    if (db && db->transactionDepth() > 0) {
        if (!m_catchUpQueued) {
            m_catchUpQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_catchUpQueued = false;
                catchUp();
            });
        }
        return;
    }
    m_behind = false;
    if (!m_shared->isActive())
        return; // whoever opens it reads it whole
    // The shared list follows the view's row (its own while the window is back on it).
    const RowPlace at = placeOf(m_view ? m_view.data() : m_shared.data());
    if (!m_shared->reopen()) {
        ReportFailed(u"数据刷新失败，请检查原因！"_s, m_shared->lastError(), m_window);
        return;
    }
    goTo(m_shared, at, !m_view || narrowing(m_view) == narrowing(m_shared));
}

void SharedListView::switchTo(DataSet *dataSet)
{
    m_switching = true;
    m_source->setDataSet(dataSet);
    m_switching = false;
}

void SharedListView::viewWritten()
{
    m_behind = true;
    catchUp();
}

void SharedListView::forgetView()
{
    DataSet *view = m_view;
    m_view = nullptr;
    m_viewEditing = false;
    delete view;
}

} // namespace tapbill::formparts
