#pragma once

// Internal to the code-table base: how a window keeps its narrowing of a shared list to itself.

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace tapbill {

class DataSet;
class DataSource;

namespace formparts {

// A code-table window whose data source is on a shared list (DataSet::isShared()) edits that list
// itself, so a saved row is at once what every other user of the list sees (lookup boxes, lookup
// fields, pickers). Narrowing the rows (Filter, or Find with its filter tick) happens on a view of the
// window's own (DataSet::clone()), so that it does not reach the other windows; what is saved or
// deleted on the view is read into the shared list again, and as soon as the view shows the same rows
// as the shared list the window returns to the shared list, on the same row. The window's filter text
// and filter switch outlive the view, as they would on a list of the window's own.
class SharedListView : public QObject
{
public:
    SharedListView(DataSource *source, QWidget *window);

    // The window's own view while the source is on it, else nullptr.
    DataSet *view() const { return m_view; }

    // Before a dialog that may narrow the rows: a source on a shared list moves to the window's view.
    void beginNarrowing();
    // After it: back to the shared list when the view is narrowed no more than the shared list is.
    void endNarrowing();
    // The shared list on the view's current row (the callers of a picker read the chosen row there).
    void placeSharedList();
    // The view has been read again from the database: so is the shared list.
    void viewReread();
    // Reads into the shared list what was written through the view and not read yet. While a
    // transaction is open on the connection that waits until it has ended, so the shared list never
    // shows work that may still be rolled back.
    void catchUp();

private:
    void switchTo(DataSet *dataSet);
    void viewWritten();
    void forgetView();

    QPointer<DataSource> m_source;
    QWidget *m_window;
    QPointer<DataSet> m_shared; // the list the view was taken from
    QPointer<DataSet> m_view;
    bool m_viewEditing = false;
    bool m_behind = false;      // the shared list lacks something written through the view
    bool m_catchUpQueued = false;
    bool m_switching = false;
    // The window's own filter on m_filterOf, kept while the window shows the shared list.
    QPointer<DataSet> m_filterOf;
    QString m_filterText;
    bool m_filtered = false;
};

} // namespace formparts
} // namespace tapbill
